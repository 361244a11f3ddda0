// What the painter and the status line read of a session: a copy of the presentation space planes
// and the few values around them, taken when a paint starts. Nothing here points back into the
// live screen, so a host write that arrives while a modal loop is painting cannot change what
// one paint sees halfway through.
#pragma once

#include <array>
#include <cstdint>

#include "screen/presentation_space.h"

namespace pelko::display {

// Colour items of the session profile that the display uses itself.
inline constexpr int kColourItemDefault = 20;
inline constexpr int kColourItemStatusBar = 21;
inline constexpr int kColourItemHorizontalRule = 22;
inline constexpr int kColourItemVerticalRule = 23;
inline constexpr int kColourItemScreenBorder = 24;

// Highlight bit that find (the selection code) adds to the positions it marks.
inline constexpr std::uint8_t kFindMark = 0x80;

struct DisplaySnapshot {
  screen::Geometry geometry;
  screen::Plane character{};
  screen::Plane field_attribute{};
  screen::Plane colour{};
  screen::Plane highlight{};
  screen::Plane charset{};
  int cursor = 0;
  bool insert_mode = false;
  std::array<std::uint8_t, 25> colour_items{};

  // A geometry that does not fit the planes is shown as an empty screen rather than read past
  // them.
  int size() const {
    const int n = geometry.size();
    const bool fits = geometry.rows > 0 && geometry.rows <= screen::kMaxRows &&
                      geometry.columns > 0 && geometry.columns <= screen::kMaxColumns &&
                      n <= screen::kMaxPositions;
    return fits ? n : 0;
  }
  int rows() const { return size() > 0 ? geometry.rows : 0; }
  int columns() const { return size() > 0 ? geometry.columns : 0; }
  std::uint8_t default_colour() const { return colour_items[kColourItemDefault]; }
  std::uint8_t at(const screen::Plane& plane, int address) const {
    return plane[static_cast<std::size_t>(address)];
  }
};

DisplaySnapshot take_snapshot(const screen::Screen& screen);

// The attribute position of the field holding address (searching backwards, wrapping round from
// the top to the end of the screen), or screen::kNoField on an unformatted screen.
int governing_field(const DisplaySnapshot& s, int address);

// The colour byte a cell is shown in: its own, else its field's, else the default colour.
std::uint8_t cell_colour(const DisplaySnapshot& s, int address);

}  // namespace pelko::display
