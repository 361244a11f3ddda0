// Orders of the write commands, each through a whole record as a host would send it.
#include <algorithm>

#include "datastream/testing/dispatcher_fixture.h"

namespace pelko::datastream::testing {
namespace {

using OrdersTest = DispatcherTest;

// The restore bit in the 0xC3 control byte is what resets the AID and unlocks the keyboard after
// the orders have run.
TEST_F(OrdersTest, EraseWriteWithProtectedFieldAndText) {
  send({0xF5, 0xC3, 0x11, 0x40, 0x40, 0x1D, 0x60, 0xC8, 0xC5, 0xD3, 0xD3, 0xD6});
  EXPECT_EQ(fa(0), 0x60 | 0x80);
  EXPECT_EQ(ch(0), ' ');
  EXPECT_EQ(text(1, 5), "HELLO");
  EXPECT_EQ(s.ps.planes.host_byte[1], 0xC8);
  EXPECT_EQ(s.status(), screen::Status::Unlocked);
  EXPECT_EQ(s.aid, 0x60);
  EXPECT_EQ(colour(0), 0x10 + 18) << "protected normal field colour";
}

TEST_F(OrdersTest, WriteWrapsPastTheLastPosition) {
  // 5D 7F is 29 * 64 + 63 = 1919. The two characters arrive as one run, which is split at the end
  // of the screen into one position there and one at 0.
  send({0xF1, 0x00, 0x11, 0x5D, 0x7F, 0xC1, 0xC2});
  EXPECT_EQ(ch(1919), 'A');
  EXPECT_EQ(ch(0), 'B');
  EXPECT_EQ(s.ps.buffer_address, 1);
}

TEST_F(OrdersTest, RepeatToTheStartingAddressFillsTheScreen) {
  // Start and stop are both 0, and the count (0 - 0 + 1920 - 1) % 1920 + 1 gives 1920 rather than
  // none.
  send({0xF1, 0x00, 0x3C, 0x40, 0x40, 0x40});
  for (int a = 0; a < 1920; ++a) ASSERT_EQ(ch(a), ' ') << a;
  EXPECT_EQ(s.ps.buffer_address, 0);
}

TEST_F(OrdersTest, RepeatToAddressWithGraphicEscape) {
  // The stop address is not filled: from 80 to 85 is five characters, and the X that follows lands
  // on 85 itself.
  send(Record().write(0).sba(80).byte(0x3C).address(85).ge(0xA2).text("X"));
  for (int a = 80; a < 85; ++a) {
    EXPECT_EQ(ch(a), 0xA2);
    EXPECT_EQ(cs(a), screen::kGraphicEscapeSet);
  }
  EXPECT_EQ(ch(85), 'X');
}

TEST_F(OrdersTest, RepeatOfAnAddressOrderDropsTheRestSilently) {
  // The result is the same as for an address outside the screen, but no message box is shown
  // because the address 10 itself is valid.
  EXPECT_EQ(send(Record().write(0).ra(10, 0x11).text("LOST")), WriteResult::InvalidAddress);
  EXPECT_EQ(ch(0), 0);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(OrdersTest, ProgramTabAfterDataNullsTheRestOfTheField) {
  send(Record().erase_write(0).sf(0x40).text("AAAAAAAAAA").sba(11).sf(0x60).text("P")
           .sf(0x40).text("BBBB").sba(13).sf(0x40));
  // Field at 0 holds A's up to 10; now write two characters and tab.
  send(Record().write(0).sba(1).text("XY").pt().text("Z"));
  EXPECT_EQ(text(1, 10), "XY........");
  EXPECT_EQ(ch(14), 'Z') << "lands in the next unprotected field";
}

TEST_F(OrdersTest, ProgramTabAfterAnOrderDoesNotErase) {
  send(Record().erase_write(0).sf(0x40).text("AAAA").sf(0x60).text("P").sf(0x40).text("CC"));
  // The SBA counts as an order, so the tab only moves: from 2 it passes the protected attribute at
  // 5 and enters the field at 7.
  send(Record().write(0).sba(2).pt().text("Z"));
  EXPECT_EQ(text(1, 4), "AAAA");
  EXPECT_EQ(ch(8), 'Z');
}

TEST_F(OrdersTest, ProgramTabFromAnUnprotectedAttributeEntersItsField) {
  send(Record().erase_write(0).sba(100).sf(0x40));
  send(Record().write(0).sba(100).pt().text("Q"));
  EXPECT_EQ(ch(101), 'Q');
}

TEST_F(OrdersTest, ProgramTabWithNoFurtherInputFieldGoesToZero) {
  send(Record().erase_write(0).sba(100).sf(0x60).text("PROT"));
  // The forward search does not wrap. It starts at 101, finds no unprotected attribute before the
  // end and falls back to 0.
  send(Record().write(0).sba(100).pt().text("Q"));
  EXPECT_EQ(ch(0), 'Q');
  // Following data that runs to the end of the screen: nulls to the end, then position 0.
  send(Record().write(0).sba(1900).text("DD").pt().text("R"));
  EXPECT_EQ(ch(1905), 0);
  EXPECT_EQ(ch(0), 'R');
}

TEST_F(OrdersTest, StartFieldExtendedPairs) {
  send({0xF5, 0x00, 0x29, 0x02, 0xC0, 0x60, 0x42, 0xF2});
  EXPECT_EQ(fa(0), 0xE0);
  EXPECT_EQ(colour(0), 0x10 + 2) << "red";
  send({0xF5, 0x00, 0x29, 0x01, 0xC0, 0x60});
  EXPECT_EQ(fa(0), 0xE0);
  EXPECT_EQ(colour(0), 0) << "0x60 has no bit 0x80: no colour of its own";
  // Unlike 0x60, 0xE8 carries bit 0x80, so the attribute pair also sets the field's default
  // colour.
  send({0xF5, 0x00, 0x29, 0x01, 0xC0, 0xE8});
  EXPECT_EQ(colour(0), 0x10 + 19) << "protected intensified field colour";
}

TEST_F(OrdersTest, StartFieldExtendedSkipsUnknownPairTypes) {
  // The unknown pair still uses up its two bytes and one of the count of three; otherwise the
  // highlight and attribute pairs would be read out of step.
  send({0xF5, 0x00, 0x29, 0x03, 0x47, 0xF1, 0x41, 0xF4, 0xC0, 0x40, 0xC1});
  EXPECT_EQ(hl(0), 4);
  EXPECT_EQ(fa(0), 0xC0);
  EXPECT_EQ(ch(1), 'A');
}

TEST_F(OrdersTest, StartFieldExtendedCountBeyondTheRecordAppliesWhatIsThere) {
  // One whole pair and half of another are present. The half is dropped, yet the order still
  // finishes and moves on to position 1.
  EXPECT_EQ(send({0xF5, 0x00, 0x29, 0x09, 0xC0, 0x60, 0x41}), WriteResult::Ok);
  EXPECT_EQ(fa(0), 0xE0);
  EXPECT_EQ(s.ps.buffer_address, 1);
}

TEST_F(OrdersTest, ModifyFieldReplacesColourWithTheFieldColour) {
  send(Record().erase_write(0).sf(0x40).text("ABC"));
  // The field colour is worked out after the pairs, from the new attribute, and so overwrites the
  // colour pair whatever their order. The pair's own colour survives only in last_extended.
  send(Record().write(0).sba(0).mf({0x41, 0xF2, 0x42, 0xF4, 0xC0, 0x60}));
  EXPECT_EQ(fa(0), 0xE0);
  EXPECT_EQ(hl(0), 2);
  EXPECT_EQ(colour(0), 0x10 + 18) << "protected normal, not the green of the pair";
  EXPECT_EQ(s.ps.last_extended.colour, 0x10 + 4);
}

TEST_F(OrdersTest, SetAttributeAppliesToFollowingCharacters) {
  send(Record().erase_write(0).sa(0x42, 0xF5).sa(0x41, 0xF1).text("AB").sa(0x00, 0).text("C"));
  EXPECT_EQ(colour(0), 0x10 + 5);
  EXPECT_EQ(hl(1), 1);
  EXPECT_EQ(colour(2), 0);
  EXPECT_EQ(hl(2), 0);
}

TEST_F(OrdersTest, CharacterSetF1StoresHostBytesUntranslated) {
  send(Record().erase_write(0).sa(0x43, 0xF1).byte(0xC5).sa(0x43, 0x00).byte(0xC5));
  EXPECT_EQ(ch(0), 0xC5);
  EXPECT_EQ(cs(0), 0xF1);
  EXPECT_EQ(ch(1), 'E');
}

TEST_F(OrdersTest, RegistersAreResetAtTheStartOfEveryRecord) {
  send(Record().erase_write(0).sa(0x42, 0xF2));
  // The colour set by the first record must not reach this A, which is written at the cursor,
  // position 0.
  send(Record().write(0).text("A"));
  EXPECT_EQ(colour(0), 0);
}

TEST_F(OrdersTest, InsertCursor) {
  // The cursor takes the buffer address at the moment of the order; the A written afterwards moves
  // the address on but not the cursor.
  send(Record().erase_write(0).sba(500).ic().text("A"));
  EXPECT_EQ(s.ps.cursor, 500);
  EXPECT_GT(ui.cursor_redraws, 0);
}

TEST_F(OrdersTest, EraseUnprotectedToAddress) {
  send(Record().erase_write(0).sf(0x40).text("AAAAAAAAA").sf(0x60).text("PPPP").sf(0x40)
           .text("BBBBBB"));
  // Erasing runs from 3 up to but not including 18: it clears 3 to 9, passes over the protected
  // field at 10 to 14, and clears 16 and 17.
  send(Record().write(0).sba(3).eua(18));
  EXPECT_EQ(text(1, 9), "AA.......");
  EXPECT_EQ(text(11, 4), "PPPP");
  EXPECT_EQ(text(16, 6), "..BBBB");
  EXPECT_EQ(ch(15), 0) << "the unprotected attribute's blank becomes a null";
  EXPECT_EQ(fa(15), 0xC0);
}

TEST_F(OrdersTest, RepeatAndEraseWrapAroundTheEndOfTheScreen) {
  // The count is (5 - 1915 + 1920 - 1) % 1920 + 1 = 10: five positions up to 1919 and five from 0.
  send(Record().erase_write(0).sba(1915).ra(5, 0xC1));
  EXPECT_EQ(text(1915, 5), "AAAAA");
  EXPECT_EQ(text(0, 6), "AAAAA.");
  EXPECT_EQ(s.ps.buffer_address, 5);
  send(Record().write(0).sba(1917).eua(3));
  EXPECT_EQ(text(1915, 5), "AA...");
  EXPECT_EQ(text(0, 6), "...AA.");
}

TEST_F(OrdersTest, EraseUnprotectedToTheStartAddressGoesAroundTheScreen) {
  send(Record().erase_write(0).text("AAAA"));
  // The erase takes one step before it compares addresses, so equal start and stop mean the whole
  // screen, not nothing.
  send(Record().write(0).sba(2).eua(2));
  EXPECT_EQ(text(0, 4), "....");
}

TEST_F(OrdersTest, InvalidAddressShowsTheMessageAndKeepsWhatWasWritten) {
  // 11 00 00 decodes to 0 and is accepted. 07 80 is 1920, the first address past the end, and
  // stops the record before LOST.
  EXPECT_EQ(send(Record().erase_write(0).text("KEEP").bytes({0x11, 0x00, 0x00}).bytes({0x11, 0x07, 0x80})
                     .text("LOST")),
            WriteResult::InvalidAddress);
  EXPECT_EQ(text(0, 4), "KEEP");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, "Invalid buffer address");
  EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Exclamation);
  EXPECT_EQ(ui.messages[0].text,
            "Invalid buffer address received, code = 11 07 80.\n"
            "Application attempted to address location 1920 on the screen,\n"
            "but there are only 1920 positions on the current screen.");
}

TEST_F(OrdersTest, InvalidAddressInEuaAndRa) {
  for (const std::uint8_t order : {std::uint8_t{0x12}, std::uint8_t{0x3C}}) {
    ui.messages.clear();
    // 3F FF decodes to 16383, the largest value of fourteen bits. Both orders share the address
    // check with SBA.
    EXPECT_EQ(send({0xF1, 0x00, order, 0x3F, 0xFF, 0xC1}), WriteResult::InvalidAddress);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("location 16383"), std::string::npos);
  }
}

TEST_F(OrdersTest, RecordCutInsideAnOrderEndsQuietly) {
  // The cuts fall inside an address, before an attribute, before the character to repeat, before
  // an escaped character and between type and value.
  for (const auto& r : {std::vector<std::uint8_t>{0xF1, 0x00, 0x11, 0x40},
                        std::vector<std::uint8_t>{0xF1, 0x00, 0x1D},
                        std::vector<std::uint8_t>{0xF1, 0x00, 0x3C, 0x40, 0x40},
                        std::vector<std::uint8_t>{0xF1, 0x00, 0x08},
                        std::vector<std::uint8_t>{0xF1, 0x00, 0x28, 0x42}}) {
    EXPECT_EQ(d.receive_record(r), WriteResult::Ok);
  }
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(OrdersTest, FourteenBitAddressesOnALargeScreen) {
  s.terminal_types.set_user_size({72, 200});
  s.options.model = screen::TerminalModel::User;
  // The alternate erase itself switches to the user size, so the address 14399 is already in range
  // when the SBA is read.
  send(Record(14400).erase_write_alternate(0).sba(14399).text("Z"));
  EXPECT_EQ(s.ps.size(), 14400);
  EXPECT_EQ(ch(14399), 'Z');
}

TEST_F(OrdersTest, AttributesAndTheirCharacterPositionsAreMarkedChanged) {
  send(Record().write(0).sba(0).text("x"));
  screen::Plane repainted{};
  // The map has to be copied from inside the repaint, because it is cleared again before the
  // record call returns.
  ui.on_invalidate_rows = [&] {
    for (std::size_t i = 0; i < repainted.size(); ++i) {
      if (s.ps.changed[i] != 0) repainted[i] = 1;
    }
  };

  // The SF takes 40, the SFE 41 and the A 42, so 43 is the first position that must stay unmarked.
  send(Record().write(0).sba(40).sf(0x60).sfe({0xC0, 0x40}).text("A"));
  EXPECT_EQ(repainted[40], 1);
  EXPECT_EQ(repainted[41], 1);
  EXPECT_EQ(repainted[42], 1);
  EXPECT_EQ(repainted[43], 0);
  EXPECT_EQ(repainted[0], 0);  // the earlier record's repaint cleared the map
  EXPECT_EQ(std::count(s.ps.changed.begin(), s.ps.changed.end(), 1), 0);
}

// Data runs go in eight positions at a time where they can: every length, with bytes below 0x40
// that are data and not orders at every offset, from addresses where the run crosses the end of
// the screen, over positions that held attributes. Each position must hold what writing it alone
// would leave, and the order after the run must still act.
TEST_F(OrdersTest, DataRunsOfEveryLengthAndPlaceLeaveEveryPositionAsWrittenAlone) {
  const auto& to_pc = s.code_page.host_to_pc;
  screen::Plane marked{};
  ui.on_invalidate_rows = [&] { marked = s.ps.changed; };
  for (const int start : {0, 5, 1900, 1913, 1916, 1919}) {
    for (std::size_t length = 1; length <= 19; ++length) {
      for (const std::size_t low_at : {length, std::size_t{0}, std::size_t{3}, std::size_t{7},
                                       std::size_t{8}, length - 1}) {
        const std::string where = "start " + std::to_string(start) + " length " +
                                  std::to_string(length) + " low byte at " +
                                  std::to_string(low_at);
        // Attributes under the whole run first.
        Record fields;
        fields.erase_write(0);
        for (std::size_t k = 0; k < length; ++k) {
          fields.sba((start + static_cast<int>(k)) % 1920).sf(0x60);
        }
        send(fields);
        std::vector<std::uint8_t> data;
        for (std::size_t k = 0; k < length; ++k) {
          // Data bytes that are no order: a null and the DUP character, among letters.
          data.push_back(k == low_at ? (k % 2 == 0 ? 0x00 : 0x1C)
                                     : static_cast<std::uint8_t>(0xC1 + k % 9));
        }
        Record r;
        r.write(0).sa(0x42, 0xF5).sa(0x41, 0xF1).sba(start);
        for (const auto b : data) r.byte(b);
        r.sf(0xE0);
        send(r);
        for (std::size_t k = 0; k < length; ++k) {
          const int a = (start + static_cast<int>(k)) % 1920;
          ASSERT_EQ(s.ps.planes.host_byte[static_cast<std::size_t>(a)], data[k]) << where << " at " << a;
          ASSERT_EQ(ch(a), to_pc[data[k]]) << where << " at " << a;
          ASSERT_EQ(fa(a), 0) << where << " at " << a;
          ASSERT_EQ(colour(a), 0x10 + 5) << where << " at " << a;
          ASSERT_EQ(hl(a), 1) << where << " at " << a;
          ASSERT_EQ(cs(a), 0) << where << " at " << a;
          ASSERT_EQ(marked[static_cast<std::size_t>(a)], 1) << where << " at " << a;
        }
        const int after = (start + static_cast<int>(length)) % 1920;
        ASSERT_EQ(fa(after), 0xE0) << where;
        ASSERT_EQ(s.ps.buffer_address, (after + 1) % 1920) << where;
        const int before = (start + 1919) % 1920;
        ASSERT_EQ(marked[static_cast<std::size_t>(before)], 0) << where;
      }
    }
  }
}

// Long runs take the code page as it stands at their record, and under character set F1 they stay
// as received.
TEST_F(OrdersTest, LongRunsFollowTheCodePageAndCharacterSetF1) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  send(Record().erase_write(0).sba(0).text(letters));
  EXPECT_EQ(text(0, 26), letters);
  s.code_page.host_to_pc[0xC1] = 'a';  // A
  s.code_page.host_to_pc[0xE9] = 'z';  // Z
  send(Record().write(0).sba(0).text(letters));
  EXPECT_EQ(text(0, 26), "aBCDEFGHIJKLMNOPQRSTUVWXYz");
  send(Record().write(0).sba(80).sa(0x43, 0xF1).text(letters));
  for (int a = 80; a < 106; ++a) {
    ASSERT_EQ(ch(a), s.ps.planes.host_byte[static_cast<std::size_t>(a)]) << a;
    ASSERT_EQ(cs(a), 0xF1) << a;
  }
}

}  // namespace
}  // namespace pelko::datastream::testing
