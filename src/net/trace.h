// The trace file: a binary log of everything sent to and received from the host, switched on from
// the menu for problem reports. After a header (a 16-bit little-endian length and the version
// text) it holds records of a type byte, the time of day as eight characters, a 16-bit
// little-endian length and the data. The file is opened and closed for every record so that it is
// complete after a crash, and it starts again by itself after about a million bytes, so it holds
// the most recent traffic.
//
// It holds what the user types, passwords included, so it is written as a private file
// (platform/private_file.h): a link, a directory or another user's file under its name is
// refused, and tracing then stays off (or stops) with the reason kept for the user.
//
// Screen snapshots (type 7) carry 5 × size + 2 bytes: the screen size as a 16-bit value and five
// planes. A 16-bit length cannot describe screens above 13,106 positions, so for those the length
// field holds 0xFFFF and a 32-bit little-endian length follows it before the data; every smaller
// snapshot keeps the plain form. Readers treat 0xFFFF in a type 7 record as that escape.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/private_file.h"
#include "screen/presentation_space.h"

namespace pelko::net {

enum class TraceType : std::uint8_t {
  Command = 1,   // a telnet command received and processed, or the keep-alive sent
  Received = 2,  // a complete data record, undoubled, without its TN3270E header
  Sent = 3,      // bytes as they went on the wire
  Text = 6,      // an event described in words
  Screen = 7,    // a snapshot of the presentation space
  Raw = 8,       // bytes as they came from the socket
  Start = 9,     // starts or restarts the file
};

inline constexpr std::uint8_t kTraceForce = 0x80;  // written even while tracing is off
inline constexpr std::string_view kTraceVersion = "1.24 Jan 25 2004";
inline constexpr std::uint32_t kTraceRestartBytes = 1'000'000;
inline constexpr std::uint16_t kTraceLongLength = 0xFFFF;
// The largest screen whose snapshot length fits the 16-bit field.
inline constexpr int kTraceMaxPlainSnapshot = (0xFFFF - 2) / 5;

class Trace {
 public:
  // Eight characters for the record's time of day.
  using TimeOfDay = std::function<std::string()>;

  explicit Trace(std::string path, TimeOfDay time_of_day = local_time_of_day);

  // Type 9 starts the file anew; other types are written while tracing is on, or always with
  // kTraceForce added. A file that cannot be opened is ignored; one that is refused stops tracing.
  void write(std::uint8_t type, std::span<const std::uint8_t> data);
  void write(TraceType type, std::span<const std::uint8_t> data) {
    write(static_cast<std::uint8_t>(type), data);
  }
  void write_text(TraceType type, std::string_view text);

  // False when the file is refused: tracing stays off and refusal() says why.
  bool start() { return restart(); }
  void stop() { on_ = false; }
  // The snapshot from the menu: added to a running trace, or written into a fresh file that is
  // closed again when tracing is off. False when the file is refused.
  bool snapshot(const screen::PresentationSpace& ps);

  bool on() const { return on_; }
  // Why the file was last refused, as a message for the user; empty when it never was.
  const std::string& refusal() const { return refusal_; }
  std::uint32_t byte_count() const { return byte_count_; }
  const std::string& path() const { return path_; }

  // The locale's time of day ("%X"), cut or padded to eight characters.
  static std::string local_time_of_day();

 private:
  bool restart();
  bool append(std::uint8_t type, std::span<const std::uint8_t> data);
  // A failed write is ignored as before; a refused one turns tracing off and keeps the reason.
  bool accepted(platform::PrivateWrite result, std::string_view reason);

  std::string path_;
  TimeOfDay time_of_day_;
  bool on_ = false;
  std::uint32_t byte_count_ = 0;
  std::string refusal_;
};

inline constexpr std::string_view kTraceRefusedCaption = "Trace Not Started";

// "session?.trc" with the session letter.
std::string trace_file_name(char session_letter);

}  // namespace pelko::net
