// A record sender for tests: keeps every record and whether it went with the send time.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "datastream/record_sender.h"

namespace pelko::datastream::testing {

class CapturingSender : public RecordSender {
 public:
  struct Sent {
    std::vector<std::uint8_t> bytes;
    bool with_time;
  };
  void send_record(std::span<const std::uint8_t> r) override {
    sent.push_back({{r.begin(), r.end()}, false});
  }
  void send_record_with_time(std::span<const std::uint8_t> r) override {
    sent.push_back({{r.begin(), r.end()}, true});
  }
  std::vector<Sent> sent;
};

}  // namespace pelko::datastream::testing
