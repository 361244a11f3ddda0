/*
 * Checks the icon dialog's rules and the shortcut plans as plain values, without opening a window
 * or writing a file. The expected numbers sit on the edges of the rules: the last pixel that hits,
 * the palette index on either side of the limit, names that shrink to nothing. The control table
 * is shared by the whole process, so a frame moved by one test stays moved for the next.
 */
#include "dialogs/session_icons.h"

#include <gtest/gtest.h>

namespace pelko::dialogs {
namespace {

TEST(SessionIcons, PressesHitAnIconWithinItsMargins) {
  // Icon 0 at (10, 30), icon 9 at (50, 70); 32 x 32 each.
  EXPECT_EQ(icon_at(6, 28), std::optional<int>(0));
  // Icon 1 also covers x = 46, so this pins the rule that the lower number wins where margins
  // overlap.
  EXPECT_EQ(icon_at(46, 61), std::optional<int>(0));
  EXPECT_EQ(icon_at(5, 40), std::nullopt);  // exactly 5 pixels left is outside
  EXPECT_EQ(icon_at(60, 80), std::optional<int>(9));
  EXPECT_EQ(icon_at(300, 40), std::optional<int>(7));
  // The second row ends at y = 104, so this point lies below every icon.
  EXPECT_EQ(icon_at(200, 120), std::nullopt);
  place_selection_frame(9);
  EXPECT_EQ(selection_frame().x, 48);
  EXPECT_EQ(selection_frame().y, 68);
  EXPECT_EQ(find_record(icon_box_table(), 11)->label(), "pelko11");
  EXPECT_EQ(find_record(icon_box_table(), icon_box::kToDesktop)->label(), "Add icon to Desktop");
}

TEST(SessionIcons, OnlyABorderEntryAboveSevenTakesTheColourOfACodedIcon) {
  config::SessionProfile p{};
  // Entry 3 is a base colour: the icon number is still stored, but the palette stays zero.
  p.colour_foreground[24] = 3;
  EXPECT_FALSE(apply_icon_to_profile(p, 1, true));
  EXPECT_EQ(p.window_icon, 0x81);
  EXPECT_EQ(p.palette[3].red, 0);

  p.colour_foreground[24] = 12;
  EXPECT_TRUE(apply_icon_to_profile(p, 1, true));
  EXPECT_EQ(p.palette[12].red, 0x80);
  EXPECT_EQ(p.palette[12].green, 0);
  EXPECT_EQ(p.palette[12].blue, 0);

  // Distinct values show whether a later call wrote to the entry; the first member is blue, hence
  // the checks for 1.
  p.palette[12] = {1, 2, 3, 0};
  EXPECT_FALSE(apply_icon_to_profile(p, 9, true));  // icons 8..11 have no colour
  EXPECT_EQ(p.window_icon, 0x89);
  EXPECT_EQ(p.palette[12].blue, 1);
  EXPECT_FALSE(apply_icon_to_profile(p, 2, false));
  EXPECT_EQ(p.palette[12].blue, 1);
  // Icon 12 is out of range, so window_icon keeps the 0x82 left by the call with icon 2.
  EXPECT_FALSE(apply_icon_to_profile(p, 12, true));
  EXPECT_EQ(p.window_icon, 0x82);
}

TEST(SessionShortcut, NamesAreBaseNamesAndTheArgumentIsQuoted) {
  struct Case {
    const char* session;
    const char* name;
  } cases[] = {{"test.ses", "test.ses"},
               {"C:\\Users\\x\\my prod.ses", "my prod.ses"},
               {"..\\..\\evil.ses", "evil.ses"},
               {"a<b>|c?*.ses", "abc.ses"},
               {"dots...", "dots"},
               {"sub/", ""}};
  for (const Case& c : cases) EXPECT_EQ(shortcut_session_name(c.session), c.name) << c.session;
  EXPECT_EQ(quoted_argument("my prod.ses"), "\"my prod.ses\"");
  EXPECT_EQ(quoted_argument("a\"b.ses"), "\"ab.ses\"");
}

TEST(SessionShortcut, PlansTheDesktopTheCommonOrTheUsersProgramsFolder) {
  const ShortcutFolders folders{"C:\\Desk", "C:\\All\\Programs", "C:\\Me\\Programs"};
  auto plan = shortcut_plan(folders, false, false, "D:\\Apps\\Pelko", "test.ses", 3);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->folder, "C:\\All\\Programs\\Pelko tn3270");
  EXPECT_EQ(plan->file, "C:\\All\\Programs\\Pelko tn3270\\Pelko tn3270 test.ses.lnk");
  EXPECT_EQ(plan->target, "D:\\Apps\\Pelko\\pelko32.exe");
  EXPECT_EQ(plan->arguments, "\"test.ses\"");
  EXPECT_EQ(plan->working_directory, "D:\\Apps\\Pelko");
  EXPECT_EQ(plan->description, "Pelko tn3270");
  EXPECT_EQ(plan->icon, 3);
  EXPECT_TRUE(plan->open_folder);

  plan = shortcut_plan(folders, false, true, "D:\\Apps\\Pelko", "test.ses", 3);
  EXPECT_EQ(plan->file, "C:\\Me\\Programs\\Pelko tn3270\\Pelko tn3270 test.ses.lnk");
  plan = shortcut_plan(folders, true, false, "D:\\Apps\\Pelko", "test.ses", 3);
  EXPECT_EQ(plan->file, "C:\\Desk\\Pelko tn3270 test.ses.lnk");
  EXPECT_FALSE(plan->open_folder);
  // The desktop is asked for but unknown, so there is no plan.
  EXPECT_FALSE(shortcut_plan({"", "", ""}, true, false, "D:\\", "t.ses", 0));
  // The folders are known here; the plan fails because the session path has no base name.
  EXPECT_FALSE(shortcut_plan(folders, false, false, "D:\\", "sub\\", 0));
}

}  // namespace
}  // namespace pelko::dialogs
