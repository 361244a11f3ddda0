// The running sessions as one session sees them: every main window carries a tag, its session
// index and start state, and its session identity in four window longs, read by the others when
// they enumerate the top-level windows. Sessions share nothing else; these are the rules that
// turn those longs into letters, the shared-file count and the cascade.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "config/session_file.h"
#include "keyword/function_codes.h"

namespace pelko::app {

inline constexpr std::uint32_t kSessionTag = 0x50454C4B;  // "PELK"
inline constexpr std::uint32_t kNoSessionIndex = 0xFF;

// WM_USER subcodes between sessions.
inline constexpr unsigned kSessionListChanged = 100;
inline constexpr unsigned kDropToolTips = 101;
inline constexpr unsigned kCloseWithoutQuestions = 103;

// The four longs of one main window.
struct SessionLongs {
  std::uint32_t tag = 0;
  std::uint32_t index_and_state = kNoSessionIndex;
  std::uint32_t identity_first = 0;
  std::uint32_t identity_second = 0;
};

constexpr std::uint32_t index_and_state(int index, int window_state) {
  return static_cast<std::uint32_t>(window_state) * 65536u + static_cast<std::uint32_t>(index);
}

// The session index of a tagged window with an assigned index; nothing for any other window.
std::optional<int> session_index_of(const SessionLongs& longs);

// Whether another session counts towards the shared-file count of `own`: it runs on the same
// session file and started in normal window state.
bool shares_session_file(const SessionLongs& other, config::SessionIdentity own);

// Where Cascade puts the n-th window it moves (0 first), starting from (left, top).
struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};
inline constexpr Point kCascadeOrigin{20, 20};
constexpr Point cascade_position(Point origin, int moved) {
  return {origin.x + 22 * moved, origin.y + 22 * moved};
}

// The Oper functions that act on the session windows.
enum class SessionCommand : std::uint8_t {
  Cascade,
  CascadeFromHere,
  MinimizeAll,
  MaximizeAll,
  ExitAll,
  Exit,
  Minimize,
  Maximize,
  Restore,
  ShowNormal,
};
struct SessionCommandEntry {
  keyboard::Oper function;
  SessionCommand command;
  std::string_view menu_text;
};
inline constexpr std::array<SessionCommandEntry, 10> kSessionCommands = {{
    {keyboard::Oper::Cascade, SessionCommand::Cascade, "Cascade"},
    {keyboard::Oper::CascadeFromHere, SessionCommand::CascadeFromHere, "Cascade From Here"},
    {keyboard::Oper::MinimizeAll, SessionCommand::MinimizeAll, "Minimize All"},
    {keyboard::Oper::MaximizeAll, SessionCommand::MaximizeAll, "Maximize All"},
    {keyboard::Oper::ExitAll, SessionCommand::ExitAll, "Exit All"},
    {keyboard::Oper::Exit, SessionCommand::Exit, "Exit"},
    {keyboard::Oper::Minimize, SessionCommand::Minimize, ""},
    {keyboard::Oper::Maximize, SessionCommand::Maximize, ""},
    {keyboard::Oper::Restore, SessionCommand::Restore, ""},
    {keyboard::Oper::ShowNormal, SessionCommand::ShowNormal, ""},
}};
std::optional<SessionCommand> session_command_for(std::uint8_t oper_code);

// The frame timer's own state; the connection keeps its countdown and keep-alive itself.
enum class MacroActivity : std::uint8_t { None, Recording, Running, Paused, Waiting };

class FrameTicker {
 public:
  struct Duties {
    bool redraw_status = false;  // the macro letter blinked
    bool tick_zero = false;      // connection countdown, keep-alive and the title refresh
  };
  Duties tick(MacroActivity activity);
  int counter() const { return counter_; }
  // The character the status line shows for the macro state.
  char macro_indicator() const { return indicator_; }

 private:
  int counter_ = 0;
  char indicator_ = ' ';
};

}  // namespace pelko::app
