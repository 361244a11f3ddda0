// The session's main window: the Windows front end of one session frame. It owns the toolbar,
// terminal and status line child windows, the Winsock socket, the fonts and the timers, and
// cooperates with the other session processes through its four window longs and posted
// messages; everything a session is made of lives in the frame (app/session_frame.h).
//
// The class is split by concern over several files:
//   main_window.cpp           creation, the window procedure, keys, closing, FrameHost steps
//   main_window_layout.cpp    cell choice and child placement, font steps, the two bars
//   main_window_sessions.cpp  the session list, letters, cascading, new sessions
//   main_window_commands.cpp  menu and Oper commands, help, the wheel, the locator
//   main_window_paint.cpp     painting, blinking, the status line, invalidation
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/frame_commands.h"
#include "app/session_frame.h"
#include "app/session_list.h"
#include "display/cursor.h"
#include "display/font_layout.h"
#include "display/status_line.h"
#include "keyboard/keyboard_input.h"
#include "win32/button_windows.h"
#include "win32/child_windows.h"
#include "win32/debug_window.h"
#include "win32/file_chooser.h"
#include "win32/config_dialogs.h"
#include "win32/menu_bar.h"
#include "win32/status_painter.h"
#include "win32/terminal_fonts.h"
#include "win32/terminal_painter.h"
#include "win32/transfer_dialogs.h"
#include "win32/win32_ini_store.h"
#include "win32/win32_printer.h"
#include "win32/win32_clipboard.h"
#include "win32/win32_macro_desktop.h"
#include "win32/win32_ui.h"
#include "win32/schannel_tls.h"
#include "win32/winsock_socket.h"

namespace pelko::win32 {

// Registers every window class of the program; gives the main window's class name, which is
// made from the start time so that each process has its own.
std::wstring register_window_classes(HINSTANCE instance);

class MainWindow final : public app::FrameHost,
                         public RedrawTarget,
                         public select::SelectionWindow {
 public:
  MainWindow(HINSTANCE instance, app::CommandLine command_line);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  static LRESULT CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

  // The message loop's view of the profile (USEALTFORMENU, the menu bar).
  bool use_alt_for_menu() const;
  bool menu_bar_shown() const;
  bool alt_key_opens_menu_too(bool right_alt) const;

  // Painting of the children.
  void paint_terminal(HDC dc, const RECT& client);
  void paint_status(HDC dc, const RECT& client);
  // A mouse message of the terminal window; false when it is not the selection's.
  bool terminal_mouse(UINT msg, WPARAM wp, LPARAM lp);

 private:
  // main_window.cpp
  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
  // Key-down, character and key-up messages; false when the message is not the keyboard's.
  bool handle_key(UINT msg, WPARAM wp, LPARAM lp);
  void renew_tips_on_shift_change();
  LRESULT on_create();
  void on_close();
  void end_session();
  bool running() const { return frame_ != nullptr && initialised_; }

  // main_window_layout.cpp: chooses the cell for the window and places the children; with
  // `keep_cell` the cell is given (a font step) instead of chosen.
  void layout(std::optional<display::CellSize> keep_cell = std::nullopt);
  display::FontSizeList font_sizes();
  void step_font(display::FontStep step);
  void toggle_tool_bar();
  void toggle_menu_bar();
  void update_system_menu();
  void show_menu_bar();

  // main_window_sessions.cpp
  std::vector<HWND> session_windows() const;
  int enumerate_sessions();
  int notify_sessions_with(LPARAM ending);
  void run_session_command(app::SessionCommand command);
  void cascade(app::Point origin);
  void activate_session(int index);
  void start_new_session(const std::string& command_line);

  // main_window_commands.cpp
  void on_command(unsigned id);
  void on_help(const HELPINFO& help);
  // WinHelp's command and data: a context, the contents or the search.
  void open_help(UINT command, ULONG_PTR data);
  void run_wheel(int delta);
  void locator_tick();
  void stop_locator();
  void invert_on_terminal(const std::vector<display::Rect>& rects);

  // main_window_paint.cpp
  void on_paint();
  void on_timer(WPARAM id);
  // The frame timer's blink duties for this tick: blinking text and the cursor.
  void blink_tick(int tick);
  display::CursorOptions cursor_options() const;
  display::TextOptions text_options() const;

  // main_window_select.cpp
  screen::RowColumn cell_at(int x, int y) const;
  void draw_selection(HDC dc);
  // SelectionWindow
  std::optional<screen::RowColumn> mouse_cell() override;
  select::Modifiers modifiers() override;
  void capture_mouse(bool on) override;
  void selection_changed() override;
  std::optional<keyboard::KeyWord> edit_menu(
      const std::vector<select::EditMenuItem>& items) override;
  void destroy_context_menu() override {}
  std::optional<select::FindRequest> find_box(const select::FindHistory& history,
                                              std::uint8_t options) override;

  // FrameHost
  platform::Clipboard* clipboard() override { return &clipboard_; }
  select::SelectionWindow* selection_window() override { return this; }
  void create_interface_fonts() override;
  void add_program_fonts() override;
  void create_child_windows() override;
  void start_frame_timer() override;
  void create_terminal_fonts() override { layout(); }
  void build_menus() override;
  void allocate_copy_buffers(int count, std::size_t bytes) override;
  int take_session_index(int window_state) override;
  void notify_sessions() override { notify_sessions_with(0); }
  void hide_toolbar() override;
  void add_bar_items_to_system_menu() override { update_system_menu(); }
  void set_class_icon(int icon_number) override;
  int shared_file_count() override { return enumerate_sessions(); }
  void place_window(const config::SessionProfile& profile) override;
  void profile_applied() override;
  void preview_session() override;
  void show_title(std::string_view title) override;
  display::CellSize cell() const override;
  void start_first_record_timer(int milliseconds) override;
  void kill_first_record_timer() override;
  void close_main_window() override { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }
  void show_main_window() override { ShowWindow(hwnd_, SW_SHOW); }
  void set_session_identity(std::uint32_t first, std::uint32_t second) override;
  void run_window_function(std::uint8_t oper_code) override;
  void refresh_menu() override;
  void activate_neighbour_session(bool lower) override;
  void locate_cursor() override;
  void switch_lock_off(keyboard::KeyboardWindow::Lock lock) override;
  bool run_program(std::string_view command_line) override;
  void show_text_file(const std::filesystem::path& path) override;
  void post_frame_work() override { PostMessageW(hwnd_, kFrameWorkMessage, 0, 0); }
  diagnostics::DebugWindowView* debug_window_view() override { return &debug_window_; }
  static constexpr UINT kFrameWorkMessage = WM_APP + 1;

  // RedrawTarget
  void invalidate_rows(std::span<const std::uint8_t> rows) override;
  void redraw_status_line() override;
  void redraw_cursor() override;

  HINSTANCE instance_;
  HWND hwnd_ = nullptr;
  app::CommandLine command_line_;
  std::string program_directory_;
  Win32Ui ui_;
  Win32Clipboard clipboard_;
  TickClock clock_;
  Win32FileChooser file_chooser_;
  Win32MacroDesktop macro_desktop_;
  DebugWindow debug_window_;
  std::unique_ptr<PrivateProfileStore> ini_;
  std::unique_ptr<WinsockSocket> socket_;
  std::unique_ptr<Win32Printers> printers_;
  SchannelProvider tls_;
  std::unique_ptr<app::SessionFrame> frame_;
  std::unique_ptr<Win32ConfigurationDialogs> dialogs_;
  std::unique_ptr<TransferDialogs> transfer_dialogs_;

  ProgramFonts program_fonts_;
  TerminalFonts terminal_fonts_;
  TerminalPainter painter_;
  display::StatusLine status_line_;
  display::Layout layout_;
  bool fallback_face_ = false;
  std::wstring font_face_;      // the face the terminal fonts were made with
  bool window_placed_ = false;  // from now on the layout's size goes into the profile
  bool sizing_to_cell_ = false;  // the layout is giving the window the size of its cell
  display::CursorTracker cursor_tracker_;
  display::Locator locator_;
  bool locator_timer_ = false;
  unsigned help_context_ = 0;  // set by whoever shows a box with a Help button
  bool help_opened_ = false;
  MenuBar menu_bar_;
  TerminalWindow terminal_;
  StatusWindow status_;
  ToolWindow tool_;
  ButtonWindows button_windows_;
  int last_shift_state_ = 0;  // the tips follow a change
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
  bool has_focus_ = false;
  bool cursor_blink_shown_ = true;  // the cursor's blink phase
  bool screen_blinks_ = false;       // the last paint found blinking text
  bool ignore_next_click_ = false;
  bool alt_held_another_key_ = false;  // since the last Alt went down
  bool ended_ = false;
};

}  // namespace pelko::win32
