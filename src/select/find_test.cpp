// Find: matching rules, marks in the highlight plane, and the history of search texts.
#include "select/find.h"

#include <gtest/gtest.h>

#include "platform/ui.h"
#include "select/test_screen.h"

namespace pelko::select {
namespace {

struct FindTest : ::testing::Test {
  platform::NullUi ui;
  screen::Screen screen{ui};

  std::string marks(int row) {
    std::string out;
    const int columns = screen.ps.geometry.columns;
    for (int a = row * columns; a < (row + 1) * columns; ++a) {
      out += (screen.ps.planes.highlight[static_cast<std::size_t>(a)] & kFindMark) != 0 ? '^' : ' ';
    }
    return out;
  }
};

TEST_F(FindTest, WholeWordAndCase) {
  testing::draw(screen, {"abc def abcd ABC", "xabc-abc        "});
  EXPECT_EQ(mark_matches(screen.ps, "abc", find_option::kWholeWord), 3);
  EXPECT_EQ(marks(0), "^^^          ^^^");
  EXPECT_EQ(marks(1), "     ^^^        ");
  EXPECT_TRUE(clear_marks(screen.ps));
  EXPECT_EQ(marks(0), "                ");
  EXPECT_EQ(mark_matches(screen.ps, "abc", find_option::kMatchCase), 4);
  EXPECT_EQ(marks(0), "^^^     ^^^     ");
  EXPECT_FALSE(clear_marks(screen.ps) && clear_marks(screen.ps)) << "nothing left the second time";
}

TEST_F(FindTest, TextsThatCannotMatchMarkNothing) {
  testing::draw(screen, {"abcd", "abcd"});
  EXPECT_EQ(mark_matches(screen.ps, "", 0), 0);
  EXPECT_EQ(mark_matches(screen.ps, "abcd", 0), 0) << "as long as a row";
  EXPECT_EQ(marks(0), "    ");
  EXPECT_EQ(mark_matches(screen.ps, "cd", 0), 2) << "a match never runs into the next row";
}

TEST_F(FindTest, MarksKeepTheHostsHighlight) {
  testing::draw(screen, {"abc abc"});
  screen.ps.planes.highlight[0] = screen::highlight::kUnderscore;
  mark_matches(screen.ps, "abc", 0);
  EXPECT_EQ(screen.ps.planes.highlight[0], screen::highlight::kUnderscore | kFindMark);
  EXPECT_EQ(screen::highlight::host_value(screen.ps.planes.highlight[0]),
            screen::highlight::kUnderscore);
  clear_marks(screen.ps);
  EXPECT_EQ(screen.ps.planes.highlight[0], screen::highlight::kUnderscore);
}

TEST_F(FindTest, HistoryPutsTheTextFirst) {
  FindHistory history;
  history.put_first("one");
  history.put_first("two");
  history.put_first("three");
  EXPECT_EQ(history.entries()[0], "three");
  EXPECT_EQ(history.entries()[2], "one");
  history.put_first("one");  // already there: it swaps places with the first entry
  EXPECT_EQ(history.entries()[0], "one");
  EXPECT_EQ(history.entries()[1], "two");
  EXPECT_EQ(history.entries()[2], "three");
  for (int i = 0; i < 25; ++i) history.put_first("t" + std::to_string(i));
  EXPECT_EQ(history.current(), "t24");
  EXPECT_EQ(history.entries().back(), "t5") << "the last falls off";
  history.put_first(std::string(50, 'x'));
  EXPECT_EQ(history.current().size(), kFindTextLength);
}

}  // namespace
}  // namespace pelko::select
