// Arbitrary screen contents through everything the painter and the status line read: the text
// pass, the cursor, the rulers, the ISPF column rules and the status text. The first bytes pick
// a geometry (including sizes that do not fit the planes), the cursor and the options; the rest
// fills the planes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "display/cursor.h"
#include "display/position_display.h"
#include "display/status_line.h"
#include "display/text_pass.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelko;
  if (size < 8) return 0;
  display::DisplaySnapshot s;
  // Mostly the widths the ISPF rules know, sometimes anything.
  const int widths[] = {80, 132, data[1] % 201, 80 + data[1] % 8};
  s.geometry = {data[0] % 80, widths[data[2] % 4]};
  s.cursor = (data[3] << 8 | data[4]) - 100;
  const std::uint8_t flags = data[5];
  s.insert_mode = (flags & 1) != 0;
  const std::uint8_t* rest = data + 8;
  const std::size_t n = size - 8;
  screen::Plane* planes[] = {&s.character, &s.field_attribute, &s.colour, &s.highlight, &s.charset};
  // Characters come mostly from the input as they are, so that panel names and numbers appear.
  for (std::size_t i = 0; i < screen::kMaxPositions && n > 0; ++i) {
    s.character[i] = rest[i % n];
    if ((rest[(i * 7) % n] & 0x1F) == 0) {
      const std::uint8_t v = rest[(i * 13) % n];
      (*planes[1 + v % 4])[i] = rest[(i * 3) % n];
    }
  }

  display::TextOptions text;
  text.blinking_text = static_cast<display::BlinkingText>(flags % 3);
  text.all_upper_case = (flags & 8) != 0;
  text.show_attribute_positions = (flags & 16) != 0;
  const display::CellSize cell{1 + data[6] % 16, 1 + data[7] % 30};
  const auto pass = display::build_text_pass(s, text, cell, data[6] % 4);
  std::size_t cells = 0;
  for (const auto& r : pass.runs) cells += r.text.size();
  if (cells != static_cast<std::size_t>(s.size())) std::abort();

  display::CursorOptions cursor;
  cursor.ruler = flags >> 6;
  cursor.cursor_colour = data[7] % 6;
  cursor.normal.size = data[6] % 9;
  cursor.insert.size = data[7] % 9;
  display::Palette palette{};
  (void)display::cursor_paint(s, palette, cursor);
  if (display::cursor_rect(s, cell, cursor).empty()) std::abort();
  (void)display::ruler_lines(s, cell, cursor);

  for (int row = 0; row < s.rows(); row += 3) {
    for (int column = 0; column < s.columns(); column += 5) {
      (void)display::ispf_data_column(s, row, column);
    }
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
