// Arbitrary screen contents through everything the painter and the status line read: the text
// pass, the cursor, the rulers, the ISPF column rules and the status text. The first nine bytes
// pick a geometry (including sizes that do not fit the planes), the cursor, the options and the
// rows that the text pass paints (the whole screen, or a band as after a host write); the rest
// fills the planes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "display/cursor.h"
#include "display/position_display.h"
#include "display/status_line.h"
#include "display/text_pass.h"

namespace {

using namespace pelko;

// The planes of the first `positions` positions from the input. Characters come mostly from the
// input as they are, so that panel names and numbers appear; now and then a position takes a
// value in one of the other planes. The indices are i, 3i, 7i and 13i, each modulo n, stepped
// without a division. Not instrumented for coverage: the fuzzer learns nothing from this loop,
// and its comparisons, traced, cost as much as the code under test.
__attribute__((no_sanitize("coverage"))) void fill_planes(display::DisplaySnapshot& s,
                                                          const std::uint8_t* rest, std::size_t n,
                                                          std::size_t positions) {
  screen::Plane* others[] = {&s.field_attribute, &s.colour, &s.highlight, &s.charset};
  const std::size_t step3 = 3 % n, step7 = 7 % n, step13 = 13 % n;
  std::size_t one = 0, three = 0, seven = 0, thirteen = 0;
  const auto step = [n](std::size_t& at, std::size_t by) {
    at += by;
    if (at >= n) at -= n;
  };
  for (std::size_t i = 0; i < positions; ++i) {
    s.character[i] = rest[one];
    if ((rest[seven] & 0x1F) == 0) (*others[rest[thirteen] % 4])[i] = rest[three];
    step(one, 1 % n);
    step(three, step3);
    step(seven, step7);
    step(thirteen, step13);
  }
}

// Byte 8: 0 paints every row; any other value paints (its high four bits + 1) rows, starting
// (its low four bits) sixteenths of the way down the screen.
display::RowRange painted_rows(std::uint8_t b, int rows) {
  if (b == 0) return {};
  const int first = (b & 0x0F) * rows / 16;
  return {first, first + 1 + (b >> 4)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kHeader = 9;
  if (size < kHeader) return 0;
  // One snapshot for the run (its planes are 75 KB). Each input fills the positions of its screen
  // and clears those that the input before it filled beyond them.
  static display::DisplaySnapshot& s = *new display::DisplaySnapshot;
  static std::size_t filled = 0;
  // Mostly the widths the ISPF rules know, sometimes anything.
  const int widths[] = {80, 132, data[1] % 201, 80 + data[1] % 8};
  s.geometry = {data[0] % 80, widths[data[2] % 4]};
  s.cursor = (data[3] << 8 | data[4]) - 100;
  const std::uint8_t flags = data[5];
  s.insert_mode = (flags & 1) != 0;
  const std::uint8_t* rest = data + kHeader;
  const std::size_t n = size - kHeader;
  const std::size_t positions = n > 0 ? static_cast<std::size_t>(s.size()) : 0;
  for (screen::Plane* p : {&s.character, &s.field_attribute, &s.colour, &s.highlight, &s.charset}) {
    std::fill_n(p->begin(), std::max(positions, filled), std::uint8_t{0});
  }
  filled = positions;
  if (positions > 0) fill_planes(s, rest, n, positions);

  display::TextOptions text;
  text.blinking_text = static_cast<display::BlinkingText>(flags % 3);
  text.all_upper_case = (flags & 8) != 0;
  text.show_attribute_positions = (flags & 16) != 0;
  const display::CellSize cell{1 + data[6] % 16, 1 + data[7] % 30};
  const display::RowRange rows = painted_rows(data[8], s.rows());
  const auto pass = display::build_text_pass(s, text, cell, data[6] % 4, rows);
  std::size_t cells = 0;
  for (const auto& r : pass.runs) cells += r.text.size();
  const int painted = std::max(0, std::min(rows.end, s.rows()) - rows.first);
  if (cells != static_cast<std::size_t>(painted * s.columns())) std::abort();

  display::CursorOptions cursor;
  cursor.ruler = flags >> 6;
  cursor.cursor_colour = data[7] % 6;
  cursor.normal.size = data[6] % 9;
  cursor.insert.size = data[7] % 9;
  display::Palette palette{};
  (void)display::cursor_paint(s, palette, cursor);
  if (display::cursor_rect(s, cell, cursor).empty()) std::abort();
  (void)display::ruler_lines(s, cell, cursor);

  // Every third row, each at a column five further on than the last, from where a byte of the
  // input says: across inputs that crosses every row and column limit of the rules, at a fraction
  // of the cost of a grid.
  for (int row = 0; row < s.rows(); row += 3) {
    (void)display::ispf_data_column(s, row, (data[4] + 5 * row / 3) % s.columns());
  }
  const std::string position = display::position_text(s, std::nullopt, true);
  if (position.size() > 19) std::abort();

  display::StatusInputs in;
  in.columns = s.columns();
  in.status = static_cast<screen::Status>(data[2] % 20);
  in.show_position = true;
  in.position_text = position;
  in.status_template = std::string_view(reinterpret_cast<const char*>(rest), n);
  in.shift_state = data[3] % 6;
  in.copy_buffer = data[4] % 12;
  display::LiteralTemplateExpander expander;
  if (display::build_status_text(in, expander).size() != display::kStatusTextLength) std::abort();
  return 0;
}
