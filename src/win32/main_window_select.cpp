// The main window's part of selecting: the terminal's mouse messages, the cell under the
// pointer, the mouse capture, the selection box on the screen, the Edit context menu and the
// FindBox dialog.
#include <windowsx.h>

#include <algorithm>

#include "app/frame_commands.h"
#include "win32/main_window.h"
#include "win32/main_window_parts.h"
#include "win32/pelko_resources.h"
#include "win32/win32_text.h"

namespace pelko::win32 {

using namespace main_window;

namespace {

// For Shift, Control and Alt the high bit says the key is down; for Caps Lock and Num Lock the low
// bit says the lock is on. GetKeyState answers for the message being handled, so the keys fit the
// click even if it waited in the queue.
keyboard::KeyboardState mouse_keyboard_state() {
  return {key_down(VK_SHIFT), key_down(VK_CONTROL), key_down(VK_MENU),
          (GetKeyState(VK_CAPITAL) & 1) != 0, (GetKeyState(VK_NUMLOCK) & 1) != 0};
}

// What the find box works on while it is open.
struct FindBoxData {
  // Borrowed from find_box's caller, which waits until the dialog has closed.
  const select::FindHistory* history;
  std::uint8_t options;
  // Filled when the dialog closes, by OK as well as by Cancel.
  select::FindRequest request;
};

// Pairs each check box with its option bit. The table serves both ways, setting the boxes when the
// dialog opens and collecting the bits when it closes.
constexpr std::pair<int, std::uint8_t> kFindBoxes[] = {
    {IDC_FIND_WHOLE_WORD, select::find_option::kWholeWord},
    {IDC_FIND_MATCH_CASE, select::find_option::kMatchCase},
    {IDC_FIND_EVERY_SCREEN, select::find_option::kEveryScreen},
};

// The FindBoxData pointer arrives with WM_INITDIALOG and is kept in DWLP_USER for later messages.
// Before that it is null, so only the cases below may use it.
INT_PTR CALLBACK find_box_procedure(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  auto* data = reinterpret_cast<FindBoxData*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lp);
      data = reinterpret_cast<FindBoxData*>(lp);
      HWND combo = GetDlgItem(dialog, IDC_FIND_TEXT);
      SendMessageW(combo, CB_LIMITTEXT, select::kFindTextLength, 0);
      for (const std::string& entry : data->history->entries()) {
        // An empty entry would show as a blank line in the list.
        if (entry.empty()) continue;
        const std::wstring text = widen(entry, 1252);
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      }
      SetWindowTextW(combo, widen(data->history->current(), 1252).c_str());
      for (const auto& [id, bit] : kFindBoxes) {
        CheckDlgButton(dialog, id, (data->options & bit) != 0 ? BST_CHECKED : BST_UNCHECKED);
      }
      // TRUE lets Windows put the focus on the dialog's first control.
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      // The combo box and the check boxes send commands too. They need no handling, since their
      // state is read once at closing.
      if (id != IDOK && id != IDCANCEL) return FALSE;
      // GetDlgItemTextW cuts the text to the array and ends it with a null, so the array has to be
      // longer than the longest text.
      std::array<wchar_t, select::kFindTextLength + 2> text{};
      GetDlgItemTextW(dialog, IDC_FIND_TEXT, text.data(), static_cast<int>(text.size()));
      data->request.text = narrow(text.data(), CP_UTF8);
      data->request.options = 0;
      for (const auto& [box, bit] : kFindBoxes) {
        if (IsDlgButtonChecked(dialog, box) == BST_CHECKED) data->request.options |= bit;
      }
      // Cancel hands back text and options as well; this flag alone tells the caller whether to
      // search.
      data->request.find = id == IDOK;
      EndDialog(dialog, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

// Turns a pixel of the terminal window into a row and column. Before the fonts have a size it
// returns a default RowColumn, which also avoids a division by zero.
screen::RowColumn MainWindow::cell_at(int x, int y) const {
  const display::CellSize cell = terminal_fonts_.cell();
  if (cell.width <= 0 || cell.height <= 0) return {};
  // Outside the terminal (the mouse is captured) the cell is out of range; the core clamps it.
  const auto floor_div = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  // Rounds down, not towards zero: with a width of 8, x = -1 gives column -1 and x = -9 gives -2.
  // Plain division would make -1 column 0, as if the pointer were still inside.
  return {floor_div(y, cell.height), floor_div(x, cell.width)};
}

// Passes the terminal's mouse messages on to the frame. True means the message was dealt with
// here.
bool MainWindow::terminal_mouse(UINT msg, WPARAM, LPARAM lp) {
  if (!running()) return false;
  // For WM_CAPTURECHANGED lp is a window handle and not a position; the cell worked out from it is
  // not used there.
  const screen::RowColumn cell = cell_at(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
  switch (msg) {
    case WM_LBUTTONDOWN:
      // Swallows one left press and then clears itself. A right press clears it too, so that it
      // does not eat a later left click.
      if (ignore_next_click_) {
        ignore_next_click_ = false;
        return true;
      }
      frame_->mouse_left_down(cell, mouse_keyboard_state());
      return true;
    case WM_MOUSEMOVE:
      frame_->mouse_move(cell);
      return true;
    case WM_LBUTTONUP:
      frame_->mouse_left_up();
      return true;
    // Windows sends this in place of the second WM_LBUTTONDOWN, so a double click reaches
    // mouse_left_down only once.
    case WM_LBUTTONDBLCLK:
      frame_->mouse_key(app::MouseKey::LeftDouble, mouse_keyboard_state());
      return true;
    case WM_RBUTTONDOWN:
      ignore_next_click_ = false;
      frame_->mouse_key(app::MouseKey::RightClick, mouse_keyboard_state());
      return true;
    case WM_RBUTTONDBLCLK:
      frame_->mouse_key(app::MouseKey::RightDouble, mouse_keyboard_state());
      return true;
    case WM_MBUTTONDOWN:
      frame_->mouse_key(app::MouseKey::MiddleClick, mouse_keyboard_state());
      return true;
    case WM_MBUTTONDBLCLK:
      frame_->mouse_key(app::MouseKey::MiddleDouble, mouse_keyboard_state());
      return true;
    case WM_CAPTURECHANGED:
      // Another window took the mouse (a menu, a dialog): the press has ended.
      if (reinterpret_cast<HWND>(lp) != terminal_.handle() &&
          (frame_->selection().selecting() || frame_->selection().drag_and_drop())) {
        // ReleaseCapture in capture_mouse brings this message as well, so the press is ended only
        // while a selection or a drag is still going on.
        frame_->mouse_left_up();
      }
      return true;
    default:
      return false;
  }
}

// --- SelectionWindow

std::optional<screen::RowColumn> MainWindow::mouse_cell() {
  if (terminal_.handle() == nullptr) return std::nullopt;
  POINT p;
  if (!GetCursorPos(&p) || !ScreenToClient(terminal_.handle(), &p)) return std::nullopt;
  const screen::RowColumn cell = cell_at(p.x, p.y);
  const screen::Geometry g = frame_->session().screen.ps.geometry;
  // Unlike cell_at, a pointer outside the terminal gives no cell: with 80 columns, column 79 is
  // the last one and 80 returns nullopt.
  if (cell.row < 0 || cell.row >= g.rows || cell.column < 0 || cell.column >= g.columns) {
    return std::nullopt;
  }
  return cell;
}

select::Modifiers MainWindow::modifiers() {
  return {key_down(VK_SHIFT), key_down(VK_CONTROL)};
}

// Releases the mouse only if the terminal holds it; otherwise it would take the capture from
// another window.
void MainWindow::capture_mouse(bool on) {
  if (terminal_.handle() == nullptr) return;
  if (on) {
    SetCapture(terminal_.handle());
  } else if (GetCapture() == terminal_.handle()) {
    ReleaseCapture();
  }
}

void MainWindow::selection_changed() {
  // The box is drawn by inverting, so the old one goes away only when the cells under it are
  // painted again. The whole terminal is invalidated for that.
  if (terminal_.handle() != nullptr) InvalidateRect(terminal_.handle(), nullptr, FALSE);
}

std::optional<keyboard::KeyWord> MainWindow::edit_menu(
    const std::vector<select::EditMenuItem>& items) {
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return std::nullopt;
  // The items carry the context menu's command numbers, which a menu posted as a WM_COMMAND
  // would also use.
  std::vector<std::pair<UINT, keyboard::KeyWord>> commands;
  for (const select::EditMenuItem& item : items) {
    if (item.label.empty()) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    // Looks for the command number whose key has the item's code. 0 stands for not found, and such
    // an item is left out of the menu.
    UINT id = 0;
    for (unsigned c = app::kFirstContextMenuCommand; c < app::kFirstContextMenuCommand + 8; ++c) {
      const auto key = app::context_menu_key(c);
      if (key && key->code == item.key.code) id = c;
    }
    if (id == 0) continue;
    // Kept to turn the chosen number back into the caller's key word.
    commands.emplace_back(id, item.key);
    const std::wstring label = widen(item.label);
    const UINT state = item.enabled ? MF_ENABLED : MF_GRAYED;
    AppendMenuW(menu, MF_STRING | state, id, label.c_str());
  }
  POINT p;
  GetCursorPos(&p);
  // A menu of a window that is not in front stays open after a click elsewhere.
  SetForegroundWindow(hwnd_);
  // TPM_RETURNCMD makes the call wait and return the chosen number without posting a WM_COMMAND. A
  // menu closed without a choice gives 0, which is in no entry of commands, so the result is
  // nullopt.
  const auto chosen = static_cast<UINT>(TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, p.x, p.y, 0, hwnd_,
      nullptr));
  DestroyMenu(menu);
  for (const auto& [id, key] : commands) {
    if (id == chosen) return key;
  }
  return std::nullopt;
}

std::optional<select::FindRequest> MainWindow::find_box(const select::FindHistory& history,
                                                        std::uint8_t options) {
  // Can live on the stack, since DialogBoxParamW returns only after the dialog has closed.
  FindBoxData data{&history, options, {}};
  const INT_PTR result = DialogBoxParamW(instance_, L"FindBox", hwnd_, find_box_procedure,
                                         reinterpret_cast<LPARAM>(&data));
  // Any other result means that the dialog could not be shown, and the request was never filled.
  if (result != IDOK && result != IDCANCEL) return std::nullopt;
  return data.request;
}

// Inverts the box on the screen. Inverting the same pixels twice would remove it again, so this
// belongs once at the end of a paint.
void MainWindow::draw_selection(HDC dc) {
  const select::SelectionFunctions& selection = frame_->selection();
  if (!selection.shown()) return;
  const display::CellSize cell = terminal_fonts_.cell();
  const select::Box b = selection.box();
  // Right and bottom belong to the box, hence the + 1: columns 2 to 4 with a width of 8 start at x
  // 16 and are 24 wide.
  PatBlt(dc, b.left * cell.width, b.top * cell.height, (b.right - b.left + 1) * cell.width,
         (b.bottom - b.top + 1) * cell.height, DSTINVERT);
}

}  // namespace pelko::win32
