// Builds display snapshots for tests: a blank screen of a given size with text, fields and
// attributes written at row/column positions.
#pragma once

#include <cstdint>
#include <string_view>

#include "display/snapshot.h"

namespace pelko::display::testing {

inline DisplaySnapshot blank_snapshot(int rows, int columns) {
  DisplaySnapshot s;
  s.geometry = {rows, columns};
  for (int i = 0; i < rows * columns; ++i) s.character[static_cast<std::size_t>(i)] = ' ';
  return s;
}

inline std::size_t at(const DisplaySnapshot& s, int row, int column) {
  return static_cast<std::size_t>(row * s.geometry.columns + column);
}

inline void put_text(DisplaySnapshot& s, int row, int column, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    s.character[at(s, row, column) + i] = static_cast<std::uint8_t>(text[i]);
  }
}

// A field attribute (host bits) at a position, in the colour a host write would give it.
inline void put_field(DisplaySnapshot& s, int row, int column, std::uint8_t attribute,
                      std::uint8_t colour, std::uint8_t highlight = 0) {
  const std::size_t i = at(s, row, column);
  s.field_attribute[i] = static_cast<std::uint8_t>(attribute | screen::attr::kPresent);
  s.character[i] = ' ';
  s.colour[i] = colour;
  s.highlight[i] = highlight;
}

}  // namespace pelko::display::testing
