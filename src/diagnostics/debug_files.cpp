/*
 * Turns a host record into the bytes of a debug screen or an assembler dump, and turns debug
 * screen bytes back into a record. Writing and reading share one layout: the identification, the
 * length n with its low byte first, then a block of n bytes whose last two are the end-of-record
 * mark. The functions work on bytes in memory and keep no state between calls.
 */
#include "diagnostics/debug_files.h"

#include <algorithm>
#include <cstdio>

namespace pelko::diagnostics {

namespace {

// The telnet end-of-record mark that follows a record in the receive buffer.
constexpr std::uint8_t kIac = 0xFF;
constexpr std::uint8_t kEor = 0xEF;
constexpr std::size_t kHeaderSize = kDebugScreenIdentification.size() + 2;
constexpr std::size_t kLongestBlock = 0xFFFF;

}  // namespace

std::vector<std::uint8_t> debug_screen_file(std::span<const std::uint8_t> record) {
  const std::size_t kept = std::min(record.size(), kLongestBlock - 2);
  const std::size_t n = kept + 2;
  std::vector<std::uint8_t> file;
  file.reserve(kHeaderSize + n);
  file.insert(file.end(), kDebugScreenIdentification.begin(), kDebugScreenIdentification.end());
  file.push_back(static_cast<std::uint8_t>(n & 0xFF));
  file.push_back(static_cast<std::uint8_t>(n >> 8));
  file.insert(file.end(), record.begin(), record.begin() + static_cast<std::ptrdiff_t>(kept));
  file.push_back(kIac);
  file.push_back(kEor);
  return file;
}

DebugScreen read_debug_screen(std::span<const std::uint8_t> file) {
  DebugScreen screen;
  const auto& id = kDebugScreenIdentification;
  // The size is tested first because std::equal would read past the end of a file shorter than the
  // identification.
  if (file.size() < id.size() || !std::equal(id.begin(), id.end(), file.begin())) {
    screen.fault = DebugScreenFault::NotADebugScreen;
    return screen;
  }
  if (file.size() < kHeaderSize) {
    screen.fault = DebugScreenFault::Damaged;
    return screen;
  }
  const std::size_t n = file[id.size()] | (std::size_t{file[id.size() + 1]} << 8);
  // The size check above keeps this subtraction from wrapping, and refusing n below 2 does the
  // same for n - 2 below. Bytes after the block are ignored.
  if (n < 2 || n > file.size() - kHeaderSize) {
    screen.fault = DebugScreenFault::Damaged;
    return screen;
  }
  const auto block = file.subspan(kHeaderSize, n - 2);
  screen.record.assign(block.begin(), block.end());
  return screen;
}

std::string assembler_dump(std::span<const std::uint8_t> record) {
  std::string out = "STRING   DS    0F\r\n";
  for (std::size_t i = 0; i < record.size(); i += 16) {
    out += "         DC    X'";
    const std::size_t end = std::min(record.size(), i + 16);
    for (std::size_t k = i; k < end; ++k) {
      // Two hex digits and the terminating NUL.
      char pair[3];
      std::snprintf(pair, sizeof pair, "%02X", record[k]);
      out += pair;
    }
    out += "'\r\n";
  }
  return out;
}

}  // namespace pelko::diagnostics
