/*
 * Pins down the status line at three levels: the word for a status code, the column of each part
 * in the full text, and the pixels that are invalidated or framed. Most text cases start from an
 * idle, unlocked session and change a few inputs, so that a failure points at one part. Expected
 * columns are written relative to the screen width n and repeated for 80 and 132 columns, which
 * shows that the indicators follow the right end. The redraw case depends on call order, because
 * each call is compared with the text the previous one left.
 */
#include "display/status_line.h"

#include <gtest/gtest.h>

#include <string>

namespace pelko::display {
namespace {

using screen::Status;

// The countdown, reconnect and transfer inputs keep their defaults, so the fixed words come back.
// For Connecting the check is 0 < 0 - 2, which is false, and no number is shown.
std::string code_text(Status s) {
  StatusInputs in;
  in.status = s;
  return status_code_text(in);
}

TEST(StatusText, EveryStatusCodeHasItsText) {
  const std::pair<Status, std::string> cases[] = {
      {Status::NotConnected, "Disconnect"}, {Status::Start, "Start"},
      {Status::Session, "Session"},         {Status::Connecting, "Connecting"},
      {Status::Connected, "Connected"},     {Status::Unlocked, " "},
      {Status::Locked, "\x85 \x83\x84"},    {Status::SysLock, "\x85 SYSTEM"},
      {Status::Protected, "\x86\x87"},      {Status::InsertOverflow, "\x88\x89"},
      {Status::TrReady, "$ Ready"},         {Status::TrData, "$ Data "},
      {Status::TrMessage, "$ Message"},     {Status::Done, "$ Done"},
      {Status::Rejected, "Rejected"},       {Status::IspfExit, "Ispf Exit"},
  };
  for (const auto& [status, text] : cases) EXPECT_EQ(code_text(status), text) << int(status);
  // 200 lies beyond the 16 table entries and must give an empty text rather than a read past them.
  EXPECT_EQ(code_text(static_cast<Status>(200)), "");
}

TEST(StatusText, ConnectCountdownAndTransferCount) {
  StatusInputs in;
  in.status = Status::Connecting;
  in.connect_timeout = 20;
  // The comparison is strict: 18 is not below 20 - 2, so the number first appears at 17.
  const std::pair<int, std::string> countdown[] = {{20, "Connecting"}, {19, "Connecting"},
                                                   {18, "Connecting"}, {17, "Connect 17"},
                                                   {16, "Connect 16"}, {1, "Connect 1"}};
  for (const auto& [left, text] : countdown) {
    in.connect_countdown = left;
    EXPECT_EQ(status_code_text(in), text) << left;
  }
  in.status = Status::TrData;
  in.transfer_bytes = 123456;
  EXPECT_EQ(status_code_text(in), "$ 123456");

  // Not connected while an automatic reconnect waits: the seconds left.
  in = {};
  in.status = Status::NotConnected;
  in.reconnect_wait = 12;
  EXPECT_EQ(status_code_text(in), "Retry 12");
  in.reconnect_wait.reset();
  EXPECT_EQ(status_code_text(in), "Disconnect");
}

// The word for Unlocked is a single blank, so with the other inputs at their defaults only the
// three symbols and the lower-case Caps letter are visible.
StatusInputs idle(int columns) {
  StatusInputs in;
  in.columns = columns;
  in.status = Status::Unlocked;
  return in;
}

TEST(StatusText, SymbolsStatusWordAndIndicatorsAtTheirColumns) {
  LiteralTemplateExpander expander;
  for (const int n : {80, 132}) {
    StatusInputs in = idle(n);
    std::string t = build_status_text(in, expander);
    ASSERT_EQ(t.size(), 200u);
    EXPECT_EQ(t.substr(0, 3), "\x90\x81\x82");
    EXPECT_EQ(t[static_cast<std::size_t>(n - 10)], 'a');
    EXPECT_EQ(t.find_first_not_of(' ', 3), static_cast<std::size_t>(n - 10)) << "only Caps shows";

    in.status = Status::SysLock;
    in.screen_capture = true;
    in.insert_mode = true;
    in.caps_lock = true;
    in.num_lock = true;
    in.shift_state = 2;
    in.copy_buffer = 3;
    in.macro_indicator = 'R';
    in.show_position = true;
    in.position_text = "24,80";
    t = build_status_text(in, expander);
    EXPECT_EQ(t.substr(0, 3), "C\x81\x82");
    EXPECT_EQ(t.substr(5, 8), "\x85 SYSTEM");
    // From left to right: macro indicator, copy buffer digit, second shift symbol, Num, Caps and
    // Insert, in columns n - 14 to n - 9.
    EXPECT_EQ(t.substr(static_cast<std::size_t>(n - 14), 6), "R3\x8BNA^");
    EXPECT_EQ(t.substr(static_cast<std::size_t>(n - 6), 5), "24,80");
    EXPECT_EQ(t.find_first_not_of(' ', static_cast<std::size_t>(n - 1)), std::string::npos);
  }
  StatusInputs off = idle(80);
  off.status = Status::NotConnected;
  off.position_text = "24,80";  // ROW/COLONSTATUSLINE off: not shown at all
  const std::string t = build_status_text(off, expander);
  EXPECT_EQ(t[1], ' ');
  EXPECT_EQ(t.find("24,80"), std::string::npos);
}

TEST(StatusText, TemplateIsCentredAndCutBeforeTheIndicators) {
  LiteralTemplateExpander expander;
  StatusInputs in = idle(80);
  in.status_template = "TSO";
  std::string t = build_status_text(in, expander);
  // On 80 columns the field has 80 - 29 = 51 cells, so the text starts at column 40.
  EXPECT_EQ(t.find("TSO"), 16u + (51 - 3) / 2);

  in.status_template = "ODD";
  in.columns = 132;  // field of 103 positions: (103 - 3) / 2 = 50
  EXPECT_EQ(build_status_text(in, expander).find("ODD"), 66u);

  const std::string long_text(300, '#');
  for (const int n : {80, 132}) {
    in.columns = n;
    in.status_template = long_text;
    in.macro_indicator = ' ';
    t = build_status_text(in, expander);
    EXPECT_EQ(t.find('#'), 16u);
    // The 300 characters are cut to n - 29, which fills columns 16 to n - 14. The blank macro
    // indicator is written afterwards and clears n - 14, so the last '#' stands at n - 15: column
    // 65 on 80 columns, 117 on 132.
    EXPECT_EQ(t.rfind('#'), static_cast<std::size_t>(n - 15));
    EXPECT_EQ(t[static_cast<std::size_t>(n - 10)], 'a');
  }
}

// An expander that shows the status line asks for the template on every build.
class CountingExpander : public TemplateExpander {
 public:
  std::string expand(std::string_view text) override {
    ++calls;
    return "[" + std::string(text) + "]";
  }
  int calls = 0;
};

TEST(StatusText, NarrowScreensKeepEverythingInBounds) {
  CountingExpander expander;
  // The widths lie on both sides of two limits: the indicators need 14 columns and the template
  // needs 30. Below 14 some computed columns are negative, and those characters must be dropped
  // without changing the length of the text.
  for (const int n : {0, 1, 13, 14, 29, 30}) {
    StatusInputs in = idle(n);
    in.status_template = "X";
    in.show_position = true;
    in.position_text = "1,1";
    in.insert_mode = true;
    const std::string t = build_status_text(in, expander);
    EXPECT_EQ(t.size(), 200u) << n;
  }
  EXPECT_EQ(expander.calls, 1);  // only 30 columns leave room for a template
}

TEST(StatusLine, InvalidatesOnlyChangedCharacters) {
  StatusLine line;
  LiteralTemplateExpander expander;
  const CellSize cell{8, 16};
  StatusInputs in = idle(80);
  const auto first = line.redraw(in, expander, cell, 10, 2);
  ASSERT_FALSE(first.empty());
  // The remembered text starts out blank, so the first redraw reports what is visible. Column 0 is
  // at 10 + 8 / 2 = 14, and the three adjacent symbols merge into one rectangle that ends at 38.
  EXPECT_EQ(first.front(), (Rect{14, 2, 14 + 3 * 8, 18}));  // the three symbols
  EXPECT_TRUE(line.redraw(in, expander, cell, 10, 2).empty());
  in.insert_mode = true;
  // Insert sits in column 71, so a single cell starting at pixel 14 + 568 = 582 is expected, and
  // nothing for the unchanged rest.
  const int x = 14 + (80 - 9) * 8;
  EXPECT_EQ(line.redraw(in, expander, cell, 10, 2), (std::vector<Rect>{{x, 2, x + 8, 18}}));
}

TEST(StatusLine, ChangedColumnRuns) {
  // Columns 1 and 2 differ and form one run whose end is 3, one past the last change; column 5
  // forms its own. In the next case the added blanks count as no change.
  EXPECT_EQ(changed_columns("abcdef", "aXYdeZ"), (std::vector<ColumnRun>{{1, 3}, {5, 6}}));
  EXPECT_EQ(changed_columns("abc", "abc  "), std::vector<ColumnRun>{});
  EXPECT_EQ(changed_columns("", "ab"), (std::vector<ColumnRun>{{0, 2}}));
}

TEST(StatusLine, PaintLayoutAndFont) {
  // A 16-pixel cell in a 20-pixel window: the text at row 2, the frame's lines at rows 1 and 18.
  const StatusLayout l = status_layout(660, 20, {8, 16}, 10, 80, "Pelko Thin Fonts");
  EXPECT_EQ(l.text_origin, (Point{14, 2}));
  // The text starts at 14 and ends at 14 + 79 * 8 = 646, well inside the window, so both sides of
  // the frame take the five-pixel inset: 5 and 660 - 5.
  EXPECT_EQ(l.frame, (Rect{5, 1, 655, 19}));
  EXPECT_EQ(l.inner, (Rect{6, 2, 654, 18}));
  EXPECT_FALSE(l.own_font);
  EXPECT_TRUE(status_layout(660, 20, {8, 16}, 10, 80, "Courier").own_font);
  // The prefix compared includes the blank after "Pelko", so the bare word does not count as one
  // of the family's faces.
  EXPECT_TRUE(status_layout(660, 20, {8, 16}, 10, 80, "Pelko").own_font);
}

// The frame's one-pixel lines lie outside the text at every cell size, however close the
// terminal comes to the window's sides, and inside the window; so no symbol block crosses them.
TEST(StatusLine, FrameEnclosesTheTextAtEveryCellSize) {
  const CellSize cells[] = {{6, 12},  {7, 12},  {8, 14},  {8, 16},  {10, 20}, {12, 24},
                            {13, 24}, {16, 32}, {17, 32}, {24, 48}, {32, 64}, {40, 80}};
  for (const CellSize cell : cells) {
    for (const int extra : {4, 6, 8}) {  // 96, 144 and 192 dpi
      for (const int columns : {80, 132}) {
        // At 0 the text comes closest to the window's sides and the inset has to give way. With
        // 6-pixel cells and 80 columns the text spans 3 to 477 in a 480-pixel window, so the frame
        // goes to 2 and 478 instead of 5 and 475.
        for (const int terminal_left : {0, 3, 40}) {
          const int width = columns * cell.width + 2 * terminal_left;
          const int height = cell.height + extra;
          const StatusLayout l =
              status_layout(width, height, cell, terminal_left, columns, "Pelko Thick Fonts");
          const int text_left = l.text_origin.x;
          const int text_right = text_left + (columns - 1) * cell.width;  // one past
          const int text_top = l.text_origin.y;
          const std::string where = std::to_string(cell.width) + "x" +
                                    std::to_string(cell.height) + " extra " +
                                    std::to_string(extra) + " columns " +
                                    std::to_string(columns) + " left " +
                                    std::to_string(terminal_left);
          // Lines at frame.left, frame.right - 1, frame.top and frame.bottom - 1.
          EXPECT_LT(l.frame.left, text_left) << where;
          // text_right is one past the last text pixel, so the line may stand exactly on it
          // without touching a character.
          EXPECT_GE(l.frame.right - 1, text_right) << where;
          EXPECT_LT(l.frame.top, text_top) << where;
          EXPECT_GE(l.frame.bottom - 1, text_top + cell.height) << where;
          EXPECT_GE(l.frame.left, 0) << where;
          EXPECT_GE(l.frame.top, 1) << where;  // row 0 is the highlight line
          EXPECT_LE(l.frame.right, width) << where;
          EXPECT_LE(l.frame.bottom, height) << where;
          EXPECT_EQ(l.inner, (Rect{l.frame.left + 1, l.frame.top + 1, l.frame.right - 1,
                                   l.frame.bottom - 1}))
              << where;
        }
      }
    }
  }
}

}  // namespace
}  // namespace pelko::display
