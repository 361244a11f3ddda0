// One file transfer with the host's IND$FILE program, from the typed command to the host's last
// word, in both of the host's modes: structured fields (DFT), where the host sends fields 0xD0
// and every one is answered with a reply that begins with the AID 0x88, and CUT, where the host
// writes frames at fixed screen positions and every frame is answered with an Enter.
//
// The session frame owns one and hands it the host's transfer fields and records; the transfer
// dialogs of pelko32.exe, `pelko transfer` and the macro functions start and cancel transfers
// through it and follow them as its observer. Everything runs on the session thread: the calls
// from the data stream come while a host record is processed, and an observer may show a dialog
// from within them.
//
// Whatever happens, nothing already on the PC is lost: a download writes a new file beside its
// target that takes the target's name only when the host confirms the transfer (pc_file.h), and
// a cancelled or failed upload answers the host with an error, so that the host keeps the data
// set it had.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datastream/collaborators.h"
#include "datastream/structured_fields.h"
#include "intl/code_page.h"
#include "keyword/key_word.h"
#include "screen/presentation_space.h"
#include "transfer/pc_file.h"
#include "transfer/request.h"
#include "transfer/transfer_log.h"

namespace pelko::transfer {

using Bytes = std::span<const std::uint8_t>;

// What a transfer needs of its session.
class TransferLink {
 public:
  virtual ~TransferLink() = default;
  // One reply record to the host, unframed.
  virtual void send_record(Bytes record) = 0;
  // The record sent last (a CUT host that lost it asks again with a Read Modified).
  virtual std::vector<std::uint8_t> last_sent_record() = 0;
  // Typing the command, and the CUT abort (PA1).
  virtual void dispatch_key(keyboard::KeyWord key) = 0;
};

// The dialog or the command line that follows a transfer. Called on the session thread while a
// host record is processed.
class TransferObserver {
 public:
  virtual ~TransferObserver() = default;
  // A status text: a progress line, the host's message, an error; empty after the final message.
  virtual void status_text(std::string_view text) = 0;
  // The protocol has ended the transfer (outcome() tells how).
  virtual void transfer_finished() {}
  // The host restored the keyboard after the end: a dialog in macro mode closes now.
  virtual void close_dialog() {}
};

enum class Outcome : std::uint8_t { None, Running, Confirmed, Failed, Cancelled };

// The completion the host reports after its message id ("TRANS03 File transfer complete"),
// wherever in the text the id stands.
inline constexpr std::string_view kCompletionText = "File transfer complete";
// The message from its id on (leading text before "TRANSnn" dropped); whether it is the
// completion.
struct HostMessage {
  std::string text;
  bool complete = false;
};
HostMessage read_host_message(std::string_view raw);

struct TransferOptions {
  int block_size = 2500;  // TRANSFERBLOCKSIZE: the largest data block of an upload
  // The country's text tables for text transfers (identity until a country file is read).
  const intl::ByteTable* pc_to_host_text = nullptr;
  const intl::ByteTable* host_text_to_pc = nullptr;
};

class FileTransfer final : public datastream::DftTransferReceiver,
                           public datastream::CutTransferReceiver,
                           public datastream::TransferDialogHooks {
 public:
  FileTransfer(screen::Screen& screen, TransferLink& link);
  ~FileTransfer() override;
  FileTransfer(const FileTransfer&) = delete;
  FileTransfer& operator=(const FileTransfer&) = delete;

  TransferOptions options;
  TransferObserver* observer = nullptr;
  TransferLog log;

  struct Started {
    bool ok = false;
    std::string error;  // why not: the system's text for the PC file, a locked keyboard
  };
  // Opens the PC file, types the command with EraseEOF before it and Enter after it, and waits
  // for the host (TR_READY). `high_level_qualifier` is XFERHLI.
  Started start(const TransferRequest& request, std::string_view high_level_qualifier = {});
  // The user interrupts: logged, and the host's next request is answered with an error (a host
  // that has not started yet, or a second cancel, ends it here and unlocks the keyboard).
  void cancel();
  // The session's connection is gone: a running transfer fails. Called from the frame tick and
  // the command line's loop.
  void check_connection();

  bool running() const { return outcome_ == Outcome::Running; }
  Outcome outcome() const { return outcome_; }
  Direction direction() const { return direction_; }
  long byte_count() const { return byte_count_; }
  std::uint32_t block_number() const { return block_number_; }
  // The final text of the last transfer (the host's message or the local error).
  const std::string& final_text() const { return final_text_; }
  // The host restored the keyboard while the command was waiting for the transfer program:
  // it answered with a screen (an error message, most likely) instead of starting.
  bool host_answered_with_screen() const { return answered_with_screen_; }
  // The last transfer failed because the connection was lost.
  bool connection_lost() const { return connection_lost_; }
  // The command last typed (for the log and for tests).
  const std::string& command() const { return command_; }
  // The byte count while data moves, for the status line.
  std::optional<long> status_byte_count() const;

  // DftTransferReceiver: every field 0xD0 while the status is TR_READY or above.
  void receive_transfer_field(Bytes field) override;
  // CutTransferReceiver
  void receive_end_frame(Bytes record) override;
  bool accept_transfer_record(Bytes record) override;
  // TransferDialogHooks
  int transfer_ended_flag() override { return ended_flag_; }
  void clear_transfer_ended_flag() override { ended_flag_ = 0; }
  bool transfer_error_recorded() override { return error_flag_ != 0; }
  void close_transfer_dialog() override;

 private:
  // DFT
  void dft_open(Bytes field);
  void dft_close();
  void dft_get();
  void dft_insert(Bytes field);
  void send_insert_ack();
  void send(std::initializer_list<std::uint8_t> bytes);
  // CUT
  void cut_data_to_pc(Bytes record);
  void cut_request_from_pc(Bytes record);
  void cut_end(Bytes record, std::size_t from);
  void cut_acknowledge();
  void cut_abort();

  // A status text to the observer and the log.
  void report(std::string_view text);
  void progress();
  void fail(std::string text);
  // The host's final message arrived (both modes): the transfer ends.
  void finish(HostMessage message);
  void end_locally(Outcome outcome, std::string text);
  void translate(std::vector<std::uint8_t>& bytes, const intl::ByteTable* table) const;

  screen::Screen& screen_;
  TransferLink& link_;
  std::unique_ptr<PcFile> file_;
  Direction direction_ = Direction::None;
  DataType data_type_ = DataType::Binary;
  Outcome outcome_ = Outcome::None;
  std::uint32_t block_number_ = 0;
  long byte_count_ = 0;
  int error_flag_ = 0;  // 1 cancelled, 2 failed
  int ended_flag_ = 0;  // 2 once the host's message has arrived
  std::uint8_t cut_shift_ = 0;
  bool cancel_requested_ = false;
  bool answered_with_screen_ = false;
  bool connection_lost_ = false;
  std::string final_text_;
  std::string error_text_;
  std::string command_;
  std::vector<std::uint8_t> buffer_;
  std::vector<std::uint8_t> block_;  // an upload block with room for its header
};

// CUT coding, exposed for the tests and the fuzz target.
namespace cut {
// The 64 code characters, as PC characters.
inline constexpr std::string_view kCodeCharacters =
    "abcdefghijklmnopqrstuvwxyz&-.,:+ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
// Host data from `data` up to the first 0x11 (or the end), decoded into PC bytes; `shift` carries
// over between frames.
void decode(Bytes data, std::uint8_t& shift, std::vector<std::uint8_t>& out);
// PC bytes encoded with shift characters where the shift changes.
void encode(Bytes pc, std::vector<std::uint8_t>& out);
}  // namespace cut

}  // namespace pelko::transfer
