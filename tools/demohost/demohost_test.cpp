// The host's own protocol pieces, below the level the s3270 and scripted-client tests reach:
// negotiation and framing, the inbound parser, IND$FILE command parsing, text translation, the
// CUT codec and both transfer exchanges.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datasets.h"
#include "datastream.h"
#include "platform/testing/temp_dir.h"
#include "telnet_server.h"
#include "transfer.h"

namespace demohost {
namespace {

// value() throws when from_hex refuses the text, so a mistyped specimen fails its test at once
// instead of being compared as some other record.
Bytes hex(const char* text) { return from_hex(text).value(); }

// Keeps what the server reports, in order, so that a test can look at it after feeding bytes.
// ready is a count and not a flag: a second announcement of the same session would show as 2.
struct RecordingListener : TelnetServer::Listener {
  int ready = 0;
  std::vector<std::pair<Header, Bytes>> records;
  std::vector<std::string> lines;
  std::string refused;
  void on_3270_ready() override { ++ready; }
  void on_record(const Header& h, const Bytes& d) override { records.emplace_back(h, d); }
  void on_line(const std::string& l) override { lines.push_back(l); }
  void on_refused(const std::string& why) override { refused = why; }
  void on_attention() override {}
  void log(const std::string&) override {}
};

// Server and listener wired together without a socket: feed() plays the client's bytes in and
// take() reads the answer. The server stands after listener because members are built in
// declaration order and its constructor is handed the listener. Its LU callback refuses BUSY,
// gives LU0001 when no name is asked for and otherwise grants the name as requested.
struct Negotiation : ::testing::Test {
  RecordingListener listener;
  std::string last_request;
  TelnetServer server{{true, false,
                       [this](const std::string& lu, RejectReason& reason) -> std::string {
                         last_request = lu;
                         if (lu == "BUSY") {
                           reason = RejectReason::DeviceInUse;
                           return {};
                         }
                         return lu.empty() ? "LU0001" : lu;
                       }},
                      listener};
  // Copies the output and then empties the server's buffer, so each comparison sees just the bytes
  // written since the last take().
  Bytes take() {
    Bytes out = server.output();
    server.output().clear();
    return out;
  }
  void feed(const char* h) {
    const Bytes b = hex(h);
    server.receive(b.data(), b.size());
  }
  // Drives TN3270E up to the device request.
  void to_device_request() {
    // The server opens with DO TN3270E (FF FD 28). The client's WILL (FF FB 28) brings the
    // subnegotiation 08 02, which asks for its device type; the tests go on from there.
    server.start();
    EXPECT_EQ(hex("FF FD 28"), take());
    feed("FF FB 28");
    EXPECT_EQ(hex("FF FA 28 08 02 FF F0"), take());
  }
};

TEST_F(Negotiation, Tn3270eWithConnectAndFunctionCounterProposal) {
  to_device_request();
  // DEVICE-TYPE REQUEST IBM-3278-2-E CONNECT LU0007
  feed("FF FA 28 02 07 49 42 4D 2D 33 32 37 38 2D 32 2D 45 01 4C 55 30 30 30 37 FF F0");
  // After the type name, the byte 01 introduces the LU name. The callback must get that name
  // alone, and the answer repeats type and name with 04 (IS) in place of 07 (REQUEST).
  EXPECT_EQ("LU0007", last_request);
  EXPECT_EQ(hex("FF FA 28 02 04 49 42 4D 2D 33 32 37 38 2D 32 2D 45 01 4C 55 30 30 30 37 FF F0"),
            take());
  // The client asks for BIND-IMAGE, DATA-STREAM-CTL (1, not offered) and RESPONSES.
  feed("FF FA 28 03 07 00 01 02 FF F0");
  // The client's list 00 01 02 comes back as 00 02. Because the set changed, the server sends it
  // as a new REQUEST (07) and not as an agreement (04), so the session is not ready until the
  // client confirms.
  EXPECT_EQ(hex("FF FA 28 03 07 00 02 FF F0"), take());
  EXPECT_EQ(0, listener.ready);
  feed("FF FA 28 03 04 00 02 FF F0");
  EXPECT_EQ(1, listener.ready);
  EXPECT_TRUE(server.has_function(tel::F_RESPONSES));
  // SYSREQ was never in the client's list, so it must stay off even though the negotiation
  // succeeded.
  EXPECT_FALSE(server.has_function(tel::F_SYSREQ));
}

TEST(Reject, ReasonCodes) {
  struct Case {
    const char* request;
    std::uint8_t reason;
  };
  // Unsupported type (a printer), LU in use, unknown LU.
  for (const Case& c : {Case{"FF FA 28 02 07 49 42 4D 2D 33 32 38 37 2D 31 FF F0", 4},
                        Case{"FF FA 28 02 07 49 42 4D 2D 33 32 37 38 2D 32 01 42 55 53 59 FF F0",
                             1},
                        Case{"FF FA 28 02 07 49 42 4D 2D 33 32 37 38 2D 32 01 58 FF F0", 3}}) {
    SCOPED_TRACE(c.request);
    RecordingListener listener;
    TelnetServer server({true, false,
                         [](const std::string& lu, RejectReason& reason) -> std::string {
                           // This callback refuses every name. The printer case still expects
                           // reason 4, not the 3 that it would give for an empty LU name, so the
                           // reason there comes from the device type itself.
                           reason = lu == "BUSY" ? RejectReason::DeviceInUse
                                                 : RejectReason::InvDeviceName;
                           return {};
                         }},
                        listener);
    server.start();
    for (const char* step : {"FF FB 28", c.request}) {
      const Bytes b = hex(step);
      // Cleared before each step, so that after the loop the output holds just the answer to the
      // device request.
      server.output().clear();
      server.receive(b.data(), b.size());
    }
    Bytes expected = hex("FF FA 28 02 06 05 00 FF F0");
    // Offset 6 is the reason code: FF FA 28 02 are followed by 06 (REJECT), 05 (REASON) and then
    // the code.
    expected[6] = c.reason;
    EXPECT_EQ(expected, server.output());
    // After a REJECT the client's WONT TN3270E ends the connection instead of falling back.
    const Bytes wont = hex("FF FC 28");
    server.receive(wont.data(), wont.size());
    EXPECT_FALSE(listener.refused.empty());
    EXPECT_EQ(0, listener.ready);
  }
}

TEST_F(Negotiation, PlainTn3270FallbackAndRecordFraming) {
  server.start();
  take();
  feed("FF FC 28");
  // Refusing TN3270E moves the server to the older path: it asks for the terminal type first, then
  // for end-of-record and binary in both directions.
  EXPECT_EQ(hex("FF FD 18"), take());
  feed("FF FB 18");
  EXPECT_EQ(hex("FF FA 18 01 FF F0"), take());
  feed("FF FA 18 00 49 42 4D 2D 33 32 37 39 2D 35 FF F0");
  EXPECT_EQ(hex("FF FB 19 FF FD 19 FF FB 00 FF FD 00"), take());
  EXPECT_EQ("IBM-3279-5", server.terminal_type());
  // Three of the four answers: WILL and DO for end-of-record, and WILL for binary. The DO that
  // answers the server's own WILL BINARY follows separately, to show that readiness waits for the
  // last one.
  feed("FF FB 19 FF FD 19 FF FB 00");
  EXPECT_EQ(0, listener.ready);  // BINARY from the client's side still missing
  feed("FF FD 00");
  ASSERT_EQ(1, listener.ready);
  EXPECT_FALSE(server.tn3270e());
  // Doubled IAC in data, a record split over two reads.
  feed("7D 40 FF FF");
  feed("C1 FF EF");
  ASSERT_EQ(1u, listener.records.size());
  // The doubled FF becomes a single data byte, while FF EF is the end-of-record mark and does not
  // belong to the record. The second read continues the first, so one record results from the two.
  EXPECT_EQ(hex("7D 40 FF C1"), listener.records[0].second);
  server.send_record(hex("F5 FF 00"));
  // Sending is the reverse: the FF inside the data is doubled and FF EF is appended.
  EXPECT_EQ(hex("F5 FF FF 00 FF EF"), take());
}

TEST_F(Negotiation, Tn3270eHeaderIsTakenOffAndAdded) {
  to_device_request();
  feed("FF FA 28 02 07 49 42 4D 2D 33 32 37 38 2D 32 FF F0");
  take();
  feed("FF FA 28 03 07 00 02 FF F0");
  // Here the client asks for nothing beyond 00 and 02, so the server can agree at once with 04 and
  // no counterproposal is needed.
  EXPECT_EQ(hex("FF FA 28 03 04 00 02 FF F0"), take());
  feed("02 00 00 00 05 00 FF EF");
  ASSERT_EQ(1u, listener.records.size());
  EXPECT_EQ(DataType::Response, listener.records[0].first.type);
  // The five header bytes are the type, a request flag, a response flag and a two-byte sequence
  // number, high byte first: 02 00 00 00 05 is a response to record 5.
  EXPECT_EQ(5, listener.records[0].first.sequence);
  // A record too short for its header is dropped, not read past.
  feed("00 00 FF EF");
  EXPECT_EQ(1u, listener.records.size());
  // send_record returns the sequence number it used, 0 and then 1. The third argument travels in
  // the response flag, which is why the first header below reads 00 00 02 00 00.
  EXPECT_EQ(0, server.send_record(hex("F5 C3"), DataType::Data3270, 2));
  EXPECT_EQ(1, server.send_record(hex("F1")));
  EXPECT_EQ(hex("00 00 02 00 00 F5 C3 FF EF 00 00 00 00 01 F1 FF EF"), take());
}

TEST(LineMode, LinesBeforeThe3270Negotiation) {
  RecordingListener listener;
  TelnetServer server({true, true, nullptr}, listener);
  server.start();
  EXPECT_TRUE(server.output().empty());  // the session sends its prompt first
  // Two line endings in one read: CR LF after "alice" and CR NUL after "b". Neither may leave a
  // stray character or an extra empty line behind.
  const Bytes typed = hex("61 6C 69 63 65 0D 0A 62 0D 00");
  server.receive(typed.data(), typed.size());
  EXPECT_EQ((std::vector<std::string>{"alice", "b"}), listener.lines);
  server.send_text("a\nb");
  // Each line feed goes out as CR LF, and nothing is added after the last line, so a prompt can
  // leave the cursor behind its text.
  EXPECT_EQ(hex("61 0D 0A 62"), server.output());
}

TEST(DeviceTypes, SupportedNamesAndModels) {
  for (const char* ok : {"IBM-3278-2", "IBM-3279-5-E", "IBM-DYNAMIC"}) {
    EXPECT_TRUE(is_supported_device_type(ok)) << ok;
  }
  // Each name fails for its own reason: a printer type, model 6, an unknown suffix, no name at
  // all, and a valid suffix with one letter too many. The last shows that the whole name has to
  // match.
  for (const char* bad : {"IBM-3287-1", "IBM-3278-6", "IBM-3278-2-X", "", "IBM-3278-2-EE"}) {
    EXPECT_FALSE(is_supported_device_type(bad)) << bad;
  }
  EXPECT_EQ(5, model_of("IBM-3279-5-E"));
  // This name carries no model digit, and 2 is what such a terminal counts as.
  EXPECT_EQ(2, model_of("IBM-DYNAMIC"));
}

TEST(InboundParser, ReadModifiedFieldsAndBounds) {
  // Enter, cursor 1/0 (address 80), two fields; the second has a GE character.
  const auto in = parse_inbound(hex("7D C1 50 11 40 C2 C1 C2 11 C1 50 C3 08 C4"), 1920);
  ASSERT_TRUE(in.has_value());
  EXPECT_EQ(0x7D, in->aid);
  // A 12-bit address keeps six bits in each byte: C1 50 gives 1 and 16, so 1 * 64 + 16 = 80. In
  // the same way 40 C2 is address 2.
  EXPECT_EQ(80, in->cursor);
  ASSERT_EQ(2u, in->fields.size());
  EXPECT_EQ("AB", in->field_at(2)->text);
  // The 08 before C4 marks a graphic escape. It is taken off, and the character after it still
  // joins the field's text.
  EXPECT_EQ("CD", in->field_at(80)->text);
  // Fields are found by their first data position alone. Address 3 lies inside the field that
  // begins at 2, yet it finds nothing.
  EXPECT_EQ(nullptr, in->field_at(3));
  // 14-bit addresses; a short read; an address beyond the screen; a cut-off SBA or GE.
  EXPECT_EQ(1919, parse_inbound(hex("7D 07 7F"), 1920)->cursor);
  // A Clear answer may consist of the AID by itself, without a cursor address; it is accepted and
  // has no fields.
  EXPECT_TRUE(parse_inbound(hex("6D"), 1920)->fields.empty());
  // In turn: a cursor at 0x1FFF, a field address at 0x1FFF, an SBA with half an address, a GE with
  // no character, half a cursor address and an empty record. The largest address allowed on this
  // screen is 1919.
  for (const char* bad : {"7D 1F FF", "7D 40 40 11 1F FF", "7D 40 40 11 40", "7D 40 40 08", "7D 40",
                          ""}) {
    EXPECT_FALSE(parse_inbound(from_hex(bad).value(), 1920).has_value()) << bad;
  }
}

TEST(QueryReplies, SizeColourAndDdm) {
  Capabilities caps;
  // Usable area 132 x 27, colour, DDM 0x4000/0x7FFF, a damaged length that stops the scan.
  ASSERT_TRUE(parse_query_replies(
      hex("88 00 17 81 81 01 00 00 84 00 1B 01 00 0A 02 E5 00 02 00 6F 09 0C 0D 70 "
          "00 06 81 86 00 10 00 0C 81 95 00 00 40 00 7F FF 01 01 00 40 81 87"),
      caps));
  // Width and height are two-byte numbers inside the first reply: 00 84 is 132 and 00 1B is 27.
  EXPECT_EQ(132, caps.columns);
  EXPECT_EQ(27, caps.rows);
  EXPECT_TRUE(caps.color);
  EXPECT_TRUE(caps.dft);
  EXPECT_EQ(0x7FFF, caps.ddm_outbound);
  // The last reply claims 0x40 bytes but has four, so its code 87 is neither counted nor taken as
  // highlight support. The replies before it keep their effect, and the parse as a whole still
  // succeeds.
  EXPECT_FALSE(caps.highlight);
  EXPECT_EQ((std::vector<std::uint8_t>{0x81, 0x86, 0x95}), caps.codes);
  // An absurd usable area is not believed.
  Capabilities huge;
  parse_query_replies(hex("88 00 0A 81 81 01 00 FF FF FF FF"), huge);
  // The claimed 65535 columns are ignored and the default width of 80 stays in place.
  EXPECT_EQ(80, huge.columns);
  EXPECT_FALSE(parse_query_replies(hex("7D 40 40"), huge));
}

TEST(Hex, RoundTripAndRejects) {
  // Input may be in either case and without blanks; output is upper case with one blank between
  // bytes.
  EXPECT_EQ("00 7F FF", to_hex(hex("007fFF")));
  // An odd digit, a pair split by a blank, letters outside the hex range and a comma are all
  // refused. Blanks may stand between pairs but not within one.
  for (const char* bad : {"F", "F 5", "GG", "F5,C3"}) EXPECT_FALSE(from_hex(bad)) << bad;
}

TEST(IndFile, TsoAndCmsForms) {
  struct Case {
    const char* command;
    bool get, ascii, crlf, append;
    const char* dataset;
  };
  // The first three are TSO forms, with options straight after the data set name; the last two are
  // CMS forms, with name, type and mode as separate words and options after a parenthesis.
  // Allocation options such as RECFM or SPACE are accepted and leave the four flags alone.
  for (const Case& c : {
           Case{"IND$FILE GET user.text ASCII CRLF", true, true, true, false, "USER.TEXT"},
           Case{"ind$file put 'sys1.data' append", false, false, false, true, "SYS1.DATA"},
           Case{"IND$FILE PUT x.y RECFM(V) LRECL(132) BLKSIZE(6160) SPACE(1,1) TRACKS", false,
                false, false, false, "X.Y"},
           Case{"IND$FILE GET PROFILE EXEC A ( ASCII CRLF", true, true, true, false,
                "PROFILE.EXEC"},
           Case{"IND$FILE PUT bin data a (RECFM F LRECL 80", false, false, false, false,
                "BIN.DATA"},
       }) {
    SCOPED_TRACE(c.command);
    const auto r = parse_indfile(c.command);
    // The text after << is evaluated just when the check fails, and then the variant does hold the
    // error string, so get cannot throw on a good result.
    ASSERT_TRUE(std::holds_alternative<TransferRequest>(r)) << std::get<std::string>(r);
    const auto& q = std::get<TransferRequest>(r);
    EXPECT_EQ(c.get, q.get);
    EXPECT_EQ(c.ascii, q.ascii);
    EXPECT_EQ(c.crlf, q.crlf);
    EXPECT_EQ(c.append, q.append);
    // Names come out in upper case and without quotes. A CMS name and type are joined by a dot and
    // the mode is left out: PROFILE EXEC A becomes PROFILE.EXEC.
    EXPECT_EQ(c.dataset, q.dataset);
  }
}

TEST(IndFile, ErrorMessages) {
  struct Case {
    const char* command;
    const char* message;
  };
  for (const Case& c : {
           Case{"IND$FILE", "GET or PUT and a data set name are required"},
           Case{"IND$FILE FETCH x", "unknown direction FETCH"},
           Case{"IND$FILE GET a b c d", "a data set name (or fn ft fm) is required"},
           Case{"IND$FILE GET ../etc", "invalid data set name ../etc"},
           Case{"IND$FILE GET a..b", "invalid data set name"},
           Case{"IND$FILE GET x.y QUICKLY", "unknown option QUICKLY"},
           Case{"IND$FILE GET x.y APPEND", "APPEND is only valid with PUT"},
       }) {
    const auto r = parse_indfile(c.command);
    ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.command;
    // A search and not a comparison, so the message may have other text around the expected part.
    EXPECT_NE(std::string::npos, std::get<std::string>(r).find(c.message))
        << c.command << ": " << std::get<std::string>(r);
  }
}

TEST(TextTranslation, RecordsAndCharacters) {
  TransferRequest text;
  // The two flags do different work: ascii translates characters, while crlf maps each CR LF to
  // the host's record end 0x15 and back.
  text.ascii = text.crlf = true;
  const Bytes pc{'A', 'b', '\t', '$', '\r', '\n', '\r', '\n', 'z'};
  const Bytes host = from_wire(pc, text);
  // The last line without CR LF still ends its record.
  EXPECT_EQ(hex("C1 82 05 5B 15 15 A9 15"), host);
  // The way back does not reproduce the input exactly: the final record now has an end of its own,
  // so a CR LF follows the z.
  EXPECT_EQ((Bytes{'A', 'b', '\t', '$', '\r', '\n', '\r', '\n', 'z', '\r', '\n'}),
            to_wire(host, text));
  // The host program's table, not the screen's code page: 037's '[' travels as 0xE2, its cent
  // sign as '['.
  EXPECT_EQ((Bytes{0xE2, 0x5B, 0x0D, 0x0A}), to_wire(hex("BA 4A 15"), text));
  EXPECT_EQ(hex("BA 4A 15"), from_wire(Bytes{0xE2, 0x5B, 0x0D, 0x0A}, text));
  // A DOS end-of-file mark at the very end is not data.
  EXPECT_EQ(hex("C1 15"), from_wire(Bytes{'A', 0x1A}, text));
  TransferRequest ascii_only;
  ascii_only.ascii = true;
  // With ascii but without crlf the record ends vanish on the way to the terminal: two records of
  // one letter each arrive as "AB".
  EXPECT_EQ((Bytes{'A', 'B'}), to_wire(hex("C1 15 C2 15"), ascii_only));
  // Binary keeps everything, the host new-line byte too.
  EXPECT_EQ(hex("15 0D 0A FF"), from_wire(hex("15 0D 0A FF"), TransferRequest{}));
  // 0x15 separates records. Two in a row enclose an empty record, and data after the last one
  // still forms a record.
  EXPECT_EQ((std::vector<Bytes>{hex("C1"), Bytes{}, hex("C2")}), split_records(hex("C1 15 15 C2")));
}

TEST(CutCodec, EncodingOfSpecimenBytes) {
  // The output opens with a shift character that selects a group, and the bytes that follow are
  // read under it. Three letters of one group share a single 7E, so three bytes become four.
  EXPECT_EQ(hex("7E C1 C2 C3"), cut::encode_for_pc(Bytes{'A', 'B', 'C'}));
  // 'a' and 'b' fall under different shifts here, 5E and 7E, so each needs its own and two bytes
  // become four.
  EXPECT_EQ(hex("5E 61 7E 82"), cut::encode_for_pc(Bytes{'a', 'b'}));
  EXPECT_EQ(hex("5C C1 5E 81 7D 81"), cut::encode_for_pc(Bytes{0x00, 0x81, 0x80}));
  EXPECT_EQ(0x81, cut::code_char(0));    // a
  EXPECT_EQ(0xF5, cut::code_char(63));   // 5
  EXPECT_EQ(0xC1, cut::code_char(32));   // A
}

TEST(CutCodec, DecodingUploadsWithShiftCarriedOver) {
  std::uint8_t shift = 0;
  Bytes out;
  ASSERT_TRUE(cut::decode_from_pc(hex("7E C1 5E 61"), shift, out));
  // The next frame goes on under the last shift.
  ASSERT_TRUE(cut::decode_from_pc(hex("61"), shift, out));
  // The second call had no shift of its own: 61 means 'a' just because 5E was left in shift by the
  // first. Output is appended to the same buffer and not replaced.
  EXPECT_EQ((Bytes{'A', 'a', 'a'}), out);
  // Data before any shift, and a byte the encoding never produces under its shift.
  std::uint8_t none = 0;
  // A shift of 0 stands for none seen so far, so data that comes first has no meaning and is
  // refused.
  EXPECT_FALSE(cut::decode_from_pc(hex("C1"), none, out));
  std::uint8_t s5c = 0;
  EXPECT_FALSE(cut::decode_from_pc(hex("5C A9"), s5c, out));
  // Every byte value survives the round trip.
  Bytes all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<std::uint8_t>(b));
  std::uint8_t fresh = 0;
  Bytes back;
  ASSERT_TRUE(cut::decode_from_pc(cut::encode_for_pc(all), fresh, back));
  EXPECT_EQ(all, back);
}

// A data set directory of its own for each transfer test.
struct TransferTest : ::testing::Test {
  // The order of these three members counts: the path comes from temp and the data sets are opened
  // on that path. Destruction runs the other way, so the directory outlives its user.
  const pelko::platform::testing::TempDir temp{"demohost-test"};
  const std::filesystem::path dir = temp.path();
  DataSets sets{dir.string()};

  // Leaves ascii and crlf at their defaults, which makes the transfer binary.
  static TransferRequest request(bool get, const char* name) {
    TransferRequest r;
    r.get = get;
    r.dataset = name;
    return r;
  }
};

TEST_F(TransferTest, DftDownloadInBlocksThenMessage) {
  Bytes data(5000);
  // Since 7 is odd, the pattern runs through all 256 byte values before it repeats, so a lost,
  // doubled or swapped stretch is very likely to show in the comparison.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  sets.write("D.BIN", data, false);
  Transfer t(request(true, "D.BIN"), sets, Transfer::Mode::Dft, 2048);
  auto out = t.start();
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ(std::string("FT:DATA"), std::string(out[0].end() - 7, out[0].end()));
  Bytes got;
  out = t.on_inbound(hex("88 00 05 D0 00 09"));
  int blocks = 0;
  // Offset 19 is the operation byte of the insert: one command byte, the 15-byte cursor field, a
  // two-byte length and D0 come before it. The short close record fails the size test and ends the
  // loop.
  while (out.size() == 1 && out[0].size() > 26 && out[0][19] == 0x47) {
    // WSF, set-cursor field (15 bytes), insert: length, D0 47 04 C0 80 61, length, data.
    const Bytes& r = out[0];
    // The block's length counts its own five bytes of header (C0 80 61 and the length itself), so
    // 0x0105 would mean 256 bytes of data.
    const std::size_t n = static_cast<std::size_t>(r[24] << 8 | r[25]) - 5;
    ASSERT_EQ(26 + n, r.size());
    got.insert(got.end(), r.begin() + 26, r.end());
    ++blocks;
    out = t.on_inbound(hex("88 00 0B D0 47 05 63 06 00 00 00 01"));
  }
  // With a buffer of 2048 the 5000 bytes cannot fit into two blocks, and three are enough.
  EXPECT_EQ(3, blocks);
  EXPECT_EQ(data, got);
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ(hex("F3 00 05 D0 41 12"), out[0]);
  out = t.on_inbound(hex("88 00 05 D0 41 09"));
  // The result text goes out as a second, separate transfer: once the data is closed, the host
  // opens FT:MSG and sends its message as an insert.
  EXPECT_EQ(std::string("FT:MSG "), std::string(out[0].end() - 7, out[0].end()));
  out = t.on_inbound(hex("88 00 05 D0 00 09"));
  ASSERT_EQ(1u, out.size());
  // As real hosts send it: the message id at the start of the insert's data (offset 10 of the
  // field), the text up to the dollar sign.
  const Bytes& m = out[0];
  const std::size_t field = 1 + 15;
  const std::string text(m.begin() + static_cast<std::ptrdiff_t>(field + 10), m.end());
  EXPECT_EQ("TRANS03 File transfer complete$", text);
  t.on_inbound(hex("88 00 0B D0 47 05 63 06 00 00 00 02"));
  EXPECT_TRUE(t.done());
  EXPECT_TRUE(t.ok());
  EXPECT_EQ(5000u, t.bytes());
}

TEST_F(TransferTest, DftUploadStoresTranslatedText) {
  TransferRequest r = request(false, "U.TXT");
  r.ascii = r.crlf = true;
  Transfer t(r, sets, Transfer::Mode::Dft, 2048);
  t.start();
  // The answer to the open makes the host ask for the first block. It drives the upload; the
  // terminal sends data in reply to such requests.
  EXPECT_EQ(hex("F3 00 09 D0 46 11 01 04 00 80"), t.on_inbound(hex("88 00 05 D0 00 09"))[0]);
  // One block "Hi\r\n", then end of file.
  t.on_inbound(hex("88 00 14 D0 46 05 63 06 00 00 00 01 C0 80 61 00 09 48 69 0D 0A"));
  // The block's length 00 09 is five bytes of header and the four bytes 48 69 0D 0A. The error
  // code 22 00 is the terminal's way to say that its file is at an end.
  EXPECT_EQ(hex("F3 00 05 D0 41 12"), t.on_inbound(hex("88 00 09 D0 46 08 69 04 22 00"))[0]);
  EXPECT_EQ(hex("C8 89 15"), sets.read("U.TXT").value());
}

TEST_F(TransferTest, DftUploadEndsOnlyWithEndOfFile) {
  // An existing data set that a failed upload must leave as it was.
  const Bytes old(1700, 0xC1);
  sets.write("KEEP", old, false);
  // Both codes arrive in the same kind of reply as an end of file, but they differ from 22 00 and
  // so must count as failures.
  for (const char* ending : {"88 00 09 D0 46 08 69 04 47 00", "88 00 09 D0 46 08 69 04 00 00"}) {
    SCOPED_TRACE(ending);
    Transfer t(request(false, "KEEP"), sets, Transfer::Mode::Dft, 2048);
    t.start();
    t.on_inbound(hex("88 00 05 D0 00 09"));
    t.on_inbound(hex("88 00 19 D0 46 05 63 06 00 00 00 01 C0 80 61 00 0E 31 32 33 34 35 36 37 38 39"));
    // The host closes a failed upload with the same request as a good one; the difference shows in
    // ok() and in the message.
    EXPECT_EQ(hex("F3 00 05 D0 41 12"), t.on_inbound(hex(ending))[0]);
    t.on_inbound(hex("88 00 05 D0 41 09"));
    EXPECT_FALSE(t.ok());
    EXPECT_NE(std::string::npos, t.message().find("ended the upload with an error"));
    EXPECT_EQ(old, sets.read("KEEP").value());
    // Nothing of the upload is left beside the data sets.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir),
                               std::filesystem::directory_iterator()));
  }
}

TEST_F(TransferTest, UploadTextIsConvertedAcrossBlocks) {
  TransferRequest r = request(false, "T.TXT");
  r.ascii = r.crlf = true;
  UploadSink sink(sets, r);
  // A CR LF pair split between blocks, and an end-of-file mark that is only dropped at the end.
  for (const Bytes& b : {Bytes{'a', 0x0D}, Bytes{0x0A, 0x1A}, Bytes{'b', 0x0D, 0x0A, 'c', 0x1A}}) {
    // An empty string means that no error occurred. The block boundaries are put where a
    // block-by-block conversion would go wrong.
    EXPECT_EQ("", sink.add(b));
  }
  EXPECT_EQ("", sink.commit());
  // The yardstick is from_wire on the same bytes in one piece, so the cutting into blocks must
  // leave no trace. The 1A before 'b' is data; the one at the very end is dropped.
  EXPECT_EQ(from_wire(Bytes{'a', 0x0D, 0x0A, 0x1A, 'b', 0x0D, 0x0A, 'c', 0x1A}, r),
            sets.read("T.TXT").value());
}

TEST_F(TransferTest, DftDamagedBlockLengthIsRefused) {
  Transfer t(request(false, "BAD"), sets, Transfer::Mode::Dft, 2048);
  t.start();
  t.on_inbound(hex("88 00 05 D0 00 09"));
  // The block claims 0x0100 bytes but carries two.
  const auto out = t.on_inbound(hex("88 00 14 D0 46 05 63 06 00 00 00 01 C0 80 61 01 00 48 69"));
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ(hex("F3 00 05 D0 41 12"), out[0]);
  EXPECT_FALSE(t.ok());
  // No data set may appear from a refused block, not even an empty one.
  EXPECT_FALSE(sets.exists("BAD"));
}

TEST_F(TransferTest, MissingDataSetEndsBeforeAnyFrame) {
  Transfer t(request(true, "NONE"), sets, Transfer::Mode::Cut, 0);
  EXPECT_TRUE(t.start().empty());
  // A caller must look at done() after start(): with nothing to send, no answer from the terminal
  // would ever move the transfer on.
  EXPECT_TRUE(t.done());
  EXPECT_NE(std::string::npos, t.message().find("NONE not found"));
}

TEST_F(TransferTest, CutDownloadFramesAndEndFrame) {
  sets.write("C.BIN", Bytes{'A', 'B', 'C'}, false);
  Transfer t(request(true, "C.BIN"), sets, Transfer::Mode::Cut, 0);
  auto out = t.start();
  ASSERT_EQ(1u, out.size());
  // An Erase/Write that sets two addresses, the last screen position 1919 and then 0, where the
  // frame begins. C3 is the frame kind and the three characters after it are its status.
  EXPECT_EQ(hex("F5 C3 11 5D 7F 11 40 40 C3 81 81 81"), out[0]);
  const Bytes ack = hex("7D 5D 7B 11 5D 7B");
  out = t.on_inbound(ack);
  // Data frame: kind C1, sequence, checksum, two length characters, data, SBA and IC.
  const Bytes enc = hex("7E C1 C2 C3");
  // The checksum is the exclusive or of the encoded characters, not of the original bytes, cut to
  // six bits: 7E, C1, C2 and C3 give BE, and BE & 3F is 62.
  int x = 0;
  for (auto b : enc) x ^= b;
  Bytes expected = hex("F5 C3 11 5D 7F 11 40 40 C1");
  // Sequence numbers start at 1. The length is two digits in base 64, so 4 is sent as 0 and 4.
  expected.insert(expected.end(), {cut::code_char(1), cut::code_char(x & 0x3F),
                                   cut::code_char(0), cut::code_char(4)});
  expected.insert(expected.end(), enc.begin(), enc.end());
  expected.insert(expected.end(), {0x11, 0x5D, 0x7B, 0x13});
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ(expected, out[0]);
  out = t.on_inbound(ack);
  ASSERT_EQ(1u, out.size());
  // End frame: C3 81 81 94, the message in host code, the host's dollar sign.
  Bytes end = hex("F5 C3 11 5D 7F 11 40 40 C3 81 81 94");
  const Bytes text = ebcdic("  TRANS03 File transfer complete");
  end.insert(end.end(), text.begin(), text.end());
  end.push_back(0x5B);
  EXPECT_EQ(end, out[0]);
  t.on_inbound(ack);
  EXPECT_TRUE(t.done());
  // Counts the data set's three bytes and not the four characters that they took on the screen.
  EXPECT_EQ(3u, t.bytes());
}

TEST_F(TransferTest, CutPa1EndsTheTransferAndKeepsTheDataSet) {
  const Bytes old{0xC1, 0xC2, 0x15};
  sets.write("KEPT", old, false);
  Transfer t(request(false, "KEPT"), sets, Transfer::Mode::Cut, 0);
  t.start();
  t.on_inbound(hex("7D 5D 7B 11 5D 7B"));
  // One data frame arrives, then the terminal presses PA1 instead of sending more.
  const Bytes enc = cut::encode_for_pc(Bytes{'x'});
  int x = 0;
  for (auto b : enc) x ^= b;
  Bytes frame = hex("7D 40 C4 11 40 C2 C1");
  frame.insert(frame.end(), {cut::code_char(1), cut::code_char(x & 0x3F), cut::code_char(0),
                             cut::code_char(static_cast<int>(enc.size()))});
  frame.insert(frame.end(), enc.begin(), enc.end());
  t.on_inbound(frame);
  const auto out = t.on_inbound(hex("6C"));
  ASSERT_EQ(1u, out.size());
  // The status 94 ends a finished download as well, so the frame alone does not tell success from
  // failure; ok() does.
  EXPECT_EQ(0x94, out[0][11]);
  t.on_inbound(hex("7D 5D 7B 11 5D 7B"));
  EXPECT_TRUE(t.done());
  EXPECT_FALSE(t.ok());
  EXPECT_EQ(old, sets.read("KEPT").value());
}

TEST_F(TransferTest, CutUploadChecksumAndLengthAreChecked) {
  const Bytes ack = hex("7D 5D 7B 11 5D 7B");
  // Builds an upload frame that is right when both deltas are 0. Each delta spoils one value and
  // leaves the other alone, so a refusal can be traced to a single check.
  auto reply = [](const Bytes& enc, int checksum_delta, int length_delta) {
    int x = 0;
    for (auto b : enc) x ^= b;
    Bytes r = hex("7D 40 C4 11 40 C2 C1");
    const int m = static_cast<int>(enc.size()) + length_delta;
    r.insert(r.end(), {cut::code_char(1), cut::code_char((x + checksum_delta) & 0x3F),
                       cut::code_char(m / 64), cut::code_char(m & 0x3F)});
    r.insert(r.end(), enc.begin(), enc.end());
    return r;
  };
  const Bytes enc = cut::encode_for_pc(Bytes{'h', 'i', 0x00});
  struct Case {
    int checksum_delta, length_delta;
    bool ok;
  };
  for (const Case& c : {Case{0, 0, true}, Case{1, 0, false}, Case{0, 1, false}}) {
    SCOPED_TRACE(c.checksum_delta * 10 + c.length_delta);
    Transfer t(request(false, "UP.BIN"), sets, Transfer::Mode::Cut, 0);
    t.start();
    const auto request_frame = t.on_inbound(ack);
    ASSERT_EQ(1u, request_frame.size());
    EXPECT_EQ(0xC2, request_frame[0][8]);
    // Offset 12 holds the number of the frame that the host wants next. It starts at 1 and moves
    // to 2 once a good frame has been taken.
    EXPECT_EQ(cut::code_char(1), request_frame[0][12]);
    auto out = t.on_inbound(reply(enc, c.checksum_delta, c.length_delta));
    if (c.ok) {
      EXPECT_EQ(0xC2, out[0][8]);
      EXPECT_EQ(cut::code_char(2), out[0][12]);
      // The payload 5C A9 is the pair that the decoder refuses as data, which leaves it free to
      // mark the end of the upload.
      out = t.on_inbound(hex("7D 40 C4 11 40 C2 C1 82 E5 81 83 5C A9"));
    }
    // Good and bad uploads meet here: each has led to an end frame, which the terminal must still
    // answer before the transfer is done.
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(0x94, out[0][11]);
    t.on_inbound(ack);
    EXPECT_TRUE(t.done());
    EXPECT_EQ(c.ok, t.ok());
    EXPECT_EQ(c.ok, sets.exists("UP.BIN"));
    if (c.ok) {
      EXPECT_EQ((Bytes{'h', 'i', 0x00}), sets.read("UP.BIN").value());
    }
    // Each case has to start without the data set, or the check that a refused upload created
    // nothing would find the file of the first case.
    std::filesystem::remove(dir / "UP.BIN");
  }
}

}  // namespace
}  // namespace demohost
