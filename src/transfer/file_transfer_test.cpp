/*
 * Drives one FileTransfer as a host would, with hand-built DFT fields and CUT records, and checks
 * the replies, screen status, observer texts, log and files left in a temporary directory. Link
 * and observer are recording doubles, so a test reads back what would have gone to the host. Tests
 * start a transfer first, then send host input in protocol order: open, data or get, close, and a
 * message that settles the outcome. Much of the checking is about failure: cancels, write errors,
 * lost connections and host errors must leave the old PC file whole and no partial file beside it.
 */
#include "transfer/file_transfer.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "datastream/testing/hex.h"
#include "platform/testing/recording_ui.h"
#include "platform/testing/temp_dir.h"

namespace pelko::transfer {
namespace {

using datastream::testing::hex;
using Bytes8 = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

Bytes8 cat(std::initializer_list<Bytes8> parts) {
  Bytes8 out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Bytes go in untranslated: the DFT tests feed messages as PC characters, while the CUT tests
// convert theirs with pc_to_host first.
Bytes8 text(std::string_view s) { return Bytes8(s.begin(), s.end()); }

// Binary mode keeps CR LF as two bytes on Windows too. A file that can't be opened reads as an
// empty string, so tests that care about existence also check files().
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the next
// line can already open the file.
void write_file(const fs::path& p, std::string_view content) {
  std::ofstream(p, std::ios::binary) << content;
}

// Keeps `last` apart from `sent`, so a test can clear `sent` and still have the reply ready when
// the host asks for it again.
struct FakeLink : TransferLink {
  void send_record(Bytes r) override {
    sent.emplace_back(r.begin(), r.end());
    last.assign(r.begin(), r.end());
  }
  std::vector<std::uint8_t> last_sent_record() override { return last; }
  void dispatch_key(keyboard::KeyWord k) override { keys.push_back(k); }
  std::vector<Bytes8> sent;
  Bytes8 last;
  std::vector<keyboard::KeyWord> keys;
};

struct Observer : TransferObserver {
  // Copies the text, because the view need not outlive the call.
  void status_text(std::string_view t) override { texts.emplace_back(t); }
  void transfer_finished() override { ++finished; }
  std::vector<std::string> texts;
  int finished = 0;
};

// A DFT insert field carrying `data` (the host's form: C0 80 61, length + 5, data).
Bytes8 insert_field(const Bytes8& data) {
  // Both lengths are big-endian and count themselves. The outer one covers the ten header bytes
  // plus the data, the inner one the five bytes from C0 plus the data: five data bytes give 00 0F
  // outside and 00 0A inside.
  Bytes8 f{static_cast<std::uint8_t>((data.size() + 10) >> 8),
           static_cast<std::uint8_t>((data.size() + 10) & 0xFF), 0xD0, 0x47, 0x04, 0xC0, 0x80, 0x61,
           static_cast<std::uint8_t>((data.size() + 5) >> 8),
           static_cast<std::uint8_t>((data.size() + 5) & 0xFF)};
  f.insert(f.end(), data.begin(), data.end());
  return f;
}
// The name must be seven characters, hence the blank in "FT:MSG ": the fixed length 00 23 is 35,
// made of 28 bytes here and 7 of name. The name decides whether the inserts that follow are file
// data or the host's closing message.
Bytes8 open_field(std::string_view name) {
  return cat({hex("00 23 D0 00 12 01 06 01 01 03 03 0A 0A 00 00 00 00 11 01 01 00 50 05 52 03 F0"
                  " 03 09"),
              text(name)});
}
const Bytes8 kGet = hex("00 09 D0 46 11 01 04 00 80");
const Bytes8 kClose = hex("00 05 D0 41 12");

// The member order matters: `t` is declared last and so destroyed first, while the screen, link
// and observer it refers to still exist, and `temp` goes last, after the files in it are closed.
class FileTransferTest : public ::testing::Test {
 public:
  FileTransferTest() {
    s.erase_and_set_mode(screen::ScreenMode::Default);
    // start() refuses a locked keyboard, so each test begins with an unlocked one.
    s.set_status(screen::Status::Unlocked);
    t.observer = &observer;
    t.log.set_path(dir / "transfer.log");
    // A fixed clock makes the log prefix predictable, so a whole log line can be compared.
    t.log.now = [] { return std::tm{}; };
  }
  ~FileTransferTest() override {
    // A transfer still running holds its file open, which Windows will not remove.
    t.cancel();
    // During the data phase the first cancel only marks the transfer and waits for the host's next
    // request; the second ends it on the spot. With nothing running, neither has work to do.
    t.cancel();
  }

  // Upload tests use this too and then change `direction`; `pc` is a name inside the temporary
  // directory.
  TransferRequest download(std::string pc, DataType type = DataType::Binary) {
    TransferRequest r;
    r.direction = Direction::Download;
    r.host_file = "user.data";
    r.pc_file = (dir / pc).string();
    r.data_type = type;
    return r;
  }
  void field(const Bytes8& f) { t.receive_transfer_field(f); }
  // Every file in the directory but the log.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().filename() != "transfer.log") names.push_back(e.path().filename().string());
    }
    // directory_iterator promises no order, so the names are sorted before they are compared with
    // a list.
    std::sort(names.begin(), names.end());
    return names;
  }
  // A whole download after start(): the data phase is opened, filled and closed, then a second
  // open announces the message. The message itself ends the transfer, so no close follows it.
  void dft_download(const std::vector<Bytes8>& blocks, std::string_view message) {
    field(open_field("FT:DATA"));
    for (const auto& b : blocks) field(insert_field(b));
    field(kClose);
    field(open_field("FT:MSG "));
    field(insert_field(text(message)));
  }

  const platform::testing::TempDir temp{"pelko-transfer"};
  const fs::path dir = temp.path();
  platform::testing::RecordingUi ui;
  screen::Screen s{ui};
  FakeLink link;
  Observer observer;
  FileTransfer t{s, link};
};

TEST_F(FileTransferTest, StartTypesTheCommandAndWaitsForTheHost) {
  ASSERT_TRUE(t.start(download("a.txt", DataType::Text)).ok);
  EXPECT_EQ(t.command(), "IND$FILE GET USER.DATA ASCII CRLF ");
  // The two extra keys are EraseEOF in front and Enter behind. The command's trailing blank is
  // typed as well, giving 34 characters and 36 keys.
  ASSERT_EQ(link.keys.size(), t.command().size() + 2);
  EXPECT_EQ(link.keys.front(), keyboard::KeyWord::make(keyboard::Edit::EraseEOF));
  EXPECT_EQ(link.keys[1], keyboard::KeyWord::make(keyboard::KeyKind::Char, 'I'));
  EXPECT_EQ(link.keys.back(), keyboard::KeyWord::make(keyboard::Action::Enter));
  EXPECT_EQ(s.status(), screen::Status::TrReady);
  EXPECT_TRUE(t.running());
  EXPECT_EQ(read_file(dir / "transfer.log"),
            log_prefix(std::tm{}) + "Download user.data to " + (dir / "a.txt").string() + "\n");
  // A second request while one runs is refused.
  EXPECT_FALSE(t.start(download("b.txt")).ok);
}

TEST_F(FileTransferTest, StartRefusesALockedKeyboardAndAMissingUploadFile) {
  s.set_status(screen::Status::SysLock);
  EXPECT_FALSE(t.start(download("a")).ok);
  s.set_status(screen::Status::Unlocked);
  TransferRequest up = download("missing");
  up.direction = Direction::Upload;
  const auto r = t.start(up);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "No such file or directory");
  // Neither refusal may leave a trace on the host screen: the PC file has to be opened before the
  // first key is typed, and the status stays as it was.
  EXPECT_TRUE(link.keys.empty());
  EXPECT_EQ(s.status(), screen::Status::Unlocked);
}

// Follows a complete DFT download reply by reply. In each reply the length after the AID 88 leaves
// out the AID itself, so 00 0B counts eleven bytes, the last four being the block number.
TEST_F(FileTransferTest, DownloadRepliesAndReplacesTheFileOnlyWhenConfirmed) {
  write_file(dir / "a.bin", "old contents");
  ASSERT_TRUE(t.start(download("a.bin")).ok);
  field(open_field("FT:DATA"));
  EXPECT_EQ(link.sent.back(), hex("88 00 05 D0 00 09"));
  EXPECT_EQ(s.status(), screen::Status::TrData);
  // The data includes NUL, FF, CR LF and a dollar sign to show that binary data passes unchanged
  // and that the dollar sign ends a message only, never file data.
  field(insert_field(Bytes8{0x00, 0xFF, 0x0D, 0x0A, '$'}));
  EXPECT_EQ(link.sent.back(), hex("88 00 0B D0 47 05 63 06 00 00 00 01"));
  field(insert_field(text("tail")));
  EXPECT_EQ(link.sent.back(), hex("88 00 0B D0 47 05 63 06 00 00 00 02"));
  EXPECT_EQ(t.status_byte_count(), 9);
  field(kClose);
  EXPECT_EQ(link.sent.back(), hex("88 00 05 D0 41 09"));
  field(kClose);  // a second close is answered and changes nothing
  EXPECT_EQ(link.sent.back(), hex("88 00 05 D0 41 09"));
  // The host's close is not yet a confirmation: the new data is still in a separate file and the
  // target keeps its old contents until the message arrives.
  EXPECT_EQ(read_file(dir / "a.bin"), "old contents");
  field(open_field("FT:MSG "));
  EXPECT_EQ(s.status(), screen::Status::TrMessage);
  // Real hosts put the message id at the start of the data.
  field(insert_field(text("TRANS03 File transfer complete$")));
  // The message takes block number 3, continuing the count of the two data blocks, but its length
  // is not added to the 9 bytes reported.
  EXPECT_EQ(link.sent.back(), hex("88 00 0B D0 47 05 63 06 00 00 00 03"));
  EXPECT_EQ(t.outcome(), Outcome::Confirmed);
  EXPECT_EQ(t.final_text(), "File transfer complete - 9 bytes");
  EXPECT_EQ(s.status(), screen::Status::Unlocked);
  EXPECT_EQ(t.transfer_ended_flag(), 2);
  EXPECT_FALSE(t.transfer_error_recorded());
  // The explicit length is needed because the contents begin with a NUL, which would otherwise end
  // the string at once.
  EXPECT_EQ(read_file(dir / "a.bin"), std::string("\x00\xFF\r\n$tail", 9));
  EXPECT_EQ(files(), std::vector<std::string>{"a.bin"});
  // The dialog saw the byte counts, the message and then an empty text; the log has no counts.
  EXPECT_EQ(observer.texts.back(), "");
  EXPECT_EQ(observer.texts[observer.texts.size() - 2], "File transfer complete - 9 bytes");
  EXPECT_EQ(observer.texts[1], "Bytes transferred = 5");
  EXPECT_EQ(read_file(dir / "transfer.log").find("Bytes transferred"), std::string::npos);
  EXPECT_NE(read_file(dir / "transfer.log").find("File transfer complete - 9 bytes\n"),
            std::string::npos);
}

// All cases run in turn on the same FileTransfer, so they also show that start() works again after
// a failed or cancelled transfer.
TEST_F(FileTransferTest, HostErrorsCancelsAndDroppedConnectionsLeaveTheOldFile) {
  struct Case {
    const char* name;
    std::function<void(FileTransferTest&)> run;
    Outcome outcome;
  };
  const std::vector<Case> cases = {
      {"host error message",
       [](FileTransferTest& f) {
         // Data and close go through without trouble here; the message text alone turns the
         // transfer into a failure.
         f.dft_download({Bytes8(100, 'x')}, "TRANS13 Error writing file to host$");
       },
       Outcome::Failed},
      {"message before the id",
       [](FileTransferTest& f) {
         f.dft_download({Bytes8(100, 'x')}, "  TRANS99 Data set not found$");
       },
       Outcome::Failed},
      {"cancel in the data phase",
       [](FileTransferTest& f) {
         f.field(open_field("FT:DATA"));
         f.field(insert_field(Bytes8(100, 'x')));
         // The block after the cancel is refused with the error reply, and the transfer stays open
         // until the host has closed and sent its message. Only then is the outcome Cancelled.
         f.t.cancel();
         f.field(insert_field(Bytes8(100, 'y')));
         EXPECT_EQ(f.link.sent.back(), hex("88 00 09 D0 47 08 69 04 47 00"));
         f.field(kClose);
         f.field(open_field("FT:MSG "));
         f.field(insert_field(text("TRANS17 Transfer cancelled$")));
       },
       Outcome::Cancelled},
      {"dropped connection",
       [](FileTransferTest& f) {
         f.field(open_field("FT:DATA"));
         f.field(insert_field(Bytes8(100, 'x')));
         f.s.set_status(screen::Status::NotConnected);
         // A lost connection brings no further host field, so the transfer learns of it from this
         // call, which the frame tick makes in the program.
         f.t.check_connection();
       },
       Outcome::Failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for each case, so that start() doesn't depend on the status the case before left behind.
    s.set_status(screen::Status::Unlocked);
    write_file(dir / "keep.txt", "precious");
    ASSERT_TRUE(t.start(download("keep.txt")).ok);
    c.run(*this);
    EXPECT_EQ(t.outcome(), c.outcome);
    EXPECT_FALSE(t.running());
    EXPECT_TRUE(t.transfer_error_recorded());
    EXPECT_EQ(read_file(dir / "keep.txt"), "precious");
    // The partial file beside the target must be gone as well, not just the target unchanged.
    EXPECT_EQ(files(), std::vector<std::string>{"keep.txt"});
    EXPECT_FALSE(screen::is_transfer(s.status()));
  }
}

TEST_F(FileTransferTest, CancelBeforeTheHostStartsUnlocksTheKeyboard) {
  ASSERT_TRUE(t.start(download("new.txt")).ok);
  EXPECT_EQ(s.status(), screen::Status::TrReady);
  // One cancel is enough at TR_READY: no host request is under way that could carry an error back,
  // so the transfer ends here and removes its partial file.
  t.cancel();
  EXPECT_EQ(s.status(), screen::Status::Unlocked);
  EXPECT_EQ(t.outcome(), Outcome::Cancelled);
  EXPECT_TRUE(files().empty());
  EXPECT_NE(read_file(dir / "transfer.log").find("Download cancelled at user request"),
            std::string::npos);
}

#ifndef _WIN32
TEST_F(FileTransferTest, FullDiskGetsTheDataErrorReply) {
  // The process may write files of at most 1000 bytes; past that the write fails with the
  // system's own error, as on a full disk.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // The default action of SIGXFSZ kills the process. Ignored, it lets the write return an error,
  // which the transfer can report.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  write_file(dir / "big.bin", "old");
  ASSERT_TRUE(t.start(download("big.bin")).ok);
  field(open_field("FT:DATA"));
  field(insert_field(Bytes8(800, 'a')));
  EXPECT_EQ(link.sent.back(), hex("88 00 0B D0 47 05 63 06 00 00 00 01"));
  // The first block ends at 800 bytes, under the limit of 1000; this one would reach 1600. The
  // error must show in the reply to this very insert, so the data can't wait in a buffer until the
  // close.
  field(insert_field(Bytes8(800, 'b')));
  // The limit holds for the whole process, so it is lifted before the checks write any output.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(link.sent.back(), hex("88 00 09 D0 47 08 69 04 47 00"));
  EXPECT_EQ(observer.texts.back(), "File too large");
  field(kClose);
  field(open_field("FT:MSG "));
  // The host reports success, yet the outcome stays Failed with the local error as final text: a
  // host message can't override a write error on the PC.
  field(insert_field(text("TRANS03 File transfer complete$")));
  EXPECT_EQ(t.outcome(), Outcome::Failed);
  EXPECT_EQ(t.final_text(), "File too large");
  EXPECT_EQ(read_file(dir / "big.bin"), "old");
  EXPECT_EQ(files(), std::vector<std::string>{"big.bin"});
}
#endif

TEST_F(FileTransferTest, TextDownloadAppendsThroughTheTransferTable) {
  intl::ByteTable table{};
  // The table maps every byte to itself but one, so CR LF survives and only 8E changes, to C4.
  for (unsigned i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
  table[0x8E] = 0xC4;  // the host program's Ä in this PC code page
  t.options.host_text_to_pc = &table;
  write_file(dir / "log.txt", "line 1\r\n");
  TransferRequest r = download("log.txt", DataType::Text);
  r.append = true;
  ASSERT_TRUE(t.start(r).ok);
  // The command is the same as without append; appending is done on the PC and the host isn't
  // told.
  EXPECT_EQ(t.command(), "IND$FILE GET USER.DATA ASCII CRLF ");
  dft_download({Bytes8{0x8E, 0x0D, 0x0A}}, "TRANS03 File transfer complete$");
  EXPECT_EQ(t.outcome(), Outcome::Confirmed);
  EXPECT_EQ(read_file(dir / "log.txt"), "line 1\r\n\xC4\r\n");
}

TEST_F(FileTransferTest, UploadBlocksEndOfFileAndTheCancelledUploadsError) {
  intl::ByteTable table{};
  // Flipping the top bit changes every byte, so an untranslated block can't pass: 'A' is 41 and
  // must arrive as C1.
  for (unsigned i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i ^ 0x80);
  t.options.pc_to_host_text = &table;
  write_file(dir / "up.txt", std::string(600, 'A'));
  TransferRequest r = download("up.txt", DataType::Text);
  r.direction = Direction::Upload;
  ASSERT_TRUE(t.start(r).ok);
  EXPECT_EQ(t.command(), "IND$FILE PUT USER.DATA ASCII CRLF ");
  field(open_field("FT:DATA"));
  field(kGet);
  // After the AID come 16 header bytes and 600 of data: 616 is 02 68. The inner length adds five
  // to the data: 605 is 02 5D.
  EXPECT_EQ(link.sent.back(), cat({hex("88 02 68 D0 46 05 63 06 00 00 00 01 C0 80 61 02 5D"),
                                   Bytes8(600, 'A' ^ 0x80)}));
  EXPECT_EQ(observer.texts.back(), "Bytes transferred = 600");
  field(kGet);
  // End of file and error differ only near the end of the reply, 22 here against 47 for a refusal.
  EXPECT_EQ(link.sent.back(), hex("88 00 09 D0 46 08 69 04 22 00"));

  // A cancelled upload must not end with end of file: the host would keep the part.
  field(kClose);
  field(open_field("FT:MSG "));
  field(insert_field(text("TRANS03 File transfer complete$")));
  ASSERT_EQ(t.outcome(), Outcome::Confirmed);
  write_file(dir / "up.txt", std::string(5000, 'B'));
  t.options.block_size = 2000;
  ASSERT_TRUE(t.start(r).ok);
  field(open_field("FT:DATA"));
  field(kGet);
  // 2000 bytes of data plus the 17 in front of them; 3000 bytes of the file are still unsent when
  // the cancel comes.
  EXPECT_EQ(link.sent.back().size(), 2017u);
  t.cancel();
  field(kGet);
  EXPECT_EQ(link.sent.back(), hex("88 00 09 D0 46 08 69 04 47 00"));
}

TEST_F(FileTransferTest, ShortAndStrayFieldsAreSafe) {
  // Outside a transfer of ours: opens are answered, data is refused, nothing is written.
  field(hex("00 03 D0"));
  // The length claims five bytes but four are there, so a reader must go by the size of the span.
  field(hex("00 05 D0 47"));
  field(open_field("FT:DATA"));
  EXPECT_NE(s.status(), screen::Status::TrData);
  ASSERT_TRUE(t.start(download("x")).ok);
  field(open_field("FT:DATA"));
  link.sent.clear();
  // Eight bytes, where the header alone takes ten: there is no inner length to read, and the field
  // gets the error reply.
  field(hex("00 08 D0 47 04 C0 80 61"));  // shorter than an insert header
  EXPECT_EQ(link.sent.back(), hex("88 00 09 D0 47 08 69 04 47 00"));
  field(kGet);  // a get during a download
  EXPECT_EQ(link.sent.back(), hex("88 00 09 D0 46 08 69 04 47 00"));
  field(hex("00 05 D0 99 99"));  // other types are ignored
  // Still the two error replies from above: a field of unknown type gets no reply at all.
  EXPECT_EQ(link.sent.size(), 2u);
}

// Completion needs an id of TRANS and two digits with the completion text at the very end; blanks
// after it are trimmed and blanks between are kept. A line break becomes a blank, so the text
// stays on one line, and 100 characters are cut to 81.
TEST(HostMessage, CompletionIsFoundAfterTheMessageId) {
  struct Case {
    std::string_view raw;
    std::string_view text;
    bool complete;
  };
  const std::string long_text(100, 'z');
  for (const auto& c : {
           Case{"TRANS03 File transfer complete", "TRANS03 File transfer complete", true},
           Case{"  TRANS03 File transfer complete", "TRANS03 File transfer complete", true},
           Case{"xTRANS03  File transfer complete  ", "TRANS03  File transfer complete", true},
           Case{"TRANS13 Error writing file to host", "TRANS13 Error writing file to host",
                false},
           Case{"File transfer complete", "File transfer complete", false},
           Case{"TRANS03 File transfer complete, but", "TRANS03 File transfer complete, but",
                false},
           Case{"TRANS3 File transfer complete", "TRANS3 File transfer complete", false},
           Case{"TRANS03 a\nb", "TRANS03 a b", false},
       }) {
    const HostMessage m = read_host_message(c.raw);
    EXPECT_EQ(m.text, c.text) << c.raw;
    EXPECT_EQ(m.complete, c.complete) << c.raw;
  }
  EXPECT_EQ(read_host_message(long_text).text.size(), 81u);
}

TEST(CutCoding, EncodesAndDecodesWithShifts) {
  Bytes8 out;
  cut::encode(text("ABC"), out);
  EXPECT_EQ(out, hex("7E C1 C2 C3"));
  out.clear();
  // The two neighbours need different shifts, so each gets its own shift character: 61 goes out as
  // 5E 61 and 62 as 7E 82.
  cut::encode(text("ab"), out);
  EXPECT_EQ(out, hex("5E 61 7E 82"));
  std::uint8_t shift = 0;
  out.clear();
  // Without a shift the first C1 is dropped; 7E C1 gives 'A', 5E 61 gives 'a', and 11 stops the
  // decoding before the last C1.
  cut::decode(hex("C1 7E C1 5E 61 11 C1"), shift, out);
  EXPECT_EQ(out, text("Aa"));  // nothing before the first shift, nothing after 0x11
  EXPECT_EQ(shift, 0x5E);
  out.clear();
  // Under the 5E carried over from the call before, C1 stands for itself; under 7E it was 'A'.
  cut::decode(hex("C1 00 3F"), shift, out);  // the shift carries over; low bytes are dropped
  EXPECT_EQ(out, hex("C1"));
  out.clear();
  shift = 0;
  // 5C, 7D and 7E are shifts, leaving five data characters but only four bytes of output: a
  // character with no meaning under its shift is skipped.
  cut::decode(hex("5C C1 A9 F0 7D 81 7E F9"), shift, out);
  EXPECT_EQ(out, hex("00 3C 80 39"));
}

// Reuses the DFT fixture, but feeds whole host records. `ack` is the answer to a frame that needs
// no data back: Enter (7D) with a cursor address and one buffer address order.
class CutTransferTest : public FileTransferTest {
 protected:
  bool host(const Bytes8& r) { return t.accept_transfer_record(r); }
  const Bytes8 ack = hex("7D 5D 7B 11 5D 7B");
};

TEST_F(CutTransferTest, DownloadFramesResendAndTheEndFrame) {
  write_file(dir / "c.bin", "old");
  ASSERT_TRUE(t.start(download("c.bin")).ok);
  // A screen of the host's that is not a frame is not taken.
  EXPECT_FALSE(host(hex("F5 C3 11 40 40 C1 C2")));
  // The flag is only a hint: the transfer keeps waiting, and the frame that follows is still
  // taken.
  EXPECT_TRUE(t.host_answered_with_screen());
  EXPECT_TRUE(host(hex("F5 C3 11 5D 7F 11 40 40 C3 81 81 81")));
  EXPECT_EQ(link.sent.back(), ack);
  EXPECT_EQ(s.status(), screen::Status::TrData);
  // The coded data starts after C1 and four more characters and runs to the 11. 7E C1 C2 gives 'A'
  // and 'B', 5E 81 gives 81: five characters, two of them shifts, make three bytes.
  EXPECT_TRUE(host(hex("F5 C3 11 5D 7F 11 40 40 C1 81 81 81 81 7E C1 C2 5E 81 11 5D 7B 13")));
  EXPECT_EQ(link.sent.back(), ack);
  EXPECT_EQ(t.byte_count(), 3);
  // A Read Modified asks for the last reply again.
  link.sent.clear();
  EXPECT_TRUE(host(hex("F6")));
  EXPECT_EQ(link.sent, std::vector<Bytes8>{ack});
  // The end frame: the message after ten characters, ended by the host's dollar sign.
  Bytes8 end = hex("F5 C3 11 5D 7F 11 40 40 C3 81 81 94");
  for (char c : std::string_view("  TRANS03 File transfer complete")) {
    end.push_back(s.pc_to_host(static_cast<std::uint8_t>(c)));
  }
  end.push_back(0x5B);
  t.receive_end_frame(end);
  EXPECT_EQ(t.outcome(), Outcome::Confirmed);
  EXPECT_EQ(t.final_text(), "File transfer complete - 3 bytes");
  EXPECT_EQ(read_file(dir / "c.bin"), "AB\x81");
}

TEST_F(CutTransferTest, UploadSendsChecksummedFramesThenEndOfFile) {
  write_file(dir / "u.txt", "ABC");
  TransferRequest r = download("u.txt");
  r.direction = Direction::Upload;
  ASSERT_TRUE(t.start(r).ok);
  host(hex("F5 C3 11 5D 7F 11 40 40 C3 81 81 81"));
  EXPECT_TRUE(host(hex("F5 C3 11 5D 7F 11 40 40 C2 81 81 81 C2")));
  // 7E C1 C2 C3: checksum (7E^C1^C2^C3) & 3F = 3E -> '4', length 0 -> 'a', 4 -> 'e'.
  auto code = [&](char c) { return s.pc_to_host(static_cast<std::uint8_t>(c)); };
  // The C2 that ended the request comes back after C1. The length 4 counts the coded characters,
  // shift included, not the three bytes of the file.
  EXPECT_EQ(link.sent.back(), cat({hex("7D 40 C4 11 40 C2 C1 C2"),
                                   Bytes8{code('4'), code('a'), code('e')},
                                   hex("7E C1 C2 C3")}));
  EXPECT_TRUE(host(hex("F5 C3 11 5D 7F 11 40 40 C2 81 81 81 C3")));
  // End of file is a frame with the data 5C A9. Its checksum is (5C^A9) & 3F = 35, the code
  // character 'V' (E5), and its length 2 is 'a', 'c' (81 83).
  EXPECT_EQ(link.sent.back(), hex("7D 40 C4 11 40 C2 C1 C3 E5 81 83 5C A9"));
  EXPECT_EQ(s.status(), screen::Status::TrMessage);
}

TEST_F(CutTransferTest, CancelledUploadEndsTheHostProgramInsteadOfEndOfFile) {
  write_file(dir / "u.txt", std::string(3000, 'x'));
  TransferRequest r = download("u.txt");
  r.direction = Direction::Upload;
  ASSERT_TRUE(t.start(r).ok);
  host(hex("F5 C3 11 5D 7F 11 40 40 C3 81 81 81"));
  host(hex("F5 C3 11 5D 7F 11 40 40 C2 81 81 81 C2"));
  t.cancel();
  // Drops the keys that typed the command, so that only what the cancel causes is left to compare.
  link.keys.clear();
  const auto sent = link.sent.size();
  host(hex("F5 C3 11 5D 7F 11 40 40 C2 81 81 81 C3"));
  // A CUT frame has no error reply as in DFT, so the cancelled request is met with PA1 and no
  // record; an end-of-file frame would make the host keep the part it has.
  EXPECT_EQ(link.sent.size(), sent);
  EXPECT_EQ(link.keys, std::vector<keyboard::KeyWord>{
                           keyboard::KeyWord::make(keyboard::Action::PA1, true)});
}

}  // namespace
}  // namespace pelko::transfer
