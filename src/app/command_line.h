// The program's command line: a session file (bare or after "/S"), "/M" with a macro played after
// the host first sends data, "/H" with a host name and "TN3270://host/". A value follows its option
// with or without blanks; "-" works as "/". Both front ends parse the same way.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace pelko::app {

inline constexpr std::size_t kCommandLineSlots = 10;
inline constexpr std::size_t kCommandLineValueLimit = 64;

enum CommandLineSlot : std::size_t {
  kSessionSlot = 0,
  kMacroSlot = 1,
  kUrlSlot = 2,
  kHostSlot = 3,
  kSecureUrlSlot = 4,  // "TN3270S://host/": the same, over TLS
};

// The options in the order they are tried, each with the slot its value goes to.
struct CommandLineOption {
  std::string_view name;
  CommandLineSlot slot;
};
inline constexpr std::array<CommandLineOption, 5> kCommandLineOptions = {{
    {"/S", kSessionSlot},
    {"/M", kMacroSlot},
    {"TN3270://", kUrlSlot},
    {"/H", kHostSlot},
    {"TN3270S://", kSecureUrlSlot},
}};

inline constexpr std::string_view kOptionErrorCaption = "Command Line Option Error";

struct CommandLine {
  std::array<std::string, kCommandLineSlots> slots{};
  // The two characters of the first unknown option; parsing stopped there and the session file
  // of the command line is not to be used.
  std::string invalid_option;
  bool invalid() const { return !invalid_option.empty(); }
  // The session file to start with: slot 0 unless an option was invalid.
  std::string_view session_file() const {
    return invalid() ? std::string_view{} : std::string_view{slots[kSessionSlot]};
  }
};

CommandLine parse_command_line(std::string_view text);

// The message shown for CommandLine::invalid_option.
std::string option_error_text(std::string_view option);

}  // namespace pelko::app
