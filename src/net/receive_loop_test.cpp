#include <gtest/gtest.h>

#include <random>

#include "net/testing/connection_fixture.h"

namespace pelko::net::testing {
namespace {

using ::testing::ElementsAreArray;

// The records below are already in wire form with 0xFF doubled, so this is simply appended.
// Passing kRecord1 through framed() would double its pair once more.
const ByteVector kEor = {0xFF, 0xEF};

// Erase/Write of "AB" at 0, then a data byte 0xFF (doubled) and "C".
const ByteVector kRecord1 = {0xF5, 0xC3, 0x11, 0x40, 0x40, 0xC1, 0xC2, 0xFF, 0xFF, 0xC3};
// Write of "D" on row 2.
const ByteVector kRecord2 = {0xF1, 0xC3, 0x11, 0xC1, 0x50, 0xC4};
// Write of "E" on row 3. Each address byte after 0x11 carries six bits: C2 60 is 2 * 64 + 32 =
// 160, the first cell of row 3 at 80 columns. In the same way C1 50 above is 64 + 16 = 80.
const ByteVector kRecord3 = {0xF1, 0xC3, 0x11, 0xC2, 0x60, 0xC5};

// Negotiation, a record, a DO between records, an AYT between records, a third record.
ByteVector host_stream() {
  // The negotiation has to come first, as it takes the session out of line mode. The later DO
  // TERMINAL-TYPE repeats an option already agreed and is still answered, so its place among the
  // records can be checked.
  return plain_negotiation() + kRecord1 + kEor + ByteVector{0xFF, 0xFD, 0x18} + kRecord2 + kEor +
         ByteVector{0xFF, 0xF6} + kRecord3 + kEor;
}

struct Outcome {
  ByteVector wire;
  std::vector<ByteVector> records;
  std::vector<std::uint8_t> trace_types;  // without the raw-chunk records, which depend on cuts
  std::string screen;
  ByteVector last_record;  // what INPUTLEN and a debug screen see
};

// A whole session per run: the same bytes in the chunks given.
class Rig : public ConnectionTest {
 public:
  void TestBody() override {}
  Outcome run(const std::vector<ByteVector>& chunks) {
    trace.start();
    connect();
    for (const auto& chunk : chunks) feed(chunk);
    Outcome o;
    o.wire = socket.wire;
    for (const auto& r : trace_records()) {
      if (r.type == 2) o.records.push_back(r.data);
      if (r.type != 8) o.trace_types.push_back(r.type);
    }
    for (int row = 0; row < 4; ++row) o.screen += row_text(row) + "|";
    o.last_record = c.last_received_record();
    return o;
  }
};

// The trace file is named after the running gtest test, so all rigs in one test share a path. Each
// rig is destroyed, and its file removed, before the next run starts; two alive at once would
// write to the same file.
Outcome run_chunks(const std::vector<ByteVector>& chunks) {
  auto rig = std::make_unique<Rig>();
  return rig->run(chunks);
}

void expect_same(const Outcome& a, const Outcome& b, const std::string& where) {
  EXPECT_EQ(a.wire, b.wire) << where;
  EXPECT_EQ(a.records, b.records) << where;
  EXPECT_EQ(a.screen, b.screen) << where;
  EXPECT_EQ(a.last_record, b.last_record) << where;
}

TEST(ReceiveLoop, WholeStreamGivesRecordsRepliesAndScreen) {
  const auto o = run_chunks({host_stream()});
  ASSERT_EQ(o.records.size(), 3u);
  EXPECT_THAT(o.records[0], ElementsAreArray({0xF5, 0xC3, 0x11, 0x40, 0x40, 0xC1, 0xC2, 0xFF,
                                              0xC3}));
  EXPECT_EQ(o.records[1], kRecord2);
  // Three records in one read: the last one is kept whole after the buffer moved on.
  EXPECT_EQ(o.last_record, kRecord3);
  const auto pc = intl::builtin_us_screen_code_page().host_to_pc[0xFF];
  const char ff = pc == 0 ? ' ' : static_cast<char>(pc);
  EXPECT_EQ(o.screen, std::string("AB") + ff + "C|D|E||");
  // The answer to the DO between the records goes out before the second record is processed:
  // record 1 (2), its IAC EOR (1), the DO (1), the answer (3), then record 2 (2).
  std::size_t record2_at = 0;
  std::size_t records_seen = 0;
  for (std::size_t i = 0; i < o.trace_types.size(); ++i) {
    if (o.trace_types[i] == 2 && ++records_seen == 2) record2_at = i;
  }
  ASSERT_GE(record2_at, 4u);
  EXPECT_THAT(std::vector<std::uint8_t>(o.trace_types.begin() + static_cast<std::ptrdiff_t>(record2_at) - 4,
                                        o.trace_types.begin() + static_cast<std::ptrdiff_t>(record2_at) + 1),
              ElementsAreArray({2, 1, 1, 3, 2}));
  EXPECT_THAT(ByteVector(o.wire.end() - 3, o.wire.end()), ElementsAreArray({0xFF, 0xFB, 0x18}));
}

TEST(ReceiveLoop, EveryCutPositionGivesTheSameResult) {
  const ByteVector stream = host_stream();
  const auto whole = run_chunks({stream});
  // Both parts are non-empty, and every inner position is tried, including those within commands,
  // the doubled 0xFF and IAC EOR.
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    const ByteVector a(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut));
    const ByteVector b(stream.begin() + static_cast<std::ptrdiff_t>(cut), stream.end());
    expect_same(whole, run_chunks({a, b}), "cut at " + std::to_string(cut));
  }
}

TEST(ReceiveLoop, RandomChunksGiveTheSameResult) {
  const ByteVector stream = host_stream();
  const auto whole = run_chunks({stream});
  // The fixed seed gives the same chunks on each run, so a failing round can be repeated.
  std::mt19937 random(5);
  for (int round = 0; round < 100; ++round) {
    std::vector<ByteVector> chunks;
    std::size_t at = 0;
    while (at < stream.size()) {
      // One to seven bytes, limited to what is left: a draw of 6 with 3 bytes remaining gives 3.
      const std::size_t n = std::min<std::size_t>(1 + random() % 7, stream.size() - at);
      chunks.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                          stream.begin() + static_cast<std::ptrdiff_t>(at + n));
      at += n;
    }
    expect_same(whole, run_chunks(chunks), "round " + std::to_string(round));
  }
}

// Only IAC EOR ends a record: a telnet command inside one is answered and the record goes on,
// wherever the stream is cut in two.
TEST(ReceiveLoop, TelnetCommandInsideARecordKeepsItWhole) {
  // The answer is what the command adds to the wire after the negotiation's own replies.
  struct Case {
    const char* name;
    ByteVector command;
    ByteVector answer;
  };
  const Case cases[] = {
      {"NOP", {0xFF, 0xF1}, {}},
      {"AYT", {0xFF, 0xF6}, {}},
      {"DO TERMINAL-TYPE", {0xFF, 0xFD, 0x18}, {0xFF, 0xFB, 0x18}},
      {"TERMINAL-TYPE SEND",
       {0xFF, 0xFA, 0x18, 0x01, 0xFF, 0xF0},
       ByteVector{0xFF, 0xFA, 0x18, 0x00} + ascii("IBM-3278-2-E") + ByteVector{0xFF, 0xF0}},
  };
  // Erase/Write of "AB", then the command, then 0xFF (doubled) "C" and "D" on row 2.
  const ByteVector head = {0xF5, 0xC3, 0x11, 0x40, 0x40, 0xC1, 0xC2};
  const ByteVector tail = {0xFF, 0xFF, 0xC3, 0x11, 0xC1, 0x50, 0xC4};
  // The record as it should be traced: the command is gone and the doubled 0xFF is single.
  const ByteVector record = head + ByteVector{0xFF, 0xC3, 0x11, 0xC1, 0x50, 0xC4};
  const auto pc = intl::builtin_us_screen_code_page().host_to_pc[0xFF];
  const std::string screen = std::string("AB") + (pc == 0 ? ' ' : static_cast<char>(pc)) + "C|D|||";
  // A run of the negotiation alone gives the replies that precede the command's answer.
  const ByteVector negotiated = run_chunks({plain_negotiation()}).wire;
  for (const auto& k : cases) {
    const ByteVector stream = plain_negotiation() + head + k.command + tail + kEor;
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
      const std::string where = std::string(k.name) + ", cut at " + std::to_string(cut);
      const auto o =
          run_chunks({ByteVector(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut)),
                      ByteVector(stream.begin() + static_cast<std::ptrdiff_t>(cut), stream.end())});
      ASSERT_EQ(o.records.size(), 1u) << where;
      EXPECT_EQ(o.records[0], record) << where;
      EXPECT_EQ(o.wire, negotiated + k.answer) << where;
      EXPECT_EQ(o.screen, screen) << where;
    }
  }
}

// An IAC at the end of a chunk stays undecided until the next byte: a second FF makes it data, EF
// ends the record. F1 C3 C1 FF, FF C2 FF and EF therefore give one record, F1 C3 C1 FF C2.
TEST_F(ConnectionTest, LoneIacAtChunkEndContinuesWithEorOrIac) {
  trace.start();
  connect();
  feed({0xFF, 0xFD, 0x19});  // out of line mode
  feed({0xF1, 0xC3, 0xC1, 0xFF});
  EXPECT_TRUE(traced(TraceType::Received).empty());
  feed({0xFF, 0xC2, 0xFF});  // the IAC was doubled data; another lone IAC
  feed({0xEF});
  const auto records = traced(TraceType::Received);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_THAT(records[0], ElementsAreArray({0xF1, 0xC3, 0xC1, 0xFF, 0xC2}));
}

TEST_F(ConnectionTest, TelnetCommandSplitOutsideARecordIsCompleted) {
  connect();
  feed({0xFF, 0xFD, 0x19});
  socket.wire.clear();
  feed({0xFF});
  feed({0xFD});
  EXPECT_TRUE(socket.wire.empty());
  // Completes the DO and opens a sub-negotiation. The DO is answered at once, without waiting for
  // the SE.
  feed({0x18, 0xFF, 0xFA, 0x18});
  EXPECT_THAT(socket.wire, ElementsAreArray({0xFF, 0xFB, 0x18}));
  feed({0x01, 0xFF});
  feed({0xF0});
  EXPECT_THAT(socket.wire, ElementsAreArray(ByteVector{0xFF, 0xFB, 0x18, 0xFF, 0xFA, 0x18, 0x00} +
                                            ascii("IBM-3278-2-E") + ByteVector{0xFF, 0xF0}));
}

// The text "ab" is written and counted as a record when its chunk ends, but the IAC behind it is
// carried over, so FF, FD and 18 in three chunks still form one DO.
TEST_F(ConnectionTest, LineModeChunkEndsTheRecordButNotACommand) {
  connect();
  feed(ascii("ab") + ByteVector{0xFF});
  EXPECT_EQ(row_text(0), "ab");
  EXPECT_EQ(hooks.line_mode_records, 1);
  feed({0xFD});
  feed({0x18});
  EXPECT_THAT(socket.wire, ElementsAreArray({0xFF, 0xFB, 0x18}));
  feed({0xFF});
  feed({0xFF, 'c'});  // IAC IAC across chunks: one 0xFF byte of text
  EXPECT_EQ(s.ps.planes.character[2], 0xFF);
  EXPECT_EQ(s.ps.planes.character[3], 'c');
}

// The AYT gets no reply and leaves no byte in the record that follows it.
TEST_F(ConnectionTest, AytBetweenRecordsSendsNothing) {
  trace.start();
  connect();
  feed({0xFF, 0xFD, 0x19});
  socket.wire.clear();
  feed(ByteVector{0xFF, 0xF6} + kRecord2 + kEor);
  EXPECT_TRUE(socket.wire.empty());
  ASSERT_EQ(traced(TraceType::Received).size(), 1u);
  EXPECT_EQ(traced(TraceType::Received)[0], kRecord2);
}

TEST_F(ConnectionTest, RecordLongerThanTheBufferIsDroppedAndTheNextOneWorks) {
  trace.start();
  connect();
  feed({0xFF, 0xFD, 0x19});
  ByteVector big(100000, 0x40);
  big[0] = 0xF1;
  big[1] = 0xC3;
  big.back() = 0xFF;  // a lone IAC at a chunk end while the record is dropped
  feed_all(big);
  // The leading EF joins the IAC that ended the previous chunk and closes the dropped record. If
  // that IAC were forgotten, kRecord2 would be swallowed too.
  feed_all(ByteVector{0xEF} + kRecord2 + kEor);
  const auto records = traced(TraceType::Received);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], kRecord2);
  EXPECT_EQ(row_text(1), "D");
  const auto texts = traced(TraceType::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(std::string(texts[0].begin(), texts[0].end()),
            "Record longer than the receive buffer, dropped");
}

// The limit is on a record as the host meant it, after undoubling: what the wire doubles fits.
TEST_F(ConnectionTest, RecordsUpToTheLimitArriveWhole) {
  struct Case {
    const char* name;
    std::size_t size;  // the whole record, undoubled
    std::uint8_t filler;
    bool arrives;
  };
  const Case cases[] = {
      {"64000 bytes", 64000, 0x40, true},
      {"32000 bytes of 0xFF, doubled on the wire", 32000, 0xFF, true},
      {"the limit", kMaxRecordSize, 0x40, true},
      {"the limit in 0xFF, twice as long on the wire", kMaxRecordSize, 0xFF, true},
      {"one byte over the limit", kMaxRecordSize + 1, 0x40, false},
  };
  trace.start();
  connect();
  feed({0xFF, 0xFD, 0x19});
  for (const auto& k : cases) {
    // A Write of the filler, then "Z" at the start of row 2: the record's last byte.
    ByteVector record = {0xF1, 0xC3};
    // Four bytes are held back for the address order and the "Z", so the record is exactly k.size
    // long: 63996 + 4 for the first case.
    record.resize(k.size - 4, k.filler);
    record = record + ByteVector{0x11, 0xC1, 0x50, 0xE9};
    // Cell 80 is the start of row 2. With it cleared, a "Z" there proves that this record was
    // processed to its last byte.
    s.ps.planes.character[80] = 0;
    // The trace grows over all cases, so each one is judged by the increase.
    const std::size_t received = traced(TraceType::Received).size();
    feed_all(framed(record));
    EXPECT_EQ(s.ps.planes.character[80] == 'Z', k.arrives) << k.name;
    const auto records = traced(TraceType::Received);
    ASSERT_EQ(records.size(), received + (k.arrives ? 1 : 0)) << k.name;
    // The trace's 16-bit length holds all but the longest.
    if (k.arrives && k.size < 0xFFFF) {
      EXPECT_EQ(records.back(), record) << k.name;
    }
    // The next record is read as it should be.
    feed(kRecord2 + kEor);
    EXPECT_EQ(traced(TraceType::Received).back(), kRecord2) << k.name;
  }
  const auto texts = traced(TraceType::Text);
  // Just the last case is over the limit, hence a single text for the whole loop.
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(std::string(texts[0].begin(), texts[0].end()),
            "Record longer than the receive buffer, dropped");
}

// The body is ten times the read size and gets no answer, yet its IAC SE must be found, or the DO
// BINARY behind it would go unanswered.
TEST_F(ConnectionTest, EndlessSubnegotiationIsSkippedToItsEnd) {
  connect();
  feed({0xFF, 0xFD, 0x19});
  socket.wire.clear();
  feed({0xFF, 0xFA, 0x18});
  feed_all(ByteVector(10 * kReadSize, 0x41));
  feed_all({0xFF, 0xF0, 0xFF, 0xFD, 0x00});
  EXPECT_THAT(socket.wire, ElementsAreArray({0xFF, 0xFB, 0x00}));
}

// A failed read is not treated as a close: the code goes into the trace, and the user sees no
// message.
TEST_F(ConnectionTest, ReceiveErrorIsTracedAndKeepsTheConnection) {
  trace.start();
  connect();
  socket.receive_error = 104;
  c.readable();
  const auto texts = traced(TraceType::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(std::string(texts[0].begin(), texts[0].end()), "Receive error 104");
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(c.connected());
  EXPECT_EQ(socket.closes, 0);
}

TEST_F(ConnectionTest, LineModeWritesTextAndScrolls) {
  connect();
  feed(ascii("hello\r\nworld"));
  EXPECT_EQ(s.status(), screen::Status::Unlocked);
  EXPECT_EQ(row_text(0), "hello");
  EXPECT_EQ(row_text(1), "world");
  EXPECT_EQ(hooks.line_mode_records, 1);
  // The backspace moves onto the "d" of "world" and X replaces it, BEL makes the one sound, and
  // 0x01 leaves nothing on the row.
  feed(ascii("\x08X\a\x01"));
  EXPECT_EQ(row_text(1), "worlX");
  EXPECT_EQ(ui.sounds.size(), 1u);

  // 22 line feeds reach the last row; one more scrolls everything up.
  feed(ByteVector(22, 0x0A) + ascii("\rlast"));
  EXPECT_EQ(row_text(23), "last");
  EXPECT_EQ(row_text(0), "hello");
  // The line feed on the last row scrolls by one: "hello" is lost, "worlX" moves to row 0 and
  // "last" to row 22.
  feed(ascii("\n\rnew"));
  EXPECT_EQ(row_text(0), "worlX");
  EXPECT_EQ(row_text(22), "last");
  EXPECT_EQ(row_text(23), "new");
}

TEST_F(ConnectionTest, LineModeWrapAtTheEndOfTheScreenScrolls) {
  connect();
  // "Y" fills the last cell, and the wrap scrolls it up to the end of row 22 before "Z" starts row
  // 23.
  s.ps.cursor = s.ps.size() - 1;
  feed(ascii("YZ"));
  EXPECT_EQ(row_text(22).back(), 'Y');
  EXPECT_EQ(row_text(23), "Z");
}

// The first chunk of records holds two and another follows, yet the timer is started once, with
// 1000 ms.
TEST_F(ConnectionTest, FirstRecordStartsTimerFiveOnce) {
  connect();
  feed({0xFF, 0xFD, 0x19});
  EXPECT_TRUE(hooks.timer_starts.empty());  // commands alone are no record
  feed(kRecord2 + kEor + kRecord3 + kEor);
  feed(kRecord2 + kEor);
  EXPECT_THAT(hooks.timer_starts, ElementsAreArray({1000}));
  // Called directly in place of a timer event. It kills the timer, plays the command-line macro
  // and dispatches the startup macro key.
  c.first_record_timer_fired();
  EXPECT_EQ(hooks.timer_kills, 1);
  EXPECT_EQ(hooks.command_line_macros, 1);
  ASSERT_EQ(hooks.keys.size(), 1u);
  EXPECT_EQ(hooks.keys[0].flags, 7) << "an immediate Oper word";
  EXPECT_TRUE(hooks.keys[0].is(keyboard::Oper::RunStartupMacro));
}

// The setting applies because closed() has led to a connect with the reason Reconnect. It holds
// back the startup macro key alone; the command-line macro still plays.
TEST_F(ConnectionTest, NoStartupMacroAfterAutomaticReconnectWhenSettingSaysSo) {
  c.options.no_macro_on_reconnect = true;
  c.options.auto_reconnect = true;
  connect();
  c.closed(0);
  EXPECT_EQ(c.reason(), ConnectReason::Reconnect);
  c.first_record_timer_fired();
  EXPECT_EQ(hooks.command_line_macros, 1);
  EXPECT_TRUE(hooks.keys.empty());
}

}  // namespace
}  // namespace pelko::net::testing
