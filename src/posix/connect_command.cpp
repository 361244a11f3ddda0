// `pelko connect HOST[:PORT]`: connects to a TN3270 or TN3270E host, negotiates, waits until the
// host has restored the keyboard (or the time is up), then prints the screen as `pelko replay`
// does. Exit status 0 when a screen arrived, 3 after a connection error (the message the session
// would have shown is printed), 4 when a TN3270E server rejected the device.
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "app/session.h"
#include "posix/commands.h"
#include "posix/headless_ui.h"
#include "posix/posix_socket.h"

namespace pelko::posix {
namespace {

constexpr char kUsage[] =
    "usage: pelko connect HOST[:PORT] [--session FILE] [--model 2|3|4|5] [--user-size ROWSxCOLS] [--tn3270e "
    "[--lu NAME]] [--trace FILE] [--timeout SECONDS]\n";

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
                        {"trace"}, {"timeout"}},
                       args, error) ||
      args.positional.size() != 1) {
    std::cerr << "pelko connect: " << (error.empty() ? "expected one HOST" : error) << '\n'
              << kUsage;
    return kExitUsage;
  }
  double timeout_seconds = 10;
  if (const auto t = args.option("timeout")) {
    char* end = nullptr;
    timeout_seconds = std::strtod(t->c_str(), &end);
    if (end == t->c_str() || *end != 0 || !(timeout_seconds > 0) || timeout_seconds > 3600) {
      std::cerr << "pelko connect: --timeout must be a number of seconds up to 3600\n" << kUsage;
      return kExitUsage;
    }
  }
  if (args.option("lu") && !args.option("tn3270e")) {
    std::cerr << "pelko connect: --lu needs --tn3270e\n" << kUsage;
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
      1, static_cast<int>(std::ceil(timeout_seconds * 1000 / EventLoop::kTickCycle.count())));

  using clock_type = std::chrono::steady_clock;
  // One tick cycle of grace, so that the countdown, not the deadline, ends a connect that hangs.
  const auto deadline = clock_type::now() +
                        std::chrono::milliseconds(static_cast<long>(timeout_seconds * 1000)) +
                        EventLoop::kTickCycle * 2;
  connection.connect_session(net::ConnectReason::Interactive);

  auto finished = [&] {
    const auto s = screen.status();
    return s == screen::Status::Unlocked || s == screen::Status::Rejected ||
           s == screen::Status::NotConnected;
  };
  loop.run(deadline, finished);
  // A host often follows the screen that unlocks the keyboard with more records at once: take
  // what arrives until the line has been quiet for a moment.
  if (screen.status() == screen::Status::Unlocked) {
    loop.run(std::min(deadline, clock_type::now() + std::chrono::milliseconds(300)),
             [] { return false; });
  }

  print_screen_report(screen, ui.messages, std::cout);
  switch (screen.status()) {
    case screen::Status::Rejected:
      return kExitRejected;
    case screen::Status::NotConnected:
    case screen::Status::Start:
    case screen::Status::Connecting:
      return kExitConnection;
    default:
      return kExitOk;
  }
}

}  // namespace pelko::posix
