/*
 * Checks the exact bytes of the inbound replies and which of the two send calls carried them. A
 * test fills the screen by passing host records through a real record dispatcher or by setting
 * planes directly, then asks for a reply, either by calling the reply object or by sending a host
 * read command that the dispatcher routes to it. The capturing sender keeps the sent records in
 * order, so tests with several replies index into its list.
 */
#include "datastream/inbound_replies.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "datastream/hex_records.h"
#include "datastream/record_dispatcher.h"
#include "datastream/testing/capturing_sender.h"
#include "datastream/testing/hex.h"
#include "datastream/testing/record_builder.h"
#include "screen/fields.h"
#include "platform/testing/recording_ui.h"

namespace pelko::datastream {
namespace {

using testing::CapturingSender;
using testing::Record;
using Bytes8 = std::vector<std::uint8_t>;

using testing::hex;

class InboundRepliesTest : public ::testing::Test {
 protected:
  InboundRepliesTest() {
    // The null collaborators ignore what the dispatcher tells them; replacing just the replies
    // entry lets host read commands reach the object under test.
    auto c = Collaborators::nulls();
    c.replies = &replies;
    d.collaborators() = c;
    replies.take_read_buffer_start_from(&d);
    s.erase_and_set_mode(screen::ScreenMode::Default);
    s.set_status(screen::Status::Connected);
  }
  void host(const Record& r) { d.receive_record(r); }
  void host(std::initializer_list<std::uint8_t> bytes) {
    const Bytes8 v(bytes);
    d.receive_record(v);
  }
  // Typing: the character lands at the address and its field is marked modified.
  void type(int address, std::string_view text) {
    for (const char c : text) {
      s.ps.cursor = address;
      // The call is given no address, so the cursor has to be on the typed position first. It is
      // left on the last character, which is why tests set the cursor again before reading.
      screen::mark_field_modified(s.ps, s.modes.sscp_lu);
      s.ps.planes.character[static_cast<std::size_t>(address)] = static_cast<std::uint8_t>(c);
      s.ps.changed[static_cast<std::size_t>(address)] = 1;
      ++address;
    }
  }
  const CapturingSender::Sent& only_sent() {
    EXPECT_EQ(sender.sent.size(), 1u);
    return sender.sent.back();
  }

  // Members are built in this order: the screen needs the UI, the replies need the screen and the
  // sender, and the dispatcher needs the screen and the clock.
  platform::testing::RecordingUi ui;
  platform::ManualClock clock;
  screen::Screen s{ui};
  CapturingSender sender;
  InboundReplies replies{s, sender};
  RecordDispatcher d{s, clock};
};

TEST_F(InboundRepliesTest, EnterOnAnUnformattedScreen) {
  host(Record().erase_write(0xC3).text("LOGON"));
  s.ps.cursor = 5;
  replies.read_modified(0x7D);
  EXPECT_EQ(only_sent().bytes, hex("7D 40 C5 D3 D6 C7 D6 D5"));
  EXPECT_TRUE(only_sent().with_time);
}

TEST_F(InboundRepliesTest, EnterSendsModifiedFieldsOnly) {
  // Protected label, a modified input field at 9 with AB and nulls, an unmodified one at 40
  // and an empty modified one at 60.
  host(Record().erase_write(0xC3).sf(0x60).text("NAME").sba(9).sf(0x40).sba(40).sf(0x40)
           .text("XY").sba(60).sf(0x41).sba(70).sf(0x60));
  type(10, "AB");
  s.ps.cursor = 12;
  replies.read_modified(0x7D);
  // The cursor at 12 goes as 40 4C and the field data at 10 as 40 4A; the empty field still gives
  // its address, 61, as 40 7D.
  EXPECT_EQ(only_sent().bytes, hex("7D 40 4C 11 40 4A C1 C2 11 40 7D"));
}

TEST_F(InboundRepliesTest, FieldAtTheLastPositionWrapsToAddressZero) {
  // The attribute sits on 1919, so its data starts at 0 and the reply must say 40 40. The walk
  // ends at the attribute on 5, and the nulls at 2 to 4 are dropped.
  host(Record().erase_write(0xC3).sba(5).sf(0x60).sba(1919).sf(0x41).text("HI"));
  s.ps.cursor = 0;
  replies.read_modified(0x7D);
  EXPECT_EQ(only_sent().bytes, hex("7D 40 40 11 40 40 C8 C9"));
}

TEST_F(InboundRepliesTest, WrappedFieldEndsTheScanAndGraphicEscapesGoRaw) {
  // One modified field from 1900 that wraps to the attribute at 10.
  host(Record().erase_write(0xC3).sba(10).sf(0x60).sba(1900).sf(0x41).text("A").ge(0xAD)
           .sba(0).text("Z"));
  s.ps.cursor = 0;
  replies.read_modified(0x7D);
  // Data starts at 1901 = 29 * 64 + 45, sent as 5D 6D. The Z at position 0 belongs to the same
  // field and follows without a new address.
  EXPECT_EQ(only_sent().bytes, hex("7D 40 40 11 5D 6D C1 08 AD E9"));
}

TEST_F(InboundRepliesTest, OnlyTheGraphicEscapeSetGetsAGraphicEscapeInReadModified) {
  // Character sets that share bits with 0xF1 (0x40, 0xF0) are translated like any other;
  // Read Buffer keeps its bit test and sends their bytes untranslated.
  host(Record().erase_write(0xC3).sf(0x41).sa(0x43, 0x40).text("A").sa(0x43, 0xF0).text("B")
           .sa(0x43, 0x00).ge(0xAD).sf(0x60));
  s.ps.cursor = 0;
  replies.read_modified(0x7D);
  EXPECT_EQ(only_sent().bytes, hex("7D 40 40 11 40 C1 C1 C2 08 AD"));

  replies.set_reply_mode(reply_mode::kExtendedField, {});
  replies.read_buffer();
  ASSERT_EQ(sender.sent.size(), 2u);
  const auto& rb = sender.sent[1].bytes;
  // Untranslated means the stored PC byte: A goes as 41 here but as C1 in the Read Modified above.
  // Searching for the run keeps the field colours at the front of the reply out of the check.
  const Bytes8 raw = hex("08 41 08 42 08 AD");
  EXPECT_NE(std::search(rb.begin(), rb.end(), raw.begin(), raw.end()), rb.end());
}

TEST_F(InboundRepliesTest, AttentionKeysAndTheHostsReadAfterThem) {
  replies.aid_only(0x6C);
  ASSERT_EQ(sender.sent.size(), 1u);
  EXPECT_EQ(sender.sent[0].bytes, hex("6C"));
  EXPECT_TRUE(sender.sent[0].with_time);

  // The key dispatcher keeps the AID; a Read Modified from the host then gets a short read.
  s.aid = 0x6C;
  s.ps.cursor = 81;
  host({0xF6});
  ASSERT_EQ(sender.sent.size(), 2u);
  EXPECT_EQ(sender.sent[1].bytes, hex("6C C1 D1"));
  EXPECT_FALSE(sender.sent[1].with_time);

  // Read Modified All always sends the fields.
  host({0x6E});
  // No field and no text is on the screen, so the bytes equal those of the short read; only the
  // send time tells the two replies apart.
  ASSERT_EQ(sender.sent.size(), 3u);
  EXPECT_EQ(sender.sent[2].bytes, hex("6C C1 D1"));
  EXPECT_TRUE(sender.sent[2].with_time);
}

TEST_F(InboundRepliesTest, ReadBufferInFieldMode) {
  host(Record().erase_write(0xC3).sf(0x60).text("AB").ge(0xAD));
  s.aid = 0x60;
  s.ps.cursor = 0;
  host({0xF2});
  const auto& r = only_sent();
  ASSERT_EQ(r.bytes.size(), 3u + 1920u + 1u);  // one attribute takes two bytes
  // Field mode sends the attribute as stored, with its 0x80 bit (E0, not 60), and the Graphic
  // Escape character without a leading 08. The null after it is sent too.
  EXPECT_EQ(Bytes8(r.bytes.begin(), r.bytes.begin() + 9), hex("60 40 40 1D E0 C1 C2 AD 00"));
  EXPECT_TRUE(r.with_time);
}

TEST_F(InboundRepliesTest, ReadBufferInExtendedAndCharacterModes) {
  for (int i = 0; i < 25; ++i) s.options.colour_items[static_cast<std::size_t>(i)] = 0x12;
  // SFE protected with highlight reverse, then A; SA colour red for B; GE character.
  host(Record().erase_write(0xC3).sfe({0xC0, 0x60, 0x41, 0xF2}).text("A").sa(0x42, 0xF2)
           .text("B").sa(0x00, 0x00).ge(0xAD));
  // The host record leaves this colour at 0, because the attribute value 0x60 lacks bit 0x80 and
  // the SFE has no colour pair.
  s.ps.planes.colour[0] = 0x12;  // the attribute's own colour: foreground 2, background 1
  s.ps.cursor = 0;
  s.aid = 0x60;
  replies.set_reply_mode(reply_mode::kExtendedField, {});
  replies.read_buffer();
  EXPECT_EQ(Bytes8(sender.sent[0].bytes.begin(), sender.sent[0].bytes.begin() + 17),
            hex("60 40 40 29 04 C0 60 42 F2 45 F1 41 F2 C1 C2 08 AD"));

  replies.set_reply_mode(reply_mode::kCharacter, hex("41 42"));
  replies.read_buffer();
  // A has no colour of its own, so no SA precedes it despite the coloured attribute. B brings
  // three SAs, and the Graphic Escape after the reset brings three more with value 0.
  EXPECT_EQ(Bytes8(sender.sent[1].bytes.begin(), sender.sent[1].bytes.begin() + 36),
            hex("60 40 40 29 04 C0 60 42 F2 45 F1 41 F2 C1 28 42 F2 28 45 F1 28 41 00 C2"
                " 28 42 00 28 45 00 28 41 00 08 AD 00"));
  EXPECT_EQ(replies.reply_attribute_types(), hex("41 42"));

  replies.set_reply_mode(0x07, {});
  replies.read_buffer();
  EXPECT_EQ(sender.sent[2].bytes, hex("60 40 40"));
}

TEST_F(InboundRepliesTest, ReadBufferStartsWhereAChainedWriteSetIt) {
  d.options.cmd_chaining = true;
  host(Record().erase_write(0xC3).sba(1915).text("WXYZ"));
  // Exactly five bytes, with 0x40 as the second and an SBA third, make the dispatcher keep 1916 as
  // the start. The reply therefore skips the W at 1915 and ends with the null at 1919.
  host(Record().write(0x40).sba(1916));
  s.ps.cursor = 0;
  replies.read_buffer();
  EXPECT_EQ(sender.sent.back().bytes, hex("60 40 40 E7 E8 E9 00"));
}

TEST_F(InboundRepliesTest, LargeScreensUseFourteenBitAddresses) {
  s.terminal_types.set_user_size({72, 200});
  s.options.model = screen::TerminalModel::User;
  s.erase_and_set_mode(screen::ScreenMode::Alternate);
  ASSERT_EQ(s.ps.size(), 14400);
  // A plain Write keeps the alternate size; Erase/Write would switch back to the default screen.
  host(Record(14400).write(0xC3).sba(14398).sf(0x41).text("Q"));
  s.ps.cursor = 14399;
  replies.read_modified(0x7D);
  EXPECT_EQ(only_sent().bytes, hex("7D 38 3F 11 38 3F D8"));
}

TEST_F(InboundRepliesTest, SscpLuModeSendsOnlyTheTypedCharacters) {
  s.modes.sscp_lu = true;
  host(Record().text("READY"));  // SSCP-LU data from the host, repainted at its end
  type(80, "IBM");
  s.ps.planes.field_attribute[500] = 0x81;  // a stray modified tag is reset too
  replies.read_modified(0x7D);
  EXPECT_EQ(only_sent().bytes, hex("C9 C2 D4"));
  EXPECT_EQ(s.ps.changed[80], 0);
  EXPECT_EQ(s.ps.planes.field_attribute[500], 0x80);
}

TEST_F(InboundRepliesTest, NoTranslationModeSendsPcCharacters) {
  s.modes.no_translation = true;
  s.ps.planes.character[0] = 'A';
  s.ps.cursor = 1;
  replies.read_modified(0x7D);
  EXPECT_EQ(only_sent().bytes, hex("7D 40 C1 41"));
}

TEST_F(InboundRepliesTest, EveryPositionAGraphicEscapeInCharacterModeFitsWhole) {
  s.terminal_types.set_user_size({72, 200});
  s.options.model = screen::TerminalModel::User;
  s.erase_and_set_mode(screen::ScreenMode::Alternate);
  for (std::size_t i = 0; i < 14400; ++i) {
    s.ps.planes.charset[i] = screen::kGraphicEscapeSet;
    s.ps.planes.character[i] = 0xAD;
    // Alternating colours make neighbours differ, so all positions need three SAs: 9 bytes, plus 2
    // for the Graphic Escape, is 11. The last index, 14399, is odd and so ends with 0x34.
    s.ps.planes.colour[i] = i % 2 == 0 ? 0x12 : 0x34;
    s.ps.planes.highlight[i] = 1;
  }
  replies.set_reply_mode(reply_mode::kCharacter, {});
  replies.read_buffer();
  EXPECT_EQ(only_sent().bytes.size(), 3u + 14400u * 11u);
  EXPECT_EQ(Bytes8(sender.sent[0].bytes.end() - 11, sender.sent[0].bytes.end()),
            hex("28 42 F4 28 45 F3 28 41 F1 08 AD"));
}

}  // namespace
}  // namespace pelko::datastream
