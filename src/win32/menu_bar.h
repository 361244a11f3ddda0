// The main window's menu bar as Windows menus: built from the core's description
// (app/menus.h), rebuilt when the keyboard table changes so that the accelerator texts follow
// it, removed while the user hides it, and its Window menu kept in step with the running
// sessions. Also the two items of the system menu that show hidden bars again, and the About
// box.
//
// All calls come from the main window's thread. None of them sends messages to other
// processes, so they are safe inside the session-list notification.
#pragma once

#include <windows.h>

#include <array>
#include <vector>

#include "app/menus.h"
#include "app/startup.h"

namespace pelko::win32 {

class MenuBar {
 public:
  // Builds a new bar, attaches it to `window` and destroys the bar it replaces. The session
  // items start again from the placeholder; call update_session_items afterwards.
  void build(HWND window, const std::vector<app::MenuItem>& items, bool trace_on);
  // Detaches and destroys the bar (the menu bar hidden).
  void destroy(HWND window);
  bool shown() const { return bar_ != nullptr; }
  HMENU handle() const { return bar_; }

  void set_trace_checked(bool on);

  // Replaces the Window menu's session items with one per occupied slot, in letter order, the
  // own one checked. `ending` is a session window that is going away while still listed; its
  // slot counts as free. Nothing happens without a bar or when no slot is occupied.
  void update_session_items(const std::array<HWND, app::kSessionLetters>& slots, int own_index,
                            HWND ending = nullptr);

  // Resets the system menu and adds the two bar switches with the texts for the current state.
  static void update_system_menu(HWND window, bool toolbar_hidden, bool menu_hidden);

  // The modal About box, the dialog resource "AboutBox" of pelko.rc. Returns once it is closed;
  // false when the resource is missing.
  static bool show_about(HWND owner, HINSTANCE instance);

 private:
  HMENU bar_ = nullptr;
  // The highest session index listed last time: its item is where the new list goes.
  int last_index_ = 0;
};

}  // namespace pelko::win32
