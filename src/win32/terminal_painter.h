// GDI drawing of the terminal window: the text pass in runs, the cursor, the rulers, the locator
// and the invalidation of the rows that changed. All decisions come from the display model; this
// class only turns them into GDI calls.
#pragma once

#include <windows.h>

#include <vector>

#include "display/cursor.h"
#include "display/palette.h"
#include "display/pixels.h"
#include "display/snapshot.h"
#include "display/text_pass.h"
#include "win32/terminal_fonts.h"

namespace pelko::win32 {

inline COLORREF palette_colour(display::Rgb c) { return PALETTERGB(c.red, c.green, c.blue); }
inline RECT to_rect(const display::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Invalidates without erasing: every paint covers its whole clip area with opaque text.
void invalidate(HWND window, const std::vector<display::Rect>& rects);

struct TerminalPaintInputs {
  const display::DisplaySnapshot* snapshot = nullptr;
  display::TextOptions text;
  display::CursorOptions cursor;
  int frame_tick = 0;
  bool has_focus = false;
  bool selection_exists = false;
  bool cursor_shown = true;  // the blink phase: false while the cursor is blinked away
};

struct TerminalPaintResult {
  bool blinking_text = false;  // the frame timer must redraw on its blink ticks
  bool draw_selection = false;  // the caller draws the mouse selection on top
  int rows = 0;                 // rows the text pass drew
  int text_calls = 0;
};

class TerminalPainter {
 public:
  TerminalPainter() = default;
  TerminalPainter(const TerminalPainter&) = delete;
  TerminalPainter& operator=(const TerminalPainter&) = delete;
  ~TerminalPainter();

  // Palette mode 1: rebuilt whenever the profile colours or the brightness change.
  void rebuild_palette(const display::Palette& palette);
  // Palette mode 0: selected and realised before anything is drawn in dc.
  void select_palette(HDC dc) const;
  const display::Palette& palette() const { return colours_; }

  // The paint handler: text for the rows the clip box touches, the ruler frame, then the cursor
  // and rulers as focus and selection allow.
  TerminalPaintResult paint(HDC dc, const RECT& clip, const TerminalFonts& fonts,
                            const TerminalPaintInputs& in) const;

  // Exclusive-or inversion, for the locator steps and for taking a drawn cursor away.
  static void invert(HDC dc, const display::Rect& r, bool pattern_blit);

 private:
  void draw_text(HDC dc, const std::vector<display::TextCall>& calls, const TerminalFonts& fonts,
                 display::CellSize cell) const;
  void draw_cursor(HDC dc, const display::DisplaySnapshot& s, const TerminalFonts& fonts,
                   const TerminalPaintInputs& in) const;
  void draw_rulers(HDC dc, const display::DisplaySnapshot& s, display::CellSize cell,
                   const display::CursorOptions& options) const;
  COLORREF colour(int index) const;

  display::Palette colours_{};
  HPALETTE palette_ = nullptr;
};

}  // namespace pelko::win32
