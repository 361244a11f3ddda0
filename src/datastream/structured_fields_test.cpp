/*
 * Sends whole host records, written as hex, through a real RecordDispatcher into StructuredFields
 * and checks what comes out: the bytes caught by the sender, the state of the screen and the
 * messages shown on the recording UI. Expected answers are put together from the reply constants
 * below, in list order behind the AID byte 88. Captured records pile up within a test, so a test
 * either looks at the last one or clears the list first.
 */
#include "datastream/structured_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "datastream/record_dispatcher.h"
#include "datastream/testing/capturing_sender.h"
#include "datastream/testing/hex.h"
#include "platform/testing/recording_ui.h"

namespace pelko::datastream {
namespace {

using testing::CapturingSender;
using Bytes8 = std::vector<std::uint8_t>;

using testing::hex;

Bytes8 cat(std::initializer_list<Bytes8> parts) {
  Bytes8 out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The replies of a Mod 2 session with the default options, as the host sees them.
const Bytes8 kUsableArea = hex("00 17 81 81 01 00 00 50 00 18 01 00 D3 03 20 00 9E 02 58 07 0C 07 80");
// The leading two bytes count the whole reply, themselves included: 00 11 is 17 bytes. The default
// size and then the alternate size close it, columns before rows, so 00 50 00 18 is 80 by 24.
const Bytes8 kImplicitPartition = hex("00 11 81 A6 00 00 0B 01 00 00 50 00 18 00 50 00 18");
const Bytes8 kColour = hex("00 16 81 86 00 08 00 F4 F1 F1 F2 F2 F3 F3 F4 F4 F5 F5 F6 F6 F7 F7");
const Bytes8 kHighlighting = hex("00 0D 81 87 04 00 F0 F1 F1 F2 F2 F4 F4");
const Bytes8 kReplyModes = hex("00 07 81 88 00 01 02");
const Bytes8 kAuxiliaryDevice = hex("00 06 81 99 00 00");
// The 00 25 after 02 B9 is code page 37, sent while reply_code_page is off.
const Bytes8 kCharacterSets =
    hex("00 1B 81 85 82 00 07 0C 00 00 00 00 07 00 00 00 02 B9 00 25 01 00 F1 03 C3 01 36");
// The length 3F is 63: 43 bytes of hex and the 20 characters of the text, which go out as PC
// characters and not in host code.
const Bytes8 kOem = cat({hex("00 3F 81 8F 00 00 E3 C3 D7 F3 F2 F7 F0 40 D7 C5 D3 D2 D6 40 40 40"
                             " 04 01 00 00 25 FF 02 06 00 00 7F 00 00 01 00 00 00 00 00 00 28"),
                         Bytes8{'(', 'N', 'o', 't', ' ', 'y', 'e', 't', ' ', 'l', 'o', 'g', 'g',
                                'e', 'd', ' ', 'i', 'n', '!', ')'}});
// Nine codes after a four-byte header make 0D. A8 is listed although the normal query list does
// not send that reply; a host gets it by asking for it.
const Bytes8 kSummary = hex("00 0D 81 80 80 81 85 86 87 88 99 A6 A8");

class StructuredFieldsTest : public ::testing::Test {
 protected:
  StructuredFieldsTest() {
    auto c = Collaborators::nulls();
    c.replies = &replies;
    c.structured_fields = &fields;
    d.collaborators() = c;
    fields.transfer = &transfer;
    fields.host_actions = &actions;
    s.erase_and_set_mode(screen::ScreenMode::Default);
    // Starting from Unlocked lets a test see the change to SysLock that a query causes.
    s.set_status(screen::Status::Unlocked);
  }
  void host(std::string_view record) { d.receive_record(hex(record)); }
  // Gives an empty vector when nothing was sent, so a comparison fails cleanly instead of calling
  // back() on an empty list.
  Bytes8 last_sent() const {
    return sender.sent.empty() ? Bytes8{} : sender.sent.back().bytes;
  }

  // One object stands in for both receivers. The fields are copied because host() parses into a
  // temporary that is gone once the record is processed.
  struct Fields : DftTransferReceiver, HostActionFieldReceiver {
    void receive_transfer_field(Bytes f) override { transfer.emplace_back(f.begin(), f.end()); }
    void receive_host_action_field(Bytes f) override { action.emplace_back(f.begin(), f.end()); }
    std::vector<Bytes8> transfer;
    std::vector<Bytes8> action;
  };

  // Members are built in the order written here, and later ones take references to earlier ones,
  // so fields must stay below s, sender, replies and d.
  platform::testing::RecordingUi ui;
  platform::ManualClock clock;
  screen::Screen s{ui};
  CapturingSender sender;
  InboundReplies replies{s, sender};
  RecordDispatcher d{s, clock};
  StructuredFields fields{s, sender, replies, d};
  Fields transfer;
  // A second name for the same object; the two kinds of field are told apart by the lists transfer
  // and action.
  Fields& actions = transfer;
};

TEST_F(StructuredFieldsTest, QueryIsAnsweredWithTheNormalList) {
  host("F3 00 05 01 FF 02");
  ASSERT_EQ(sender.sent.size(), 1u);
  const Bytes8 expected = cat({hex("88"), kUsableArea, kImplicitPartition, kColour, kHighlighting,
                               kReplyModes, kAuxiliaryDevice, kCharacterSets, kOem, kSummary});
  // The AID and the nine replies: 1 + 23 + 17 + 22 + 13 + 7 + 6 + 27 + 63 + 13. Other tests use
  // 192 to recognise the normal list.
  EXPECT_EQ(expected.size(), 192u);
  EXPECT_EQ(sender.sent[0].bytes, expected);
  EXPECT_FALSE(sender.sent[0].with_time);
  EXPECT_EQ(s.status(), screen::Status::SysLock);
}

// The byte after 03 selects the answer: 00 and 40 give the listed codes in the order asked, 80
// gives the full list, C0 gives nothing. A code without a reply (84) still yields a record holding
// just the AID, which differs from sending nothing. The keyboard locks in each case.
TEST_F(StructuredFieldsTest, QueryListRequestTypes) {
  struct Case {
    const char* record;
    Bytes8 answer;  // empty: nothing sent
  };
  const Bytes8 all = cat({hex("88"), kUsableArea, kImplicitPartition, kColour, kHighlighting,
                          kReplyModes, kAuxiliaryDevice, kCharacterSets, kOem, kSummary});
  for (const auto& c : {
           Case{"F3 00 07 01 FF 03 00 81", cat({hex("88"), kUsableArea})},
           Case{"F3 00 07 01 FF 03 00 84", hex("88")},
           Case{"F3 00 09 01 FF 03 40 88 A8 99",
                cat({hex("88"), kReplyModes, hex("00 09 81 A8 02 00 F0 FF FF"), kAuxiliaryDevice})},
           Case{"F3 00 06 01 FF 03 80", all},
           Case{"F3 00 07 01 FF 03 C0 81", {}},
           Case{"F3 00 05 01 FF 04", {}},
       }) {
    // Without the clearing, an answer left by the previous case could pass for this one; the
    // status is reset because each case ends in SysLock.
    sender.sent.clear();
    s.set_status(screen::Status::Unlocked);
    host(c.record);
    if (c.answer.empty()) {
      EXPECT_TRUE(sender.sent.empty()) << c.record;
    } else {
      EXPECT_EQ(last_sent(), c.answer) << c.record;
    }
    EXPECT_EQ(s.status(), screen::Status::SysLock) << c.record;
  }
}

TEST_F(StructuredFieldsTest, RepliesCarryTheSessionsValues) {
  s.options.model = screen::TerminalModel::Mod4;
  // The block size goes out enlarged by 27: 2500 becomes 2527, which is 09 DF in the reply below.
  fields.options.transfer_block_size = 2500;
  fields.options.reply_code_page = true;
  // 273 is 0x0111, so 01 11 takes the place of 00 25 in the character sets reply.
  fields.options.host_code_page = 273;
  EXPECT_EQ(fields.query_reply(query::kUsableArea),
            hex("00 17 81 81 01 00 00 50 00 2B 01 00 D3 03 20 00 9E 02 58 07 0C 07 80"));
  EXPECT_EQ(fields.query_reply(query::kImplicitPartition),
            hex("00 11 81 A6 00 00 0B 01 00 00 50 00 18 00 50 00 2B"));
  EXPECT_EQ(fields.query_reply(query::kDistributedDataManagement),
            hex("00 0C 81 95 00 00 09 DF 09 DF 01 01"));
  EXPECT_EQ(fields.query_reply(query::kCharacterSets),
            hex("00 1B 81 85 82 00 07 0C 00 00 00 00 07 00 00 00 02 B9 01 11 01 00 F1 03 C3 01 36"));

  // Rows come first here but columns first in the replies: 200 is C8 at byte 7 and 72 is 48 at
  // byte 9, each the low half of a two-byte value.
  s.terminal_types.set_user_size({72, 200});
  s.options.model = screen::TerminalModel::User;
  s.options.default_size = {30, 100};
  EXPECT_EQ((*fields.query_reply(query::kUsableArea))[7], 0xC8);
  EXPECT_EQ((*fields.query_reply(query::kUsableArea))[9], 0x48);
  EXPECT_EQ(fields.query_reply(query::kImplicitPartition),
            hex("00 11 81 A6 00 00 0B 01 00 00 64 00 1E 00 C8 00 48"));
}

// Both conditions are needed for the longer list: the DFT option and a transfer status. Each is
// tested without the other.
TEST_F(StructuredFieldsTest, TransferListOnlyDuringADftTransfer) {
  fields.options.dft_mode = true;
  host("F3 00 05 01 FF 02");
  EXPECT_EQ(last_sent().size(), 192u);  // no DDM before a transfer

  s.set_status(screen::Status::TrReady);
  host("F3 00 05 01 FF 02");
  const Bytes8 ddm = hex("00 0C 81 95 00 00 09 DF 09 DF 01 01");
  EXPECT_EQ(last_sent(), cat({hex("88"), kUsableArea, kImplicitPartition, kColour, kHighlighting,
                              kReplyModes, kAuxiliaryDevice, kCharacterSets, ddm, kOem, kSummary}));
  // The host answers the transfer command's query; the keyboard is not locked over it.
  EXPECT_EQ(s.status(), screen::Status::TrReady);

  fields.options.dft_mode = false;
  host("F3 00 05 01 FF 02");
  EXPECT_EQ(last_sent().size(), 192u);
}

TEST_F(StructuredFieldsTest, EraseResetSwitchesTheScreenSize) {
  s.options.model = screen::TerminalModel::Mod4;
  host("F5 C3 C1 C2");  // Erase/Write: AB on the default screen
  // 80 selects the alternate size, 43 by 80 for this model, and 00 returns to the default. The
  // character check shows that the earlier text is erased too.
  host("F3 00 04 03 80");
  EXPECT_EQ(s.ps.geometry, (screen::Geometry{43, 80}));
  EXPECT_EQ(s.ps.planes.character[0], 0);
  host("F3 00 04 03 00");
  EXPECT_EQ(s.ps.geometry, (screen::Geometry{24, 80}));
}

TEST_F(StructuredFieldsTest, UnknownFieldIsReportedAndTheNextOneRuns) {
  // The field claims 5 bytes but the record holds 4; it is cut to the record and still reported.
  host("F3 00 05 77 00");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Unknown Structured Field Received, code=77");
  EXPECT_EQ(ui.messages[0].caption, "SNA code Error");
  EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Exclamation);
  host("F3 00 04 77 00 00 05 01 FF 02");
  EXPECT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(last_sent().size(), 192u);

  // A host action field other than 0x1F is unknown too.
  host("F3 00 04 0F 20");
  ASSERT_EQ(ui.messages.size(), 3u);
  EXPECT_EQ(ui.messages[2].text, "Unknown Structured Field Received, code=0F");
}

TEST_F(StructuredFieldsTest, SetReplyModeAndOutbound3270Data) {
  // Two fields in one record: reply mode 02 with attribute types 41 and 42, then an Erase/Write
  // whose address 40 40 is position 0. The reply mode outlasts that write.
  host("F3 00 07 09 00 02 41 42 00 0B 40 00 F5 C3 11 40 40 C8 C9");
  EXPECT_EQ(replies.reply_mode(), reply_mode::kCharacter);
  EXPECT_EQ(replies.reply_attribute_types(), hex("41 42"));
  EXPECT_EQ(s.ps.planes.character[0], 'H');
  EXPECT_EQ(s.ps.planes.character[1], 'I');
  // Outbound data cannot carry another structured-field record.
  host("F3 00 0A 40 00 F3 00 05 01 FF 02");
  EXPECT_TRUE(sender.sent.empty());
}

TEST_F(StructuredFieldsTest, HandOversToTransferAndHostActions) {
  // With no transfer under way the field is dropped silently; the message check at the end covers
  // this record as well.
  host("F3 00 05 D0 11 22");
  EXPECT_TRUE(transfer.transfer.empty());  // no transfer under way
  s.set_status(screen::Status::TrData);
  host("F3 00 05 D0 11 22 00 06 0F 1F 01 02");
  ASSERT_EQ(transfer.transfer.size(), 1u);
  EXPECT_EQ(transfer.transfer[0], hex("00 05 D0 11 22"));
  ASSERT_EQ(actions.action.size(), 1u);
  EXPECT_EQ(actions.action[0], hex("00 06 0F 1F 01 02"));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(StructuredFieldsTest, FieldLengths) {
  // Length 0 takes the rest of the record: the codes run to its end.
  host("F3 00 00 01 FF 03 00 81 88");
  EXPECT_EQ(last_sent(), cat({hex("88"), kUsableArea, kReplyModes}));
  // A length beyond the record is cut to it.
  host("F3 00 40 01 FF 03 00 99");
  EXPECT_EQ(last_sent(), cat({hex("88"), kAuxiliaryDevice}));
  // A length too short for a header ends the record.
  sender.sent.clear();
  // Neither a first field of length 1 nor a trailing one of length 2 draws a message, and the
  // query ahead of the trailing one is still answered, hence one record in all.
  host("F3 00 01 01 FF 02");
  host("F3 00 05 01 FF 02 00 02 01");
  ASSERT_EQ(sender.sent.size(), 1u);
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace pelko::datastream
