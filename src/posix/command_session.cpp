/*
 * Prepares a session frame from the command line. The session file is loaded first, the model,
 * size and country options then overwrite fields of its profile, and the country tables are loaded
 * from the result before apply_profile hands it to the session. The first failure returns an exit
 * status, with the earlier changes left in the profile.
 */
#include "posix/command_session.h"

#include <unistd.h>

#include <array>
#include <climits>
#include <cstdio>

#include "config/options.h"
#include "config/session_profile.h"
#include "intl/country_tables.h"
#include "posix/commands.h"
#include "screen/geometry.h"

namespace pelko::posix {
namespace {

bool parse_user_size(const std::string& text, screen::Geometry& size) {
  int rows = 0;
  int columns = 0;
  char x = 0;
  char extra = 0;
  // The last %c is there to catch trailing text: "30x100" converts three items and passes,
  // "30x100a" converts four and is refused. `size` is written only on success.
  if (std::sscanf(text.c_str(), "%d%c%d%c", &rows, &x, &columns, &extra) != 3 ||
      (x != 'x' && x != 'X')) {
    return false;
  }
  if (rows < 20 || rows > screen::kMaxRows || columns < 80 || columns > screen::kMaxColumns) {
    return false;
  }
  size = {rows, columns};
  return true;
}

// Without the empty check an unknown directory would be looked up as "/key.lst" in the root.
bool holds_key_list(const std::string& directory) {
  return !directory.empty() && ::access((directory + "/key.lst").c_str(), R_OK) == 0;
}

// readlink writes no terminating null, so the string is built from the returned count. A program
// at /opt/pelko/pelko gives "/opt/pelko"; a failed read gives an empty string.
std::string executable_directory() {
  std::array<char, PATH_MAX> buffer{};
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  std::string path(buffer.data(), static_cast<std::size_t>(n));
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string{} : path.substr(0, slash);
}

// The profile's terminal model byte: 0..3 the models 2 to 5, 4 the User model.
constexpr std::uint8_t kUserModelByte = 4;

}  // namespace

std::string default_program_directory() {
  if (const std::string exe = executable_directory(); holds_key_list(exe)) return exe;
  if (holds_key_list(PELKO_DIST_DIR)) return PELKO_DIST_DIR;
  return ".";
}

int open_command_session(const Arguments& args, app::SessionFrame& frame, HeadlessUi& ui,
                         std::string& error) {
  const std::string file = args.option("session").value_or(
      (frame.program_directory() / app::kStandardSession).string());
  if (file.size() > static_cast<std::size_t>(config::kOptionTable[0].limit)) {
    error = "session file name longer than 127 characters: " + file;
    return kExitFailure;
  }
  // Messages from before the load are not its errors, so only those past this count are reported
  // or dropped.
  const std::size_t messages_before = ui.messages.size();
  if (!frame.open_session_file(file, error)) {
    if (ui.messages.size() > messages_before) error = ui.messages.back().text;
    return kExitFailure;
  }
  // The load's own messages were the error; the screen report shows only the session's.
  ui.messages.resize(messages_before);

  config::SessionProfile& profile = frame.profile();
  if (const auto model = args.option("model")) {
    if (*model != "2" && *model != "3" && *model != "4" && *model != "5") {
      error = "--model must be 2, 3, 4 or 5";
      return kExitUsage;
    }
    // The digit becomes the profile's byte: "3" gives '3' - '2' = 1.
    profile.terminal_model = static_cast<std::uint8_t>((*model)[0] - '2');
  }
  if (const auto user = args.option("user-size")) {
    screen::Geometry size;
    if (!parse_user_size(*user, size)) {
      error = "--user-size must be ROWSxCOLS with 20 to 72 rows and 80 to 200 columns";
      return kExitUsage;
    }
    // The ranges checked above keep both numbers within a byte. Coming after --model, this choice
    // wins when both options are given.
    profile.user_rows = static_cast<std::uint8_t>(size.rows);
    profile.user_columns = static_cast<std::uint8_t>(size.columns);
    profile.terminal_model = kUserModelByte;
  }

  const std::string country_file =
      args.option("country-file")
          .value_or((frame.program_directory() / intl::kCountryFileName).string());
  if (const auto name = args.option("country")) {
    intl::CountrySelection selection;
    selection.screen_code_page = *name;
    // Read only to check that the name exists; the tables themselves are loaded below from the
    // profile.
    const auto choices = intl::load_country_choices(country_file, selection, ui);
    if (!choices) {
      error = "cannot read " + country_file;
      return kExitFailure;
    }
    if (!choices->selected_screen_code_page) {
      error = "no screen code page \"" + *name + "\" in " + country_file;
      return kExitFailure;
    }
    config::set_text(profile.screen_code_page, *name);
  }
  // Needed without --country too, since the profile from the session file names code pages of its
  // own.
  if (!frame.load_country_tables(country_file)) {
    error = ui.messages.size() > messages_before ? ui.messages.back().text
                                                 : "cannot read " + country_file;
    return kExitFailure;
  }
  frame.apply_profile();
  return kExitOk;
}

}  // namespace pelko::posix
