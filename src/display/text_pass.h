// The text pass of a terminal paint: which characters appear in which colours, highlights and
// fonts, grouped into runs that the painter writes with one text call each. The pass walks the
// whole screen from the top, because the field state at any position depends on the field
// attribute before it; the painter limits the output to the rows it must redraw.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "display/pixels.h"
#include "display/snapshot.h"

namespace pelko::display {

// BLINKINGTEXT: how the blink highlight is shown.
enum class BlinkingText : std::uint8_t { Blink = 0, Italic = 1, Normal = 2 };

struct TextOptions {
  BlinkingText blinking_text = BlinkingText::Blink;
  bool all_upper_case = false;            // ALLUPPERCASE
  bool show_attribute_positions = false;  // field attribute positions show "."
  // `TestRulerFix` while a ruler is on: all text moves one pixel right.
  bool ruler_fix_shift = false;
};

enum class FontKind : std::uint8_t { Normal, Underlined, Italic, Graphic, GraphicUnderlined };

// One text output call: the characters (Windows-1252, or host codes in the graphic font) drawn
// with an opaque background from the pixel origin.
struct TextCall {
  int row = 0;
  int column = 0;
  Point origin;
  FontKind font = FontKind::Normal;
  std::uint8_t text_colour = 0;        // palette index
  std::uint8_t background_colour = 0;  // palette index
  std::string text;
  friend bool operator==(const TextCall&, const TextCall&) = default;
};

// A run of cells of one row that share colour byte, highlight and character set.
struct TextRun {
  int row = 0;
  int column = 0;
  std::uint8_t colour = 0;
  std::uint8_t highlight = 0;
  std::uint8_t charset = 0;
  std::string text;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

struct TextPass {
  std::vector<TextRun> runs;
  std::vector<TextCall> calls;
  // The screen shows blinking text, so the frame timer must redraw it on its blink ticks.
  bool has_blinking_text = false;
};

struct RowRange {
  int first = 0;
  int end = std::numeric_limits<int>::max();  // one past the last row
};

// Builds the runs and the text calls of the rows in range. frame_tick is the frame timer's tick
// counter (0..3); blinking characters are blanked on tick 0.
TextPass build_text_pass(const DisplaySnapshot& s, const TextOptions& options, CellSize cell,
                         int frame_tick, RowRange rows = {});

// Upper case as the screen shows it with ALLUPPERCASE: the letters of Windows-1252.
std::uint8_t to_upper_1252(std::uint8_t c);

}  // namespace pelko::display
