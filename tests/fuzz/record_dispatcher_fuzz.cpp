// Host records of every screen size through the record dispatcher. The first byte picks the
// terminal model and the session modes; the rest is split into records at 0xFF 0xEF, as the
// framing would. Every record must leave the presentation space within its bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "datastream/record_dispatcher.h"
#include "reused_screen.h"
#include "screen/fields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelko;
  if (size < 2) return 0;
  platform::ManualClock clock;
  screen::Screen& s = fuzz::reused_screen().fresh();
  const std::uint8_t setup = data[0];
  s.options.model = screen::terminal_model_from_byte(setup % 5);
  if (s.options.model == screen::TerminalModel::User) {
    s.terminal_types.set_user_size({20 + (data[1] % 53), 80 + (data[1] % 121)});
  }
  s.modes.tn3270e = (setup & 0x08) != 0;
  s.modes.sscp_lu = (setup & 0x10) != 0;
  s.modes.no_translation = (setup & 0x20) != 0;
  datastream::RecordDispatcher d(s, clock);
  d.options.convert_nulls_to_blanks = (setup & 0x40) != 0;
  d.options.cmd_chaining = (setup & 0x80) != 0;
  s.erase_and_set_mode(screen::ScreenMode::Default);
  if ((setup & 0x04) != 0) s.set_status(screen::Status::TrData);

  const std::span<const std::uint8_t> rest(data + 2, size - 2);
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 <= rest.size(); ++i) {
    const bool end = i + 1 == rest.size() || (rest[i] == 0xFF && rest[i + 1] == 0xEF);
    if (!end) continue;
    const std::size_t stop = i + 1 == rest.size() ? rest.size() : i;
    d.receive_record(rest.subspan(start, stop - start));
    start = i + 2;
    if (!s.ps.geometry.contains(s.ps.cursor) || !s.ps.geometry.contains(s.ps.buffer_address)) {
      std::abort();
    }
    screen::next_unprotected_field(s.ps, s.ps.cursor);
    screen::previous_unprotected_field(s.ps, s.ps.cursor);
    ++i;
  }
  return 0;
}
