// Host-driven actions and the debug files, through the frame as both front ends run them: the
// records arrive through the connection, the actions run at the frame's tick.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/session_frame.h"
#include "app/testing/quiet_frame_host.h"
#include "diagnostics/debug_files.h"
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
  void show_text_file(const fs::path& path) override { shown.push_back(path); }
  std::vector<fs::path> shown;
};

class RecordingMacros final : public MacroEngine {
 public:
  using MacroEngine::play;
  void play(std::string_view name) override { played.emplace_back(name); }
  std::vector<std::string> played;
};

class RecordingOutput final : public ScreenOutput {
 public:
  void print_host_file(const fs::path& file) override {
    printed.push_back(slurp(file));
  }
  std::vector<std::string> printed;
};

class AnsweringChooser final : public platform::FileChooser {
 public:
  std::optional<std::string> choose(std::string_view, std::string_view title, std::string_view,
                                    bool) override {
    titles.emplace_back(title);
    return answer;
  }
  std::optional<std::string> answer;
  std::vector<std::string> titles;
};


// The host action field: length, 0F 1F, two unused bytes, the kind, the text in host code.
ByteVector host_action(std::uint8_t kind, const ByteVector& text) {
  ByteVector record = {0xF3, 0x00, 0x00, 0x0F, 0x1F, 0x00, 0x00, kind};
  for (const std::uint8_t b : text) record.push_back(b);
  const std::size_t length = record.size() - 1;
  record[1] = static_cast<std::uint8_t>(length >> 8);
  record[2] = static_cast<std::uint8_t>(length & 0xFF);
  return record;
}

ByteVector ebcdic(std::string_view text) {
  ByteVector out;
  for (const char c : text) {
    if (c >= 'A' && c <= 'I') out.push_back(static_cast<std::uint8_t>(0xC1 + (c - 'A')));
    else if (c >= 'J' && c <= 'R') out.push_back(static_cast<std::uint8_t>(0xD1 + (c - 'J')));
    else if (c >= 'S' && c <= 'Z') out.push_back(static_cast<std::uint8_t>(0xE2 + (c - 'S')));
    else if (c == '(') out.push_back(0x4D);
    else if (c == ')') out.push_back(0x5D);
    else if (c == '"') out.push_back(0x7F);
    else out.push_back(0x40);
  }
  return out;
}

class FrameDiagnosticsTest : public ::testing::Test {
 protected:
  FrameDiagnosticsTest() {
    frame = std::make_unique<SessionFrame>(
        FramePlatform{ui, clock, socket, ini, host, directory, &chooser});
  }
  ~FrameDiagnosticsTest() override { frame.reset(); }
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(frame->open_session_file((fs::path(PELKO_DIST_DIR) / "standard.ses").string(),
                                         error))
        << error;
    config::set_text(frame->profile().host_name, "10.0.0.1");
    frame->apply_profile();
    frame->set_subsystems({&macros, nullptr, &output, nullptr, nullptr});
    frame->session().connection.connect_session(net::ConnectReason::Interactive);
    frame->session().connection.connect_completed(0);
    feed(net::testing::plain_negotiation());
  }
  void feed(const ByteVector& bytes) {
    socket.inbound.push_back(bytes);
    frame->session().connection.readable();
  }
  // The data records sent, without IAC EOR.
  std::vector<ByteVector> records_sent() const {
    std::vector<ByteVector> out;
    for (const auto& s : socket.sent) {
      if (s.size() >= 2 && s[s.size() - 2] == 0xFF && s.back() == 0xEF) {
        out.emplace_back(s.begin(), s.end() - 2);
      }
    }
    return out;
  }

  const platform::testing::TempDir temp{"pelko-diag"};
  const fs::path directory = temp.path();
  platform::testing::RecordingUi ui;
  platform::ManualClock clock;
  net::testing::FakeSocket socket;
  platform::NullIniStore ini;
  QuietHost host;
  AnsweringChooser chooser;
  RecordingMacros macros;
  RecordingOutput output;
  std::unique_ptr<SessionFrame> frame;
};

const ByteVector kEraseWrite = {0xF5, 0xC2};

// Three remote-execution fields make one macro, run at the tick after the Erase/Write once the
// user agrees in a box that shows it; each field is acknowledged with 6B.
TEST_F(FrameDiagnosticsTest, RemoteExecutionRunsTheCollectedMacroOnlyWithConsent) {
  struct Case {
    const char* setting;
    platform::MessageAnswer answer;
    bool asks;
    bool runs;
  };
  for (const Case c : {Case{"Ask", platform::MessageAnswer::Yes, true, true},
                       Case{"Ask", platform::MessageAnswer::No, true, false},
                       Case{"Allow", platform::MessageAnswer::No, false, true},
                       Case{"refuse", platform::MessageAnswer::Yes, false, false}}) {
    SCOPED_TRACE(c.setting);
    frame->settings().remote_execution = c.setting;
    ui.answer = c.answer;
    ui.messages.clear();
    macros.played.clear();
    socket.sent.clear();
    feed(framed(host_action(0x98, ebcdic("TYPE(\"A\")"))));
    feed(framed(host_action(0x98, ebcdic(" KEY(\"B\")"))));
    feed(framed(host_action(0x98, ebcdic(" EXIT"))));
    EXPECT_EQ(records_sent(), (std::vector<ByteVector>(3, ByteVector{0x6B})));
    frame->frame_tick();
    EXPECT_TRUE(macros.played.empty()) << "nothing runs before the Erase/Write";
    feed(framed(kEraseWrite));
    EXPECT_TRUE(macros.played.empty()) << "nothing runs inside the record";
    frame->frame_tick();
    const fs::path file = directory / "pko$exec.mac";
    EXPECT_EQ(slurp(file), "TYPE(\"A\") KEY(\"B\") EXIT");
    ASSERT_EQ(ui.messages.size(), c.asks ? 1u : 0u);
    if (c.asks) {
      EXPECT_EQ(ui.messages[0].caption, "Pelko - Remote Execution");
      EXPECT_NE(ui.messages[0].text.find("TYPE(\"A\") KEY(\"B\") EXIT"), std::string::npos);
    }
    EXPECT_EQ(macros.played, c.runs ? std::vector<std::string>{file.string()}
                                    : std::vector<std::string>{});
  }
}

TEST_F(FrameDiagnosticsTest, PcPrintWaitsForTheNextEraseWrite) {
  feed(framed(host_action(0x00, ebcdic("HELLO"))));
  feed(framed({0xF1, 0xC2}));  // a Write prints nothing
  frame->frame_tick();
  EXPECT_TRUE(output.printed.empty());
  feed(framed(host_action(0x00, ebcdic(" WORLD"))));
  feed(framed(kEraseWrite));
  frame->frame_tick();
  EXPECT_EQ(output.printed, std::vector<std::string>{"HELLO WORLD"});
  frame->frame_tick();
  EXPECT_EQ(output.printed.size(), 1u) << "printed once";
}

// A temp file that cannot be made: the message, the fields still acknowledged, the action dropped
// until the next Erase/Write, and the one after it works again.
TEST_F(FrameDiagnosticsTest, ATempFileThatCannotBeMadeDropsTheAction) {
  fs::create_directory(directory / "pko$prnt.txt");  // a folder where the file would go
  feed(framed(host_action(0x00, ebcdic("ONE"))));
  feed(framed(host_action(0x00, ebcdic("TWO"))));
  EXPECT_EQ(records_sent().size(), 2u);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, "File Error");
  EXPECT_EQ(ui.messages[0].text, "Error opening temp file 'pko$prnt.txt' for pcprint action");
  feed(framed(kEraseWrite));
  frame->frame_tick();
  EXPECT_TRUE(output.printed.empty());
  fs::remove(directory / "pko$prnt.txt");
  feed(framed(host_action(0x00, ebcdic("THREE"))));
  feed(framed(kEraseWrite));
  frame->frame_tick();
  EXPECT_EQ(output.printed, std::vector<std::string>{"THREE"});
}

// The session manager's screen gives its name, however short the record.
TEST_F(FrameDiagnosticsTest, SessionManagerScreenGivesItsName) {
  ByteVector record = {0xF5, 0x40, 0x11, 0x40, 0x40, 0x1D, 0x6C, 0xD5, 0xC5, 0xE3, 0xE2, 0xD7, 0xE8};
  record.resize(54, 0x40);
  const ByteVector name = ebcdic("   TSOA  ");
  record.insert(record.end(), name.begin(), name.end());
  feed(framed(record));
  EXPECT_EQ(frame->session().host_actions.session_manager_name(), "TSOA");
  frame->frame_tick();
  EXPECT_TRUE(macros.played.empty()) << "no tpxswap.ext at start-up: only the name";
  record.resize(56);
  feed(framed(record));
  EXPECT_EQ(frame->session().host_actions.session_manager_name(), "");
}

// Saved from what the host sent, loaded into a new session: the same screen, and a connected
// host hears nothing from a replayed Read Modified or a host action in it.
TEST_F(FrameDiagnosticsTest, DebugScreenRoundTripRebuildsTheScreenSilently) {
  const ByteVector screen = {0xF5, 0xC3, 0x11, 0x40, 0x40, 0x1D, 0x60, 0xC8, 0xC9};
  feed(framed(screen));
  chooser.answer = (directory / "shot").string();
  ASSERT_TRUE(frame->save_debug_screen());
  EXPECT_EQ(chooser.titles, std::vector<std::string>{"Save Screen for Debugging"});
  ByteVector expected = diagnostics::debug_screen_file(screen);
  EXPECT_EQ(slurp(directory / "shot.dbg"), std::string(expected.begin(), expected.end()));

  frame->session().screen.erase_and_set_mode(screen::ScreenMode::Default);
  ASSERT_EQ(frame->session().screen.ps.planes.character[1], 0);
  ASSERT_TRUE(frame->load_debug_screen((directory / "shot.dbg").string()));
  EXPECT_EQ(frame->session().screen.ps.planes.character[1], 'H');
  EXPECT_EQ(frame->session().screen.ps.planes.character[2], 'I');

  socket.sent.clear();
  for (const ByteVector& record : {ByteVector{0xF6}, host_action(0x00, ebcdic("X"))}) {
    const auto bytes = diagnostics::debug_screen_file(record);
    std::ofstream(directory / "quiet.dbg", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(frame->load_debug_screen((directory / "quiet.dbg").string()));
  }
  EXPECT_TRUE(socket.sent.empty());
  EXPECT_FALSE(frame->session().host_actions.pending());
}

TEST_F(FrameDiagnosticsTest, DamagedOrMissingDebugScreensChangeNothing) {
  feed(framed({0xF5, 0xC3, 0x11, 0x40, 0x40, 0x1D, 0x60, 0xC8}));
  std::ofstream(directory / "bad.dbg", std::ios::binary) << "Pelko Debug V1.00      X\x05";
  const auto before = frame->session().screen.ps.planes.character;
  EXPECT_FALSE(frame->load_debug_screen((directory / "bad.dbg").string()));
  EXPECT_FALSE(frame->load_debug_screen((directory / "none").string()));
  EXPECT_EQ(frame->session().screen.ps.planes.character, before);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text, (directory / "bad.dbg").string() +
                                     " is not a valid Pelko debug file for this version");
  EXPECT_EQ(ui.messages[1].text, "Debug file " + (directory / "none.dbg").string() + " was not found");
  chooser.answer.reset();
  EXPECT_FALSE(frame->load_debug_screen());
  EXPECT_EQ(chooser.titles, std::vector<std::string>{"Load a Debugging Screen"});
}

TEST_F(FrameDiagnosticsTest, AssemblerDumpOfTheLastRecordIsShown) {
  ByteVector record = {0xF5, 0xC2};
  for (int i = 0; i < 18; ++i) record.push_back(0x40);
  feed(framed(record));
  const fs::path cwd = fs::current_path();
  fs::current_path(directory);
  const bool written = frame->write_assembler_dump();
  fs::current_path(cwd);
  ASSERT_TRUE(written);
  EXPECT_EQ(slurp(directory / "pelko.asm"),
            "STRING   DS    0F\r\n"
            "         DC    X'F5C24040404040404040404040404040'\r\n"
            "         DC    X'40404040'\r\n");
  EXPECT_EQ(host.shown, std::vector<fs::path>{"pelko.asm"});
}

}  // namespace
}  // namespace pelko::app
