/*
 * Builds small snapshots by hand, runs build_text_pass over them and compares the runs, calls and
 * blink flag with expected values. Runs show how cells are grouped and what text they hold, while
 * calls show the final fonts, palette colours and pixel origins. Where blinking is not the subject
 * the frame tick is 1, so it blanks no character. The last test starts from a live screen instead
 * and checks that the snapshot is independent of it.
 */
#include "display/text_pass.h"

#include <gtest/gtest.h>

#include "display/testing/snapshot_builder.h"

namespace pelko::display {
namespace {

using testing::at;
using testing::blank_snapshot;
using testing::put_field;
using testing::put_text;

constexpr CellSize kCell{8, 16};
constexpr std::uint8_t kDefault = 0x02;
constexpr std::uint8_t kField = 0x04;
// Colour bytes carry the background in the high digit and the foreground in the low one, so this
// is drawn as 5 on 3. The three values differ, which lets a test tell where a run's colour came
// from.
constexpr std::uint8_t kProtField = 0x35;

// Cells get no colour of their own, so without a field they fall through to kDefault.
DisplaySnapshot base(int rows = 2, int columns = 10) {
  DisplaySnapshot s = blank_snapshot(rows, columns);
  s.colour_items[kColourItemDefault] = kDefault;
  return s;
}

// The characters of one row as the calls leave them on screen.
std::string row_text(const TextPass& pass, int row) {
  // Runs cover a drawn row without gaps, so an index in the result is also the column. A row
  // outside the range gives an empty string.
  std::string line;
  for (const TextRun& r : pass.runs) {
    if (r.row == row) line += r.text;
  }
  return line;
}

TEST(TextPass, NonDisplayAndAttributePositionsShowBlanksOrDots) {
  DisplaySnapshot s = base(1, 12);
  put_field(s, 0, 0, 0x20, kProtField);
  put_text(s, 0, 1, "ID");
  put_field(s, 0, 3, 0x0C, kField);  // non-display: a password
  put_text(s, 0, 4, "SECRET");
  put_field(s, 0, 10, 0x20, kProtField);
  s.character[at(s, 0, 11)] = 0x07;  // a control byte

  // Columns 3 to 11 are blank for different reasons: an attribute at 3, hidden text in 4 to 9, an
  // attribute at 10 and the control byte at 11.
  EXPECT_EQ(row_text(build_text_pass(s, {}, kCell, 1), 0), " ID         ");
  TextOptions dots;
  dots.show_attribute_positions = true;
  // The dot at column 3 belongs to the non-display field: its attribute position shows although
  // its text does not.
  EXPECT_EQ(row_text(build_text_pass(s, dots, kCell, 1), 0), ".ID.      . ");
}

TEST(TextPass, TheLastFieldWrapsToTheTopOfTheScreen) {
  DisplaySnapshot s = base(3, 10);
  put_field(s, 1, 5, 0x20, kProtField);
  // This is position 24 of 30. The search back from 29 meets it before the field at 15, so it
  // governs row 0 and row 1 up to column 4.
  put_field(s, 2, 4, 0x0C, kField);  // non-display, the last field of the screen
  put_text(s, 0, 0, "HIDDEN");
  put_text(s, 2, 5, "GONE");
  const TextPass pass = build_text_pass(s, {}, kCell, 1);
  ASSERT_FALSE(pass.runs.empty());
  // kProtField here would mean that the field at 15 had been carried to the top instead of the
  // last one.
  EXPECT_EQ(pass.runs[0].colour, kField);
  EXPECT_EQ(row_text(pass, 0), std::string(10, ' '));
  EXPECT_EQ(row_text(pass, 2), std::string(10, ' '));
}

TEST(TextPass, UnformattedScreenUsesTheDefaultColour) {
  DisplaySnapshot s = base(1, 10);
  put_text(s, 0, 0, "READY");
  const TextPass pass = build_text_pass(s, {}, kCell, 1);
  ASSERT_EQ(pass.runs.size(), 1u);
  // The trailing blanks belong to the same run, since a run is split by colour, highlight or
  // character set and not by what the characters are.
  EXPECT_EQ(pass.runs[0], (TextRun{0, 0, kDefault, 0, 0, "READY     "}));
}

TEST(TextPass, RunsSplitOnColourHighlightAndCharacterSetAndAtRowEnds) {
  DisplaySnapshot s = base(2, 8);
  put_field(s, 0, 0, 0x00, kField);
  put_text(s, 0, 1, "abcdefg");
  s.colour[at(s, 0, 3)] = 0x06;  // a character colour
  s.highlight[at(s, 0, 4)] = screen::highlight::kReverse;
  s.charset[at(s, 0, 5)] = screen::kGraphicEscapeSet;
  s.charset[at(s, 0, 6)] = screen::kGraphicEscapeSet;
  const TextPass pass = build_text_pass(s, {}, kCell, 1);
  // The attribute position joins a and b because it has the same colour and no highlight. After
  // the c with its own colour, the field colour returns at column 4.
  const std::vector<TextRun> expected = {
      {0, 0, kField, 0, 0, " ab"},
      {0, 3, 0x06, 0, 0, "c"},
      {0, 4, kField, screen::highlight::kReverse, 0, "d"},
      {0, 5, kField, 0, screen::kGraphicEscapeSet, "ef"},
      {0, 7, kField, 0, 0, "g"},
      {1, 0, kField, 0, 0, "        "},  // the field carries on into the next row
  };
  EXPECT_EQ(pass.runs, expected);
}

TEST(TextPass, HighlightsChooseColoursAndFonts) {
  DisplaySnapshot s = base(1, 10);
  put_text(s, 0, 0, "ABCDEFGHIJ");
  const std::uint8_t colour = 0x14;  // background 1, foreground 4
  // The screen has no fields, so each cell must carry the colour itself or it would show the
  // default.
  for (int c = 0; c < 10; ++c) s.colour[at(s, 0, c)] = colour;
  s.highlight[at(s, 0, 1)] = screen::highlight::kReverse;
  s.highlight[at(s, 0, 2)] = kFindMark;
  s.highlight[at(s, 0, 3)] = screen::highlight::kUnderscore;
  s.charset[at(s, 0, 4)] = screen::kGraphicEscapeSet;
  s.charset[at(s, 0, 5)] = screen::kGraphicEscapeSet;
  s.highlight[at(s, 0, 5)] = screen::highlight::kUnderscore;
  const TextPass pass = build_text_pass(s, {}, kCell, 1);
  // Columns 0 to 5 each differ from their neighbours and form six runs, so call i starts at column
  // i. The plain columns 6 to 9 follow as one more run.
  ASSERT_GE(pass.calls.size(), 6u);
  struct Expect {
    FontKind font;
    std::uint8_t text, background;
  };
  const Expect expected[] = {
      {FontKind::Normal, 4, 1},
      {FontKind::Normal, 1, 4},
      {FontKind::Normal, 0, 7},  // a find mark: colour byte 7, reversed
      {FontKind::Underlined, 4, 1},
      {FontKind::Graphic, 4, 1},
      {FontKind::GraphicUnderlined, 4, 1},
  };
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(pass.calls[i].font, expected[i].font) << i;
    EXPECT_EQ(pass.calls[i].text_colour, expected[i].text) << i;
    EXPECT_EQ(pass.calls[i].background_colour, expected[i].background) << i;
    EXPECT_EQ(pass.calls[i].origin, (Point{static_cast<int>(i) * 8, 0})) << i;
  }
}

TEST(TextPass, BlinkingTextInEachMode) {
  DisplaySnapshot s = base(1, 10);
  // The blink highlight is stored at the attribute position and reaches columns 1 to 5; the field
  // at column 6, with highlight 0, ends it.
  put_field(s, 0, 0, 0x20, kProtField, screen::highlight::kBlink);
  put_text(s, 0, 1, "ALERT");
  put_field(s, 0, 6, 0x20, kProtField);
  put_text(s, 0, 8, "OK");

  // Blink: blank on tick 0 only, and the screen is known to hold blinking text.
  TextPass off = build_text_pass(s, {}, kCell, 0);
  EXPECT_TRUE(off.has_blinking_text);
  EXPECT_EQ(row_text(off, 0), "        OK");
  EXPECT_EQ(row_text(build_text_pass(s, {}, kCell, 1), 0), " ALERT  OK");

  // Normal text: never flashes and needs no blink redraws.
  TextOptions normal;
  normal.blinking_text = BlinkingText::Normal;
  // Tick 0 is the one that blanks characters in Blink mode, so the full text here shows that this
  // mode ignores it.
  const TextPass plain = build_text_pass(s, normal, kCell, 0);
  EXPECT_FALSE(plain.has_blinking_text);
  EXPECT_EQ(row_text(plain, 0), " ALERT  OK");
  for (const TextCall& c : plain.calls) EXPECT_NE(c.font, FontKind::Italic);

  // Italic: an upright blank, the run in italics, then the italic overhang is cleared by an
  // italic blank before the next run goes on one cell further right.
  TextOptions italic;
  italic.blinking_text = BlinkingText::Italic;
  const TextPass it = build_text_pass(s, italic, kCell, 0);
  EXPECT_FALSE(it.has_blinking_text);
  // The last run is two blanks and OK from column 6. Its first blank goes to the italic call, so
  // the rest starts at column 7, x = 7 * 8 = 56.
  const std::vector<TextCall> expected = {
      {0, 0, {0, 0}, FontKind::Normal, 5, 3, " "},  // the attribute position has no highlight
      {0, 1, {8, 0}, FontKind::Normal, 5, 3, " "},  {0, 1, {8, 0}, FontKind::Italic, 5, 3, "ALERT"},
      {0, 6, {48, 0}, FontKind::Italic, 5, 3, " "}, {0, 7, {56, 0}, FontKind::Normal, 5, 3, " OK"},
  };
  // Must stop the test on a mismatch, because the loop below indexes it.calls by the expected
  // size.
  ASSERT_EQ(it.calls.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(it.calls[i], expected[i]) << i;
}

TEST(TextPass, AllUpperCaseConvertsWindows1252LettersButNotGraphics) {
  DisplaySnapshot s = base(1, 8);
  // The literal is broken before b because a hex escape takes in all hex digits that follow it,
  // and b is one.
  put_text(s, 0, 0,
           "az\xE9\xFF\xF7\xDF"
           "b");
  s.character[at(s, 0, 7)] = 'c';
  s.charset[at(s, 0, 7)] = screen::kGraphicEscapeSet;
  TextOptions upper;
  upper.all_upper_case = true;
  // 0xE9 drops by 0x20 to 0xC9 and 0xFF maps to 0x9F, while the division sign and the sharp s
  // stay. The final c is in the graphic set, so it stays too.
  EXPECT_EQ(row_text(build_text_pass(s, upper, kCell, 1), 0),
            "AZ\xC9\x9F\xF7\xDF"
            "Bc");
}

TEST(TextPass, RulerFixShiftsTextAndRowRangeKeepsFieldState) {
  DisplaySnapshot s = base(3, 4);
  put_field(s, 0, 0, 0x0C, kField);
  put_text(s, 2, 0, "PASS");
  TextOptions shifted;
  shifted.ruler_fix_shift = true;
  // Only row 2 is asked for. Its origin is x = 0 + 1 for the shift and y = 2 * 16 = 32.
  const TextPass pass = build_text_pass(s, shifted, kCell, 1, {2, 3});
  ASSERT_EQ(pass.calls.size(), 1u);
  EXPECT_EQ(pass.calls[0].origin, (Point{1, 32}));
  EXPECT_EQ(pass.calls[0].text, "    ");  // the non-display field of row 0 still governs
  EXPECT_EQ(pass.calls[0].text_colour, 4);
}

TEST(TextPass, DamagedGeometryDrawsNothing) {
  DisplaySnapshot s = base(1, 10);
  // Sizes the planes could hold in bytes but no screen has: not drawn in part.
  for (const screen::Geometry g : {screen::Geometry{200, 200}, screen::Geometry{74, 80},
                                   screen::Geometry{1, 201}, screen::Geometry{-3, -5}}) {
    // Only the geometry is replaced, so the planes still hold characters. For -3 by -5 the product
    // is a positive 15, so a check of the cell count alone would not catch it.
    s.geometry = g;
    EXPECT_TRUE(build_text_pass(s, {}, kCell, 1).runs.empty()) << g.rows << "x" << g.columns;
  }
}

TEST(Snapshot, CopiesTheScreenAndStaysPutWhenItChanges) {
  platform::NullUi ui;
  screen::Screen live(ui);
  live.ps.geometry = {24, 80};
  live.options.colour_items[kColourItemDefault] = 0x07;
  live.ps.planes.field_attribute[0] = 0x20 | screen::attr::kPresent;
  live.ps.planes.colour[0] = kProtField;
  live.ps.planes.character[1] = 'A';
  live.ps.cursor = 5;
  live.insert_mode = true;
  const DisplaySnapshot s = take_snapshot(live);
  // Had the snapshot shared the live planes, column 1 would show B, and without the attribute the
  // row would split into 0x35 at column 0 and the default 0x07 after it.
  live.ps.planes.character[1] = 'B';
  live.ps.planes.field_attribute[0] = 0;
  EXPECT_EQ(s.cursor, 5);
  EXPECT_TRUE(s.insert_mode);
  EXPECT_EQ(s.default_colour(), 0x07);
  const TextPass pass = build_text_pass(s, {}, kCell, 1, {0, 1});
  ASSERT_EQ(pass.runs.size(), 1u);
  EXPECT_EQ(pass.runs[0].colour, kProtField);
  EXPECT_EQ(pass.runs[0].text.substr(0, 2), " A");
}

}  // namespace
}  // namespace pelko::display
