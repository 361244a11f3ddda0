#include "net/trace.h"

#include <array>
#include <ctime>
#include <filesystem>
#include <fstream>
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
  out.resize(8, ' ');
  return out;
}

void Trace::restart() {
  std::ofstream f(path_, std::ios::binary | std::ios::trunc);
  byte_count_ = 0;
  on_ = true;
  if (!f) return;
  // Everything typed goes into the file, passwords included: it is the user's alone.
  std::error_code ignored;
  std::filesystem::permissions(
      path_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
      std::filesystem::perm_options::replace, ignored);
  std::vector<std::uint8_t> header;
  put16(header, static_cast<std::uint32_t>(kTraceVersion.size()));
  header.insert(header.end(), kTraceVersion.begin(), kTraceVersion.end());
  f.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
}

void Trace::append(std::uint8_t type, std::span<const std::uint8_t> data) {
  std::ofstream f(path_, std::ios::binary | std::ios::app);
  // Counted even when the file cannot be opened, so that a full disk does not stop the restart.
  byte_count_ += static_cast<std::uint32_t>(9 + data.size());
  if (!f) return;
  std::vector<std::uint8_t> head;
  head.push_back(type);
  std::string time = time_of_day_();
  time.resize(8, ' ');
  head.insert(head.end(), time.begin(), time.end());
  if (data.size() < kTraceLongLength) {
    put16(head, static_cast<std::uint32_t>(data.size()));
  } else {
    // Only snapshots grow this long; the escape keeps them readable (see trace.h).
    put16(head, kTraceLongLength);
    const auto n = static_cast<std::uint32_t>(data.size());
    put16(head, n & 0xFFFF);
    put16(head, n >> 16);
  }
  f.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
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
    data = data.first(kTraceLongLength - 1);
  }
  append(stored, data);
}

void Trace::write_text(TraceType type, std::string_view text) {
  write(type, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void Trace::snapshot(const screen::PresentationSpace& ps) {
  const bool was_on = on_;
  if (!was_on) restart();
  const auto size = static_cast<std::size_t>(ps.size());
  std::vector<std::uint8_t> data;
  data.reserve(2 + 5 * size);
  put16(data, static_cast<std::uint32_t>(size));
  for (const screen::Plane* p : {&ps.planes.character, &ps.planes.field_attribute,
                                 &ps.planes.colour, &ps.planes.highlight, &ps.planes.charset}) {
    data.insert(data.end(), p->begin(), p->begin() + static_cast<std::ptrdiff_t>(size));
  }
  append(static_cast<std::uint8_t>(TraceType::Screen), data);
  on_ = was_on;
}

std::string trace_file_name(char session_letter) {
  return std::string("session") + session_letter + ".trc";
}

}  // namespace pelko::net
