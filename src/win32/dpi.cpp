/*
 * Answers dpi questions through user32 functions looked up at run time, and falls back to older
 * calls where those are absent.
 */
#include "win32/dpi.h"

namespace pelko::win32 {

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);

// Null when user32 has no such export; linking to it directly would keep the program from starting
// there.
template <typename Fn>
Fn user32_function(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  // The cast from the generic procedure type is how a function found at run time is called.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

}  // namespace

int window_dpi(HWND hwnd) {
  // Looked up once, on the first call. A null window or an answer of 0 falls through to the
  // screen's vertical dpi, and 96 is used if that fails too.
  static const auto for_window = user32_function<GetDpiForWindowFn>("GetDpiForWindow");
  if (for_window != nullptr && hwnd != nullptr) {
    if (const UINT dpi = for_window(hwnd); dpi > 0) return static_cast<int>(dpi);
  }
  int dpi = USER_DEFAULT_SCREEN_DPI;
  if (HDC dc = GetDC(nullptr); dc != nullptr) {
    dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
  }
  return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

int system_metric_for_dpi(int index, int dpi) {
  static const auto for_dpi = user32_function<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
  if (for_dpi != nullptr && dpi > 0) return for_dpi(index, static_cast<UINT>(dpi));
  return GetSystemMetrics(index);
}

}  // namespace pelko::win32
