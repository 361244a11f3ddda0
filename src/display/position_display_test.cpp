#include "display/position_display.h"

#include <gtest/gtest.h>

#include "display/testing/snapshot_builder.h"

namespace pelko::display {
namespace {

using testing::blank_snapshot;
using testing::put_text;

DisplaySnapshot edit_panel_80(std::string_view number = "1 ") {
  DisplaySnapshot s = blank_snapshot(24, 80);
  put_text(s, 2, 0, " EDIT       USER.DATA(MEMBER) - 01.00");
  put_text(s, 2, 60, "Columns ");
  put_text(s, 2, 68, number);
  return s;
}

std::string position(DisplaySnapshot s, int row, int column, bool modify = true) {
  s.cursor = row * s.columns() + column;
  return position_text(s, std::nullopt, modify);
}

TEST(PositionText, SelectionSizeOrCursorPosition) {
  DisplaySnapshot s = blank_snapshot(24, 80);
  s.cursor = 4 * 80 + 16;
  EXPECT_EQ(position_text(s, SelectionSize{3, 10}, true), "3x10");
  EXPECT_EQ(position_text(s, std::nullopt, true), "5,17");
}

TEST(PositionText, IspfEditPanelShowsTheDataColumn) {
  EXPECT_EQ(position(edit_panel_80(), 4, 16), "5/9");
  EXPECT_EQ(position(edit_panel_80(), 4, 16, false), "5,17");
  EXPECT_EQ(position(edit_panel_80("00072 "), 4, 16), "5/80");
  // A number 0, one not followed by a blank, or no number at all: the plain position.
  for (const std::string_view bad : {"0 ", "1x", "  ", "x1 "}) {
    EXPECT_EQ(position(edit_panel_80(bad), 4, 16), "5,17") << bad;
  }
  EXPECT_EQ(position(edit_panel_80(), 3, 16), "4,17");  // r below 4
  EXPECT_EQ(position(edit_panel_80(), 4, 7), "5,8");    // c below 8: the line number area
}

TEST(IspfDataColumn, RulesOf80ColumnPanels) {
  struct Case {
    const char* what;
    int name_row;
    const char* name;
    int number_column;
    int row, column;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {"browse row 2", 2, " BROWSE    SYS1.MACLIB", 72, 4, 0, 0 + 5},
      {"browse row 2, r too small", 2, " BROWSE", 72, 3, 0, std::nullopt},
      {"edit row 0", 0, " VIEW", 68, 3, 10, 10 - 8 + 5},
      {"edit row 0, r too small", 0, " ISREDDE2", 68, 2, 10, std::nullopt},
      {"browse row 0", 0, " ISRBROBA", 68, 3, 2, 2 + 5},
      {"SDSF edit", 2, " SDSF EDIT", 68, 6, 20, 20 - 8 + 5},
      {"no leading blank", 2, "EDIT", 68, 6, 20, std::nullopt},
      {"not a panel name", 2, " EDITOR", 68, 6, 20, 20 - 8 + 5},  // names match as prefixes
      {"other text", 2, " MENU", 68, 6, 20, std::nullopt},
  };
  for (const Case& c : cases) {
    DisplaySnapshot s = blank_snapshot(24, 80);
    put_text(s, c.name_row, 0, c.name);
    put_text(s, c.name_row, c.number_column, "5 ");
    EXPECT_EQ(ispf_data_column(s, c.row, c.column), c.expected) << c.what;
  }
}

TEST(IspfDataColumn, SplitScreenPanelStartsBelowTheSeparator) {
  DisplaySnapshot s = edit_panel_80("100 ");  // the upper panel
  put_text(s, 10, 1, ".  .  .  .  .  .  .  .");
  put_text(s, 13, 0, " BROWSE");
  put_text(s, 13, 72, "7 ");
  EXPECT_EQ(ispf_data_column(s, 15, 3), 3 + 7);         // 5 rows below the separator
  EXPECT_EQ(ispf_data_column(s, 14, 3), std::nullopt);  // fewer than 5
  EXPECT_EQ(ispf_data_column(s, 10, 3), std::nullopt);  // on the separator itself
  EXPECT_EQ(ispf_data_column(s, 5, 20), 20 - 8 + 100);  // above it: the upper panel
}

TEST(IspfDataColumn, RulesOf132ColumnPanels) {
  DisplaySnapshot edit = blank_snapshot(27, 132);
  put_text(edit, 2, 0, " EDIT");
  put_text(edit, 2, 120, "11 ");
  EXPECT_EQ(ispf_data_column(edit, 4, 30), 30 - 8 + 11);

  DisplaySnapshot browse = blank_snapshot(27, 132);
  put_text(browse, 0, 0, " BROWSE");
  put_text(browse, 0, 124, "3 ");
  EXPECT_EQ(ispf_data_column(browse, 3, 30), 30 + 3);
  EXPECT_EQ(ispf_data_column(browse, 2, 30), std::nullopt);

  // A panel framed by dots: p the first dot of row 3, q the last dot at the end of row 2.
  DisplaySnapshot framed = blank_snapshot(27, 132);
  put_text(framed, 3, 5, ".");
  put_text(framed, 2, 7, " EDIT");  // at p + 2
  put_text(framed, 2, 120, ".");
  put_text(framed, 2, 105, "42 ");  // ends at 106, one short of q - 13
  EXPECT_EQ(ispf_data_column(framed, 6, 20), std::nullopt);
  put_text(framed, 2, 105, " 42 ");  // ends at q - 13
  EXPECT_EQ(ispf_data_column(framed, 6, 20), 20 - 5 - 10 + 42);
  EXPECT_EQ(ispf_data_column(framed, 6, 14), std::nullopt);   // left of p + 10
  EXPECT_EQ(ispf_data_column(framed, 6, 119), std::nullopt);  // right of q - 2

  DisplaySnapshot framed_browse = blank_snapshot(27, 132);
  put_text(framed_browse, 3, 0, ".");
  put_text(framed_browse, 2, 2, " BROWSE");
  put_text(framed_browse, 2, 130, ".");
  put_text(framed_browse, 2, 121, "9 ");  // q - 9
  EXPECT_EQ(ispf_data_column(framed_browse, 6, 2), 2 - 0 - 2 + 9);
  EXPECT_EQ(ispf_data_column(framed_browse, 6, 1), std::nullopt);
  put_text(framed_browse, 3, 0, " ");  // no first dot
  EXPECT_EQ(ispf_data_column(framed_browse, 6, 2), std::nullopt);
}

TEST(IspfDataColumn, OtherWidthsAndNumbersAtTheScreenEdge) {
  DisplaySnapshot wide = blank_snapshot(24, 100);
  put_text(wide, 2, 0, " EDIT");
  put_text(wide, 2, 68, "1 ");
  EXPECT_EQ(ispf_data_column(wide, 4, 16), std::nullopt);

  // Digits that run to the end of the screen are unterminated, not read past it.
  DisplaySnapshot edge = blank_snapshot(3, 80);
  put_text(edge, 0, 0, " EDIT");
  put_text(edge, 0, 68, "123456789012");
  EXPECT_EQ(ispf_data_column(edge, 2, 10), std::nullopt);
}

}  // namespace
}  // namespace pelko::display
