// Records per second through the record dispatcher for the screens a host sends all day: a
// formatted 24x80 panel and a full 27x132 listing.
#include <benchmark/benchmark.h>

#include "datastream/record_dispatcher.h"
#include "datastream/testing/record_builder.h"

namespace {

using pelko::datastream::testing::Record;

// A menu panel: title, twenty option lines of protected text, a command field, PF key line.
Record formatted_panel() {
  Record r(1920);
  r.erase_write(0xC3).sba(0).sfe({0xC0, 0xE8, 0x42, 0xF1}).text("  DEMO PRIMARY OPTION MENU");
  r.sba(80).sf(0xE0).text("Option ===>").sf(0xC1).sba(140).sf(0xE0);
  for (int row = 3; row < 22; ++row) {
    r.sba(row * 80 + 1).sf(0xE8).text("  0  Settings").sf(0xE0).text("Terminal and user parameters");
    r.sba(row * 80 + 60).sfe({0xC0, 0x60, 0x42, 0xF4}).text("USERID");
  }
  r.sba(23 * 80).sf(0xE0).text(" F1=Help  F3=Exit  F7=Backward  F8=Forward  F12=Cancel");
  r.sba(92).ic();
  return r;
}

// A listing on a model 5 screen: 27 rows of 132 columns of text, fields on the first two rows.
Record wide_listing() {
  Record r(3564);
  r.erase_write_alternate(0xC3).sba(0).sf(0xE8).text("BROWSE    USER.LISTING(JOB00042)");
  r.sba(132).sf(0xE0).text("Command ===>").sf(0xC0).sba(200).sf(0xE0);
  for (int row = 2; row < 27; ++row) {
    r.sba(row * 132);
    for (int i = 0; i < 13; ++i) r.text("DATA 0123 ");
  }
  return r;
}

void run(benchmark::State& state, const Record& record, pelko::screen::TerminalModel model) {
  pelko::platform::NullUi ui;
  pelko::platform::ManualClock clock;
  pelko::screen::Screen screen(ui);
  screen.options.model = model;
  pelko::datastream::RecordDispatcher dispatcher(screen, clock);
  for (auto _ : state) {
    dispatcher.receive_record(record);
    benchmark::DoNotOptimize(screen.ps.planes.character.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(record.data().size()));
}

void BM_FormattedScreen24x80(benchmark::State& state) {
  run(state, formatted_panel(), pelko::screen::TerminalModel::Mod2);
}
void BM_Listing27x132(benchmark::State& state) {
  run(state, wide_listing(), pelko::screen::TerminalModel::Mod5);
}

BENCHMARK(BM_FormattedScreen24x80);
BENCHMARK(BM_Listing27x132);

}  // namespace
