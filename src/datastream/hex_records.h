// Host records written as text: one record per line as hexadecimal bytes, spaces between bytes
// allowed, blank lines and lines starting with "#" ignored. Recorded sessions and test fixtures
// use this form.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace pelko::datastream {

struct HexRecord {
  int line = 0;  // 1-based line of the file
  std::vector<std::uint8_t> bytes;
};

struct HexParseError {
  int line = 0;
  std::string reason;
};

// Parses one line; false with a reason when it is not hexadecimal bytes.
bool parse_hex_line(std::string_view text, std::vector<std::uint8_t>& out, std::string& reason);

// Reads every record; stops at the first bad line and reports it.
bool read_hex_records(std::istream& in, std::vector<HexRecord>& records, HexParseError& error);

}  // namespace pelko::datastream
