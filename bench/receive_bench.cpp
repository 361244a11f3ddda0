// Host screens per second through the whole receive path of a session (socket reads of the usual
// size, the telnet scan, the record dispatcher, the repaint of the changed rows), with the kind
// of stream the demo host's benchmark mode sends: full formatted screens back to back, each row
// a field, the keyboard locked.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "datastream/testing/record_builder.h"
#include "net/connection.h"

namespace {

using pelko::datastream::testing::Record;
namespace net = pelko::net;
namespace platform = pelko::platform;

// Serves the negotiation once, then the same stream of screens over and over, in reads of at
// most the size the connection asks for.
class StreamSocket : public platform::OfflineSocket {
 public:
  StreamSocket(std::vector<std::uint8_t> negotiation, std::vector<std::uint8_t> screens)
      : negotiation_(std::move(negotiation)), screens_(std::move(screens)), data_(negotiation_) {}

  // Everything of the current pass has been read: the negotiation at first, then the screens.
  bool pass_done() const { return at_ == data_.size(); }
  void next_pass() {
    data_ = screens_;
    at_ = 0;
  }

  platform::ReceiveResult receive(std::span<std::uint8_t> into) override {
    const std::size_t n = std::min(into.size(), data_.size() - at_);
    std::memcpy(into.data(), data_.data() + at_, n);
    at_ += n;
    return {n, 0};
  }
  int send(std::span<const std::uint8_t>) override { return 0; }

 private:
  std::vector<std::uint8_t> negotiation_;
  std::vector<std::uint8_t> screens_;
  std::span<const std::uint8_t> data_;
  std::size_t at_ = 0;
};

std::vector<std::uint8_t> framed(const Record& r) {
  std::vector<std::uint8_t> out;
  for (const auto b : r.data()) {
    out.push_back(b);
    if (b == 0xFF) out.push_back(0xFF);
  }
  out.push_back(0xFF);
  out.push_back(0xEF);
  return out;
}

// Screens as the demo host's benchmark sends them: on each row a field, protected on every
// second row, then text to the end of the row with a counter that changes from screen to screen.
std::vector<std::uint8_t> screen_stream(int rows, int columns, int count) {
  std::vector<std::uint8_t> out;
  for (int i = 0; i < count; ++i) {
    Record r(rows * columns);
    if (columns == 80) {
      r.erase_write(0x00);
    } else {
      r.erase_write_alternate(0x00);
    }
    for (int row = 0; row < rows; ++row) {
      r.sba(row * columns).sf(row % 2 ? 0x60 : 0x40);
      std::string text = "Screen " + std::to_string(i + 1) + " row " + std::to_string(row + 1);
      text.resize(static_cast<std::size_t>(columns - 1), ' ');
      r.text(text);
    }
    const auto f = framed(r);
    out.insert(out.end(), f.begin(), f.end());
  }
  return out;
}

void run(benchmark::State& state, int rows, int columns, pelko::screen::TerminalModel model) {
  constexpr int kScreens = 64;
  platform::NullUi ui;
  platform::ManualClock clock;
  pelko::screen::Screen screen(ui);
  screen.options.model = model;
  pelko::datastream::RecordDispatcher dispatcher(screen, clock);
  StreamSocket socket({0xFF, 0xFD, 0x19, 0xFF, 0xFB, 0x19, 0xFF, 0xFD, 0x00, 0xFF, 0xFB, 0x00},
                      screen_stream(rows, columns, kScreens));
  net::Trace trace("receive_bench.trc");
  net::NullConnectionHooks hooks;
  net::Connection connection(screen, dispatcher, socket, clock, trace, hooks);
  connection.options.host = "10.0.0.1";
  connection.connect_session(net::ConnectReason::Interactive);
  connection.connect_completed(0);
  while (!socket.pass_done()) connection.readable();
  for (auto _ : state) {
    socket.next_pass();
    while (!socket.pass_done()) connection.readable();
    benchmark::DoNotOptimize(screen.ps.planes.character.data());
  }
  if (screen.ps.geometry.columns != columns) state.SkipWithError("the screens did not arrive");
  state.SetItemsProcessed(state.iterations() * kScreens);
}

void BM_ReceiveScreens24x80(benchmark::State& state) {
  run(state, 24, 80, pelko::screen::TerminalModel::Mod2);
}
void BM_ReceiveScreens27x132(benchmark::State& state) {
  run(state, 27, 132, pelko::screen::TerminalModel::Mod5);
}

BENCHMARK(BM_ReceiveScreens24x80);
BENCHMARK(BM_ReceiveScreens27x132);

}  // namespace
