// Presentation-space cells as printable PC text: the one conversion that printing, saving the
// screen to disk and copying share. A null is a blank, a character of a non-display field is a
// blank (so a password never leaves the screen as text), and a Graphic Escape character becomes
// a plain look-alike that any printer font or text file can hold. The result is in the session's
// PC character set (the one the character plane holds), one byte per cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen/geometry.h"
#include "screen/presentation_space.h"

namespace pelko::screen {

// The printable look-alike of a Graphic Escape character, by its host byte.
std::uint8_t graphic_escape_look_alike(std::uint8_t host);

// One cell as a printable character. field_attribute is the attribute that governs the cell
// (0 on an unformatted screen); an attribute position itself is a blank. Control characters,
// which a no-translation session or a country table can put into the character plane, are
// blanks too: a line end inside a row would break the rows of a saved or copied screen.
std::uint8_t cell_to_text(const Planes& planes, int address, std::uint8_t field_attribute);

// The attribute that governs address: the attribute position itself, or the nearest one before
// it, searching backwards round the end of the screen; 0 when the screen has none.
std::uint8_t governing_attribute(const Planes& planes, Geometry geometry, int address);

// A rectangle of cells, in rows and columns of the screen.
struct CellRect {
  int top = 0;
  int left = 0;
  int rows = 0;
  int columns = 0;
};

// count cells of one row from column as text, the field attribute carried along the row from
// the one that governs its first cell. The span is cut to the screen; nothing outside it is read.
std::string row_text(const Planes& planes, Geometry geometry, int row, int column, int count);

// Each row of the rectangle as text (cut to the screen), one string per row.
std::vector<std::string> cells_text(const Planes& planes, Geometry geometry, CellRect rect);

// The whole screen, one string per row.
std::vector<std::string> screen_text(const Planes& planes, Geometry geometry);

}  // namespace pelko::screen
