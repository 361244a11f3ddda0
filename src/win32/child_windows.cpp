#include "win32/child_windows.h"

#include "win32/main_window.h"

namespace pelko::win32 {

bool ChildWindow::create(const wchar_t* window_class, HWND parent, HINSTANCE instance,
                         MainWindow& owner) {
  owner_ = &owner;
  hwnd_ = CreateWindowExW(0, window_class, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0,
                          0, parent, nullptr, instance, this);
  return hwnd_ != nullptr;
}

LRESULT CALLBACK ChildWindow::procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    // Messages arrive before CreateWindowExW returns, and handle already needs hwnd_ for them.
    static_cast<ChildWindow*>(create->lpCreateParams)->hwnd_ = hwnd;
  }
  // Null for messages that come before WM_NCCREATE or after WM_NCDESTROY; those get the default
  // handling.
  auto* self = reinterpret_cast<ChildWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self != nullptr ? self->handle(msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT ChildWindow::handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      RECT client;
      GetClientRect(hwnd_, &client);
      paint(dc, client);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // every paint fills its whole area
    case WM_NCDESTROY:
      // Cuts the link both ways at the window's last message; the object itself is not deleted
      // here.
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      return 0;
    default:
      return DefWindowProcW(hwnd_, msg, wp, lp);
  }
}

LRESULT TerminalWindow::handle(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && msg != WM_MOUSEWHEEL &&
      owner_->terminal_mouse(msg, wp, lp)) {
    return 0;
  }
  if (msg == WM_CAPTURECHANGED && owner_->terminal_mouse(msg, wp, lp)) return 0;
  return ChildWindow::handle(msg, wp, lp);
}

void TerminalWindow::paint(HDC dc, const RECT& client) { owner_->paint_terminal(dc, client); }
void StatusWindow::paint(HDC dc, const RECT& client) { owner_->paint_status(dc, client); }
void ToolWindow::paint(HDC dc, const RECT& client) {
  if (panel_ != nullptr) {
    panel_->paint(dc, client);
  } else {
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  }
}

LRESULT ToolWindow::handle(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (msg == WM_NCDESTROY && panel_ != nullptr) panel_->attach(nullptr);
  if (panel_ != nullptr && panel_->handle(msg, wp, lp, result)) return result;
  return ChildWindow::handle(msg, wp, lp);
}

}  // namespace pelko::win32
