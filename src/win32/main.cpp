// pelko32.exe: registers the window classes, reads the command line, creates the session's main
// window and runs the message loop until the session ends.
#include <winsock2.h>
#include <windows.h>

#include "app/command_line.h"
#include "win32/main_window.h"
#include "win32/win32_text.h"

namespace {

constexpr WORD kAltKey = VK_MENU;
constexpr UINT kF10ScanCode = 0x44;

// With USEALTFORMENU off, Alt combinations are terminal keys: every system key message becomes a
// plain one. With it on only F10 is taken from the menu. Returns whether msg was converted.
bool convert_system_key(MSG& msg, bool use_alt_for_menu) {
  if (msg.message != WM_SYSKEYDOWN && msg.message != WM_SYSKEYUP) return false;
  if (use_alt_for_menu) {
    const UINT scan = (static_cast<UINT>(msg.lParam) >> 16) & 0xFFFF;
    if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F10 && scan == kF10ScanCode) {
      msg.message = WM_KEYDOWN;
      return true;
    }
    return false;
  }
  msg.message = msg.message == WM_SYSKEYDOWN ? WM_KEYDOWN : WM_KEYUP;
  return true;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR command_text, int) {
  const std::wstring main_class = pelko::win32::register_window_classes(instance);
  if (main_class.empty()) return 0;

  pelko::app::CommandLine command_line =
      pelko::app::parse_command_line(pelko::win32::narrow(command_text));
  if (command_line.invalid()) {
    MessageBoxW(nullptr,
                pelko::win32::widen(pelko::app::option_error_text(command_line.invalid_option))
                    .c_str(),
                pelko::win32::widen(pelko::app::kOptionErrorCaption).c_str(),
                MB_OK | MB_ICONEXCLAMATION);
  }

  pelko::win32::MainWindow window(instance, std::move(command_line));
  HWND hwnd = CreateWindowExW(0, main_class.c_str(), L"Pelko 3270 Terminal Emulator",
                              WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr, instance, &window);
  if (hwnd == nullptr) return 0;

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    const MSG original = msg;
    const bool converted = convert_system_key(msg, window.use_alt_for_menu());
    if (converted && original.wParam == kAltKey && window.menu_bar_shown() &&
        window.alt_key_opens_menu_too((static_cast<UINT>(original.lParam) >> 24) & 1)) {
      // The keyboard table gives Alt no function: the key goes to the table and the menu alike.
      PostMessageW(hwnd, msg.message, msg.wParam, msg.lParam);
      TranslateMessage(&original);
      DispatchMessageW(&original);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
