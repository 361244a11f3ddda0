// What the commands that run one session on one session file share (`pelko connect`, `pelko
// replay`): the program directory whose files they read, and the options that choose the
// session's profile. The options go into the profile, and the session frame takes the profile
// into every subsystem, as it does for pelko32.exe.
#pragma once

#include <string>
#include <vector>

#include "app/session_frame.h"
#include "posix/command_line.h"
#include "posix/headless_ui.h"

namespace pelko::posix {

// The directory of this program's installation files: the executable's directory when it holds
// key.lst, else this build's dist directory when it does, else the current directory.
std::string default_program_directory();

// --session FILE, --model, --user-size, --country NAME and --country-file PATH.
inline const std::vector<OptionSpec> kProfileOptions = {
    {"session"}, {"model"}, {"user-size"}, {"country"}, {"country-file"}};

// Opens --session FILE (else the program directory's standard.ses) in the frame, takes --model 2..5
// and --user-size ROWSxCOLS (20 to 72 rows, 80 to 200 columns) into its profile, loads the
// country tables of its code pages (--country names the screen code page entry, --country-file
// the file instead of the program directory's country.lst) and applies the profile. kExitOk, or
// the exit status with `error` set.
int open_command_session(const Arguments& args, app::SessionFrame& frame, HeadlessUi& ui,
                         std::string& error);

}  // namespace pelko::posix
