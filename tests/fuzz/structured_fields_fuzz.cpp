// Write Structured Field records through the record dispatcher with the reply builders wired in:
// the first byte picks the terminal model, the status and the options; the rest is one record
// after the WSF command. Every reply must be well formed and the screen within its bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "datastream/inbound_replies.h"
#include "datastream/record_dispatcher.h"
#include "datastream/structured_fields.h"
#include "reused_screen.h"

namespace {

class CheckingSender : public pelko::datastream::RecordSender {
 public:
  void send_record(std::span<const std::uint8_t> r) override { check(r); }
  void send_record_with_time(std::span<const std::uint8_t> r) override { check(r); }

 private:
  // A query reply record is the AID and whole replies, each as long as its length says.
  static void check(std::span<const std::uint8_t> r) {
    if (r.empty() || r[0] != pelko::datastream::kStructuredFieldAid) return;
    std::size_t p = 1;
    while (p < r.size()) {
      if (p + 4 > r.size() || r[p + 2] != 0x81) std::abort();
      const std::size_t n = static_cast<std::size_t>(r[p]) << 8 | r[p + 1];
      if (n < 4 || p + n > r.size()) std::abort();
      p += n;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelko;
  if (size < 2) return 0;
  platform::ManualClock clock;
  screen::Screen& s = fuzz::reused_screen().fresh();
  const std::uint8_t setup = data[0];
  s.options.model = screen::terminal_model_from_byte(setup % 5);
  if (s.options.model == screen::TerminalModel::User) s.terminal_types.set_user_size({72, 200});
  datastream::RecordDispatcher d(s, clock);
  CheckingSender sender;
  datastream::InboundReplies replies(s, sender);
  replies.take_read_buffer_start_from(&d);
  datastream::StructuredFields fields(s, sender, replies, d);
  fields.options.dft_mode = (setup & 0x08) != 0;
  fields.options.reply_code_page = (setup & 0x10) != 0;
  fields.options.host_code_page = 1140;
  fields.options.transfer_block_size = (setup & 0x20) != 0 ? 32000 : 2500;
  d.collaborators().replies = &replies;
  d.collaborators().structured_fields = &fields;
  s.erase_and_set_mode(screen::ScreenMode::Default);
  s.set_status((setup & 0x40) != 0 ? screen::Status::TrReady : screen::Status::Unlocked);

  std::vector<std::uint8_t> record{0xF3};
  record.insert(record.end(), data + 1, data + size);
  d.receive_record(record);
  // The reply modes the host may have set all answer a read.
  replies.read_buffer();
  replies.read_modified(0x7D);
  if (!s.ps.geometry.contains(s.ps.cursor)) std::abort();
  return 0;
}
