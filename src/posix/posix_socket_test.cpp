#include "posix/posix_socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>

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

  Peer peer;
  net::Trace trace{""};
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

}  // namespace
}  // namespace pelko::posix
