// pelko32.exe: the Windows program. For now it opens the terminal window and shows the
// presentation space that the core builds from a short welcome screen.
#include <windows.h>

#include <array>
#include <string>

#include "datastream/record_dispatcher.h"
#include "screen/screen_text.h"

namespace {

constexpr wchar_t kWindowClass[] = L"PelkoTerm";
constexpr wchar_t kTitle[] = L"Pelko 3270 Terminal Emulator";

// Erase/Write with a protected title field, as a host's first screen would look.
constexpr std::array<std::uint8_t, 17> kWelcome = {0xF5, 0xC2, 0x11, 0x40, 0x40, 0x1D, 0xE8,
                                                   0xD7, 0x85, 0x93, 0x92, 0x96, 0x40, 0xF3,
                                                   0xF2, 0xF7, 0xF0};

class TerminalWindow {
 public:
  TerminalWindow() : screen_(ui_), dispatcher_(screen_, clock_) {
    screen_.erase_and_set_mode(pelko::screen::ScreenMode::Default);
    dispatcher_.receive_record(kWelcome);
  }

  static LRESULT CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TerminalWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return self != nullptr ? self->handle(hwnd, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
  }

 private:
  LRESULT handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
        SetBkColor(dc, RGB(0, 0, 0));
        SetTextColor(dc, RGB(64, 224, 208));
        TEXTMETRICW tm;
        GetTextMetricsW(dc, &tm);
        int y = 0;
        for (const auto& row : pelko::screen::screen_rows_utf8(screen_.ps)) {
          const int n = MultiByteToWideChar(CP_UTF8, 0, row.data(), static_cast<int>(row.size()),
                                            nullptr, 0);
          std::wstring wide(static_cast<std::size_t>(n), L' ');
          MultiByteToWideChar(CP_UTF8, 0, row.data(), static_cast<int>(row.size()), wide.data(),
                              n);
          TextOutW(dc, 0, y, wide.c_str(), n);
          y += tm.tmHeight;
        }
        EndPaint(hwnd, &ps);
        return 0;
      }
      case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(reinterpret_cast<HDC>(wp), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return 1;
      }
      case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
      default:
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
  }

  pelko::platform::NullUi ui_;
  pelko::platform::ManualClock clock_;
  pelko::screen::Screen screen_;
  pelko::datastream::RecordDispatcher dispatcher_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  WNDCLASSW wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = TerminalWindow::procedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kWindowClass;
  if (RegisterClassW(&wc) == 0) return 1;

  TerminalWindow terminal;
  HWND hwnd = CreateWindowExW(0, kWindowClass, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, 800, 500, nullptr, nullptr, instance, &terminal);
  if (hwnd == nullptr) return 1;
  ShowWindow(hwnd, show);
  UpdateWindow(hwnd);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
