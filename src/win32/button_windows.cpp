#include "win32/button_windows.h"

#include <windowsx.h>

#include <algorithm>
#include <array>
#include <vector>

#include "app/menus.h"
#include "config/session_profile.h"
#include "win32/win32_text.h"

namespace pelko::win32 {

namespace {

constexpr UINT_PTR kTipTimer = 2;
constexpr UINT kTipDelayNext = 200;
constexpr UINT kTipDelayAfterClick = 700;

std::uint32_t rgb_of(COLORREF c) {
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

void line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

POINT point_of(LPARAM lp) { return {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }

}  // namespace

int current_shift_state(const app::SessionFrame& frame) {
  const auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
  keyboard::KeyboardState state{};
  state.shift = down(VK_SHIFT);
  state.ctrl = down(VK_CONTROL);
  state.alt = down(VK_MENU);
  return std::clamp(frame.translator().shift_state(state), 0, 3);
}

// --- painting

const keypad::ButtonBlock& ButtonPanel::block() const {
  return kind_ == keypad::BlockKind::Toolbar ? frame_.toolbar_block() : frame_.keypad_block();
}

const keypad::Button* ButtonPanel::button(int index) const {
  const auto& buttons = block().buttons();
  if (index < 0 || static_cast<std::size_t>(index) >= buttons.size()) return nullptr;
  return &buttons[static_cast<std::size_t>(index)];
}

keyboard::KeyWord ButtonPanel::word_of(const keypad::Button& b) const {
  return b.words[static_cast<std::size_t>(current_shift_state(frame_))];
}

void ButtonPanel::draw(HDC dc, const keypad::Button& b, bool pressed) {
  if (b.hidden()) return;
  const keypad::Box box = keypad::button_box(b);
  const int x = box.left;
  const int y = box.top;
  const int r = box.right - 1;   // the frame's right and bottom lines
  const int bt = box.bottom - 1;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const RECT inner{x + 1, y + 1, r, bt};
  FillRect(dc, &inner, GetSysColorBrush(COLOR_BTNFACE));

  // The picture, its magenta showing the face.
  const auto pixels = keypad::face_pixels(block(), b, rgb_of(face));
  if (!pixels.empty()) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = b.width;
    info.bmiHeader.biHeight = -b.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const keypad::Point at = keypad::face_origin(b, pressed);
    SetDIBitsToDevice(dc, at.x, at.y, static_cast<DWORD>(b.width), static_cast<DWORD>(b.height),
                      0, 0, 0, static_cast<UINT>(b.height), pixels.data(), &info, DIB_RGB_COLORS);
  }

  // Two-pixel edges: light above and left when raised, the shadow there when pressed.
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old = SelectObject(dc, pressed ? shadow : light);
  for (int i = 1; i <= 2; ++i) {
    line(dc, x + i, y + i, r - i + 1, y + i);
    line(dc, x + i, y + i, x + i, bt - i + 1);
  }
  if (!pressed) {
    SelectObject(dc, shadow);
    for (int i = 1; i <= 2; ++i) {
      line(dc, x + i, bt - i, r, bt - i);
      line(dc, r - i, y + i, r - i, bt);
    }
  }
  SelectObject(dc, old);
  DeleteObject(light);
  DeleteObject(shadow);
  const RECT outer{box.left, box.top, box.right, box.bottom};
  FrameRect(dc, &outer, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void ButtonPanel::draw(int index, bool pressed) {
  const keypad::Button* b = button(index);
  if (b == nullptr || hwnd_ == nullptr) return;
  if (HDC dc = GetDC(hwnd_); dc != nullptr) {
    draw(dc, *b, pressed);
    ReleaseDC(hwnd_, dc);
  }
}

void ButtonPanel::paint(HDC dc, const RECT& client) {
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  if (kind_ == keypad::BlockKind::Toolbar) {
    // The separator from the menu bar: a shadow line with a light one below.
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HGDIOBJ old = SelectObject(dc, shadow);
    line(dc, client.left, 0, client.right, 0);
    SelectObject(dc, light);
    line(dc, client.left, 1, client.right, 1);
    SelectObject(dc, old);
    DeleteObject(shadow);
    DeleteObject(light);
  }
  for (const keypad::Button& b : block().buttons()) draw(dc, b, false);
}

// --- the mouse

bool ButtonPanel::tips_wanted() const {
  if (kind_ == keypad::BlockKind::Toolbar) return frame_.profile().show_tool_tips != 0;
  return (block().flags() & keypad::kShowTipsFlag) != 0;
}

// The tool bar tracks the mouse for tips while the session has the keyboard, the keypad while
// it has it itself.
bool ButtonPanel::tracking_allowed() const {
  const HWND focus = GetFocus();
  return kind_ == keypad::BlockKind::Toolbar ? focus == main_ : focus == hwnd_;
}

void ButtonPanel::hide_tip() {
  if (captured_for_tip_) {
    captured_for_tip_ = false;
    if (GetCapture() == hwnd_) ReleaseCapture();
  }
  if (hwnd_ != nullptr) KillTimer(hwnd_, kTipTimer);
  tip_pending_ = false;
  if (tip_ != nullptr) {
    HWND tip = tip_;
    tip_ = nullptr;
    DestroyWindow(tip);
  }
}

void ButtonPanel::mouse_move(POINT p) {
  if (pressed_ != keypad::kNoButton) {
    const bool over = keypad::hit_test(block().buttons(), p.x, p.y) == pressed_;
    if (over != drawn_pressed_) {
      drawn_pressed_ = over;
      draw(pressed_, over);
    }
    return;
  }
  if (!tracking_allowed()) return;
  const int hit = keypad::hit_test(block().buttons(), p.x, p.y);
  if (hit != keypad::kNoButton && !tip_pending_ && tip_ == nullptr) {
    tip_button_ = hit;
    tip_mouse_ = p;
    // Captured so that leaving the button, even out of the window, takes the tip down.
    SetCapture(hwnd_);
    captured_for_tip_ = true;
    if (tips_wanted()) {
      SetTimer(hwnd_, kTipTimer, tip_delay_, nullptr);
      tip_pending_ = true;
    }
    tip_delay_ = kTipDelayNext;
  } else if (hit != keypad::kNoButton && hit == tip_button_ && (tip_ != nullptr || tip_pending_)) {
    // Resting on the button whose tip is up or coming.
  } else if (hit == keypad::kNoButton || hit != tip_button_) {
    hide_tip();
  }
}

void ButtonPanel::left_up(POINT) {
  if (pressed_ == keypad::kNoButton) return;
  const int index = pressed_;
  const bool run = drawn_pressed_;
  pressed_ = keypad::kNoButton;
  drawn_pressed_ = false;
  if (GetCapture() == hwnd_) ReleaseCapture();
  tip_delay_ = kTipDelayAfterClick;
  const keypad::Button* b = button(index);
  if (!run || b == nullptr) return;
  draw(index, false);
  const keyboard::KeyWord word = word_of(*b);
  app::SessionFrame& frame = frame_;
  const keypad::BlockKind kind = kind_;
  HWND window = hwnd_;
  // The window's object: while the window lives with it, so does this panel.
  const LONG_PTR owner = GetWindowLongPtrW(window, GWLP_USERDATA);
  if (kind == keypad::BlockKind::Keypad) {
    if ((block().flags() & keypad::kLeaveOnScreenFlag) != 0) {
      SetFocus(main_);
      // Activating the session must not bury the pad that stays for the next click: an owned
      // window stays above its owner, which some window systems forget when the owner is
      // activated, so the pad raises itself once the activation is through.
      PostMessageW(window, WM_USER, kRaiseKeypad, 0);
    } else {
      // The window goes before its function runs; this panel is not touched again.
      SetFocus(main_);
      DestroyWindow(window);
      frame.run_button(kind, word);
      return;
    }
  }
  frame.run_button(kind, word);
  // The function may have repainted the bar, or closed it.
  if (IsWindow(window) && GetWindowLongPtrW(window, GWLP_USERDATA) == owner) draw(index, false);
}

void ButtonPanel::right_down(POINT p) {
  hide_tip();
  const int index = keypad::hit_test(block().buttons(), p.x, p.y);
  const keypad::Button* b = button(index);
  if (b == nullptr) return;
  const keyboard::KeyWord word = word_of(*b);
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  for (const keypad::ButtonMenuItem& item : keypad::button_menu(kind_, word)) {
    if (item.text.empty()) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    app::Subsystem needed = app::Subsystem::None;
    if (item.command == keypad::ButtonMenuCommand::PlayMacro ||
        item.command == keypad::ButtonMenuCommand::RecordMacro) {
      needed = app::Subsystem::Macros;
    } else if (item.command == keypad::ButtonMenuCommand::EditBar) {
      needed = app::Subsystem::BarEditors;
    }
    const bool enabled = frame_.has(needed);
    std::string text(item.text);
    if (!enabled) {
      text += '\t';
      text += app::unavailable_reason(needed);
    }
    AppendMenuW(menu, enabled ? UINT{MF_STRING} : UINT{MF_STRING | MF_GRAYED},
                static_cast<UINT_PTR>(item.command), widen(text).c_str());
  }
  POINT screen = p;
  ClientToScreen(hwnd_, &screen);
  const auto chosen = static_cast<keypad::ButtonMenuCommand>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0,
                     hwnd_, nullptr));
  DestroyMenu(menu);
  app::SessionFrame& frame = frame_;
  switch (chosen) {
    case keypad::ButtonMenuCommand::EditMacro:
      frame.edit_button_macro(kind_, word);
      break;
    case keypad::ButtonMenuCommand::RecordMacro:
      frame.record_button_macro(kind_, word);
      break;
    case keypad::ButtonMenuCommand::PlayMacro:
    case keypad::ButtonMenuCommand::DoFunction:
      frame.run_button(kind_, word);
      break;
    case keypad::ButtonMenuCommand::EditBar:
      frame.session().keys.dispatch(keypad::edit_bar_function(kind_), true);
      break;
    default:
      break;
  }
}

// --- the tip

void ButtonPanel::show_tip() {
  KillTimer(hwnd_, kTipTimer);
  tip_pending_ = false;
  const keypad::Button* b = button(tip_button_);
  if (b == nullptr) return;
  const std::string text = keypad::tip_text(block(), word_of(*b), frame_.program_directory());
  if (text.empty()) return;
  tip_text_ = widen(text);
  // A tool bar tip lives in the main window, a keypad tip in the keypad.
  HWND parent = kind_ == keypad::BlockKind::Toolbar ? main_ : hwnd_;
  SIZE extent{};
  if (HDC dc = GetDC(parent); dc != nullptr) {
    HGDIOBJ old = SelectObject(dc, tip_font_ != nullptr ? tip_font_ : GetStockObject(DEFAULT_GUI_FONT));
    GetTextExtentPoint32W(dc, tip_text_.c_str(), static_cast<int>(tip_text_.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(parent, dc);
  }
  POINT mouse = tip_mouse_;
  MapWindowPoints(hwnd_, parent, &mouse, 1);
  RECT client;
  GetClientRect(parent, &client);
  const keypad::Box box = keypad::tip_box({mouse.x, mouse.y}, {extent.cx, extent.cy},
                                          {client.right, client.bottom});
  // The text is also the window's, for whoever reads windows (accessibility tools, the tests).
  tip_ = CreateWindowExW(0, kButtonHelpClass, tip_text_.c_str(), WS_CHILD | WS_BORDER | WS_CLIPSIBLINGS,
                         box.left, box.top, box.width(), box.height(), parent, nullptr,
                         reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(main_, GWLP_HINSTANCE)),
                         this);
  if (tip_ != nullptr) {
    SetWindowPos(tip_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW |
                                                 SWP_NOACTIVATE);
  }
}

void ButtonPanel::paint_tip(HWND tip) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(tip, &ps);
  RECT r;
  GetClientRect(tip, &r);
  HBRUSH yellow = CreateSolidBrush(RGB(0xFF, 0xFF, 0));
  FillRect(dc, &r, yellow);
  DeleteObject(yellow);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, tip_font_ != nullptr ? tip_font_ : GetStockObject(DEFAULT_GUI_FONT));
  DrawTextW(dc, tip_text_.c_str(), static_cast<int>(tip_text_.size()), &r,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  EndPaint(tip, &ps);
}

LRESULT CALLBACK ButtonPanel::tip_procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* panel = reinterpret_cast<ButtonPanel*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_PAINT:
      if (panel != nullptr) {
        panel->paint_tip(hwnd);
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_NCHITTEST:
      return HTTRANSPARENT;  // the mouse belongs to the button below
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// --- the messages

bool ButtonPanel::handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  result = 0;
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      hide_tip();
      const POINT p = point_of(lp);
      RECT client;
      GetClientRect(hwnd_, &client);
      if (p.x > client.right) return true;
      const int hit = keypad::hit_test(block().buttons(), p.x, p.y);
      if (hit == keypad::kNoButton) return true;
      pressed_ = hit;
      drawn_pressed_ = true;
      draw(hit, true);
      SetCapture(hwnd_);
      return true;
    }
    case WM_MOUSEMOVE:
      mouse_move(point_of(lp));
      return true;
    case WM_LBUTTONUP:
      left_up(point_of(lp));
      return true;
    case WM_RBUTTONDOWN:
      right_down(point_of(lp));
      return true;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lp) != hwnd_) {
        captured_for_tip_ = false;
        if (pressed_ != keypad::kNoButton && drawn_pressed_) draw(pressed_, false);
        pressed_ = keypad::kNoButton;
        drawn_pressed_ = false;
      }
      return true;
    case WM_TIMER:
      if (wp != kTipTimer) return false;
      show_tip();
      return true;
    case WM_USER:
      if (wp == kHideTipAndTracking) {
        hide_tip();
      } else if (wp == kHideTip) {
        if (tip_ != nullptr || tip_pending_) hide_tip();
      } else if (wp == kRenewTip) {
        if (tip_ != nullptr) {
          DestroyWindow(tip_);
          tip_ = nullptr;
          show_tip();
        }
      }
      return true;
    default:
      return false;
  }
}

// --- the keypad window

bool KeypadWindow::create(HINSTANCE instance, const POINT& at, const SIZE& size) {
  std::wstring title = L"Pelko Session ";
  title += static_cast<wchar_t>(frame_.letter());
  hwnd_ = CreateWindowExW(0, kKeypadClass, title.c_str(),
                          WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | WS_CLIPCHILDREN,
                          at.x, at.y, size.cx, size.cy, main_, nullptr, instance, this);
  return hwnd_ != nullptr;
}

LRESULT CALLBACK KeypadWindow::procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
    auto* self = static_cast<KeypadWindow*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    self->panel_.attach(hwnd);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<KeypadWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self != nullptr ? self->handle(msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT KeypadWindow::handle(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      RECT client;
      GetClientRect(hwnd_, &client);
      panel_.paint(dc, client);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SETFOCUS:
      // Focus that the main window gives up (a click here) stays; from anywhere else it goes on
      // to the session.
      if (reinterpret_cast<HWND>(wp) != main_) SetFocus(main_);
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd_);
      return 0;
    case WM_USER:
      if (wp == kRaiseKeypad) {
        // Already first in the program's own order, a plain raise changes nothing on the
        // screen; shown anew, the window comes up on top.
        constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER;
        SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, kKeep | SWP_HIDEWINDOW);
        SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, kKeep | SWP_SHOWWINDOW);
        return 0;
      }
      if (panel_.handle(msg, wp, lp, result)) return result;
      return 0;
    case WM_DESTROY: {
      panel_.hide_tip();
      RECT r;
      if (GetWindowRect(hwnd_, &r)) {
        frame_.profile().keypad_left = r.left;
        frame_.profile().keypad_top = r.top;
      }
      return 0;
    }
    case WM_NCDESTROY: {
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      panel_.attach(nullptr);
      owner_.keypad_destroyed(this);
      return 0;
    }
    default:
      if (panel_.handle(msg, wp, lp, result)) return result;
      return DefWindowProcW(hwnd_, msg, wp, lp);
  }
}

// --- the front end's keypad

void ButtonWindows::attach(HINSTANCE instance, app::SessionFrame& frame, HWND main_window,
                           HWND tool_bar, HFONT tip_font) {
  instance_ = instance;
  frame_ = &frame;
  main_ = main_window;
  tool_ = tool_bar;
  tip_font_ = tip_font;
}

void ButtonWindows::tell_bars(WPARAM what) {
  if (tool_ != nullptr) PostMessageW(tool_, WM_USER, what, 0);
  if (is_open()) PostMessageW(keypad_->handle(), WM_USER, what, 0);
}

void ButtonWindows::open(bool previous_position) {
  if (frame_ == nullptr || main_ == nullptr) return;
  const auto& buttons = frame_->keypad_block().buttons();
  keypad::FrameMetrics metrics;
  metrics.sizing_frame_width = GetSystemMetrics(SM_CXFRAME);
  metrics.sizing_frame_height = GetSystemMetrics(SM_CYFRAME);
  metrics.caption_height = GetSystemMetrics(SM_CYCAPTION);
  const keypad::Size size = keypad::keypad_window_size(buttons, metrics);
  keypad::KeypadPlacement placement;
  placement.previous_position = previous_position;
  if (is_open()) {
    RECT r;
    GetWindowRect(keypad_->handle(), &r);
    placement.open_window = keypad::Point{r.left, r.top};
  }
  const config::SessionProfile& p = frame_->profile();
  placement.saved = {p.keypad_left, p.keypad_top};
  POINT mouse{};
  GetCursorPos(&mouse);
  placement.mouse = {mouse.x, mouse.y};
  placement.window = size;
  placement.screen = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const keypad::Point at = keypad::keypad_window_place(placement);
  // Only one keypad: an open one is replaced.
  close();
  auto window = std::make_unique<KeypadWindow>(*this, *frame_, main_, tip_font_);
  KeypadWindow* made = window.get();
  keypad_ = std::move(window);
  if (!made->create(instance_, {at.x, at.y}, {size.width, size.height}) && keypad_.get() == made) {
    retired_.push_back(std::move(keypad_));
  }
}

void ButtonWindows::close() {
  if (is_open()) DestroyWindow(keypad_->handle());
}

bool ButtonWindows::is_open() const { return keypad_ != nullptr && keypad_->handle() != nullptr; }

void ButtonWindows::key_handled() {
  if (tool_ != nullptr) PostMessageW(tool_, WM_USER, kHideTip, 0);
  if (is_open()) PostMessageW(keypad_->handle(), WM_USER, kHideTipAndTracking, 0);
}

void ButtonWindows::blocks_changed() {
  if (tool_ != nullptr) InvalidateRect(tool_, nullptr, FALSE);
  if (is_open()) open(true);
}

void ButtonWindows::keypad_destroyed(KeypadWindow* window) {
  if (keypad_.get() == window) retired_.push_back(std::move(keypad_));
  if (main_ != nullptr) PostMessageW(main_, WM_USER, kFreeRetiredKeypads, 0);
}

}  // namespace pelko::win32
