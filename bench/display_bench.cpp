// The text pass of a full 27x132 screen of mixed fields, colours and highlights, and how many
// rows a typical host update sends to the painter.
#include <benchmark/benchmark.h>

#include "display/cursor.h"
#include "display/text_pass.h"

namespace {

using pelko::display::DisplaySnapshot;

DisplaySnapshot mixed_screen() {
  DisplaySnapshot s;
  s.geometry = {27, 132};
  s.colour_items[pelko::display::kColourItemDefault] = 0x02;
  for (int a = 0; a < s.geometry.size(); ++a) {
    const auto i = static_cast<std::size_t>(a);
    s.character[i] = static_cast<std::uint8_t>('A' + a % 26);
    const int column = a % 132;
    if (column % 22 == 0) {
      s.field_attribute[i] = static_cast<std::uint8_t>(0x80 | (column % 44 == 0 ? 0x20 : 0x08));
      s.colour[i] = column % 44 == 0 ? 0x05 : 0x04;
    } else if (column % 11 == 0) {
      s.colour[i] = 0x06;
      s.highlight[i] = static_cast<std::uint8_t>(1 << (a % 3));
    }
  }
  return s;
}

void BM_TextPassFullScreen(benchmark::State& state) {
  const DisplaySnapshot s = mixed_screen();
  std::size_t calls = 0;
  for (auto _ : state) {
    const auto pass = pelko::display::build_text_pass(s, {}, {8, 16}, 1);
    calls = pass.calls.size();
    benchmark::DoNotOptimize(pass.calls.data());
  }
  state.counters["text_calls"] = static_cast<double>(calls);
}
BENCHMARK(BM_TextPassFullScreen);

// A host answer to Enter on an edit panel: the message line, the command line and ten data lines.
void BM_ChangedRowsOfATypicalUpdate(benchmark::State& state) {
  struct RowsUi : pelko::platform::NullUi {
    std::size_t rects = 0;
    void invalidate_rows(std::span<const std::uint8_t> rows) override {
      rects = pelko::display::changed_row_rects(rows, 132, {8, 16}).size();
    }
  } ui;
  pelko::screen::Screen screen(ui);
  screen.ps.geometry = {27, 132};
  for (auto _ : state) {
    for (int row : {1, 2, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}) {
      screen.ps.changed[static_cast<std::size_t>(row * 132 + 40)] = 1;
    }
    screen.repaint_changed(pelko::screen::Screen::ChangeSource::Host);
    benchmark::DoNotOptimize(ui.rects);
  }
  state.counters["rows_invalidated"] = static_cast<double>(ui.rects);
}
BENCHMARK(BM_ChangedRowsOfATypicalUpdate);

}  // namespace
