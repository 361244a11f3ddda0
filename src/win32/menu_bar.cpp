/*
 * Builds the window's menu bar from the core's item lists and keeps its session items and trace
 * mark current. The bar handle is owned here: build replaces it, destroy gives it up, and without
 * a bar the updates change nothing. Session items are found again by number through last_index_,
 * so build has to come before the first update of the list. The system menu and the About box do
 * not touch the bar.
 */
#include "win32/menu_bar.h"

#include <string>

#include "win32/pelko_resources.h"
#include "win32/win32_text.h"

namespace pelko::win32 {

namespace {

// Adds the items in order and calls itself for popups. A popup attached to its parent is destroyed
// with it, so destroying the bar frees the whole tree.
void append_items(HMENU menu, const std::vector<app::MenuItem>& items) {
  for (const auto& item : items) {
    const std::wstring text = widen(item.text);
    switch (item.kind) {
      case app::MenuItem::Kind::Text:
        AppendMenuW(menu, item.enabled ? UINT{MF_STRING} : UINT{MF_STRING | MF_GRAYED}, item.id,
                    text.c_str());
        break;
      case app::MenuItem::Kind::Separator:
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        break;
      case app::MenuItem::Kind::Popup: {
        HMENU popup = CreatePopupMenu();
        append_items(popup, item.items);
        AppendMenuW(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), text.c_str());
        break;
      }
    }
  }
}

UINT check_flag(bool checked) { return checked ? MF_CHECKED : MF_UNCHECKED; }

INT_PTR CALLBACK about_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemTextW(dialog, IDC_ABOUT_PROGRAM, widen(app::kAboutProgramName).c_str());
      SetDlgItemTextW(dialog, IDC_ABOUT_VERSION, widen(app::kAboutVersion).c_str());
      SetDlgItemTextW(dialog, IDC_ABOUT_DATE, widen(app::kAboutBuildDate).c_str());
      return TRUE;
    case WM_COMMAND:
      // IDCANCEL also comes from Escape and the close box.
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

// Puts the new bar in the window before destroying the old one, so the window is never left with a
// dead handle. SetMenu does not free the menu it replaces.
void MenuBar::build(HWND window, const std::vector<app::MenuItem>& items, bool trace_on) {
  HMENU bar = CreateMenu();
  append_items(bar, items);
  HMENU previous = bar_;
  SetMenu(window, bar);
  bar_ = bar;
  // A fresh bar is taken to hold one session item, numbered kSessionItemBase, which
  // update_session_items then replaces.
  last_index_ = 0;
  if (previous != nullptr) DestroyMenu(previous);
  // Works on bar_, so it has to follow the assignment above.
  set_trace_checked(trace_on);
  DrawMenuBar(window);
}

void MenuBar::destroy(HWND window) {
  if (bar_ == nullptr) return;
  // Taken off the window first, so that no destroyed menu stays attached.
  SetMenu(window, nullptr);
  DestroyMenu(bar_);
  bar_ = nullptr;
  last_index_ = 0;
}

// A change while the bar is hidden is not lost, since build gets the trace state again.
void MenuBar::set_trace_checked(bool on) {
  if (bar_ == nullptr) return;
  CheckMenuItem(bar_, app::kTraceId, MF_BYCOMMAND | check_flag(on));
}

// A window passed as ending still has its slot but is counted as gone.
void MenuBar::update_session_items(const std::array<HWND, app::kSessionLetters>& slots,
                                   int own_index, HWND ending) {
  std::array<bool, app::kSessionLetters> occupied{};
  for (std::size_t i = 0; i < slots.size(); ++i) {
    occupied[i] = slots[i] != nullptr && slots[i] != ending;
  }
  if (bar_ == nullptr) return;
  // Every item of the last list but the highest goes; the highest keeps the list's place in the
  // menu and becomes the new highest, the others are inserted before it.
  for (int i = 0; i < last_index_; ++i) {
    // With last_index_ 2, numbers 0 and 1 are deleted and 2 stays. A number that is not in the
    // menu just fails.
    DeleteMenu(bar_, static_cast<UINT>(app::kSessionItemBase + i), MF_BYCOMMAND);
  }
  const auto items = app::session_menu_items(occupied, own_index);
  // The highest item and last_index_ stay as they are, so a later call still finds the place.
  if (items.empty()) return;
  const app::SessionMenuItem& highest = items.back();
  const std::wstring highest_text = widen(highest.text);
  // Renumbered before the inserts below, which use the new number as their position.
  ModifyMenuW(bar_, static_cast<UINT>(app::kSessionItemBase + last_index_),
              MF_BYCOMMAND | MF_STRING | check_flag(highest.checked), highest.id,
              highest_text.c_str());
  last_index_ = highest.id - app::kSessionItemBase;
  // Each goes directly before the highest, which keeps the list's order.
  for (std::size_t i = 0; i + 1 < items.size(); ++i) {
    const std::wstring text = widen(items[i].text);
    InsertMenuW(bar_, highest.id, MF_BYCOMMAND | MF_STRING | check_flag(items[i].checked),
                items[i].id, text.c_str());
  }
}

void MenuBar::update_system_menu(HWND window, bool toolbar_hidden, bool menu_hidden) {
  // TRUE restores the standard system menu, so repeated calls do not pile up items. The next call
  // fetches a new copy to change.
  GetSystemMenu(window, TRUE);
  HMENU menu = GetSystemMenu(window, FALSE);
  if (menu == nullptr) return;
  const std::wstring toolbar = widen(app::toolbar_system_text(toolbar_hidden));
  const std::wstring menubar = widen(app::menubar_system_text(menu_hidden));
  InsertMenuW(menu, app::kSystemSeparatorPosition, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
  InsertMenuW(menu, app::kToolBarSystemPosition, MF_BYPOSITION | MF_STRING,
              app::kToolBarSystemCommand, toolbar.c_str());
  InsertMenuW(menu, app::kMenuBarSystemPosition, MF_BYPOSITION | MF_STRING,
              app::kMenuBarSystemCommand, menubar.c_str());
}

bool MenuBar::show_about(HWND owner, HINSTANCE instance) {
  const std::wstring name = widen(app::kAboutDialogName);
  // -1 is a failure to make the dialog; OK and Cancel both give true.
  return DialogBoxParamW(instance, name.c_str(), owner, about_procedure, 0) != -1;
}

}  // namespace pelko::win32
