// Random bytes from the host through the receive loop and the negotiation: the first byte picks
// the session's options, the second the chunk sizes, the rest arrives in chunks as a socket would
// deliver it. Nothing may read or write outside the buffers, and the screen must stay in bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "net/connection.h"
#include "reused_screen.h"

namespace {

using namespace pelko;

class ChunkSocket : public platform::OfflineSocket {
 public:
  // As a socket does: what does not fit stays for the next read.
  platform::ReceiveResult receive(std::span<std::uint8_t> into) override {
    if (into.empty()) std::abort();  // the loop must always offer room for a read
    const std::size_t n = std::min(chunk.size(), into.size());
    std::copy(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n), into.begin());
    chunk = chunk.subspan(n);
    return {n, 0};
  }
  int send(std::span<const std::uint8_t>) override { return 0; }
  std::span<const std::uint8_t> chunk;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  platform::ManualClock clock;
  screen::Screen& s = fuzz::reused_screen().fresh();
  s.options.model = screen::terminal_model_from_byte(data[0] % 5);
  datastream::RecordDispatcher d(s, clock);
  ChunkSocket socket;
  net::Trace trace("");  // never started: nothing is written
  net::NullConnectionHooks hooks;
  // New for every input, but not on the stack: its receive buffer alone is 64 KB.
  static std::optional<net::Connection> connection;
  net::Connection& c = connection.emplace(s, d, socket, clock, trace, hooks);
  c.options.host = "10.0.0.1";
  c.options.tn3270e = (data[0] & 0x08) != 0;
  if ((data[0] & 0x10) != 0) c.options.lu_name = "LU01";
  c.options.keep_alive_time = (data[0] & 0x20) != 0 ? 1 : 0;
  c.connect_session(net::ConnectReason::Interactive);
  c.connect_completed(0);

  const std::uint8_t sizes = data[1];
  std::span<const std::uint8_t> rest(data + 2, size - 2);
  std::size_t step = 0;
  while (!rest.empty()) {
    // Small chunks mostly, now and then a full read.
    std::size_t n = ((sizes >> (step % 8)) & 1) != 0 ? net::kReadSize : 1 + (sizes + step) % 13;
    n = std::min(n, rest.size());
    socket.chunk = rest.first(n);
    const auto sent = socket.chunk;
    while (!socket.chunk.empty()) {
      const std::size_t before = socket.chunk.size();
      c.readable();
      if (socket.chunk.size() == before) break;  // not reading any more (timed out, reset)
    }
    rest = rest.subspan(n);
    if (step % 5 == 4) c.tick_cycle();
    if (step % 7 == 6) c.send_record(sent);
    if (!s.ps.geometry.contains(s.ps.cursor) || !s.ps.geometry.contains(s.ps.buffer_address)) {
      std::abort();
    }
    ++step;
  }
  connection.reset();  // before the parts it refers to go
  return 0;
}
