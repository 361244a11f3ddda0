#include "posix/transfer_driver.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "transfer/file_transfer.h"

namespace pelko::posix {
namespace {

using clock_type = std::chrono::steady_clock;

// How long a host that answered the command with a screen (an error message) is given to start
// its transfer program after all.
constexpr std::chrono::milliseconds kScreenAnswerGrace{1500};
// How long a host in the middle of its exchange is given to take a cancel.
constexpr std::chrono::seconds kCancelGrace{2};

// The progress line on a terminal, and the end of the transfer as the dialogs learn it.
class ProgressLine final : public transfer::TransferObserver {
 public:
  explicit ProgressLine(bool terminal) : terminal_(terminal) {}
  ~ProgressLine() override {
    if (shown_) std::fputs("\r\033[K", stderr);
  }
  void status_text(std::string_view text) override {
    if (!terminal_ || !text.starts_with(transfer::kProgressPrefix)) return;
    // One line that the byte counts overwrite, at most a few times a second.
    const auto now = clock_type::now();
    if (now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    std::fprintf(stderr, "\r%.*s\033[K", static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
    shown_ = true;
  }
  void close_dialog() override { keyboard_restored = true; }
  bool keyboard_restored = false;

 private:
  bool terminal_;
  bool shown_ = false;
  clock_type::time_point last_{};
};

std::string screen_lines(const screen::Screen& screen) {
  const auto& ps = screen.ps;
  const int rows = ps.geometry.rows;
  const int columns = ps.geometry.columns;
  std::string out;
  for (int r = 0; r < rows; ++r) {
    std::string line;
    for (int c = 0; c < columns; ++c) {
      const auto at = static_cast<std::size_t>(r * columns + c);
      const std::uint8_t ch = ps.planes.character[at];
      line += (ch < 0x20 || ps.planes.field_attribute[at] != 0) ? ' ' : static_cast<char>(ch);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) out += "  " + line + "\n";
  }
  return out;
}

}  // namespace

DrivenTransfer drive_transfer(app::SessionFrame& frame, SessionPump& pump,
                              const transfer::TransferRequest& request,
                              const TransferBounds& bounds) {
  DrivenTransfer result;
  transfer::FileTransfer& transfer = frame.transfer();
  ProgressLine line(::isatty(STDERR_FILENO) != 0);
  transfer::TransferObserver* const previous = transfer.observer;
  transfer.observer = &line;
  struct Restore {
    transfer::FileTransfer& t;
    transfer::TransferObserver* o;
    ~Restore() { t.observer = o; }
  } restore{transfer, previous};

  const auto started = frame.start_transfer(request, false);
  if (!started.ok) {
    result.reason = started.error;
    return result;
  }
  const screen::Screen& screen = frame.session().screen;
  // Waiting goes on while the transfer runs, and for a macro after a confirmed end until the
  // host has restored the keyboard.
  auto waiting = [&] {
    return transfer.running() ||
           (bounds.until_keyboard_restored && transfer.outcome() == transfer::Outcome::Confirmed &&
            !line.keyboard_restored && screen::is_connected(screen.status()));
  };
  result.end = DrivenTransfer::End::Ended;
  const auto begun = clock_type::now();
  while (waiting()) {
    const auto now = clock_type::now();
    const bool quiet =
        bounds.quiet_limit && now - std::max(pump.last_arrival(), begun) > *bounds.quiet_limit;
    // A confirmed transfer whose host restores no keyboard is done all the same.
    if ((quiet || (bounds.deadline && now >= *bounds.deadline)) && !transfer.running()) break;
    if (bounds.deadline && now >= *bounds.deadline) {
      result.end = DrivenTransfer::End::TimedOut;
      result.reason = "the transfer did not end within the timeout";
      break;
    }
    if (quiet) {
      result.end = DrivenTransfer::End::TimedOut;
      char text[64];
      std::snprintf(text, sizeof text, "the host sent nothing for %g seconds",
                    static_cast<double>(bounds.quiet_limit->count()) / 1000);
      result.reason = text;
      break;
    }
    auto until = now + std::chrono::milliseconds(200);
    if (bounds.deadline) until = std::min(until, *bounds.deadline);
    pump.run_until(until, [&] { return !waiting(); });
    if (!transfer.running()) continue;
    // A host that answered the command with a screen and then fell quiet has not started its
    // transfer program: the command failed there (the screen says why).
    if (screen.status() == screen::Status::TrReady && transfer.host_answered_with_screen() &&
        clock_type::now() - pump.last_arrival() > kScreenAnswerGrace) {
      result.end = DrivenTransfer::End::ScreenAnswer;
      result.reason = "the host answered with a screen instead of starting the transfer:\n" +
                      screen_lines(screen);
      break;
    }
  }
  if (transfer.running()) {
    // The log says why a transfer that nobody cancelled by hand was cancelled.
    std::string why = result.reason.substr(0, result.reason.find_first_of(":\n"));
    if (!why.empty() && why[0] >= 'a' && why[0] <= 'z') why[0] = static_cast<char>(why[0] - 32);
    transfer.log.append(why);
    transfer.cancel();
    pump.run_until(clock_type::now() + kCancelGrace, [&] { return !transfer.running(); });
    transfer.cancel();
  }
  return result;
}

}  // namespace pelko::posix
