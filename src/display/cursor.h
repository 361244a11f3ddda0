// The cursor, the rulers through it, the locator animation and the repaint of changed rows: the
// decisions of the terminal painter that are not text. The painter asks these functions where to
// draw, invert or invalidate and does only that.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "display/palette.h"
#include "display/pixels.h"
#include "display/snapshot.h"

namespace pelko::display {

enum class CursorShape : std::uint8_t { Horizontal = 0, Vertical = 1 };

// Size 0..2 are 1 to 3 pixel lines; 3..6 are 1/8, 1/4, half and the whole cell.
// Blink 0 none, 1 slow, 2 fast.
struct CursorStyle {
  CursorShape shape = CursorShape::Horizontal;
  std::uint8_t size = 1;
  std::uint8_t blink = 1;
};

// RULER: bit 0 horizontal line, bit 1 vertical line; 3 is crosshairs.
namespace ruler {
inline constexpr std::uint8_t kHorizontal = 1;
inline constexpr std::uint8_t kVertical = 2;
}  // namespace ruler

struct CursorOptions {
  CursorStyle normal;
  CursorStyle insert;
  std::uint8_t ruler = 0;               // RULER
  std::uint8_t cursor_colour = 0;       // CURSORCOLOR 0..4
  bool test_ruler_fix = false;          // `TestRulerFix`
  bool patblt_cursor = true;            // `PatbltCursor`
  bool always_show_crosshairs = false;  // `AlwaysShowCrosshairs`

  const CursorStyle& style(bool insert_mode) const { return insert_mode ? insert : normal; }
  bool horizontal_ruler() const { return (ruler & ruler::kHorizontal) != 0; }
  bool vertical_ruler() const { return (ruler & ruler::kVertical) != 0; }
  // Text moves one pixel right, and the terminal window grows by one pixel each way.
  bool ruler_fix_shift() const { return test_ruler_fix && ruler != 0; }
};

// The cursor rectangle for the cell whose top-left pixel is cell_top_left.
Rect cursor_rect(Point cell_top_left, CellSize cell, const CursorStyle& style,
                 const CursorOptions& options);

// Where the cursor of a snapshot is drawn, after its own style.
Rect cursor_rect(const DisplaySnapshot& s, CellSize cell, const CursorOptions& options);

enum class CursorDrawing : std::uint8_t {
  InvertRect,     // cursor colour 0 without `PatbltCursor`
  PatternInvert,  // cursor colour 0 with `PatbltCursor`
  TwoColour,      // the cell's background pixels in one colour, its character pixels in the other
};

struct CursorPaint {
  CursorDrawing drawing = CursorDrawing::PatternInvert;
  Rgb cursor{};     // TwoColour: the cell's background pixels
  Rgb character{};  // TwoColour: the cell's character pixels
  friend constexpr bool operator==(CursorPaint, CursorPaint) = default;
};

// Colour 1 takes the foreground of the cell's own colour (or its field's, or the default),
// colour 2 the foreground of the field attribute that governs the cell, so that the cursor
// always has the hue of the text it sits on; 3 is white and 4 black.
CursorPaint cursor_paint(const DisplaySnapshot& s, const Palette& palette,
                         const CursorOptions& options);

// One-pixel exclusive-or lines through the cursor, across the whole terminal area.
struct RulerLine {
  Point from;
  Point to;                 // exclusive end
  std::uint8_t colour = 0;  // palette index
  Rect bounds() const {
    return {from.x, from.y, std::max(to.x, from.x + 1), std::max(to.y, from.y + 1)};
  }
  friend constexpr bool operator==(RulerLine, RulerLine) = default;
};

struct Rulers {
  std::optional<RulerLine> horizontal;
  std::optional<RulerLine> vertical;
};

Rulers ruler_lines(const DisplaySnapshot& s, CellSize cell, const CursorOptions& options);

// With `TestRulerFix` and a horizontal ruler the text is shifted right and the window is one pixel
// taller: lines in palette colour 0 close the left edge and the bottom edge.
std::vector<RulerLine> ruler_fix_frame(const DisplaySnapshot& s, CellSize cell,
                                       const CursorOptions& options);

// What the paint handler draws after the text.
struct Overlays {
  bool selection = false;
  bool cursor_and_rulers = false;
};
Overlays choose_overlays(bool has_focus, bool selection_exists, const CursorOptions& options);

// Whether the frame timer's tick (0..3) toggles a cursor of this blink setting.
constexpr bool cursor_blink_toggles(std::uint8_t blink, int tick) {
  return blink == 2 || (blink == 1 && tick == 3);
}

// Flags of the cursor operation.
namespace cursor_op {
inline constexpr int kHide = 1;
inline constexpr int kShow = 2;
inline constexpr int kKeepRulers = 4;  // with kHide: the ruler lines stay as they are
}  // namespace cursor_op

// Keeps the cursor rectangle that was last drawn and answers which areas a cursor operation
// invalidates.
class CursorTracker {
 public:
  std::vector<Rect> update(int flags, const DisplaySnapshot& s, CellSize cell,
                           const CursorOptions& options);
  const Rect& rect() const { return rect_; }
  bool shown() const { return shown_; }

 private:
  Rect rect_;
  Rulers rulers_;
  bool shown_ = false;
};

// The locator (LOCATECURSOR): six steps of inverted rectangles around the cursor cell on a
// 100 ms timer.
enum class LocatorStyle : std::uint8_t { Blink = 0, Explode = 1 };

class Locator {
 public:
  struct Step {
    std::vector<Rect> invert;  // rectangles to invert, in this order
    bool stop_timer = false;
  };

  // Starts the animation around the cursor cell and draws its first step.
  Step start(LocatorStyle style, Rect cell_rect);
  // One timer event.
  Step tick();
  // Stopping early (focus lost): whatever is still inverted is inverted back.
  Step stop();
  bool running() const { return running_; }

 private:
  Step draw_step();

  LocatorStyle style_ = LocatorStyle::Blink;
  Rect cell_;
  int step_ = 0;
  bool running_ = false;
  bool drawn_ = false;
  Rect last_;
};

// The rectangles to invalidate for the changed rows (one flag per row): each row together with
// the row below it, as characters of an italic or underlined font may reach into it.
std::vector<Rect> changed_row_rects(std::span<const std::uint8_t> rows, int columns,
                                    CellSize cell);

}  // namespace pelko::display
