#include "print/layout.h"

#include <gtest/gtest.h>

namespace pelko::print {
namespace {

using platform::PageOrientation;
using screen::TerminalModel;

PrintLayout layout_of(std::array<std::uint8_t, kLayoutValues> values) {
  PrintLayout l;
  l.values = values;
  return l;
}

// The layouts a new session file has, Mod 2 to PC Print.
const std::array<std::array<std::uint8_t, kLayoutValues>, kPrintModes> kShipped = {{
    {0x00, 0x01, 0x00, 0x00, 0x06, 0x03, 0x04, 0x09, 0x08, 0x03, 0x0f, 0x64, 0x62, 0x61, 0x64, 0x3d,
     0x5e, 0x64, 0x54},
    {0x00, 0x01, 0x00, 0x00, 0x06, 0x06, 0x03, 0x09, 0x0a, 0x03, 0x0f, 0x64, 0x62, 0x5f, 0x64, 0x41,
     0x5e, 0x64, 0x54},
    {0x00, 0x01, 0x00, 0x00, 0x06, 0x0a, 0x03, 0x09, 0x05, 0x03, 0x0c, 0x64, 0x62, 0x5b, 0x64, 0x4f,
     0x60, 0x64, 0x5a},
    {0x00, 0x02, 0x00, 0x00, 0x04, 0x02, 0x03, 0x09, 0x08, 0x03, 0x16, 0x64, 0x64, 0x62, 0x64, 0x3f,
     0x5d, 0x64, 0x4e},
    {0x00, 0x02, 0x00, 0x02, 0x04, 0x00, 0x04, 0x04, 0x08, 0x02, 0x01, 0x62, 0x64, 0x64, 0x64, 0x64,
     0x5d, 0x64, 0x62},
    {0x00, 0x00, 0x00, 0x02, 0x06, 0x00, 0x04, 0x02, 0x0a, 0x02, 0x01, 0x62, 0x62, 0x64, 0x64, 0x64,
     0x5d, 0x64, 0x62},
}};

TEST(PrintLayout, TheScreenSizeChoosesTheLayout) {
  struct Case {
    screen::Geometry screen;
    TerminalModel model;
    PrintMode mode;
  };
  const screen::Geometry standard{24, 80};
  const Case cases[] = {
      {{24, 80}, TerminalModel::Mod2, PrintMode::Mod2},
      {{32, 80}, TerminalModel::Mod3, PrintMode::Mod3},
      {{43, 80}, TerminalModel::Mod4, PrintMode::Mod4},
      {{27, 132}, TerminalModel::Mod5, PrintMode::Mod5},
      {{50, 100}, TerminalModel::User, PrintMode::User},
      // The User size counts only when both rows and columns differ from the default.
      {{24, 100}, TerminalModel::User, PrintMode::Mod2},
      {{32, 80}, TerminalModel::User, PrintMode::Mod3},
      {{43, 120}, TerminalModel::User, PrintMode::User},
      // Sizes no layout is made for print with Mod 2's.
      {{30, 90}, TerminalModel::Mod2, PrintMode::Mod2},
      {{50, 100}, TerminalModel::Mod5, PrintMode::Mod2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(screen_print_mode(c.screen, c.model, standard), c.mode)
        << c.screen.rows << "x" << c.screen.columns;
  }
}

TEST(PrintLayout, CaseIndexFollowsOrientationAndTwoUp) {
  EXPECT_EQ(layout_case(PageOrientation::Portrait, false), 0);
  EXPECT_EQ(layout_case(PageOrientation::Landscape, false), 1);
  EXPECT_EQ(layout_case(PageOrientation::Portrait, true), 2);
  EXPECT_EQ(layout_case(PageOrientation::Landscape, true), 3);
}

TEST(PrintLayout, MarginsArePercentagesOfThePrintableArea) {
  const PrintLayout mod2 = layout_of(kShipped[0]);
  // Portrait one-up on an A4 page at 300 dpi: left 0, top 9 %, right 100 %, bottom 61 %.
  EXPECT_EQ(layout_area(mod2, 0, 2400, 3300), (Area{0, 297, 2400, 1716}));
  // Landscape one-up: 6, 8, 98, 94.
  EXPECT_EQ(layout_area(mod2, 1, 3300, 2400), (Area{198, 192, 3036, 2064}));
  // Portrait two-up: 3, 3, 97, 100; landscape two-up: 4, 15, 100, 84.
  EXPECT_EQ(layout_area(mod2, 2, 2400, 3300), (Area{72, 99, 2256, 3201}));
  EXPECT_EQ(layout_area(mod2, 3, 3300, 2400), (Area{132, 360, 3168, 1656}));
  // A device far wider than an int's percent products stay exact.
  EXPECT_EQ(layout_area(mod2, 0, 30'000'000, 100).width, 30'000'000);
}

TEST(PrintLayout, OnlyLayoutsThatGiveAPageInEveryCaseAreAccepted) {
  for (const auto& values : kShipped) EXPECT_TRUE(layout_gives_page(layout_of(values)));
  auto values = kShipped[0];
  values[layout_byte::kRight + 2] = values[layout_byte::kLeft + 2];  // no width in one case
  EXPECT_FALSE(layout_gives_page(layout_of(values)));
  values = kShipped[0];
  values[layout_byte::kBottom + 1] = values[layout_byte::kTop + 1] - 1;  // upside down
  EXPECT_FALSE(layout_gives_page(layout_of(values)));
  values = kShipped[0];
  values[layout_byte::kRight] = 101;  // beyond the printable area
  EXPECT_FALSE(layout_gives_page(layout_of(values)));
  EXPECT_FALSE(layout_gives_page(PrintLayout{}));  // all zero: no page at all
}

}  // namespace
}  // namespace pelko::print
