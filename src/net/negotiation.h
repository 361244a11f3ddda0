// The telnet side of the connection: answers the server's option commands and subnegotiations
// (plain TN3270 and TN3270E), and reads the TN3270E header of every received record. The program
// never starts a negotiation; it only answers. Answers are collected in a reply buffer that the
// receive loop sends as one block before it looks at the next data byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/telnet.h"
#include "net/trace.h"
#include "screen/presentation_space.h"

namespace pelko::net {

// What the session profile asks for.
struct NegotiationSettings {
  bool tn3270e_requested = false;
  std::string lu_name_requested;
};

// Bytes that go to the socket as they are (no doubling, no end-of-record), traced as the type
// given. Implemented by the connection.
class DirectSender {
 public:
  virtual ~DirectSender() = default;
  virtual void send_direct(std::span<const std::uint8_t> bytes, TraceType trace_type) = 0;
};

class Negotiator {
 public:
  Negotiator(screen::Screen& screen, Trace& trace, DirectSender& sender);

  NegotiationSettings settings;
  // Whether a DO START_TLS is agreed to: the connection has TLS and is not secure yet.
  bool start_tls_allowed = false;

  // The state a new connection starts with.
  void reset();

  // `bytes` starts at an IAC that is not followed by another IAC and runs to the end of the
  // received data. Returns how many bytes the command takes, or 0 when it is not complete yet
  // (the caller keeps the bytes and calls again when more have arrived).
  std::size_t process_telnet_command(std::span<const std::uint8_t> bytes);

  // The first five bytes of a received TN3270E record, before its data is processed.
  void process_tn3270e_header(std::span<const std::uint8_t, tn3270e::kHeaderSize> header);

  const std::vector<std::uint8_t>& replies() const { return replies_; }
  bool reply_pending() const { return !replies_.empty(); }
  void clear_replies() { replies_.clear(); }

  // A DEVICE-TYPE REJECT leaves its reason here; the connection asks the user once the received
  // chunk is finished, so that a Retry does not pull the buffer from under the scan.
  std::optional<std::uint8_t> take_reject() {
    auto r = reject_;
    reject_.reset();
    return r;
  }

  // The server's START_TLS FOLLOWS arrived after we agreed: the connection starts the handshake
  // before it reads another byte in the clear.
  bool take_start_tls() {
    const bool r = start_tls_;
    start_tls_ = false;
    return r;
  }

  bool remote_echo() const { return remote_echo_; }
  // The sequence number of the next record sent in TN3270E mode.
  std::uint16_t sequence = 0;

 private:
  std::size_t option_command(std::uint8_t verb, std::uint8_t opt);
  void subnegotiation(std::span<const std::uint8_t> content);
  void tn3270e_subnegotiation(std::span<const std::uint8_t> content);
  void reply(std::initializer_list<std::uint8_t> bytes);
  void reply_bytes(std::span<const std::uint8_t> bytes);
  void refresh_terminal_type();

  screen::Screen& screen_;
  Trace& trace_;
  DirectSender& sender_;
  std::vector<std::uint8_t> replies_;
  std::optional<std::uint8_t> reject_;
  bool remote_echo_ = false;
  bool start_tls_agreed_ = false;
  bool start_tls_ = false;
};

}  // namespace pelko::net
