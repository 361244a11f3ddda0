#include "screen/status.h"

#include <array>

namespace pelko::screen {

std::string_view status_name(Status status) {
  // Codes 13 to 15 have no name of their own in the macro language; these follow the pattern of
  // the others so that a script can still tell them apart.
  static constexpr std::array<std::string_view, 16> kNames = {
      "NOTCONNECTED", "START",    "SESSION",        "CONNECTING", "CONNECTED", "UNLOCKED",
      "LOCKED",       "SYSLOCK",  "PROTECTED",      "INSERTOVERFLOW", "TR_READY", "TR_DATA",
      "TR_MESSAGE",   "DONE",     "REJECTED",       "ISPFEXIT"};
  const auto i = static_cast<std::size_t>(status);
  return i < kNames.size() ? kNames[i] : std::string_view("UNKNOWN");
}

}  // namespace pelko::screen
