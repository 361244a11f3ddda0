// Start-up of a session, shared by both front ends: the fixed order in which a main window is
// set up, which steps end the process, which session file is used, and what the first paint
// connects to. The window system's part of each step is behind StartupFrame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "config/program_settings.h"
#include "config/session_file.h"
#include "keyboard/keyboard_table.h"
#include "platform/ini_store.h"
#include "platform/ui.h"

namespace pelko::app {

inline constexpr std::string_view kMainTitle = "Pelko 3270 Terminal Emulator";
inline constexpr std::string_view kStandardSession = "standard.ses";
inline constexpr int kNoSessionFileExitCode = 8;
inline constexpr int kFrameTimerId = 1;
inline constexpr int kFrameTimerMs = 166;
inline constexpr int kStartupActionsTimerId = 5;
inline constexpr int kSessionLetters = 26;
inline constexpr int kSharedFileOffset = 22;

inline constexpr std::string_view kTooManySessionsText =
    "Maximum number of Sessions (26, A through Z)\nare already active";
inline constexpr std::string_view kErrorCaption = "Pelko Error";

// The files that, present in the program directory, are played as macros on their event.
struct EventMacroSwitches {
  bool protect = false;   // "protect.ext": typing refused in a protected field
  bool tpx_swap = false;  // "tpxswap.ext": the host asks for a session swap
  bool locked = false;    // "locked.ext": a key meets a locked keyboard
  friend bool operator==(const EventMacroSwitches&, const EventMacroSwitches&) = default;
};
inline constexpr std::string_view kTpxSwapMacroFile = "tpxswap.ext";

// The session file to load first: the command line's (".ses" added when it has no ".") or else
// `LastSession`.
struct SessionFileChoice {
  std::string name;
  bool from_command_line = false;
};
SessionFileChoice choose_session_file(std::string_view command_line_file,
                                      std::string_view last_session);

// Loads the chosen file into the profile; when that fails, "standard.ses". false when neither
// could be loaded (the process then ends with kNoSessionFileExitCode).
bool load_session_with_fallback(config::SessionFile& file, std::string_view name);

// The lowest session index 0..25 not among `taken`, or -1 when all are in use.
int lowest_free_session_index(const std::vector<int>& taken);
constexpr char session_letter(int index) {
  return index >= 0 && index < kSessionLetters ? static_cast<char>('A' + index) : ' ';
}

// What the first paint of the main window starts.
struct FirstPaintAction {
  enum class Kind : std::uint8_t { ConnectToHost, SessionChange };
  Kind kind = Kind::SessionChange;
  std::string host;                  // ConnectToHost: the new HOSTNAME
  bool also_last_host = false;       // the host also becomes the host last connected to
  bool clear_session_file = false;   // SessionChange without a command-line session file
};
FirstPaintAction first_paint_action(const CommandLine& command_line,
                                    bool session_file_from_command_line);

// With the menu bar shown, an Alt key whose Shift-state word is the Edit function NoFunction
// reaches both the keyboard table and the menu.
inline constexpr int kLeftAltPosition = 92;
inline constexpr int kRightAltPosition = 94;
bool alt_key_opens_menu_too(const keyboard::KeyboardTable& table, bool right_alt);

// The window system's share of creating a main window. The load steps return false when the
// session cannot run; they have told the user why by then.
class StartupFrame {
 public:
  virtual ~StartupFrame() = default;
  virtual bool program_file_exists(std::string_view name) = 0;
  virtual bool load_key_list() = 0;
  virtual void create_interface_fonts() = 0;
  virtual void add_program_fonts() = 0;
  virtual void create_child_windows() = 0;
  // The profile's screen size and options into the session.
  virtual void apply_profile() = 0;
  virtual bool load_country_tables() = 0;
  virtual void start_frame_timer() = 0;
  // The keyboard and toolbar files are required, the keypad file is not.
  virtual bool load_keyboard_toolbar_keypad() = 0;
  virtual void create_terminal_fonts() = 0;
  virtual void build_menus() = 0;
  virtual void allocate_copy_buffers(int count, std::size_t bytes) = 0;
  // Enumerates the running sessions and claims the lowest free letter for this one, as one step
  // that no other starting session can interleave with. -1 when all 26 are in use.
  virtual int take_session_index(int window_state) = 0;
  virtual void notify_sessions() = 0;
  virtual void hide_toolbar() = 0;
  // The items that show and hide the two bars; a frame without a system menu has none to add.
  virtual void add_bar_items_to_system_menu() {}
  virtual void set_class_icon(int icon_number) = 0;
  virtual void create_palette() = 0;
  // Other running sessions on the same session file, started in normal window state.
  virtual int shared_file_count() = 0;
  virtual void set_title() = 0;
  virtual void place_window(const config::SessionProfile& profile) = 0;
  virtual void open_keypad() = 0;
};

struct StartupResult {
  enum class Kind : std::uint8_t { Running, Fatal, Quit };
  Kind kind = Kind::Running;
  int exit_code = 0;  // for Quit
  bool session_file_from_command_line = false;
  int session_index = -1;
  EventMacroSwitches event_macros;
};

struct StartupContext {
  platform::Ui& ui;
  platform::IniStore& ini;
  config::SessionFile& session_file;
  config::ProgramSettings& settings;
  const CommandLine& command_line;
};

// Runs the creation steps in their order. Window metrics for the save of a moved second window
// come from `metrics`.
StartupResult run_startup(StartupContext context, StartupFrame& frame,
                          const config::WindowMetrics& metrics = {});

// Closing a session by the user (the window's close request).
struct CloseDecision {
  enum class Kind : std::uint8_t { PlayShutdownMacro, Destroy, Keep };
  Kind kind = Kind::Destroy;
  std::string macro;
};
CloseDecision decide_close(std::string_view shutdown_macro, std::string_view last_played_macro,
                           bool ask_before_closing, int session_index, platform::Ui& ui);

}  // namespace pelko::app
