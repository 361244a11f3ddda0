/*
 * These tests drive a Screen and bare PresentationSpace objects directly, writing plane bytes and
 * options by hand and then checking the state that erasing, recounting and repainting leave
 * behind. The fixture's recording Ui stands in for the window, so resizes, redraws and handed-on
 * rows are checked as recorded calls. The recount and repaint sweeps place a mark at each position
 * of two screen sizes, because those scans read whole words and finish with single bytes.
 */
#include <gtest/gtest.h>

#include "platform/testing/recording_ui.h"
#include "screen/presentation_space.h"

namespace pelko::screen {
namespace {

// Screen keeps a pointer to ui, so ui is declared first: it is built before s and destroyed after
// it.
struct ScreenTest : ::testing::Test {
  platform::testing::RecordingUi ui;
  Screen s{ui};
};

// Mode None differs from both real modes, so the first erase counts as a mode change and works out
// a size.
TEST_F(ScreenTest, StartsUnsetAndNotConnected) {
  EXPECT_EQ(s.ps.mode, ScreenMode::None);
  EXPECT_EQ(s.status(), Status::NotConnected);
  EXPECT_EQ(s.aid, 0x60);
  EXPECT_EQ(s.terminal_type, "IBM-3278-2-E");
}

// Going back to 24 by 80 must clear 3440 positions, not 1920, or the byte at 3000 would reappear
// when the larger size returns. The starting geometry is already 24 by 80, so each of the three
// erases changes the size and is recorded as a resize.
TEST_F(ScreenTest, EraseToAlternateSizeClearsRowsOfAnEarlierLargerScreen) {
  s.options.model = TerminalModel::Mod4;
  s.erase_and_set_mode(ScreenMode::Alternate);
  ASSERT_EQ(s.ps.geometry, (Geometry{43, 80}));
  s.ps.planes.character[3000] = 'X';  // row 37 of the 43-row screen
  s.ps.planes.host_byte[3000] = 0xE7;
  s.erase_and_set_mode(ScreenMode::Default);
  EXPECT_EQ(s.ps.geometry, (Geometry{24, 80}));
  s.erase_and_set_mode(ScreenMode::Alternate);
  EXPECT_EQ(s.ps.planes.character[3000], 0);
  EXPECT_EQ(s.ps.planes.host_byte[3000], 0xE7) << "the host byte plane survives erasing";
  EXPECT_EQ(ui.resizes.size(), 3u);
}

TEST_F(ScreenTest, EraseResetsAddressesRegistersAndInsertMode) {
  s.erase_and_set_mode(ScreenMode::Default);
  s.ps.cursor = 500;
  s.ps.buffer_address = 600;
  s.ps.registers.colour = 3;
  s.insert_mode = true;
  s.erase_and_set_mode(ScreenMode::Default);
  EXPECT_EQ(s.ps.cursor, 0);
  EXPECT_EQ(s.ps.buffer_address, 0);
  EXPECT_EQ(s.ps.registers.colour, 0);
  EXPECT_FALSE(s.insert_mode);
  EXPECT_GE(ui.screen_invalidations, 2);
}

// Under the default Mod2 model both sizes are 24 by 80, so the mode changes while the geometry
// stays the same.
TEST_F(ScreenTest, KeepContentsOnlyChangesTheSize) {
  s.erase_and_set_mode(ScreenMode::Default);
  s.ps.planes.character[10] = 'A';
  s.erase_and_set_mode(ScreenMode::Alternate, Screen::Keep::Contents);
  EXPECT_EQ(s.ps.planes.character[10], 'A');
  EXPECT_EQ(s.ps.mode, ScreenMode::Alternate);
}

// 72 by 200 is exactly the clamp limit, so the size passes unchanged and its 14400 positions fit
// the 15000 of a plane.
TEST_F(ScreenTest, UserModelTakesItsSizeFromTheOptions) {
  s.terminal_types.set_user_size({72, 200});
  s.options.model = TerminalModel::User;
  s.erase_and_set_mode(ScreenMode::Alternate);
  EXPECT_EQ(s.ps.size(), 14400);
}

TEST_F(ScreenTest, TerminalModelSizesFollowTheTable) {
  struct Case { TerminalModel m; Geometry g; };
  for (const Case c : {Case{TerminalModel::Mod2, {24, 80}}, Case{TerminalModel::Mod3, {32, 80}},
                       Case{TerminalModel::Mod4, {43, 80}}, Case{TerminalModel::Mod5, {27, 132}}}) {
    EXPECT_EQ(s.terminal_model_size(c.m), c.g);
  }
}

TEST_F(ScreenTest, TerminalTypeNamesAreUpperCasedAndCut) {
  s.terminal_types.set_name(TerminalModel::Mod3, "ibm-3279-3-e-and-much-longer");
  EXPECT_EQ(s.terminal_types.entry(TerminalModel::Mod3).name, "IBM-3279-3-E-AND-MU");
}

// InsertOverflow arrives while Protected is already showing, so the saved code stays Unlocked and
// is not replaced by another operator error.
TEST_F(ScreenTest, OperatorErrorsRememberTheCodeTheyInterrupted) {
  s.set_status(Status::Unlocked);
  s.set_status(Status::Protected);
  s.set_status(Status::InsertOverflow);
  EXPECT_EQ(s.previous_status(), Status::Unlocked);
  EXPECT_EQ(ui.status_redraws, 3);
}

TEST_F(ScreenTest, NoTranslationModePassesBytesThrough) {
  EXPECT_EQ(s.pc_to_host('A'), 0xC1);
  s.modes.no_translation = true;
  EXPECT_EQ(s.pc_to_host('A'), 0x41);
  EXPECT_EQ(s.host_to_pc(0xC1), 0xC1);
}

// Each item holds its own number, so the result shows which was picked: 16, plus 1 for bit 0x08,
// plus 2 for bit 0x20. For 0xE8 that gives 19.
TEST_F(ScreenTest, FieldColourPicksTheItemOfTheFieldKind) {
  for (int i = 16; i < 20; ++i) s.options.colour_items[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(s.field_colour(0x40), 16);  // unprotected normal
  EXPECT_EQ(s.field_colour(0xC8), 17);  // unprotected intensified
  EXPECT_EQ(s.field_colour(0x60), 18);  // protected normal
  EXPECT_EQ(s.field_colour(0xE8), 19);  // protected intensified
  EXPECT_EQ(s.field_colour(0x4C), 17);  // non-display counts as intensified
}

TEST(StatusNames, AreTheMacroNames) {
  EXPECT_EQ(status_name(Status::NotConnected), "NOTCONNECTED");
  EXPECT_EQ(status_name(Status::SysLock), "SYSLOCK");
  EXPECT_EQ(status_name(Status::TrMessage), "TR_MESSAGE");
  EXPECT_EQ(status_name(static_cast<Status>(200)), "UNKNOWN");
}

// Only 0xE0 has the protected bit 0x20; the modified bit in 0xC1 does not affect the count.
TEST(RecountFields, CountsUnprotectedAttributes) {
  PresentationSpace ps;
  ps.recount_fields();
  EXPECT_FALSE(ps.formatted);
  ps.planes.field_attribute[0] = 0xE0;
  ps.planes.field_attribute[10] = 0xC0;
  ps.planes.field_attribute[1919] = 0xC1;
  ps.recount_fields();
  EXPECT_TRUE(ps.formatted);
  EXPECT_EQ(ps.unprotected_field_count, 2);
}

// The scans read several positions at a time: a single attribute or mark is found wherever it
// stands, on a screen whose size is a multiple of their stride and on one that is not.
TEST(RecountFields, FindsAnAttributeAtEveryPosition) {
  // 1920 positions divide evenly into 32-byte strides; 3564 leave one 8-byte word and four single
  // bytes, so the tail loops run too.
  for (const Geometry g : {Geometry{24, 80}, Geometry{27, 132}}) {
    PresentationSpace ps;
    ps.geometry = g;
    for (int a = 0; a < g.size(); ++a) {
      ps.planes.field_attribute.fill(0);
      ps.planes.field_attribute[static_cast<std::size_t>(a)] = 0xC0;
      // A protected attribute 13 positions on, wrapping at the end, falls in a different word and
      // must not raise the count.
      ps.planes.field_attribute[static_cast<std::size_t>((a + 13) % g.size())] = 0xE0;
      ps.recount_fields();
      ASSERT_TRUE(ps.formatted) << a;
      ASSERT_EQ(ps.unprotected_field_count, 1) << a;
    }
    ps.planes.field_attribute.fill(0);
    ps.planes.field_attribute[static_cast<std::size_t>(g.size())] = 0xC0;  // beyond the screen
    ps.recount_fields();
    EXPECT_FALSE(ps.formatted);
  }
}

TEST_F(ScreenTest, RepaintHandsOnTheRowOfAMarkAtEveryPositionAndClearsTheMap) {
  for (const Geometry g : {Geometry{24, 80}, Geometry{27, 132}}) {
    s.ps.geometry = g;
    // With nothing marked, the window is still handed one zero per row.
    s.repaint_changed(Screen::ChangeSource::Host);
    ASSERT_EQ(ui.invalidated_rows, std::vector<std::uint8_t>(static_cast<std::size_t>(g.rows), 0));
    for (int a = 0; a < g.size(); ++a) {
      s.ps.changed[static_cast<std::size_t>(a)] = 1;
      s.repaint_changed(Screen::ChangeSource::Host);
      std::vector<std::uint8_t> expected(static_cast<std::size_t>(g.rows), 0);
      // With 132 columns, position 131 belongs to row 0 and position 132 to row 1.
      expected[static_cast<std::size_t>(a / g.columns)] = 1;
      ASSERT_EQ(ui.invalidated_rows, expected) << a;
      // A mark left behind would also flag its old row once the sweep moves to the next one.
      ASSERT_EQ(s.ps.changed[static_cast<std::size_t>(a)], 0) << a;
    }
  }
}

}  // namespace
}  // namespace pelko::screen
