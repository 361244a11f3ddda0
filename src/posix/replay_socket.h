// The socket of `pelko replay`: a host that answers the connect at once, negotiates a plain
// TN3270 session and then sends recorded records. What the session sends back is taken apart
// again: each data record is printed as "sent HEX" as it goes; the telnet answers of the
// negotiation are not records and are not printed.
#pragma once

#include <cstdint>
#include <deque>
#include <ostream>
#include <span>
#include <vector>

#include "platform/socket.h"

namespace pelko::posix {

class ReplaySocket final : public platform::OfflineSocket {
 public:
  explicit ReplaySocket(std::ostream& out) : out_(out) {}

  // Bytes that arrive as the host's, in order.
  void queue(std::vector<std::uint8_t> bytes) { inbound_.push_back(std::move(bytes)); }
  // A data record as the host frames it: 0xFF doubled, IAC EOR at its end.
  void queue_record(std::span<const std::uint8_t> record);
  // DO TERMINAL-TYPE, its SEND, DO and WILL END-OF-RECORD and BINARY.
  void queue_negotiation();

  platform::ReceiveResult receive(std::span<std::uint8_t> into) override;
  int send(std::span<const std::uint8_t> bytes) override;
  std::uint32_t handle_value() const override { return 0; }
  platform::LocalHost local_host() override { return {"replay", "127.0.0.1"}; }

 private:
  void print_record();

  std::ostream& out_;
  std::deque<std::vector<std::uint8_t>> inbound_;
  // The session's bytes not yet taken apart, and the data record being collected.
  std::vector<std::uint8_t> pending_;
  std::vector<std::uint8_t> record_;
};

}  // namespace pelko::posix
