#include "posix/native_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>

#include "posix/session_letters.h"

namespace pelko::posix {
namespace {

namespace fs = std::filesystem;

// A directory of its own for each test, removed with its contents at the end. mkdtemp replaces the
// X characters in the string itself, so the pattern has to be a writable copy.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "pelko-frame-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path path;
};

constexpr config::SessionIdentity kFileA{0x646E6174, 0x64726164};  // "standard"
constexpr config::SessionIdentity kFileB{0x74736574, 0x7365732E};  // "test.ses"

TEST(SessionLetters, ObjectsInOneProcessTakeTheLowestFreeLetter) {
  TempDir dir;
  SessionLetters a(dir.path.string()), b(dir.path.string()), c(dir.path.string());
  std::string error;
  ASSERT_TRUE(a.prepare(error)) << error;
  EXPECT_EQ(a.claim(kFileA, 0), 0);
  EXPECT_EQ(b.claim(kFileA, 0), 1);
  EXPECT_EQ(a.claim(kFileA, 0), 0) << "a second claim keeps the letter held";
  a.release();
  EXPECT_EQ(c.claim(kFileA, 0), 0) << "a freed letter is taken again";
  b.release();
  // Here c holds 0 and b has just given up 1, so a, which released its own letter earlier, gets 1.
  EXPECT_EQ(a.claim(kFileA, 0), 1);
}

TEST(SessionLetters, AllTwentySixTakenLeavesNone) {
  TempDir dir;
  std::vector<std::unique_ptr<SessionLetters>> held;
  for (int i = 0; i < 26; ++i) {
    held.push_back(std::make_unique<SessionLetters>(dir.path.string()));
    ASSERT_EQ(held.back()->claim(kFileA, 0), i);
  }
  SessionLetters late(dir.path.string());
  EXPECT_EQ(late.claim(kFileA, 0), -1);
  // Destroying the object gives its letter back without a call to release. Index 7 is then the
  // only one free, so the late claim can get no other.
  held[7].reset();
  EXPECT_EQ(late.claim(kFileA, 0), 7);
}

// Processes started together each get their own letter, and a killed one frees its letter.
TEST(SessionLetters, ConcurrentProcessesTakeDistinctLettersAndAKilledOneFreesIt) {
  TempDir dir;
  constexpr int kChildren = 6;
  int go[2];
  int report[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(report), 0);
  std::vector<pid_t> children;
  for (int n = 0; n < kChildren; ++n) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(go[1]);
      ::close(report[0]);
      char start = 0;
      // All children wait for the end of the same pipe, so their claims start at the same moment.
      const bool went = ::read(go[0], &start, 1) == 0;
      // Built after the fork, so each child claims with an object of its own and shares no lock
      // state with its parent or siblings.
      SessionLetters letters(dir.path.string());
      // Every child reports, so that the reads below cannot wait for ever.
      const char index = went ? static_cast<char>(letters.claim(kFileA, 0)) : char{-2};
      if (::write(report[1], &index, 1) != 1) ::_exit(2);
      ::pause();  // hold the letter until killed
      ::_exit(0);
    }
    children.push_back(pid);
  }
  // Kills and collects the children on every way out of the test from here on, including a failed
  // ASSERT, which returns early; otherwise they would stay paused and keep their letters. It
  // refers to the vector, so it sees later changes to it.
  struct Reaper {
    std::vector<pid_t>& pids;
    ~Reaper() {
      for (const pid_t pid : pids) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
      }
    }
  } reaper{children};
  ::close(go[0]);
  ::close(report[1]);  // a child that dies early ends the reads below instead of hanging them
  ::close(go[1]);      // end of file for every child at once
  std::set<int> letters;
  for (int n = 0; n < kChildren; ++n) {
    char index = 0;
    ASSERT_EQ(::read(report[0], &index, 1), 1);
    letters.insert(index);
  }
  EXPECT_EQ(letters, (std::set<int>{0, 1, 2, 3, 4, 5}));

  // Which child holds which letter is not known; kill them one by one and see the letter free.
  SessionLetters probe(dir.path.string());
  // The children hold 0 to 5, so the probe gets 6. It must release that before the claim below,
  // since a second claim would just return the letter it already holds.
  EXPECT_EQ(probe.claim(kFileA, 0), kChildren);
  probe.release();
  ::kill(children[0], SIGKILL);
  ::waitpid(children[0], nullptr, 0);
  // This child has been waited for, so its number may be reused by the system; taking it out of
  // the list keeps the reaper from signalling it again.
  children.erase(children.begin());
  const int freed = probe.claim(kFileA, 0);
  EXPECT_GE(freed, 0);
  EXPECT_LT(freed, kChildren) << "the killed child's letter is free again";
  ::close(report[0]);
}

TEST(SessionLetters, SharedFileCountsLiveSessionsOnTheSameFileInNormalState) {
  TempDir dir;
  // Five sessions that each differ in one respect, so that a wrong count points to the rule that
  // failed.
  SessionLetters own(dir.path.string()), same(dir.path.string()), maximised(dir.path.string()),
      other(dir.path.string()), ended(dir.path.string());
  ASSERT_EQ(own.claim(kFileA, 0), 0);
  ASSERT_EQ(same.claim(kFileA, 0), 1);
  ASSERT_EQ(maximised.claim(kFileA, 2), 2);
  ASSERT_EQ(other.claim(kFileB, 0), 3);
  ASSERT_EQ(ended.claim(kFileA, 0), 4);
  ended.release();
  // A record left behind by a process that no longer holds its letter is not a session.
  std::ofstream(dir.path / "F.lock") << "PELK 646e6174 64726164 0\n";
  // Only `same` counts: `own` is the one asking, `maximised` has window state 2, `other` is on
  // file B, `ended` has released its letter, and nobody holds F.
  EXPECT_EQ(own.shared_file_count(kFileA), 1);
  EXPECT_EQ(own.shared_file_count(kFileB), 1);
  other.set_identity(kFileA);
  EXPECT_EQ(own.shared_file_count(kFileA), 2) << "a new session file name is seen by the others";
}

TEST(SessionLetters, RefusesADirectoryOpenToOthers) {
  TempDir dir;
  const fs::path letters = dir.path / "letters";
  SessionLetters a(letters.string());
  std::string error;
  ASSERT_TRUE(a.prepare(error)) << error;
  EXPECT_EQ(fs::status(letters).permissions() & fs::perms::all, fs::perms::owner_all);
  ::chmod(letters.c_str(), 0777);
  EXPECT_FALSE(a.prepare(error));
  EXPECT_NE(error.find(letters.string()), std::string::npos) << error;
  // This removes only an empty directory, which it is because no letter was claimed in it.
  fs::remove(letters);
  // The link leads to a directory that mkdtemp made for the owner alone, so the refusal comes from
  // the link and not from the permissions behind it.
  fs::create_directory_symlink(dir.path, letters);
  EXPECT_FALSE(a.prepare(error)) << "a link in place of the directory is refused";
}

// The start-up of a terminal session on a copy of this build's installation folder.
class FrameStart : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name :
         {"key.lst", "country.lst", "standard.key", "standard.ses", "standard.bar", "standard.pad"}) {
      ASSERT_TRUE(fs::exists(fs::path(PELKO_DIST_DIR) / name)) << name << " not built";
      fs::copy_file(fs::path(PELKO_DIST_DIR) / name, program.path / name);
    }
    old_directory = fs::current_path();
    fs::current_path(program.path);
  }
  void TearDown() override { fs::current_path(old_directory); }

  // The session keeps a reference to `ui`, so a test declares its HeadlessUi before the session
  // pointer and thereby destroys it afterwards. The letters go in a subdirectory "s" that does not
  // exist yet, which leaves the start to create it.
  app::StartupResult start(std::string_view command_line, HeadlessUi& ui,
                           std::unique_ptr<NativeSession>& frame) {
    frame = std::make_unique<NativeSession>(ui, app::parse_command_line(command_line),
                                                   program.path.string(),
                                                   (letters.path / "s").string());
    std::string error;
    const app::StartupResult result = frame->start(error);
    // Stays empty even when the start fails over a missing file: the reason is set only for an
    // unusable letter directory, and other failures show up in the messages.
    EXPECT_EQ(error, "");
    return result;
  }

  TempDir program;
  TempDir letters;
  fs::path old_directory;
};

TEST_F(FrameStart, LoadsTheFilesReadsTheSwitchesAndTakesALetter) {
  std::ofstream(program.path / "locked.ext") << "";
  // The program directory's pelko.ini is the one read.
  std::ofstream(program.path / "pelko.ini") << "[Pelko]\nLastSession=standard\n";
  HeadlessUi ui;
  std::unique_ptr<NativeSession> first, second;
  const auto result = start("", ui, first);
  ASSERT_EQ(result.kind, app::StartupResult::Kind::Running);
  EXPECT_EQ(result.event_macros, (app::EventMacroSwitches{false, false, true}));
  EXPECT_EQ(first->letter(), 'A');
  EXPECT_EQ(first->session().trace.path(), (program.path / "sessionA.trc").string());
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;

  // The same file again: letter B, and the window moved by 22 pixels and saved.
  const auto left = first->frame().session_file().profile.window_left;
  // The first session is still alive and holds A, which is why this one gets B and finds one other
  // session on its file. Ending the first before this line would change both results.
  ASSERT_EQ(start("standard.ses", ui, second).kind, app::StartupResult::Kind::Running);
  EXPECT_EQ(second->letter(), 'B');
  EXPECT_EQ(second->frame().session_file().profile.window_left, left + 22);
  EXPECT_EQ(second->frame().session_file().saved_copy().window_left, left + 22);
}

TEST_F(FrameStart, MissingFilesEndTheStartWithTheirMessages) {
  struct Case {
    const char* remove;
    app::StartupResult::Kind kind;
    int exit_code;
    const char* caption;
  };
  const Case cases[] = {
      {"key.lst", app::StartupResult::Kind::Fatal, 0, "Pelko - file not found"},
      {"country.lst", app::StartupResult::Kind::Fatal, 0, ""},
      {"standard.ses", app::StartupResult::Kind::Quit, 8, "Pelko Session File Error"},
      {"standard.bar", app::StartupResult::Kind::Fatal, 0, "Pelko - file not found"},
      // The keypad is not needed to work: its message, and the session runs.
      {"standard.pad", app::StartupResult::Kind::Running, 0, "Pelko File Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remove);
    const fs::path saved = letters.path / c.remove;
    fs::rename(program.path / c.remove, saved);
    HeadlessUi ui;
    std::unique_ptr<NativeSession> frame;
    const auto result = start("", ui, frame);
    EXPECT_EQ(result.kind, c.kind);
    if (c.kind == app::StartupResult::Kind::Quit) {
      EXPECT_EQ(result.exit_code, c.exit_code);
    }
    ASSERT_FALSE(ui.messages.empty());
    if (*c.caption != 0) {
      EXPECT_EQ(ui.messages.back().caption, c.caption);
    }
    EXPECT_NE(ui.messages.back().text.find(c.remove), std::string::npos) << ui.messages.back().text;
    frame.reset();
    fs::rename(saved, program.path / c.remove);
  }
}

// The mouse through the frame with the shipped keyboard file: the left press runs the left-click
// key (MoveCursorToMouse) and the press goes on selecting; a right click runs EditMenu, and a
// left double click with Ctrl the SelectLine of the Ctrl state.
TEST_F(FrameStart, MouseSelectsThroughTheKeyboardTable) {
  HeadlessUi ui;
  std::unique_ptr<NativeSession> session;
  ASSERT_EQ(start("", ui, session).kind, app::StartupResult::Kind::Running);
  app::SessionFrame& frame = session->frame();
  select::SelectionFunctions& selection = frame.selection();
  const keyboard::KeyboardState none{};
  frame.mouse_left_down({2, 3}, none);
  EXPECT_EQ(frame.session().screen.ps.cursor, 2 * 80 + 3);
  EXPECT_TRUE(selection.selecting()) << "the click key must not end the press";
  frame.mouse_move({2, 5});
  frame.mouse_move({4, 9});
  ASSERT_TRUE(selection.shown());
  EXPECT_EQ(selection.box(), (select::Box{3, 2, 9, 4}));
  frame.mouse_left_up();
  EXPECT_FALSE(selection.selecting());
  EXPECT_EQ(frame.status_inputs({}).position_text, "3x7");

  keyboard::KeyboardState ctrl{};
  ctrl.ctrl = true;
  frame.mouse_key(app::MouseKey::LeftDouble, ctrl);
  EXPECT_EQ(selection.box(), (select::Box{0, 2, 79, 2})) << "SelectLine at the cursor";
}

}  // namespace
}  // namespace pelko::posix
