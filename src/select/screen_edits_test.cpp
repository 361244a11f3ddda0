// Copying a box as text, erasing it, and each way of placing text on the field structure.
#include "select/screen_edits.h"

#include <gtest/gtest.h>

#include "platform/ui.h"
#include "select/test_screen.h"

namespace pelko::select {
namespace {

using testing::at;
using testing::draw;
using testing::row_text;

struct EditsTest : ::testing::Test {
  platform::NullUi ui;
  screen::Screen screen{ui};
  PasteOptions options;
};

TEST_F(EditsTest, BoxTextCarriesTheFieldAlongTheRow) {
  draw(screen, {"#Name|alpha*secret#x",  //
                "~~ab~~~~~~~~~~~~~~~~"});
  // Nulls and the hidden field's characters leave as blanks; rows end with CR LF.
  EXPECT_EQ(box_text(screen.ps, {1, 0, 18, 1}, false),
            "Name alpha        \r\n ab               ");
  // CopyFields: a tab where each attribute inside the box was, none at its edges.
  EXPECT_EQ(box_text(screen.ps, {0, 0, 12, 0}, true), " Name\talpha\t ");
  EXPECT_EQ(box_text(screen.ps, {0, 0, 11, 0}, true), " Name\talpha ");
  EXPECT_EQ(box_text(screen.ps, {5, 0, 11, 0}, true), " alpha ");
  // A hidden field that began on an earlier row stays hidden on the next.
  draw(screen, {"#Pw*~~~~", "abcdefgh"});
  EXPECT_EQ(box_text(screen.ps, {0, 1, 7, 1}, false), "        ");
}

TEST_F(EditsTest, EraseBoxLeavesNullsOrBlanksInInputPositionsOnly) {
  for (const bool blanks : {false, true}) {
    draw(screen, {"#LBL|abcdef#xyz"});
    erase_box(screen.ps, {2, 0, 14, 0}, blanks);
    EXPECT_EQ(row_text(screen, 0), blanks ? "#LBL!      #xyz" : "#LBL!~~~~~~#xyz");
  }
}

TEST_F(EditsTest, OverlayWritesOnlyInputPositions) {
  // The line ABC with the cursor two positions before a protected field writes only A and B.
  draw(screen, {"|~~~~~#xyz~", "|~~~~~~~~~~"});
  screen.ps.cursor = 4;
  Placed placed = paste_overlay(screen, "ABC", 0, options);
  EXPECT_EQ(row_text(screen, 0), "!~~~AB#xyz~");
  EXPECT_TRUE(placed.wrote);
  EXPECT_FALSE(placed.rest_left);

  // Each line goes to the next row at the cursor's column; a numeric field takes the digits;
  // a tab writes blanks up to the next address that is a multiple of eight.
  draw(screen, {"#ab%~~~~~~~~~~~", "|~~~~~~~~~~~~~~"});
  screen.ps.cursor = 4;
  paste_overlay(screen, "123\r\nx\ty", 0, options);
  EXPECT_EQ(row_text(screen, 0), "#ab!123~~~~~~~~");
  EXPECT_EQ(row_text(screen, 1), "!~~~x    y~~~~~");
}

TEST_F(EditsTest, OverlayStopsAtTheScreenEndAndKeepsTheRest) {
  draw(screen, {"|~~~~", "|~~~~"});
  screen.ps.cursor = 6;
  const Placed placed = paste_overlay(screen, "one\r\ntwo\r\nthree", 0, options);
  EXPECT_EQ(row_text(screen, 1), "!one~");
  ASSERT_TRUE(placed.rest_left);
  EXPECT_EQ(placed.rest, "two\r\nthree");
  // A limit of lines leaves the rest the same way.
  draw(screen, {"|~~~~", "|~~~~"});
  screen.ps.cursor = 1;
  EXPECT_EQ(paste_overlay(screen, "a\r\nb", 1, options).rest, "b");
}

TEST_F(EditsTest, OverlayOptions) {
  draw(screen, {"|~~~~~~~~~"});
  screen.ps.cursor = 4;
  options.prefix_input_with_spaces = true;
  options.move_cursor_to_end = true;
  paste_overlay(screen, "ab", 0, options);
  EXPECT_EQ(row_text(screen, 0), "!   ab~~~~");
  EXPECT_EQ(screen.ps.cursor, 6);
}

TEST_F(EditsTest, CharactersTheHostCannotTakeAreRefused) {
  draw(screen, {"|~~~~~~~~~"});
  screen.ps.cursor = 1;
  const std::string text = std::string("a") + static_cast<char>(kUnrepresentable) + "b";
  const Placed placed = paste_overlay(screen, text, 0, options);
  EXPECT_TRUE(placed.refused);
  EXPECT_EQ(row_text(screen, 0), "!a~b~~~~~~") << "the refused character writes nothing";
}

TEST_F(EditsTest, InsertMakesRoomAndKnowsWhenDataIsLost) {
  draw(screen, {"|abcd~~~#x", "|abcdefg#x", "#protect#x"});
  screen.ps.cursor = 1;
  const InsertRoom two = measure("12\r\n34\r\n56");
  EXPECT_EQ(two.lines, 3);
  EXPECT_EQ(two.width, 2);
  EXPECT_TRUE(insert_loses_data(screen.ps, two)) << "the second row has no trailing room";
  EXPECT_FALSE(insert_loses_data(screen.ps, measure("12")));
  make_insert_room(screen.ps, two);
  EXPECT_EQ(row_text(screen, 0), "|~~abcd~#x");
  EXPECT_EQ(row_text(screen, 1), "|~~abcde#x");
  EXPECT_EQ(row_text(screen, 2), "#protect#x") << "protected rows do not move";
}

TEST_F(EditsTest, PasteFieldFillsOneFieldPerLine) {
  draw(screen, {"#Name|~~~~#Id|~~~", "#x~~~~~~~~~~~~~~~"});
  screen.ps.cursor = 1;  // in the protected label: the paste starts in the next input field
  const Placed placed = paste_fields(screen, "Smithers\r\n42\r\nextra", options);
  EXPECT_EQ(row_text(screen, 0), "#Name!Smit#Id!42~");
  EXPECT_EQ(screen.ps.cursor, 6);
  ASSERT_TRUE(placed.rest_left) << "the walk came back to the first field";
  EXPECT_EQ(placed.rest, "extra");
}

TEST_F(EditsTest, BreakLinesAfterBlanksAndCommas) {
  EXPECT_EQ(break_lines("alpha beta, gamma", 10, false),
            (std::vector<std::string>{"alpha", "beta,", "gamma"}));
  EXPECT_EQ(break_lines("abcdefghijkl mn", 5, false),
            (std::vector<std::string>{"abcde", "fghij", "kl mn"}))
      << "a word longer than the width is cut";
  EXPECT_EQ(break_lines("one\r\n  two   three\r\nfour", 20, true),
            (std::vector<std::string>{"one two three four"}));
  EXPECT_EQ(break_lines("a,b,c\r\nd", 3, false), (std::vector<std::string>{"a,", "b,c", "d"}));
}

TEST_F(EditsTest, ReplacePartMovesTheRestOfTheField) {
  draw(screen, {"|DSN=OLD,DISP=SHR~~~#x"});
  ASSERT_FALSE(replace_part(screen, 5, 7, "NEWER"));
  EXPECT_EQ(row_text(screen, 0), "!DSN=NEWER,DISP=SHR~#x");
  ASSERT_FALSE(replace_part(screen, 5, 9, "A"));
  EXPECT_EQ(row_text(screen, 0), "!DSN=A,DISP=SHR~~~~~#x");
  draw(screen, {"#DSN=OLD,DISP=SHR~~~#x"});
  replace_part(screen, 5, 7, "NEW");
  EXPECT_EQ(row_text(screen, 0), "#DSN=OLD,DISP=SHR~~~#x") << "a protected field keeps its text";
}

}  // namespace
}  // namespace pelko::select
