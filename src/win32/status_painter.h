// GDI drawing of the status window from the status line's text: a 3-D strip in the button face
// colour with the operator information written on the Status Bar colours.
#pragma once

#include <windows.h>

#include <string_view>

#include "display/palette.h"
#include "display/pixels.h"

namespace pelko::win32 {

struct StatusPaintInputs {
  std::string_view text;  // StatusLine::text()
  int columns = 80;       // of the screen: the first columns - 1 characters are shown
  display::CellSize cell;
  int terminal_left = 0;       // the terminal area's left edge in the main window
  std::string_view font_face;  // the profile face
  HFONT terminal_font = nullptr;
  display::ColourPair colours;  // of the Status Bar colour item
  HFONT status_font = nullptr;  // "Pelko Thick Fonts" at the cell size, or null to make one
};

// The status font is the terminal's own when the profile face is "Pelko Thick Fonts", else the
// given status font, else one of that face at the cell size made for this paint, so the symbols
// are always there.
void paint_status(HDC dc, const RECT& client, const StatusPaintInputs& in);

}  // namespace pelko::win32
