// The way out to the host. Every inbound record (a read reply, an AID, a structured field reply)
// goes through it; the connection implements it with 0xFF doubling, the TN3270E header and
// IAC EOR framing, and the trace file.
#pragma once

#include <cstdint>
#include <span>

namespace pelko::datastream {

class RecordSender {
 public:
  virtual ~RecordSender() = default;
  // A complete 3270 record, unframed.
  virtual void send_record(std::span<const std::uint8_t> record) = 0;
  // The same, and the send time is recorded so that the host's answer gives a response time.
  virtual void send_record_with_time(std::span<const std::uint8_t> record) = 0;
};

}  // namespace pelko::datastream
