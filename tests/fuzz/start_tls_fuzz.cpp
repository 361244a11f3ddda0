// Random bytes from the host through the START_TLS negotiation and the secure channel: the first
// byte picks the session's options and the certificate's verdict, the second the chunk sizes,
// the rest arrives in chunks. The TLS engine is the test one (a handshake of two bytes, then XOR),
// so the bytes reach the telnet layer before and after the switch. Nothing may read or write
// outside the buffers, no session byte may leave before the certificate is accepted, and a
// refused session must end unconnected.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "net/connection.h"
#include "net/testing/fake_tls.h"
#include "reused_screen.h"

namespace {

using namespace pelko;

class ChunkSocket : public platform::OfflineSocket {
 public:
  platform::ReceiveResult receive(std::span<std::uint8_t> into) override {
    if (into.empty()) std::abort();
    const std::size_t n = std::min(chunk.size(), into.size());
    std::copy(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n), into.begin());
    chunk = chunk.subspan(n);
    return {n, 0};
  }
  int send(std::span<const std::uint8_t> bytes) override {
    sent_bytes += bytes.size();
    return 0;
  }
  std::span<const std::uint8_t> chunk;
  std::size_t sent_bytes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  platform::ManualClock clock;
  screen::Screen& s = fuzz::reused_screen().fresh();
  datastream::RecordDispatcher d(s, clock);
  ChunkSocket socket;
  net::Trace trace("");
  net::NullConnectionHooks hooks;
  net::testing::FakeTlsProvider tls;
  tls.peer.verdict = static_cast<platform::CertificateVerdict>(data[0] % 6);
  static std::optional<net::Connection> connection;
  net::Connection& c = connection.emplace(s, d, socket, clock, trace, hooks);
  c.set_tls_provider(&tls);
  c.options.host = (data[0] & 0x40) != 0 ? "L:10.0.0.1" : "10.0.0.1";
  c.options.tn3270e = (data[0] & 0x08) != 0;
  c.connect_session(net::ConnectReason::Interactive);
  c.connect_completed(0);

  const std::uint8_t sizes = data[1];
  std::span<const std::uint8_t> rest(data + 2, size - 2);
  std::size_t step = 0;
  while (!rest.empty()) {
    std::size_t n = 1 + (sizes + step) % 13;
    n = std::min(n, rest.size());
    socket.chunk = rest.first(n);
    const auto state = c.channel_state();
    const std::size_t sent_before = socket.sent_bytes;
    while (!socket.chunk.empty()) {
      const std::size_t before = socket.chunk.size();
      c.readable();
      if (socket.chunk.size() == before) break;
    }
    // While the handshake runs, only the engine speaks: the test engine says nothing after its
    // hello, so nothing at all may go out.
    if (state == net::ChannelState::Handshaking && c.channel_state() != net::ChannelState::Secure &&
        socket.sent_bytes != sent_before) {
      std::abort();
    }
    // A certificate that was not accepted leaves no session behind.
    if (tls.peer.verdict != platform::CertificateVerdict::Trusted &&
        c.channel_state() == net::ChannelState::Secure) {
      std::abort();
    }
    rest = rest.subspan(n);
    if (step % 5 == 4) c.tick_cycle();
    if (!s.ps.geometry.contains(s.ps.cursor)) std::abort();
    ++step;
  }
  connection.reset();
  return 0;
}
