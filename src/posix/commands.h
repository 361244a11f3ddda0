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

int replay_command(const std::vector<std::string>& argv);

// Shared by the commands that end by showing a screen.
void print_screen_report(const screen::Screen& screen, const std::vector<ShownMessage>& messages,
                         std::ostream& out);
// --model and --user-size.
bool apply_model_options(const Arguments& args, screen::Screen& screen, std::string& error);

}  // namespace pelko::posix
