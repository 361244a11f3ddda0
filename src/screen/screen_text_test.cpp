#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "screen/screen_text.h"

namespace pelko::screen {
namespace {

TEST(ScreenText, ShowsNullsAttributesAndNonDisplayDataAsBlanks) {
  PresentationSpace ps;
  ps.geometry = {2, 80};
  auto& pl = ps.planes;
  pl.field_attribute[0] = 0xE0;
  pl.character[0] = ' ';
  pl.character[1] = 'I';
  pl.character[2] = 'D';
  pl.field_attribute[3] = 0xCC;  // unprotected non-display: a password
  pl.character[4] = 'S';
  pl.character[5] = 'E';
  pl.field_attribute[10] = 0xF0;
  pl.character[11] = 0xA2;  // cent sign
  pl.character[12] = intl::kPcDup;
  pl.character[13] = 0x80;  // euro sign in Windows-1252
  pl.character[14] = 0xC5;
  pl.charset[14] = kGraphicEscapeSet;  // an APL corner
  const auto rows = screen_rows_utf8(ps);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].substr(0, 11), " ID        ");
  EXPECT_EQ(rows[0].substr(11), "¢*€┌" + std::string(65, ' '));
  EXPECT_EQ(rows[1], std::string(80, ' '));
}

TEST(ScreenText, AFieldThatWrapsCarriesItsAttributeToTheTop) {
  PresentationSpace ps;
  ps.geometry = {24, 80};
  ps.planes.field_attribute[1919] = 0xCC;
  ps.planes.character[0] = 'X';
  EXPECT_EQ(screen_rows_utf8(ps)[0][0], ' ');
}

TEST(ScreenText, GraphicEscapeCellsShowTheirAplCharacters) {
  PresentationSpace ps;
  ps.geometry = {24, 80};
  // alpha, iota, rho, quad, left arrow, not equal, underscored A, I, J, Z, a blank GE cell, DUP.
  const std::uint8_t host[] = {0xB0, 0xB2, 0xB3, 0x90, 0x9F, 0xBE, 0x41, 0x49, 0x51, 0x69, 0x40};
  for (std::size_t i = 0; i < std::size(host); ++i) {
    ps.planes.character[i] = host[i];
    ps.planes.charset[i] = kGraphicEscapeSet;
  }
  ps.planes.character[std::size(host)] = intl::kPcDup;
  EXPECT_EQ(screen_rows_utf8(ps)[0], "⍺⍳⍴⎕←≠ⒶⒾⒿⓏ *" + std::string(68, ' '));
}

// The text shows what the GE font draws: every code of its table gives the same character
// (an underscored letter its circled letter, the one-character form of a marked letter), and
// a code the font leaves blank is a blank.
TEST(ScreenText, GraphicEscapeTableAgreesWithTheFont) {
  std::ifstream in(PELKO_GE_SYMBOLS_FILE);
  ASSERT_TRUE(in) << PELKO_GE_SYMBOLS_FILE;
  std::array<char32_t, 256> font{};
  font.fill(U' ');
  std::string line;
  int listed = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    unsigned code = 0;
    unsigned unicode = 0;
    char underline[16] = {};
    ASSERT_GE(std::sscanf(line.c_str(), "0x%x U+%x/%15s", &code, &unicode, underline), 2) << line;
    ASSERT_LT(code, 256u) << line;
    if (std::string(underline) == "underline") {
      ASSERT_TRUE(unicode >= 'A' && unicode <= 'Z') << line;
      unicode = 0x24B6 + (unicode - 'A');
    }
    font[code] = static_cast<char32_t>(unicode);
    ++listed;
  }
  EXPECT_GT(listed, 100);
  for (unsigned code = 0; code < 256; ++code) {
    EXPECT_EQ(static_cast<std::uint32_t>(graphic_escape_to_unicode(static_cast<std::uint8_t>(code))),
              static_cast<std::uint32_t>(font[code]))
        << "host code " << std::hex << code;
  }
}

}  // namespace
}  // namespace pelko::screen
