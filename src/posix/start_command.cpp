// `pelko start [OPTIONS] [COMMAND LINE...]`: starts a session as pelko32.exe does. The words
// after the options are pelko32.exe's command line ("/S file", "-s file", a bare session file,
// "/H host[:port]", "TN3270://host[:port]/", "/M macro"); the start-up loads the same files in the
// same order, takes the lowest free session letter among the running native sessions and
// connects from the command line's host or the session file's HOSTNAME. Then it goes on as
// `pelko connect`: the first screen, --send, --stdin and --print-each.
//
// With "/M MACRO" the macro drives the session instead: its message and edit boxes are printed,
// --stdin answers them, and the exit status is the macro's Exit code once it has ended (1 after
// a macro error).
//
// The first line printed is "session LETTER FILE". Exit status: that of `pelko connect`; 8 when
// no session file could be loaded; 0 when all 26 letters are taken; 1 when a required file is
// missing or invalid (its message is printed).
#include <unistd.h>

#include <array>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "app/command_line.h"
#include "config/session_profile.h"
#include "posix/command_session.h"
#include "posix/commands.h"
#include "posix/native_session.h"
#include "posix/session_driver.h"
#include "posix/terminal_dialogs.h"
#include "posix/terminal_macro_desktop.h"
#include "posix/terminal_transfer.h"
#include "app/session_macros.h"

namespace pelko::posix {
namespace {

constexpr char kUsage[] =
    "usage: pelko start [--dir DIR] [--trace] [--timeout SECONDS] [--settle MS]\n"
    "                   [--send KEYS ...] [--stdin] [--print-each]\n"
    "                   [/S FILE | FILE] [/H HOST[:PORT] | TN3270://HOST[:PORT]/] [/M MACRO]\n"
    "DIR is the program directory (key.lst, country.lst, standard.key, the session files); by\n"
    "default the executable's directory when it holds key.lst, else this build's dist directory\n"
    "when it does, else the current directory. --trace writes sessionLETTER.trc there.\n";

const std::vector<OptionSpec> kOptions = {{"dir"},  {"trace", false}, {"timeout"}, {"settle"},
                                          {"send"}, {"stdin", false}, {"print-each", false}};

// The options come first; the first word that is not one of them starts pelko32.exe's command
// line, whose own "-" options would otherwise be taken for ours.
std::size_t options_end(const std::vector<std::string>& argv) {
  std::size_t i = 0;
  while (i < argv.size()) {
    const std::string& a = argv[i];
    if (a == "--") return i;
    if (a.size() < 3 || a.compare(0, 2, "--") != 0) return i;
    const auto eq = a.find('=');
    const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    bool takes_value = false;
    for (const auto& s : kOptions) {
      if (s.name == name) takes_value = s.takes_value;
    }
    i += takes_value && eq == std::string::npos ? 2 : 1;
  }
  return argv.size() < i ? argv.size() : i;
}

std::string program_directory(const Arguments& args) {
  if (const auto dir = args.option("dir")) return *dir;
  return default_program_directory();
}

std::string absolute(const std::string& directory) {
  std::array<char, PATH_MAX> buffer{};
  if (::realpath(directory.c_str(), buffer.data()) == nullptr) return directory;
  return buffer.data();
}

// The command line's macro is played one second after the host's first data; the session runs
// until it has ended (or the host never sent anything). The screen is printed then, and the exit
// status is the macro's Exit code.
int run_command_line_macro(NativeSession& native, HeadlessUi& ui, const DriveOptions& drive) {
  app::SessionFrame& frame = native.frame();
  app::SessionMacros& macros = frame.macro_engine();
  const screen::Screen& screen = frame.session().screen;
  using clock_type = std::chrono::steady_clock;
  const auto first_deadline =
      clock_type::now() +
      std::chrono::milliseconds(static_cast<long>(drive.timeout_seconds * 1000)) +
      std::chrono::seconds(1) + EventLoop::kTickCycle * 2;
  auto closed = [&] {
    const auto s = screen.status();
    return (s == screen::Status::NotConnected &&
            !frame.session().connection.reconnect_wait_seconds().has_value()) ||
           s == screen::Status::Rejected;
  };
  native.loop().run(first_deadline, [&] { return macros.played_any() || closed(); });
  if (!macros.played_any()) {
    print_messages(ui.messages, std::cout);
    std::cerr << "pelko start: the host sent nothing to play the macro on\n";
    return kExitConnection;
  }
  native.loop().run(clock_type::time_point::max(), [&] { return !macros.active(); });
  print_screen_report(screen, ui.messages, std::cout);
  return macros.failed() ? kExitFailure : macros.exit_code();
}

}  // namespace

int start_command(const std::vector<std::string>& argv) {
  const std::size_t end = options_end(argv);
  const std::vector<std::string> ours(argv.begin(), argv.begin() + static_cast<long>(end));
  Arguments args;
  std::string error;
  DriveOptions drive;
  if (!parse_arguments(ours, kOptions, args, error) || !parse_drive_options(args, drive, error)) {
    std::cerr << "pelko start: " << error << '\n' << kUsage;
    return kExitUsage;
  }
  std::string words;
  for (std::size_t i = end < argv.size() && argv[end] == "--" ? end + 1 : end; i < argv.size();
       ++i) {
    if (!words.empty()) words += ' ';
    words += argv[i];
  }

  // As pelko32.exe does: the program directory is the current directory, so that session files
  // named without a path are found there.
  const std::string directory = absolute(program_directory(args));
  if (::chdir(directory.c_str()) != 0) {
    std::cerr << "pelko start: cannot use " << directory << ": " << std::strerror(errno) << '\n';
    return kExitFailure;
  }

  HeadlessUi ui;
  const app::CommandLine command_line = app::parse_command_line(words);
  if (command_line.invalid()) {
    ui.message_box(app::option_error_text(command_line.invalid_option), app::kOptionErrorCaption,
                   platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
  }
  // With a macro on the command line the macro drives the session; --stdin then answers its
  // message and edit boxes.
  const bool macro_run = !command_line.slots[app::kMacroSlot].empty();
  TerminalMacroDesktop desktop(drive.from_stdin ? &std::cin : nullptr, std::cout);
  NativeSession native(ui, command_line, directory, SessionLetters::default_directory(),
                       &desktop);
  const app::StartupResult result = native.start(error);
  if (!error.empty()) {
    std::cerr << "pelko start: " << error << '\n';
    return kExitFailure;
  }
  if (result.kind != app::StartupResult::Kind::Running) {
    print_messages(ui.messages, std::cout);
    return result.kind == app::StartupResult::Kind::Quit ? result.exit_code : kExitFailure;
  }

  app::SessionFrame& frame = native.frame();
  std::cout << "session " << native.letter() << ' ' << config::text_of(frame.profile().session_file)
            << '\n'
            << std::flush;
  if (args.option("trace") && !frame.session().trace.start()) {
    std::cerr << "pelko start: " << frame.session().trace.refusal() << '\n';
  }
  // Without a host the host list is offered on the terminal, as pelko32.exe's connect dialog.
  TerminalDialogs dialogs(std::cin, std::cerr, frame, native.ini(), ui);
  // A macro's SendFile and ReceiveFile wait in the session's event loop; a host silent for the
  // timeout during a transfer gets the cancel a user would give it.
  TerminalTransfers transfers(
      frame, native, std::cout,
      std::chrono::milliseconds(static_cast<long>(drive.timeout_seconds * 1000)));
  app::Subsystems subsystems;
  subsystems.dialogs = &dialogs;
  subsystems.transfers = &transfers;
  frame.set_subsystems(subsystems);
  frame.first_paint();
  if (frame.session().screen.status() == screen::Status::Start) {
    print_messages(ui.messages, std::cout);
    std::cerr << "pelko start: no host to connect to: name a session file with a HOSTNAME, "
                 "/H HOST or TN3270://HOST/\n";
    return kExitConnection;
  }
  if (macro_run) return run_command_line_macro(native, ui, drive);
  return drive_session(frame.session(), native.socket(), native.loop(), ui, drive, "start");
}

}  // namespace pelko::posix
