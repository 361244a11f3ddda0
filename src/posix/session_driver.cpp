#include "posix/session_driver.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>

#include "intl/country_tables.h"
#include "keyboard/key_script.h"
#include "keyboard/keyboard_input.h"
#include "posix/commands.h"

namespace pelko::posix {
namespace {

enum class KeysResult { Done, Refused, NotRestored, Disconnected };

int exit_status_of(KeysResult r) {
  switch (r) {
    case KeysResult::Done: return kExitOk;
    case KeysResult::Refused: return kExitFailure;
    case KeysResult::NotRestored: return kExitStillLocked;
    case KeysResult::Disconnected: return kExitConnection;
  }
  return kExitFailure;
}

// Runs the keys of one script through the keyboard path and the event loop.
class KeyRunner {
 public:
  KeyRunner(app::Session& session, const HostSocket& socket, EventLoop& loop,
            const DriveOptions& options)
      : session_(session),
        socket_(socket),
        loop_(loop),
        timeout_(std::chrono::milliseconds(static_cast<long>(options.timeout_seconds * 1000))),
        settle_(options.settle),
        translator_(table_, country_),
        input_(session.screen, session.keys, translator_, table_, macros_, window_) {
    input_.set_initialised();
  }

  KeysResult run(const std::vector<keyboard::KeyWord>& keys, std::string& error) {
    screen::Screen& screen = session_.screen;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const keyboard::KeyWord key = keys[i];
      const auto status = screen.status();
      if (status == screen::Status::NotConnected || status == screen::Status::Rejected) {
        error = "the connection is closed";
        return KeysResult::Disconnected;
      }
      // A keyboard would drop the key (or queue it with type-ahead); a script that goes on
      // regardless would type into the wrong screen.
      if (!key.immediate() && status != screen::Status::Unlocked) {
        error = "key " + std::to_string(i + 1) + " met a locked keyboard (" +
                std::string(screen::status_name(status)) + "); {Reset} unlocks it";
        return KeysResult::Refused;
      }
      input_.run(key);
      if (key.is_action() && !wait_for_restore()) {
        if (screen.status() == screen::Status::NotConnected ||
            screen.status() == screen::Status::Rejected) {
          error = "the connection was closed";
          return KeysResult::Disconnected;
        }
        error = "the host did not restore the keyboard within the timeout";
        return KeysResult::NotRestored;
      }
    }
    return KeysResult::Done;
  }

  // A host often follows the screen that unlocks the keyboard with more records at once: the
  // screen is complete once the host has been quiet for the settle time since its last data.
  // Every arrival moves the end of the wait; nothing waits longer than that.
  void settle() {
    const auto& screen = session_.screen;
    auto closed = [&] {
      const auto s = screen.status();
      return s == screen::Status::NotConnected || s == screen::Status::Rejected;
    };
    if (screen.status() != screen::Status::Unlocked) return;
    for (;;) {
      const auto quiet_from = socket_.last_arrival() + settle_;
      if (closed() || std::chrono::steady_clock::now() >= quiet_from) return;
      loop_.run(quiet_from, closed);
    }
  }

 private:
  bool wait_for_restore() {
    const auto& screen = session_.screen;
    loop_.run(std::chrono::steady_clock::now() + timeout_, [&] {
      const auto s = screen.status();
      return s == screen::Status::Unlocked || s == screen::Status::NotConnected ||
             s == screen::Status::Rejected;
    });
    return screen.status() == screen::Status::Unlocked;
  }

  app::Session& session_;
  const HostSocket& socket_;
  EventLoop& loop_;
  std::chrono::milliseconds timeout_;
  std::chrono::milliseconds settle_;
  // The keyboard path with an empty keyboard table: the words come ready-made.
  keyboard::KeyboardTable table_;
  intl::CountryTables country_;
  keyboard::KeyTranslator translator_;
  keyboard::NullEventMacros macros_;
  keyboard::NullKeyboardWindow window_;
  keyboard::KeyboardInput input_;
};

// Lines of standard input, read while the connection goes on: a host that writes while the
// driving program thinks (a Read Modified after a burst of screens) is answered at once.
class StdinLines {
 public:
  StdinLines(PosixSocket& socket, EventLoop& loop, const screen::Screen& screen)
      : socket_(socket), loop_(loop), screen_(screen) {}

  // False at the end of the input or when the connection has closed.
  bool next(std::string& line) {
    for (;;) {
      if (const auto nl = buffer_.find('\n'); nl != std::string::npos) {
        line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return true;
      }
      if (end_) {
        if (buffer_.empty()) return false;
        line = std::move(buffer_);
        buffer_.clear();
        return true;
      }
      socket_.watch_input(STDIN_FILENO);
      while (!socket_.input_ready()) {
        const auto s = screen_.status();
        if (s == screen::Status::NotConnected || s == screen::Status::Rejected) return false;
        loop_.run(std::chrono::steady_clock::now() + std::chrono::seconds(1),
                  [&] { return socket_.input_ready() || screen_.status() != s; });
      }
      socket_.watch_input(-1);
      char chunk[65536];
      const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
      if (n > 0) {
        buffer_.append(chunk, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        end_ = true;
      }
    }
  }

 private:
  PosixSocket& socket_;
  EventLoop& loop_;
  const screen::Screen& screen_;
  std::string buffer_;
  bool end_ = false;
};

}  // namespace

bool parse_drive_options(const Arguments& args, DriveOptions& out, std::string& error) {
  if (const auto t = args.option("timeout")) {
    char* end = nullptr;
    out.timeout_seconds = std::strtod(t->c_str(), &end);
    if (end == t->c_str() || *end != 0 || !(out.timeout_seconds > 0) ||
        out.timeout_seconds > 3600) {
      error = "--timeout must be a number of seconds up to 3600";
      return false;
    }
  }
  if (const auto t = args.option("settle")) {
    char* end = nullptr;
    const long ms = std::strtol(t->c_str(), &end, 10);
    if (end == t->c_str() || *end != 0 || ms < 0 || ms > kLongestSettle.count()) {
      error = "--settle must be a number of milliseconds up to " +
              std::to_string(kLongestSettle.count());
      return false;
    }
    out.settle = std::chrono::milliseconds(ms);
  }
  for (auto [it, end] = args.options.equal_range("send"); it != end; ++it) {
    auto script = keyboard::parse_key_script(it->second);
    if (!script.error.empty()) {
      error = "--send " + std::to_string(out.scripts.size() + 1) + ": " + script.error;
      return false;
    }
    out.scripts.push_back(std::move(script.keys));
  }
  out.from_stdin = args.option("stdin").has_value();
  out.print_each = args.option("print-each").has_value();
  return true;
}

int drive_session(app::Session& session, HostSocket& socket, EventLoop& loop, HeadlessUi& ui,
                  const DriveOptions& options, std::string_view command,
                  std::size_t messages_shown) {
  screen::Screen& screen = session.screen;
  using clock_type = std::chrono::steady_clock;
  // One tick cycle of grace, so that the countdown, not the deadline, ends a connect that hangs.
  const auto deadline =
      clock_type::now() +
      std::chrono::milliseconds(static_cast<long>(options.timeout_seconds * 1000)) +
      EventLoop::kTickCycle * 2;
  // A session that lost its host while an automatic reconnect waits is not finished: the user
  // asked for reconnects, so the timeout, not the first close, decides.
  auto finished = [&] {
    const auto s = screen.status();
    if (s == screen::Status::NotConnected) {
      return !session.connection.reconnect_wait_seconds().has_value();
    }
    return s == screen::Status::Unlocked || s == screen::Status::Rejected;
  };
  loop.run(deadline, finished);

  const auto& scripts = options.scripts;
  const bool from_stdin = options.from_stdin;
  const bool print_each = options.print_each;
  KeyRunner runner(session, socket, loop, options);
  auto print = [&] {
    runner.settle();
    const std::vector<ShownMessage> fresh(ui.messages.begin() + static_cast<long>(messages_shown),
                                          ui.messages.end());
    messages_shown = ui.messages.size();
    print_screen_report(screen, fresh, std::cout);
  };
  auto connected = [&] {
    const auto s = screen.status();
    return s != screen::Status::Rejected && s != screen::Status::NotConnected &&
           s != screen::Status::Start && s != screen::Status::Connecting;
  };

  int exit_status = kExitOk;
  bool printed_last = false;
  bool disconnected = !connected();
  // The scripts were written for the first screen; a host that never unlocked the keyboard has
  // not sent it.
  const bool first_screen_locked = !disconnected && screen.status() != screen::Status::Unlocked;
  if (first_screen_locked) {
    std::cerr << "pelko " << command
              << ": the host did not restore the keyboard within the timeout\n";
    exit_status = kExitStillLocked;
  }
  // Keys wait for the first screen to be complete, as a person would.
  if (!disconnected && !first_screen_locked && (!scripts.empty() || from_stdin)) runner.settle();
  for (std::size_t n = 0; n < scripts.size() && !disconnected && !first_screen_locked; ++n) {
    std::string why;
    const KeysResult r = runner.run(scripts[n], why);
    if (r != KeysResult::Done) {
      std::cerr << "pelko " << command << ": --send " << n + 1 << ": " << why << '\n';
      exit_status = exit_status_of(r);
      disconnected = r == KeysResult::Disconnected;
      break;
    }
    if (print_each && n + 1 < scripts.size()) {
      print();
      std::cout << '\n';
    }
  }

  // One line per script, answered with "ok" or "error TEXT" once it has run, so that a driving
  // program knows when to send the next one.
  if (from_stdin && exit_status == kExitOk && !disconnected) {
    if (print_each && !scripts.empty()) {
      print();
      std::cout << '\n';
    }
    std::cout << "ok\n" << std::flush;
    StdinLines input(socket, loop, screen);
    std::string line;
    while (input.next(line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const auto script = keyboard::parse_key_script(line);
      if (!script.error.empty()) {
        std::cout << "error " << script.error << '\n' << std::flush;
        continue;
      }
      std::string why;
      const KeysResult r = runner.run(script.keys, why);
      if (print_each) {
        print();
        std::cout << '\n';
      }
      if (r == KeysResult::Done) {
        std::cout << "ok\n" << std::flush;
        continue;
      }
      std::cout << "error " << why << '\n' << std::flush;
      exit_status = exit_status_of(r);
      if (r == KeysResult::Disconnected) break;
    }
    printed_last = print_each;
  }

  if (!printed_last) print();
  switch (screen.status()) {
    case screen::Status::Rejected:
      return kExitRejected;
    case screen::Status::NotConnected:
    case screen::Status::Start:
    case screen::Status::Connecting:
      return kExitConnection;
    default:
      return exit_status;
  }
}

}  // namespace pelko::posix
