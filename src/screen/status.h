// The session status code: connection state, keyboard lock and transfer phase in one byte. The
// names are those that macros read through the system variable STATUS.
#pragma once

#include <cstdint>
#include <string_view>

namespace pelko::screen {

enum class Status : std::uint8_t {
  NotConnected = 0,
  Start = 1,           // the connect dialog is open
  Session = 2,         // a status-line text only
  Connecting = 3,      // lookup and TCP connect in progress
  Connected = 4,       // connected, no keyboard restore yet
  Unlocked = 5,
  Locked = 6,          // the program itself is busy (printing)
  SysLock = 7,         // input inhibited until the host answers
  Protected = 8,       // operator error: typing into a protected position
  InsertOverflow = 9,  // operator error: no room to insert
  TrReady = 10,        // a transfer command was typed; waiting for the host program
  TrData = 11,
  TrMessage = 12,
  Done = 13,           // a status-line text only
  Rejected = 14,       // the TN3270E server refused the device
  IspfExit = 15,       // a status-line text only
};

std::string_view status_name(Status status);

// A transfer is under way: host writes leave modified tags alone and do not unlock the keyboard.
constexpr bool is_transfer(Status s) { return static_cast<std::uint8_t>(s) >= 10; }
// Connected as far as the status line and the keep-alive are concerned.
constexpr bool is_connected(Status s) { return static_cast<std::uint8_t>(s) >= 4; }

}  // namespace pelko::screen
