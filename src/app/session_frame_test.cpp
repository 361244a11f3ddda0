// The session frame wires a whole session as the front ends run it: these cases go through the
// frame's own apply, connect and keyboard path, never through a hand-made shortcut.
#include "app/session_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/testing/quiet_frame_host.h"
#include "config/session_profile.h"
#include "keyboard/key_functions.h"
#include "macro/interpreter.h"
#include "macro/testing/macro_runner.h"
#include "config/ini_file.h"
#include "net/testing/connection_fixture.h"
#include "net/testing/fake_tls.h"
#include "platform/testing/recording_ui.h"
#include "platform/testing/temp_dir.h"

namespace pelko::app {
namespace {

using net::testing::ByteVector;
using net::testing::framed;

class RecordingHost final : public testing::QuietFrameHost {
 public:
  void show_title(std::string_view text) override { title = std::string(text); }
  std::string title;
};

ByteVector subnegotiation(const ByteVector& body) {
  ByteVector out = {0xFF, 0xFA};
  out.insert(out.end(), body.begin(), body.end());
  out.push_back(0xFF);
  out.push_back(0xF0);
  return out;
}

ByteVector ebcdic(std::string_view text) {
  // Capital letters, digits, blank and colon are all this needs.
  ByteVector out;
  for (const char c : text) {
    if (c >= 'A' && c <= 'I') out.push_back(static_cast<std::uint8_t>(0xC1 + (c - 'A')));
    else if (c >= 'J' && c <= 'R') out.push_back(static_cast<std::uint8_t>(0xD1 + (c - 'J')));
    else if (c >= 'S' && c <= 'Z') out.push_back(static_cast<std::uint8_t>(0xE2 + (c - 'S')));
    else if (c == ':') out.push_back(0x7A);
    else out.push_back(0x40);
  }
  return out;
}

class SessionFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(frame.open_session_file(
        (std::filesystem::path(PELKO_DIST_DIR) / "standard.ses").string(), error))
        << error;
    config::SessionProfile& p = frame.profile();
    config::set_text(p.host_name, "10.0.0.1");
    p.port = 23;
    p.connect_timeout = 30;
    frame.apply_profile();
  }
  void connect() {
    frame.session().connection.connect_session(net::ConnectReason::Interactive);
    frame.session().connection.connect_completed(0);
  }
  void feed(const ByteVector& bytes) {
    socket.inbound.push_back(bytes);
    frame.session().connection.readable();
  }
  // The last data record the session sent, without its IAC EOR.
  ByteVector last_record() const {
    for (auto it = socket.sent.rbegin(); it != socket.sent.rend(); ++it) {
      if (it->size() >= 2 && (*it)[it->size() - 2] == 0xFF && it->back() == 0xEF) {
        return ByteVector(it->begin(), it->end() - 2);
      }
    }
    return {};
  }
  void press(std::string_view name) {
    const auto key = keyboard::catalogue_find(name);
    ASSERT_TRUE(key.has_value()) << name;
    frame.keyboard().run(*key);
  }
  void type(std::string_view text) {
    for (const char c : text) {
      frame.keyboard().run(keyboard::KeyWord::make(keyboard::KeyKind::Char,
                                                   static_cast<std::uint8_t>(c)));
    }
  }

  platform::testing::RecordingUi ui;
  platform::ManualClock clock;
  net::testing::FakeSocket socket;
  platform::NullIniStore ini;
  RecordingHost host;
  SessionFrame frame{{ui, clock, socket, ini, host, PELKO_DIST_DIR}};
};

// A USS logon screen over TN3270E: the host's own SSCP-LU text is repainted, so only the typed
// characters go out with Enter, without AID or cursor address.
TEST_F(SessionFrameTest, SscpLuInputSendsExactlyTheTypedCharacters) {
  frame.profile().tn3270e_requested = 1;
  frame.apply_profile();
  connect();
  feed({0xFF, 0xFD, 0x28});                              // DO TN3270E
  feed(subnegotiation({0x28, 0x08, 0x02}));              // SEND DEVICE-TYPE
  ByteVector device_is = {0x28, 0x02, 0x04};             // DEVICE-TYPE IS ... CONNECT LU1
  for (const char c : std::string_view("IBM-3278-2-E")) device_is.push_back(static_cast<std::uint8_t>(c));
  device_is.insert(device_is.end(), {0x01, 'L', 'U', '1'});
  feed(subnegotiation(device_is));
  feed(subnegotiation({0x28, 0x03, 0x04, 0x02}));        // FUNCTIONS IS (SYSREQ... none needed)
  ASSERT_TRUE(frame.session().screen.modes.tn3270e);

  ByteVector sscp = {0x07, 0x00, 0x00, 0x00, 0x00};
  const ByteVector text = ebcdic("ENTER LOGON:");
  sscp.insert(sscp.end(), text.begin(), text.end());
  sscp.push_back(0x15);
  feed(framed(sscp));
  ASSERT_TRUE(frame.session().screen.modes.sscp_lu);
  ASSERT_EQ(frame.session().screen.status(), screen::Status::Unlocked);

  type("IBM");
  press("Enter");
  const ByteVector sent = last_record();
  ASSERT_GE(sent.size(), 5u);
  EXPECT_EQ(sent[0], 0x07) << "SSCP-LU data";
  EXPECT_EQ(ByteVector(sent.begin() + 5, sent.end()), (ByteVector{0xC9, 0xC2, 0xD4}));
}

// The profile's code page reaches the Character Sets reply when ReplyCodepage is set.
TEST_F(SessionFrameTest, CharacterSetsReplyCarriesTheProfilesCodePage) {
  frame.settings().reply_codepage = 1;
  config::set_text(frame.profile().screen_code_page, "Austria/Germany");
  ASSERT_TRUE(frame.load_country_tables(std::filesystem::path(PELKO_DIST_DIR) / "country.lst"))
      << (ui.messages.empty() ? "" : ui.messages.back().text);
  frame.apply_profile();
  connect();
  feed(net::testing::plain_negotiation());
  feed(framed({0xF3, 0x00, 0x05, 0x01, 0xFF, 0x02}));  // Read Partition Query
  const ByteVector reply = last_record();
  const ByteVector qcode = {0x81, 0x85};
  const auto at = std::search(reply.begin(), reply.end(), qcode.begin(), qcode.end());
  ASSERT_NE(at, reply.end()) << "no Character Sets reply";
  const auto start = static_cast<std::size_t>(at - reply.begin()) - 2;
  ASSERT_LT(start + 19, reply.size());
  EXPECT_EQ(reply[start + 18], 0x01);
  EXPECT_EQ(reply[start + 19], 0x11) << "code page 273";
}

// An edited default size takes effect when the profile is applied, not only after a mode change:
// the screen and the next connection both have it.
TEST_F(SessionFrameTest, AppliedProfileChoosesTheScreenSizeAnew) {
  connect();
  feed(net::testing::plain_negotiation());
  ASSERT_EQ(frame.session().screen.ps.geometry, (screen::Geometry{24, 80}));
  frame.profile().default_rows = 43;
  frame.profile().default_columns = 80;
  frame.apply_profile();
  EXPECT_EQ(frame.session().screen.ps.geometry, (screen::Geometry{43, 80}));
  connect();
  EXPECT_EQ(frame.session().screen.ps.geometry, (screen::Geometry{43, 80}));
}

TEST_F(SessionFrameTest, ADisconnectedSessionTakesNoTyping) {
  ASSERT_EQ(frame.session().screen.status(), screen::Status::NotConnected);
  type("ABC");
  press("Dup");
  const auto& chars = frame.session().screen.ps.planes.character;
  EXPECT_TRUE(std::all_of(chars.begin(), chars.begin() + 1920, [](std::uint8_t c) { return c == 0; }));
  EXPECT_EQ(frame.session().screen.ps.cursor, 0);

  connect();
  feed(net::testing::plain_negotiation());
  feed(framed({0xF5, 0xC2}));  // Erase/Write, keyboard restored
  type("ABC");
  EXPECT_EQ(chars[0], 'A') << "once connected the unformatted screen takes typing";
}

// A character that no host byte shows (the euro sign and the curly quotes with code page 037)
// is refused as an invalid character: nothing stored, the field stays unmodified, the keyboard
// shows the operator error and clicks when asked to; a valid character after Reset goes in.
TEST_F(SessionFrameTest, ACharacterWithoutAHostByteIsRefused) {
  connect();
  feed(net::testing::plain_negotiation());
  // The keyclick comes from the profile, through the frame.
  frame.profile().keyclick_on_error = 1;
  config::set_text(frame.profile().keyclick_sound, "click");
  frame.apply_profile();
  // Erase/Write, keyboard restored: an input field at 1 and the cursor in it.
  feed(framed({0xF5, 0xC2, 0x11, 0x40, 0x40, 0x1D, 0x40, 0x13}));
  auto& screen = frame.session().screen;
  ASSERT_EQ(screen.status(), screen::Status::Unlocked);
  ASSERT_EQ(screen.ps.cursor, 1);

  for (const std::uint8_t c : std::vector<std::uint8_t>{0x80, 0x91, 0x92, 0x93, 0x94}) {
    SCOPED_TRACE(static_cast<int>(c));
    ui.sounds.clear();
    frame.keyboard().run(keyboard::KeyWord::make(keyboard::KeyKind::Char, c));
    EXPECT_EQ(screen.ps.planes.character[1], 0x00);
    EXPECT_EQ(screen.ps.cursor, 1);
    EXPECT_EQ(screen.ps.attribute_at(0) & screen::attr::kModified, 0);
    EXPECT_EQ(screen.status(), screen::Status::Protected);
    EXPECT_EQ(ui.sounds, std::vector<std::string>{"click"});
    frame.keyboard().run(keyboard::KeyWord::make(keyboard::Edit::Reset, true));  // as bound
  }
  type("A");
  EXPECT_EQ(screen.ps.planes.character[1], 'A');
  press("Enter");
  EXPECT_EQ(last_record(), (ByteVector{0x7D, 0x40, 0xC2, 0x11, 0x40, 0xC1, 0xC1}));
}

// The status line's inputs come from the session as it stands: the cursor position when the
// profile asks for it, the falling countdown while connecting, the screen capture letter.
TEST_F(SessionFrameTest, StatusInputsFollowTheSession) {
  frame.profile().row_column_on_status_line = 1;
  connect();
  feed(net::testing::plain_negotiation());
  feed(framed({0xF5, 0xC2}));
  frame.session().screen.ps.cursor = 2 * 80 + 9;
  EXPECT_EQ(frame.status_inputs({}).position_text, "3,10");
  frame.profile().row_column_on_status_line = 0;
  EXPECT_FALSE(frame.status_inputs({}).show_position);

  press("ScreenCapture");
  EXPECT_TRUE(frame.status_inputs({}).screen_capture);

  frame.session().connection.release();
  frame.session().connection.connect_session(net::ConnectReason::Interactive);
  ASSERT_EQ(frame.session().screen.status(), screen::Status::Connecting);
  const int first = frame.status_inputs({}).connect_countdown;
  for (int i = 0; i < 8; ++i) frame.frame_tick();
  EXPECT_EQ(frame.status_inputs({}).connect_countdown, first - 2) << "one step per tick cycle";

  // A host that closes at once, twice: the second reconnect waits, and the status line says so.
  frame.profile().auto_reconnect = 1;
  frame.apply_profile();
  EXPECT_FALSE(frame.status_inputs({}).reconnect_wait.has_value());
  for (int i = 0; i < 2; ++i) {
    frame.session().connection.connect_completed(0);
    frame.session().connection.closed(0);
  }
  EXPECT_EQ(frame.status_inputs({}).reconnect_wait, 1);
}

// The window title, the status line template and macros read one variable store.
TEST_F(SessionFrameTest, TitlesAndMacrosShareTheVariables) {
  connect();
  feed(net::testing::plain_negotiation());
  EXPECT_EQ(frame.status_expander().expand("&Status"), "CONNECTED");
  feed(framed({0xF5, 0xC2}));
  config::set_text(frame.profile().session_name, "Test");
  config::set_text(frame.profile().window_title,
                   "&WindowID: &HOSTNAME/&sessname &STATUS &CURSORROW,&CURSORCOL (&CURSORPOS) "
                   "&MINE &SCREENWIDTH &NOSUCH.");
  macro::testing::RecordingServices services;
  macro::Interpreter interpreter(frame.macro_variables(), services);
  macro::Program program("t.mac", "mine = \"set by a macro\"\r\nCursorPos = \"2,3\"\r\n"
                         "s = Status + Str(ScreenHeight)",
                         frame.macro_char_classes());
  macro::FailurePlace place;
  ASSERT_EQ(program.prescan(place), macro::MacroError::None);
  ASSERT_EQ(interpreter.run(program), macro::Interpreter::Outcome::Ended);
  EXPECT_EQ(frame.session().screen.ps.cursor, 80 + 2);
  // A session opened on one file has no letter.
  EXPECT_EQ(frame.expanded_title(), " : 10.0.0.1/Test UNLOCKED 2,3 (2,3) set by a macro 80 ");
  EXPECT_EQ(frame.status_expander().expand("&s"), "UNLOCKED24");
}

TEST_F(SessionFrameTest, DumpBuffersWritesTheScreenIntoTheTraceAndSaysSo) {
  const platform::testing::TempDir dir("pelko-frame-dump");
  const auto trace = dir / "dump.trc";
  frame.session().trace = net::Trace(trace.string());
  frame.dump_buffers();
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().caption, "Buffers Dumped");
  EXPECT_EQ(ui.messages.back().text.rfind("Screen buffers were dumped to file SESSION", 0), 0u);
  EXPECT_GT(std::filesystem::file_size(trace), 9602u) << "a 24x80 snapshot";
  EXPECT_FALSE(frame.session().trace.on()) << "tracing was off and stays off";
}

#ifndef _WIN32
// A trace file name that is a link: neither the menu's trace nor its dump writes through it, and
// the user is told why instead of being told that tracing has started.
TEST_F(SessionFrameTest, ARefusedTraceFileIsReportedAndTracingStaysOff) {
  const platform::testing::TempDir temp("pelko-frame-trace");
  const std::filesystem::path& dir = temp.path();
  const auto trace = dir / "sessionA.trc";
  std::filesystem::create_symlink(dir / "elsewhere", trace);
  frame.session().trace = net::Trace(trace.string());
  for (const bool dump : {false, true}) {
    ui.messages.clear();
    if (dump) {
      frame.dump_buffers();
    } else {
      EXPECT_FALSE(frame.toggle_trace());
    }
    ASSERT_EQ(ui.messages.size(), 1u) << dump;
    EXPECT_EQ(ui.messages[0].caption, "Trace Not Started") << dump;
    EXPECT_EQ(ui.messages[0].text, "The trace file " + trace.string() +
                                       " is not used: it is a symbolic link.\nTracing is off.");
    EXPECT_FALSE(frame.session().trace.on()) << dump;
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere")) << dump;
  }
}
#endif

// TLS through the frame: pelko.ini's CA file reaches the engine, a certificate the user trusts
// from the refusal is kept in pelko.ini and then connects, and the title shows the protocol.
TEST(SessionFrameTls, TrustedFingerprintIsKeptAndTheTitleShowsTheProtocol) {
  platform::testing::RecordingUi ui;
  platform::ManualClock clock;
  net::testing::FakeSocket socket;
  config::MemoryIniStore ini("[Pelko]\nTlsCaFile=/etc/private-ca.pem\n");
  RecordingHost host;
  net::testing::FakeTlsProvider tls;
  tls.peer.verdict = platform::CertificateVerdict::UntrustedIssuer;
  SessionFrame frame{{ui, clock, socket, ini, host, PELKO_DIST_DIR, nullptr, nullptr, &tls}};
  std::string error;
  ASSERT_TRUE(frame.open_session_file(
      (std::filesystem::path(PELKO_DIST_DIR) / "standard.ses").string(), error));
  config::set_text(frame.profile().host_name, "L:10.0.0.1");
  config::set_text(frame.profile().window_title, "&SECURITY.");
  frame.apply_profile();
  auto& connection = frame.session().connection;
  ui.answer = platform::MessageAnswer::Yes;
  connection.connect_session(net::ConnectReason::Interactive);
  connection.connect_completed(0);
  ASSERT_EQ(tls.settings.size(), 1u);
  EXPECT_EQ(tls.settings[0].ca_file, "/etc/private-ca.pem");
  socket.inbound.push_back(net::testing::kServerFinished);
  connection.readable();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ini.text.find("TrustedCertificates=" + std::string(64, 'A')), std::string::npos)
      << ini.text;
  // The Yes reconnected at once; this time the certificate is the user's choice.
  ASSERT_EQ(socket.opened.size(), 2u);
  connection.connect_completed(0);
  socket.inbound.push_back(net::testing::kServerFinished);
  connection.readable();
  EXPECT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(frame.security(), "TLSv1.3 TLS_AES_128_GCM_SHA256");
  EXPECT_EQ(frame.expanded_title(), "TLSv1.3 TLS_AES_128_GCM_SHA256");
}

}  // namespace
}  // namespace pelko::app

namespace pelko::app {
namespace {

// A download through the frame as the front ends start it: the command typed into the screen's
// field and sent with Enter, the DDM capability announced only while the transfer runs, the
// host's fields answered through the session's connection, the byte count on the status line,
// and the file in place once the host confirms.
TEST_F(SessionFrameTest, ADownloadThroughTheFrame) {
  connect();
  feed(net::testing::plain_negotiation());
  feed(framed({0xF5, 0xC2, 0x11, 0x40, 0x40, 0x1D, 0x40, 0x13}));
  auto& screen = frame.session().screen;
  ASSERT_EQ(screen.status(), screen::Status::Unlocked);
  const platform::testing::TempDir temp("pelko-frame-transfer");
  const std::filesystem::path& dir = temp.path();
  frame.transfer().log.set_path(dir / "transfer.log");

  transfer::TransferRequest r = frame.transfer_request(transfer::Direction::Download);
  r.host_file = "a.b";
  r.pc_file = (dir / "got.bin").string();
  r.data_type = transfer::DataType::Binary;
  ASSERT_TRUE(frame.start_transfer(r, true).ok);
  EXPECT_EQ(config::text_of(frame.profile().last_download.host_file), "a.b");
  // Enter, the cursor after the command, and the field with "IND$FILE GET A.B ".
  const ByteVector command = last_record();
  ASSERT_GE(command.size(), 6u);
  EXPECT_EQ(command[0], 0x7D);
  EXPECT_EQ(ByteVector(command.begin() + 6, command.begin() + 9), ebcdic("IND"));
  EXPECT_EQ(command[9], 0x5B) << "the host's own dollar sign";
  EXPECT_EQ(screen.status(), screen::Status::TrReady);

  feed(framed({0xF3, 0x00, 0x05, 0x01, 0xFF, 0x02}));  // the host asks what we can do
  const ByteVector replies = last_record();
  bool ddm = false;
  for (std::size_t i = 1; i + 3 < replies.size(); i += static_cast<std::size_t>(replies[i] << 8 | replies[i + 1])) {
    if (replies[i + 3] == 0x95) ddm = true;
    if ((replies[i] << 8 | replies[i + 1]) == 0) break;
  }
  EXPECT_TRUE(ddm) << "the DDM reply while a transfer waits";

  ByteVector open = {0xF3, 0x00, 0x0C, 0xD0, 0x00, 0x12};
  for (char c : std::string_view("FT:DATA")) open.push_back(static_cast<std::uint8_t>(c));
  feed(framed(open));
  EXPECT_EQ(last_record(), (ByteVector{0x88, 0x00, 0x05, 0xD0, 0x00, 0x09}));
  feed(framed({0xF3, 0x00, 0x0E, 0xD0, 0x47, 0x04, 0xC0, 0x80, 0x61, 0x00, 0x09, 1, 2, 3, 4}));
  EXPECT_EQ(last_record(), (ByteVector{0x88, 0x00, 0x0B, 0xD0, 0x47, 0x05, 0x63, 0x06, 0, 0, 0, 1}));
  EXPECT_EQ(frame.status_inputs({}).transfer_bytes, 4);
  EXPECT_FALSE(std::filesystem::exists(dir / "got.bin"));
  feed(framed({0xF3, 0x00, 0x05, 0xD0, 0x41, 0x12}));
  ByteVector msg_open = {0xF3, 0x00, 0x0C, 0xD0, 0x00, 0x12};
  for (char c : std::string_view("FT:MSG ")) msg_open.push_back(static_cast<std::uint8_t>(c));
  feed(framed(msg_open));
  ByteVector message = {0xF3, 0x00, 0x00, 0xD0, 0x47, 0x04, 0xC0, 0x80, 0x61, 0x00, 0x00};
  for (char c : std::string_view("TRANS03 File transfer complete$")) {
    message.push_back(static_cast<std::uint8_t>(c));
  }
  message[2] = static_cast<std::uint8_t>(message.size() - 1);
  message[10] = static_cast<std::uint8_t>(message.size() - 1 - 5);
  feed(framed(message));
  EXPECT_EQ(frame.transfer().outcome(), transfer::Outcome::Confirmed);
  EXPECT_EQ(frame.transfer().final_text(), "File transfer complete - 4 bytes");
  EXPECT_EQ(screen.status(), screen::Status::Unlocked);
  std::ifstream got(dir / "got.bin", std::ios::binary);
  std::ostringstream content;
  content << got.rdbuf();
  EXPECT_EQ(content.str(), std::string("\x01\x02\x03\x04", 4));
  got.close();
}

}  // namespace
}  // namespace pelko::app
