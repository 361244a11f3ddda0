#include "display/font_layout.h"

#include <gtest/gtest.h>

namespace pelko::display {
namespace {

TEST(FontSizeList, KeepsFixedPitchFontsAndSizesOnlyForRaster) {
  FontSizeList list;
  list.add(true, true, 8, 15);
  list.add(false, true, 7, 14);   // proportional: not a terminal font
  list.add(true, false, 10, 20);  // scalable: an entry without a size
  list.add(true, true, 300, 20);  // larger than a byte holds
  EXPECT_EQ(list.sizes(), (std::vector<CellSize>{{8, 15}, {0, 0}, {0, 0}}));
  for (int i = 0; i < 600; ++i) list.add(true, true, 8, 15);
  EXPECT_EQ(list.size(), kMaxFontSizes);
}

TEST(ForceFontSize, NonZeroNumbersAroundAnX) {
  const std::pair<std::string_view, std::optional<CellSize>> cases[] = {
      {"10x20", CellSize{10, 20}}, {" 10 x 20 ", CellSize{10, 20}}, {"7X13", CellSize{7, 13}},
      {"0x20", std::nullopt},      {"10x0", std::nullopt},          {"10", std::nullopt},
      {"", std::nullopt},          {"x20", std::nullopt},           {"10x20x", std::nullopt},
      {"-5x10", std::nullopt},     {"300x20", std::nullopt},        {"1ax20", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(parse_force_font_size(text), expected) << text;
  }
}

const std::vector<CellSize> kSizes = {{6, 10}, {8, 15}, {9, 16}, {12, 24}, {7, 12}};

LayoutRequest request(int width, int height) {
  LayoutRequest r;
  r.window = {100, 50, 100 + width, 50 + height};
  r.screen = {4000, 3000};
  return r;
}

TEST(Layout, FontFollowsWindowTakesTheLargestFittingCell) {
  const LayoutRequest r = request(1000, 700);
  const auto l = lay_out(r, kSizes);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->cell, (CellSize{12, 24}));
  EXPECT_FALSE(l->fallback_face);
  // W' = 992, H' = 700 - 28 - 51 = 621; the area is centred in what remains.
  EXPECT_EQ(l->terminal, (Rect{16, 38, 16 + 960, 38 + 576}));
  EXPECT_EQ(l->toolbar, (Rect{0, 0, 992, 28}));
  EXPECT_EQ(l->status, (Rect{0, 653 - 28, 992, 653}));
  EXPECT_EQ(l->window, r.window);
  EXPECT_FALSE(l->resized);
  EXPECT_TRUE(l->store_size);

  // One pixel less of width and the 12 x 24 cell no longer fits.
  EXPECT_EQ(lay_out(request(967, 700), kSizes)->cell, (CellSize{9, 16}));
}

TEST(Layout, EqualAreasLetTheLaterEntryWin) {
  const std::vector<CellSize> sizes = {{9, 16}, {8, 18}, {6, 10}};
  EXPECT_EQ(lay_out(request(1000, 700), sizes)->cell, (CellSize{8, 18}));
}

TEST(Layout, HiddenMenuBarGivesNineteenMorePixels) {
  // 12 x 24 needs H' of 25 x 24 = 600: 679 pixels with the menu bar, 660 without.
  LayoutRequest r = request(1000, 670);
  EXPECT_EQ(lay_out(r, kSizes)->cell, (CellSize{9, 16}));
  r.menu_hidden = true;
  EXPECT_EQ(lay_out(r, kSizes)->cell, (CellSize{12, 24}));
  r = request(1000, 678);
  EXPECT_EQ(lay_out(r, kSizes)->cell, (CellSize{9, 16}));
  r = request(1000, 679);
  EXPECT_EQ(lay_out(r, kSizes)->cell, (CellSize{12, 24}));
  r.toolbar_hidden = true;
  r.window.bottom -= 28;
  EXPECT_EQ(lay_out(r, kSizes)->cell, (CellSize{12, 24}));
  EXPECT_EQ(lay_out(r, kSizes)->toolbar.height(), 0);
}

TEST(Layout, MaximisedAlwaysFollowsTheWindow) {
  LayoutRequest r = request(1000, 700);
  r.size_window_to_font = true;
  r.state = static_cast<int>(WindowState::Maximized);
  const auto l = lay_out(r, kSizes);
  EXPECT_EQ(l->cell, (CellSize{12, 24}));
  EXPECT_FALSE(l->resized);
  EXPECT_EQ(l->stored_state, 2);
  EXPECT_FALSE(l->store_size);
}

TEST(Layout, WindowFollowsFontPicksTheClosestWindowAndResizes) {
  // dx = W - 2B - 80w and dy = H' - 2B - 25h are both 0 for the 8 x 15 cell.
  LayoutRequest r = request(644, 458);
  r.size_window_to_font = true;
  r.border = 2;
  auto l = lay_out(r, kSizes);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->cell, (CellSize{8, 15}));
  EXPECT_EQ(l->terminal, (Rect{2, 30, 642, 390}));
  // Border, area, toolbar, status line and frame.
  EXPECT_EQ(l->window, (Rect{100, 50, 100 + 640 + 4 + 8, 50 + 360 + 4 + 28 + 19 + 47}));
  EXPECT_TRUE(l->resized);
  EXPECT_TRUE(l->store_size);
  EXPECT_EQ(l->status, (Rect{0, 411 - 19, 644, 411}));

  // The closest window would not fit on the screen: the closest one that does.
  r = request(2000, 1500);
  r.size_window_to_font = true;
  r.screen = {800, 600};
  EXPECT_EQ(lay_out(r, kSizes)->cell, (CellSize{9, 16}));
  r.screen = {500, 400};  // only the smallest cell gives a window that fits
  EXPECT_EQ(lay_out(r, kSizes)->cell, (CellSize{6, 10}));
  r.screen = {400, 300};  // none fits: the first entry
  EXPECT_EQ(lay_out(r, std::vector<CellSize>{{9, 16}, {6, 10}})->cell, (CellSize{9, 16}));
}

TEST(Layout, EqualDistancesLetTheFirstEntryWin) {
  LayoutRequest r = request(644, 458);
  r.size_window_to_font = true;
  r.border = 2;
  const std::vector<CellSize> twins = {{9, 15}, {7, 15}};  // dx = +80 and -80
  EXPECT_EQ(lay_out(r, twins)->cell, (CellSize{9, 15}));
}

TEST(Layout, FallbacksForcedSizesAndKeptCells) {
  // A face with only a scalable font, or none at all.
  for (const auto& sizes : {std::vector<CellSize>{{0, 0}}, std::vector<CellSize>{}}) {
    const auto l = lay_out(request(1000, 700), sizes);
    EXPECT_EQ(l->cell, kFallbackCell);
    EXPECT_TRUE(l->fallback_face);
  }
  // Nothing fits a tiny window: the first entry.
  EXPECT_EQ(lay_out(request(100, 100), kSizes)->cell, (CellSize{6, 10}));

  LayoutRequest forced = request(300, 200);
  forced.force_font_size = "10x20";
  EXPECT_EQ(lay_out(forced, kSizes)->cell, (CellSize{10, 20}));
  forced.force_font_size = "0x20";
  EXPECT_EQ(lay_out(forced, kSizes)->cell, (CellSize{6, 10}));

  LayoutRequest keep = request(1000, 700);
  keep.state = static_cast<int>(WindowState::KeepCell);
  keep.current_cell = {7, 12};
  const auto kept = lay_out(keep, kSizes);
  EXPECT_EQ(kept->cell, (CellSize{7, 12}));
  EXPECT_EQ(kept->stored_state, 0);

  LayoutRequest minimised = request(1000, 700);
  minimised.state = 1;
  EXPECT_FALSE(lay_out(minimised, kSizes));

  LayoutRequest fix = request(1000, 700);
  fix.test_ruler_fix = true;
  EXPECT_EQ(lay_out(fix, kSizes)->terminal, (Rect{16, 38, 16 + 961, 38 + 577}));
}

TEST(Layout, BorderSurroundsTheTerminalArea) {
  const auto l = lay_out(request(1000, 700), kSizes);
  const auto border = border_rects(*l);
  ASSERT_EQ(border.size(), 4u);
  long area = l->terminal.width() * long{l->terminal.height()};
  for (const Rect& b : border) area += b.width() * long{b.height()};
  EXPECT_EQ(area, l->status.right * long{l->status.top - l->toolbar.bottom});
}

TEST(StepFont, SearchesTheListInItsDirection) {
  const std::vector<CellSize> sizes = {{6, 10}, {8, 12}, {8, 15},  {0, 0},
                                       {9, 15}, {8, 16}, {10, 20}, {7, 15}};
  const CellSize cur{8, 15};
  const std::pair<FontStep, std::optional<CellSize>> cases[] = {
      {FontStep::Smaller, CellSize{6, 10}},   // backwards: 7 x 15 is not smaller in height
      {FontStep::Larger, CellSize{10, 20}},   // 9 x 15 is not taller
      {FontStep::Narrower, CellSize{7, 15}},  // backwards from the end
      {FontStep::Wider, CellSize{9, 15}},    {FontStep::Shorter, CellSize{8, 12}},
      {FontStep::Taller, CellSize{8, 16}},
  };
  for (const auto& [step, expected] : cases) {
    EXPECT_EQ(step_font(sizes, cur, step), expected) << int(step);
  }
  EXPECT_EQ(step_font(sizes, {6, 10}, FontStep::Smaller), std::nullopt);
  EXPECT_EQ(step_font(sizes, {10, 20}, FontStep::Larger), std::nullopt);
}

// The cells of the shipped fonts, in the order the system enumerates them.
const std::vector<CellSize> kShippedCells = {
    {6, 12},  {7, 12},  {8, 14},  {9, 14},  {8, 16},  {9, 16},  {10, 18}, {11, 18}, {10, 20},
    {11, 20}, {11, 22}, {12, 22}, {12, 24}, {13, 24}, {14, 28}, {15, 28}, {16, 32}, {17, 32},
    {18, 36}, {20, 40}, {22, 44}, {24, 48}, {28, 56}, {32, 64}, {36, 72}, {40, 80}, {48, 96}};

// Maximised on a small and on a 4K screen, the cell chosen fills most of the screen one way.
TEST(Layout, MaximisedShippedCellsFillTheScreen) {
  struct Case {
    CellSize screen;
    int dpi;
    CellSize cell;
  };
  for (const Case& c : {Case{{1280, 1024}, 96, {16, 32}}, Case{{3840, 2160}, 96, {40, 80}},
                        Case{{3840, 2160}, 192, {40, 80}}}) {
    LayoutRequest r;
    r.state = static_cast<int>(WindowState::Maximized);
    r.window = {-4, -4, c.screen.width + 4, c.screen.height + 4};
    r.screen = c.screen;
    r.dpi = c.dpi;
    r.frame = {for_dpi(8, c.dpi), for_dpi(47, c.dpi), for_dpi(28, c.dpi)};
    const auto l = lay_out(r, kShippedCells);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->cell, c.cell) << c.screen.width << "x" << c.screen.height << " at " << c.dpi;
    const bool wide = l->terminal.width() * 100 >= c.screen.width * 85;
    const bool tall = l->terminal.height() * 100 >= c.screen.height * 85;
    EXPECT_TRUE(wide || tall) << l->terminal.width() << "x" << l->terminal.height();
  }
}

// At a raised dpi the tool bar, the status line's extra pixels and the border grow with it; the
// cells keep their pixels, so the terminal is still whole cells.
TEST(Layout, HighDpiScalesTheBarsAndBorderNotTheCells) {
  LayoutRequest r = request(2000, 1400);
  r.dpi = 192;
  r.border = 3;
  r.size_window_to_font = true;
  r.frame = {16, 94, 56};
  const auto l = lay_out(r, kShippedCells);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->toolbar.height(), 56);
  EXPECT_EQ(l->status.height(), l->cell.height + 8);
  EXPECT_EQ(l->terminal.left, 6);
  EXPECT_EQ(l->terminal.top, 56 + 6);
  EXPECT_EQ(l->terminal.width(), 80 * l->cell.width);
  EXPECT_EQ(l->terminal.height(), 24 * l->cell.height);
  // The window just holds frame, border, tool bar, terminal and status line.
  EXPECT_EQ(l->window.width(), 16 + 2 * 6 + 80 * l->cell.width);
  EXPECT_EQ(l->window.height(), 94 + 56 + 2 * 6 + 25 * l->cell.height + 8);
  EXPECT_EQ(for_dpi(28, 144), 42);
  EXPECT_EQ(for_dpi(4, 120), 5);
  EXPECT_EQ(for_dpi(5, 0), 5);
}

// Each direction has a step to take somewhere among the shipped cells, and back again.
TEST(StepFont, ShippedCellsStepEveryWayAndBack) {
  const std::pair<FontStep, FontStep> ways[] = {{FontStep::Wider, FontStep::Narrower},
                                                {FontStep::Taller, FontStep::Shorter},
                                                {FontStep::Larger, FontStep::Smaller}};
  for (const auto& [there, back] : ways) {
    int steps = 0;
    for (const CellSize c : kShippedCells) {
      const auto next = step_font(kShippedCells, c, there);
      if (!next) continue;
      ++steps;
      const auto returned = step_font(kShippedCells, *next, back);
      ASSERT_TRUE(returned) << c.width << "x" << c.height;
      // Wider and Narrower, Taller and Shorter undo each other; Smaller goes below the cell
      // that Larger reached.
      if (there == FontStep::Larger) {
        EXPECT_TRUE(returned->width < next->width && returned->height < next->height);
      } else {
        EXPECT_EQ(*returned, c) << c.width << "x" << c.height;
      }
    }
    EXPECT_GE(steps, 5) << int(there);
  }
  // Every Terminus size has a wider neighbour and every wider one a narrower.
  EXPECT_EQ(step_font(kShippedCells, {8, 16}, FontStep::Wider), (CellSize{9, 16}));
  EXPECT_EQ(step_font(kShippedCells, {9, 16}, FontStep::Narrower), (CellSize{8, 16}));
  EXPECT_EQ(step_font(kShippedCells, {8, 14}, FontStep::Taller), (CellSize{8, 16}));
  EXPECT_EQ(step_font(kShippedCells, {11, 22}, FontStep::Shorter), (CellSize{11, 20}));
}

}  // namespace
}  // namespace pelko::display
