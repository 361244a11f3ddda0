/*
 * Checks the session file from two sides. The fixture saves a small profile to a temporary
 * directory before each test. One test edits that file through session_command and compares its
 * raw bytes before and after, so a stray change anywhere in it shows. The other opens whole
 * sessions on the file and checks that the saved values reach the screen and the dispatcher.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "config/session_file.h"
#include "platform/testing/temp_dir.h"
#include "posix/command_session.h"
#include "posix/commands.h"
#include "posix/native_session.h"

namespace pelko::posix {
namespace {

namespace fs = std::filesystem;

class SessionCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = (dir_ / "s.ses").string();
    platform::NullUi ui;
    platform::NullIniStore ini;
    platform::NullSessionWindow window;
    config::SessionFile session(ui, ini, window);
    config::set_text(session.profile.session_file, file_);
    session.profile.terminal_model = 3;
    session.profile.default_columns = 80;
    session.profile.default_rows = 24;
    session.profile.user_columns = 100;
    session.profile.user_rows = 30;
    session.profile.colour_foreground[16] = 5;
    session.profile.colour_background[16] = 1;
    session.profile.convert_nulls_to_blanks = 1;
    config::set_text(session.profile.alarm_sound, "(pc speaker - low)");
    ASSERT_TRUE(session.save(config::SaveMode::Always, true, {}));
  }
  std::string bytes() const {
    std::ifstream in(file_, std::ios::binary);
    std::string out;
    char c = 0;
    while (in.get(c)) out += c;
    return out;
  }

  // Must stay declared before dir_, whose initialiser calls path() on it; members are initialised
  // in declaration order.
  const platform::testing::TempDir temp_{"pelko-session-cmd"};
  const fs::path dir_ = temp_.path();
  std::string file_;
};

TEST_F(SessionCommandTest, SetChangesOneOptionOrNothing) {
  const std::string before = bytes();
  EXPECT_EQ(session_command({"set", file_, "DISPLAY", "BLINKINGTEXT", "3"}), kExitFailure);
  // ALARM wants a number, so "on" already fails in to_option_value and set_option is not reached.
  EXPECT_EQ(session_command({"set", file_, "DISPLAY", "ALARM", "on"}), kExitFailure);
  EXPECT_EQ(session_command({"set", file_, "DISPLAY", "NOSUCH", "1"}), kExitFailure);
  EXPECT_EQ(session_command({"set", file_, "GENERAL", "FILENAME", "0123456789abc"}),
            kExitFailure);
  // Each refusal above returns before session.save, so the file must match to the last byte.
  EXPECT_EQ(bytes(), before);

  EXPECT_EQ(session_command({"set", file_, "display", "blinkingtext", "2"}), kExitOk);
  // A text item keeps its words as typed: "007" must not turn into 7.
  EXPECT_EQ(session_command({"set", file_, "GENERAL", "SESSIONNAME", "007"}), kExitOk);
  std::string after = bytes();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[24 + 0x2C1], 2);
  // The explicit length 4 brings the terminating zero into the comparison.
  EXPECT_EQ(after.substr(24 + 0x115, 4), std::string("007\0", 4));
  // With both edits put back, the whole-file comparison shows that nothing else moved. Zeroing the
  // three name bytes works because the fixture sets no session name.
  after[24 + 0x2C1] = before[24 + 0x2C1];
  for (int i = 0; i < 3; ++i) after[static_cast<std::size_t>(24 + 0x115 + i)] = '\0';
  EXPECT_EQ(after, before);

  // Three words where set needs five: a usage error, found before the file is loaded.
  EXPECT_EQ(session_command({"set", file_, "DISPLAY"}), kExitUsage);
  EXPECT_EQ(session_command({"show", (dir_ / "missing.ses").string()}), kExitFailure);
}

// --session gives a command's whole session its profile, through the frame that pelko32.exe uses,
// and --model then overrides the profile's model.
TEST_F(SessionCommandTest, SessionOptionGivesTheSessionItsProfile) {
  HeadlessUi ui;
  std::string error;
  {
    NativeSession native(ui, PELKO_DIST_DIR);
    Arguments args;
    args.options.emplace("session", file_);
    ASSERT_EQ(open_command_session(args, native.frame(), ui, error), kExitOk) << error;
    const app::Session& session = native.session();
    // The profile's number is not the model's name: a stored 3 means Mod5, while the option text
    // "3" below means Mod3.
    EXPECT_EQ(session.screen.options.model, screen::TerminalModel::Mod5);
    EXPECT_EQ(session.screen.alternate_size(), (screen::Geometry{27, 132}));
    EXPECT_EQ(session.screen.terminal_types.entry(screen::TerminalModel::User).size,
              (screen::Geometry{30, 100}));
    // Background in the high four bits, foreground in the low: 1 * 16 + 5 = 0x15.
    EXPECT_EQ(session.screen.colour_item(16), 0x15);
    EXPECT_TRUE(session.dispatcher.options.convert_nulls_to_blanks);
    EXPECT_EQ(session.dispatcher.options.alarm_sound, "(pc speaker - low)");
  }
  {
    NativeSession native(ui, PELKO_DIST_DIR);
    Arguments args;
    args.options.emplace("session", file_);
    args.options.emplace("model", "3");
    ASSERT_EQ(open_command_session(args, native.frame(), ui, error), kExitOk) << error;
    EXPECT_EQ(native.session().screen.options.model, screen::TerminalModel::Mod3);
  }
  NativeSession native(ui, PELKO_DIST_DIR);
  Arguments missing;
  missing.options.emplace("session", (dir_ / "none").string());
  EXPECT_EQ(open_command_session(missing, native.frame(), ui, error), kExitFailure);
  // The name was given without an extension; the message shows that .ses was added before the
  // lookup.
  EXPECT_NE(error.find("none.ses was not found"), std::string::npos) << error;
}

}  // namespace
}  // namespace pelko::posix
