/*
 * Pins the painter's cursor decisions to pixel values worked out by hand. The cases set up options
 * and, where needed, a snapshot, call a decision function and compare the returned rectangles,
 * lines or colours, so no window is involved. Cursor positions are linear cell indices, row times
 * columns plus column, and rectangles exclude their right and bottom edges. The tracker and
 * locator cases are sequences: both classes remember what was last drawn, so each answer depends
 * on the calls before it.
 */
#include "display/cursor.h"

#include <gtest/gtest.h>

#include "display/testing/snapshot_builder.h"

namespace pelko::display {
namespace {

using testing::at;
using testing::blank_snapshot;
using testing::put_field;

TEST(CursorRect, ShapesSizesAndRulerOffsets) {
  struct Case {
    CursorShape shape;
    std::uint8_t size;
    CellSize cell;
    std::uint8_t ruler;
    bool fix;
    Rect expected;
  };
  constexpr auto H = CursorShape::Horizontal;
  constexpr auto V = CursorShape::Vertical;
  const Point p{16, 32};
  const Case cases[] = {
      {H, 0, {8, 16}, 0, false, {16, 47, 24, 48}},  // one pixel line
      {H, 2, {8, 16}, 0, false, {16, 45, 24, 48}},  // three lines
      {H, 3, {8, 16}, 0, false, {16, 46, 24, 48}},  // 1/8
      {H, 3, {8, 7}, 0, false, {16, 38, 24, 39}},   // 7 / 8 rounds to 0: never thinner than 1
      {H, 4, {8, 16}, 0, false, {16, 44, 24, 48}},  // 1/4
      {H, 5, {8, 16}, 0, false, {16, 40, 24, 48}},  // half
      {H, 6, {8, 16}, 0, false, {16, 32, 24, 48}},  // block: the whole cell
      {V, 1, {8, 16}, 0, false, {16, 32, 18, 48}},
      {V, 3, {7, 16}, 0, false, {16, 32, 17, 48}},
      {V, 6, {8, 16}, 0, false, {16, 32, 24, 48}},
      {H, 6, {8, 16}, 1, false, {16, 32, 24, 47}},  // above the horizontal ruler line
      {H, 0, {8, 16}, 1, false, {16, 46, 24, 47}},  // a one-line cursor keeps its line
      {H, 6, {8, 16}, 1, true, {16, 32, 24, 48}},   // the fixed ruler lies below the cell
      {V, 0, {8, 16}, 2, false, {17, 32, 18, 48}},  // right of the vertical ruler line
      {H, 6, {8, 16}, 3, false, {17, 32, 24, 47}},
  };
  for (const Case& c : cases) {
    CursorOptions o;
    o.ruler = c.ruler;
    o.test_ruler_fix = c.fix;
    EXPECT_EQ(cursor_rect(p, c.cell, {c.shape, c.size, 0}, o), c.expected)
        << "shape " << int(c.shape) << " size " << int(c.size) << " ruler " << int(c.ruler);
  }
}

TEST(CursorRect, InsertModeUsesTheInsertCursor) {
  DisplaySnapshot s = blank_snapshot(24, 80);
  // Row 2, column 3 of an 80-column screen, which puts the cell's top-left pixel at (24, 32).
  s.cursor = 2 * 80 + 3;
  CursorOptions o;
  o.normal = {CursorShape::Horizontal, 0, 1};
  o.insert = {CursorShape::Horizontal, 6, 1};
  const CellSize cell{8, 16};
  EXPECT_EQ(cursor_rect(s, cell, o), (Rect{24, 47, 32, 48}));
  s.insert_mode = true;
  EXPECT_EQ(cursor_rect(s, cell, o), (Rect{24, 32, 32, 48}));
}

TEST(CursorPaint, ColourChoices) {
  Palette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    // The index goes into the first component, so a mismatch shows which palette entry was picked.
    palette[i] = {static_cast<std::uint8_t>(i), 0, 0};
  }
  DisplaySnapshot s = blank_snapshot(1, 10);
  s.colour_items[kColourItemDefault] = 0x07;
  // The cursor at 4 lies behind this field. Its colour 5 differs from both the cell's own 3 and
  // the default 7, so each source can be told apart in the results.
  put_field(s, 0, 2, 0x20, 0x05);
  s.cursor = 4;
  s.colour[4] = 0x03;  // the cell's own colour
  CursorOptions o;

  const Rgb black{0, 0, 0};
  const Rgb white{255, 255, 255};
  EXPECT_EQ(cursor_paint(s, palette, o).drawing, CursorDrawing::PatternInvert);
  o.patblt_cursor = false;
  EXPECT_EQ(cursor_paint(s, palette, o).drawing, CursorDrawing::InvertRect);
  o.cursor_colour = 1;
  EXPECT_EQ(cursor_paint(s, palette, o),
            (CursorPaint{CursorDrawing::TwoColour, palette[3], black}));
  o.cursor_colour = 2;
  EXPECT_EQ(cursor_paint(s, palette, o),
            (CursorPaint{CursorDrawing::TwoColour, palette[5], black}));
  o.cursor_colour = 3;
  EXPECT_EQ(cursor_paint(s, palette, o), (CursorPaint{CursorDrawing::TwoColour, white, black}));
  o.cursor_colour = 4;
  EXPECT_EQ(cursor_paint(s, palette, o), (CursorPaint{CursorDrawing::TwoColour, black, white}));

  // Without a colour of its own the cell takes its field's; without fields, the default.
  s.colour[4] = 0;
  // Colour 1 now falls through to the field, the same entry that colour 2 takes.
  o.cursor_colour = 1;
  EXPECT_EQ(cursor_paint(s, palette, o).cursor, palette[5]);
  DisplaySnapshot plain = blank_snapshot(1, 10);
  plain.colour_items[kColourItemDefault] = 0x07;
  for (std::uint8_t c : {std::uint8_t{1}, std::uint8_t{2}}) {
    o.cursor_colour = c;
    EXPECT_EQ(cursor_paint(plain, palette, o).cursor, palette[7]);
  }
}

TEST(Rulers, LinesThroughTheCursorAndTheFixFrame) {
  DisplaySnapshot s = blank_snapshot(24, 80);
  // Row 5, column 10: the cell starts at (80, 80), so its last pixel line is 80 + 16 - 1 = 95 and
  // its first column is 80.
  s.cursor = 5 * 80 + 10;
  // Only the low four bits choose the line's colour: 0x3A gives palette index 0x0A.
  s.colour_items[kColourItemHorizontalRule] = 0x3A;
  s.colour_items[kColourItemVerticalRule] = 0x0C;
  const CellSize cell{8, 16};
  CursorOptions o;
  o.ruler = 3;
  Rulers r = ruler_lines(s, cell, o);
  ASSERT_TRUE(r.horizontal && r.vertical);
  EXPECT_EQ(*r.horizontal, (RulerLine{{0, 95}, {640, 95}, 0x0A}));
  EXPECT_EQ(*r.vertical, (RulerLine{{80, 0}, {80, 384}, 0x0C}));
  EXPECT_TRUE(ruler_fix_frame(s, cell, o).empty());

  o.test_ruler_fix = true;
  r = ruler_lines(s, cell, o);
  // With the fix the line moves from 95 to 96, just below the cell, and no longer costs the cursor
  // a line.
  EXPECT_EQ(r.horizontal->from.y, 96);
  const auto frame = ruler_fix_frame(s, cell, o);
  ASSERT_EQ(frame.size(), 2u);
  // The frame reaches one pixel beyond the 640 x 384 text area, hence the ends at 385 and 641.
  EXPECT_EQ(frame[0], (RulerLine{{0, 0}, {0, 385}, 0}));
  EXPECT_EQ(frame[1], (RulerLine{{0, 384}, {641, 384}, 0}));

  // The fix is still on here: the frame depends on the horizontal ruler, not on the option alone.
  o.ruler = 2;
  r = ruler_lines(s, cell, o);
  EXPECT_FALSE(r.horizontal);
  EXPECT_TRUE(ruler_fix_frame(s, cell, o).empty());
}

TEST(CursorTracker, HidingAndShowingInvalidateCursorAndRulers) {
  DisplaySnapshot s = blank_snapshot(24, 80);
  s.cursor = 81;
  const CellSize cell{8, 16};
  CursorOptions o;
  o.normal = {CursorShape::Horizontal, 6, 0};
  o.ruler = 1;
  CursorTracker t;
  EXPECT_TRUE(t.update(cursor_op::kHide, s, cell, o).empty());  // nothing drawn yet
  const Rect cursor{8, 16, 16, 31};
  const Rect line{0, 31, 640, 32};
  EXPECT_EQ(t.update(cursor_op::kShow, s, cell, o), (std::vector<Rect>{cursor, line}));
  EXPECT_EQ(t.update(cursor_op::kHide | cursor_op::kKeepRulers, s, cell, o),
            (std::vector<Rect>{cursor}));
  t.update(cursor_op::kShow, s, cell, o);
  // The snapshot already holds the new position when the hide is handled, so the old rectangles
  // have to come from what the tracker remembered.
  s.cursor = 0;
  // Moving: the old place and its ruler, then the new place and its ruler.
  EXPECT_EQ(t.update(cursor_op::kHide | cursor_op::kShow, s, cell, o),
            (std::vector<Rect>{cursor, line, {0, 0, 8, 15}, {0, 15, 640, 16}}));
}

TEST(CursorBlink, TogglesPerSetting) {
  // The four ticks form one round: the slow cursor toggles once in it, the fast one on every tick.
  for (int tick = 0; tick < 4; ++tick) {
    EXPECT_FALSE(cursor_blink_toggles(0, tick));
    EXPECT_EQ(cursor_blink_toggles(1, tick), tick == 3);
    EXPECT_TRUE(cursor_blink_toggles(2, tick));
  }
}

TEST(Overlays, FocusSelectionAndCrosshairs) {
  CursorOptions o;
  EXPECT_TRUE(choose_overlays(true, false, o).cursor_and_rulers);
  const Overlays with_selection = choose_overlays(true, true, o);
  EXPECT_TRUE(with_selection.selection);
  EXPECT_FALSE(with_selection.cursor_and_rulers);
  EXPECT_FALSE(choose_overlays(false, false, o).cursor_and_rulers);
  o.always_show_crosshairs = true;
  // The crosshairs option outweighs both reasons for leaving the cursor out, the missing focus and
  // the selection.
  EXPECT_TRUE(choose_overlays(false, true, o).cursor_and_rulers);
}

TEST(Locator, BlinkFlashesThreeTimesAndEndsClear) {
  Locator l;
  const Rect cell{8, 16, 16, 32};
  std::vector<Rect> inverted = l.start(LocatorStyle::Blink, cell).invert;
  // The start has already inverted once, so five ticks make six inversions. An even number over
  // the same rectangle restores the pixels, and that is why the final tick has nothing left to
  // invert.
  for (int i = 0; i < 5; ++i) {
    const auto step = l.tick();
    EXPECT_FALSE(step.stop_timer);
    inverted.insert(inverted.end(), step.invert.begin(), step.invert.end());
  }
  EXPECT_EQ(inverted, std::vector<Rect>(6, cell));
  const auto last = l.tick();
  EXPECT_TRUE(last.stop_timer);
  EXPECT_TRUE(last.invert.empty());
  EXPECT_FALSE(l.running());
}

TEST(Locator, ExplodeGrowsShrinksAndInvertsBack) {
  Locator l;
  const Rect cell{8, 16, 16, 32};
  // The cell's rectangle widened by g pixels on every side.
  const auto grown = [&](int g) {
    return Rect{cell.left - g, cell.top - g, cell.right + g, cell.bottom + g};
  };
  EXPECT_EQ(l.start(LocatorStyle::Explode, cell).invert, std::vector<Rect>{grown(0)});
  // Each step first inverts the previous rectangle back and then inverts the new one, so a single
  // rectangle is showing after each step. The growth runs 0, 2, 4, 6, 4, 2.
  EXPECT_EQ(l.tick().invert, (std::vector<Rect>{grown(0), grown(2)}));
  EXPECT_EQ(l.tick().invert, (std::vector<Rect>{grown(2), grown(4)}));
  EXPECT_EQ(l.tick().invert, (std::vector<Rect>{grown(4), grown(6)}));
  EXPECT_EQ(l.tick().invert, (std::vector<Rect>{grown(6), grown(4)}));
  EXPECT_EQ(l.tick().invert, (std::vector<Rect>{grown(4), grown(2)}));
  const auto end = l.tick();
  EXPECT_TRUE(end.stop_timer);
  EXPECT_EQ(end.invert, std::vector<Rect>{grown(2)});

  // Losing the focus halfway inverts back what is drawn, once.
  l.start(LocatorStyle::Explode, cell);
  l.tick();
  // After one tick the rectangle grown by 2 is showing. A second stop must return nothing, as
  // another inversion would draw it again.
  EXPECT_EQ(l.stop().invert, std::vector<Rect>{grown(2)});
  EXPECT_TRUE(l.stop().invert.empty());
}

TEST(ChangedRows, EachChangedRowAndTheOneBelowAreInvalidated) {
  const std::vector<std::uint8_t> rows = {1, 0, 0, 1, 0};
  // With 16-pixel rows, row 0 covers 0 to 16 and stretches to 32 with the row below; row 3 starts
  // at 48 and stretches to 80.
  const std::vector<Rect> expected = {{0, 0, 640, 32}, {0, 48, 640, 80}};
  EXPECT_EQ(changed_row_rects(rows, 80, {8, 16}), expected);
  EXPECT_TRUE(changed_row_rects(std::vector<std::uint8_t>(24, 0), 80, {8, 16}).empty());
}

}  // namespace
}  // namespace pelko::display
