/*
 * Shows a session's debug lines in a window of its own, as the view of the model behind
 * frame_->debug_window(). create() builds the window, its buttons and the list box; the other view
 * calls do nothing while there is no window. The buttons act on the lines the frame keeps, not on
 * the list box, and moves and size changes are reported to the frame. attach() has to come before
 * create(), which uses the instance and letter it sets.
 */
#include "win32/debug_window.h"

#include <cstring>

#include "app/session_frame.h"
#include "win32/win32_text.h"

namespace pelko::win32 {

namespace {

constexpr int kClearButton = 1;
constexpr int kCopyButton = 2;
constexpr int kPrintButton = 3;
constexpr int kList = 4;
constexpr int kButtonWidth = 40;
constexpr int kButtonHeight = 21;

}  // namespace

// CreateWindowExW hands over the object with WM_NCCREATE, and hwnd_ is set right then, so that
// handle() can use it during creation and create() can test it afterwards. A message that comes
// earlier has no object yet and gets the default handling.
LRESULT CALLBACK DebugWindow::procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<DebugWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, msg, wp, lp);
  if (msg == WM_NCCREATE) self->hwnd_ = hwnd;
  return self->handle(msg, wp, lp);
}

void DebugWindow::create(const diagnostics::WindowRect& where,
                         const std::vector<std::string>& lines) {
  const std::wstring title = std::wstring(1, static_cast<wchar_t>(letter_)) + L" - Debug Window";
  CreateWindowExW(0, kDebugWindowClass, title.c_str(),
                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX,
                  where.left, where.top, where.width, where.height, nullptr, nullptr, instance_,
                  this);
  if (hwnd_ == nullptr) return;
  const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const struct {
    const wchar_t* text;
    int id;
    int x;
  } buttons[] = {{L"Clear", kClearButton, 5}, {L"Copy", kCopyButton, 50}, {L"Print", kPrintButton, 95}};
  for (const auto& b : buttons) {
    HWND button = CreateWindowExW(0, L"BUTTON", b.text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, b.x,
                                  5, kButtonWidth, kButtonHeight, hwnd_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.id)), instance_,
                                  nullptr);
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  list_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT, 5,
                          30, 10, 10, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kList)),
                          instance_, nullptr);
  SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // The list box was made 10 x 10 and gets its real size here; the window is shown only after the
  // lines are in.
  lay_out();
  for (const auto& line : lines) add_line(line);
  ShowWindow(hwnd_, SW_SHOWNORMAL);
}

// WM_SIZE can arrive while there is no list box, hence the check. The size is taken from the whole
// window, frame included: 400 x 300 gives a list of 382 x 240 at 5, 30, just below the buttons,
// which end at 26.
void DebugWindow::lay_out() {
  if (list_ == nullptr) return;
  RECT r;
  GetWindowRect(hwnd_, &r);
  // The list fills the window less 18 pixels of width and 60 of height.
  MoveWindow(list_, 5, 30, std::max<LONG>(0, r.right - r.left - 18),
             std::max<LONG>(0, r.bottom - r.top - 60), TRUE);
}

void DebugWindow::add_line(std::string_view line) {
  if (list_ == nullptr) return;
  const LRESULT at = SendMessageW(list_, LB_ADDSTRING, 0,
                                  reinterpret_cast<LPARAM>(widen(line).c_str()));
  // Scrolls so that the newest line is visible; a negative result means the line was not added.
  if (at >= 0) SendMessageW(list_, LB_SETTOPINDEX, static_cast<WPARAM>(at), 0);
}

void DebugWindow::clear() {
  if (list_ != nullptr) SendMessageW(list_, LB_RESETCONTENT, 0, 0);
}

void DebugWindow::restore() {
  if (hwnd_ != nullptr) ShowWindow(hwnd_, SW_RESTORE);
}

void DebugWindow::hide() {
  if (hwnd_ != nullptr) ShowWindow(hwnd_, SW_HIDE);
}

void DebugWindow::close() {
  // DestroyWindow sends WM_DESTROY before it returns, so hwnd_ and list_ are already null
  // afterwards.
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

// The lines as plain text, replacing what the clipboard held; none gives an empty text.
void DebugWindow::copy_to_clipboard() {
  if (frame_ == nullptr || !OpenClipboard(hwnd_)) return;
  EmptyClipboard();
  const std::string text = frame_->debug_window().text();
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
    if (void* p = GlobalLock(memory)) {
      std::memcpy(p, text.c_str(), text.size() + 1);
      GlobalUnlock(memory);
      // Once SetClipboardData succeeds the system owns the memory, so it is freed here only on
      // failure.
      if (SetClipboardData(CF_TEXT, memory) == nullptr) GlobalFree(memory);
    } else {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

LRESULT DebugWindow::handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE:
      lay_out();
      [[fallthrough]];
    case WM_MOVE:
      // A minimized window reports a position off the screen, which must not reach the frame as
      // the window's place.
      if (frame_ != nullptr && !IsIconic(hwnd_)) {
        RECT r;
        GetWindowRect(hwnd_, &r);
        frame_->debug_window_moved({r.left, r.top, r.right - r.left, r.bottom - r.top});
      }
      return 0;
    case WM_COMMAND:
      if (frame_ == nullptr) return 0;
      switch (LOWORD(wp)) {
        case kClearButton:
          frame_->debug_window().operate(diagnostics::DebugWindowAction::Clear);
          return 0;
        case kCopyButton:
          copy_to_clipboard();
          return 0;
        case kPrintButton:
          frame_->print_debug_window();
          return 0;
        default:
          return 0;
      }
    case WM_DESTROY:
      // The frame hears of the closing first; then the handles are cleared, which makes exists()
      // false and lets create() build a new window.
      if (frame_ != nullptr) frame_->debug_window().closed();
      hwnd_ = nullptr;
      list_ = nullptr;
      return 0;
    default:
      return DefWindowProcW(hwnd_, msg, wp, lp);
  }
}

}  // namespace pelko::win32
