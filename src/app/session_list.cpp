/*
 * Reads another window's four longs into an index or a shared-file verdict, looks an Oper code up
 * among the session commands, and turns frame timer ticks into a blinking macro letter.
 */
#include "app/session_list.h"

#include "app/startup.h"

namespace pelko::app {

std::optional<int> session_index_of(const SessionLongs& longs) {
  if (longs.tag != kSessionTag) return std::nullopt;
  const int index = static_cast<int>(longs.index_and_state & 0xFFFF);
  // kNoSessionIndex (255) fails this range test as well.
  if (index >= kSessionLetters) return std::nullopt;
  return index;
}

bool shares_session_file(const SessionLongs& other, config::SessionIdentity own) {
  // Below 0x10000 means window state 0; index 1 in state 2 is 0x20001 and fails.
  return session_index_of(other).has_value() && other.identity_first == own.first &&
         other.identity_second == own.second && other.index_and_state < 0x10000;
}

std::optional<SessionCommand> session_command_for(std::uint8_t oper_code) {
  for (const auto& entry : kSessionCommands) {
    if (keyboard::code_of(entry.function) == oper_code) return entry.command;
  }
  return std::nullopt;
}

FrameTicker::Duties FrameTicker::tick(MacroActivity activity) {
  Duties duties;
  // Counting before use makes the fourth call the first with tick_zero.
  counter_ = (counter_ + 1) % 4;
  if (activity != MacroActivity::None) {
    char letter = 'P';
    if (activity == MacroActivity::Recording) letter = 'R';
    if (activity == MacroActivity::Paused) letter = 'X';
    indicator_ = counter_ >= 2 ? letter : ' ';
    duties.redraw_status = true;
  } else {
    indicator_ = ' ';
  }
  duties.tick_zero = counter_ == 0;
  return duties;
}

}  // namespace pelko::app
