/*
 * Works out where the cursor, its ruler lines, the locator animation and changed rows lie, and in
 * which colours, and returns rectangles and lines for a caller to paint; nothing is drawn here.
 * Most functions depend only on the snapshot, cell size and options passed in. CursorTracker and
 * Locator keep state between calls, because removing something from the screen needs the rectangle
 * it was last drawn with, not one computed afresh.
 */
#include "display/cursor.h"

#include <algorithm>

namespace pelko::display {

namespace {

// Divisors of the fractional sizes 3..6: 1/8, 1/4, half, block.
constexpr int kFractions[] = {8, 4, 2, 1};

// Thickness of a cursor across a cell dimension of `extent` pixels.
int thickness(std::uint8_t size, int extent) {
  // Sizes 0 to 2 are 1 to 3 pixels whatever the cell. Larger ones are fractions: size 3 of 16
  // pixels is 2, and of 6 pixels it would be 0 but is raised to 1. Sizes above 6 count as 6, which
  // also keeps the index inside the table.
  if (size <= 2) return size + 1;
  const int d = kFractions[std::min<int>(size, 6) - 3];
  return std::max(1, extent / d);
}

Point cursor_cell(const DisplaySnapshot& s, CellSize cell) {
  // An empty snapshot has to leave here, since the clamp below would get an upper bound of -1.
  if (s.size() == 0) return {};
  const int cursor = std::clamp(s.cursor, 0, s.size() - 1);
  const auto rc = s.geometry.to_row_column(cursor);
  return cell_origin(rc.row, rc.column, cell);
}

}  // namespace

// A vertical cursor grows from the left edge of the cell, a horizontal one upwards from the
// bottom. In a cell 16 high at y 0, size 1 spans 14 to 16; a horizontal ruler takes the bottom to
// 15 and leaves one pixel row.
Rect cursor_rect(Point p, CellSize cell, const CursorStyle& style, const CursorOptions& options) {
  Rect r;
  if (style.shape == CursorShape::Vertical) {
    r = {p.x, p.y, p.x + thickness(style.size, cell.width), p.y + cell.height};
  } else {
    r = {p.x, p.y + cell.height - thickness(style.size, cell.height), p.x + cell.width,
         p.y + cell.height};
  }
  // Step off the ruler lines, which would cancel the cursor where exclusive-or crosses it; a
  // cursor one pixel thin keeps its pixel instead of vanishing.
  if (options.horizontal_ruler() && !options.test_ruler_fix) {
    --r.bottom;
    r.top = std::min(r.top, r.bottom - 1);
  }
  if (options.vertical_ruler()) {
    ++r.left;
    r.right = std::max(r.right, r.left + 1);
  }
  return r;
}

Rect cursor_rect(const DisplaySnapshot& s, CellSize cell, const CursorOptions& options) {
  return cursor_rect(cursor_cell(s, cell), cell, options.style(s.insert_mode), options);
}

CursorPaint cursor_paint(const DisplaySnapshot& s, const Palette& palette,
                         const CursorOptions& options) {
  constexpr Rgb kBlack{0, 0, 0};
  constexpr Rgb kWhite{255, 255, 255};
  const int cursor = s.size() > 0 ? std::clamp(s.cursor, 0, s.size() - 1) : 0;
  switch (options.cursor_colour) {
    case 1:
      return {CursorDrawing::TwoColour, palette[foreground_index(cell_colour(s, cursor))], kBlack};
    case 2: {
      // A negative result means no field governs the cursor; the colour is then 0 and, like a
      // field with no colour of its own, falls back to the default.
      const int field = governing_field(s, cursor);
      std::uint8_t c = field >= 0 ? s.at(s.colour, field) : 0;
      if (c == 0) c = s.default_colour();
      return {CursorDrawing::TwoColour, palette[foreground_index(c)], kBlack};
    }
    case 3:
      return {CursorDrawing::TwoColour, kWhite, kBlack};
    case 4:
      return {CursorDrawing::TwoColour, kBlack, kWhite};
    default:
      return {
          options.patblt_cursor ? CursorDrawing::PatternInvert : CursorDrawing::InvertRect, {}, {}};
  }
}

Rulers ruler_lines(const DisplaySnapshot& s, CellSize cell, const CursorOptions& options) {
  Rulers r;
  if (s.size() == 0) return r;
  const Point p = cursor_cell(s, cell);
  const int width = s.columns() * cell.width;
  const int height = s.rows() * cell.height;
  if (options.horizontal_ruler()) {
    // The ruler runs on the last pixel row of the cell, or one below it with test_ruler_fix. In
    // that second case it misses the cell, which is why cursor_rect does not step off it.
    const int y = p.y + cell.height - 1 + (options.test_ruler_fix ? 1 : 0);
    r.horizontal =
        RulerLine{{0, y}, {width, y}, foreground_index(s.colour_items[kColourItemHorizontalRule])};
  }
  if (options.vertical_ruler()) {
    r.vertical = RulerLine{
        {p.x, 0}, {p.x, height}, foreground_index(s.colour_items[kColourItemVerticalRule])};
  }
  return r;
}

// Covers the extra pixel row that the shifted ruler needs under the last text row: with 24 rows of
// 16 pixels both lie at y 384, just past the text area.
std::vector<RulerLine> ruler_fix_frame(const DisplaySnapshot& s, CellSize cell,
                                       const CursorOptions& options) {
  if (!options.test_ruler_fix || !options.horizontal_ruler() || s.size() == 0) return {};
  const int width = s.columns() * cell.width + 1;
  const int height = s.rows() * cell.height + 1;
  return {RulerLine{{0, 0}, {0, height}, 0}, RulerLine{{0, height - 1}, {width, height - 1}, 0}};
}

// With focus, exactly one of the two overlays is on, depending on the selection. Without focus the
// selection plays no part.
Overlays choose_overlays(bool has_focus, bool selection_exists, const CursorOptions& options) {
  if (has_focus) return {selection_exists, !selection_exists};
  return {false, options.always_show_crosshairs};
}

// Hiding is handled before showing, so a move passes both flags and gets the old places followed
// by the new. Showing alone does not report the old place.
std::vector<Rect> CursorTracker::update(int flags, const DisplaySnapshot& s, CellSize cell,
                                        const CursorOptions& options) {
  std::vector<Rect> out;
  const auto add_rulers = [&out](const Rulers& r) {
    if (r.horizontal) out.push_back(r.horizontal->bounds());
    if (r.vertical) out.push_back(r.vertical->bounds());
  };
  if ((flags & cursor_op::kHide) != 0) {
    if (shown_) {
      // Uses the stored rectangle, as the cursor, cell size or options may have changed since it
      // was shown. Hiding twice adds nothing the second time.
      out.push_back(rect_);
      if ((flags & cursor_op::kKeepRulers) == 0) add_rulers(rulers_);
    }
    shown_ = false;
  }
  if ((flags & cursor_op::kShow) != 0) {
    rect_ = cursor_rect(s, cell, options);
    rulers_ = ruler_lines(s, cell, options);
    out.push_back(rect_);
    add_rulers(rulers_);
    shown_ = true;
  }
  return out;
}

Locator::Step Locator::start(LocatorStyle style, Rect cell_rect) {
  // A restart first takes back the frame still on the screen; its rectangle goes ahead of the new
  // one.
  Step undo = running_ ? stop() : Step{};
  style_ = style;
  cell_ = cell_rect;
  step_ = 0;
  running_ = true;
  drawn_ = false;
  Step s = draw_step();
  undo.invert.insert(undo.invert.end(), s.invert.begin(), s.invert.end());
  return undo;
}

Locator::Step Locator::tick() {
  if (!running_) return {{}, true};
  ++step_;
  // start() draws step 0 and ticks one to five draw the rest; the sixth tick stops. This also
  // keeps step_ within the growth table.
  if (step_ < 6) return draw_step();
  return stop();
}

Locator::Step Locator::stop() {
  Step s;
  s.stop_timer = true;
  // Inverting the same rectangle a second time restores it, so this is needed only while a frame
  // is showing.
  if (drawn_) s.invert.push_back(last_);
  drawn_ = false;
  running_ = false;
  return s;
}

Locator::Step Locator::draw_step() {
  static constexpr int kGrowth[] = {0, 2, 4, 6, 4, 2};
  Step s;
  if (style_ == LocatorStyle::Blink) {
    // Six inversions of the same cell: three flashes that end where they began.
    s.invert.push_back(cell_);
    drawn_ = !drawn_;
    last_ = cell_;
    return s;
  }
  // Takes back the previous frame before the next. A cell from x 80 to 88 is drawn from 74 to 94
  // at step 3, the widest, and then shrinks again.
  if (drawn_) s.invert.push_back(last_);
  const int g = kGrowth[step_];
  last_ = {cell_.left - g, cell_.top - g, cell_.right + g, cell_.bottom + g};
  s.invert.push_back(last_);
  drawn_ = true;
  return s;
}

std::vector<Rect> changed_row_rects(std::span<const std::uint8_t> rows, int columns,
                                    CellSize cell) {
  std::vector<Rect> out;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (rows[row] == 0) continue;
    const int top = static_cast<int>(row) * cell.height;
    // Each rectangle is two rows high: row 3 with 16-pixel cells spans 48 to 80. Rectangles of
    // neighbouring rows therefore overlap, and that of the last row reaches below the text.
    out.push_back({0, top, columns * cell.width, top + 2 * cell.height});
  }
  return out;
}

}  // namespace pelko::display
