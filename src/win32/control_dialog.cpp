/*
 * Puts the controls of a record table on a modal Windows dialog and passes their notifications to
 * the callbacks in Events. run() hands the object to DialogBoxParamW; procedure() stores it in the
 * window and gives handle() the messages. On WM_INITDIALOG the engine creates the child windows
 * through Windows and then opened() may fill them; on WM_PAINT it draws through Painter. The table
 * is the shared state: windows are looked up in it by id for send(), enable() and show(), and ids
 * by window for WM_COMMAND. The dialog stays open until end() is called.
 */
#include "win32/control_dialog.h"

#include <algorithm>
#include <vector>

#include "win32/win32_text.h"

namespace pelko::win32 {
namespace {

using dialogs::ControlEvent;
using dialogs::ControlKind;
using dialogs::ControlRecord;

// The window style each kind starts from; create() adds the record's own bits. LBS_NOTIFY makes a
// list box report selection changes and double clicks, which event_of() waits for. The combo box
// names no CBS_ type here, so the record has to supply it. A kind without a case gets 0, so not
// even WS_CHILD.
DWORD base_style(ControlKind kind) {
  constexpr DWORD child = WS_CHILD | WS_VISIBLE;
  switch (kind) {
    case ControlKind::PushButton:
      return child | WS_TABSTOP | BS_PUSHBUTTON;
    case ControlKind::DefaultPushButton:
      return child | WS_TABSTOP | BS_DEFPUSHBUTTON;
    case ControlKind::CheckBox:
      return child | WS_TABSTOP | BS_AUTOCHECKBOX;
    case ControlKind::RadioButton:
      return child | WS_TABSTOP | BS_AUTORADIOBUTTON;
    case ControlKind::Edit:
      return child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    case ControlKind::ListBox:
      return child | WS_VSCROLL | WS_BORDER | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
    case ControlKind::ComboBox:
      return child | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
    case ControlKind::ScrollBar:
      return child;
    default:
      return 0;
  }
}

// The record's own bits; the list box's no-frame bit is the engine's, not the window's.
DWORD record_style(const ControlRecord& r) {
  DWORD style = r.style;
  if (r.kind == ControlKind::ListBox) style &= ~static_cast<DWORD>(dialogs::kListBoxNoFrame);
  return style;
}

class Windows final : public dialogs::ControlWindows {
 public:
  Windows(HWND dialog, HINSTANCE instance, HFONT font)
      : dialog_(dialog), instance_(instance), font_(font) {}
  dialogs::WindowHandle create(const ControlRecord& r, const dialogs::Placement& at) override {
    const std::wstring cls = widen(dialogs::window_class_of(r.kind));
    const std::wstring text = widen(r.label());
    // No control id: the engine's lookups are the only link between a window and its record.
    HWND w = CreateWindowExW(0, cls.c_str(), text.c_str(), base_style(r.kind) | record_style(r),
                             at.x, at.y, at.width, at.height, dialog_, nullptr, instance_, nullptr);
    if (w != nullptr && font_ != nullptr) {
      SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }
    return reinterpret_cast<dialogs::WindowHandle>(w);
  }
  void destroy(dialogs::WindowHandle w) override { DestroyWindow(window_of(w)); }
  dialogs::TextSize text_size(std::string_view text) override {
    HDC dc = GetDC(dialog_);
    // A DC from GetDC starts with the system font, so the dialog's font must be selected before
    // measuring, or the size would not fit the text as drawn. The old font goes back before the DC
    // is released.
    HGDIOBJ old = font_ != nullptr ? SelectObject(dc, font_) : nullptr;
    const std::wstring wide = widen(text);
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    if (old != nullptr) SelectObject(dc, old);
    ReleaseDC(dialog_, dc);
    return {size.cx, size.cy};
  }

 private:
  HWND dialog_;
  HINSTANCE instance_;
  HFONT font_;
};

// Draws what the engine asks for on the DC of one WM_PAINT. The constructor creates the two frame
// pens and selects the dialog's font, and the destructor undoes both, so a Painter must be gone
// before its DC is released.
class Painter final : public dialogs::ControlPainter {
 public:
  Painter(HDC dc, HINSTANCE instance, HFONT font, const ControlDialog::ColourOfItem& colour_of)
      : dc_(dc), instance_(instance), font_(font), colour_of_(colour_of) {
    shadow_ = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    highlight_ = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    old_font_ = font_ != nullptr ? SelectObject(dc_, font_) : nullptr;
  }
  ~Painter() override {
    if (old_font_ != nullptr) SelectObject(dc_, old_font_);
    DeleteObject(shadow_);
    DeleteObject(highlight_);
  }
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  void text(std::string_view t, int x, int y) override {
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, GetSysColor(COLOR_BTNFACE));
    SetTextColor(dc_, GetSysColor(COLOR_BTNTEXT));
    const std::wstring wide = widen(t);
    TextOutW(dc_, x, y, wide.c_str(), static_cast<int>(wide.size()));
  }
  // Draws a record's label centred in the rectangle, in a font the record itself describes: extra
  // points to the face name, the high word of style is the height and the low word the width. A
  // style of 0x00100008 gives height 16 and width 8.
  void text_in_own_font(const ControlRecord& r, const dialogs::Rect& in) override {
    const std::wstring face = widen(reinterpret_cast<const char*>(r.extra));
    HFONT f = CreateFontW(static_cast<int>(r.style >> 16), static_cast<int>(r.style & 0xFFFF), 0, 0,
                          FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face.c_str());
    HGDIOBJ old = SelectObject(dc_, f);
    // The id's low byte names a colour item: the text takes its colour over the background.
    const auto item = static_cast<std::uint8_t>(r.id & 0xFF);
    if (item != 0 && colour_of_) {
      SetBkMode(dc_, TRANSPARENT);
      SetTextColor(dc_, colour_of_(item));
    } else {
      SetBkMode(dc_, OPAQUE);
      SetBkColor(dc_, GetSysColor(COLOR_BTNFACE));
      SetTextColor(dc_, GetSysColor(COLOR_BTNTEXT));
    }
    RECT rect{in.left, in.top, in.right, in.bottom};
    const std::wstring wide = widen(r.label());
    DrawTextW(dc_, wide.c_str(), static_cast<int>(wide.size()), &rect,
              DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    SelectObject(dc_, old);
    DeleteObject(f);
  }
  // LineTo leaves out its end point, so the two strokes share no pixel: the shadow stops short of
  // the top right corner, where the highlight starts, and the highlight stops short of the bottom
  // left one.
  void sunken_frame(const dialogs::Rect& r) override {
    line(shadow_, r.left, r.bottom, r.left, r.top, r.right, r.top);
    line(highlight_, r.right, r.top, r.right, r.bottom, r.left, r.bottom);
  }
  void etched_frame(const dialogs::Rect& r) override {
    box(highlight_, r.left, r.top, r.right, r.bottom);
    box(shadow_, r.left - 1, r.top - 1, r.right - 1, r.bottom - 1);
  }
  void group_title(std::string_view title, int x, int y) override {
    std::wstring wide = L" ";
    wide += widen(title);
    wide += L' ';
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, GetSysColor(COLOR_BTNFACE));
    SetTextColor(dc_, GetSysColor(COLOR_BTNTEXT));
    TextOutW(dc_, x, y, wide.c_str(), static_cast<int>(wide.size()));
  }
  // With outline_only the inside stays empty and the edge is pen_width wide in the colour;
  // otherwise the inside is filled, with a black edge or none. Rectangle and Ellipse leave out the
  // right and bottom coordinates, unlike box().
  void shape(Shape s, const dialogs::Rect& r, const ShapeStyle& style) override {
    const COLORREF colour = style.colour;
    HPEN pen = style.outline_only ? CreatePen(PS_SOLID, style.pen_width, colour)
                                  : (style.black_outline ? CreatePen(PS_SOLID, 1, RGB(0, 0, 0))
                                                         : CreatePen(PS_NULL, 0, 0));
    HBRUSH brush = style.outline_only ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))
                                      : CreateSolidBrush(colour);
    HGDIOBJ old_pen = SelectObject(dc_, pen);
    HGDIOBJ old_brush = SelectObject(dc_, brush);
    if (s == Shape::Rectangle) {
      Rectangle(dc_, r.left, r.top, r.right, r.bottom);
    } else {
      Ellipse(dc_, r.left, r.top, r.right, r.bottom);
    }
    // Both objects must be out of the DC before they are deleted. The null brush is a stock object
    // that was not created here, so it is not deleted.
    SelectObject(dc_, old_pen);
    SelectObject(dc_, old_brush);
    DeleteObject(pen);
    if (!style.outline_only) DeleteObject(brush);
  }
  void icon(std::string_view name, int x, int y) override {
    const std::wstring wide = widen(name);
    // LoadIconW returns a shared icon, which must not be destroyed here; a name without an icon
    // resource draws nothing.
    if (HICON i = LoadIconW(instance_, wide.c_str()); i != nullptr) DrawIcon(dc_, x, y, i);
  }

 private:
  void line(HPEN pen, int x0, int y0, int x1, int y1, int x2, int y2) {
    HGDIOBJ old = SelectObject(dc_, pen);
    MoveToEx(dc_, x0, y0, nullptr);
    LineTo(dc_, x1, y1);
    LineTo(dc_, x2, y2);
    SelectObject(dc_, old);
  }
  void box(HPEN pen, int left, int top, int right, int bottom) {
    HGDIOBJ old = SelectObject(dc_, pen);
    MoveToEx(dc_, left, top, nullptr);
    LineTo(dc_, right, top);
    LineTo(dc_, right, bottom);
    LineTo(dc_, left, bottom);
    LineTo(dc_, left, top);
    SelectObject(dc_, old);
  }

  HDC dc_;
  HINSTANCE instance_;
  HFONT font_;
  const ControlDialog::ColourOfItem& colour_of_;
  HPEN shadow_;
  HPEN highlight_;
  HGDIOBJ old_font_;
};

// What a notification of a control of that kind means.
std::optional<ControlEvent> event_of(ControlKind kind, WORD code) {
  // The kind has to be known because the window classes reuse the same numbers: code 4 is
  // LBN_SETFOCUS for a list box, so focus gained, but CBN_KILLFOCUS for a combo box, so focus
  // lost. Codes without a case give nullopt, and on_command() drops them.
  switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      if (code == BN_CLICKED) return ControlEvent::Clicked;
      return std::nullopt;
    case ControlKind::Edit:
      if (code == EN_CHANGE) return ControlEvent::Changed;
      if (code == EN_SETFOCUS) return ControlEvent::FocusGained;
      if (code == EN_KILLFOCUS) return ControlEvent::FocusLost;
      return std::nullopt;
    case ControlKind::ComboBox:
      if (code == CBN_SELCHANGE) return ControlEvent::SelectionChanged;
      if (code == CBN_EDITCHANGE) return ControlEvent::Changed;
      if (code == CBN_SETFOCUS) return ControlEvent::FocusGained;
      if (code == CBN_KILLFOCUS) return ControlEvent::FocusLost;
      if (code == CBN_DBLCLK) return ControlEvent::DoubleClicked;
      return std::nullopt;
    case ControlKind::ListBox:
      if (code == LBN_SELCHANGE) return ControlEvent::SelectionChanged;
      if (code == LBN_DBLCLK) return ControlEvent::DoubleClicked;
      if (code == LBN_SETFOCUS) return ControlEvent::FocusGained;
      if (code == LBN_KILLFOCUS) return ControlEvent::FocusLost;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace

HWND window_of(std::uintptr_t handle) { return reinterpret_cast<HWND>(handle); }

// The span is no copy: the caller's records must outlive the dialog, since every lookup by id or
// window reads them.
ControlDialog::ControlDialog(HINSTANCE instance, HFONT font,
                             std::span<dialogs::ControlRecord> table, std::int16_t accept_id,
                             std::int16_t cancel_id, Events events, ColourOfItem colour_of)
    : instance_(instance),
      font_(font),
      table_(table),
      accept_id_(accept_id),
      cancel_id_(cancel_id),
      events_(std::move(events)),
      colour_of_(std::move(colour_of)) {}

// Blocks until the dialog has ended. Caption and size are only stored here; on_init() applies them
// once the window exists. If the frame cannot be created, DialogBoxParamW's own failure value is
// returned.
INT_PTR ControlDialog::run(HWND owner, const wchar_t* frame, std::wstring_view caption, int width,
                           int height) {
  caption_ = std::wstring(caption);
  width_ = width;
  height_ = height;
  ending_ = false;
  const INT_PTR result =
      DialogBoxParamW(instance_, frame, owner, procedure, reinterpret_cast<LPARAM>(this));
  hwnd_ = nullptr;
  return result;
}

// EndDialog only marks the dialog for closing, so messages can still arrive afterwards. ending_
// makes the first result stand, so end(1) followed by end(0) gives 1, and on_command() ignores
// notifications from then on. Without a window the call does nothing.
void ControlDialog::end(INT_PTR result) {
  if (hwnd_ == nullptr || ending_) return;
  ending_ = true;
  EndDialog(hwnd_, result);
}

HWND ControlDialog::control(std::int16_t id) const {
  return window_of(dialogs::find_window(table_, id));
}

LRESULT ControlDialog::send(std::int16_t id, UINT msg, WPARAM wp, LPARAM lp) const {
  HWND w = control(id);
  return w != nullptr ? SendMessageW(w, msg, wp, lp) : 0;
}

void ControlDialog::enable(std::int16_t id, bool enabled) const {
  if (HWND w = control(id); w != nullptr) EnableWindow(w, enabled ? TRUE : FALSE);
}

void ControlDialog::show(std::int16_t id, bool shown) const {
  if (HWND w = control(id); w != nullptr) ShowWindow(w, shown ? SW_SHOW : SW_HIDE);
}

void ControlDialog::repaint(const RECT& r) { InvalidateRect(hwnd_, &r, TRUE); }

// Messages that come before WM_INITDIALOG find DWLP_USER still zero and get FALSE, which leaves
// them to the dialog manager. From WM_INITDIALOG on they go to the object passed by run().
INT_PTR CALLBACK ControlDialog::procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    auto* self = reinterpret_cast<ControlDialog*>(lp);
    SetWindowLongPtrW(hwnd, DWLP_USER, lp);
    self->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<ControlDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  return self != nullptr ? self->handle(msg, wp, lp) : FALSE;
}

INT_PTR ControlDialog::handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      on_init();
      return FALSE;  // the dialog's rules set the focus
    case WM_COMMAND:
      on_command(wp, lp);
      return TRUE;
    case WM_PAINT:
      on_paint();
      return TRUE;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      if (events_.mouse) {
        // The coordinates are signed: with the mouse captured and left of the client area, a low
        // word of 0xFFFB means -5, not 65531.
        return events_.mouse(msg, static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)))
                   ? TRUE
                   : FALSE;
      }
      return FALSE;
    case WM_CLOSE:
      // The close box ends nothing by itself; it counts as a click on the cancel control, and the
      // callback has to call end().
      if (events_.event) events_.event(cancel_id_, ControlEvent::Clicked);
      return TRUE;
    case WM_DESTROY: {
      // A window gets WM_DESTROY before its children are destroyed, so the controls still exist
      // here.
      Windows windows(hwnd_, instance_, font_);
      dialogs::destroy_controls(table_, windows);
      return FALSE;
    }
    default:
      return FALSE;
  }
}

void ControlDialog::on_init() {
  SetWindowTextW(hwnd_, caption_.c_str());
  // The stored size is that of the client area, so frame and caption are added. If they add 6 by
  // 25, a 300 x 200 client makes a 306 x 225 window, placed at 359, 271 on a 1024 x 768 screen.
  // The lower limit of 0 keeps the top left corner visible when the dialog is larger than the
  // screen.
  RECT r{0, 0, width_, height_};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_EXSTYLE)));
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  const int x = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - w) / 2);
  const int y = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - h) / 2);
  SetWindowPos(hwnd_, nullptr, x, y, w, h, SWP_NOZORDER);
  Windows windows(hwnd_, instance_, font_);
  dialogs::create_controls(table_, windows);
  if (events_.opened) events_.opened();
}

void ControlDialog::on_command(WPARAM wp, LPARAM lp) {
  if (!events_.event || ending_) return;
  const WORD code = HIWORD(wp);
  if (lp == 0) {
    // Enter and Escape come from the dialog manager with its own ids.
    if (LOWORD(wp) == IDOK) events_.event(accept_id_, ControlEvent::Clicked);
    if (LOWORD(wp) == IDCANCEL) events_.event(cancel_id_, ControlEvent::Clicked);
    return;
  }
  // The controls were created without an id, so the notification's window handle is looked up to
  // get the record's id, and the id to get its kind. A window that is not in the table is ignored.
  const auto found = dialogs::find_id(table_, static_cast<dialogs::WindowHandle>(lp));
  if (!found) return;
  const dialogs::ControlRecord* record = dialogs::find_record(table_, found->id);
  if (record == nullptr) return;
  if (const auto what = event_of(record->kind, code)) events_.event(found->id, *what);
}

void ControlDialog::on_paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  {
    // The inner block makes the Painter's destructor restore the font before EndPaint releases the
    // DC.
    Painter painter(dc, instance_, font_, colour_of_);
    dialogs::paint_controls(table_, painter);
  }
  EndPaint(hwnd_, &ps);
}

void open_help_keyword(HWND owner, const std::string& program_directory, const wchar_t* keyword) {
  const std::wstring path = widen(program_directory) + L"\\PELKO.HLP";
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    MessageBoxW(owner, L"File \"PELKO.HLP\" was not found.\nYou may need to re-install Pelko.",
                L"Pelko - file not found", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  WinHelpW(owner, L"PELKO.HLP", HELP_KEY, reinterpret_cast<ULONG_PTR>(keyword));
}

}  // namespace pelko::win32
