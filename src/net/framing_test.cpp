#include <gtest/gtest.h>

#include "net/testing/connection_fixture.h"

namespace pelko::net::testing {
namespace {

using ::testing::ElementsAreArray;

TEST_F(ConnectionTest, SendRecordFraming) {
  struct Case {
    ByteVector record;
    ByteVector wire;
  };
  const Case cases[] = {
      {{0x7D, 0x40, 0x40}, {0x7D, 0x40, 0x40, 0xFF, 0xEF}},
      {{0x88, 0xFF, 0x00}, {0x88, 0xFF, 0xFF, 0x00, 0xFF, 0xEF}},
      {{0xFF, 0xF3}, {0xFF, 0xF3}},  // a telnet command goes out unchanged
      {{}, {0xFF, 0xEF}},
  };
  trace.start();
  connect();
  for (const auto& k : cases) {
    socket.sent.clear();
    c.send_record(k.record);
    ASSERT_EQ(socket.sent.size(), 1u);  // one call per frame
    EXPECT_THAT(socket.sent[0], ElementsAreArray(k.wire));
    EXPECT_EQ(c.last_sent_record(), k.record);
    EXPECT_EQ(traced(TraceType::Sent).back(), k.wire);
  }
}

TEST_F(ConnectionTest, Tn3270eHeaderDoublesIacAndCountsTheSequence) {
  c.options.tn3270e = true;
  connect();
  feed({0xFF, 0xFD, 0x28});
  socket.wire.clear();
  c.negotiator().sequence = 0xFFFF;
  c.send_record(ByteVector{0xC1});
  EXPECT_THAT(socket.wire,
              ElementsAreArray({0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xC1, 0xFF, 0xEF}));
  EXPECT_EQ(c.negotiator().sequence, 0);
  // A telnet command takes no header and no sequence number.
  socket.wire.clear();
  c.send_record(ByteVector{0xFF, 0xF3});
  EXPECT_THAT(socket.wire, ElementsAreArray({0xFF, 0xF3}));
  EXPECT_EQ(c.negotiator().sequence, 0);
}

// What we send is 3270 data, or SSCP-LU data while the host talks to us as the SSCP, whatever
// type the host's last record had.
TEST_F(ConnectionTest, Tn3270eDataTypeOfRecordsSentAfterEachReceivedType) {
  struct Case {
    std::uint8_t received;
    std::uint8_t sent;
  };
  const Case cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 7}, {8, 0}};
  c.options.tn3270e = true;
  connect();
  feed({0xFF, 0xFD, 0x28});
  for (const auto& k : cases) {
    feed(framed({k.received, 0x00, 0x00, 0x00, 0x01, 0xF1, 0xC3, 0xC1}));
    socket.wire.clear();
    c.send_record(ByteVector{0x7D, 0x40, 0x40});
    ASSERT_GE(socket.wire.size(), 5u);
    EXPECT_EQ(socket.wire[0], k.sent) << "after a record of type " << int{k.received};
  }
}

TEST_F(ConnectionTest, SendWithTimeRecordsTheSendTime) {
  connect();
  clock.now = 777;
  c.send_record_with_time(ByteVector{0x7D, 0x40, 0x40});
  EXPECT_EQ(d.response.send_time_ms, 777u);
  EXPECT_TRUE(d.response.send_time_recorded);
}

TEST_F(ConnectionTest, SendErrorIsShownOnlyWhileConnected) {
  socket.send_error = 10054;
  c.send_record(ByteVector{0x7D});
  EXPECT_TRUE(ui.messages.empty());
  connect();
  c.send_record(ByteVector{0x7D});
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Error sending data to host, code=10054\nYou may have to reconnect");
  EXPECT_EQ(ui.messages[0].caption, "Send Error");
  EXPECT_TRUE(c.connected());
}

// The socket keeps what the host does not read. Once that passes the limit the session gives up
// on the host with one message, and answers nothing more into the dead connection.
TEST_F(ConnectionTest, HostThatStopsReadingEndsTheConnectionOnce) {
  struct Case {
    const char* name;
    std::size_t unsent_before;
    std::size_t answers;
    bool ends;
  };
  const Case cases[] = {
      {"well below the limit", 0, 3, false},
      {"the first answer passes the limit", kMaxUnsentBytes - 1, 1, true},
  };
  // Three times a DO and a record: each answer goes out before the record after it.
  const ByteVector asked = ByteVector{0xFF, 0xFD, 0x18, 0xF1, 0xC3, 0xC1, 0xFF, 0xEF};
  trace.start();
  for (const auto& k : cases) {
    connect();
    feed(plain_negotiation());
    ui.messages.clear();
    socket.sent.clear();
    socket.host_reads = false;
    socket.unsent_bytes = k.unsent_before;
    const int closes = socket.closes;
    const std::size_t records = traced(TraceType::Received).size();
    feed(asked + asked + asked);
    EXPECT_EQ(socket.sent.size(), k.answers) << k.name;
    EXPECT_EQ(traced(TraceType::Received).size(), records + (k.ends ? 0 : 3)) << k.name;
    EXPECT_EQ(c.connected(), !k.ends) << k.name;
    EXPECT_EQ(socket.closes, closes + (k.ends ? 1 : 0)) << k.name;
    if (k.ends) {
      EXPECT_EQ(s.status(), screen::Status::NotConnected) << k.name;
      ASSERT_EQ(ui.messages.size(), 1u) << k.name;
      EXPECT_EQ(ui.messages[0].caption, "Send Error");
      EXPECT_EQ(ui.messages[0].text,
                "The host has stopped reading what is sent to it.\nThe connection has been "
                "closed.");
    } else {
      EXPECT_TRUE(ui.messages.empty()) << k.name;
    }
  }
  // A key's record outside any received chunk: the same, at once.
  connect();
  feed(plain_negotiation());
  ui.messages.clear();
  socket.unsent_bytes = kMaxUnsentBytes;
  c.send_record(ByteVector{0x7D, 0x40, 0x40});
  EXPECT_FALSE(c.connected());
  EXPECT_EQ(s.status(), screen::Status::NotConnected);
  EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(ConnectionTest, DirectTelnetCommands) {
  trace.start();
  connect();
  c.send_telnet_command(telnet::IP);
  c.send_telnet_command(telnet::BRK);
  c.send_telnet_command(telnet::AO);
  EXPECT_THAT(socket.wire, ElementsAreArray({0xFF, 0xF4, 0xFF, 0xF3, 0xFF, 0xF5}));
  EXPECT_EQ(traced(TraceType::Sent).size(), 3u);
}

TEST(Undouble, PairsBecomeOneByte) {
  struct Case {
    ByteVector in;
    ByteVector out;
  };
  const Case cases[] = {{{}, {}},
                        {{0xFF}, {0xFF}},
                        {{0xFF, 0xFF}, {0xFF}},
                        {{0xFF, 0xFF, 0xFF}, {0xFF, 0xFF}},
                        {{0xFF, 0xFF, 0xFF, 0xFF, 0x01}, {0xFF, 0xFF, 0x01}},
                        {{0x01, 0xFF, 0xFF, 0x02}, {0x01, 0xFF, 0x02}}};
  for (auto k : cases) {
    const auto n = undouble(k.in);
    EXPECT_EQ(ByteVector(k.in.begin(), k.in.begin() + static_cast<std::ptrdiff_t>(n)), k.out);
  }
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

TEST_F(ConnectionTest, TraceHeaderAndRecordLayout) {
  trace.write(TraceType::Sent, ByteVector{1, 2});  // tracing off: nothing
  EXPECT_FALSE(std::filesystem::exists(trace_path));
  trace.start();
  trace.write(TraceType::Sent, ByteVector{0x7D, 0xFF});
  trace.write(static_cast<std::uint8_t>(6 | kTraceForce), ByteVector{'h', 'i'});
  const std::string expected = std::string("\x10\x00", 2) + "1.24 Jan 25 2004" + "\x03" +
                               "12:34:56" + std::string("\x02\x00\x7D\xFF", 4) + "\x06" +
                               "12:34:56" + std::string("\x02\x00", 2) + "hi";
  EXPECT_EQ(read_file(trace_path), expected);
  EXPECT_EQ(trace.byte_count(), 22u);
#ifndef _WIN32
  // Windows keeps only a read-only flag; elsewhere others must not read the file.
  EXPECT_EQ(std::filesystem::status(trace_path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif

  // Forced records are written while tracing is off, and their flag is not stored.
  trace.stop();
  trace.write(TraceType::Sent, ByteVector{1});
  trace.write(static_cast<std::uint8_t>(1 | kTraceForce), ByteVector{9});
  const auto records = trace_records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2].type, 1);
}

TEST_F(ConnectionTest, TraceRestartsAfterAMillionBytes) {
  trace.start();
  const ByteVector chunk(991, 0x40);  // 1000 counted bytes per record
  for (int i = 0; i < 1000; ++i) trace.write(TraceType::Raw, chunk);
  EXPECT_EQ(trace.byte_count(), 1'000'000u);
  trace.write(TraceType::Raw, chunk);  // 1,001,000: exceeded
  EXPECT_EQ(trace.byte_count(), 1'001'000u);
  trace.write(TraceType::Raw, chunk);  // this call starts the file anew and writes nothing else
  EXPECT_EQ(trace.byte_count(), 0u);
  EXPECT_EQ(read_file(trace_path), std::string("\x10\x00", 2) + "1.24 Jan 25 2004");
  EXPECT_TRUE(trace.on());
}

// Over the restart size as the user stops tracing: the file stays as it is and tracing off, and
// a forced record is added to it rather than starting it anew.
TEST_F(ConnectionTest, StoppedTraceDoesNotRestartItself) {
  trace.start();
  const ByteVector chunk(991, 0x40);
  for (int i = 0; i < 1001; ++i) trace.write(TraceType::Raw, chunk);
  ASSERT_GT(trace.byte_count(), kTraceRestartBytes);
  const auto size = std::filesystem::file_size(trace_path);
  trace.stop();
  trace.write(TraceType::Raw, chunk);
  EXPECT_FALSE(trace.on());
  EXPECT_EQ(std::filesystem::file_size(trace_path), size);
  trace.write(static_cast<std::uint8_t>(6 | kTraceForce), ByteVector{'h', 'i'});
  EXPECT_FALSE(trace.on());
  EXPECT_EQ(std::filesystem::file_size(trace_path), size + 13);
  EXPECT_EQ(trace_records().size(), 1002u);
}

#ifndef _WIN32
// A sessionA.trc that someone else put there as a link: the file it leads to keeps its
// contents, tracing stays off, and the user gets the reason. A trace file others could read
// becomes the user's alone before the trace writes into it.
TEST_F(ConnectionTest, TraceRefusesALinkUnderItsNameAndMakesItsFilePrivate) {
  const std::filesystem::path target = trace_path.string() + ".target";
  std::ofstream(target, std::ios::binary) << "keep me";
  std::filesystem::create_symlink(target, trace_path);
  EXPECT_FALSE(trace.start());
  EXPECT_FALSE(trace.on());
  EXPECT_EQ(trace.refusal(), "The trace file " + trace_path.string() +
                                 " is not used: it is a symbolic link.\nTracing is off.");
  trace.write(TraceType::Sent, ByteVector{0x7D, 0x40, 0x40});
  EXPECT_FALSE(trace.snapshot(s.ps));
  EXPECT_EQ(read_file(target), "keep me");
  std::filesystem::remove(trace_path);
  std::filesystem::remove(target);

  std::ofstream(trace_path, std::ios::binary) << "old";
  using std::filesystem::perms;
  std::filesystem::permissions(
      trace_path, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
  EXPECT_TRUE(trace.start());
  EXPECT_TRUE(trace.on());
  EXPECT_EQ(std::filesystem::status(trace_path).permissions() & perms::all,
            perms::owner_read | perms::owner_write);
  EXPECT_EQ(read_file(trace_path), std::string("\x10\x00", 2) + "1.24 Jan 25 2004");
}
#endif

TEST_F(ConnectionTest, ScreenSnapshotLayout) {
  s.erase_and_set_mode(screen::ScreenMode::Default);
  s.ps.planes.character[0] = 'A';
  s.ps.planes.charset[1919] = 0xF1;
  trace.snapshot(s.ps);  // tracing off: a fresh file with only the snapshot, tracing stays off
  EXPECT_FALSE(trace.on());
  const std::string file = read_file(trace_path);
  ASSERT_EQ(file.size(), 18u + 11u + 9602u);
  EXPECT_EQ(file.substr(18, 1), "\x07");
  EXPECT_EQ(file.substr(27, 4), std::string("\x82\x25\x80\x07", 4));  // 9602, then 1920
  EXPECT_EQ(file[31], 'A');
  EXPECT_EQ(static_cast<std::uint8_t>(file.back()), 0xF1);

  trace.start();
  trace.snapshot(s.ps);
  EXPECT_TRUE(trace.on());
  EXPECT_EQ(trace_records().size(), 1u);
}

TEST_F(ConnectionTest, LargeScreenSnapshotUsesTheLongForm) {
  s.terminal_types.set_user_size({72, 200});
  s.options.model = screen::TerminalModel::User;
  s.erase_and_set_mode(screen::ScreenMode::Alternate);
  ASSERT_EQ(s.ps.size(), 14400);
  s.ps.planes.charset[14399] = 0x42;
  trace.start();
  trace.snapshot(s.ps);
  trace.write(TraceType::Sent, ByteVector{0x7D});
  const std::string file = read_file(trace_path);
  EXPECT_EQ(file.substr(27, 2), std::string("\xFF\xFF", 2));
  EXPECT_EQ(file.substr(29, 4), std::string("\x42\x19\x01\x00", 4));  // 72002
  const auto records = trace_records();
  ASSERT_EQ(records.size(), 2u);
  ASSERT_EQ(records[0].data.size(), 72002u);
  EXPECT_EQ(records[0].data[0] | (records[0].data[1] << 8), 14400);
  EXPECT_EQ(records[0].data.back(), 0x42);
  EXPECT_EQ(records[1].data, ByteVector{0x7D});
  // The largest screen that fits the plain form.
  EXPECT_EQ(5 * kTraceMaxPlainSnapshot + 2, 65532);
}

TEST(TraceReader, DamagedFilesKeepWhatWasRead) {
  const std::string good = std::string("\x10\x00", 2) + "1.24 Jan 25 2004" + "\x02" +
                           "12:34:56" + std::string("\x01\x00\x41", 3);
  TraceFile f;
  std::string error;
  EXPECT_TRUE(looks_like_trace(good));
  ASSERT_TRUE(parse_trace(good, f, error));
  EXPECT_EQ(f.version, "1.24 Jan 25 2004");
  ASSERT_EQ(f.records.size(), 1u);
  EXPECT_EQ(f.records[0].time, "12:34:56");

  EXPECT_FALSE(parse_trace(good + "\x02" + "12:34:56" + std::string("\x05\x00\x41", 3), f, error));
  EXPECT_EQ(f.records.size(), 1u);
  EXPECT_EQ(error, "record data cut short at byte 30");
  EXPECT_FALSE(parse_trace(good + "\x07" + "12:34:56" + std::string("\xFF\xFF\x01", 3), f, error));
  EXPECT_EQ(error, "snapshot length cut short at byte 30");
  EXPECT_FALSE(parse_trace(std::string("\x40\x00", 2) + "1.", f, error));
  EXPECT_FALSE(looks_like_trace("F5C311"));
}

TEST(TraceFileName, CarriesTheSessionLetter) {
  EXPECT_EQ(trace_file_name('A'), "sessionA.trc");
}

TEST(TraceUnopenable, IsIgnored) {
  Trace t("/nonexistent-dir/x/sessionA.trc", [] { return std::string("00:00:00"); });
  t.start();
  t.write(TraceType::Sent, ByteVector{1, 2, 3});
  EXPECT_TRUE(t.on());
  EXPECT_EQ(t.byte_count(), 12u);
}

}  // namespace
}  // namespace pelko::net::testing
