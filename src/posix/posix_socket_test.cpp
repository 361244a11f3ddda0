#include "posix/posix_socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "net/testing/connection_fixture.h"

namespace pelko::posix {
namespace {

using net::testing::ByteVector;

// The host end: a listening socket on 127.0.0.1 whose accepted connection reads only when told.
class Peer {
 public:
  Peer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::listen(listener_, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  ~Peer() {
    if (connection_ >= 0) ::close(connection_);
    ::close(listener_);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  bool accept_connection() {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1) return false;
    connection_ = ::accept(listener_, nullptr, nullptr);
    return connection_ >= 0;
  }
  // Sends what the system takes at once; how much that was.
  std::size_t send_available(const ByteVector& bytes) {
    const ssize_t n = ::send(connection_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }
  // What has arrived, without waiting.
  ByteVector receive_available() {
    ByteVector out(65536);
    const ssize_t n = ::recv(connection_, out.data(), out.size(), MSG_DONTWAIT);
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
  }

  int port = 0;

 private:
  int listener_ = -1;
  int connection_ = -1;
};

class PosixSocketTest : public ::testing::Test {
 protected:
  PosixSocketTest() {
    c.options.host = "127.0.0.1";
    c.options.port = peer.port;
  }

  // Runs the socket's events until the condition holds; false after a few seconds.
  bool poll_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      socket.poll_once(c, std::chrono::milliseconds(20));
    }
    return true;
  }

  // The sizes of the reads the connection made, from its trace.
  std::vector<std::size_t> reads() {
    std::ifstream f(trace_path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    net::TraceFile file;
    std::string error;
    EXPECT_TRUE(net::parse_trace(ss.str(), file, error)) << error;
    std::vector<std::size_t> out;
    for (const auto& r : file.records) {
      if (r.type == static_cast<std::uint8_t>(net::TraceType::Raw)) out.push_back(r.data.size());
    }
    return out;
  }

  Peer peer;
  std::filesystem::path trace_path =
      std::filesystem::temp_directory_path() /
      ("pelko_posix_socket_" + std::to_string(::getpid()) + "_" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".trc");
  net::Trace trace{trace_path.string()};
  platform::testing::RecordingUi ui;
  platform::ManualClock clock;
  screen::Screen s{ui};
  datastream::RecordDispatcher d{s, clock};
  net::testing::RecordingHooks hooks;
  PosixSocket socket;
  net::Connection c{s, d, socket, clock, trace, hooks};
};

TEST_F(PosixSocketTest, SendsNeverWaitAndWhatWaitsGoesOutInOrder) {
  c.connect_session(net::ConnectReason::Interactive);
  ASSERT_TRUE(poll_until([&] { return c.connected(); }));
  ASSERT_TRUE(peer.accept_connection());
  // More than the system buffers hold while the peer reads nothing: the rest is kept.
  ByteVector sent;
  for (int i = 0; socket.unsent() == 0 && i < 4096; ++i) {
    ByteVector block(4096);
    for (std::size_t j = 0; j < block.size(); ++j) {
      block[j] = static_cast<std::uint8_t>((sent.size() + j) % 251);
    }
    ASSERT_EQ(socket.send(block), 0);
    sent.insert(sent.end(), block.begin(), block.end());
  }
  ASSERT_GT(socket.unsent(), 0u);
  // The peer reads; the event loop hands the system what was kept, in order.
  ByteVector got;
  ASSERT_TRUE(poll_until([&] {
    const ByteVector more = peer.receive_available();
    got.insert(got.end(), more.begin(), more.end());
    return got.size() >= sent.size();
  }));
  EXPECT_EQ(socket.unsent(), 0u);
  EXPECT_TRUE(got == sent) << got.size() << " bytes arrived of " << sent.size();
}

// A host that sends without a pause: each wake-up reads on while the reads come back full, which
// saves a poll() for each of them, but only for a few, so that the timers and the deadline still
// come round; everything arrives.
TEST_F(PosixSocketTest, FullReadsAreFollowedAtOnceButOnlyForAFew) {
  c.connect_session(net::ConnectReason::Interactive);
  ASSERT_TRUE(poll_until([&] { return c.connected(); }));
  ASSERT_TRUE(peer.accept_connection());
  ASSERT_TRUE(trace.start());
  const std::size_t sent = peer.send_available(ByteVector(40 * net::kReadSize, 0x41));
  ASSERT_GT(sent, 4 * net::kReadSize);
  // Several reads' worth has arrived at this end before the first wake-up (the rest waits in the
  // system's buffers).
  const int fd = static_cast<int>(socket.handle_value());
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int waiting = 0;
  while (::ioctl(fd, FIONREAD, &waiting) == 0 &&
         static_cast<std::size_t>(waiting) < 12 * net::kReadSize &&
         std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 10);
  }
  ASSERT_GE(static_cast<std::size_t>(waiting), 12 * net::kReadSize);

  socket.poll_once(c, std::chrono::milliseconds(1000));
  const auto first = reads();
  EXPECT_GT(first.size(), 1u);
  EXPECT_LT(first.size() * net::kReadSize, static_cast<std::size_t>(waiting));
  ASSERT_TRUE(poll_until([&] {
    std::size_t got = 0;
    for (const std::size_t n : reads()) got += n;
    return got >= sent;
  }));
  std::filesystem::remove(trace_path);
}

}  // namespace
}  // namespace pelko::posix
