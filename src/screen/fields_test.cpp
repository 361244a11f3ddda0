/*
 * Lays out small screens by writing attributes straight into the planes, runs one field operation
 * and checks the planes, the cursor target or the current field attribute. The fixture starts each
 * test on an erased default screen of 1920 positions. Attributes go in through a helper that also
 * recounts the fields, because the operations trust the cached count and formatted flag instead of
 * scanning for them. Many cases put a field across the end of the screen or leave it empty, where
 * the scans wrap or go on searching.
 */
#include <gtest/gtest.h>

#include "platform/testing/recording_ui.h"
#include "screen/fields.h"

namespace pelko::screen {
namespace {

constexpr std::uint8_t kUnprot = 0xC0;  // stored forms: host byte | 0x80
constexpr std::uint8_t kProt = 0xE0;

// Member order matters: the screen keeps a pointer to ui, and ps refers into s, so each must be
// constructed after the one it uses.
struct FieldsTest : ::testing::Test {
  platform::testing::RecordingUi ui;
  Screen s{ui};
  PresentationSpace& ps = s.ps;

  void SetUp() override { s.erase_and_set_mode(ScreenMode::Default); }
  void field(int address, std::uint8_t a) {
    ps.planes.field_attribute[static_cast<std::size_t>(address)] = a;
    ps.planes.character[static_cast<std::size_t>(address)] = ' ';
    ps.recount_fields();
  }
  // The range is half-open and only characters change, so the field layout and its counts stay
  // valid.
  void fill(int from, int to, std::uint8_t c) {
    for (int a = from; a < to; ++a) ps.planes.character[static_cast<std::size_t>(a)] = c;
  }
};

TEST_F(FieldsTest, FindFieldAttributeOnAnUnformattedScreenIsNone) {
  // A non-zero start value shows that a full walk without a hit clears the register.
  ps.current_field_attribute = 0xE0;
  EXPECT_EQ(find_field_attribute(ps, 100), kNoField);
  EXPECT_EQ(ps.current_field_attribute, 0);
  EXPECT_EQ(find_field_attribute(ps, 1920), kNoField);
}

TEST_F(FieldsTest, FindFieldAttributeWrapsBackToTheLastPosition) {
  field(1919, kUnprot);
  EXPECT_EQ(find_field_attribute(ps, 0), 1919);
  EXPECT_EQ(ps.current_field_attribute, kUnprot);
  field(100, kProt);
  // The lookup returns at once here without walking, so it leaves the current field attribute
  // alone.
  EXPECT_EQ(find_field_attribute(ps, 100), 100) << "an attribute position is its own field";
  EXPECT_EQ(find_field_attribute(ps, 150), 100);
}

TEST_F(FieldsTest, MarkFieldModified) {
  field(10, kUnprot);
  field(20, kProt);
  ps.cursor = 10;
  EXPECT_EQ(mark_field_modified(ps, false), MarkResult::Refused) << "on the attribute";
  EXPECT_EQ(ps.attribute_at(10), kUnprot);
  ps.cursor = 15;
  EXPECT_EQ(mark_field_modified(ps, false), MarkResult::Marked);
  EXPECT_EQ(ps.attribute_at(10), kUnprot | 0x01);
  ps.cursor = 25;
  EXPECT_EQ(mark_field_modified(ps, false), MarkResult::Refused);
  ps.cursor = 30;
  // Position 30 lies in the protected field, yet SSCP-LU mode marks it, since that path only sets
  // the changed map and looks at no attribute.
  EXPECT_EQ(mark_field_modified(ps, true), MarkResult::Marked) << "SSCP-LU typing";
  EXPECT_EQ(ps.changed[30], 1);
}

TEST_F(FieldsTest, MarkFieldModifiedOnUnformattedScreenAllowsTyping) {
  ps.cursor = 5;
  EXPECT_EQ(mark_field_modified(ps, false), MarkResult::Unformatted);
}

TEST_F(FieldsTest, ResetAllModifiedTagsClearsOnlyThatBit) {
  field(0, kUnprot | 0x01);
  field(40, kProt | 0x01 | 0x08);
  reset_all_modified_tags(ps);
  EXPECT_EQ(ps.attribute_at(0), kUnprot);
  EXPECT_EQ(ps.attribute_at(40), kProt | 0x08);
}

TEST_F(FieldsTest, EraseAllUnprotectedKeepsColourAndProtectedText) {
  field(0, kProt);
  fill(1, 10, 'P');
  field(10, kUnprot | 0x01);
  fill(11, 20, 'U');
  ps.planes.colour[12] = 0x24;
  ps.planes.highlight[12] = 2;
  field(20, kProt);
  fill(21, 1920, 'Q');
  erase_all_unprotected(s);
  EXPECT_EQ(ps.planes.character[5], 'P');
  EXPECT_EQ(ps.planes.character[11], 0);
  EXPECT_EQ(ps.planes.character[19], 0);
  EXPECT_EQ(ps.planes.colour[12], 0x24);
  EXPECT_EQ(ps.planes.highlight[12], 0);
  EXPECT_EQ(ps.changed[15], 1);
  EXPECT_EQ(ps.attribute_at(10), kUnprot) << "modified tag cleared";
  EXPECT_EQ(ps.planes.character[21], 'Q');
}

// The field covers 1901 to 1919 and then 0 to 49; the wrap also ends the scan, as the positions
// after 50 were already visited.
TEST_F(FieldsTest, EraseAllUnprotectedClearsAFieldThatWrapsPastTheEnd) {
  field(1900, kUnprot);
  fill(1901, 1920, 'W');
  fill(0, 50, 'W');
  field(50, kProt);
  fill(51, 1900, 'K');
  erase_all_unprotected(s);
  EXPECT_EQ(ps.planes.character[1919], 0);
  EXPECT_EQ(ps.planes.character[0], 0);
  EXPECT_EQ(ps.planes.character[49], 0);
  EXPECT_EQ(ps.planes.character[51], 'K');
}

// With no attributes the erase passes the current mode back in, so the geometry is not chosen
// again.
TEST_F(FieldsTest, EraseAllUnprotectedOnUnformattedScreenKeepsTheAlternateSize) {
  s.options.model = TerminalModel::Mod5;
  s.erase_and_set_mode(ScreenMode::Alternate);
  fill(0, 3564, 'X');
  erase_all_unprotected(s);
  EXPECT_EQ(ps.geometry, (Geometry{27, 132}));
  EXPECT_EQ(ps.planes.character[3000], 0);
}

TEST_F(FieldsTest, EraseUnprotectedStepClearsOnlyUnprotectedCharacters) {
  field(10, kUnprot);
  field(20, kProt);
  fill(11, 30, 'Z');
  ps.buffer_address = 10;
  find_field_attribute(ps, 10);
  // Fifteen steps cover 10 to 24. Each attribute passed becomes the current one, so clearing stops
  // at 20.
  for (int i = 0; i < 15; ++i) erase_unprotected_step(ps);
  EXPECT_EQ(ps.buffer_address, 25);
  EXPECT_EQ(ps.planes.character[10], 0) << "the attribute's blank becomes a null";
  EXPECT_EQ(ps.attribute_at(10), kUnprot);
  EXPECT_EQ(ps.planes.character[19], 0);
  EXPECT_EQ(ps.planes.character[21], 'Z');
}

// From 10 the next position is another attribute, so the search moves on to 11 and lands on 12;
// from 31 it wraps past the end to reach the same place.
TEST_F(FieldsTest, NextUnprotectedField) {
  field(0, kProt);
  field(10, kUnprot);
  field(11, kUnprot);  // empty field right after another attribute
  field(20, kProt);
  field(30, kUnprot);
  field(40, kProt);
  struct Case { int from, to; };
  for (const Case c : {Case{0, 12}, Case{5, 12}, Case{10, 12}, Case{12, 31}, Case{25, 31},
                       Case{31, 12}, Case{1919, 12}, Case{11, 12}}) {
    EXPECT_EQ(next_unprotected_field(ps, c.from), c.to) << "from " << c.from;
  }
}

TEST_F(FieldsTest, NextUnprotectedFieldWithOneFieldComesBackToIt) {
  field(100, kUnprot);
  field(200, kProt);
  EXPECT_EQ(next_unprotected_field(ps, 150), 101);
}

TEST_F(FieldsTest, NextAndPreviousWithoutInputFieldsGoHome) {
  field(100, kProt);
  EXPECT_EQ(next_unprotected_field(ps, 150), 0);
  EXPECT_EQ(previous_unprotected_field(ps, 150), 0);
  ps.planes.field_attribute[100] = 0;
  // The attribute was removed directly in the plane, so the cached counts must be refreshed by
  // hand.
  ps.recount_fields();
  EXPECT_EQ(next_unprotected_field(ps, 150), 0);
}

// The search starts two positions back, so from 11, the first position of its field, it skips that
// field's own attribute and wraps to 51. From 51 it passes the empty fields at 31 and 30 and
// reaches 11.
TEST_F(FieldsTest, PreviousUnprotectedField) {
  field(0, kProt);
  field(10, kUnprot);
  field(20, kProt);
  field(30, kUnprot);
  field(31, kUnprot);  // empty
  field(32, kProt);
  field(50, kUnprot);
  field(60, kProt);
  struct Case { int from, to; };
  for (const Case c : {Case{15, 11}, Case{11, 51}, Case{55, 51}, Case{51, 11}, Case{40, 11},
                       Case{5, 51}}) {
    EXPECT_EQ(previous_unprotected_field(ps, c.from), c.to) << "from " << c.from;
  }
}

// The unprotected count is 3, so both searches really run. The forward one gives up after two
// wraps; the backward one never sees a step to position 0 and ends at its limit of 2 * 1920 = 3840
// steps.
TEST_F(FieldsTest, OnlyEmptyInputFieldsSendTheCursorHome) {
  field(5, kUnprot);
  field(6, kProt);
  field(700, kUnprot);
  field(701, kUnprot | 0x08);
  field(702, kProt);
  EXPECT_EQ(next_unprotected_field(ps, 300), 0);
  EXPECT_EQ(previous_unprotected_field(ps, 300), 0);
}

}  // namespace
}  // namespace pelko::screen
