/*
 * Feeds host bytes into a connection on a fake socket and checks what it writes back, together
 * with the session modes, the screen, the message boxes and the hooks. A parameterised table
 * covers the option commands, while a derived fixture first agrees to TN3270E and clears the wire,
 * so that its tests compare just the replies to their own bytes. The wire keeps growing until a
 * test clears it, so a missing clear shows up as extra leading bytes in the next comparison.
 * Options and prepared UI answers have to be set before the feed that depends on them, because the
 * replies are made while it runs.
 */
#include <gtest/gtest.h>

#include "net/testing/connection_fixture.h"

namespace pelko::net::testing {
namespace {

using ::testing::ElementsAreArray;

// Frames a body as IAC SB ... IAC SE. A 0xFF in the body is not doubled here, which lets a test
// place a bare IAC inside a sub-negotiation.
ByteVector wrap_sb(const ByteVector& body) {
  return ByteVector{0xFF, 0xFA} + body + ByteVector{0xFF, 0xF0};
}

// One row of the answer table. An empty answer means that nothing at all may be written, since the
// test compares the whole wire.
struct AnswerCase {
  const char* name;
  // Decides the reply to DO TN3270E: FF FD 28 gets WILL (FF FB 28) when set and WONT (FF FC 28)
  // when not.
  bool tn3270e_requested;
  ByteVector from_host;
  ByteVector answer;
};

class AnswerTest : public ConnectionTest, public ::testing::WithParamInterface<AnswerCase> {};

// The wire is not cleared after connect(), so each row also requires that connecting by itself
// sends nothing.
TEST_P(AnswerTest, AnswersEachOptionCommand) {
  const auto& p = GetParam();
  c.options.tn3270e = p.tn3270e_requested;
  
  connect();
  feed(p.from_host);
  EXPECT_THAT(socket.wire, ElementsAreArray(p.answer));
}

// WILL is answered with DO or DONT, and DO with WILL or WONT. WONT and DONT get silence, except
// DONT TN3270E, which gets WONT. Acceptance depends on the direction: WILL for option 03 is
// accepted with FF FD 03, but DO for the same option is refused with FF FC 03. The names become
// part of the gtest test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, AnswerTest,
    ::testing::Values(
        AnswerCase{"WillBinary", false, {0xFF, 0xFB, 0x00}, {0xFF, 0xFD, 0x00}},
        AnswerCase{"WillSga", false, {0xFF, 0xFB, 0x03}, {0xFF, 0xFD, 0x03}},
        AnswerCase{"WillTerminalType", false, {0xFF, 0xFB, 0x18}, {0xFF, 0xFD, 0x18}},
        AnswerCase{"WillEcho", false, {0xFF, 0xFB, 0x01}, {0xFF, 0xFD, 0x01}},
        AnswerCase{"WillEor", false, {0xFF, 0xFB, 0x19}, {0xFF, 0xFD, 0x19}},
        AnswerCase{"WillTn3270eOff", false, {0xFF, 0xFB, 0x28}, {0xFF, 0xFE, 0x28}},
        AnswerCase{"WillOther", false, {0xFF, 0xFB, 0x05}, {0xFF, 0xFE, 0x05}},
        AnswerCase{"WontEcho", false, {0xFF, 0xFC, 0x01}, {}},
        AnswerCase{"WontOther", false, {0xFF, 0xFC, 0x00}, {}},
        AnswerCase{"DoBinary", false, {0xFF, 0xFD, 0x00}, {0xFF, 0xFB, 0x00}},
        AnswerCase{"DoTerminalType", false, {0xFF, 0xFD, 0x18}, {0xFF, 0xFB, 0x18}},
        AnswerCase{"DoEor", false, {0xFF, 0xFD, 0x19}, {0xFF, 0xFB, 0x19}},
        AnswerCase{"DoTn3270eNotRequested", false, {0xFF, 0xFD, 0x28}, {0xFF, 0xFC, 0x28}},
        AnswerCase{"DoTn3270eRequested", true, {0xFF, 0xFD, 0x28}, {0xFF, 0xFB, 0x28}},
        AnswerCase{"Do102", false, {0xFF, 0xFD, 0x66}, {0xFF, 0xFB, 0x66}},
        AnswerCase{"DoOther", false, {0xFF, 0xFD, 0x03}, {0xFF, 0xFC, 0x03}},
        AnswerCase{"DontTn3270e", true, {0xFF, 0xFE, 0x28}, {0xFF, 0xFC, 0x28}},
        AnswerCase{"DontOther", false, {0xFF, 0xFE, 0x00}, {}},
        // Once DO TN3270E is agreed, WILL TN3270E is welcome.
        AnswerCase{"WillTn3270eAfterDo", true, {0xFF, 0xFD, 0x28, 0xFF, 0xFB, 0x28},
                   {0xFF, 0xFB, 0x28, 0xFF, 0xFD, 0x28}},
        AnswerCase{"TwoByteCommandsSilent", false,
                   {0xFF, 0xF6, 0xFF, 0xF1, 0xFF, 0xF9, 0xFF, 0xF2, 0xFF, 0xF0, 0xFF, 0x42}, {}},
        AnswerCase{"TerminalTypeSend", false, wrap_sb({0x18, 0x01}),
                   wrap_sb(ByteVector{0x18, 0x00} + ascii("IBM-3278-2-E"))},
        // Only TERMINAL-TYPE SEND is acted upon outside TN3270E.
        AnswerCase{"OtherSubnegotiationSkipped", false, wrap_sb({0x18, 0x00, 0x41}) +
                   wrap_sb({0x28, 0x08, 0x02}), {}}),
    [](const ::testing::TestParamInfo<AnswerCase>& tc) { return std::string(tc.param.name); });

// The order of the feeds matters. The session starts in line mode, DO 102 switches translation
// off, and DO END-OF-RECORD then ends line mode and switches translation back on.
TEST_F(ConnectionTest, OptionEffectsOnSessionModes) {
  connect();
  EXPECT_TRUE(s.modes.line_mode);
  EXPECT_FALSE(c.negotiator().remote_echo());
  feed({0xFF, 0xFB, 0x01});
  EXPECT_TRUE(c.negotiator().remote_echo());
  feed({0xFF, 0xFD, 0x66});
  EXPECT_TRUE(s.modes.no_translation);
  feed({0xFF, 0xFD, 0x19});
  EXPECT_FALSE(s.modes.line_mode);
  EXPECT_FALSE(s.modes.no_translation);

  // WONT ECHO erases the screen.
  s.ps.planes.character[5] = 'x';
  feed({0xFF, 0xFC, 0x01});
  EXPECT_EQ(s.ps.planes.character[5], 0);
}

// TN3270E is not requested here, so the DO is refused and tn3270e stays false, yet line mode ends
// all the same.
TEST_F(ConnectionTest, DoTn3270eEndsLineModeEitherWay) {
  connect();
  feed({0xFF, 0xFD, 0x28});
  EXPECT_FALSE(s.modes.line_mode);
  EXPECT_FALSE(s.modes.tn3270e);
  // The plain negotiation goes on after the refusal.
  feed(wrap_sb({0x18, 0x01}));
  // Looks at the last send alone, because the refusal of the DO is still on the wire ahead of it.
  EXPECT_THAT(socket.sent.back(), ElementsAreArray(wrap_sb(ByteVector{0x18, 0x00} +
                                                           ascii("IBM-3278-2-E"))));
}

TEST_F(ConnectionTest, TerminalTypeFollowsTheModel) {
  // The digit in the terminal name follows the model: Mod5 gives IBM-3278-5-E.
  s.options.model = screen::TerminalModel::Mod5;
  connect();
  feed(wrap_sb({0x18, 0x01}));
  EXPECT_THAT(socket.wire, ElementsAreArray(wrap_sb(ByteVector{0x18, 0x00} +
                                                    ascii("IBM-3278-5-E"))));
}

class Tn3270eTest : public ConnectionTest {
 protected:
  // The option must be on before DO TN3270E arrives, or the answer would be a refusal. The WILL it
  // causes is then cleared, so tests start with an empty wire.
  void SetUp() override {
    c.options.tn3270e = true;
    connect();
    feed({0xFF, 0xFD, 0x28});
    socket.wire.clear();
  }
};

// 28 08 02 is TN3270E SEND DEVICE-TYPE. The reply 28 02 07 is DEVICE-TYPE REQUEST with the
// terminal name, followed by CONNECT (01) and the LU name if one is wanted.
TEST_F(Tn3270eTest, DeviceTypeRequestWithAndWithoutLuName) {
  feed(wrap_sb({0x28, 0x08, 0x02}));
  EXPECT_THAT(socket.wire, ElementsAreArray(wrap_sb(ByteVector{0x28, 0x02, 0x07} +
                                                    ascii("IBM-3278-2-E"))));
  socket.wire.clear();
  // Takes effect without a new connection, as the reply is built from the setting when the SEND
  // arrives.
  c.negotiator().settings.lu_name_requested = "LU01";
  feed(wrap_sb({0x28, 0x08, 0x02}));
  EXPECT_THAT(socket.wire, ElementsAreArray(wrap_sb(ByteVector{0x28, 0x02, 0x07} +
                                                    ascii("IBM-3278-2-E") + ByteVector{0x01} +
                                                    ascii("LU01"))));
  // TERMINAL-TYPE SEND is not acted upon in TN3270E mode.
  socket.wire.clear();
  feed(wrap_sb({0x18, 0x01}));
  EXPECT_TRUE(socket.wire.empty());
}

// An accepted device type moves the exchange on to the functions: 28 03 07 requests 00, 02 and 04,
// which are BIND_IMAGE, RESPONSES and SYSREQ.
TEST_F(Tn3270eTest, DeviceTypeIsStoresLuAndRequestsFunctions) {
  const ByteVector functions_request = wrap_sb({0x28, 0x03, 0x07, 0x00, 0x02, 0x04});
  feed(wrap_sb(ByteVector{0x28, 0x02, 0x04} + ascii("IBM-3278-2-E") + ByteVector{0x01} +
               ascii("LU01")));
  EXPECT_EQ(s.lu_name, "LU01");
  EXPECT_THAT(socket.wire, ElementsAreArray(functions_request));

  socket.wire.clear();
  // An IS without a CONNECT part must lead to the same functions request.
  feed(wrap_sb(ByteVector{0x28, 0x02, 0x04} + ascii("IBM-3278-2-E")));
  EXPECT_THAT(socket.wire, ElementsAreArray(functions_request));
}

// The name has to match in full. IBM-3278-2 is a prefix of the expected name and IBM-3278-2-EX
// extends it, so a prefix comparison in either direction would fail here.
TEST_F(Tn3270eTest, DeviceTypeIsWithOtherNameIsIgnored) {
  for (const auto& name : {"IBM-3278-3-E", "IBM-3278-2", "IBM-3278-2-EX"}) {
    feed(wrap_sb(ByteVector{0x28, 0x02, 0x04} + ascii(name)));
    EXPECT_TRUE(socket.wire.empty()) << name;
  }
  EXPECT_EQ(s.lu_name, "");
}

// The IAC is followed by 0x41 instead of SE or a second IAC. The LU name is kept up to that point,
// but no functions request goes out.
TEST_F(Tn3270eTest, DeviceNameWithStrayIacIsStoredButNotAnswered) {
  feed(wrap_sb(ByteVector{0x28, 0x02, 0x04} + ascii("IBM-3278-2-E") + ByteVector{0x01} +
               ascii("LU") + ByteVector{0xFF, 0x41}));
  EXPECT_EQ(s.lu_name, "LU");
  EXPECT_TRUE(socket.wire.empty());
}

// FUNCTIONS IS ends the exchange silently, whereas FUNCTIONS REQUEST is answered by an IS with the
// host's own list: 28 03 07 02 gets 28 03 04 02.
TEST_F(Tn3270eTest, FunctionsIsAndRequest) {
  feed(wrap_sb({0x28, 0x03, 0x04, 0x00, 0x02, 0x04}));
  EXPECT_TRUE(socket.wire.empty());
  feed(wrap_sb({0x28, 0x03, 0x07, 0x02}));
  EXPECT_THAT(socket.wire, ElementsAreArray(wrap_sb({0x28, 0x03, 0x04, 0x02})));
  socket.wire.clear();
  feed(wrap_sb({0x28, 0x03, 0x04, 0x00, 0x02}));  // another FUNCTIONS IS: ignored
  // 01 is neither IS nor REQUEST, so it draws no answer.
  feed(wrap_sb({0x28, 0x03, 0x01}));
  EXPECT_TRUE(socket.wire.empty());
}

// 28 02 06 05 03 is DEVICE-TYPE REJECT with REASON 3. The message box is answered within the feed,
// and Cancel turns TN3270E off with a WONT.
TEST_F(Tn3270eTest, RejectShowsReasonAndCancelLeavesRejected) {
  ui.answer = platform::MessageAnswer::Cancel;
  feed(wrap_sb({0x28, 0x02, 0x06, 0x05, 0x03}));
  EXPECT_EQ(s.status(), screen::Status::Rejected);
  EXPECT_FALSE(s.modes.tn3270e);
  EXPECT_THAT(socket.wire, ElementsAreArray({0xFF, 0xFC, 0x28}));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "The device is not known to the server.");
  // The number in the caption is the reason code from the wire.
  EXPECT_EQ(ui.messages[0].caption, "Pelko Connection Error 3");
  EXPECT_EQ(ui.messages[0].buttons, platform::MessageButtons::RetryCancel);
  EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Exclamation);

  // The server closes: no reconnect even when it is on, and REJECTED stays.
  c.options.auto_reconnect = true;
  const int starts = socket.starts;
  c.closed(0);
  EXPECT_EQ(s.status(), screen::Status::Rejected);
  EXPECT_EQ(socket.starts, starts);
}

// Retry acts like a connect by the user: the session file name is dropped and the dialog runs. The
// recording hook declines the dialog by default, hence dialog_ok. The status stays at Connecting
// because no connect_completed() follows.
TEST_F(Tn3270eTest, RejectRetryStartsInteractiveConnectWithDialog) {
  ui.answer = platform::MessageAnswer::Retry;
  hooks.dialog_ok = true;
  const int starts = socket.starts;
  feed(wrap_sb({0x28, 0x02, 0x06, 0x05, 0x01}));
  EXPECT_EQ(hooks.session_file_clears, 1);
  EXPECT_EQ(hooks.dialogs, 1);
  EXPECT_EQ(socket.starts, starts + 1);
  EXPECT_EQ(c.reason(), ConnectReason::Interactive);
  EXPECT_EQ(s.status(), screen::Status::Connecting);
}

// 5 is the last code in the table, 6 the first beyond it and 0xFF the largest possible.
TEST(RejectTexts, EveryReasonHasItsText) {
  EXPECT_EQ(reject_text(0), "Device name requested is the partner to some other terminal.");
  EXPECT_EQ(reject_text(5),
            "The requested device name is incompatible with the requested device type.\n"
            "(LUNAME specification may be invalid)");
  EXPECT_EQ(reject_text(6), "Unknown error occurred while attempting connection");
  EXPECT_EQ(reject_text(0xFF), "Unknown error occurred while attempting connection");
}

TEST_F(Tn3270eTest, AlwaysResponseIsAnsweredBeforeTheData) {
  // Started after SetUp(), so the trace holds nothing of the negotiation.
  trace.start();
  // Erase/Write with a header asking for a response, sequence 00 FF (doubled on the wire).
  feed({0x00, 0x00, 0x02, 0x00, 0xFF, 0xFF, 0xF5, 0xC3, 0x11, 0x40, 0x40, 0xC1, 0xFF, 0xEF});
  // The answer has data type 02 and repeats the sequence number 00 FF, its 0xFF doubled again,
  // then one data byte 00 and IAC EOR.
  EXPECT_THAT(socket.wire,
              ElementsAreArray({0x02, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0xEF}));
  EXPECT_EQ(row_text(0), "A");
  // Traced as sent before the record itself, which is traced without its header.
  std::vector<std::uint8_t> types;
  for (const auto& r : trace_records()) types.push_back(r.type);
  EXPECT_THAT(types, ElementsAreArray({8, 3, 2, 1}));  // the IAC EOR last
  EXPECT_THAT(traced(TraceType::Received)[0], ElementsAreArray({0xF5, 0xC3, 0x11, 0x40, 0x40, 0xC1}));
}

TEST_F(Tn3270eTest, HeaderDataTypesChangeTheSession) {
  // Lies beyond the text to come, so its disappearance proves an erase and not an overwrite.
  s.ps.planes.character[3] = 'x';
  feed({0x07, 0x00, 0x00, 0x00, 0x01, 0xC1, 0xFF, 0xEF});  // SSCP-LU data "A"
  EXPECT_TRUE(s.modes.sscp_lu);
  EXPECT_EQ(s.status(), screen::Status::Unlocked);
  EXPECT_EQ(s.modes.last_data_type, 7);
  EXPECT_EQ(s.ps.planes.character[3], 0);  // the first SSCP-LU record erased the screen
  EXPECT_EQ(row_text(0), "A");
  feed({0x07, 0x00, 0x00, 0x00, 0x02, 0xC2, 0xFF, 0xEF});
  EXPECT_EQ(row_text(0), "AB");  // the second did not

  feed({0x04, 0x00, 0x00, 0x00, 0x03, 0x01, 0xFF, 0xEF});  // UNBIND
  EXPECT_FALSE(s.modes.sscp_lu);
  EXPECT_EQ(row_text(0), "");
  EXPECT_EQ(s.modes.last_data_type, 4);
}

// Sequence 255 is 00 FF in the header and 00 FF FF on the wire. The counter then goes on to 256,
// so it must be wider than one byte.
TEST_F(Tn3270eTest, SentRecordsCarryTheHeaderAndSequence) {
  c.negotiator().sequence = 255;
  c.send_record(std::vector<std::uint8_t>{0x7D, 0x40, 0x40});
  EXPECT_THAT(socket.wire, ElementsAreArray({0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x7D, 0x40,
                                             0x40, 0xFF, 0xEF}));
  EXPECT_EQ(c.negotiator().sequence, 256);
}

}  // namespace
}  // namespace pelko::net::testing
