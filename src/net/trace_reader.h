// Reads a trace file back: the header and the records, for replaying the received records of a
// recorded session and for checking what was written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelko::net {

struct TraceRecord {
  std::uint8_t type = 0;
  std::string time;  // eight characters
  std::vector<std::uint8_t> data;
};

struct TraceFile {
  std::string version;
  std::vector<TraceRecord> records;
};

// Whether the bytes begin like a trace file (a version text of a plausible length, "1." first).
bool looks_like_trace(std::string_view bytes);

// Parses a whole trace file. A damaged file keeps the records read before the damage, and the
// error says at which byte offset and why it stopped.
bool parse_trace(std::string_view bytes, TraceFile& out, std::string& error);

}  // namespace pelko::net
