#include "screen/cell_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace pelko::screen {
namespace {

// Writes a field: its attribute (as the host sends it) at address, then the text after it.
void put_field(Planes& pl, int address, std::uint8_t host_attribute, std::string_view text) {
  pl.field_attribute[static_cast<std::size_t>(address)] = host_attribute | attr::kPresent;
  pl.character[static_cast<std::size_t>(address)] = ' ';
  for (std::size_t i = 0; i < text.size(); ++i) {
    pl.character[static_cast<std::size_t>(address) + 1 + i] = static_cast<std::uint8_t>(text[i]);
  }
}

// A 24 x 80 logon panel with every kind of field on row 1: protected normal, protected
// intensified, unprotected normal, unprotected intensified, numeric, and non-display both
// protected and unprotected (the password).
Planes logon_panel() {
  Planes pl;
  put_field(pl, 80, 0x20, "USERID");   // protected, normal
  put_field(pl, 87, 0x28, "TSO");      // protected, intensified
  put_field(pl, 91, 0x00, "ALICE");    // unprotected, normal
  put_field(pl, 97, 0x08, "HOT");      // unprotected, intensified
  put_field(pl, 101, 0x10, "42");      // unprotected numeric
  put_field(pl, 104, 0x2C, "HIDDEN");  // protected, non-display
  put_field(pl, 111, 0x0C, "SECRET");  // unprotected, non-display: the password
  put_field(pl, 118, 0x20, "OK");      // protected again: display resumes
  return pl;
}

TEST(CellText, EveryFieldKindButNonDisplayGivesItsText) {
  const Planes pl = logon_panel();
  const Geometry g{24, 80};
  const auto rows = screen_text(pl, g);
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_EQ(rows[0], std::string(80, ' '));
  EXPECT_EQ(rows[1],
            " USERID TSO ALICE HOT 42" + std::string(14, ' ') + " OK" + std::string(39, ' '));
  for (const auto& row : rows) {
    EXPECT_EQ(row.size(), 80u);
    EXPECT_EQ(row.find("SECRET"), std::string::npos);
    EXPECT_EQ(row.find("HIDDEN"), std::string::npos);
  }
}

TEST(CellText, ARowStartingInsideAFieldTakesTheAttributeFromBeforeIt) {
  Planes pl;
  const Geometry g{24, 80};
  put_field(pl, 70, 0x0C, "");  // a non-display field that runs on into row 1
  for (int a = 71; a < 100; ++a) pl.character[static_cast<std::size_t>(a)] = 'P';
  put_field(pl, 100, 0x00, "SEEN");
  EXPECT_EQ(row_text(pl, g, 1, 0, 25), std::string(20, ' ') + " SEEN");
  // A selection that starts in the middle of the hidden field shows it blank as well.
  EXPECT_EQ(row_text(pl, g, 1, 5, 3), "   ");
}

TEST(CellText, AFieldThatWrapsFromTheLastPositionGovernsTheTop) {
  Planes pl;
  const Geometry g{24, 80};
  put_field(pl, 1900, 0x0C, "");
  pl.character[0] = 'X';
  pl.character[1] = 'Y';
  EXPECT_EQ(governing_attribute(pl, g, 0), 0x0C | attr::kPresent);
  EXPECT_EQ(row_text(pl, g, 0, 0, 2), "  ");
  // The same cells on an unformatted screen are plain text.
  Planes unformatted;
  unformatted.character[0] = 'X';
  unformatted.character[1] = 'Y';
  EXPECT_EQ(governing_attribute(unformatted, g, 0), 0);
  EXPECT_EQ(row_text(unformatted, g, 0, 0, 2), "XY");
}

TEST(CellText, NullsAndControlsAreBlanksOtherBytesStandAsTheyAre) {
  Planes pl;
  const std::uint8_t stored[] = {0x00, 'a', 0x0A, 0x0D, 0x1F, 0xA2, intl::kPcDup, 0xFF};
  for (std::size_t i = 0; i < std::size(stored); ++i) pl.character[i] = stored[i];
  const std::string expected = {' ', 'a', ' ', ' ', ' ', '\xA2', '\x8E', '\xFF'};
  EXPECT_EQ(row_text(pl, {24, 80}, 0, 0, 8), expected);
}

TEST(CellText, GraphicEscapePositionsPrintTheirLookAlikes) {
  // Host byte of the Graphic Escape character -> look-alike, from corners of the table.
  struct Case {
    std::uint8_t host;
    char look_alike;
  };
  const Case cases[] = {
      {0x00, ' '}, {0x1F, ' '}, {0x20, ' '},    {0x41, 'A'},    {0x51, 'J'},    {0x62, 'S'},
      {0x70, 'O'}, {0x85, '|'}, {0xA2, '-'},    {0xC5, '+'},    {0xBD, ']'},    {0xD4, '+'},
      {0xE1, '1'}, {0xF9, '9'}, {0xFA, '\xFA'}, {0xFF, '\xFF'}, {0x86, '\x86'},
  };
  Planes pl;
  std::string expected;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    pl.character[i] = cases[i].host;
    pl.charset[i] = kGraphicEscapeSet;
    expected += cases[i].look_alike;
    EXPECT_EQ(graphic_escape_look_alike(cases[i].host),
              static_cast<std::uint8_t>(cases[i].look_alike))
        << std::hex << int{cases[i].host};
  }
  EXPECT_EQ(row_text(pl, {24, 80}, 0, 0, static_cast<int>(std::size(cases))), expected);
  // Graphic Escape cells of a non-display field are blanks like any other.
  pl.field_attribute[79] = 0x0C | attr::kPresent;
  pl.character[80] = 0xC5;
  pl.charset[80] = kGraphicEscapeSet;
  EXPECT_EQ(row_text(pl, {24, 80}, 1, 0, 1), " ");
}

TEST(CellText, RectanglesAreCutToTheScreen) {
  const Planes pl = logon_panel();
  const Geometry g{24, 80};
  const auto part = cells_text(pl, g, {1, 1, 2, 6});
  ASSERT_EQ(part.size(), 2u);
  EXPECT_EQ(part[0], "USERID");
  EXPECT_EQ(part[1], "      ");
  EXPECT_EQ(cells_text(pl, g, {22, 76, 5, 10}), (std::vector<std::string>{"    ", "    "}));
  EXPECT_TRUE(cells_text(pl, g, {30, 0, 2, 80}).empty());
  EXPECT_EQ(row_text(pl, g, 1, -3, 7), " USE");
  EXPECT_EQ(row_text(pl, g, -1, 0, 80), "");
  EXPECT_EQ(cell_to_text(pl, kMaxPositions, 0), ' ');
}

}  // namespace
}  // namespace pelko::screen
