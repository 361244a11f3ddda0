// What the key function dispatcher asks of the rest of the session. Each interface belongs to the
// subsystem that implements it (named at each one); until that subsystem exists its null version
// here does nothing, so the dispatcher already calls every one of them at the right point of a
// key.
//
// All calls come from the one session thread inside dispatch(). A callee may run a modal dialog
// and so re-enter the core (socket data, timers, even another key through a menu); the dispatcher
// leaves its own state consistent before each call out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "keyword/key_word.h"
#include "screen/cell_text.h"

namespace pelko::keyboard {

using Bytes = std::span<const std::uint8_t>;

// Inbound replies (the data stream): the answers that Action keys send.
class AidReplies {
 public:
  virtual ~AidReplies() = default;
  // The full Read Modified answer with this AID, sent with send time (Enter, PF keys).
  virtual void read_modified(std::uint8_t aid) = 0;
  // The single AID byte, sent with send time (Clear, PA keys).
  virtual void aid_only(std::uint8_t aid) = 0;
};

// The connection: bytes that bypass the record framing, and the connection-level Oper functions.
class HostLink {
 public:
  virtual ~HostLink() = default;
  // Raw bytes on the socket, traced as sent: IAC IP, IAC AO, line-mode input.
  virtual void send_direct(Bytes bytes) = 0;
  // Through the record sender with send time; a telnet command (first byte 0xFF) goes unframed.
  virtual void send_record_with_time(Bytes bytes) = 0;
  // Whether the server echoes line-mode input itself.
  virtual bool remote_echo() = 0;
  // Line-mode input shown locally through the line-mode writer.
  virtual void show_line_mode(Bytes bytes) = 0;
  // The socket library is released when it is held; the caller does the rest of a disconnect.
  virtual void release() = 0;
  // The session file has been saved; connect again.
  virtual void reconnect(bool ask) = 0;
};

// Typing and the editing and movement functions of the field editor.
class FieldEditor {
 public:
  virtual ~FieldEditor() = default;
  virtual void type_character(std::uint8_t c) = 0;
  // An Edit function other than Undo, Reset, Insert and the selection, copy, paste and find
  // functions.
  virtual void edit(Edit function) = 0;
};

// Selection, copy, paste and find, and the mouse on the terminal.
class SelectionHooks {
 public:
  virtual ~SelectionHooks() = default;
  virtual bool mouse_drag_in_progress() = 0;
  // A selection drag still holds the mouse capture and no drag-and-drop runs: release it.
  virtual void end_captured_selection_drag() = 0;
  // Takes down the selection box; true when there was one (its rectangle stays remembered).
  virtual bool take_down_selection() = 0;
  virtual void stop_selection_flash() = 0;
  // No continuation of a paste pending, next paste is a first one.
  virtual void reset_paste_state() = 0;
  virtual void destroy_context_menu() = 0;
  // A selection, copy, paste or find function (Edit kind); `had_selection` tells whether a
  // selection was taken down for it.
  virtual void run(Edit function, bool had_selection) = 0;
  // Whether a macro supplied the position for the next mouse function.
  virtual bool position_from_macro() = 0;
  // The cursor goes to the cell under the mouse pointer.
  virtual void move_cursor_to_mouse() = 0;
  // Find marks are renewed on every new screen (FindRepeat after each keyboard restore).
  virtual bool find_on_every_screen() = 0;
  // The rectangle of the selection shown now, in rows and columns of the screen: PrintScreen
  // and PrintScreenAsk keep it up and print only its cells.
  virtual std::optional<screen::CellRect> shown_selection() { return std::nullopt; }
};

// The toolbar and keypad windows.
class BarWindows {
 public:
  virtual ~BarWindows() = default;
  // A key is being handled: take down a tool tip (the toolbar always, the keypad when open).
  virtual void key_handled() = 0;
  // Opens the keypad window from its definition, or closes it when open.
  virtual void toggle_keypad() = 0;
  // The 8-character macro name at `index` of the toolbar's or the keypad's table.
  virtual std::string toolbar_macro_name(std::uint8_t index) = 0;
  virtual std::string keypad_macro_name(std::uint8_t index) = 0;
};

// The macro engine.
class MacroHooks {
 public:
  virtual ~MacroHooks() = default;
  // Plays a macro file as if started by a key (a running macro is ended first).
  virtual void play(std::string_view file_name) = 0;
  virtual bool recording() = 0;
  // The key was carried out while recording: the recorder writes it in its own form. `row` and
  // `column` (from 1) are the cursor's, for the functions that need a position.
  virtual void record_key(KeyWord key, int row, int column) = 0;
  // MacroRecord, MacroPlay, MacroStop, MacroPause.
  virtual void control(Oper function) = 0;
  // The 8-character macro name at `index` of the keyboard table.
  virtual std::string keyboard_macro_name(std::uint8_t index) = 0;
};

// Oper functions carried out by other subsystems: windows and sessions, fonts, editors, printing,
// help, the transfer dialogs, the options notebook and the session file.
class OperHooks {
 public:
  virtual ~OperHooks() = default;
  // An Oper function whose whole work lies elsewhere.
  virtual void run(std::uint8_t oper_code) = 0;
  enum class Transfer { Cancelled, Single, Multiple };
  // The download (ReceiveFromHost) or upload (SendToHost) dialog.
  virtual Transfer transfer_dialog(std::uint8_t oper_code) = 0;
  // The options notebook; true when it ended with OK.
  virtual bool options_notebook() = 0;
  // The session is reconfigured after a change of its options.
  virtual void reconfigure() = 0;
  // The keyboard editor; afterwards the menu is rebuilt when shown and its session items renewed.
  virtual void keyboard_editor() = 0;
  virtual void refresh_menu() = 0;
  // SaveScreenToDisk (replace when the profile says so) and AppendScreenToDisk.
  virtual void save_screen_to_disk(std::uint8_t oper_code) = 0;
  virtual void print_pc_file() = 0;
  // Every key the dispatcher goes on to carry out, before its function runs (printing notes
  // whether Print Screen was pressed twice in a row).
  virtual void key_starting(KeyWord) {}
  // The session file: its name, clearing it (a temporary "$" session is saved under a new name),
  // and saving it.
  virtual std::string session_file_name() = 0;
  virtual void clear_session_file_name() = 0;
  virtual void save_session() = 0;
  virtual void save_session_as() = 0;
  // Activates the running session with the next lower or higher letter, wrapping.
  virtual void activate_neighbour_session(bool lower) = 0;
  virtual void locate_cursor() = 0;
  // The profile's flag that shows attribute positions; toggled by ShowAttributes.
  virtual void toggle_show_attributes() = 0;
};

class NullAidReplies final : public AidReplies {
 public:
  void read_modified(std::uint8_t) override {}
  void aid_only(std::uint8_t) override {}
};
class NullHostLink final : public HostLink {
 public:
  void send_direct(Bytes) override {}
  void send_record_with_time(Bytes) override {}
  bool remote_echo() override { return false; }
  void show_line_mode(Bytes) override {}
  void release() override {}
  void reconnect(bool) override {}
};
class NullFieldEditor final : public FieldEditor {
 public:
  void type_character(std::uint8_t) override {}
  void edit(Edit) override {}
};
class NullSelectionHooks final : public SelectionHooks {
 public:
  bool mouse_drag_in_progress() override { return false; }
  void end_captured_selection_drag() override {}
  bool take_down_selection() override { return false; }
  void stop_selection_flash() override {}
  void reset_paste_state() override {}
  void destroy_context_menu() override {}
  void run(Edit, bool) override {}
  bool position_from_macro() override { return false; }
  void move_cursor_to_mouse() override {}
  bool find_on_every_screen() override { return false; }
};
class NullBarWindows final : public BarWindows {
 public:
  void key_handled() override {}
  void toggle_keypad() override {}
  std::string toolbar_macro_name(std::uint8_t) override { return {}; }
  std::string keypad_macro_name(std::uint8_t) override { return {}; }
};
class NullMacroHooks final : public MacroHooks {
 public:
  void play(std::string_view) override {}
  bool recording() override { return false; }
  void record_key(KeyWord, int, int) override {}
  void control(Oper) override {}
  std::string keyboard_macro_name(std::uint8_t) override { return {}; }
};
// Also the base of test fakes that want one or two of the hooks.
class NullOperHooks : public OperHooks {
 public:
  void run(std::uint8_t) override {}
  Transfer transfer_dialog(std::uint8_t) override { return Transfer::Cancelled; }
  bool options_notebook() override { return false; }
  void reconfigure() override {}
  void keyboard_editor() override {}
  void refresh_menu() override {}
  void save_screen_to_disk(std::uint8_t) override {}
  void print_pc_file() override {}
  std::string session_file_name() override { return {}; }
  void clear_session_file_name() override {}
  void save_session() override {}
  void save_session_as() override {}
  void activate_neighbour_session(bool) override {}
  void locate_cursor() override {}
  void toggle_show_attributes() override {}
};

// The set the dispatcher works with; every member points at a live object, the null versions by
// default.
struct DispatcherHooks {
  AidReplies* replies;
  HostLink* link;
  FieldEditor* editor;
  SelectionHooks* selection;
  BarWindows* bars;
  MacroHooks* macro;
  OperHooks* oper;

  static DispatcherHooks nulls();
};

}  // namespace pelko::keyboard
