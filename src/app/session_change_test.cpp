// The session change through the frame as a front end runs it: the start-up without a host,
// Reconnect and Reconnect Ask, the connect dialog's accepted host and alias reaching the socket,
// Save Session As and the chosen icon. The dialog is the real one, answered as a user would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "app/session_frame.h"
#include "app/testing/quiet_frame_host.h"
#include "config/ini_file.h"
#include "config/session_profile.h"
#include "dialogs/session_dialog.h"
#include "dialogs/testing/map_view.h"
#include "net/testing/fake_socket.h"
#include "platform/testing/recording_ui.h"

namespace pelko::app {
namespace {

namespace fs = std::filesystem;
using namespace dialogs::session_box;

// Keeps what the frame asks of its window, so that a test can check the calls without a real one.
class Host final : public testing::QuietFrameHost {
 public:
  void set_class_icon(int icon) override { icons.push_back(icon); }
  void preview_session() override { ++previews; }
  std::vector<int> icons;
  int previews = 0;
};

// The connect dialog, answered with a typed host (and an alias), or cancelled without one.
class AnsweringDialogs final : public ConfigurationDialogs {
 public:
  AnsweringDialogs(SessionFrame& frame, platform::IniStore& ini, platform::Ui& ui)
      : frame_(frame), ini_(ini), ui_(ui) {}
  // Builds the real dialog over an in-memory view for each call and closes it with Accept or
  // Cancel, so the frame sees the same changes to its profile and ini as from a user.
  bool connect() override {
    ++connects;
    dialogs::testing::MapView view;
    dialogs::SessionDialog dialog(view, frame_.session_dialog_host(), ini_, ui_);
    dialog.open();
    // Read after open(), which fills the view, and before the answers below overwrite anything.
    shown_file = view.texts[kSessionFile];
    if (!host) {
      dialog.event(kCancel, dialogs::ControlEvent::Clicked);
      return false;
    }
    view.texts[kHostName] = *host;
    // Setting the text alone tells the dialog nothing; leaving the field is the event that makes
    // it look at the typed host.
    dialog.event(kHostName, dialogs::ControlEvent::FocusLost);
    if (alias) {
      // The answer has to be in place before the click, because the dialog asks for the alias
      // while it handles the event.
      view.alias_answer = *alias;
      dialog.event(kAlias, dialogs::ControlEvent::Clicked);
    }
    dialog.event(kAccept, dialogs::ControlEvent::Clicked);
    // If Accept did not close the dialog there is no result, and that counts as not connected.
    return view.result.value_or(false);
  }
  void make_session_shortcut() override { ++shortcuts; }

  std::optional<std::string> host;
  std::optional<std::string> alias;
  std::string shown_file;
  int connects = 0;
  int shortcuts = 0;

 private:
  SessionFrame& frame_;
  platform::IniStore& ini_;
  platform::Ui& ui_;
};

// Runs a whole frame in a folder of its own, with a fake socket and an in-memory ini. The ini and
// the socket outlive a frame that make_frame replaces, so opened addresses add up across frames
// and the tests look at the last one.
class SessionChangeTest : public ::testing::Test {
 protected:
  SessionChangeTest() {
    // A random number and the fixture's address keep test processes that run side by side out of
    // each other's folders.
    dir_ =
        fs::temp_directory_path() / ("pelko-change-" + std::to_string(std::random_device{}()) +
                                     "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(dir_);
    for (const char* f : {"key.lst", "country.lst", "standard.key", "standard.ses", "standard.bar",
                          "standard.pad"}) {
      fs::copy_file(fs::path(PELKO_DIST_DIR) / f, dir_ / f);
    }
    old_ = fs::current_path();
    // The session files are named without a folder, so the working directory has to be the one
    // that holds the copies.
    fs::current_path(dir_);
    make_frame({});
  }
  void make_frame(CommandLine command_line) {
    // The dialogs refer to the frame and go first. Destroying the old frame saves its loaded
    // session file, so the new frame starts from what the old one left on disk.
    dialogs.reset();
    frame_.reset();
    frame_.emplace(FramePlatform{ui, clock, socket, ini, host, dir_}, std::move(command_line));
    dialogs.emplace(*frame_, ini, ui);
    Subsystems s;
    s.dialogs = &*dialogs;
    frame_->set_subsystems(s);
  }
  ~SessionChangeTest() override {
    // The frame saves on destruction, so it has to go while its folder still exists and is
    // current. The working directory moves back before the removal, since some systems refuse to
    // delete the current one.
    frame_.reset();
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  SessionFrame& frame() { return *frame_; }
  void press(keyboard::Oper oper) {
    frame().session().keys.dispatch(keyboard::KeyWord::make(oper, true), true);
  }
  // The default makes a missing key differ from one that is present but empty.
  std::string ini_key(std::string_view key) { return ini.get_string("Pelko", key, "<none>"); }

  platform::testing::RecordingUi ui;
  platform::ManualClock clock;
  net::testing::FakeSocket socket;
  config::MemoryIniStore ini{"[Pelko]\nLastSession=standard.ses\n"};
  Host host;
  fs::path dir_, old_;
  std::optional<SessionFrame> frame_;
  std::optional<AnsweringDialogs> dialogs;
};

TEST_F(SessionChangeTest, WithoutAHostTheDialogChoosesOneAndItsAliasIsWhatIsConnectedTo) {
  ASSERT_EQ(frame().start().kind, StartupResult::Kind::Running);
  dialogs->host = "prod.example";
  dialogs->alias = "127.0.0.9";
  frame().first_paint();
  EXPECT_EQ(dialogs->connects, 1);
  EXPECT_EQ(dialogs->shown_file, "standard.ses");
  ASSERT_FALSE(socket.opened.empty());
  EXPECT_EQ(socket.opened.back().address, "127.0.0.9");
  EXPECT_EQ(frame().session().screen.status(), screen::Status::Connecting);
  // The two names part here: the profile keeps the host as typed, while the socket was given the
  // alias.
  EXPECT_EQ(config::text_of(frame().profile().host_name), "prod.example");
  EXPECT_EQ(ini_key("Hostnames"), "prod.example,");
  EXPECT_EQ(ini_key("IPnames"), "127.0.0.9,");

  // Reconnect goes to the same host without asking; the session file keeps the alias.
  press(keyboard::Oper::Reconnect);
  EXPECT_EQ(dialogs->connects, 1);
  EXPECT_EQ(socket.opened.back().address, "127.0.0.9");
}

TEST_F(SessionChangeTest, ReconnectAskOpensTheDialogEvenWithASessionFile) {
  ASSERT_EQ(frame().start().kind, StartupResult::Kind::Running);
  // A session file that names its host connects to it without the dialog.
  config::set_text(frame().profile().host_name, "127.0.0.5");
  // The host reaches the connection's options through the reload of the session file, so it must
  // be on disk before connecting.
  frame().save_session_file();
  frame().session().connection.connect_session(net::ConnectReason::Interactive);
  ASSERT_EQ(dialogs->connects, 0);
  ASSERT_FALSE(socket.opened.empty());
  ASSERT_EQ(socket.opened.back().address, "127.0.0.5");

  dialogs->host = "127.0.0.6";
  press(keyboard::Oper::ReconnectAsk);
  EXPECT_EQ(dialogs->connects, 1);
  EXPECT_EQ(dialogs->shown_file, "standard.ses");
  EXPECT_EQ(socket.opened.back().address, "127.0.0.6");
  EXPECT_EQ(config::text_of(frame().profile().session_file), "standard.ses");

  // Cancelled, nothing connects; the status says that the session waits for a host.
  dialogs->host.reset();
  // Counted just before the key, because the earlier connections are still in the list.
  const std::size_t opened = socket.opened.size();
  press(keyboard::Oper::ReconnectAsk);
  EXPECT_EQ(dialogs->connects, 2);
  EXPECT_EQ(socket.opened.size(), opened);
}

TEST_F(SessionChangeTest, AHostFromTheCommandLineIsWhatReconnectGoesBackTo) {
  // The session file remembers another host it was last connected to.
  ASSERT_EQ(frame().start().kind, StartupResult::Kind::Running);
  config::set_text(frame().profile().host_name, "old.example");
  config::set_text(frame().profile().last_host_name, "127.0.0.3");
  frame().save_session_file();
  for (const char* line : {"TN3270://127.0.0.7/", "/H 127.0.0.8"}) {
    make_frame(parse_command_line(line));
    ASSERT_EQ(frame().start().kind, StartupResult::Kind::Running);
    frame().first_paint();
    ASSERT_FALSE(socket.opened.empty());
    const std::string wanted = socket.opened.back().address;
    EXPECT_EQ(wanted, std::string_view(line).find("TN3270") == 0 ? "127.0.0.7" : "127.0.0.8");
    press(keyboard::Oper::Reconnect);
    EXPECT_EQ(socket.opened.back().address, wanted) << line;
    EXPECT_EQ(dialogs->connects, 0);
  }
}

TEST_F(SessionChangeTest, SaveSessionAsWritesTheNewFileAndTheIconIsKeptInIt) {
  ASSERT_EQ(frame().start().kind, StartupResult::Kind::Running);
  // The blanks are trimmed and the missing extension is added: " copy " becomes "copy.ses".
  frame().save_session_as_named(" copy ", true);
  EXPECT_TRUE(fs::exists(dir_ / "copy.ses"));
  EXPECT_EQ(config::text_of(frame().profile().session_file), "copy.ses");
  EXPECT_EQ(dialogs->shortcuts, 1);
  EXPECT_EQ(ini_key("LastSession"), "copy.ses");

  // Points the icon's colour at palette entry 12, the entry whose bytes are read at the end.
  frame().profile().colour_foreground[24] = 12;
  frame().apply_icon(1, true);
  EXPECT_EQ(host.icons.back(), 1);
  std::ifstream in(dir_ / "copy.ses", std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  // The highest byte read below is at 24 + 0x78F = 1959, so the file must have at least 1960.
  ASSERT_GT(bytes.size(), 24u + 0x78F);
  // The cast matters: as a signed char 0x81 is -127 and would not compare equal. Masked with 0x7F,
  // as refresh_session_window does, it gives icon 1.
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[24 + 0x78F]), 0x81);
  // Palette entry 12 (blue, green, red, 0) is the icon's red.
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[24 + 12 * 4 + 2]), 0x80);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[24 + 12 * 4 + 1]), 0x00);
}

}  // namespace
}  // namespace pelko::app
