/*
 * Decodes the layout that the trace writer produces from bytes already in memory.
 * looks_like_trace() tests the header alone, while parse_trace() walks the records with one offset
 * and checks what remains before it reads. Both use get16(), which checks no bounds, so its
 * callers must first make sure that two bytes are there.
 */
#include "net/trace_reader.h"

#include "net/trace.h"

namespace pelko::net {
namespace {

std::uint32_t get16(std::string_view b, std::size_t at) {
  // The cast to uint8_t comes first because char may be signed, and a byte such as 0xFF would then
  // widen to 0xFFFFFFFF.
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at])) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8);
}

}  // namespace

bool looks_like_trace(std::string_view bytes) {
  if (bytes.size() < 4) return false;
  const std::uint32_t n = get16(bytes, 0);
  return n >= 2 && n <= 64 && bytes.size() >= 2 + n && bytes.substr(2, 2) == "1.";
}

bool parse_trace(std::string_view bytes, TraceFile& out, std::string& error) {
  out = {};
  if (bytes.size() < 2) {
    error = "too short for a trace header";
    return false;
  }
  const std::uint32_t n = get16(bytes, 0);
  if (bytes.size() < 2 + static_cast<std::size_t>(n)) {
    error = "trace header longer than the file";
    return false;
  }
  out.version = std::string(bytes.substr(2, n));
  std::size_t at = 2 + n;
  while (at < bytes.size()) {
    if (bytes.size() - at < 11) {
      error = "record header cut short at byte " + std::to_string(at);
      return false;
    }
    TraceRecord r;
    r.type = static_cast<std::uint8_t>(bytes[at]);
    r.time = std::string(bytes.substr(at + 1, 8));
    std::size_t length = get16(bytes, at + 9);
    std::size_t data_at = at + 11;
    if (r.type == static_cast<std::uint8_t>(TraceType::Screen) && length == kTraceLongLength) {
      if (bytes.size() - data_at < 4) {
        error = "snapshot length cut short at byte " + std::to_string(at);
        return false;
      }
      length = get16(bytes, data_at) | (static_cast<std::size_t>(get16(bytes, data_at + 2)) << 16);
      data_at += 4;
    }
    // data_at is never past the end here, so the subtraction cannot wrap, whereas data_at + length
    // could where size_t has 32 bits.
    if (bytes.size() - data_at < length) {
      error = "record data cut short at byte " + std::to_string(at);
      return false;
    }
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data()) + data_at;
    r.data.assign(p, p + length);
    out.records.push_back(std::move(r));
    at = data_at + length;
  }
  return true;
}

}  // namespace pelko::net
