/*
 * Copies the planes and settings of a live screen into a snapshot, and answers colour questions
 * from that copy alone. cell_colour turns to governing_field when a cell has no colour of its own.
 */
#include "display/snapshot.h"

#include "screen/fields.h"

namespace pelko::display {

DisplaySnapshot take_snapshot(const screen::Screen& screen) {
  DisplaySnapshot s;
  const auto& ps = screen.ps;
  s.geometry = ps.geometry;
  s.character = ps.planes.character;
  s.field_attribute = ps.planes.field_attribute;
  s.colour = ps.planes.colour;
  s.highlight = ps.planes.highlight;
  s.charset = ps.planes.charset;
  s.cursor = ps.cursor;
  s.insert_mode = screen.insert_mode;
  s.colour_items = screen.options.colour_items;
  return s;
}

int governing_field(const DisplaySnapshot& s, int address) {
  const int n = s.size();
  if (address < 0 || address >= n) return screen::kNoField;
  int a = address;
  for (int i = 0; i < n; ++i) {
    if (s.at(s.field_attribute, a) != 0) return a;
    // Position 0 steps back to n - 1, so cells before the first attribute belong to the last
    // field. The n steps visit each position once, which ends the search on an unformatted screen.
    a = a == 0 ? n - 1 : a - 1;
  }
  return screen::kNoField;
}

std::uint8_t cell_colour(const DisplaySnapshot& s, int address) {
  if (address < 0 || address >= s.size()) return s.default_colour();
  if (const std::uint8_t own = s.at(s.colour, address); own != 0) return own;
  const int field = governing_field(s, address);
  if (field != screen::kNoField) {
    if (const std::uint8_t c = s.at(s.colour, field); c != 0) return c;
  }
  return s.default_colour();
}

}  // namespace pelko::display
