// The commands of the `pelko` program. Each takes the arguments after its command word and
// returns the exit status.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "posix/command_line.h"
#include "posix/headless_ui.h"
#include "screen/presentation_space.h"

namespace pelko::posix {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitConnection = 3;
inline constexpr int kExitRejected = 4;
// The timeout ended with the keyboard still locked: the first screen never unlocked it, or an
// Action key left it locked. (8 is the start-up's "no session file".)
inline constexpr int kExitStillLocked = 5;

int replay_command(const std::vector<std::string>& argv);
int connect_command(const std::vector<std::string>& argv);
int session_command(const std::vector<std::string>& argv);
int start_command(const std::vector<std::string>& argv);
int run_command(const std::vector<std::string>& argv);
int transfer_command(const std::vector<std::string>& argv);

// Shared by the commands that end by showing a screen.
void print_screen_report(const screen::Screen& screen, const std::vector<ShownMessage>& messages,
                         std::ostream& out);
// "message CAPTION: TEXT" lines, the line breaks of the text written as \n.
void print_messages(const std::vector<ShownMessage>& messages, std::ostream& out);
}  // namespace pelko::posix
