/*
 * Turns text into host records: read_hex_records skips blank and comment lines and hands each
 * other line to parse_hex_line, which pairs digits into bytes; the first bad line ends the read.
 */
#include "datastream/hex_records.h"

namespace pelko::datastream {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The carriage return counts as blank because getline strips only the newline, so CRLF files parse
// too.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

bool parse_hex_line(std::string_view text, std::vector<std::uint8_t>& out, std::string& reason) {
  out.clear();
  int pending = -1;  // the first digit of a byte
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (is_blank(c)) {
      // The 0-based index of the blank equals the 1-based column of the lone digit before it: "F
      // 5" reports column 1.
      if (pending >= 0) {
        reason = "a byte needs two hex digits (column " + std::to_string(i) + ")";
        return false;
      }
      continue;
    }
    const int v = hex_value(c);
    if (v < 0) {
      reason = std::string("'") + c + "' is not a hex digit (column " + std::to_string(i + 1) + ")";
      return false;
    }
    if (pending < 0) {
      pending = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(pending * 16 + v));
      pending = -1;
    }
  }
  if (pending >= 0) {
    reason = "odd number of hex digits";
    return false;
  }
  return true;
}

// Appends to records without clearing it; those read before a bad line stay there.
bool read_hex_records(std::istream& in, std::vector<HexRecord>& records, HexParseError& error) {
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::size_t first = 0;
    while (first < line.size() && is_blank(line[first])) ++first;
    if (first == line.size() || line[first] == '#') continue;
    HexRecord r;
    r.line = number;
    if (!parse_hex_line(line, r.bytes, error.reason)) {
      error.line = number;
      return false;
    }
    records.push_back(std::move(r));
  }
  return true;
}

}  // namespace pelko::datastream
