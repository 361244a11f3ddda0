// Send and response times of the transactions with the host: the sender records when an AID
// went out, the write path measures how long the host took to restore the keyboard.
#pragma once

#include <cstdint>

namespace pelko::datastream {

struct ResponseTime {
  bool send_time_recorded = false;
  std::uint32_t send_time_ms = 0;
  bool aid_sent = false;       // an AID went out since the last keyboard restore
  std::uint32_t last_ms = 0;   // the last response time, for the status line and macros
};

}  // namespace pelko::datastream
