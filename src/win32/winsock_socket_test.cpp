#include "win32/winsock_socket.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "net/testing/connection_fixture.h"

namespace pelko::win32 {
namespace {

using net::testing::ByteVector;
using net::testing::operator+;

// The session's window stands in as a message-only window: the notifications are posted to it
// and the test pumps them into handle_message as the main window's procedure would.
struct MessageWindow {
  MessageWindow()
      : handle(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                               nullptr)) {}
  ~MessageWindow() {
    if (handle != nullptr) DestroyWindow(handle);
  }
  HWND handle;
};

// The host end: a blocking Winsock socket on 127.0.0.1, never waited on without a timeout.
class Peer {
 public:
  Peer() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    listen(listener_, 1);
    int length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  ~Peer() {
    close_connection();
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
    WSACleanup();
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // A port on which nothing listens any more: connects to it are refused.
  void stop_listening() {
    closesocket(listener_);
    listener_ = INVALID_SOCKET;
  }
  bool accept_connection() {
    if (!ready(listener_)) return false;
    connection_ = accept(listener_, nullptr, nullptr);
    return connection_ != INVALID_SOCKET;
  }
  void send_bytes(const ByteVector& bytes) {
    ::send(connection_, reinterpret_cast<const char*>(bytes.data()),
           static_cast<int>(bytes.size()), 0);
  }
  bool readable() { return ready(connection_, 0); }
  ByteVector receive_bytes(std::size_t at_most = 256) {
    ByteVector out(at_most);
    const int n = recv(connection_, reinterpret_cast<char*>(out.data()),
                       static_cast<int>(out.size()), 0);
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
  }
  void close_connection() {
    if (connection_ != INVALID_SOCKET) closesocket(connection_);
    connection_ = INVALID_SOCKET;
  }

  int port = 0;

 private:
  static bool ready(SOCKET s, long seconds = 5) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval wait{seconds, 0};
    return select(0, &set, nullptr, nullptr, &wait) == 1;
  }

  SOCKET listener_ = INVALID_SOCKET;
  SOCKET connection_ = INVALID_SOCKET;
};

class WinsockSocketTest : public ::testing::Test {
 protected:
  WinsockSocketTest() {
    c.options.port = peer.port;
    c.options.connect_timeout = 30;
  }
  ~WinsockSocketTest() override { std::filesystem::remove(trace_path); }

  struct Notification {
    UINT message;
    int error;
  };

  // Delivers the window's messages until the condition holds; false after a few seconds.
  bool pump_until(const std::function<bool()>& done) {
    const ULONGLONG deadline = GetTickCount64() + 10000;
    while (!done()) {
      MSG m;
      while (PeekMessageW(&m, window.handle, 0, 0, PM_REMOVE)) {
        if (m.message >= kConnectMessage && m.message <= kLookupMessage) {
          const int error = m.message == kLookupMessage ? WSAGETASYNCERROR(m.lParam)
                                                        : WSAGETSELECTERROR(m.lParam);
          seen.push_back({m.message, error});
        }
        if (!socket.handle_message(m.message, m.wParam, m.lParam, c)) DispatchMessageW(&m);
      }
      if (done()) break;
      if (GetTickCount64() > deadline) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
  }
  bool saw(UINT message) const {
    for (const auto& n : seen) {
      if (n.message == message) return true;
    }
    return false;
  }

  Peer peer;
  MessageWindow window;
  std::filesystem::path trace_path = std::filesystem::temp_directory_path() /
                                     ("pelko_winsock_" +
                                      std::string(::testing::UnitTest::GetInstance()
                                                      ->current_test_info()
                                                      ->name()) +
                                      ".trc");
  net::Trace trace{trace_path.string(), [] { return std::string("12:34:56"); }};
  platform::testing::RecordingUi ui;
  platform::ManualClock clock;
  screen::Screen s{ui};
  datastream::RecordDispatcher d{s, clock};
  net::testing::RecordingHooks hooks;
  WinsockSocket socket{window.handle};
  net::Connection c{s, d, socket, clock, trace, hooks};
  std::vector<Notification> seen;
};

TEST_F(WinsockSocketTest, ANamedHostIsLookedUpConnectedReadAndClosed) {
  ASSERT_NE(window.handle, nullptr);
  c.options.host = "localhost";
  c.connect_session(net::ConnectReason::Interactive);
  ASSERT_TRUE(ui.messages.empty()) << ui.messages[0].text;
  ASSERT_TRUE(pump_until([&] { return c.connected(); }));
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0].message, kLookupMessage);
  EXPECT_EQ(seen[0].error, 0);
  EXPECT_EQ(seen[1].message, kConnectMessage);
  EXPECT_EQ(seen[1].error, 0);
  EXPECT_EQ(c.host_address(), "127.0.0.1");
  EXPECT_EQ(c.local_host().address, "127.0.0.1");
  EXPECT_FALSE(c.local_host().name.empty());
  ASSERT_TRUE(peer.accept_connection());

  // A notification for some other socket changes nothing, and other messages are not ours.
  EXPECT_TRUE(socket.handle_message(kSocketMessage, socket.handle_value() + 4,
                                    WSAMAKESELECTREPLY(FD_CLOSE, 0), c));
  EXPECT_TRUE(c.connected());
  EXPECT_FALSE(socket.handle_message(WM_USER + 1, 0, 0, c));

  // DO TERMINAL-TYPE arrives as a readable event, and the answer goes back on the same socket.
  peer.send_bytes({0xFF, 0xFD, 0x18});
  ASSERT_TRUE(pump_until([&] { return peer.readable(); }));
  EXPECT_EQ(peer.receive_bytes(), (ByteVector{0xFF, 0xFB, 0x18}));
  EXPECT_EQ(s.status(), screen::Status::Connected);

  const auto profile_saves = hooks.profile_saves;
  peer.close_connection();
  ASSERT_TRUE(pump_until([&] { return !c.connected(); }));
  EXPECT_EQ(seen.back().message, kSocketMessage);
  EXPECT_EQ(seen.back().error, 0);
  EXPECT_EQ(s.status(), screen::Status::NotConnected);
  EXPECT_EQ(hooks.profile_saves, profile_saves + 1);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(WinsockSocketTest, ALargeChunkIsReadInFullOverSeveralReadableEvents) {
  c.options.host = "127.0.0.1";
  c.connect_session(net::ConnectReason::Interactive);
  ASSERT_TRUE(pump_until([&] { return c.connected(); }));
  EXPECT_FALSE(saw(kLookupMessage)) << "a dotted address needs no lookup";
  ASSERT_TRUE(peer.accept_connection());
  // More than one read of the receive loop: a 3270 Write of 20000 characters, then a telnet
  // command after it whose answer shows that everything before it was consumed.
  ByteVector record{0xF1, 0xC2};
  record.resize(2 + 20000, 0xC1);
  peer.send_bytes(net::testing::plain_negotiation());
  ASSERT_TRUE(pump_until([&] { return peer.readable(); }));
  peer.receive_bytes();
  peer.send_bytes(record + ByteVector{0xFF, 0xEF} + ByteVector{0xFF, 0xFD, 0x18});
  ByteVector answer;
  ASSERT_TRUE(pump_until([&] {
    if (peer.readable()) answer = answer + peer.receive_bytes();
    return answer.size() >= 3;
  }));
  EXPECT_EQ(answer, (ByteVector{0xFF, 0xFB, 0x18}));
  EXPECT_EQ(s.ps.planes.character[0], 'A');  // host 0xC1 as the PC sees it
}

TEST_F(WinsockSocketTest, SendsNeverWaitAndWhatWaitsGoesOutInOrder) {
  c.options.host = "127.0.0.1";
  c.connect_session(net::ConnectReason::Interactive);
  ASSERT_TRUE(pump_until([&] { return c.connected(); }));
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
  // The peer reads; FD_WRITE hands the system what was kept, in order.
  ByteVector got;
  ASSERT_TRUE(pump_until([&] {
    while (got.size() < sent.size() && peer.readable()) {
      const ByteVector more = peer.receive_bytes(65536);
      got.insert(got.end(), more.begin(), more.end());
    }
    return got.size() >= sent.size();
  }));
  EXPECT_EQ(socket.unsent(), 0u);
  EXPECT_TRUE(got == sent) << got.size() << " bytes arrived of " << sent.size();
}

TEST_F(WinsockSocketTest, LookupAndConnectFailuresArriveWithTheirCodes) {
  // An unknown name: the lookup message carries the error and the session shows it.
  c.options.host = "no-such-host.invalid";
  c.connect_session(net::ConnectReason::Interactive);
  ASSERT_TRUE(pump_until([&] { return saw(kLookupMessage); }));
  EXPECT_NE(seen[0].error, 0);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text.rfind("Error connecting to host, code=" +
                                          std::to_string(seen[0].error) + "\n",
                                      0),
            0u)
      << ui.messages[0].text;
  EXPECT_EQ(s.status(), screen::Status::NotConnected);

  // A refused connect: the notification carries 10061 and the attempt stays open for the
  // countdown to end, as a connect that failed late does.
  seen.clear();
  peer.stop_listening();
  c.options.host = "127.0.0.1";
  c.connect_session(net::ConnectReason::Interactive);
  ASSERT_TRUE(pump_until([&] { return saw(kConnectMessage); }));
  EXPECT_EQ(seen[0].error, WSAECONNREFUSED);
  EXPECT_FALSE(c.connected());
  EXPECT_EQ(s.status(), screen::Status::Connecting);
}

}  // namespace
}  // namespace pelko::win32
