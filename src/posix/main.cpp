// `pelko`: the command-line front end on the portable core, for automation and for testing
// without a display.
#include <iostream>
#include <string_view>

#include "posix/commands.h"

namespace {

// The command's function gets the words after the command name, and what it returns becomes the
// exit status of the program.
struct CommandEntry {
  std::string_view name;
  int (*run)(const std::vector<std::string>&);
  std::string_view summary;
};

// A command added here can be run and is listed by usage() with no other change. usage() prints
// only the summary, so each summary has to begin with its command's name; adjacent literals join
// into one line.
constexpr CommandEntry kCommands[] = {
    {"replay", pelko::posix::replay_command,
     "replay FILE [--session FILE] [--model 2|3|4|5] [--user-size ROWSxCOLS]"
     " [--country NAME] [--country-file PATH]   show recorded host records and the answers"},
    {"session", pelko::posix::session_command,
     "session show FILE | set FILE SECTION ITEM VALUE [--ini FILE]   session file options"},
    {"connect", pelko::posix::connect_command,
     "connect [L:]HOST[:PORT] [--session FILE] [--model N] [--tn3270e [--lu NAME]] [--trace FILE] [--timeout S]"
     " [--tls] [--ca-file PEM] [--trust SHA256]"
     " [--send KEYS ...] [--stdin] [--print-each]"},
    {"start", pelko::posix::start_command,
     "start [--dir DIR] [--trace] [--timeout S] [--send KEYS ...] [--stdin] [--print-each]"
     " [PELKO32 COMMAND LINE]   start a session as pelko32.exe does"},
    {"run", pelko::posix::run_command,
     "run FILE [--session FILE]   run a macro without a host; its Exit code is the exit status"},
    {"transfer", pelko::posix::transfer_command,
     "transfer get|put HOST[:PORT] PCFILE HOSTFILE [--text|--binary] [--cms|--cics] [--append]"
     " [--block-size N] [--cut] [--send KEYS ...] [...]   move a file with the host's IND$FILE"},
};

// The result is the status for a wrong call, so main can return it directly; the help branch drops
// it and reports success.
int usage(std::ostream& out) {
  out << "usage: pelko COMMAND [ARGS]\ncommands:\n";
  for (const auto& c : kCommands) out << "  " << c.summary << '\n';
  return pelko::posix::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage(std::cerr);
  const std::string_view word = argv[1];
  if (word == "--help" || word == "-h" || word == "help") {
    usage(std::cout);
    return pelko::posix::kExitOk;
  }
  // argc is at least 2 here, so the range is valid, and it is empty for a bare command: `pelko run
  // a.mac` gives {"a.mac"}, `pelko run` gives {}.
  const std::vector<std::string> rest(argv + 2, argv + argc);
  for (const auto& c : kCommands) {
    if (c.name == word) return c.run(rest);
  }
  std::cerr << "pelko: unknown command '" << word << "'\n";
  return usage(std::cerr);
}
