// GoogleTest's Notification for the MinGW build, whose win32 thread model has no std::mutex or
// std::condition_variable. Only GoogleTest's own thread helper waits on it, and our tests start no
// threads through it, so an atomic flag is enough.
#pragma once

#include <atomic>

namespace testing::internal {

class Notification {
 public:
  Notification() = default;
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { notified_.store(true, std::memory_order_release); }
  void WaitForNotification() {
    while (!notified_.load(std::memory_order_acquire)) {
    }
  }

 private:
  std::atomic<bool> notified_{false};
};

}  // namespace testing::internal
