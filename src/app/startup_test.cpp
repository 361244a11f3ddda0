/*
 * Checks the start-up decisions directly and the full start-up sequence through a fake frame. The
 * direct tests pass values to the free functions and to the session list's helpers and compare
 * what comes back. The sequence tests write real session files into a temporary directory, set
 * FakeFrame's switches, call run() and then look at the recorded steps, the loaded profile and the
 * messages shown. Window positions serve as markers: each file gets its own window_left, so the
 * value in the profile tells which file was loaded.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/session_list.h"
#include "config/ini_file.h"
#include "platform/testing/recording_ui.h"
#include "platform/testing/temp_dir.h"

namespace pelko::app {
namespace {

namespace fs = std::filesystem;
using platform::testing::RecordingUi;

// The extension depends on the dot alone: "work" has none and gains ".ses", while "work.v2" has
// one and stays as it is. The same rule applies to the last session's name.
TEST(SessionFileChoice, CommandLineFirstThenLastSessionWithSesAdded) {
  EXPECT_EQ(choose_session_file("work", "other.ses").name, "work.ses");
  EXPECT_TRUE(choose_session_file("work", "other.ses").from_command_line);
  EXPECT_EQ(choose_session_file("work.v2", "").name, "work.v2");
  EXPECT_EQ(choose_session_file("", "other").name, "other.ses");
  EXPECT_FALSE(choose_session_file("", "other").from_command_line);
}

TEST(SessionLetters, LowestFreeIndexAmongRunningSessions) {
  EXPECT_EQ(lowest_free_session_index({}), 0);
  EXPECT_EQ(lowest_free_session_index({0, 2}), 1);
  // The repeated 0 fills one slot, so 0, 1 and 2 are used and 3 is the answer. Counting the
  // entries would give 4.
  EXPECT_EQ(lowest_free_session_index({1, 0, 0, 2}), 3);
  EXPECT_EQ(lowest_free_session_index({-4, 99, 0}), 1);  // damaged longs do not take a letter
  std::vector<int> all;
  for (int i = 0; i < 26; ++i) all.push_back(i);
  EXPECT_EQ(lowest_free_session_index(all), -1);
  EXPECT_EQ(session_letter(0), 'A');
  EXPECT_EQ(session_letter(25), 'Z');
}

// Each variation changes one value of a matching set, so a failure points at the value
// responsible. Index and window state share one long: with state 2 the index still reads as 1, but
// the session no longer counts as sharing the file. Without the tag neither question gets a
// positive answer.
TEST(SessionLongs, TagIndexAndSharedFile) {
  const config::SessionIdentity own = config::session_identity("work.ses");
  SessionLongs other{kSessionTag, index_and_state(1, 0), own.first, own.second};
  EXPECT_EQ(session_index_of(other), 1);
  EXPECT_TRUE(shares_session_file(other, own));
  SessionLongs maximized = other;
  maximized.index_and_state = index_and_state(1, 2);
  EXPECT_EQ(session_index_of(maximized), 1);
  EXPECT_FALSE(shares_session_file(maximized, own));
  SessionLongs untagged = other;
  untagged.tag = 0;
  EXPECT_EQ(session_index_of(untagged), std::nullopt);
  EXPECT_FALSE(shares_session_file(untagged, own));
  SessionLongs unassigned = other;
  unassigned.index_and_state = kNoSessionIndex;
  EXPECT_EQ(session_index_of(unassigned), std::nullopt);
  // The tag, index and state still match here; a name differing in one letter is enough to give
  // another identity.
  EXPECT_FALSE(shares_session_file(other, config::session_identity("worx.ses")));
  EXPECT_EQ(cascade_position(kCascadeOrigin, 2), (Point{64, 64}));
  using keyboard::code_of;
  using keyboard::Oper;
  EXPECT_EQ(session_command_for(code_of(Oper::ExitAll)), SessionCommand::ExitAll);
  EXPECT_EQ(session_command_for(code_of(Oper::CascadeFromHere)), SessionCommand::CascadeFromHere);
  // An operator code that is not a session command gives no value, which lets the caller tell it
  // apart.
  EXPECT_EQ(session_command_for(code_of(Oper::ToolBarOnOff)), std::nullopt);
}

// The first command line names both a URL and a host, so it shows that the URL wins. With neither,
// the action stays SessionChange, and the session file is cleared unless the command line chose
// it.
TEST(FirstPaint, UrlThenHostThenSessionChange) {
  auto url = first_paint_action(parse_command_line("TN3270://host:99/ /H other"), false);
  EXPECT_EQ(url.kind, FirstPaintAction::Kind::ConnectToHost);
  EXPECT_EQ(url.host, "host:99");
  EXPECT_TRUE(url.also_last_host);
  // The last character goes whatever it is.
  EXPECT_EQ(first_paint_action(parse_command_line("TN3270://hostx"), false).host, "host");
  auto secure = first_paint_action(parse_command_line("tn3270s://host.example:2992/"), false);
  EXPECT_EQ(secure.kind, FirstPaintAction::Kind::ConnectToHost);
  EXPECT_EQ(secure.host, "L:host.example:2992");
  auto host = first_paint_action(parse_command_line("/H other"), false);
  EXPECT_EQ(host.host, "other");
  EXPECT_TRUE(host.also_last_host);
  auto change = first_paint_action(parse_command_line("work"), true);
  EXPECT_EQ(change.kind, FirstPaintAction::Kind::SessionChange);
  EXPECT_FALSE(change.clear_session_file);
  EXPECT_TRUE(first_paint_action(parse_command_line(""), false).clear_session_file);
}

// Starts from an untouched table, where the answer is false, and then sets one word at a time. The
// match needs the right kind, the right code, the right key position and the Shift state together.
TEST(AltKey, OnlyAShiftStateNoFunctionOpensTheMenuToo) {
  keyboard::KeyboardTable table;
  EXPECT_FALSE(alt_key_opens_menu_too(table, false));
  auto& left = table.entries[kLeftAltPosition];
  left[1] = keyboard::KeyWord::make(keyboard::Edit::NoFunction, true);
  left[1].flags |= 0x40;  // the repeat bit does not matter
  EXPECT_TRUE(alt_key_opens_menu_too(table, false));
  // Only the left key's entry has been set so far, so this proves that the two Alt keys are looked
  // up separately.
  EXPECT_FALSE(alt_key_opens_menu_too(table, true));
  // The same code of another kind.
  table.entries[kRightAltPosition][1] = keyboard::KeyWord::make(
      keyboard::KeyKind::Oper, keyboard::code_of(keyboard::Edit::NoFunction));
  EXPECT_FALSE(alt_key_opens_menu_too(table, true));
  // Moves the matching word to state 0 and puts another function in state 1, so reading the wrong
  // state would give true.
  left[0] = left[1];
  left[1] = keyboard::KeyWord::make(keyboard::Edit::NewLine);
  EXPECT_FALSE(alt_key_opens_menu_too(table, false));  // the normal state's word is not asked
}

// The counter runs 1, 2, 3, 0, and the letter shows on 2 and 3 and is blank on 0 and 1. Eight
// ticks make two full rounds, hence two zero ticks.
TEST(FrameTicker, MacroLetterBlinksAndTickZeroComesEveryFourth) {
  FrameTicker ticker;
  std::string letters;
  int zero_ticks = 0;
  for (int i = 0; i < 8; ++i) {
    const auto duties = ticker.tick(MacroActivity::Recording);
    EXPECT_TRUE(duties.redraw_status);
    letters += ticker.macro_indicator();
    zero_ticks += duties.tick_zero ? 1 : 0;
  }
  EXPECT_EQ(letters, " RR  RR ");  // ticks 1 2 3 0 1 2 3 0
  EXPECT_EQ(zero_ticks, 2);
  // The counter stands at 0 after the loop, so two ticks bring it to 2, where the letter is
  // visible. The Waiting tick below makes it 3, which is still a visible phase.
  ticker.tick(MacroActivity::Paused);
  ticker.tick(MacroActivity::Paused);
  EXPECT_EQ(ticker.macro_indicator(), 'X');
  ticker.tick(MacroActivity::Waiting);
  EXPECT_EQ(ticker.macro_indicator(), 'P');
  EXPECT_FALSE(ticker.tick(MacroActivity::None).redraw_status);
}

// The macro is offered before the question, even though asking is on, and no message appears. The
// later calls repeat the close with the macro already played or with none set.
TEST(Closing, ShutdownMacroFirstThenTheQuestion) {
  RecordingUi ui;
  auto played = decide_close("down.mac", "", true, 1, ui);
  EXPECT_EQ(played.kind, CloseDecision::Kind::PlayShutdownMacro);
  EXPECT_EQ(played.macro, "down.mac");
  EXPECT_TRUE(ui.messages.empty());
  // The macro closed the window again: now the question.
  ui.answer = platform::MessageAnswer::Cancel;
  EXPECT_EQ(decide_close("down.mac", "down.mac", true, 1, ui).kind, CloseDecision::Kind::Keep);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Ok to close session B ?");
  EXPECT_EQ(ui.messages[0].caption, "Pelko");
  EXPECT_EQ(ui.messages[0].buttons, platform::MessageButtons::OkCancel);
  EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Question);
  ui.answer = platform::MessageAnswer::Ok;
  EXPECT_EQ(decide_close("", "", true, 1, ui).kind, CloseDecision::Kind::Destroy);
  EXPECT_EQ(decide_close("", "", false, 1, ui).kind, CloseDecision::Kind::Destroy);
  // Two questions in total: the one answered with Cancel and the one answered with Ok. The macro
  // call and the call with asking off added none.
  EXPECT_EQ(ui.messages.size(), 2u);
}

// The front end's side of start-up, recording the order of the steps.
class FakeFrame : public StartupFrame {
 public:
  // Names in call order. The tests compare the whole list or its last entry, so each logged step
  // must appear once per call.
  std::vector<std::string> steps;
  bool key_list_ok = true;
  bool tables_ok = true;
  bool keyboard_ok = true;
  // Returned as the claimed session index; -1 stands for all letters being in use.
  int free_index = 0;
  int shared = 0;
  std::vector<std::string> existing;
  int copy_count = 0;
  std::size_t copy_bytes = 0;

  // Not logged, so the checks for the event macro files do not appear in the expected step lists.
  bool program_file_exists(std::string_view name) override {
    return std::find(existing.begin(), existing.end(), name) != existing.end();
  }
  bool load_key_list() override { return log("key list", key_list_ok); }
  void create_interface_fonts() override { log("interface fonts"); }
  void add_program_fonts() override { log("program fonts"); }
  void create_child_windows() override { log("children"); }
  void apply_profile() override { log("apply"); }
  bool load_country_tables() override { return log("country", tables_ok); }
  void start_frame_timer() override { log("timer"); }
  bool load_keyboard_toolbar_keypad() override { return log("keyboard", keyboard_ok); }
  void create_terminal_fonts() override { log("terminal fonts"); }
  void build_menus() override { log("menus"); }
  void allocate_copy_buffers(int count, std::size_t bytes) override {
    // The step list holds names without arguments, so the two values are kept apart for the test
    // to compare.
    copy_count = count;
    copy_bytes = bytes;
    log("copy buffers");
  }
  int take_session_index(int) override {
    log("letter");
    return free_index;
  }
  void notify_sessions() override { log("notify"); }
  void hide_toolbar() override { log("hide toolbar"); }
  void add_bar_items_to_system_menu() override { log("system menu"); }
  void set_class_icon(int) override { log("icon"); }
  void create_palette() override { log("palette"); }
  int shared_file_count() override {
    log("shared");
    return shared;
  }
  void set_title() override { log("title"); }
  void place_window(const config::SessionProfile&) override { log("place"); }
  void open_keypad() override { log("keypad"); }

 private:
  // Records the step before returning its outcome, so a failing step is still the last entry in
  // the list. Steps that cannot fail ignore the return value.
  bool log(const char* step, bool ok = true) {
    steps.emplace_back(step);
    return ok;
  }
};

// Gives each test its own directory, settings and frame. Within one test these objects live on
// across several run() calls, so a test that runs twice has to reset the frame itself.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(dir_);  // session files are named relative to the program directory
  }
  // Runs before the members are destroyed, so the process has left the temporary directory by the
  // time temp_ goes away.
  void TearDown() override { fs::current_path(old_); }
  // Saves a default profile under the given name with a recognizable left position. The null store
  // keeps this save away from `ini`, so the ini entries are those the test writes itself.
  void write_session(const std::string& name, int left) {
    platform::NullIniStore none;
    config::SessionFile out(ui, none, window);
    config::set_text(out.profile.session_file, name);
    out.profile.window_left = static_cast<std::int16_t>(left);
    // A fatal assertion in a helper ends the helper, not the test calling it, so the test would
    // carry on after a failed save.
    ASSERT_TRUE(out.save(config::SaveMode::Always, true, {}));
  }
  StartupResult run(const std::string& command_line) {
    // Stored in a member because StartupContext holds the command line by reference.
    line = parse_command_line(command_line);
    return run_startup({ui, ini, file, settings, line}, frame);
  }

  // Declaration order matters in this block: dir_ is initialized from temp_, and file from ui, ini
  // and window, so each must come after what it uses.
  const platform::testing::TempDir temp_{"pelko-startup"};
  const fs::path dir_ = temp_.path();
  fs::path old_;
  RecordingUi ui;
  platform::NullSessionWindow window;
  config::IniFileStore ini{"pelko.ini"};
  config::SessionFile file{ui, ini, window};
  config::ProgramSettings settings;
  CommandLine line;
  FakeFrame frame;
};

// "work" resolves to work.ses with left 100; a 5 would mean that the standard file had been loaded
// instead.
TEST_F(StartupTest, StepsRunInOrderAndTheCommandLineFileIsLoaded) {
  write_session("work.ses", 100);
  write_session("standard.ses", 5);
  frame.existing = {"locked.ext"};
  const auto result = run("-s work");
  EXPECT_EQ(result.kind, StartupResult::Kind::Running);
  EXPECT_TRUE(result.session_file_from_command_line);
  EXPECT_EQ(file.profile.window_left, 100);
  EXPECT_EQ(result.event_macros, (EventMacroSwitches{false, false, true}));
  // No toolbar or keypad step appears because the default profile asks for neither. The program
  // fonts step does, since the ini does not say that the fonts are already loaded.
  const std::vector<std::string> expected = {
      "key list", "interface fonts", "program fonts", "children", "apply", "country", "timer",
      "keyboard", "terminal fonts", "menus", "copy buffers", "letter", "notify", "system menu",
      "icon", "palette", "shared", "title", "place"};
  EXPECT_EQ(frame.steps, expected);
  EXPECT_EQ(frame.copy_count, file.profile.number_of_copy_buffers + 1);
  EXPECT_EQ(frame.copy_bytes, 64u * 1000u + 8u);
}

// The ini names a file that was never written. The first load fails with its message, the second
// finds standard.ses, and the profile ends up with that name and its left position 7.
TEST_F(StartupTest, MissingLastSessionFallsBackToStandard) {
  write_session("standard.ses", 7);
  ASSERT_TRUE(ini.write_string("Pelko", "LastSession", "gone.ses"));
  const auto result = run("");
  EXPECT_EQ(result.kind, StartupResult::Kind::Running);
  EXPECT_FALSE(result.session_file_from_command_line);
  EXPECT_EQ(file.profile.window_left, 7);
  EXPECT_EQ(config::text_of(file.profile.session_file), "standard.ses");
  EXPECT_EQ(ui.messages.size(), 1u);  // the load's own message for the missing file
}

// One bad option discards the valid file name beside it: the position is 2 from last.ses, not 1
// from work.ses.
TEST_F(StartupTest, AnInvalidOptionStartsWithLastSession) {
  write_session("work.ses", 1);
  write_session("last.ses", 2);
  ASSERT_TRUE(ini.write_string("Pelko", "LastSession", "last.ses"));
  EXPECT_EQ(run("work /q").kind, StartupResult::Kind::Running);
  EXPECT_EQ(file.profile.window_left, 2);
}

TEST_F(StartupTest, NoSessionFileAtAllQuitsWithEight) {
  const auto result = run("");
  EXPECT_EQ(result.kind, StartupResult::Kind::Quit);
  EXPECT_EQ(result.exit_code, 8);
  // The session file is loaded after the child windows exist and before the profile is applied, so
  // this is the last step reached.
  EXPECT_EQ(frame.steps.back(), "children");
}

// The key list fails before any session file is read, but the other two failures lie behind the
// load, which is why standard.ses must exist. Assigning a new FakeFrame clears both the steps and
// the previous switch.
TEST_F(StartupTest, FatalStepsStopTheRest) {
  write_session("standard.ses", 0);
  frame.key_list_ok = false;
  EXPECT_EQ(run("").kind, StartupResult::Kind::Fatal);
  EXPECT_EQ(frame.steps, std::vector<std::string>{"key list"});
  frame = FakeFrame{};
  frame.tables_ok = false;
  EXPECT_EQ(run("").kind, StartupResult::Kind::Fatal);
  EXPECT_EQ(frame.steps.back(), "country");
  frame = FakeFrame{};
  frame.keyboard_ok = false;
  EXPECT_EQ(run("").kind, StartupResult::Kind::Fatal);
  EXPECT_EQ(frame.steps.back(), "keyboard");
}

// The session file loads, so start-up gets as far as claiming a letter and the single message
// comes from there. Exit code 0 separates this end from the 8 of a missing session file.
TEST_F(StartupTest, AllLettersTakenShowsTheMessageAndQuitsWithZero) {
  write_session("standard.ses", 0);
  frame.free_index = -1;
  const auto result = run("");
  EXPECT_EQ(result.kind, StartupResult::Kind::Quit);
  EXPECT_EQ(result.exit_code, 0);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, kTooManySessionsText);
  EXPECT_EQ(ui.messages[0].caption, "Pelko Error");
  EXPECT_EQ(frame.steps.back(), "letter");
}

// The move adds 22 to 100, giving 122. Had the standard file been loaded, the result would be 22.
TEST_F(StartupTest, SecondWindowOnTheSameFileMovesAndSavesTheMove) {
  write_session("standard.ses", 0);
  write_session("work.ses", 100);
  frame.shared = 1;
  ASSERT_EQ(run("work").kind, StartupResult::Kind::Running);
  EXPECT_EQ(file.profile.window_left, 122);
  // A second SessionFile reads the file again, which proves that the move reached the disk and not
  // just the profile in memory.
  config::SessionFile reread(ui, ini, window);
  config::set_text(reread.profile.session_file, "work.ses");
  ASSERT_TRUE(reread.load());
  EXPECT_EQ(reread.profile.window_left, 122);
  EXPECT_EQ(reread.profile.window_top, file.profile.window_top);
}

// Turns each optional step the other way from the default run: menus and program fonts drop out,
// and the toolbar is hidden. The keypad is opened after the window is placed, so it is the last
// step.
TEST_F(StartupTest, ProfileSwitchesHideBarsAndOpenTheKeypad) {
  platform::NullIniStore none;
  config::SessionFile custom(ui, none, window);
  config::set_text(custom.profile.session_file, "standard.ses");
  custom.profile.menu_bar_hidden = 1;
  custom.profile.tool_bar_hidden = 1;
  custom.profile.keypad_shown = 1;
  ASSERT_TRUE(custom.save(config::SaveMode::Always, true, {}));
  ASSERT_TRUE(ini.write_string("Pelko", "FontAlreadyLoaded", "1"));
  ASSERT_EQ(run("").kind, StartupResult::Kind::Running);
  const auto has = [&](const char* step) {
    return std::find(frame.steps.begin(), frame.steps.end(), step) != frame.steps.end();
  };
  EXPECT_FALSE(has("menus"));
  EXPECT_FALSE(has("program fonts"));
  EXPECT_TRUE(has("hide toolbar"));
  EXPECT_EQ(frame.steps.back(), "keypad");
}

}  // namespace
}  // namespace pelko::app
