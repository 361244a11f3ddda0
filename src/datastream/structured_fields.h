// Write Structured Field records: the record is split into its fields and each is acted on.
// Queries are answered with the device's query replies; Erase/Reset erases and resizes the
// screen; Set Reply Mode sets how Read Buffer answers; Outbound 3270DS goes back to the record
// dispatcher; file transfer fields and host-driven local actions go to their own subsystems.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "datastream/collaborators.h"
#include "datastream/inbound_replies.h"
#include "datastream/record_sender.h"
#include "screen/presentation_space.h"

namespace pelko::datastream {

class RecordDispatcher;

// File transfer in structured-field mode: every field with the identifier 0xD0 while a transfer
// is under way. Called while the Write Structured Field record is processed; the callee answers
// through the record sender and may show its progress dialog.
class DftTransferReceiver {
 public:
  virtual ~DftTransferReceiver() = default;
  // The whole structured field, its length bytes first.
  virtual void receive_transfer_field(Bytes field) = 0;
};

// Host-driven local actions (PC print, remote macro files): fields 0x0F with byte 3 0x1F.
class HostActionFieldReceiver {
 public:
  virtual ~HostActionFieldReceiver() = default;
  // The whole structured field, its length bytes first.
  virtual void receive_host_action_field(Bytes field) = 0;
};

class NullDftTransferReceiver final : public DftTransferReceiver {
 public:
  void receive_transfer_field(Bytes) override {}
};
class NullHostActionFieldReceiver final : public HostActionFieldReceiver {
 public:
  void receive_host_action_field(Bytes) override {}
};

namespace sfid {
inline constexpr std::uint8_t kReadPartition = 0x01;
inline constexpr std::uint8_t kEraseReset = 0x03;
inline constexpr std::uint8_t kSetReplyMode = 0x09;
inline constexpr std::uint8_t kHostAction = 0x0F;
inline constexpr std::uint8_t kOutbound3270DS = 0x40;
inline constexpr std::uint8_t kTransfer = 0xD0;
}  // namespace sfid

// The query codes the device answers.
namespace query {
inline constexpr std::uint8_t kSummary = 0x80;
inline constexpr std::uint8_t kUsableArea = 0x81;
inline constexpr std::uint8_t kCharacterSets = 0x85;
inline constexpr std::uint8_t kColour = 0x86;
inline constexpr std::uint8_t kHighlighting = 0x87;
inline constexpr std::uint8_t kReplyModes = 0x88;
inline constexpr std::uint8_t kOemAuxiliaryDevice = 0x8F;
inline constexpr std::uint8_t kDistributedDataManagement = 0x95;
inline constexpr std::uint8_t kAuxiliaryDevice = 0x99;
inline constexpr std::uint8_t kImplicitPartition = 0xA6;
inline constexpr std::uint8_t kTransparency = 0xA8;
}  // namespace query

inline constexpr std::uint8_t kStructuredFieldAid = 0x88;

inline constexpr std::array<std::uint8_t, 9> kNormalQueryList = {0x81, 0xA6, 0x86, 0x87, 0x88,
                                                                 0x99, 0x85, 0x8F, 0x80};
inline constexpr std::array<std::uint8_t, 10> kTransferQueryList = {0x81, 0xA6, 0x86, 0x87, 0x88,
                                                                    0x99, 0x85, 0x95, 0x8F, 0x80};

// Values of the session profile and the program settings that the replies carry. The owner of
// the profile refreshes them after a change.
struct QueryReplyOptions {
  int transfer_block_size = 2500;  // TRANSFERBLOCKSIZE
  bool dft_mode = false;           // the DFT Mode transfer option
  bool reply_code_page = false;    // the ReplyCodepage setting
  int host_code_page = 0;          // of the session's country entry
};

class StructuredFields final : public StructuredFieldProcessor {
 public:
  StructuredFields(screen::Screen& screen, RecordSender& sender, InboundReplies& replies,
                   RecordDispatcher& dispatcher);

  QueryReplyOptions options;
  DftTransferReceiver* transfer = &null_transfer_;
  HostActionFieldReceiver* host_actions = &null_host_actions_;

  void process_structured_fields(Bytes record) override;

  // One record: the structured-field AID, then the reply of each code in order; codes without a
  // reply are left out. Plain send.
  void build_query_reply(std::span<const std::uint8_t> codes);

  // The reply to one query code with the current values, or nothing for a code not answered.
  std::optional<std::vector<std::uint8_t>> query_reply(std::uint8_t code) const;

 private:
  void process_field(Bytes field);
  void read_partition(Bytes field);
  void report_unknown(std::uint8_t id);

  screen::Screen& screen_;
  RecordSender& sender_;
  InboundReplies& replies_;
  RecordDispatcher& dispatcher_;
  NullDftTransferReceiver null_transfer_;
  NullHostActionFieldReceiver null_host_actions_;
};

}  // namespace pelko::datastream
