/*
 * Runs the session dialog against real session files in a temporary directory, with the ini store,
 * the messages and the controls kept in memory. A test writes ini keys, calls open, puts a
 * control's value into the view's maps and then sends the matching event by hand. Results are read
 * back from the view, the profile, the ini keys and the files on disk. The current directory is
 * part of the shared state, since the fake host lists "." and the session files have relative
 * names.
 */
#include "dialogs/session_dialog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>

#include "config/ini_file.h"
#include "config/session_profile.h"
#include "dialogs/testing/map_view.h"
#include "platform/session_window.h"
#include "platform/testing/recording_ui.h"

namespace pelko::dialogs {
namespace {

using namespace session_box;
using platform::MessageAnswer;

// Counts the calls that would act on the window, but saves through a real SessionFile so that
// tests can look for the file and load it again.
class FakeHost : public SessionDialogHost {
 public:
  FakeHost(platform::Ui& ui, platform::IniStore& ini) : file(ui, ini, window) {}
  config::SessionFile& dialog_session_file() override { return file; }
  std::vector<std::string> session_files() override { return session_files_in("."); }
  void preview_session() override { ++previews; }
  void clear_screen() override { ++clears; }
  bool save_chosen_session() override {
    ++saves;
    return file.save(config::SaveMode::Always, true, {});
  }
  void make_session_shortcut() override { ++shortcuts; }

  // Declared before file, because members are built in this order and file receives the window in
  // its constructor.
  platform::NullSessionWindow window;
  config::SessionFile file;
  int previews = 0, clears = 0, saves = 0, shortcuts = 0;
};

class SessionDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps test processes that run at the same time out of each other's
    // directories.
    dir_ = std::filesystem::temp_directory_path() /
           ("pelko-session-dialog-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    // The two files differ in host and model, so a test can tell which one was loaded: "prod" with
    // Mod 2, or "test" with Mod 4.
    write_session("standard.ses", "prod", 0);
    write_session("other.ses", "test", 2);
  }
  void TearDown() override {
    // The directory is left before it is removed, because some systems refuse to delete the
    // current directory.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  void write_session(const std::string& name, const std::string& host_name, std::uint8_t model) {
    // A separate recorder takes anything said while files are prepared, so the counts of
    // ui.messages in the tests start at zero.
    platform::testing::RecordingUi quiet;
    platform::NullSessionWindow window;
    config::SessionFile f(quiet, ini, window);
    f.profile = config::SessionProfile{};
    config::set_text(f.profile.session_file, name);
    config::set_text(f.profile.host_name, host_name);
    f.profile.terminal_model = model;
    // A User size unlike any bound shows that the fields were filled from the profile and not by a
    // correction.
    f.profile.user_columns = 127;
    f.profile.user_rows = 56;
    ASSERT_TRUE(f.save(config::SaveMode::Always, true, {}));
  }
  // Builds a new dialog each time, since one that has ended ignores all events. The view and the
  // host stay the same, so their texts and counters carry over from one opening to the next.
  SessionDialog& open() {
    dialog_.emplace(view, host, ini, ui);
    dialog_->open();
    return *dialog_;
  }
  void type_host(const std::string& name) {
    // The text is set without a Changed event, because the dialog reads the host field only when
    // it loses the focus, on accepting and for the alias.
    view.texts[kHostName] = name;
    dialog_->event(kHostName, ControlEvent::FocusLost);
  }
  // A radio button clicked: the others of its group go off.
  void choose_model(int model) {
    // A click does not make the dialog set any radio button, and accept later reads the model back
    // from these checks, so they must be right before the event.
    for (int m = 0; m < 5; ++m) view.checks[kMod2 + m] = m == model;
    dialog_->event(static_cast<std::int16_t>(kMod2 + model), ControlEvent::Clicked);
  }
  std::string ini_key(std::string_view key) { return ini.get_string("Pelko", key, "<none>"); }

  config::MemoryIniStore ini;
  platform::testing::RecordingUi ui;
  testing::MapView view;
  FakeHost host{ui, ini};
  // Declared after the store, view and host it refers to, so it is destroyed before them.
  std::optional<SessionDialog> dialog_;
  std::filesystem::path dir_, old_;
};

// The profile names "prod", but without a Hostnames key there is no host to select. The last
// session is stored without an ending to show that open adds ".ses".
TEST_F(SessionDialogTest, AnEmptyHostListShowsThePlaceholderAndNeverKeepsIt) {
  ini.write_string("Pelko", "LastSession", "standard");
  SessionDialog& d = open();
  EXPECT_EQ(view.texts[kSessionFile], "standard.ses");
  EXPECT_EQ(view.items[kFileList], (std::vector<std::string>{"other.ses", "standard.ses"}));
  EXPECT_EQ(view.texts[kHostName], config::kPlaceholderHost);
  EXPECT_EQ(view.texts[kPort], "23");
  EXPECT_TRUE(view.checks[kTn3270e]);
  EXPECT_FALSE(view.enabled[kLuName]);
  EXPECT_EQ(view.limits[kHostName], 63);
  EXPECT_EQ(view.limits[kPort], 5);
  // Mod 2: 80 x 24, the size fields only for User.
  EXPECT_TRUE(view.checks[kMod2]);
  EXPECT_EQ(view.texts[kUserWidth], "80");
  EXPECT_FALSE(view.enabled[kUserWidth]);

  // Accepting the placeholder is refused: there is no host to connect to.
  d.event(kAccept, ControlEvent::Clicked);
  EXPECT_FALSE(view.result);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, kNoHostCaption);
  EXPECT_EQ(ini_key("Hostnames"), "<none>");
}

TEST_F(SessionDialogTest, ATypedHostIsAddedOnceAndAcceptedIntoTheProfileAndTheList) {
  ini.write_string("Pelko", "LastSession", "standard.ses");
  ini.write_string("Pelko", "Hostnames", "prod,");
  SessionDialog& d = open();
  EXPECT_EQ(view.texts[kHostName], "prod");  // the profile's HOSTNAME is selected
  // The blanks are trimmed when the host is added. The second call finds the same name already
  // selected and returns early, so the combo box gets one new item.
  type_host(" mvs2 ");
  type_host("mvs2");
  EXPECT_EQ(view.items[kHostName], (std::vector<std::string>{"prod", "mvs2"}));
  EXPECT_EQ(view.selected[kHostName], 1);
  // The port, TN3270E and alias events below change the host selected at that moment, "mvs2"; the
  // values of "prod" must stay as loaded, which the ini lists show at the end.
  view.texts[kPort] = "992";
  d.event(kPort, ControlEvent::Changed);
  view.checks[kTn3270e] = false;
  d.event(kTn3270e, ControlEvent::Clicked);
  EXPECT_FALSE(view.enabled[kLuName]);
  view.alias_answer = "10.9.8.7";
  d.event(kAlias, ControlEvent::Clicked);
  EXPECT_EQ(view.alias_asked, "mvs2");
  choose_model(2);
  // Model 2 is Mod 4, whose 43 rows come from the terminal type table.
  EXPECT_EQ(view.texts[kUserHeight], "43");

  d.event(kAccept, ControlEvent::Clicked);
  ASSERT_EQ(view.result, std::optional<bool>(true));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(host.clears, 1);
  EXPECT_EQ(host.saves, 1);
  const config::SessionProfile& p = host.file.profile;
  EXPECT_EQ(config::text_of(p.host_name), "mvs2");
  EXPECT_EQ(config::text_of(p.last_host_name), "10.9.8.7");
  EXPECT_EQ(p.port, 992);
  EXPECT_EQ(p.tn3270e_requested, 0);
  EXPECT_EQ(p.terminal_model, 2);
  // Every entry ends with a comma, and position joins the lists: the second entry of each belongs
  // to "mvs2". For "prod", which had only a name, its own name, port 23 and TN3270E on are
  // written.
  EXPECT_EQ(ini_key("Hostnames"), "prod,mvs2,");
  EXPECT_EQ(ini_key("IPnames"), "prod,10.9.8.7,");
  EXPECT_EQ(ini_key("Portnums"), "23,992,");
  EXPECT_EQ(ini_key("TN3270E"), "1,0,");
  EXPECT_EQ(ini_key("LastSession"), "standard.ses");
  // The saved file holds the choice.
  FakeHost reread(ui, ini);
  config::set_text(reread.file.profile.session_file, "standard.ses");
  ASSERT_TRUE(reread.file.load());
  EXPECT_EQ(config::text_of(reread.file.profile.host_name), "mvs2");
}

TEST_F(SessionDialogTest, PortsOutsideOneTo65535AreTheTelnetPort) {
  ini.write_string("Pelko", "Hostnames", "prod,");
  SessionDialog& d = open();
  // 65535 is the last valid port and 65536 the first that falls back to 23. The failing values
  // have at most five digits, so the field's length limit would let them through.
  for (const auto& [typed, port] : std::vector<std::pair<std::string, int>>{
           {"992", 992}, {"65535", 65535}, {"65536", 23}, {"99999", 23}, {"0", 23}, {"", 23}}) {
    view.texts[kPort] = typed;
    d.event(kPort, ControlEvent::Changed);
    EXPECT_EQ(d.hosts()[0].port, port) << typed;
  }
}

// The middle host is deleted, so a list that lost the wrong entry, or none, would pair "c" with
// the values of another host. "prod" starts out selected because standard.ses names it.
TEST_F(SessionDialogTest, ADeletedHostLeavesAllFiveLists) {
  ini.write_string("Pelko", "Hostnames", "a,prod,c,");
  ini.write_string("Pelko", "Portnums", "1,2,3,");
  ini.write_string("Pelko", "Lunames", "L1,L2,L3,");
  ini.write_string("Pelko", "LastSession", "standard.ses");
  SessionDialog& d = open();
  EXPECT_EQ(view.selected[kHostName], 1);
  d.event(kDelete, ControlEvent::Clicked);
  EXPECT_EQ(view.items[kHostName], (std::vector<std::string>{"a", "c"}));
  // After the deletion the first host becomes the selected one.
  EXPECT_EQ(view.texts[kHostName], "a");
  d.event(kAccept, ControlEvent::Clicked);
  ASSERT_TRUE(view.result);
  EXPECT_EQ(ini_key("Hostnames"), "a,c,");
  EXPECT_EQ(ini_key("Portnums"), "1,3,");
  EXPECT_EQ(ini_key("Lunames"), "L1,L3,");
  // The last two lists had no keys at the start and are written from each host's defaults.
  EXPECT_EQ(ini_key("IPnames"), "a,c,");
  EXPECT_EQ(ini_key("TN3270E"), "1,1,");
}

// One dialog is cancelled at the question and then accepted with No, which works because Cancel
// leaves it open.
TEST_F(SessionDialogTest, ANewSessionFileAsksCancelChangesNothingNoCreatesYesMakesTheShortcut) {
  ini.write_string("Pelko", "Hostnames", "prod,");
  SessionDialog& d = open();
  view.texts[kSessionFile] = "NewOne";
  ui.answer = MessageAnswer::Cancel;
  d.event(kAccept, ControlEvent::Clicked);
  EXPECT_FALSE(view.result);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, "New Session File");
  // Only the first 30 characters are compared, enough to show that the name was put into the
  // message in lower case with its ending.
  EXPECT_EQ(ui.messages[0].text.substr(0, 30), "Session file newone.ses does n");
  EXPECT_FALSE(std::filesystem::exists("newone.ses"));
  EXPECT_EQ(ini_key("Hostnames"), "prod,");

  ui.answer = MessageAnswer::No;
  d.event(kAccept, ControlEvent::Clicked);
  ASSERT_TRUE(view.result);
  EXPECT_TRUE(std::filesystem::exists("newone.ses"));
  EXPECT_EQ(host.shortcuts, 0);
  EXPECT_EQ(ini_key("LastSession"), "newone.ses");

  // The view is shared by both dialogs, so the earlier true must be cleared or the next check
  // would pass without a new result. The dialog that d named is gone after open, hence dialog_
  // below.
  view.result.reset();
  open();
  view.texts[kSessionFile] = "third";
  ui.answer = MessageAnswer::Yes;
  dialog_->event(kAccept, ControlEvent::Clicked);
  ASSERT_TRUE(view.result);
  EXPECT_EQ(host.shortcuts, 1);
  EXPECT_TRUE(std::filesystem::exists("third.ses"));
}

// "PROD" becomes "prod.ses", which matches the listed "Prod.ses" only when case is ignored. The
// profile and LastSession must then hold the file's spelling, so that a file system that tells
// cases apart finds it again.
TEST_F(SessionDialogTest, ATypedNameOfAListedFileKeepsTheFilesSpelling) {
  write_session("Prod.ses", "prod", 0);
  ini.write_string("Pelko", "Hostnames", "prod,");
  SessionDialog& d = open();
  view.texts[kSessionFile] = "PROD";
  d.event(kAccept, ControlEvent::Clicked);
  ASSERT_TRUE(view.result);
  EXPECT_TRUE(ui.messages.empty());  // not taken for a new file
  EXPECT_EQ(config::text_of(host.file.profile.session_file), "Prod.ses");
  EXPECT_EQ(ini_key("LastSession"), "Prod.ses");
}

// Both hosts are in the list, because a profile's host that is missing there would show the first
// host instead.
TEST_F(SessionDialogTest, ChoosingAFileLoadsAndPreviewsIt) {
  ini.write_string("Pelko", "Hostnames", "prod,test,");
  ini.write_string("Pelko", "LastSession", "standard.ses");
  SessionDialog& d = open();
  EXPECT_EQ(view.texts[kHostName], "prod");
  view.selected[kFileList] = 0;  // other.ses: host test, Mod 4
  d.event(kFileList, ControlEvent::SelectionChanged);
  EXPECT_EQ(view.texts[kSessionFile], "other.ses");
  EXPECT_EQ(view.texts[kHostName], "test");
  EXPECT_TRUE(view.checks[kMod2 + 2]);
  EXPECT_FALSE(view.checks[kMod2]);
  EXPECT_EQ(host.previews, 1);
  EXPECT_EQ(config::text_of(host.file.profile.session_file), "other.ses");
}

// Covers a width above its range, a height below its range and a height exactly on its upper
// bound.
TEST_F(SessionDialogTest, UserSizesAreCorrectedToTheNearestBound) {
  SessionDialog& d = open();
  choose_model(4);
  EXPECT_TRUE(view.enabled[kUserWidth]);
  EXPECT_EQ(view.texts[kUserWidth], "127");
  view.texts[kUserWidth] = "300";
  d.event(kUserWidth, ControlEvent::FocusLost);
  EXPECT_EQ(view.texts[kUserWidth], "200");
  // The focus returns to the corrected field so that the user sees the new value.
  EXPECT_EQ(view.focused, kUserWidth);
  EXPECT_EQ(host.file.profile.user_columns, 200);
  view.texts[kUserHeight] = "5";
  d.event(kUserHeight, ControlEvent::FocusLost);
  EXPECT_EQ(view.texts[kUserHeight], "20");
  EXPECT_EQ(host.file.profile.user_rows, 20);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text, "Screen size must be 80 to 200 characters wide");
  EXPECT_EQ(ui.messages[0].caption, "Screen Width Error");
  EXPECT_EQ(ui.messages[1].caption, "Screen Height Error");
  // 72 is inside the range, so it is stored and the number of messages stays at two.
  view.texts[kUserHeight] = "72";
  d.event(kUserHeight, ControlEvent::FocusLost);
  EXPECT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(host.file.profile.user_rows, 72);
}

// The ini file separates hosts and aliases by commas, so a comma inside a name would split it in
// two on the next load.
TEST_F(SessionDialogTest, CommasInHostNamesAndAliasesAreRefused) {
  ini.write_string("Pelko", "Hostnames", "prod,");
  SessionDialog& d = open();
  type_host("a,b");
  EXPECT_EQ(view.items[kHostName], (std::vector<std::string>{"prod"}));
  EXPECT_EQ(view.focused, kHostName);
  // The refused text is replaced first; otherwise the alias button would stop at the host name and
  // never ask for the alias.
  view.texts[kHostName] = "prod";
  view.alias_answer = "x,y";
  d.event(kAlias, ControlEvent::Clicked);
  // A refused alias leaves the old address, here the host's own name.
  EXPECT_EQ(d.hosts()[0].ip_name, "prod");
  EXPECT_EQ(ui.messages.size(), 2u);
  d.event(kCancel, ControlEvent::Clicked);
  EXPECT_EQ(view.result, std::optional<bool>(false));
  EXPECT_EQ(ini_key("Hostnames"), "prod,");
}

}  // namespace
}  // namespace pelko::dialogs
