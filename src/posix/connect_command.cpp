// `pelko connect HOST[:PORT]`: connects to a TN3270 or TN3270E host, negotiates, waits until the
// host has restored the keyboard (or the time is up), then prints the screen as `pelko replay`
// does. Exit status 0 when a screen arrived, 3 after a connection error (the message the session
// would have shown is printed), 4 when a TN3270E server rejected the device.
//
// With --send KEYS (as often as wanted) it then types and presses those keys through the
// keyboard path, waiting after every Action key until the host restores the keyboard; --stdin
// takes further KEYS lines from standard input for programs that drive a session. A key that
// meets a locked keyboard or a host that keeps it locked ends the run with status 1.
#include <cmath>
#include <iostream>
#include <string>

#include "app/session.h"
#include "posix/commands.h"
#include "posix/headless_ui.h"
#include "posix/posix_socket.h"
#include "posix/session_driver.h"

namespace pelko::posix {
namespace {

constexpr char kUsage[] =
    "usage: pelko connect HOST[:PORT] [--session FILE] [--model 2|3|4|5] [--user-size ROWSxCOLS] [--tn3270e "
    "[--lu NAME]] [--trace FILE] [--timeout SECONDS] [--send KEYS ...] [--stdin] [--print-each]\n"
    "KEYS: characters to type and {Name} for a key function ({Enter}, {PF3}, {Tab}, {Reset},\n"
    "{Clear}); {{ and }} type a brace.\n";

class CommandLineHooks : public net::NullConnectionHooks {
 public:
  EventLoop* loop = nullptr;
  void start_first_record_timer(int ms) override {
    if (loop != nullptr) loop->start_first_record_timer(ms);
  }
  void kill_first_record_timer() override {
    if (loop != nullptr) loop->kill_first_record_timer();
  }
};

}  // namespace

int connect_command(const std::vector<std::string>& argv) {
  Arguments args;
  std::string error;
  if (!parse_arguments(argv,
                       {{"session"}, {"model"}, {"user-size"}, {"tn3270e", false}, {"lu"},
                        {"trace"}, {"timeout"}, {"send"}, {"stdin", false},
                        {"print-each", false}},
                       args, error) ||
      args.positional.size() != 1) {
    std::cerr << "pelko connect: " << (error.empty() ? "expected one HOST" : error) << '\n'
              << kUsage;
    return kExitUsage;
  }
  if (args.option("lu") && !args.option("tn3270e")) {
    std::cerr << "pelko connect: --lu needs --tn3270e\n" << kUsage;
    return kExitUsage;
  }

  DriveOptions drive;
  if (!parse_drive_options(args, drive, error)) {
    std::cerr << "pelko connect: " << error << '\n' << kUsage;
    return kExitUsage;
  }

  HeadlessUi ui;
  SteadyClock clock;
  PosixSocket socket;
  CommandLineHooks hooks;
  app::Session session({ui, clock, socket, hooks}, args.option("trace").value_or(""));
  screen::Screen& screen = session.screen;
  net::Connection& connection = session.connection;
  // The session file first, so that --model and --user-size can override what it says.
  if (!apply_session_option(args, screen, session.dispatcher.options, ui, error)) {
    std::cerr << "pelko connect: " << error << '\n';
    return kExitFailure;
  }
  if (!apply_model_options(args, screen, error)) {
    std::cerr << "pelko connect: " << error << '\n';
    return kExitUsage;
  }
  if (args.option("trace")) session.trace.start();
  EventLoop loop(socket, connection);
  hooks.loop = &loop;

  connection.options.host = args.positional[0];
  connection.options.tn3270e = args.option("tn3270e").has_value();
  connection.options.lu_name = args.option("lu").value_or("");
  // The countdown runs on the tick cycle; the whole wait is bounded by the timeout as well.
  connection.options.connect_timeout = std::max(
      1, static_cast<int>(std::ceil(drive.timeout_seconds * 1000 / EventLoop::kTickCycle.count())));

  connection.connect_session(net::ConnectReason::Interactive);
  return drive_session(session, socket, loop, ui, drive, "connect");
}

}  // namespace pelko::posix
