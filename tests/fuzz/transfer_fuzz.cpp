// The file transfer's receivers fed whatever a host may send while a transfer runs: the first
// byte picks a download or an upload, text or binary, and the block size; the rest is records,
// each after a two-byte length, through the record dispatcher and the structured-field split as
// a session has them. Every reply must be well formed: a DFT reply is the AID 0x88 and a field
// exactly as long as its length says, a CUT reply an Enter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

#include "datastream/inbound_replies.h"
#include "datastream/record_dispatcher.h"
#include "datastream/structured_fields.h"
#include "platform/testing/temp_dir.h"
#include "reused_screen.h"
#include "transfer/file_transfer.h"

namespace {

using namespace pelko;

// The session's own replies (query replies, read replies) go their own way.
class PlainSender final : public datastream::RecordSender {
 public:
  void send_record(std::span<const std::uint8_t>) override {}
  void send_record_with_time(std::span<const std::uint8_t>) override {}
};

class CheckingLink final : public transfer::TransferLink {
 public:
  void send_record(transfer::Bytes r) override {
    check(r);
    last_.assign(r.begin(), r.end());
  }
  std::vector<std::uint8_t> last_sent_record() override { return last_; }
  void dispatch_key(keyboard::KeyWord) override {}

 private:
  static void check(transfer::Bytes r) {
    if (r.empty()) std::abort();
    if (r[0] == 0x88) {
      if (r.size() < 6 || r[3] != 0xD0) std::abort();
      const std::size_t n = static_cast<std::size_t>(r[1]) << 8 | r[2];
      if (n + 1 != r.size()) std::abort();
    } else if (r[0] != 0x7D) {
      std::abort();
    }
  }
  std::vector<std::uint8_t> last_;
};

const std::filesystem::path& work_directory() {
  static const platform::testing::TempDir dir("pelko-transfer-fuzz");
  static const bool source_written = [] {
    std::ofstream(dir / "source.txt", std::ios::binary) << std::string(5000, 'x') << "\r\nend\r\n";
    return true;
  }();
  (void)source_written;
  return dir.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  platform::ManualClock clock;
  screen::Screen& s = fuzz::reused_screen().fresh();
  s.erase_and_set_mode(screen::ScreenMode::Default);
  s.set_status(screen::Status::Unlocked);
  CheckingLink link;
  PlainSender sender;
  datastream::RecordDispatcher d(s, clock);
  datastream::InboundReplies replies(s, sender);
  datastream::StructuredFields fields(s, sender, replies, d);
  transfer::FileTransfer t(s, link);
  t.log.set_path(work_directory() / "transfer.log");
  fields.transfer = &t;
  d.collaborators().replies = &replies;
  d.collaborators().structured_fields = &fields;
  d.collaborators().cut_transfer = &t;
  d.collaborators().transfer_dialogs = &t;

  const std::uint8_t setup = data[0];
  transfer::TransferRequest r;
  r.direction = (setup & 1) != 0 ? transfer::Direction::Upload : transfer::Direction::Download;
  r.data_type = (setup & 2) != 0 ? transfer::DataType::Text : transfer::DataType::Binary;
  r.host_file = "fuzz.data";
  r.pc_file = (work_directory() / ((setup & 1) != 0 ? "source.txt" : "target.bin")).string();
  t.options.block_size = (setup & 4) != 0 ? 32000 : 200;
  if (!t.start(r).ok) std::abort();

  std::size_t p = 1;
  while (p + 2 <= size) {
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(data[p]) << 8 | data[p + 1],
                                                size - p - 2);
    d.receive_record(std::span<const std::uint8_t>(data + p + 2, n));
    p += 2 + n;
    if ((setup & 8) != 0 && p > size / 2) t.cancel();
  }
  t.cancel();
  t.cancel();
  return 0;
}
