#include <gtest/gtest.h>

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

}  // namespace
}  // namespace pelko::screen
