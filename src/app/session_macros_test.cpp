// The macro engine through the session frame, as both front ends run it: macros start by name,
// run in the frame's thread, wait on the frame tick's timer (a clock the test moves) and on the
// host restoring the keyboard, and record what the keyboard did.
#include "app/session_macros.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/session_frame.h"
#include "app/testing/quiet_frame_host.h"
#include "config/ini_file.h"
#include "net/testing/connection_fixture.h"
#include "platform/testing/recording_ui.h"
#include "platform/testing/temp_dir.h"

namespace pelko::app {
namespace {

using net::testing::ByteVector;
using net::testing::framed;
namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class QuietHost final : public testing::QuietFrameHost {
 public:
  void close_main_window() override { ++closes; }
  platform::Clipboard* clipboard() override { return &clipboard_; }
  int closes = 0;
  platform::ProcessClipboard clipboard_;
};

class RecordingDesktop final : public platform::MacroDesktop {
 public:
  struct Box {
    std::string text;
    std::string title;
    unsigned style;
  };
  int message_box(std::string_view text, std::string_view title, unsigned style) override {
    boxes.push_back({std::string(text), std::string(title), style});
    if (during_box) {
      auto f = std::move(during_box);
      during_box = nullptr;
      f();
    }
    return answer;
  }
  std::optional<std::string> edit_box(const platform::EditBoxRequest& request) override {
    edits.push_back(request);
    return edit_answer;
  }
  int run_program(std::string_view command) override {
    programs.emplace_back(command);
    return 0;
  }
  bool take_break_key() override { return --break_after == 0; }
  std::vector<Box> boxes;
  std::vector<platform::EditBoxRequest> edits;
  std::vector<std::string> programs;
  std::function<void()> during_box;
  int answer = 1;
  std::optional<std::string> edit_answer = "typed";
  int break_after = -1;
};

class SessionMacrosTest : public ::testing::Test {
 protected:
  SessionMacrosTest() {
    FramePlatform platform{ui, clock, socket, ini, host, directory, nullptr};
    platform.macro_desktop = &desktop;
    frame = std::make_unique<SessionFrame>(platform);
  }
  ~SessionMacrosTest() override { frame.reset(); }
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(
        frame->open_session_file((fs::path(PELKO_DIST_DIR) / "standard.ses").string(), error))
        << error;
    config::set_text(frame->profile().host_name, "10.0.0.1");
    frame->apply_profile();
    frame->session().connection.connect_session(net::ConnectReason::Interactive);
    frame->session().connection.connect_completed(0);
    feed(net::testing::plain_negotiation());
    feed(framed(kUnlockingScreen));
  }
  // As the front ends deliver socket data: the records, then the work they posted.
  void feed(const ByteVector& bytes) {
    socket.inbound.push_back(bytes);
    frame->session().connection.readable();
    frame->run_posted_work();
  }
  void write(std::string_view name, std::string_view text) {
    std::ofstream(directory / name, std::ios::binary) << text;
  }
  SessionMacros& engine() { return frame->macro_engine(); }
  // Runs a macro text from a file and gives the engine.
  SessionMacros& play(std::string_view text) {
    write("t.mac", text);
    engine().play("t");
    return engine();
  }
  void advance(std::uint32_t ms) {
    clock.now += ms;
    frame->frame_tick();
  }
  std::string text_of(std::string_view name) {
    auto& v = frame->macro_variables();
    const auto l = v.lookup(name);
    if (l.error != macro::MacroError::None) return "<none>";
    const macro::Value& value = v.read(l.index);
    return value.type == macro::ValueType::Text ? std::string(value.view())
                                                : std::to_string(value.number);
  }
  std::string last_box_text() const {
    return desktop.boxes.empty() ? "<no box>" : desktop.boxes.back().text;
  }

 public:
  // Erase/Write, keyboard restored, "READY" in a protected field on row 2, then an unprotected
  // field.
  static inline const ByteVector kUnlockingScreen = {0xF5, 0xC2, 0x11, 0xC1, 0x50, 0x1D, 0x60, 0xD9,
                                                     0xC5, 0xC1, 0xC4, 0xE8, 0x1D, 0x40, 0x13};

 protected:
  const platform::testing::TempDir temp{"pelko-macros"};
  const fs::path directory = temp.path();
  platform::testing::RecordingUi ui;
  platform::ManualClock clock;
  net::testing::FakeSocket socket;
  config::MemoryIniStore ini;
  QuietHost host;
  RecordingDesktop desktop;
  std::unique_ptr<SessionFrame> frame;
};

TEST_F(SessionMacrosTest, WaitForTimeRunsOnWhenTheTimerFiresAndLeavesNoTimerBehind) {
  play("a = 1\r\nWait(2)\r\na = 2\r\nShortWait(50)\r\na = 3\r\n");
  EXPECT_EQ(text_of("a"), "1");
  EXPECT_EQ(engine().state(), MacroRunState::WaitingForTime);
  advance(1999);
  EXPECT_EQ(text_of("a"), "1");
  advance(1);
  EXPECT_EQ(text_of("a"), "2");
  advance(499);
  EXPECT_EQ(text_of("a"), "2");
  advance(1);
  EXPECT_EQ(text_of("a"), "3");
  EXPECT_EQ(engine().state(), MacroRunState::Idle);
  EXPECT_TRUE(desktop.boxes.empty()) << last_box_text();

  // A condition already true stops the timer; the end of the macro leaves nothing to fire.
  play("Wait(1)\r\n");
  engine().stop();
  play("b = 1\r\nWait(3, b = 1)\r\nb = 2\r\n");
  EXPECT_EQ(text_of("b"), "2");
  advance(5000);
  EXPECT_TRUE(desktop.boxes.empty()) << last_box_text();
}

TEST_F(SessionMacrosTest, WaitForAConditionResumesWhenTheHostRestoresTheKeyboardOrTimesOut) {
  play("Key(\"Enter\")\r\nWait(10, Status = \"Unlocked\")\r\ndone = 1\r\n");
  EXPECT_EQ(engine().state(), MacroRunState::WaitingForCondition);
  EXPECT_EQ(text_of("done"), "<none>");
  ASSERT_FALSE(socket.sent.empty()) << "Enter went to the host";
  advance(5000);
  feed(framed(kUnlockingScreen));
  EXPECT_EQ(text_of("done"), "1");
  EXPECT_EQ(engine().state(), MacroRunState::Idle);

  play("Key(\"Enter\")\r\nWait(10, Status = \"Unlocked\")\r\ndone = 2\r\n");
  advance(9999);
  EXPECT_TRUE(desktop.boxes.empty());
  advance(1);
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].title, "Macro Error in t");
  EXPECT_EQ(desktop.boxes[0].text,
            "Macro error at line 2, near column 1\r\nWait(10, Status = \"Unlocked\")\r\n"
            "Error 31 - Timeout while waiting for condition to be true");
  EXPECT_EQ(engine().state(), MacroRunState::Idle);
  EXPECT_EQ(text_of("done"), "1");
}

TEST_F(SessionMacrosTest, RunPlaysAChildAndTheCallerGoesOnAfterIt) {
  write("child.mac", "c = 5\r\n");
  play("Run(\"child.xyz\")\r\nd = c + 1\r\nRun(\"nochild\")\r\ne = 1\r\n");
  EXPECT_EQ(text_of("d"), "6");
  EXPECT_EQ(text_of("e"), "1") << "a missing child leaves the caller running";
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Macro file \"nochild.mac\" not found");
  EXPECT_EQ(ui.messages[0].caption, "File Error");

  // A child that waits keeps the chain; an error in a child ends the caller too.
  write("waiter.mac", "Wait(1)\r\nw = 1\r\n");
  play("Run(\"waiter\")\r\nw = w + 1\r\n");
  EXPECT_EQ(engine().chain_depth(), 2u);
  advance(1000);
  EXPECT_EQ(text_of("w"), "2");
  write("bad.mac", "x = 1\r\nx = (1 + 2\r\n");
  play("Run(\"bad\")\r\nafter = 1\r\n");
  EXPECT_EQ(text_of("after"), "<none>");
  ASSERT_FALSE(desktop.boxes.empty());
  EXPECT_EQ(desktop.boxes.back().title, "Macro Error in bad");
  EXPECT_NE(desktop.boxes.back().text.find("line 2"), std::string::npos);
  EXPECT_EQ(engine().state(), MacroRunState::Idle);
  EXPECT_EQ(engine().chain_depth(), 0u);
}

TEST_F(SessionMacrosTest, NamesAndMissingFiles) {
  write("test.mac", "which = \"mac\"\r\n");
  write("test.txt", "which = \"txt\"\r\n");
  engine().play("test");
  EXPECT_EQ(text_of("which"), "mac");
  engine().play("test.txt");
  EXPECT_EQ(text_of("which"), "txt");
  // Thirteen characters with the extension: refused, never cut to another file's name.
  write("abcdefghi.mac", "long = 1\r\n");
  engine().play("abcdefghi");
  EXPECT_EQ(text_of("long"), "<none>");
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().caption, "File Error");
  engine().play("absent");
  EXPECT_EQ(ui.messages.back().text, "Macro file \"absent.mac\" not found");
  // Run's own limit: more than 8 characters is error 1.
  play("Run(\"abcdefghi\")\r\n");
  EXPECT_NE(last_box_text().find("Error 1 - Keyword or Variable name is too long"),
            std::string::npos);
}

// A macro started while another waits ends the waiting one first.
TEST_F(SessionMacrosTest, PlayingWhileAMacroWaitsEndsIt) {
  write("other.mac", "other = 1\r\n");
  play("Wait(5)\r\nfirst = 1\r\n");
  engine().play("other");
  EXPECT_EQ(text_of("other"), "1");
  advance(6000);
  EXPECT_EQ(text_of("first"), "<none>");
  EXPECT_EQ(engine().state(), MacroRunState::Idle);
}

TEST_F(SessionMacrosTest, BreakStopsALoopingMacroWithItsMessage) {
  desktop.break_after = 1000;
  play("n = 0\r\nWhile 1\r\n n = n + 1\r\nEndWhile\r\n");
  EXPECT_EQ(engine().state(), MacroRunState::Idle);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().text, "Macro stopped by Break key");
  EXPECT_EQ(ui.messages.back().caption, "Macro Stopped");
  EXPECT_GT(std::stoi(text_of("n")), 100);
}

// A stop (or another macro, or a close) asked for while a macro's dialog is open waits until the
// statement has returned; the macro is not freed under it.
TEST_F(SessionMacrosTest, AStopDuringAMacroDialogWaitsForTheStatement) {
  desktop.during_box = [&] { engine().stop(); };
  play("MessageBox(\"one\")\r\nafter = 1\r\n");
  EXPECT_EQ(text_of("after"), "<none>");
  EXPECT_EQ(engine().state(), MacroRunState::Idle);

  write("other.mac", "other = 1\r\n");
  desktop.during_box = [&] { engine().play("other"); };
  play("MessageBox(\"two\")\r\nafter = 2\r\n");
  EXPECT_EQ(text_of("after"), "<none>");
  EXPECT_EQ(text_of("other"), "1");

  desktop.during_box = [&] { EXPECT_TRUE(engine().defer_close()); };
  play("MessageBox(\"three\")\r\nafter = 3\r\n");
  EXPECT_EQ(host.closes, 1);
  EXPECT_FALSE(engine().defer_close()) << "nothing runs now";
}

TEST_F(SessionMacrosTest, RecordingATypedSessionGivesTheMacroText) {
  engine().record("rec", "My logon");
  EXPECT_EQ(engine().state(), MacroRunState::Recording);
  frame->frame_tick();
  frame->frame_tick();
  EXPECT_EQ(frame->ticker().macro_indicator(), 'R');
  auto& keyboard = frame->keyboard();
  using keyboard::KeyKind;
  using keyboard::KeyWord;
  for (const char c : std::string("abc")) {
    keyboard.run(KeyWord::make(KeyKind::Char, static_cast<std::uint8_t>(c)));
  }
  keyboard.run(KeyWord::make(keyboard::Action::Enter));
  feed(framed(kUnlockingScreen));
  keyboard.run(KeyWord::make(keyboard::Action::PF3));
  feed(framed(kUnlockingScreen));
  keyboard.run(KeyWord::make(KeyKind::Char, '"'));
  keyboard.run(KeyWord::make(keyboard::Oper::MacroStop));
  EXPECT_EQ(engine().state(), MacroRunState::Idle);
  const std::string text = slurp(directory / "rec.mac");
  const std::string stars(57, '*');
  ASSERT_GT(text.size(), 200u);
  EXPECT_EQ(text.substr(0, 59 + 12), stars + "\r\n* My logon\r\n");
  EXPECT_NE(text.find("\r\n* Pelko macro generated on "), std::string::npos);
  const std::string body = stars + "\r\n\r\nWait(20,Status=\"Unlocked\")\r\n";
  const auto at = text.find(body, 60);
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.substr(at + body.size()),
            "Type(\"abc\")\r\nKey(\"Enter\")\r\nWait(20,Status=\"Unlocked\")\r\nKey(\"PF3\")\r\n"
            "Wait(20,Status=\"Unlocked\")\r\nType(\"\"\"\")\r\n");
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().text, "Macro saved as rec.mac, containing 11 statements");
  EXPECT_EQ(ui.messages.back().caption, "Macro Recorded");

  // Played back, the recording types the same.
  feed(framed(kUnlockingScreen));
  socket.sent.clear();
  engine().play("rec");
  EXPECT_EQ(engine().state(), MacroRunState::WaitingForCondition);
}

// A selection box drawn with the mouse while recording is written as its two corners.
TEST_F(SessionMacrosTest, RecordingASelectionBoxWritesItsCorners) {
  engine().record("sel");
  const keyboard::KeyboardState state{};
  frame->mouse_left_down({1, 2}, state);
  for (int c = 3; c <= 10; ++c) frame->mouse_move({3, c});
  frame->mouse_left_up();
  engine().stop();
  const std::string text = slurp(directory / "sel.mac");
  EXPECT_NE(text.find("Key(\"SelectLocation1\",2,3)\r\nKey(\"SelectLocation2\",4,11)\r\n"),
            std::string::npos)
      << text;
}

TEST_F(SessionMacrosTest, TypedTextIsWrittenOutAfterEightyCharacters) {
  engine().record("long");
  for (int i = 0; i < 85; ++i) {
    frame->keyboard().run(keyboard::KeyWord::make(keyboard::KeyKind::Char, 'x'));
  }
  engine().stop();
  const std::string text = slurp(directory / "long.mac");
  EXPECT_NE(text.find("Type(\"" + std::string(81, 'x') + "\")\r\nType(\"xxxx\")\r\n"),
            std::string::npos)
      << text;
}

TEST_F(SessionMacrosTest, ARecordingThatFillsItsBlockStopsAndIsSaved) {
  engine().record("full");
  for (int i = 0; i < 20000 && engine().state() == MacroRunState::Recording; ++i) {
    frame->keyboard().run(keyboard::KeyWord::make(keyboard::Edit::Home));
  }
  EXPECT_EQ(engine().state(), MacroRunState::Idle);
  const auto size = fs::file_size(directory / "full.mac");
  EXPECT_LE(size, kRecordingLimit);
  EXPECT_GT(size, kRecordingLimit - 20);
  ASSERT_GE(ui.messages.size(), 2u);
  EXPECT_NE(ui.messages[ui.messages.size() - 2].text.find("64 KB"), std::string::npos);
  EXPECT_EQ(ui.messages.back().caption, "Macro Recorded");
}

struct FunctionCase {
  std::string macro;
  const char* variable;
  const char* value;  // the variable's value, or the error line of the report
};

TEST_F(SessionMacrosTest, SessionFunctions) {
  desktop.answer = 6;
  for (const FunctionCase& c : std::initializer_list<FunctionCase>{
           {"r = Screen(2, 2, 5)", "r", "READY"},
           {"r = Screen(2, 1, 3)", "r", " RE"},
           {"r = Len(Screen(1, 1))", "r", "80"},
           {"r = Screen(0, 1)", "r", ""},
           {"r = OnScreen(\"ready\")\r\nt = Str(OnScreenRow) + \",\" + Str(OnScreenCol)", "t",
            "2,2"},
           {"r = OnScreen(\"ready\", 2, 2)", "r", "1"},
           {"r = OnScreen(\"ready\", 2, 3)", "r", "0"},
           {"r = OnScreen(\"nothing\")", "r", "0"},
           {"r = Attribute(2, 1)", "r", "96"},
           {"r = Attribute(2, 2)", "r", "0"},
           {"r = MessageBox(\"Go on?\", \"Question\", 2, 4)", "r", "6"},
           {"r = EditBox(\"Name?\", \"Title\", 20)", "r", "typed"},
           {"r = PutIni(\"k\", 42)\r\ns = GetIni(\"k\")", "s", "42"},
           {"r = GetOption(\"general\", \"showtooltips\")\r\nSetOption(\"GENERAL\", "
            "\"SHOWTOOLTIPS\", 0)\r\ns = GetOption(\"GENERAL\", \"SHOWTOOLTIPS\")",
            "s", "0"},
           {"SetOption(\"GENERAL\", \"SHOWTOOLTIPS\", 2)", "",
            "Error 61 - Invalid Parameter Value"},
           {"SetOption(\"NOSUCH\", \"SHOWTOOLTIPS\", 1)", "", "Error 6 - Unknown keyword seen"},
           {"SetOption(\"GENERAL\", \"SHOWTOOLTIPS\", \"1\")", "",
            "Error 17 - Invalid type of parm for function"},
           {"Session(\"[\")", "", "Error 34 - NextSession parm invalid"},
           {"Key(\"xyz\")", "", "Error 30 - Invalid Key Function"},
           {"Key(\"SelectField\", 1)", "",
            "Error 33 - Cursor move key functions need row,col parms"},
           {"DebugWindow(\"BOGUS\")", "", "Error 27 - Invalid DebugWindow parm"},
           {"r = DebugWindow(\"open\")", "r", "0"},
           {"Key(\"Home\")\r\nr = CursorRow", "r", "2"},
           {"Type(\"hi\")\r\nr = Screen(2, 8, 2)", "r", "hi"},
           {"r = WinExec(\"notepad\")", "r", "0"},
       }) {
    SCOPED_TRACE(c.macro);
    feed(framed(kUnlockingScreen));
    desktop.boxes.clear();
    frame->macro_variables().lookup("r");
    play(c.macro + "\r\n");
    EXPECT_EQ(engine().state(), MacroRunState::Idle);
    if (*c.variable != '\0') {
      EXPECT_EQ(text_of(c.variable), c.value);
      if (c.macro.starts_with("r = MessageBox")) {
        ASSERT_EQ(desktop.boxes.size(), 1u);
        EXPECT_EQ(desktop.boxes[0].style, 32u + 4u);
        EXPECT_EQ(desktop.boxes[0].title, "Question");
      } else {
        EXPECT_TRUE(desktop.boxes.empty()) << last_box_text();
      }
    } else {
      EXPECT_NE(last_box_text().find(c.value), std::string::npos) << last_box_text();
    }
  }
  EXPECT_EQ(desktop.programs, std::vector<std::string>{"notepad"});
}

TEST_F(SessionMacrosTest, DebugAndTraceGoToTheDebugWindow) {
  play("Debug(42)\r\nDebug(\"text\")\r\nControl(1)\r\nx = 1\r\n");
  const auto& lines = frame->debug_window().lines();
  ASSERT_EQ(lines.size(), 3u) << lines.back();
  EXPECT_EQ(lines[0], "42");
  EXPECT_EQ(lines[1], "text");
  EXPECT_EQ(lines[2], "x = 1");
}

TEST_F(SessionMacrosTest, CancellingAnEditBoxStopsTheMacro) {
  desktop.edit_answer.reset();
  play("r = EditBox(\"Name?\")\r\nafter = 1\r\n");
  EXPECT_EQ(text_of("after"), "<none>");
  EXPECT_EQ(engine().state(), MacroRunState::Idle);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().text, "Macro stopped by cancelling an EditBox");
  EXPECT_EQ(ui.messages.back().caption, "Macro Stopped");
  ASSERT_EQ(desktop.edits.size(), 1u);
  EXPECT_EQ(desktop.edits[0].title, "Pelko EditBox");
  EXPECT_EQ(desktop.edits[0].max_length, 50);
}

// WinExec and ShellExecute from a macro the host sent ask the user first.
TEST_F(SessionMacrosTest, AMacroFromTheHostAsksBeforeStartingAProgram) {
  // The name the session gives the host's macro is longer than a user's may be.
  write("pko$execA.mac", "r = WinExec(\"calc\")\r\nRun(\"child\")\r\n");
  write("child.mac", "s = WinExec(\"calc2\")\r\n");
  ui.answer = platform::MessageAnswer::No;
  engine().play_from_host((directory / "pko$execA.mac").string());
  EXPECT_TRUE(desktop.programs.empty());
  ASSERT_EQ(ui.messages.size(), 2u) << "the child of a host macro asks too";
  EXPECT_NE(ui.messages[0].text.find("calc"), std::string::npos);
  ui.answer = platform::MessageAnswer::Yes;
  engine().play_from_host((directory / "pko$execA.mac").string());
  EXPECT_EQ(desktop.programs, (std::vector<std::string>{"calc", "calc2"}));
  ui.messages.clear();
  write("own.mac", "r = WinExec(\"calc3\")\r\n");
  engine().play("own");
  EXPECT_TRUE(ui.messages.empty()) << "the user's own macro does not ask";
  EXPECT_EQ(desktop.programs.back(), "calc3");
}

TEST_F(SessionMacrosTest, TheWheelPlaysItsStatement) {
  socket.sent.clear();
  frame->wheel(120);
  ASSERT_FALSE(socket.sent.empty());
  EXPECT_EQ(socket.sent[0][0], 0xF7) << "PF7's AID";
  feed(framed(kUnlockingScreen));
  frame->settings().wheel_down = "wheeled = 8";
  frame->wheel(-120);
  EXPECT_EQ(text_of("wheeled"), "8");
}

TEST_F(SessionMacrosTest, MacroKeysPauseAndResume) {
  play("a = 1\r\nKey(\"MacroPause\")\r\na = 2\r\n");
  EXPECT_EQ(engine().state(), MacroRunState::Paused);
  EXPECT_EQ(text_of("a"), "1");
  frame->keyboard().run(keyboard::KeyWord::make(keyboard::Oper::MacroPause));
  EXPECT_EQ(text_of("a"), "2");
  EXPECT_EQ(engine().state(), MacroRunState::Idle);

  // A wait paused from outside restarts its full time when resumed.
  play("Wait(2)\r\nb = 1\r\n");
  advance(1500);
  engine().pause_or_resume();
  advance(5000);
  EXPECT_EQ(text_of("b"), "<none>");
  engine().pause_or_resume();
  advance(1500);
  EXPECT_EQ(text_of("b"), "<none>");
  advance(500);
  EXPECT_EQ(text_of("b"), "1");
}

// The event macros are the files the start-up found: "locked.ext" hears the key that met the
// locked keyboard and, ending with a non-zero code, drops it; a "protect.ext" made later is not
// played.
TEST(SessionEventMacros, TheFilesFoundAtStartUpPlay) {
  const platform::testing::TempDir temp("pelko-events");
  const fs::path& dir = temp.path();
  for (const char* f : {"key.lst", "country.lst", "standard.key", "standard.ses", "standard.bar",
                        "standard.pad"}) {
    fs::copy_file(fs::path(PELKO_DIST_DIR) / f, dir / f);
  }
  std::ofstream(dir / "locked.ext", std::ios::binary) << "Debug(PassedKey)\r\nExit 1\r\n";
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  {
    platform::testing::RecordingUi ui;
    platform::ManualClock clock;
    net::testing::FakeSocket socket;
    config::MemoryIniStore ini{"[Pelko]\nLastSession=standard.ses\n"};
    QuietHost host;
    RecordingDesktop desktop;
    FramePlatform platform{ui, clock, socket, ini, host, dir, nullptr};
    platform.macro_desktop = &desktop;
    SessionFrame frame(platform);
    ASSERT_EQ(frame.start().kind, StartupResult::Kind::Running);
    std::ofstream(dir / "protect.ext", std::ios::binary) << "Debug(\"protect\")\r\n";
    config::set_text(frame.profile().host_name, "10.0.0.1");
    frame.save_session_file();
    frame.session().connection.connect_session(net::ConnectReason::Interactive);
    frame.session().connection.connect_completed(0);
    auto feed = [&](const ByteVector& bytes) {
      socket.inbound.push_back(bytes);
      frame.session().connection.readable();
      frame.run_posted_work();
    };
    feed(net::testing::plain_negotiation());
    feed(framed(SessionMacrosTest::kUnlockingScreen));
    // Typing into the protected field: no protect.ext, it was not there at start-up.
    ASSERT_EQ(frame.session().screen.status(), screen::Status::Unlocked);
    frame.session().screen.ps.cursor = 81;
    frame.keyboard().run(keyboard::KeyWord::make(keyboard::KeyKind::Char, 'x'));
    EXPECT_TRUE(frame.debug_window().lines().empty()) << frame.debug_window().lines()[0];
    frame.keyboard().run(keyboard::KeyWord::make(keyboard::Edit::Reset, true));
    frame.keyboard().run(keyboard::KeyWord::make(keyboard::Action::Enter));
    ASSERT_NE(frame.session().screen.status(), screen::Status::Unlocked);
    frame.keyboard().run(keyboard::KeyWord::make(keyboard::Action::PF1));
    ASSERT_EQ(frame.debug_window().lines().size(), 1u);
    EXPECT_EQ(frame.debug_window().lines()[0], "A:PF1");
    // Dropped, not queued: the unlocking screen sends nothing more.
    socket.sent.clear();
    feed(framed(SessionMacrosTest::kUnlockingScreen));
    for (const auto& s : socket.sent) EXPECT_NE(s[0], 0xF1) << "PF1 was sent";
  }
  fs::current_path(old);
}

}  // namespace
}  // namespace pelko::app

namespace pelko::app {
namespace {

// The file and clipboard functions, each case a small macro in the test's directory.
TEST_F(SessionMacrosTest, FileAndClipboardFunctions) {
  write("empty.txt", "");
  write("two.txt", "first\r\nlast without end");
  write("long.txt", std::string(300, 'y') + "\r\n");
  for (const FunctionCase& c : std::initializer_list<FunctionCase>{
           {"For i = 1 To 11\r\n h = Open(\"two.txt\", \"input\")\r\nNext i", "",
            "Error 19 - No more available file handles"},
           {"h = Open(\"two.txt\", \"read\")", "", "Error 20 - Invalid open-file action"},
           {"h = Open(\"missing.txt\", \"INPUT\")", "", "Error 21 - File open error"},
           {"h = Open(\"empty.txt\", \"INPUT\")\r\nr = Eof(h)", "r", "1"},
           {"h = Open(\"empty.txt\", \"INPUT\")\r\nr = Get(h)", "", "Error 25 - End of file"},
           {"h = Open(\"two.txt\", \"INPUT\")\r\na = Get(h)\r\nr = Get(h) + \"|\" + Str(Eof(h))",
            "r", "last without end|1"},
           {"h = Open(\"two.txt\", \"INPUT\")\r\na = Get(h)\r\na = Get(h)\r\na = Get(h)", "",
            "Error 25 - End of file"},
           {"h = Open(\"long.txt\", \"INPUT\")\r\nr = Str(Len(Get(h))) + \",\" + Str(Len(Get(h)))",
            "r", "255,45"},
           {"h = Open(\"out.txt\", \"OUTPUT\")\r\nPut(h, \"abc\", \"NOCRLF\")\r\nPut(h, "
            "\"def\")\r\nClose(h)\r\nh = Open(\"out.txt\", \"append\")\r\nPut(h, \"ghi\")\r\n"
            "Close(h)\r\nh = Open(\"out.txt\", \"input\")\r\nr = Get(h) + Get(h)",
            "r", "abcdefghi"},
           {"h = Open(\"out.txt\", \"OUTPUT\")\r\nPut(h, \"abc\", \"CRLF\")", "",
            "Error 20 - Invalid open-file action"},
           {"h = Open(\"out.txt\", \"OUTPUT\")\r\nr = Get(h)", "",
            "Error 58 - Get function cannot be used for file open for output"},
           {"h = Open(\"two.txt\", \"INPUT\")\r\nPut(h, \"x\")", "",
            "Error 59 - Put function cannot be used for file open for input"},
           {"Put(3, \"x\")", "", "Error 22 - File is not open"},
           {"Close(10)", "", "Error 24 - Invalid file handle"},
           {"r = Eof(10)", "r", "1"},
           {"h = Open(\"CLIPBOARD\", \"OUTPUT\")\r\nr = Put(h, \"z\")\r\n"
            "For i = 1 To 300\r\n Put(h, \"" +
                std::string(250, 'z') + "\")\r\nNext i",
            "", "Error 60 - Clipboard is full"},
       }) {
    SCOPED_TRACE(c.macro);
    desktop.boxes.clear();
    play(c.macro + "\r\n");
    if (*c.variable != '\0') {
      EXPECT_EQ(text_of(c.variable), c.value);
      EXPECT_TRUE(desktop.boxes.empty()) << last_box_text();
    } else {
      EXPECT_NE(last_box_text().find(c.value), std::string::npos) << last_box_text();
    }
  }
  EXPECT_EQ(slurp(directory / "out.txt"), "") << "the last case opened it for output";
}

TEST_F(SessionMacrosTest, ClipboardHandlesReachTheClipboardOnlyThroughClose) {
  platform::Clipboard& clipboard = host.clipboard_;
  clipboard.set_text("old");
  play("h = Open(\"clipboard\", \"output\")\r\nPut(h, \"new\")\r\nx = (1\r\n");
  EXPECT_EQ(clipboard.text(), "old") << "a failed macro leaves the clipboard as it was";
  play("h = Open(\"clipboard\", \"output\")\r\nPut(h, \"new\")\r\n");
  play("x = 1\r\n");
  EXPECT_EQ(clipboard.text(), "old") << "the next macro from the user releases the handle";
  play("h = Open(\"clipboard\", \"append\")\r\nPut(h, \" line\")\r\nClose(h)\r\n");
  EXPECT_EQ(clipboard.text(), "old line\r\n");
  // The clipboard's UTF-8 is the macros' PC code, both ways.
  clipboard.set_text("caf\xC3\xA9");
  play(
      "h = Open(\"clipboard\", \"input\")\r\nr = Len(Get(h))\r\n"
      "h = Open(\"clipboard\", \"output\")\r\nPut(h, Chr(233), \"NOCRLF\")\r\nClose(h)\r\n");
  EXPECT_EQ(text_of("r"), "4");
  EXPECT_EQ(clipboard.text(), "\xC3\xA9");

  // An empty first line comes back; a line of 256 or more characters comes in pieces.
  clipboard.set_text("\r\nsecond\r\n" + std::string(300, 'q') + "\r\nend");
  play(
      "h = Open(\"CLIPBOARD\", \"INPUT\")\r\na = Get(h)\r\nb = Get(h)\r\nc = Get(h)\r\n"
      "d = Get(h)\r\ne = Get(h)\r\nf = Eof(h)\r\n");
  EXPECT_EQ(text_of("a"), "");
  EXPECT_EQ(text_of("b"), "second");
  EXPECT_EQ(text_of("c"), std::string(255, 'q'));
  EXPECT_EQ(text_of("d"), std::string(45, 'q'));
  EXPECT_EQ(text_of("e"), "end");
  EXPECT_EQ(text_of("f"), "1");
  clipboard.clear();
  play("h = Open(\"CLIPBOARD\", \"INPUT\")\r\nr = Eof(h)\r\n");
  EXPECT_EQ(text_of("r"), "1");
}

}  // namespace
}  // namespace pelko::app

namespace pelko::app {
namespace {

// The transfer dialogs as a macro meets them: SendFile and ReceiveFile run one in macro mode with
// the request the arguments make, XferAddStg hands it a host file name.
class RecordingTransfers final : public TransferDialogs {
 public:
  keyboard::OperHooks::Transfer run_for_macro(const transfer::TransferRequest& r) override {
    requests.push_back(r);
    return keyboard::OperHooks::Transfer::Single;
  }
  void add_host_file(std::string_view name) override { names.emplace_back(name); }
  std::vector<transfer::TransferRequest> requests;
  std::vector<std::string> names;
};

TEST_F(SessionMacrosTest, TransferFunctionsRunTheDialogsInMacroMode) {
  RecordingTransfers transfers;
  Subsystems s;
  s.transfers = &transfers;
  frame->set_subsystems(s);
  play("ReceiveFile(\"'USER.DATA'\", \"c:\\data.txt\", \"text\", \"cms\")\r\n"
       "SendFile(\"up.bin\", \"up data\", \"binary\")\r\n"
       "XferAddStg(\"USER.LIST\")\r\n");
  ASSERT_EQ(transfers.requests.size(), 2u) << last_box_text();
  EXPECT_EQ(transfers.requests[0].direction, transfer::Direction::Download);
  EXPECT_EQ(transfers.requests[0].host_file, "'USER.DATA'");
  EXPECT_EQ(transfers.requests[0].pc_file, "c:\\data.txt");
  EXPECT_EQ(transfers.requests[0].data_type, transfer::DataType::Text);
  EXPECT_EQ(transfers.requests[0].host_system, transfer::HostSystem::Cms);
  EXPECT_EQ(transfers.requests[1].direction, transfer::Direction::Upload);
  EXPECT_EQ(transfers.requests[1].pc_file, "up.bin");
  EXPECT_EQ(transfers.requests[1].host_file, "up data");
  EXPECT_EQ(transfers.requests[1].data_type, transfer::DataType::Binary);
  EXPECT_EQ(transfers.names, std::vector<std::string>{"USER.LIST"});
  // An option the transfer does not know is error 7, and no transfer runs.
  play("ReceiveFile(\"'USER.DATA'\", \"c:\\data.txt\", \"ascii\")\r\n");
  EXPECT_EQ(transfers.requests.size(), 2u);
  EXPECT_NE(last_box_text().find("Error 7 - Unknown parameter seen"), std::string::npos)
      << last_box_text();
}

}  // namespace
}  // namespace pelko::app
