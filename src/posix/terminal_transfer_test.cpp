// SendFile and ReceiveFile of a macro on the native front end's transfer dialogs, through the
// session frame and its macro engine, with a host scripted record by record on the fake socket:
// what the macro waits for, what is printed, what the PC file and transfer.log hold afterwards.
#include "posix/terminal_transfer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/session_macros.h"
#include "config/session_profile.h"
#include "keyboard/key_functions.h"
#include "net/testing/connection_fixture.h"
#include "platform/testing/recording_ui.h"

namespace pelko::posix {
namespace {

namespace fs = std::filesystem;
using net::testing::ByteVector;
using net::testing::framed;

class QuietHost final : public app::FrameHost {
 public:
  int take_session_index(int) override { return 0; }
  int shared_file_count() override { return 0; }
  void start_first_record_timer(int) override {}
  void kill_first_record_timer() override {}
};

// The host's side of the event loop: every time the session has sent a record since the last
// step, the host answers with its next step (a step that answers nothing comes on the next turn
// of the loop); a step may also close the connection. Each call is one turn of the loop, frame
// timer included.
class ScriptedPump final : public SessionPump {
 public:
  struct Step {
    std::vector<ByteVector> records;
    bool close = false;
    bool answers = true;  // waits for a record from the session
  };
  ScriptedPump(app::SessionFrame& frame, net::testing::FakeSocket& socket)
      : frame_(frame), socket_(socket) {}
  void run_until(std::chrono::steady_clock::time_point, const std::function<bool()>&) override {
    frame_.frame_tick();
    if (steps.empty() || (steps.front().answers && socket_.sent.size() == answered_)) return;
    answered_ = socket_.sent.size();
    const Step step = steps.front();
    steps.pop_front();
    for (const ByteVector& record : step.records) {
      socket_.inbound.push_back(framed(record));
      frame_.session().connection.readable();
    }
    last_ = std::chrono::steady_clock::now();
    if (step.close) frame_.session().connection.closed(0);
  }
  std::chrono::steady_clock::time_point last_arrival() const override { return last_; }
  // What the session sent so far is not for the script.
  void answer_from_now() { answered_ = socket_.sent.size(); }

  std::deque<Step> steps;

 private:
  app::SessionFrame& frame_;
  net::testing::FakeSocket& socket_;
  std::size_t answered_ = 0;
  std::chrono::steady_clock::time_point last_{};
};

// A Write Structured Field record with one transfer field of this type and data.
ByteVector dft(std::initializer_list<std::uint8_t> type, std::string_view text = {}) {
  ByteVector record;
  record.reserve(4 + type.size() + text.size());
  for (const int b : {0xF3, 0x00, 0x00, 0xD0}) record.push_back(static_cast<std::uint8_t>(b));
  for (const std::uint8_t b : type) record.push_back(b);
  for (const char c : text) record.push_back(static_cast<std::uint8_t>(c));
  record[2] = static_cast<std::uint8_t>(record.size() - 1);
  return record;
}

// An insert of `data` (the host's message is ASCII in the records of these tests).
ByteVector insert(std::string_view data) {
  ByteVector record = dft({0x47, 0x04, 0xC0, 0x80, 0x61, 0x00, 0x00}, data);
  record[10] = static_cast<std::uint8_t>(data.size() + 5);
  return record;
}

const ByteVector kOpenData = dft({0x00, 0x12}, "FT:DATA");
const ByteVector kOpenMessage = dft({0x00, 0x12}, "FT:MSG ");
const ByteVector kClose = dft({0x41, 0x12});
// Write, keyboard restore: the host's screen after the transfer.
const ByteVector kRestore = {0xF1, 0xC2, 0x11, 0x40, 0x40, 0x1D, 0x40, 0x13};

// A connected session on the fake socket whose screen has an unprotected field for the command,
// with the native transfer dialogs, and an old PC file in a directory of its own.
struct Rig {
  Rig() {
    std::string error;
    EXPECT_TRUE(
        frame.open_session_file((fs::path(PELKO_DIST_DIR) / "standard.ses").string(), error))
        << error;
    config::SessionProfile& p = frame.profile();
    config::set_text(p.host_name, "10.0.0.1");
    p.port = 23;
    p.connect_timeout = 30;
    frame.apply_profile();
    frame.transfer().log.set_path(dir / "transfer.log");
    app::Subsystems s;
    s.transfers = &transfers;
    frame.set_subsystems(s);
    std::ofstream(dir / "old.bin", std::ios::binary) << "old contents";

    frame.session().connection.connect_session(net::ConnectReason::Interactive);
    frame.session().connection.connect_completed(0);
    feed(net::testing::plain_negotiation());
    feed(framed({0xF5, 0xC2, 0x11, 0x40, 0x40, 0x1D, 0x40, 0x13}));
    pump.answer_from_now();
  }
  ~Rig() { fs::remove_all(dir); }
  void feed(const ByteVector& bytes) {
    socket.inbound.push_back(bytes);
    frame.session().connection.readable();
  }
  // Plays the statements as a macro file; the macro ends with Exit 3 when it got past them.
  int play(const std::string& statements) {
    std::ofstream(dir / "m.mac", std::ios::binary) << statements << "Exit 3\r\n";
    app::SessionMacros& macros = frame.macro_engine();
    macros.play((dir / "m.mac").string());
    for (int i = 0; i < 100 && macros.active(); ++i) frame.frame_tick();
    EXPECT_FALSE(macros.active());
    return macros.failed() ? -1 : macros.exit_code();
  }
  std::string file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string old_file() const { return (dir / "old.bin").string(); }
  // Whether a record with the AID Enter (the typed command) went to the host.
  bool enter_sent() const {
    for (const ByteVector& r : socket.sent) {
      if (!r.empty() && r[0] == 0x7D) return true;
    }
    return false;
  }

  const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "pelko-terminal-transfer-XXXXXX").string();
    return fs::path(::mkdtemp(pattern.data()));
  }();
  platform::testing::RecordingUi ui;
  platform::ManualClock clock;
  net::testing::FakeSocket socket;
  platform::NullIniStore ini;
  QuietHost host;
  app::SessionFrame frame{{ui, clock, socket, ini, host, PELKO_DIST_DIR}};
  ScriptedPump pump{frame, socket};
  std::ostringstream out;
  TerminalTransfers transfers{frame, pump, out, std::chrono::milliseconds(300),
                              std::chrono::milliseconds(0)};
};

// The host confirms: the macro waits inside ReceiveFile until the host has restored the keyboard
// after the transfer, the old file is replaced, the line says what the dialog's status line
// would, and the log has every status text but the byte counts. The names a list macro hands to
// XferAddStg are printed, without the control characters a screen may hold; the transfer key's
// dialog needs a user and says so.
TEST(TerminalTransfer, AConfirmedDownloadReplacesTheFileAndReturnsAfterTheRestore) {
  Rig r;
  r.pump.steps = {{{kOpenData}},
                  {{insert("\x01\x02\x03\x04")}},
                  {{kClose}},
                  {{kOpenMessage}},
                  {{insert("TRANS03 File transfer complete$")}},
                  {{kClose}},
                  {{kRestore}, false, false}};
  EXPECT_EQ(r.play("ReceiveFile(\"a.b\", \"" + r.old_file() +
                   "\", \"binary\")\r\nXferAddStg(\"USER.LIST\")\r\n"
                   "XferAddStg(\"A\" + Chr(27) + \"[2J\")\r\nKey(\"TransferLog\")\r\n"
                   "Key(\"SendToHost\")\r\n"),
            3);
  EXPECT_TRUE(r.pump.steps.empty()) << "the macro went on before the host restored the keyboard";
  EXPECT_EQ(r.frame.transfer().outcome(), transfer::Outcome::Confirmed);
  EXPECT_EQ(r.file(r.old_file()), std::string("\x01\x02\x03\x04", 4));
  EXPECT_EQ(r.out.str(),
            "Receive File from Host: File transfer complete - 4 bytes\n"
            "Host file: USER.LIST\n"
            "Host file: A [2J\n"
            "Transfer Log: " +
                (r.dir / "transfer.log").string() +
                "\nSend File to Host: this dialog needs a window; a macro names the files with "
                "SendFile or ReceiveFile\n");
  const std::string log = r.file(r.dir / "transfer.log");
  EXPECT_NE(log.find(" - Download a.b to " + r.old_file() + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" - File transfer complete - 4 bytes\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Bytes transferred"), std::string::npos) << log;
  // The macro's request is its own: the profile's download request is as it was.
  EXPECT_NE(config::text_of(r.frame.profile().last_download.host_file), "a.b");
}

// Every way a transfer can fail leaves the old file as it was, says why, and the macro goes on
// (as it does once the user has closed pelko32.exe's dialog).
TEST(TerminalTransfer, FailuresKeepTheOldFileAndTheMacroGoesOn) {
  struct Case {
    const char* name;
    std::deque<ScriptedPump::Step> steps;
    transfer::Outcome outcome;
    std::string printed;
    std::string logged;
  };
  const Case cases[] = {
      {"host message",
       {{{kOpenData}},
        {{insert("12")}},
        {{kClose}},
        {{kOpenMessage}},
        {{insert("TRANS99 data set A.B not found$")}},
        {{kClose}},
        {{kRestore}}},
       transfer::Outcome::Failed,
       "Receive File from Host: TRANS99 data set A.B not found\n",
       " - TRANS99 data set A.B not found\n"},
      {"connection closed",
       {{{kOpenData}}, {{insert("12")}, true}},
       transfer::Outcome::Failed,
       "Receive File from Host: The connection to the host was closed during the transfer\n",
       " - The connection to the host was closed during the transfer\n"},
      {"host silent",
       {},
       transfer::Outcome::Cancelled,
       "Receive File from Host: the host sent nothing for 0.3 seconds\n"
       "Download cancelled at user request\n",
       " - The host sent nothing for 0.3 seconds\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.pump.steps = c.steps;
    EXPECT_EQ(r.play("ReceiveFile(\"a.b\", \"" + r.old_file() + "\", \"binary\")\r\n"), 3);
    EXPECT_TRUE(r.frame.transfer().command().starts_with("IND$FILE GET A.B"));
    EXPECT_EQ(r.frame.transfer().outcome(), c.outcome);
    EXPECT_EQ(r.out.str(), c.printed);
    EXPECT_EQ(r.file(r.old_file()), "old contents");
    EXPECT_EQ(std::distance(fs::directory_iterator(r.dir), fs::directory_iterator()), 3)
        << "old.bin, m.mac and transfer.log, and no partial file";
    const std::string log = r.file(r.dir / "transfer.log");
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_FALSE(screen::is_transfer(r.frame.session().screen.status()));
  }
}

// A request that cannot start types nothing: a locked keyboard, an unnamed file, a wildcard.
TEST(TerminalTransfer, RefusedRequestsTypeNothing) {
  Rig r;
  const auto pa1 = keyboard::catalogue_find("PA1");
  ASSERT_TRUE(pa1.has_value());
  r.frame.keyboard().run(*pa1);  // the keyboard stays locked until the host answers
  EXPECT_EQ(r.play("SendFile(\"" + r.old_file() +
                   "\", \"a.b\")\r\n"
                   "SendFile(\"\", \"a.b\")\r\n"
                   "SendFile(\"" +
                   (r.dir / "*.bin").string() + "\", \"*\")\r\n"),
            3);
  EXPECT_EQ(r.out.str(),
            "Send File to Host: The keyboard is locked: the host has not finished its last "
            "screen\n"
            "Send File to Host: Both the host file and the PC file must be named\n"
            "Send File to Host: a name with * asks for a multiple transfer, which needs the "
            "dialog; a macro transfers each file with its own SendFile or ReceiveFile\n");
  EXPECT_FALSE(r.enter_sent()) << "no command reached the host";
}

}  // namespace
}  // namespace pelko::posix
