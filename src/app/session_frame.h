// The session frame: everything one session is made of, put together once for every front end.
// It owns the session file and its profile, the program settings, the country tables, the key
// list, the keyboard table and files, the keyboard path and the `Session`, and it carries out
// every start-up, reload, apply and save step that does not touch the operating system. A front
// end (pelko32.exe's main window, `pelko start`, `pelko connect`, `pelko replay`) supplies only
// the operating system's part through FrameHost and delivers events to the session.
#pragma once

#include <ctime>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "app/screen_output.h"
#include "app/macro_variables.h"
#include "app/session.h"
#include "app/session_list.h"
#include "app/startup.h"
#include "app/subsystems.h"
#include "app/title_template.h"
#include "config/program_settings.h"
#include "config/session_file.h"
#include "datastream/host_actions.h"
#include "diagnostics/debug_window.h"
#include "dialogs/session_dialog.h"
#include "display/font_layout.h"
#include "display/pixels.h"
#include "display/status_line.h"
#include "intl/country_tables.h"
#include "keyboard/key_list.h"
#include "keyboard/key_translator.h"
#include "keyboard/keyboard_files.h"
#include "keyboard/keyboard_input.h"
#include "keyboard/keyboard_table.h"
#include "platform/clipboard.h"
#include "macro/lexer.h"
#include "macro/variables.h"
#include "keypad/bar_files.h"
#include "platform/clock.h"
#include "platform/file_chooser.h"
#include "platform/macro_desktop.h"
#include "platform/ini_store.h"
#include "platform/printer.h"
#include "platform/session_window.h"
#include "platform/socket.h"
#include "platform/ui.h"
#include "select/selection_functions.h"
#include "transfer/file_transfer.h"

namespace pelko::app {

// The operating system's part of a session: windows, fonts, timers, menus, other session
// processes. A front end without a window leaves the window steps as they are.
class FrameHost {
 public:
  virtual ~FrameHost() = default;

  // Start-up, in the order the frame calls them.
  virtual void create_interface_fonts() {}
  virtual void add_program_fonts() {}
  virtual void create_child_windows() {}
  virtual void start_frame_timer() {}
  virtual void create_terminal_fonts() {}
  virtual void build_menus() {}
  virtual void allocate_copy_buffers(int, std::size_t) {}
  // Claims the lowest free session letter among the running sessions, as one step no other
  // starting session can interleave with; -1 when all 26 are in use.
  virtual int take_session_index(int window_state) = 0;
  virtual void notify_sessions() {}
  virtual void hide_toolbar() {}
  virtual void add_bar_items_to_system_menu() {}
  virtual void set_class_icon(int) {}
  // Other running sessions on the same session file, started in normal window state.
  virtual int shared_file_count() = 0;
  virtual void place_window(const config::SessionProfile&) {}

  // The profile's palette, title or window options changed (after a load or an apply).
  virtual void profile_applied() {}
  virtual void show_title(std::string_view) {}
  // The cell the terminal is laid out with; a save records the window for the default screen
  // with it.
  virtual display::CellSize cell() const { return display::kFallbackCell; }

  // Timer 5: one second after the first data record of a connection.
  virtual void start_first_record_timer(int milliseconds) = 0;
  virtual void kill_first_record_timer() = 0;
  virtual void close_main_window() {}
  virtual void show_main_window() {}
  // The session identity in the window (two window longs on Windows).
  virtual void set_session_identity(std::uint32_t, std::uint32_t) {}

  // The session dialog chose a session file: the window takes its placement, bars and menus at
  // once, so that it previews the session.
  virtual void preview_session() {}

  // Oper functions whose whole work is the window's: session commands, font steps, help, the
  // bars, new sessions.
  virtual void run_window_function(std::uint8_t) {}
  virtual void refresh_menu() {}
  virtual void activate_neighbour_session(bool) {}
  virtual void locate_cursor() {}
  virtual void switch_lock_off(keyboard::KeyboardWindow::Lock) {}
  // Starts a program with this command line (the text editor for a macro); false when it could
  // not be started.
  virtual bool run_program(std::string_view) { return false; }
  // Opens a text file the program wrote (the assembler dump) in the system's text editor.
  virtual void show_text_file(const std::filesystem::path&) {}
  // The frame has work for after the event being handled (a host action a record asked for):
  // call run_posted_work() once control is back in the message loop. The frame tick runs it at
  // the latest.
  virtual void post_frame_work() {}
  // The debug window of a front end that has windows.
  virtual diagnostics::DebugWindowView* debug_window_view() { return nullptr; }

  // The system clipboard and the terminal window's part of selecting (nothing: the frame keeps
  // the clipboard within the process, and there is no pointer and no dialog).
  virtual platform::Clipboard* clipboard() { return nullptr; }
  virtual select::SelectionWindow* selection_window() { return nullptr; }
};

// The mouse keys that the buttons on the terminal send through the keyboard table.
enum class MouseKey : std::uint8_t {
  LeftClick = 1,
  RightClick = 2,
  LeftDouble = 3,
  RightDouble = 4,
  MiddleClick = 5,
  MiddleDouble = 6,
};

struct FramePlatform {
  platform::Ui& ui;
  platform::Clock& clock;
  platform::Socket& socket;
  platform::IniStore& ini;
  FrameHost& host;
  // Where key.lst, country.lst, the keyboard files and relative session files are.
  std::filesystem::path program_directory;
  // The file chooser dialog; none: every choice is cancelled.
  platform::FileChooser* file_chooser = nullptr;
  // The system's printers; none when null.
  platform::Printers* printers = nullptr;
  // The platform's TLS engines, when it has them.
  platform::TlsProvider* tls = nullptr;
  // What macros ask of the desktop (message boxes, the edit box, programs); none: the first
  // button of every box, and every edit box cancelled.
  platform::MacroDesktop* macro_desktop = nullptr;
};

// The status line's inputs that the frame does not know: a mouse selection's size.
struct StatusExtras {
  std::optional<display::SelectionSize> selection;
  int shift_state = 0;
};

class SessionMacros;

class SessionFrame final : private net::ConnectionHooks,
                           private platform::SessionWindow,
                           private keyboard::EventMacros,
                           private keyboard::KeyboardProfile,
                           private keyboard::OperHooks,
                           private keyboard::KeyboardWindow,
                           private datastream::HostActionSink,
                           private dialogs::SessionDialogHost,
                           private keyboard::BarWindows,
                           private keypad::BarProfile {
 public:
  SessionFrame(FramePlatform platform, CommandLine command_line = {});
  ~SessionFrame() override;
  SessionFrame(const SessionFrame&) = delete;
  SessionFrame& operator=(const SessionFrame&) = delete;

  // pelko32.exe and `pelko start`: the program's start-up steps in their order.
  StartupResult start();
  // The first paint: the command line's host, or the session change.
  void first_paint();
  // `pelko connect` and `pelko replay`: one session file, without the program's start-up (no key
  // list, keyboard file or letter). The profile may then be changed before `apply_profile`.
  // Saves are off for such a session: it leaves the user's file as it found it.
  bool open_session_file(const std::string& path, std::string& error);
  // The country tables the profile chooses from a country file; false after its message.
  bool load_country_tables(const std::filesystem::path& country_file);

  // Takes the profile and the settings into every subsystem and erases the screen to its
  // default mode, which a new profile may have resized.
  void apply_profile();
  // The frame timer (166 ms).
  void frame_tick();
  // What records asked the PC to do (print, run a macro), in their order; see post_frame_work.
  void run_posted_work();

  // The mouse on the terminal, in cells; the window has dealt with a click it swallows. A left
  // press selects (or starts a drag-and-drop) and then runs the left-click key.
  void mouse_left_down(screen::RowColumn cell, const keyboard::KeyboardState& state);
  void mouse_move(screen::RowColumn cell);
  void mouse_left_up();
  // A button's key through the keyboard table; its functions act at the cell under the pointer.
  void mouse_key(MouseKey key, const keyboard::KeyboardState& state);
  select::SelectionFunctions& selection() { return session_.selection; }
  // The session ends: saved, connection released.
  void end();
  // Saves the session file when it changed (focus loss, connection closed).
  void save_if_changed();

  // Debug Functions > Dump Buffers: the screen planes into the trace file, and the message.
  void dump_buffers();
  // Debug Functions > Trace: starts or stops tracing, with the message; true when it is now on.
  bool toggle_trace();
  // Debug Functions > Save Debug Screen (also the SaveDebugScreen key): the last record received
  // into a ".dbg" file; without a name the file chooser asks for one. False after its message or
  // when the chooser was cancelled.
  bool save_debug_screen(std::optional<std::string> name = std::nullopt);
  // Debug Functions > Load Debug Screen and `pelko replay` of a ".dbg" file: the record it keeps
  // rebuilds the screen as if the host had sent it, without answering the host or acting on it.
  bool load_debug_screen(std::optional<std::string> name = std::nullopt);
  // Debug Functions > Make Asm Statements: "pelko.asm", then shown in the text editor.
  bool write_assembler_dump();
  // The file the debug screen functions and the assembler dump write or read, as given.
  static std::string debug_screen_path(std::string name);
  // The debug window's lines and operations (Debug Functions > Macro Debug Window, the macros'
  // Debug and DebugWindow, the macro trace).
  diagnostics::DebugWindow& debug_window() { return debug_window_; }
  // An operation on it, the window opening where the profile keeps it.
  void operate_debug_window(diagnostics::DebugWindowAction action, std::string_view text = {});
  // The window was moved or sized: its rectangle is kept in the profile.
  void debug_window_moved(const diagnostics::WindowRect& where);
  // Its Print button: the lines into pko$dbg.txt, printed as a PC file is.
  void print_debug_window();
  // Its Copy button: the lines replace the clipboard's contents (no lines: an empty text).
  void copy_debug_window();

  display::StatusInputs status_inputs(const StatusExtras& extras) const;
  std::string expanded_title();
  display::TemplateExpander& status_expander() { return status_expander_; }
  // The session's macro variables: user variables and the system variables, which read the
  // session on every read. Macros, the window title and the status line share them.
  macro::VariableStore& macro_variables() { return macro_variables_; }
  // The macro lexer's character classes under the screen code page.
  macro::CharClasses macro_char_classes() const {
    return macro::CharClasses(host_dollar_character(session_.screen));
  }

  // The protocol and cipher of the session's TLS ("TLSv1.3 TLS_AES_256_GCM_SHA384"); empty while
  // the session is plain. The SECURITY variable of templates and macros reads it.
  std::string security() const { return session_.connection.security().text(); }
  // For this run only, beside pelko.ini's TlsCaFile and TrustedCertificates (`pelko connect`
  // --ca-file and --trust); they take effect at the next apply.
  void set_tls_ca_file(std::string path) { tls_ca_file_ = std::move(path); }
  void trust_for_this_run(std::string fingerprint);

  Session& session() { return session_; }
  const Session& session() const { return session_; }
  config::SessionFile& session_file() { return file_; }
  config::SessionProfile& profile() { return file_.profile; }
  const config::SessionProfile& profile() const { return file_.profile; }
  config::ProgramSettings& settings() { return settings_; }
  const config::ProgramSettings& settings() const { return settings_; }
  const keyboard::KeyboardTable& keyboard_table() const { return keyboard_table_; }
  keyboard::KeyTranslator& translator() { return translator_; }
  const keyboard::KeyTranslator& translator() const { return translator_; }
  keyboard::KeyboardInput& keyboard() { return keyboard_; }
  const keyboard::KeyboardInput& keyboard() const { return keyboard_; }
  const std::optional<keyboard::KeyList>& key_list() const { return key_list_; }
  FrameTicker& ticker() { return ticker_; }
  const FrameTicker& ticker() const { return ticker_; }
  char letter() const { return session_letter(session_index_); }
  // The last macro handed to the macro engine (the shut-down macro is played once per close).
  const std::string& last_played_macro() const { return last_played_macro_; }
  void set_last_played_macro(std::string name) { last_played_macro_ = std::move(name); }
  // The subsystems a front end has, each as it is made: the members given take their place,
  // those left null keep what the frame has (its own, or one given before).
  void set_subsystems(const Subsystems& subsystems);
  // The file transfer of this session: the dialogs, `pelko transfer` and the macro functions
  // start and follow transfers through it; the host's transfer fields and frames reach it.
  transfer::FileTransfer& transfer() { return transfer_; }
  const transfer::FileTransfer& transfer() const { return transfer_; }
  // The profile's last request of a direction, and starting one (remembered in the profile when
  // `remember` is set, as the dialogs do; a macro's requests are not).
  transfer::TransferRequest transfer_request(transfer::Direction direction) const;
  transfer::FileTransfer::Started start_transfer(const transfer::TransferRequest& request,
                                                 bool remember);
  void remember_transfer_request(const transfer::TransferRequest& request);
  // SendFile and ReceiveFile: the direction's remembered request with the macro's files and
  // option words, run in the dialog in macro mode; the remembered request stays as it was. An
  // unknown word gives the word back (the macro's error 7) and nothing runs.
  struct MacroTransfer {
    std::optional<std::string> unknown_option;
    keyboard::OperHooks::Transfer result = keyboard::OperHooks::Transfer::Cancelled;
  };
  MacroTransfer run_macro_transfer(transfer::Direction direction, std::string_view pc_file,
                                   std::string_view host_file,
                                   std::span<const std::string_view> options);
  // XferAddStg: a host file name for the transfer dialog's list.
  void add_transfer_host_file(std::string_view name) { transfers_->add_host_file(name); }
  // The session's own macro engine (the one the frame uses unless a front end gives another).
  SessionMacros& macro_engine() { return *engine_; }
  // A macro by name through the engine the frame uses (the shut-down macro, the Macro menu).
  void play_macro(std::string_view name) { macros_->play(name); }
  // The mouse wheel: its statement for a turn away from the user (delta > 0) or towards.
  void wheel(int delta);
  // A text file printed as Print PC File prints one.
  void print_file(const std::filesystem::path& file);
  FrameHost& host() { return host_; }
  // The page the options notebook opens on next (a menu item names one).
  void set_options_page(std::uint8_t page) { options_page_ = page; }
  const std::filesystem::path& program_directory() const { return directory_; }
  // What the session dialog asks of the session (the connect dialog of every front end).
  dialogs::SessionDialogHost& session_dialog_host() { return *this; }
  // Save Session As with the name chosen: ".ses" added to a name without a dot, saved under it,
  // and with `make_shortcut` the change-icon dialog places a shortcut to it.
  void save_session_as_named(std::string_view name, bool make_shortcut);
  // The change-icon dialog's icon: the profile's icon number, the window's icon and, with
  // `use_colour`, the border's palette entry; the session file is saved.
  void apply_icon(int icon, bool use_colour);
  // The tool bar's and the keypad's blocks and files.
  keypad::BarFiles& bar_files() { return bar_files_; }
  const keypad::ButtonBlock& toolbar_block() const { return bar_files_.toolbar(); }
  const keypad::ButtonBlock& keypad_block() const { return bar_files_.keypad(); }
  // Opens the keypad window, or refuses with its message when the keypad has no buttons.
  void open_keypad();
  // A tool bar or keypad button was released over itself: its word for the shift state runs,
  // unforced, with the macro names of its block.
  void run_button(keypad::BlockKind kind, keyboard::KeyWord word);
  // The button context menu's items: "Edit Macro" (the editor with the checked file name),
  // "Record Macro" (unless a macro is active), and the editors' functions.
  void edit_button_macro(keypad::BlockKind kind, keyboard::KeyWord word);
  void record_button_macro(keypad::BlockKind kind, keyboard::KeyWord word);
  // EDITTOOLBAR or EDITKEYPAD changed: the file is loaded again and the windows follow.
  void reload_toolbar();
  void reload_keypad();
  // Which subsystems the menus find present, so that the items of an absent one are greyed.
  bool has(Subsystem subsystem) const;
  // Writes the session file whether or not it changed; a save the user did not ask for is not
  // explicit, and the NoAutoSave setting skips those.
  void save_session_file(bool explicit_save = true);

 private:
  class Startup;

  // ConnectionHooks
  bool session_file_named() override;
  bool reload_session_file() override;
  void clear_session_file_name() override;
  bool run_connect_dialog() override;
  void refresh_session_window() override;
  void save_profile_if_changed() override { save_if_changed(); }
  void close_main_window() override { host_.close_main_window(); }
  void show_main_window() override { host_.show_main_window(); }
  void start_first_record_timer(int ms) override { host_.start_first_record_timer(ms); }
  void kill_first_record_timer() override { host_.kill_first_record_timer(); }
  void play_command_line_macro() override;
  void dispatch_key(keyboard::KeyWord key) override;
  void line_mode_record_written() override;
  bool trust_certificate(std::string_view fingerprint) override;
  void apply_tls_settings();

  // SessionWindow
  void set_session_identity(std::uint32_t first, std::uint32_t second) override {
    host_.set_session_identity(first, second);
  }

  // KeyboardProfile (save_session is shared with OperHooks)
  std::string keyboard_file() override;
  void set_keyboard_file(std::string_view name) override;
  void save_session() override { save_session_file(); }

  // OperHooks
  void run(std::uint8_t oper_code) override;
  void key_starting(keyboard::KeyWord key) override;
  Transfer transfer_dialog(std::uint8_t oper_code) override;
  bool options_notebook() override;
  void reconfigure() override { apply_profile(); }
  void keyboard_editor() override;
  void refresh_menu() override { host_.refresh_menu(); }
  void save_screen_to_disk(std::uint8_t oper_code) override;
  void print_pc_file() override;
  std::string session_file_name() override;
  void save_session_as() override;
  void activate_neighbour_session(bool lower) override {
    host_.activate_neighbour_session(lower);
  }
  void locate_cursor() override { host_.locate_cursor(); }
  void toggle_show_attributes() override;

  // SessionDialogHost
  config::SessionFile& dialog_session_file() override { return file_; }
  std::vector<std::string> session_files() override;
  void preview_session() override;
  void clear_screen() override;
  bool save_chosen_session() override;
  void make_session_shortcut() override { dialogs_->make_session_shortcut(); }

  // EventMacros, answered by the macro engine the frame has now
  // Only the files the start-up found are played.
  bool ready(keyboard::EventMacro which) override {
    const bool found = which == keyboard::EventMacro::Protect ? event_switches_.protect
                                                               : event_switches_.locked;
    return found && macros_->ready(which);
  }
  int play(keyboard::EventMacro which, std::string_view passed_key) override {
    return macros_->play(which, passed_key);
  }

  // KeyboardWindow
  bool macro_active() override { return macros_->active(); }
  bool drag_and_drop_in_progress() override { return session_.selection.drag_and_drop(); }
  void refresh_drag() override { session_.selection.refresh_drag(); }
  void switch_lock_off(Lock lock) override { host_.switch_lock_off(lock); }

  // BarWindows
  void key_handled() override { keypad_->key_handled(); }
  void toggle_keypad() override;
  std::string toolbar_macro_name(std::uint8_t index) override;
  std::string keypad_macro_name(std::uint8_t index) override;

  // BarProfile (save_session is shared with KeyboardProfile)
  std::string toolbar_file() override;
  void set_toolbar_file(std::string_view name) override;
  std::string keypad_file() override;

  // HostActionSink: kept and carried out at the next frame tick, after the record that ended it.
  void host_action_ready(datastream::HostActionKind kind, const std::filesystem::path& file,
                         const std::string& text) override;
  void session_manager_screen() override;
  void run_remote_macro(const std::filesystem::path& file, const std::string& text);
  // SaveDebugScreen and MacroDebugWindow; false for any other Oper code.
  bool run_diagnostics_oper(std::uint8_t oper_code);
  void set_host_action_files();

  std::filesystem::path path_of(std::string_view name) const { return directory_ / name; }
  // The profile's printing and save-to-disk options into the print subsystem.
  void apply_print_options();
  // File > Page Setup: the print options of the profile through the printers' dialog.
  void page_setup();
  config::WindowMetrics metrics() const;

  // The transfer's way to the session.
  class TransferLinkToSession final : public transfer::TransferLink {
   public:
    explicit TransferLinkToSession(Session& session) : session_(session) {}
    void send_record(transfer::Bytes record) override {
      session_.connection.send_record(record);
    }
    std::vector<std::uint8_t> last_sent_record() override {
      return session_.connection.last_sent_record();
    }
    void dispatch_key(keyboard::KeyWord key) override { session_.keys.dispatch(key, true); }

   private:
    Session& session_;
  };

  platform::Ui& ui_;
  FrameHost& host_;
  platform::IniStore& ini_;
  std::filesystem::path directory_;
  CommandLine command_line_;
  config::SessionFile file_;
  config::ProgramSettings settings_;
  Session session_;
  intl::CountryTables country_;
  keyboard::KeyboardTable keyboard_table_;
  keyboard::KeyTranslator translator_{keyboard_table_, country_};
  platform::NullFileChooser null_chooser_;
  platform::FileChooser& file_chooser_;
  keyboard::KeyboardFiles keyboard_files_;
  std::optional<keyboard::KeyList> key_list_;
  keypad::BarFiles bar_files_;

  MacroEngine null_macros_;
  TransferDialogs null_transfers_;
  ConfigurationDialogs null_dialogs_;
  Keypad null_keypad_;
  MacroEngine* macros_ = &null_macros_;
  TransferDialogs* transfers_ = &null_transfers_;
  ScreenOutput* screen_output_ = nullptr;  // the core's own until a front end gives one
  ConfigurationDialogs* dialogs_ = &null_dialogs_;
  Keypad* keypad_ = &null_keypad_;

  keyboard::KeyboardInput keyboard_;
  class Facts final : public FrameFacts {
   public:
    explicit Facts(const SessionFrame& frame) : f_(frame) {}
    char session_letter() const override { return f_.letter(); }
    display::CellSize cell() const override { return f_.host_.cell(); }

   private:
    const SessionFrame& f_;
  };
  Facts facts_{*this};
  SessionSystemValues system_values_{session_, file_.profile, facts_};
  macro::VariableStore macro_variables_{system_values_};
  StoreTemplateVariables template_variables_{macro_variables_};
  TransferLinkToSession transfer_link_{session_};
  transfer::FileTransfer transfer_{session_.screen, transfer_link_};
  SessionTemplateExpander status_expander_;
  platform::NoPrinters no_printers_;
  platform::Printers& printers_;
  CoreScreenOutput core_output_;
  FrameTicker ticker_;
  std::string last_played_macro_;
  EventMacroSwitches event_switches_;
  platform::FirstButtonDesktop first_button_desktop_;
  std::unique_ptr<SessionMacros> engine_;
  struct PostedHostAction {
    enum class Kind : std::uint8_t { Print, RemoteExecution, SessionSwap } kind;
    std::filesystem::path file;
    std::string text;
  };
  std::deque<PostedHostAction> posted_;
  diagnostics::DebugWindow debug_window_;
  std::uint8_t options_page_ = 0;
  std::string tls_ca_file_;
  std::vector<std::string> trusted_this_run_;
  int session_index_ = -1;
  bool loaded_ = false;
  bool session_from_command_line_ = false;
  // A session opened on one file by `pelko connect` or `pelko replay` neither reloads nor saves it.
  bool file_backed_ = true;
  bool ended_ = false;
};

// The local time for templates.
std::tm local_time_now();

}  // namespace pelko::app
