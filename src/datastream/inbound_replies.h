// Inbound replies: the records that tell the host what the user did (the AID, the cursor address
// and the modified fields) and the answers to the host's read commands. The record dispatcher
// calls it for host reads, the key dispatcher for attention keys; every answer is built in one
// pass into a buffer allocated once and handed to the record sender in one call.
#pragma once

#include <cstdint>
#include <vector>

#include "datastream/collaborators.h"
#include "datastream/record_sender.h"
#include "screen/presentation_space.h"

namespace pelko::datastream {

class RecordDispatcher;

// How Read Buffer describes the screen; set by the host's Set Reply Mode structured field.
namespace reply_mode {
inline constexpr std::uint8_t kField = 0;
inline constexpr std::uint8_t kExtendedField = 1;
inline constexpr std::uint8_t kCharacter = 2;
}  // namespace reply_mode

class InboundReplies final : public ReadReplySender {
 public:
  InboundReplies(screen::Screen& screen, RecordSender& sender);

  // Read Buffer starts where a chained Write put it; without a dispatcher it starts at 0.
  void take_read_buffer_start_from(const RecordDispatcher* dispatcher) { dispatcher_ = dispatcher; }

  // The AID, the cursor and the modified fields (with send time). In SSCP-LU mode only the
  // characters typed since the last host record.
  void read_modified(std::uint8_t aid);
  // The AID and the cursor (plain send).
  void short_read(std::uint8_t aid);
  // The AID alone (with send time).
  void aid_only(std::uint8_t aid);
  // The whole screen from the start address, in the current reply mode (with send time).
  void read_buffer();

  // The host's read commands repeat the AID register.
  void send_read_buffer() override { read_buffer(); }
  void send_read_modified() override { read_modified(screen_.aid); }
  void send_short_read() override { short_read(screen_.aid); }

  std::uint8_t reply_mode() const { return reply_mode_; }
  const std::vector<std::uint8_t>& reply_attribute_types() const { return reply_types_; }
  void set_reply_mode(std::uint8_t mode, Bytes attribute_types);

  // Which character set values make a data position go as its stored byte instead of being
  // translated: Read Buffer tests the bits of the Graphic Escape set, Read Modified the value.
  enum class CharsetRule : std::uint8_t { AnyGraphicEscapeBit, ExactlyGraphicEscape };

 private:
  enum class GePrefix : bool { No, Yes };
  void begin() { length_ = 0; }
  void put(std::uint8_t b) {
    if (length_ < buffer_.size()) buffer_[length_++] = b;
  }
  void put_address(int address);
  void put_data_character(std::size_t i, CharsetRule rule, GePrefix prefix);
  Bytes record() const { return Bytes(buffer_.data(), length_); }

  void read_modified_sscp_lu();
  void read_modified_fields();

  screen::Screen& screen_;
  RecordSender& sender_;
  const RecordDispatcher* dispatcher_ = nullptr;
  std::uint8_t reply_mode_ = reply_mode::kField;
  std::vector<std::uint8_t> reply_types_;
  std::vector<std::uint8_t> buffer_;
  std::size_t length_ = 0;
};

}  // namespace pelko::datastream
