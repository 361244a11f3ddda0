// The session's main window: it owns the toolbar, terminal and status line child windows, the
// session with its socket, the session file and the timers, runs the start-up sequence when it is
// created, and cooperates with the other session processes through its four window longs and
// posted messages.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/frame_commands.h"
#include "app/session.h"
#include "app/session_list.h"
#include "app/startup.h"
#include "app/title_template.h"
#include "config/session_file.h"
#include "display/cursor.h"
#include "display/font_layout.h"
#include "display/status_line.h"
#include "intl/country_tables.h"
#include "keyboard/dispatcher_hooks.h"
#include "keyboard/key_list.h"
#include "keyboard/key_translator.h"
#include "keyboard/keyboard_files.h"
#include "keyboard/keyboard_input.h"
#include "platform/file_chooser.h"
#include "win32/child_windows.h"
#include "win32/menu_bar.h"
#include "win32/status_painter.h"
#include "win32/terminal_fonts.h"
#include "win32/terminal_painter.h"
#include "win32/win32_ini_store.h"
#include "win32/win32_ui.h"
#include "win32/winsock_socket.h"

namespace pelko::win32 {

// Registers every window class of the program; gives the main window's class name, which is
// made from the start time so that each process has its own.
std::wstring register_window_classes(HINSTANCE instance);

class MainWindow final : public app::StartupFrame,
                         public net::ConnectionHooks,
                         public platform::SessionWindow,
                         public keyboard::OperHooks,
                         public keyboard::KeyboardWindow,
                         public keyboard::KeyboardProfile,
                         public RedrawTarget {
 public:
  MainWindow(HINSTANCE instance, app::CommandLine command_line);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  static LRESULT CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

  // The message loop's view of the profile (USEALTFORMENU, the menu bar).
  bool use_alt_for_menu() const;
  bool menu_bar_shown() const;
  bool alt_key_opens_menu_too(bool right_alt) const {
    return app::alt_key_opens_menu_too(keyboard_table_, right_alt);
  }

  // Painting of the children.
  void paint_terminal(HDC dc, const RECT& client);
  void paint_status(HDC dc, const RECT& client);

 private:
  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
  // Key-down, character and key-up messages; false when the message is not the keyboard's.
  bool handle_key(UINT msg, WPARAM wp, LPARAM lp);
  display::StatusInputs status_inputs() const;
  LRESULT on_create();
  void on_paint();
  void first_paint();
  void on_timer(WPARAM id);
  // The frame timer's blink duties for this tick: blinking text and the cursor.
  void blink_tick(int tick);
  display::CursorOptions cursor_options() const;
  display::TextOptions text_options() const;
  void on_close();
  void end_session();
  // Chooses the cell for the window and places the children; with `keep_cell` the cell is given
  // (a font step) instead of chosen.
  void layout(std::optional<display::CellSize> keep_cell = std::nullopt);
  display::FontSizeList font_sizes();
  void step_font(display::FontStep step);
  void toggle_tool_bar();
  void start_new_session(const std::string& command_line);
  void toggle_menu_bar();
  void update_system_menu();
  void show_menu_bar();
  void activate_session(int index);
  void run_wheel(int delta);
  void on_command(unsigned id);
  void on_help(const HELPINFO& help);
  // WinHelp's command and data: a context, the contents or the search.
  void open_help(UINT command, ULONG_PTR data);
  void toggle_trace();
  void locator_tick();
  void stop_locator();
  void invert_on_terminal(const std::vector<display::Rect>& rects);
  void update_title();
  std::string expanded_title();
  std::vector<HWND> session_windows() const;
  int enumerate_sessions();
  int notify_sessions_with(LPARAM ending);
  void run_session_command(app::SessionCommand command);
  void cascade(app::Point origin);
  config::WindowMetrics metrics() const;
  void apply_to_session();

  // StartupFrame
  bool program_file_exists(std::string_view name) override;
  bool load_key_list() override;
  void create_interface_fonts() override;
  void add_program_fonts() override;
  void create_child_windows() override;
  void apply_profile() override;
  bool load_country_tables() override;
  void start_frame_timer() override;
  bool load_keyboard_toolbar_keypad() override;
  void create_terminal_fonts() override;
  void build_menus() override;
  void allocate_copy_buffers(int count, std::size_t bytes) override;
  int take_session_index(int window_state) override;
  void notify_sessions() override;
  void hide_toolbar() override;
  void add_bar_items_to_system_menu() override { update_system_menu(); }
  void set_class_icon(int icon_number) override;
  void create_palette() override;
  int shared_file_count() override;
  void set_title() override;
  void place_window(const config::SessionProfile& profile) override;
  void open_keypad() override;

  // ConnectionHooks
  bool session_file_named() override;
  bool reload_session_file() override;
  void clear_session_file_name() override;
  bool run_connect_dialog() override;
  void refresh_session_window() override;
  void save_profile_if_changed() override;
  void close_main_window() override;
  void show_main_window() override;
  void start_first_record_timer(int milliseconds) override;
  void kill_first_record_timer() override;
  void play_command_line_macro() override;
  void dispatch_key(keyboard::KeyWord key) override;
  void line_mode_record_written() override;

  // SessionWindow
  void set_session_identity(std::uint32_t first, std::uint32_t second) override;

  // OperHooks
  void run(std::uint8_t oper_code) override;
  Transfer transfer_dialog(std::uint8_t) override { return Transfer::Cancelled; }
  bool options_notebook() override { return false; }
  void reconfigure() override { apply_to_session(); }
  void keyboard_editor() override {}
  void refresh_menu() override;
  void save_screen_to_disk(std::uint8_t) override {}
  void print_pc_file() override {}
  std::string session_file_name() override;
  void save_session() override;
  void save_session_as() override {}
  void activate_neighbour_session(bool lower) override;
  void locate_cursor() override;
  void toggle_show_attributes() override;

  // KeyboardWindow: macros and drag-and-drop come with their own issues.
  bool macro_active() override { return false; }
  bool drag_and_drop_in_progress() override { return false; }
  void refresh_drag() override {}
  void switch_lock_off(Lock lock) override;

  // KeyboardProfile (save_session is shared with OperHooks)
  std::string keyboard_file() override;
  void set_keyboard_file(std::string_view name) override;

  // RedrawTarget
  void invalidate_changed_rows() override;
  void redraw_status_line() override;
  void redraw_cursor() override;

  HINSTANCE instance_;
  HWND hwnd_ = nullptr;
  app::CommandLine command_line_;
  std::string program_directory_;
  Win32Ui ui_;
  TickClock clock_;
  std::unique_ptr<PrivateProfileStore> ini_;
  config::SessionFile file_;
  config::ProgramSettings settings_;
  std::unique_ptr<WinsockSocket> socket_;
  std::unique_ptr<app::Session> session_;
  std::unique_ptr<app::SessionVariables> variables_;
  std::optional<keyboard::KeyList> key_list_;
  // Filled when the keyboard file is loaded; until then every key word is empty.
  keyboard::KeyboardTable keyboard_table_;
  intl::CountryTables country_;
  keyboard::KeyTranslator translator_{keyboard_table_, country_};
  keyboard::NullEventMacros keyboard_macros_;
  platform::NullFileChooser file_chooser_;
  std::unique_ptr<keyboard::KeyboardFiles> keyboard_files_;
  std::unique_ptr<keyboard::KeyboardInput> keyboard_;
  ProgramFonts program_fonts_;
  TerminalFonts terminal_fonts_;
  TerminalPainter painter_;
  display::StatusLine status_line_;
  display::Layout layout_;
  bool fallback_face_ = false;
  std::wstring font_face_;  // the face the terminal fonts were made with
  bool window_placed_ = false;  // from now on the layout's size goes into the profile
  display::CursorTracker cursor_tracker_;
  display::Locator locator_;
  bool locator_timer_ = false;
  unsigned help_context_ = 0;  // set by whoever shows a box with a Help button
  bool help_opened_ = false;
  // The status line's template, expanded on the title's rules.
  std::unique_ptr<app::SessionTemplateExpander> status_expander_;
  app::EventMacroSwitches event_macros_;
  app::FrameTicker ticker_;
  MenuBar menu_bar_;
  std::uint8_t options_page_ = 0;  // the page the options notebook opens on next
  TerminalWindow terminal_;
  StatusWindow status_;
  ToolWindow tool_;
  std::vector<std::vector<std::uint8_t>> allocations_;
  std::vector<std::vector<std::uint8_t>> copy_buffers_;
  std::array<HWND, app::kSessionLetters> slots_{};
  int own_index_ = -1;
  int toolbar_height_ = 28;
  HFONT interface_font_ = nullptr;
  HFONT interface_bold_font_ = nullptr;
  HFONT interface_large_font_ = nullptr;
  bool initialised_ = false;
  bool first_paint_done_ = false;
  bool session_loaded_ = false;
  bool session_from_command_line_ = false;
  bool has_focus_ = false;
  bool cursor_blink_shown_ = true;  // the cursor's blink phase
  bool screen_blinks_ = false;       // the last paint found blinking text
  bool ignore_next_click_ = false;
  bool alt_held_another_key_ = false;  // since the last Alt went down
  bool ended_ = false;
  std::string last_played_macro_;
};

}  // namespace pelko::win32
