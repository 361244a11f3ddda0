// Routing of records, the commands and the post-write step.
#include "datastream/testing/dispatcher_fixture.h"

namespace pelko::datastream::testing {
namespace {

using screen::Status;
using RecordDispatch = DispatcherTest;

TEST_F(RecordDispatch, BothCommandCodesAreAccepted) {
  for (const std::uint8_t ew : {std::uint8_t{0x05}, std::uint8_t{0xF5}}) {
    send({0xF1, 0x00, 0xC1});
    send({ew, 0x00, 0xC2});
    EXPECT_EQ(text(0, 2), "B.") << std::hex << int(ew);
  }
  s.options.model = screen::TerminalModel::Mod3;
  for (const std::uint8_t ewa : {std::uint8_t{0x0D}, std::uint8_t{0x7E}}) {
    // Erase/Write puts the screen back to its default size first, so the second pass cannot
    // succeed on the 32 by 80 left over from the first.
    send({0x05, 0x00});
    send({ewa, 0x00});
    EXPECT_EQ(s.ps.geometry, (screen::Geometry{32, 80})) << std::hex << int(ewa);
  }
}

TEST_F(RecordDispatch, UnknownCommandWritesNothingButRunsThePostWriteStep) {
  send({0xF5, 0x02});
  // The WCC outlives its record: 0x02 from the first record is still stored when the post-write
  // step follows 0x44, which is why the lock set here comes off again.
  s.set_status(Status::SysLock);
  send({0x44, 0xC1, 0xC2});
  EXPECT_EQ(ch(0), 0);
  EXPECT_EQ(s.status(), Status::Unlocked) << "the last WCC restored the keyboard again";
}

TEST_F(RecordDispatch, WccBits) {
  send(Record().erase_write(0).sf(0x41).text("X"));
  // The stored attribute has its top two bits set, so 0x41 reads back as 0xC1; bit 0x01 is the
  // modified tag, and resetting it leaves 0xC0.
  EXPECT_EQ(fa(0), 0xC1);
  s.set_status(Status::SysLock);
  s.aid = 0x7D;
  send(Record().write(0x00));
  EXPECT_EQ(fa(0), 0xC1) << "no reset without bit 0x01";
  EXPECT_EQ(s.status(), Status::SysLock);
  EXPECT_EQ(s.aid, 0x7D);
  send(Record().write(0x01));
  EXPECT_EQ(fa(0), 0xC0);
  send(Record().write(0x06));
  EXPECT_EQ(s.status(), Status::Unlocked);
  EXPECT_EQ(s.aid, 0x60);
  ASSERT_EQ(ui.sounds.size(), 1u);
  EXPECT_EQ(ui.sounds[0], "(pc speaker - high)");
  d.options.alarm = false;
  send(Record().write(0x04));
  EXPECT_EQ(ui.sounds.size(), 1u);
}

TEST_F(RecordDispatch, WriteDuringATransferNeitherResetsTagsNorUnlocks) {
  send(Record().erase_write(0).sf(0x41));
  s.set_status(Status::TrData);
  // 0x03 asks for both the tag reset (0x01) and the keyboard restore (0x02); the transfer status
  // must hold back both.
  send(Record().write(0x03));
  EXPECT_EQ(fa(0), 0xC1);
  EXPECT_EQ(s.status(), Status::TrData);
  EXPECT_EQ(d.keyboard_restore_count(), 0u);
}

TEST_F(RecordDispatch, ReadModifiedAfterPaKeyIsShortAndDoesNotRestore) {
  send(Record().erase_write(0x02).sf(0x41));  // keyboard restored, alarm off
  s.aid = 0x6C;  // PA1
  s.set_status(Status::SysLock);
  const auto sounds = ui.sounds.size();
  send({0xF6});
  EXPECT_EQ(replies.sent, std::vector<std::string>{"short"});
  // The short read has to clear the WCC: the post-write step would otherwise act again on the 0x02
  // of the first write and unlock the keyboard.
  EXPECT_EQ(s.wcc, 0);
  EXPECT_EQ(s.status(), Status::SysLock);
  EXPECT_EQ(ui.sounds.size(), sounds);
  EXPECT_EQ(fa(0), 0xC1) << "a short read leaves the modified tags";
}

TEST_F(RecordDispatch, ReadModifiedAfterEnterSendsFieldsAndResetsTags) {
  send(Record().erase_write(0x06).sf(0x41));
  s.aid = 0x7D;
  send({0x06});
  send({0x6E});
  EXPECT_EQ(replies.sent, (std::vector<std::string>{"RM", "RM"}));
  EXPECT_EQ(fa(0), 0xC0);
  EXPECT_EQ(s.wcc, 0x06) << "still the WCC of the last write";
}

TEST_F(RecordDispatch, ReadBufferClearsTheWcc) {
  send(Record().erase_write(0x02));
  s.set_status(Status::SysLock);
  send({0xF2});
  EXPECT_EQ(replies.sent, std::vector<std::string>{"RB"});
  EXPECT_EQ(s.wcc, 0);
  EXPECT_EQ(s.status(), Status::SysLock);
}

TEST_F(RecordDispatch, EraseAllUnprotected) {
  // This puts a protected attribute at 0, NAME at 1 to 4, an unprotected attribute at 5, JOHN at 6
  // to 9 and the cursor at 500. The command must bring the cursor to 6, the first unprotected
  // cell.
  send(Record().erase_write(0).sf(0x60).text("NAME").sf(0x41).text("JOHN").sf(0x60).sba(500)
           .ic());
  s.set_status(Status::SysLock);
  s.aid = 0x7D;
  // X and Clear go out and Y has to stay queued, even though the post-write step runs twice for
  // this record, inside the command and after it.
  keyboard.queue = {keyboard::KeyWord::make(keyboard::KeyKind::Char, 'X'),
                    keyboard::KeyWord::make(keyboard::Action::Clear),
                    keyboard::KeyWord::make(keyboard::KeyKind::Char, 'Y')};
  send({0x6F});
  EXPECT_EQ(text(6, 4), "....");
  EXPECT_EQ(text(1, 4), "NAME");
  EXPECT_EQ(fa(5), 0xC0);
  EXPECT_EQ(s.ps.cursor, 6);
  EXPECT_EQ(s.aid, 0x60);
  EXPECT_EQ(s.wcc, 0x02);
  EXPECT_EQ(s.status(), Status::Unlocked);
  EXPECT_EQ(d.keyboard_restore_count(), 1u) << "one keyboard restore for one record";
  EXPECT_EQ(keyboard.dispatched.size(), 2u) << "type-ahead up to and including the Action key";
  EXPECT_EQ(keyboard.queue.size(), 1u);
}

TEST_F(RecordDispatch, StructuredFieldsGoToTheirProcessor) {
  send({0xF3, 0x00, 0x05, 0x01, 0xFF, 0x02});
  send({0x11, 0x00, 0x03, 0x02});
  ASSERT_EQ(structured.records.size(), 2u);
  EXPECT_EQ(structured.records[0][0], 0xF3);
  EXPECT_EQ(s.status(), Status::Connected) << "no post-write step";
}

TEST_F(RecordDispatch, CutEndFrameStartsTheTransferReceiver) {
  // Only the low six bits of each address byte count: 0x5D 0x7F is 29 * 64 + 63 = 1919, the last
  // cell of a 24 by 80 screen.
  send({0xF1, 0xC3, 0x11, 0x5D, 0x7F, 0x11, 0x40, 0x40, 0xC3, 0x81, 0x81, 0x94, 0x40});
  EXPECT_EQ(cut.end_frames, 1);
  EXPECT_EQ(s.status(), Status::TrReady);
  EXPECT_EQ(ch(1919), 0) << "the frame is not written to the screen";
  cut.accept = true;
  // A write during the transfer is offered to the receiver first and reaches the screen only when
  // the receiver refuses it.
  send(Record().write(0).text("FRAME"));
  EXPECT_EQ(cut.offered, 1);
  EXPECT_EQ(ch(0), 0);
  cut.accept = false;
  send(Record().write(0).text("SHOWN"));
  EXPECT_EQ(text(0, 5), "SHOWN");
}

TEST_F(RecordDispatch, Tn3270eRecordsOfOtherTypesDoNotReachTheScreen) {
  s.modes.tn3270e = true;
  s.modes.last_data_type = 0x03;  // BIND-IMAGE
  send(Record().erase_write(0).text("BIND"));
  EXPECT_EQ(ch(0), 0);
  s.modes.last_data_type = 0x00;
  send(Record().erase_write(0).text("DATA"));
  EXPECT_EQ(text(0, 4), "DATA");
}

TEST_F(RecordDispatch, SscpLuDataIsWrittenAtTheCursor) {
  s.modes.sscp_lu = true;
  s.ps.cursor = 85;
  // Cell 85 is row 1, column 5, counted from 0. A and B go to 85 and 86, 0x15 moves to 160, C is
  // written there, 0x0D returns to 160 and D replaces C, which leaves the cursor at 161.
  send({0xC1, 0xC2, 0x15, 0xC3, 0x0D, 0xC4});
  EXPECT_EQ(text(85, 2), "AB");
  EXPECT_EQ(ch(160), 'D') << "new line, then carriage return back to column 0 of row 2";
  EXPECT_EQ(s.ps.cursor, 161);
  s.ps.cursor = 1910;
  send({0x15});
  EXPECT_EQ(s.ps.cursor, 0) << "a new line from the last row goes home";
  send({0x0C});
  EXPECT_EQ(ch(160), 0);
}

TEST_F(RecordDispatch, PostWriteMeasuresResponseTimeAndPlaysNotification) {
  d.options.update_notification = true;
  d.options.update_after_seconds = 2;
  d.options.update_sound = "(pc speaker - low)";
  d.response.send_time_recorded = true;
  d.response.send_time_ms = 1000;
  d.response.aid_sent = true;
  clock.now = 3500;
  send(Record().write(0x02));
  EXPECT_EQ(d.response.last_ms, 2500u);
  EXPECT_EQ(ui.sounds, std::vector<std::string>{"(pc speaker - low)"});
  EXPECT_FALSE(d.response.aid_sent);
  clock.now = 9000;
  send(Record().write(0x02));
  EXPECT_EQ(d.response.last_ms, 2500u) << "no AID since the last restore";
  // The send time is still 1000, so with this option the time is measured without a new AID: 9000
  // - 1000 = 8000.
  d.options.always_update_transaction_time = true;
  send(Record().write(0x02));
  EXPECT_EQ(d.response.last_ms, 8000u);
}

TEST_F(RecordDispatch, PostWriteTakesUndoSnapshotAndConvertsNulls) {
  d.options.convert_nulls_to_blanks = true;
  // Setting the cursor does not move the write address, so A lands in cell 5 as well. The other
  // cells are nulls after the erase, and the checks look at both ends of the screen.
  send(Record().erase_write(0x02).sba(5).ic().text("A"));
  EXPECT_TRUE(s.ps.undo.available);
  EXPECT_EQ(s.ps.undo.cursor, 5);
  EXPECT_EQ(s.ps.undo.planes.character[5], 'A');
  EXPECT_EQ(ch(0), ' ');
  EXPECT_EQ(ch(1919), ' ');
}

TEST_F(RecordDispatch, PostWriteRunsCaptureAndFindAsImmediateKeys) {
  keyboard.capture = true;
  keyboard.find = true;
  send(Record().write(0x02));
  ASSERT_EQ(keyboard.dispatched.size(), 2u);
  EXPECT_EQ(keyboard.dispatched[0],
            keyboard::KeyWord::make(keyboard::Oper::AppendScreenToDisk, true));
  EXPECT_EQ(keyboard.dispatched[1], keyboard::KeyWord::make(keyboard::Edit::FindRepeat, true));
}

TEST_F(RecordDispatch, ChainedWriteSetsTheReadBufferStart) {
  d.options.cmd_chaining = true;
  // The address 0x40 0xD0 is 0 * 64 + 16 = 16. The record ends there with no data, so the start
  // comes from the address order alone.
  send({0xF1, 0x40, 0x11, 0x40, 0xD0});
  EXPECT_EQ(d.read_buffer_start(), 16);
}

TEST_F(RecordDispatch, ShowWindowOnUpdateOnlyWithoutFocus) {
  d.options.show_window_on_update = true;
  send(Record().write(0));
  EXPECT_EQ(ui.shown_in_front, 0);
  ui.focus = false;
  send(Record().write(0));
  EXPECT_EQ(ui.shown_in_front, 1);
}

}  // namespace
}  // namespace pelko::datastream::testing
