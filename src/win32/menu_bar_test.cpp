/*
 * Runs MenuBar against real Windows menus on a window that stays hidden, then reads the menus back
 * as short strings to compare. The fixture builds a fresh bar for each of its tests; the session
 * tests then feed it slot tables and check the order, ids and check marks of the Window menu. The
 * system menu and the About box have tests of their own without the fixture, as their functions
 * are static.
 */
#include "win32/menu_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "keyboard/key_functions.h"
#include "win32/pelko_resources.h"
#include "win32/win32_text.h"

namespace pelko::win32 {
namespace {

using keyboard::Edit;
using keyboard::KeyWord;

// A top-level window that is never shown: a menu bar needs one, not a display.
struct HiddenWindow {
  HiddenWindow()
      : handle(CreateWindowExW(0, L"STATIC", L"menus", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                               nullptr, nullptr, nullptr, nullptr)) {}
  ~HiddenWindow() {
    if (handle != nullptr) DestroyWindow(handle);
  }
  // A copy would destroy the same window twice.
  HiddenWindow(const HiddenWindow&) = delete;
  HiddenWindow& operator=(const HiddenWindow&) = delete;
  HWND handle;
};

// GetMenuStringW returns 0 for an item it cannot find, so a missing item reads as an empty text.
// Texts are cut at 127 characters, as the buffer also holds the terminator.
std::string text_at(HMENU menu, UINT item, UINT by) {
  wchar_t buffer[128] = {};
  const int n = GetMenuStringW(menu, item, buffer, 128, by);
  return narrow(std::wstring_view(buffer, static_cast<std::size_t>(n > 0 ? n : 0)));
}

// Ask only for ids that exist: for an unknown one GetMenuState returns -1, which has the
// MF_CHECKED bit set.
bool checked(HMENU menu, UINT id) {
  return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

// "text/id/c" for each item of a popup from position `from`, "-" for a separator.
std::string describe(HMENU popup, int from, int count) {
  // A space follows each entry, the last one included, so the expected strings end in a space as
  // well.
  std::string s;
  for (int i = from; i < from + count; ++i) {
    const UINT pos = static_cast<UINT>(i);
    if ((GetMenuState(popup, pos, MF_BYPOSITION) & MF_SEPARATOR) != 0) {
      s += "- ";
      continue;
    }
    const UINT id = GetMenuItemID(popup, i);
    s += text_at(popup, pos, MF_BYPOSITION) + "/" + std::to_string(id);
    if (checked(popup, id)) s += "/c";
    s += ' ';
  }
  return s;
}

// Fills the table with kMenuOwnFunction and assigns a single key, so the accelerator text expected
// at the Copy item can come from that one entry.
keyboard::KeyboardTable ctrl_c_copies() {
  keyboard::KeyboardTable t;
  for (auto& entry : t.entries) entry.fill(app::kMenuOwnFunction);
  t.entries[77][2] = KeyWord::make(Edit::Copy);  // Ctrl+C
  return t;
}

// MenuBar has no destructor that frees its menu; the bar still attached goes when HiddenWindow
// destroys its window.
class MenuBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(window.handle, nullptr);
    bar.build(window.handle, app::build_menu_bar(ctrl_c_copies()), false);
    ASSERT_TRUE(bar.shown());
    // Belongs to the bar built here. A test that rebuilds the bar has to fetch the popup again,
    // because the old one is destroyed with its bar.
    window_menu = GetSubMenu(bar.handle(), 6);
    ASSERT_NE(window_menu, nullptr);
  }
  HiddenWindow window;
  MenuBar bar;
  HMENU window_menu = nullptr;
  std::array<HWND, app::kSessionLetters> slots{};
};

TEST_F(MenuBarTest, BuildsTheDescribedBar) {
  EXPECT_EQ(GetMenu(window.handle), bar.handle());
  const HMENU menu = bar.handle();
  ASSERT_EQ(GetMenuItemCount(menu), 8);
  EXPECT_EQ(text_at(menu, 0, MF_BYPOSITION), "&File");
  EXPECT_EQ(text_at(menu, 7, MF_BYPOSITION), "&Help");
  // Looked up by id from the bar itself, which finds the item inside its popup. The tab separates
  // the name from the accelerator.
  EXPECT_EQ(text_at(menu, 1103, MF_BYCOMMAND), "&Copy\tCtrl+C");
  const HMENU edit = GetSubMenu(menu, 1);
  EXPECT_EQ(text_at(edit, 7, MF_BYPOSITION), "Copy F&unctions");
  const HMENU copy = GetSubMenu(edit, 7);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(describe(copy, 0, 3), "Copy &Append/1106 Copy Apend &No CR/1107 Copy &Fields/1108 ");
  const HMENU debug = GetSubMenu(GetSubMenu(menu, 7), 3);
  ASSERT_NE(debug, nullptr);
  EXPECT_EQ(GetMenuItemCount(debug), 8);
  // Before any update the list between the two separators is the placeholder alone, with id 2000.
  EXPECT_EQ(describe(window_menu, 7, 3), "- Session &A/2000 - ");
}

TEST_F(MenuBarTest, TraceCheckFollowsTheFlag) {
  EXPECT_FALSE(checked(bar.handle(), app::kTraceId));
  bar.set_trace_checked(true);
  EXPECT_TRUE(checked(bar.handle(), app::kTraceId));
  // The check mark lives in the menu and is lost with the old bar, so build has to set it again
  // from its argument.
  bar.build(window.handle, app::build_menu_bar(ctrl_c_copies()), true);
  EXPECT_TRUE(checked(bar.handle(), app::kTraceId));
}

TEST_F(MenuBarTest, SessionItemsFollowTheSessionList) {
  // Made-up handles will do, since update_session_items merely compares them with null and with
  // the ending window.
  const HWND a = reinterpret_cast<HWND>(0x10);
  const HWND c = reinterpret_cast<HWND>(0x30);
  const HWND d = reinterpret_cast<HWND>(0x40);
  slots[0] = a;
  slots[2] = c;
  slots[3] = d;
  // The placeholder 2000 is changed into 2003, then 2000 and 2002 are inserted before it, and
  // last_index_ becomes 3.
  bar.update_session_items(slots, 2);
  EXPECT_EQ(describe(window_menu, 7, 5),
            "- Session &A/2000 Session &C/2002/c Session &D/2003 - ");
  // The same list again changes nothing.
  bar.update_session_items(slots, 2);
  EXPECT_EQ(describe(window_menu, 7, 5),
            "- Session &A/2000 Session &C/2002/c Session &D/2003 - ");

  // C ends: A's window drops it from its list.
  bar.update_session_items(slots, 0, c);
  EXPECT_EQ(describe(window_menu, 7, 4), "- Session &A/2000/c Session &D/2003 - ");
  slots[2] = nullptr;
  slots[3] = nullptr;
  // Here the list shrinks to one: the anchor 2003 itself is turned into 2000.
  bar.update_session_items(slots, 0);
  EXPECT_EQ(describe(window_menu, 7, 3), "- Session &A/2000/c - ");
  // The opposite case, a jump to a high slot: nothing is deleted, 2000 becomes 2025 and a new 2000
  // goes in before it.
  slots[25] = d;
  bar.update_session_items(slots, 0);
  EXPECT_EQ(describe(window_menu, 7, 4), "- Session &A/2000/c Session &Z/2025 - ");
}

TEST_F(MenuBarTest, HiddenAndShownAgain) {
  std::array<HWND, app::kSessionLetters> two{};
  two[1] = window.handle;
  two[4] = reinterpret_cast<HWND>(0x50);
  bar.update_session_items(two, 1);
  const HMENU old = bar.handle();

  bar.destroy(window.handle);
  EXPECT_FALSE(bar.shown());
  EXPECT_EQ(GetMenu(window.handle), nullptr);
  // A handle that is no longer a menu shows that the bar was freed and not just detached.
  EXPECT_FALSE(IsMenu(old));
  bar.update_session_items(two, 1);  // without a bar: nothing to do, nothing breaks
  bar.destroy(window.handle);

  bar.build(window.handle, app::build_menu_bar(ctrl_c_copies()), false);
  // The list before hiding ended at index 4, but the new bar has only item 2000. The update finds
  // its anchor because last_index_ went back to 0.
  bar.update_session_items(two, 1);
  EXPECT_EQ(GetMenuItemCount(bar.handle()), 8);
  EXPECT_EQ(describe(GetSubMenu(bar.handle(), 6), 7, 4),
            "- Session &B/2001/c Session &E/2004 - ");

  // A rebuild while shown replaces the bar and frees the old one.
  const HMENU shown = bar.handle();
  bar.build(window.handle, app::build_menu_bar(ctrl_c_copies()), false);
  EXPECT_FALSE(IsMenu(shown));
  EXPECT_EQ(GetMenu(window.handle), bar.handle());
  EXPECT_EQ(describe(GetSubMenu(bar.handle(), 6), 7, 3), "- Session &A/2000 - ");
}

TEST(SystemMenu, BarSwitchesAreResetEachTime) {
  HiddenWindow window;
  ASSERT_NE(window.handle, nullptr);
  MenuBar::update_system_menu(window.handle, true, false);
  HMENU menu = GetSystemMenu(window.handle, FALSE);
  // The count after the first call is the reference: if the second call added its items without a
  // reset, the menu would be longer.
  const int count = GetMenuItemCount(menu);
  EXPECT_NE(GetMenuState(menu, 5, MF_BYPOSITION) & MF_SEPARATOR, 0u);
  EXPECT_EQ(GetMenuItemID(menu, 6), app::kToolBarSystemCommand);
  EXPECT_EQ(GetMenuItemID(menu, 7), app::kMenuBarSystemCommand);
  EXPECT_EQ(text_at(menu, app::kToolBarSystemCommand, MF_BYCOMMAND), "Show Tool Bar");
  EXPECT_EQ(text_at(menu, app::kMenuBarSystemCommand, MF_BYCOMMAND), "Hide Menu Bar");

  MenuBar::update_system_menu(window.handle, false, true);
  // The handle must be fetched again, as the reset destroyed the menu it referred to.
  menu = GetSystemMenu(window.handle, FALSE);
  EXPECT_EQ(GetMenuItemCount(menu), count);
  EXPECT_EQ(text_at(menu, app::kToolBarSystemCommand, MF_BYCOMMAND), "Hide Tool Bar");
  EXPECT_EQ(text_at(menu, app::kMenuBarSystemCommand, MF_BYCOMMAND), "Show Menu Bar");
}

// The About box is modal: a thread timer, served by the dialog's own message loop, reads it and
// closes it.
std::string about_texts;
std::string dialog_text(HWND dialog, int id) {
  wchar_t buffer[128] = {};
  const UINT n = GetDlgItemTextW(dialog, id, buffer, 128);
  return narrow(std::wstring_view(buffer, n));
}
void CALLBACK read_and_close_about(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = FindWindowW(L"#32770", L"About");
  // The timer may fire before the dialog exists; it is left running then and tries again at the
  // next tick.
  if (dialog == nullptr) return;
  KillTimer(nullptr, timer);
  about_texts = dialog_text(dialog, IDC_ABOUT_PROGRAM) + "|" +
                dialog_text(dialog, IDC_ABOUT_VERSION) + "|" + dialog_text(dialog, IDC_ABOUT_DATE);
  // Acts as a press of OK. Being posted, it is handled after this callback returns, and the dialog
  // procedure then ends the dialog.
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

TEST(AboutBox, ShowsNameVersionAndDate) {
  HiddenWindow owner;
  // Must be set before show_about, which does not return until the dialog is closed. Without a
  // window the id passed in is ignored and the returned one identifies the timer.
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, read_and_close_about);
  ASSERT_NE(timer, 0u);
  const bool shown = MenuBar::show_about(owner.handle, GetModuleHandleW(nullptr));
  // Needed when the dialog never opened and the callback did not stop the timer; otherwise the
  // call fails without effect.
  KillTimer(nullptr, timer);
  ASSERT_TRUE(shown);
  EXPECT_EQ(about_texts, "Pelko 3270 Terminal Emulator|1.24|Jan 25 2004");
}

}  // namespace
}  // namespace pelko::win32
