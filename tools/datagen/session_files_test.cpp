// The shipped session files: current size, no upgrade needed, and the defaults a user of a 3270
// expects from a fresh session.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "config/ini_file.h"
#include "config/session_file.h"

namespace pelko::config {
namespace {

// Loads a shipped file through the real SessionFile code, with null objects in place of the user
// interface and window. The checks are EXPECTs, so a failure is recorded and the profile is still
// returned to the test.
SessionProfile load_shipped(const std::string& name) {
  const std::string path = std::string(PELKO_DIST_DIR) + "/" + name;
  EXPECT_EQ(std::filesystem::file_size(path), kSessionFileSize);
  platform::NullUi ui;
  MemoryIniStore ini;
  platform::NullSessionWindow window;
  SessionFile f(ui, ini, window);
  // load() takes no path; it has to be set in the profile beforehand.
  set_text(f.profile.session_file, path);
  EXPECT_TRUE(f.load()) << path;
  return f.profile;
}

TEST(ShippedSessionFiles, StandardSessionDefaults) {
  const SessionProfile p = load_shipped("standard.ses");
  EXPECT_EQ(p.terminal_model, 0);
  EXPECT_EQ(p.port, 23);
  EXPECT_EQ(p.default_columns, 80);
  EXPECT_EQ(p.default_rows, 24);
  EXPECT_EQ(p.type_ahead, 1);
  EXPECT_EQ(p.row_column_on_status_line, 1);
  EXPECT_EQ(text_of(p.alarm_sound), "beep1.wav");
  EXPECT_EQ(text_of(p.keyclick_sound), "click4.wav");
  EXPECT_EQ(text_of(p.update_sound), "beep4.wav");
  EXPECT_EQ(text_of(p.keyboard_file), "standard.key");
  // Field types on black: turquoise, red, green, white.
  const std::uint8_t expected_fields[] = {5, 2, 4, 7};
  for (int i = 0; i < 4; ++i) {
    // Items 16 to 19 hold the field colours, so item 17, for example, must be 2, red.
    EXPECT_EQ(colour_byte(p, 16 + i), expected_fields[i]) << "item " << 16 + i;
  }
  for (int i = 1; i < 16; ++i) EXPECT_EQ(colour_byte(p, i), i) << "extended colour " << i;
  // The OR of the three parts is zero only when each of them is zero, which means black.
  EXPECT_EQ(p.palette[0].red | p.palette[0].green | p.palette[0].blue, 0);
  EXPECT_EQ(p.palette[5].red, 0);
  EXPECT_EQ(p.palette[5].green, 0xFF);
  EXPECT_EQ(p.palette[5].blue, 0xFF);
}

TEST(ShippedSessionFiles, DefaultsFileIsTheStandardSessionUnderItsOwnName) {
  SessionProfile standard = load_shipped("standard.ses");
  SessionProfile defaults = load_shipped("ses.def");
  EXPECT_TRUE(std::string(text_of(defaults.session_file)).ends_with("ses.def"));
  // The file's own path and the session name may differ between the two, so they are made equal
  // first. The byte comparison then covers all the rest of the profile, including fields that no
  // test names.
  standard.session_file = defaults.session_file;
  standard.session_name = defaults.session_name;
  EXPECT_EQ(std::memcmp(&standard, &defaults, kProfileSize), 0);
}

}  // namespace
}  // namespace pelko::config
