// A session of `pelko start` without a window: the start-up steps of the program's main window
// for a terminal, so that the native program loads, checks and chooses the same files as
// pelko32.exe, takes a session letter among the running native sessions and connects from its
// first paint in the same way.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/session.h"
#include "app/startup.h"
#include "config/ini_file.h"
#include "config/program_settings.h"
#include "config/session_file.h"
#include "intl/country_tables.h"
#include "keyboard/key_list.h"
#include "keyboard/keyboard_files.h"
#include "keyboard/keyboard_table.h"
#include "net/connection.h"
#include "platform/file_chooser.h"
#include "platform/session_window.h"
#include "posix/headless_ui.h"
#include "posix/posix_socket.h"
#include "posix/session_letters.h"

namespace pelko::posix {

// Where pelko.ini is: the program directory's file when it exists there; otherwise the place the
// bare name stands for on this system, $XDG_CONFIG_HOME/pelko/pelko.ini (~/.config without the
// variable), whose directory is made when it is missing.
std::string native_ini_path(const std::string& program_directory);

class HeadlessStartupFrame final : public app::StartupFrame,
                                   public net::ConnectionHooks,
                                   public platform::SessionWindow,
                                   public keyboard::KeyboardProfile {
 public:
  // Relative session file names are read from the current directory, which the caller makes the
  // program directory, as the Windows program does.
  HeadlessStartupFrame(HeadlessUi& ui, app::CommandLine command_line, std::string program_directory,
                       std::string letters_directory);
  ~HeadlessStartupFrame() override;
  HeadlessStartupFrame(const HeadlessStartupFrame&) = delete;
  HeadlessStartupFrame& operator=(const HeadlessStartupFrame&) = delete;

  // The creation steps in their order. A letter directory that cannot be used is a Fatal result
  // with its reason in `error`.
  app::StartupResult start(std::string& error);
  // Connects from the command line's host or through the session change.
  void first_paint();
  // Saves the session file, closes the connection and frees the letter.
  void end();

  app::Session& session() { return *session_; }
  PosixSocket& socket() { return socket_; }
  EventLoop& loop() { return *loop_; }
  config::SessionFile& session_file() { return file_; }
  char letter() const { return app::session_letter(letters_.index()); }
  const app::EventMacroSwitches& event_macros() const { return event_macros_; }
  const std::string& program_directory() const { return directory_; }

  // StartupFrame. Fonts, child windows, menus, copy buffers, palette, icon, title, placement and
  // the keypad belong to a window, which a terminal session does not have, so those steps do
  // nothing; the event loop's tick cycle is the frame timer, and no other session has a Window
  // menu to be told about this one.
  bool program_file_exists(std::string_view name) override;
  bool load_key_list() override;
  void create_interface_fonts() override {}
  void add_program_fonts() override {}
  void create_child_windows() override {}
  void apply_profile() override;
  bool load_country_tables() override;
  void start_frame_timer() override {}
  bool load_keyboard_toolbar_keypad() override;
  void create_terminal_fonts() override {}
  void build_menus() override {}
  void allocate_copy_buffers(int, std::size_t) override {}
  int take_session_index(int window_state) override;
  void notify_sessions() override {}
  void hide_toolbar() override {}
  void set_class_icon(int) override {}
  void create_palette() override {}
  int shared_file_count() override;
  void set_title() override {}
  void place_window(const config::SessionProfile&) override {}
  void open_keypad() override {}

  // ConnectionHooks
  bool session_file_named() override;
  bool reload_session_file() override;
  void clear_session_file_name() override;
  bool run_connect_dialog() override { return false; }
  void refresh_session_window() override {}
  void save_profile_if_changed() override;
  void close_main_window() override {}
  void show_main_window() override {}
  void start_first_record_timer(int milliseconds) override;
  void kill_first_record_timer() override;
  void play_command_line_macro() override;
  void dispatch_key(keyboard::KeyWord key) override;
  void line_mode_record_written() override {}

  // SessionWindow
  void set_session_identity(std::uint32_t first, std::uint32_t second) override;

  // KeyboardProfile
  std::string keyboard_file() override;
  void set_keyboard_file(std::string_view name) override;
  void save_session() override;

 private:
  std::string path_of(std::string_view name) const;
  config::WindowMetrics metrics() const;

  HeadlessUi& ui_;
  app::CommandLine command_line_;
  std::string directory_;
  SteadyClock clock_;
  PosixSocket socket_;
  config::IniFileStore ini_;
  config::SessionFile file_;
  config::ProgramSettings settings_;
  std::unique_ptr<app::Session> session_;
  std::unique_ptr<EventLoop> loop_;
  keyboard::KeyboardTable keyboard_table_;
  intl::CountryTables country_;
  platform::NullFileChooser file_chooser_;
  keyboard::KeyboardFiles keyboard_files_;
  std::optional<keyboard::KeyList> key_list_;
  SessionLetters letters_;
  config::SessionIdentity identity_{};
  app::EventMacroSwitches event_macros_;
  bool session_from_command_line_ = false;
  bool session_loaded_ = false;
  bool ended_ = false;
};

}  // namespace pelko::posix
