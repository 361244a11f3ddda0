// The subsystems of a session that arrive with their own work: macros, file transfer, printing
// and saving the screen, the keypad, and the configuration dialogs. Each is an interface that the
// session frame owns; a front end gives the frame the implementations it has, and the frame
// answers with the null one until then. So a new subsystem lands in its own folder and in the
// frame, never in a front end's window code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "keyboard/dispatcher_hooks.h"
#include "keyboard/event_macros.h"
#include "screen/cell_text.h"
#include "transfer/request.h"

namespace pelko::app {

class MacroEngine : public keyboard::EventMacros {
 public:
  // Playing, paused or waiting.
  virtual bool active() const { return false; }
  // Plays a macro file by name (the command line's "/M", the start-up and shut-down macros).
  virtual void play(std::string_view) {}
  // Records into this macro file without the chooser (a keypad or tool bar button's "Record
  // Macro"); the caller has checked that no macro is active.
  virtual void record_into(std::string_view) {}
  // A macro the host sent (its remote execution, after the user agreed to run it).
  virtual void play_from_host(std::string_view name) { play(name); }
  bool ready(keyboard::EventMacro) override { return false; }
  int play(keyboard::EventMacro, std::string_view) override { return 0; }
};

class TransferDialogs {
 public:
  virtual ~TransferDialogs() = default;
  // The download (ReceiveFromHost) or upload (SendToHost) dialog.
  virtual keyboard::OperHooks::Transfer run(transfer::Direction) {
    return keyboard::OperHooks::Transfer::Cancelled;
  }
  // SendFile and ReceiveFile: the dialog of the request's direction with the request in it,
  // started by itself and closed once the host has confirmed the transfer and restored the
  // keyboard; a failed transfer leaves it open for the user. Returns when it closes.
  virtual keyboard::OperHooks::Transfer run_for_macro(const transfer::TransferRequest&) {
    return keyboard::OperHooks::Transfer::Cancelled;
  }
  // XferAddStg: a host file name for the list of the open dialog (a list macro's result).
  virtual void add_host_file(std::string_view) {}
  // The transfer log dialog (TransferLog).
  virtual void show_log() {}
};

class ScreenOutput {
 public:
  virtual ~ScreenOutput() = default;
  // SaveScreenToDisk and AppendScreenToDisk.
  virtual void save_screen_to_disk(std::uint8_t) {}
  virtual void print_pc_file() {}
  // The host's PC print: a text file the session wrote, printed as Print PC File prints one.
  virtual void print_host_file(const std::filesystem::path&) {}
  // PrintScreen (ask false) and PrintScreenAsk (ask true), of the selection when one is shown.
  virtual void print_screen(bool, std::optional<screen::CellRect>) {}
  // Every key but PrintScreen, as it starts: the held screen of a two-up print is then no
  // longer the one held just now.
  virtual void key_pressed() {}
};

class ConfigurationDialogs {
 public:
  virtual ~ConfigurationDialogs() = default;
  // The connect dialog; OK has put the chosen host into the profile.
  virtual bool connect() { return false; }
  // The options notebook at a page (0: where it was left); true when it ended with OK.
  virtual bool options_notebook(std::uint8_t) { return false; }
  virtual void keyboard_editor() {}
  virtual void save_session_as() {}
  // The change-icon dialog with its shortcut choice: the chosen icon is applied to the session
  // and a shortcut to its session file placed (a new session file, Save Session As).
  virtual void make_session_shortcut() {}
};

// The keypad window and the tool bar of a front end with windows. The frame owns both blocks
// (keypad/bar_files.h) and asks the windows to show them.
class Keypad {
 public:
  virtual ~Keypad() = default;
  // Opens the keypad window on the frame's keypad block, replacing an open one; the frame has
  // checked that the block has buttons. With `previous_position` an open window keeps its place.
  virtual void open(bool /*previous_position*/) {}
  virtual void close() {}
  virtual bool is_open() const { return false; }
  // A key is being handled: the tool bar and an open keypad take their tool tips down.
  virtual void key_handled() {}
  // The tool bar or keypad block was loaded again: repaint, and fit the keypad to its buttons.
  virtual void blocks_changed() {}
};

// The subsystems whose presence the menus ask the frame about: the items of one that is absent
// are greyed with its reason until it arrives.
enum class Subsystem : std::uint8_t {
  None,             // the item's work is the frame's or the window's own
  Clipboard,        // selection, copy, paste and find (the dispatcher's selection hooks)
  ScreenOutput,     // printing and saving the screen
  Transfers,        // file transfer
  Macros,           // the macro engine
  SessionDialogs,   // the connect dialog and Save Session As
  OptionsNotebook,
  KeyboardEditor,
  BarEditors,       // the tool bar and keypad editors
  Keypad,           // the keypad window
  Diagnostics,      // the debug window and debug screens
};

// What a frame has of each; members left as they are answer with nothing.
struct Subsystems {
  MacroEngine* macros = nullptr;
  TransferDialogs* transfers = nullptr;
  ScreenOutput* screen_output = nullptr;
  ConfigurationDialogs* dialogs = nullptr;
  Keypad* keypad = nullptr;
};

}  // namespace pelko::app
