// The host connection's socket on POSIX systems: a non-blocking TCP socket (IPv4 or IPv6) and a
// poll() loop that turns its readiness into the connection's events, with the tick cycle of the
// frame timer. Host names are resolved with getaddrinfo before the loop runs again, so the core
// sees the lookup finish as a later event, as it would on Windows. Sends never wait: what the
// system cannot take at once is kept and written whenever poll() finds the socket writable.
#pragma once

#include <poll.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/session_frame.h"
#include "net/connection.h"
#include "platform/clock.h"
#include "platform/socket.h"

namespace pelko::posix {

// Milliseconds of a monotonic clock, for send and response times.
class SteadyClock : public platform::Clock {
 public:
  std::uint32_t now_ms() override {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
};

class PosixSocket : public platform::Socket {
 public:
  ~PosixSocket() override;

  int start_library() override { return 0; }
  void cleanup_library() override { close(); }
  int start_lookup(std::string_view host) override;
  void cancel_lookup() override { lookup_.reset(); }
  platform::OpenResult open_and_connect(std::string_view address, int port) override;
  void watch_reads() override { reading_ = true; }
  platform::ReceiveResult receive(std::span<std::uint8_t> into) override;
  int send(std::span<const std::uint8_t> bytes) override;
  std::size_t unsent() const override { return unsent_.size(); }
  void close() override;
  std::uint32_t handle_value() const override { return static_cast<std::uint32_t>(fd_); }
  platform::LocalHost local_host() override;

  // Waits at most `timeout` for the socket and delivers what happened to the connection: a
  // finished lookup, the connect notification, readable data, the close.
  void poll_once(net::Connection& connection, std::chrono::milliseconds timeout);

  // A descriptor (standard input) watched beside the socket, so that a caller can wait for its
  // input while the connection goes on: poll_once only notes that it has become readable and
  // leaves the reading to the caller. -1 watches nothing.
  void watch_input(int fd) {
    input_fd_ = fd;
    input_ready_ = false;
  }
  bool input_ready() const { return input_ready_; }

 private:
  struct Lookup {
    int error = 0;
    std::string address;
  };
  // Writes what send() kept, as far as the system takes it; 0 or the error that broke the
  // connection.
  int flush();
  // Right after a send the host's answer (the next screen, the next transfer block) is often
  // only microseconds away: sleeping in poll() and being woken costs more than the answer takes.
  // So for a short while after a send the descriptors are polled without sleeping; true when
  // one became ready in that time, with its events in `fds`.
  bool await_answer(pollfd* fds, nfds_t count);
  static constexpr std::chrono::microseconds kAnswerSpin{200};
  // Reads in a row, each of them full, before poll() is asked again.
  static constexpr int kReadsPerWake = 8;

  int fd_ = -1;
  // Bytes the system could not take yet, written when poll() says the socket is writable.
  std::vector<std::uint8_t> unsent_;
  bool connecting_ = false;
  bool reading_ = false;
  bool peer_closed_ = false;
  // The last read filled all the room it was given.
  bool filled_ = false;
  int close_error_ = 0;
  std::optional<Lookup> lookup_;
  // Until when await_answer() polls without sleeping, set by each send.
  std::optional<std::chrono::steady_clock::time_point> answer_due_;
  int input_fd_ = -1;
  bool input_ready_ = false;
};

// A loop that runs the session until `done` says so or the deadline passes, with the frame timer
// every 166 ms and timer 5 one second after it was asked for.
class EventLoop {
 public:
  EventLoop(PosixSocket& socket, app::SessionFrame& frame) : socket_(socket), frame_(frame) {}

  template <typename Done>
  void run(std::chrono::steady_clock::time_point deadline, Done done);

  void start_first_record_timer(int ms) {
    timer5_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  }
  void kill_first_record_timer() { timer5_.reset(); }

  // The frame timer, and the tick cycle of the connection's countdown and keep-alive that every
  // fourth frame tick runs.
  static constexpr std::chrono::milliseconds kFrameTick{app::kFrameTimerMs};
  static constexpr std::chrono::milliseconds kTickCycle{4 * app::kFrameTimerMs};

 private:
  void step(std::chrono::steady_clock::time_point deadline);

  PosixSocket& socket_;
  app::SessionFrame& frame_;
  std::chrono::steady_clock::time_point next_tick_ =
      std::chrono::steady_clock::now() + kFrameTick;
  std::optional<std::chrono::steady_clock::time_point> timer5_;
};

template <typename Done>
void EventLoop::run(std::chrono::steady_clock::time_point deadline, Done done) {
  while (!done() && std::chrono::steady_clock::now() < deadline) step(deadline);
}

}  // namespace pelko::posix
