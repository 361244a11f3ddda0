/*
 * Plays the host's end of a Telnet connection in memory. The queueing methods frame records and
 * option commands as a host would send them, and receive() hands those bytes out from inbound_. In
 * the other direction send() strips the Telnet layer from the session's answers, collects the data
 * in record_ and has print_record() write it out at each end-of-record mark.
 */
#include "posix/replay_socket.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>


namespace pelko::posix {
namespace {

constexpr std::uint8_t kIac = 0xFF;
constexpr std::uint8_t kEor = 0xEF;
constexpr std::uint8_t kSb = 0xFA;
constexpr std::uint8_t kSe = 0xF0;
constexpr std::uint8_t kWill = 0xFB;
constexpr std::uint8_t kDont = 0xFE;

}  // namespace

void ReplaySocket::queue_record(std::span<const std::uint8_t> record) {
  std::vector<std::uint8_t> framed;
  framed.reserve(record.size() + 2);
  for (const std::uint8_t b : record) {
    framed.push_back(b);
    // A data byte FF must be doubled, or the reader would take it for a command: 01 FF 02 goes out
    // as 01 FF FF 02 FF EF.
    if (b == kIac) framed.push_back(kIac);
  }
  framed.push_back(kIac);
  framed.push_back(kEor);
  queue(std::move(framed));
}

void ReplaySocket::queue_negotiation() {
  constexpr std::uint8_t kTerminalType = 24;
  constexpr std::uint8_t kEndOfRecord = 25;
  constexpr std::uint8_t kBinary = 0;
  constexpr std::uint8_t kDo = 0xFD;
  // The host's whole side is queued in one piece, without waiting for the session's answers.
  queue({kIac, kDo, kTerminalType, kIac, kSb, kTerminalType, 0x01, kIac, kSe, kIac, kDo,
         kEndOfRecord, kIac, kWill, kEndOfRecord, kIac, kDo, kBinary, kIac, kWill, kBinary});
}

platform::ReceiveResult ReplaySocket::receive(std::span<std::uint8_t> into) {
  if (inbound_.empty()) return {};
  auto& chunk = inbound_.front();
  // One call serves at most one queued chunk: 10 bytes read through a 4-byte buffer come as 4, 4
  // and 2.
  const std::size_t n = std::min(chunk.size(), into.size());
  std::memcpy(into.data(), chunk.data(), n);
  chunk.erase(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
  if (chunk.empty()) inbound_.pop_front();
  return {n, 0};
}

// Telnet commands are skipped: two bytes, three for an option verb, a subnegotiation to its
// IAC SE. An incomplete command waits for the rest of the stream.
int ReplaySocket::send(std::span<const std::uint8_t> bytes) {
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  std::size_t i = 0;
  while (i < pending_.size()) {
    if (pending_[i] != kIac) {
      record_.push_back(pending_[i++]);
      continue;
    }
    // A lone IAC at the end could still become a data byte or a command, so it is left for the
    // next call.
    if (i + 1 >= pending_.size()) break;
    const std::uint8_t command = pending_[i + 1];
    if (command == kIac) {
      record_.push_back(kIac);
      i += 2;
    } else if (command == kEor) {
      print_record();
      i += 2;
    } else if (command == kSb) {
      std::size_t end = i + 2;
      while (end + 1 < pending_.size() && !(pending_[end] == kIac && pending_[end + 1] == kSe)) {
        ++end;
      }
      // `i` still points at the opening IAC, so the whole subnegotiation is kept and scanned again
      // later.
      if (end + 1 >= pending_.size()) break;
      i = end + 2;
    } else if (command >= kWill && command <= kDont) {
      if (i + 2 >= pending_.size()) break;
      i += 3;
    } else {
      i += 2;
    }
  }
  // Drops just what was consumed. After C1 FF, C1 is in record_ and FF stays here; an FF opening
  // the next call completes the doubled data byte.
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(i));
  return 0;
}

void ReplaySocket::print_record() {
  std::string line = "sent ";
  // Two hex digits and the terminating zero.
  char b[3];
  for (const std::uint8_t c : record_) {
    std::snprintf(b, sizeof b, "%02X", c);
    line += b;
  }
  out_ << line << '\n';
  // Without this the next record would be printed with this one in front.
  record_.clear();
}

}  // namespace pelko::posix
