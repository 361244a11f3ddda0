/*
 * Turns trace events into byte records and hands each one to write_private_file as a single block,
 * so no file handle is held between records. write() is the gate: it restarts the file, drops the
 * data, or trims it where needed and passes it to append(), which lays out the record. Both
 * restart() and append() put their result through accepted(), where a refusal clears on_.
 * byte_count_ is zeroed by restart(), grows in append() and is compared in write() before the next
 * record.
 */
#include "net/trace.h"

#include <array>
#include <ctime>
#include <vector>

namespace pelko::net {
namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

}  // namespace

Trace::Trace(std::string path, TimeOfDay time_of_day)
    : path_(std::move(path)), time_of_day_(std::move(time_of_day)) {}

std::string Trace::local_time_of_day() {
  const std::time_t now = std::time(nullptr);
  std::array<char, 64> text{};
  const std::tm* local = std::localtime(&now);
  std::size_t n = local != nullptr ? std::strftime(text.data(), text.size(), "%X", local) : 0;
  std::string out(text.data(), n);
  // A 12-hour text such as "10:04:05 PM" is cut to "10:04:05"; when localtime or strftime gives
  // nothing, n is 0 and the result is eight spaces.
  out.resize(8, ' ');
  return out;
}

bool Trace::accepted(platform::PrivateWrite result, std::string_view reason) {
  if (result != platform::PrivateWrite::Refused) return true;
  on_ = false;
  refusal_ =
      "The trace file " + path_ + " is not used: " + std::string(reason) + ".\nTracing is off.";
  return false;
}

bool Trace::restart() {
  byte_count_ = 0;
  std::vector<std::uint8_t> header;
  put16(header, static_cast<std::uint32_t>(kTraceVersion.size()));
  header.insert(header.end(), kTraceVersion.begin(), kTraceVersion.end());
  platform::FileWriteError error;
  const auto result =
      platform::write_private_file(path_, platform::PrivateStart::Empty, header, error);
  if (!accepted(result, error.text)) return false;
  on_ = true;
  return true;
}

bool Trace::append(std::uint8_t type, std::span<const std::uint8_t> data) {
  // Counted even when the file cannot be written, so that a full disk does not stop the restart.
  byte_count_ += static_cast<std::uint32_t>(9 + data.size());
  std::vector<std::uint8_t> record;
  record.reserve(15 + data.size());
  record.push_back(type);
  std::string time = time_of_day_();
  // The callback may return any length, but the reader takes the length field from a fixed offset
  // of 9, so the time has to fill eight characters exactly.
  time.resize(8, ' ');
  record.insert(record.end(), time.begin(), time.end());
  if (data.size() < kTraceLongLength) {
    put16(record, static_cast<std::uint32_t>(data.size()));
  } else {
    // Only snapshots grow this long; the escape keeps them readable (see trace.h).
    put16(record, kTraceLongLength);
    const auto n = static_cast<std::uint32_t>(data.size());
    // Low half first: 14,000 positions give 70,002 bytes, 0x11172, stored as 72 11 01 00.
    put16(record, n & 0xFFFF);
    put16(record, n >> 16);
  }
  record.insert(record.end(), data.begin(), data.end());
  platform::FileWriteError error;
  const auto result =
      platform::write_private_file(path_, platform::PrivateStart::Append, record, error);
  return accepted(result, error.text);
}

void Trace::write(std::uint8_t type, std::span<const std::uint8_t> data) {
  // Only a running trace starts again by itself: one the user has stopped stays off.
  if (type == static_cast<std::uint8_t>(TraceType::Start) ||
      (on_ && byte_count_ > kTraceRestartBytes)) {
    restart();
    return;
  }
  const bool forced = (type & kTraceForce) != 0;
  if (!on_ && !forced) return;
  const auto stored = static_cast<std::uint8_t>(type & ~kTraceForce);
  // Data longer than the record format can say are cut; only snapshots use the long form.
  if (stored != static_cast<std::uint8_t>(TraceType::Screen) && data.size() >= kTraceLongLength) {
    // 65,534 is the longest plain length, because 65,535 in the length field is the escape.
    data = data.first(kTraceLongLength - 1);
  }
  append(stored, data);
}

void Trace::write_text(TraceType type, std::string_view text) {
  write(type, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool Trace::snapshot(const screen::PresentationSpace& ps) {
  // A running trace is added to through append() directly, so the snapshot does not itself set off
  // the size restart, though its bytes count towards it. With tracing off, restart() empties the
  // file and sets on_, which is cleared again after the append.
  const bool was_on = on_;
  if (!was_on && !restart()) return false;
  const auto size = static_cast<std::size_t>(ps.size());
  std::vector<std::uint8_t> data;
  data.reserve(2 + 5 * size);
  put16(data, static_cast<std::uint32_t>(size));
  for (const screen::Plane* p : {&ps.planes.character, &ps.planes.field_attribute,
                                 &ps.planes.colour, &ps.planes.highlight, &ps.planes.charset}) {
    data.insert(data.end(), p->begin(), p->begin() + static_cast<std::ptrdiff_t>(size));
  }
  const bool written = append(static_cast<std::uint8_t>(TraceType::Screen), data);
  if (!was_on) on_ = false;
  return written;
}

std::string trace_file_name(char session_letter) {
  return std::string("session") + session_letter + ".trc";
}

}  // namespace pelko::net
