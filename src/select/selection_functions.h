// Selection, copy, paste and find for one session, and the mouse on its terminal: the selection
// box and its anchor, the copy buffers and the work buffer of a drag, the paste series, the
// paste modes, the Edit context menu's state and the find marks. The key dispatcher reaches it
// as its SelectionHooks; the mouse reaches it through the session frame, which sends the mouse
// buttons on as the keyboard table's mouse keys.
//
// The system's part (the clipboard, the cell under the mouse pointer, the mouse capture, the
// context menu and the find box) comes through platform::Clipboard and SelectionWindow, which a
// front end attaches; until then the clipboard lives within the process and the window has
// neither a pointer nor dialogs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/dispatcher_hooks.h"
#include "keyboard/key_dispatcher.h"
#include "platform/clipboard.h"
#include "screen/presentation_space.h"
#include "select/find.h"
#include "select/screen_edits.h"
#include "select/shapes.h"

namespace pelko::select {

inline constexpr std::string_view kCopyFullCaption = "Copy Buffer is Full";
inline constexpr std::string_view kLargeClipboardCaption = "Large amount of Clipboard data";
inline constexpr std::string_view kInsertLossText =
    "This function will cause loss of data at the\nright side of the current fields.\n\n"
    "Do you want to continue?";
inline constexpr std::string_view kInsertLossCaption = "PasteInsert Data Loss";
inline constexpr std::string_view kNeedWindowText =
    "You need to draw a window with the mouse to indicate\nthe area where you want the text to "
    "be pasted";
inline constexpr std::string_view kNeedWindowCaption = "Pelko PasteWindow/PasteFlow";

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
};

// One item of the Edit context menu; an item without a label is a separator.
struct EditMenuItem {
  std::string label;
  keyboard::KeyWord key{};
  bool enabled = true;
};

struct FindRequest {
  bool find = false;  // the Find button (else Cancel)
  std::string text;   // UTF-8, as typed
  std::uint8_t options = 0;
};

// The terminal window's part.
class SelectionWindow {
 public:
  virtual ~SelectionWindow() = default;
  // The cell under the mouse pointer; nothing when it is not over the terminal.
  virtual std::optional<screen::RowColumn> mouse_cell() = 0;
  virtual Modifiers modifiers() = 0;
  virtual void capture_mouse(bool on) = 0;
  // The selection box was shown, moved or taken down: repaint what it covered and covers, and
  // the status line.
  virtual void selection_changed() = 0;
  // The context menu at the mouse pointer; the key of the item chosen.
  virtual std::optional<keyboard::KeyWord> edit_menu(const std::vector<EditMenuItem>& items) = 0;
  virtual void destroy_context_menu() = 0;
  // The modal "FindBox" dialog; nothing when it was closed some other way.
  virtual std::optional<FindRequest> find_box(const FindHistory& history,
                                              std::uint8_t options) = 0;
};

class NullSelectionWindow final : public SelectionWindow {
 public:
  std::optional<screen::RowColumn> mouse_cell() override { return std::nullopt; }
  Modifiers modifiers() override { return {}; }
  void capture_mouse(bool) override {}
  void selection_changed() override {}
  std::optional<keyboard::KeyWord> edit_menu(const std::vector<EditMenuItem>&) override {
    return std::nullopt;
  }
  void destroy_context_menu() override {}
  std::optional<FindRequest> find_box(const FindHistory&, std::uint8_t) override {
    return std::nullopt;
  }
};

// Options of the session profile and the program settings; the frame refreshes them after a
// change.
struct SelectOptions {
  int copy_buffers = 4;                 // NUMBEROFCOPYBUFFERS
  std::size_t buffer_limit = 64000;     // CopyBufferSize thousands
  bool cut_blanks = false;              // CUT/DELETE 1
  int paste_mode = 0;                   // PASTE
  bool notify_insert_error = false;     // NOTIFYUSERONINSERTERROR
  bool move_cursor_to_end = false;      // MOVECURSORTOENDONPASTE
  bool prefix_input_with_spaces = false;
  bool paste_by_typing = false;         // PasteByTyping (program setting)
  int mouse_move_before_selection = 0;  // MOUSEMOVEBEFORESELECTION
  bool drag_and_drop = false;           // ENABLEDRAGANDDROP
  bool auto_copy = false;               // ENABLEAUTOCUT/COPY
  bool keyclick_on_error = false;
  std::string keyclick_sound;
};

// PC text (Windows-1252, CR LF lines) and the clipboard's UTF-8. A code point that Windows-1252
// lacks becomes kUnrepresentable, which every paste refuses.
std::string utf8_from_pc(std::string_view pc);
std::string pc_from_utf8(std::string_view utf8);

class SelectionFunctions final : public keyboard::SelectionHooks {
 public:
  // find_options: the profile's find options byte, which the find box writes back.
  SelectionFunctions(screen::Screen& screen, keyboard::KeyDispatcher& keys,
                     std::uint8_t& find_options);
  ~SelectionFunctions() override;

  SelectOptions options;

  void attach(platform::Clipboard* clipboard, SelectionWindow* window);
  void set_find_options_byte(std::uint8_t& byte) { find_options_ = &byte; }

  // The mouse on the terminal, in cells. A press answers whether the left-click key is to follow
  // (a press that starts a drag-and-drop takes it all).
  bool left_down(screen::RowColumn cell);
  void mouse_move(screen::RowColumn cell);
  void left_up();
  // A mouse key (click or double click of a button) is about to run: the functions it runs act
  // at the cell under the pointer.
  void begin_mouse_key() { mouse_key_ = true; }
  void end_mouse_key() { mouse_key_ = false; }
  // Shift or Ctrl changed during a drag-and-drop.
  void refresh_drag();
  bool drag_and_drop() const { return dragging_; }
  bool selecting() const { return selecting_; }

  // What the status line and the painter show.
  bool shown() const { return shown_; }
  Box box() const { return ordered(box_); }
  std::optional<int> copy_buffer_digit() const;
  bool paste_pending() const { return paste_pointer_.has_value(); }
  const std::vector<std::string>& buffers() const { return buffers_; }
  const std::string& work_buffer() const { return work_; }
  const FindHistory& find_history() const { return history_; }
  std::uint8_t active_find_options() const { return active_find_; }
  std::vector<EditMenuItem> edit_menu_items();

  // SelectionHooks
  bool mouse_drag_in_progress() override { return selecting_ || dragging_; }
  void end_captured_selection_drag() override;
  bool take_down_selection() override { return take_down(true); }
  void stop_selection_flash() override {}
  void reset_paste_state() override;
  void destroy_context_menu() override { window_->destroy_context_menu(); }
  void run(keyboard::Edit function, bool had_selection) override;
  bool position_from_macro() override { return false; }
  void move_cursor_to_mouse() override;
  bool find_on_every_screen() override {
    return (active_find_ & find_option::kEveryScreen) != 0;
  }

 private:
  struct SavedScreen {
    screen::Planes planes;
    int cursor = 0;
    screen::Geometry geometry;
    std::uint32_t generation = 0;
  };

  bool take_down(bool restore_cursor);
  void show(Box b);
  void cursor_to_mouse_for_key();
  void copy(keyboard::Edit function);
  void shape(keyboard::Edit function);
  void extend(keyboard::Edit function);
  void paste(keyboard::Edit function, bool had_selection);
  std::optional<std::string> paste_source();
  void place(keyboard::Edit mode, const std::string& text);
  void place_in_window(const std::string& text, bool flow, bool erase);
  void paste_jcl(const std::string& text);
  void paste_by_typing(const std::string& text);
  void finish_paste(const Placed& placed, keyboard::Edit mode);
  void refused_input();
  void find(keyboard::Edit function);
  void clear_copy_buffers();
  void edit_menu();
  void drag_to(screen::RowColumn target);
  void repaint() { screen_.repaint_changed(screen::Screen::ChangeSource::Typing); }
  void save(std::unique_ptr<SavedScreen>& slot);
  // Puts a saved screen back; false (and the copy dropped) when a host write or an erase has
  // come since, whose screen must not be painted over.
  bool restore(std::unique_ptr<SavedScreen>& slot);
  std::uint8_t dollar() const;
  PasteOptions paste_options() const;
  std::string clipboard_text();

  screen::Screen& screen_;
  keyboard::KeyDispatcher& keys_;
  std::uint8_t* find_options_;
  platform::ProcessClipboard own_clipboard_;
  NullSelectionWindow no_window_;
  platform::Clipboard* clipboard_ = &own_clipboard_;
  SelectionWindow* window_ = &no_window_;

  Box box_;
  bool shown_ = false;
  screen::RowColumn anchor_;
  std::optional<int> cursor_before_;

  std::vector<std::string> buffers_;
  std::string work_;
  std::optional<keyboard::Edit> last_copy_;

  bool first_paste_ = true;
  int paste_count_ = 0;
  std::unique_ptr<SavedScreen> pre_paste_;
  std::unique_ptr<SavedScreen> pre_jcl_;
  std::optional<std::string> paste_pointer_;
  std::optional<keyboard::Edit> last_paste_;

  bool mouse_key_ = false;
  bool selecting_ = false;
  bool dragging_ = false;
  Box drag_origin_;
  screen::RowColumn grab_offset_;
  std::optional<screen::RowColumn> last_target_;
  std::unique_ptr<SavedScreen> pre_drag_;

  FindHistory history_;
  std::uint8_t active_find_ = 0;
};

}  // namespace pelko::select
