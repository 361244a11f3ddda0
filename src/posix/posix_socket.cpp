#include "posix/posix_socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pelko::posix {
namespace {

std::string numeric_host(const sockaddr* address, socklen_t length) {
  char text[NI_MAXHOST] = {};
  if (getnameinfo(address, length, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0) return {};
  return text;
}

}  // namespace

PosixSocket::~PosixSocket() { close(); }

// Blocks until the name is resolved, yet returns 0 even on failure: the error travels in lookup_
// and reaches the connection through poll_once().
int PosixSocket::start_lookup(std::string_view host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  const std::string name(host);
  Lookup lookup;
  // getaddrinfo's codes are negative on some systems; the message shows a positive number.
  if (const int e = getaddrinfo(name.c_str(), nullptr, &hints, &result); e != 0) {
    lookup.error = e < 0 ? -e : e;
  } else {
    // Prefer IPv4 when the name has both, as servers on loopback often listen on IPv4 only.
    const addrinfo* pick = result;
    for (const addrinfo* a = result; a != nullptr; a = a->ai_next) {
      if (a->ai_family == AF_INET) {
        pick = a;
        break;
      }
    }
    lookup.address = numeric_host(pick->ai_addr, pick->ai_addrlen);
    // An address that cannot be written as text would otherwise look like a successful lookup with
    // an empty result.
    if (lookup.address.empty()) lookup.error = EAI_FAIL < 0 ? -EAI_FAIL : EAI_FAIL;
    freeaddrinfo(result);
  }
  lookup_ = std::move(lookup);
  return 0;
}

platform::OpenResult PosixSocket::open_and_connect(std::string_view address, int port) {
  close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* result = nullptr;
  const std::string host(address);
  const std::string service = std::to_string(port);
  if (const int e = getaddrinfo(host.c_str(), service.c_str(), &hints, &result); e != 0) {
    return {platform::OpenStep::Connect, e < 0 ? -e : e};
  }
  fd_ = ::socket(result->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    const int e = errno;
    freeaddrinfo(result);
    return {platform::OpenStep::CreateSocket, e};
  }
  const int one = 1;
  setsockopt(fd_, SOL_SOCKET, SO_OOBINLINE, &one, sizeof one);
  // Every record is a whole answer the host waits for (a key, a transfer block): none waits for
  // the acknowledgement of the one before.
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  const int rc = ::connect(fd_, result->ai_addr, result->ai_addrlen);
  const int e = errno;
  freeaddrinfo(result);
  if (rc != 0 && e != EINPROGRESS) return {platform::OpenStep::Connect, e};
  connecting_ = true;
  reading_ = false;
  peer_closed_ = false;
  close_error_ = 0;
  return {};
}

platform::ReceiveResult PosixSocket::receive(std::span<std::uint8_t> into) {
  if (fd_ < 0) return {};
  const ssize_t n = ::recv(fd_, into.data(), into.size(), MSG_DONTWAIT);
  filled_ = n > 0 && static_cast<std::size_t>(n) == into.size();
  if (n > 0) return {static_cast<std::size_t>(n), 0};
  if (n == 0) {
    peer_closed_ = true;
    return {};
  }
  const int e = errno;
  if (e == EAGAIN || e == EWOULDBLOCK || e == EINTR) return {};
  // A reset is the end of the connection, as Windows reports it with the close event.
  if (e == ECONNRESET || e == ENOTCONN || e == EPIPE || e == ETIMEDOUT) {
    peer_closed_ = true;
    close_error_ = e;
    return {};
  }
  return {0, e};
}

namespace {

// Writes from `bytes` what the system takes now, advancing `done`; 0, or the error that broke
// the connection.
int write_some(int fd, std::span<const std::uint8_t> bytes, std::size_t& done) {
  while (done < bytes.size()) {
    const ssize_t n =
        ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) return 0;
    const int e = errno;
    if (e == EINTR) continue;
    // A full system buffer is not an error: the caller sees from `done` how much was left over.
    return e == EAGAIN || e == EWOULDBLOCK ? 0 : e;
  }
  return 0;
}

}  // namespace

int PosixSocket::send(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return ENOTCONN;
  // Behind bytes already waiting, so that the order on the wire stays the order of the calls.
  if (!unsent_.empty()) {
    unsent_.insert(unsent_.end(), bytes.begin(), bytes.end());
    return flush();
  }
  std::size_t done = 0;
  if (const int e = write_some(fd_, bytes, done); e != 0) return e;
  answer_due_ = std::chrono::steady_clock::now() + kAnswerSpin;
  unsent_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(done), bytes.end());
  return 0;
}

int PosixSocket::flush() {
  std::size_t done = 0;
  const int e = write_some(fd_, unsent_, done);
  unsent_.erase(unsent_.begin(), unsent_.begin() + static_cast<std::ptrdiff_t>(done));
  // A broken connection takes nothing more; its close follows as an event.
  if (e != 0) unsent_.clear();
  return e;
}

// Can be called repeatedly, and open_and_connect() begins with it. Kept bytes are dropped unsent,
// but a parked lookup result stays until cancel_lookup() or the next poll_once().
void PosixSocket::close() {
  if (fd_ >= 0) {
    ::shutdown(fd_, SHUT_RD);
    ::close(fd_);
  }
  fd_ = -1;
  unsent_.clear();
  connecting_ = false;
  reading_ = false;
}

platform::LocalHost PosixSocket::local_host() {
  platform::LocalHost local;
  char name[256] = {};
  // The last byte of the buffer is never offered, so a cut-off name still ends in a zero.
  if (gethostname(name, sizeof name - 1) == 0) local.name = name;
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (fd_ >= 0 && getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    local.address = numeric_host(reinterpret_cast<sockaddr*>(&address), length);
  }
  return local;
}

bool PosixSocket::await_answer(pollfd* fds, nfds_t count) {
  if (!answer_due_) return false;
  const auto until = *answer_due_;
  answer_due_.reset();
  int ready = 0;
  // Yielding between polls leaves the processor to whoever else is ready on it (the host
  // itself, when it runs on this machine).
  while ((ready = ::poll(fds, count, 0)) == 0 && std::chrono::steady_clock::now() < until) {
    sched_yield();
  }
  return ready > 0;
}

void PosixSocket::poll_once(net::Connection& connection, std::chrono::milliseconds timeout) {
  if (lookup_) {
    const Lookup lookup = *lookup_;
    lookup_.reset();
    connection.lookup_finished(lookup.error, lookup.address);
    return;
  }
  pollfd fds[2] = {{fd_, 0, 0}, {input_fd_, POLLIN, 0}};
  pollfd& p = fds[0];
  if (fd_ >= 0 && connecting_) p.events = POLLOUT;
  if (fd_ >= 0 && reading_) p.events = unsent_.empty() ? POLLIN : POLLIN | POLLOUT;
  if (p.events == 0) p.fd = -1;  // poll() skips negative descriptors
  if (p.events == 0 && input_fd_ < 0) {
    ::poll(nullptr, 0, static_cast<int>(timeout.count()));
    return;
  }
  const nfds_t watched = input_fd_ >= 0 ? 2 : 1;
  if (!await_answer(fds, watched) &&
      ::poll(fds, watched, static_cast<int>(timeout.count())) <= 0) {
    return;
  }
  if (input_fd_ >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
    input_ready_ = true;
  }
  if (p.revents == 0) return;
  if (connecting_) {
    int error = 0;
    socklen_t length = sizeof error;
    getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length);
    // Nothing more is watched until the connection asks for reads.
    connecting_ = false;
    connection.connect_completed(error);
    return;
  }
  if ((p.revents & POLLOUT) != 0 && !unsent_.empty()) {
    if (const int e = flush(); e != 0) {
      peer_closed_ = true;
      close_error_ = e;
    }
  }
  if ((p.revents & (POLLIN | POLLHUP | POLLERR)) != 0 || peer_closed_) {
    // A read that took all it asked for has, as a rule, left more behind it: that is read at
    // once rather than after another poll(), for a few reads, so that the timers, the deadline
    // and standard input still come round while a host sends without a pause.
    for (int reads = 1;; ++reads) {
      filled_ = false;
      connection.readable();
      // A session that ended or started anew on the way waits for poll() as ever.
      if (!filled_ || peer_closed_ || !reading_ || connecting_ || reads == kReadsPerWake) break;
    }
    if (peer_closed_) {
      peer_closed_ = false;
      reading_ = false;
      connection.closed(close_error_);
    }
  }
}

void EventLoop::step(std::chrono::steady_clock::time_point deadline) {
  using namespace std::chrono;
  const auto now = steady_clock::now();
  if (now >= next_tick_) {
    next_tick_ += kFrameTick;
    frame_.frame_tick();
    return;
  }
  if (timer5_ && now >= *timer5_) {
    timer5_.reset();
    frame_.session().connection.first_record_timer_fired();
    return;
  }
  auto until = std::min(next_tick_, deadline);
  if (timer5_) until = std::min(until, *timer5_);
  const auto wait = std::max(milliseconds(0), duration_cast<milliseconds>(until - now));
  socket_.poll_once(frame_.session().connection, std::min(wait, milliseconds(100)));
  // What the records just handled asked the PC to do.
  frame_.run_posted_work();
}

}  // namespace pelko::posix
