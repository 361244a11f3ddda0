// Milliseconds for send and response times. The Win32 front end reads timeGetTime; the native one
// a monotonic clock; tests set the time by hand.
#pragma once

#include <cstdint>

namespace pelko::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // A millisecond counter that wraps at 2^32, like the multimedia timer.
  virtual std::uint32_t now_ms() = 0;
};

class ManualClock : public Clock {
 public:
  std::uint32_t now_ms() override { return now; }
  std::uint32_t now = 0;
};

}  // namespace pelko::platform
