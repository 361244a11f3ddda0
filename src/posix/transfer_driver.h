// One file transfer driven to its end on a native session, the single way the `pelko` program
// moves a file: `pelko transfer` and the macros' SendFile and ReceiveFile (terminal_transfer.h)
// both start it here and keep the session's events flowing until the host has ended it, or a
// bound has. A terminal on standard error gets one line that the byte counts overwrite; the
// status texts go to transfer.log through the transfer itself.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/session_frame.h"
#include "transfer/request.h"

namespace pelko::posix {

// How a command keeps its session going while it waits: its event loop.
class SessionPump {
 public:
  virtual ~SessionPump() = default;
  // Handles the session's events (host data, timers) until `done` says so or the deadline
  // passes. May be called from within an event (a macro statement that waits).
  virtual void run_until(std::chrono::steady_clock::time_point deadline,
                         const std::function<bool()>& done) = 0;
  // When host data last arrived; the clock's epoch when none has.
  virtual std::chrono::steady_clock::time_point last_arrival() const = 0;
};

struct TransferBounds {
  // The transfer is cancelled when it has not ended by then (`pelko transfer --timeout`).
  std::optional<std::chrono::steady_clock::time_point> deadline;
  // ... or once the host has sent nothing for this long: a macro's transfer may take as long as
  // the file needs, but not wait for ever on a host that stopped.
  std::optional<std::chrono::milliseconds> quiet_limit;
  // After the host confirmed the transfer, wait until it has also restored the keyboard, as the
  // transfer dialog does before it closes for a macro.
  bool until_keyboard_restored = false;
};

struct DrivenTransfer {
  enum class End : std::uint8_t {
    NotStarted,    // the PC file or the screen refused it: `reason` says why
    Ended,         // the transfer's own outcome and final text tell how
    ScreenAnswer,  // the host answered the command with a screen: `reason` holds it
    TimedOut,      // a bound ended it (cancelled as a user would): `reason` says which
  };
  End end = End::NotStarted;
  std::string reason;
};

// Starts `request` (not remembered in the profile) and runs the session until the transfer has
// ended or a bound has cancelled it. The transfer's observer is the progress line meanwhile.
DrivenTransfer drive_transfer(app::SessionFrame& frame, SessionPump& pump,
                              const transfer::TransferRequest& request,
                              const TransferBounds& bounds);

}  // namespace pelko::posix
