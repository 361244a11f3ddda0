// Builds host records for tests so that a case reads like the data stream it sends:
//   Record().erase_write(0xC3).sba(0).sf(0x60).text("HELLO")
// Text is converted to host code page 037.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "intl/code_page.h"
#include "screen/address_codec.h"

namespace pelko::datastream::testing {

// Each call appends its bytes at once and returns the same object, so the record holds them in
// call order. Nothing is checked, which lets a test build malformed records as well.
class Record {
 public:
  // The size affects only how addresses are encoded; 1920 is 24 by 80. A test on a larger screen
  // must pass its size.
  explicit Record(int screen_size = 1920) : size_(screen_size) {}

  Record& byte(std::uint8_t b) { bytes_.push_back(b); return *this; }
  Record& bytes(std::initializer_list<std::uint8_t> bs) {
    // One by one: GCC 12 at -O3 warns falsely (-Warray-bounds) on inserting the list.
    for (const std::uint8_t b : bs) bytes_.push_back(b);
    return *this;
  }
  Record& write(std::uint8_t wcc) { return bytes({0xF1, wcc}); }
  Record& erase_write(std::uint8_t wcc) { return bytes({0xF5, wcc}); }
  Record& erase_write_alternate(std::uint8_t wcc) { return bytes({0x7E, wcc}); }
  Record& sba(int address) { return byte(0x11).address(address); }
  Record& eua(int address) { return byte(0x12).address(address); }
  Record& ra(int address, std::uint8_t host_char) { return byte(0x3C).address(address).byte(host_char); }
  Record& sf(std::uint8_t attribute) { return bytes({0x1D, attribute}); }
  // The list is flat, type then value, and the count byte is half its length: {0xC0, 0x60, 0x42,
  // 0xF2} becomes 29 02 C0 60 42 F2. An odd length would make the count disagree with the bytes.
  Record& sfe(std::initializer_list<std::uint8_t> pairs) {
    byte(0x29).byte(static_cast<std::uint8_t>(pairs.size() / 2));
    return bytes(pairs);
  }
  Record& mf(std::initializer_list<std::uint8_t> pairs) {
    byte(0x2C).byte(static_cast<std::uint8_t>(pairs.size() / 2));
    return bytes(pairs);
  }
  Record& sa(std::uint8_t type, std::uint8_t value) { return bytes({0x28, type, value}); }
  Record& ic() { return byte(0x13); }
  Record& pt() { return byte(0x05); }
  Record& ge(std::uint8_t c) { return bytes({0x08, c}); }
  Record& text(std::string_view s) {
    const auto& cp = intl::builtin_us_screen_code_page();
    // The cast comes first because char may be signed, and a negative value would index outside
    // the table.
    for (const char c : s) bytes_.push_back(cp.pc_to_host[static_cast<std::uint8_t>(c)]);
    return *this;
  }
  Record& address(int a) {
    const auto e = screen::encode_address(a, size_);
    return bytes({e.high, e.low});
  }

  // The span points into this object, so it holds only while the Record lives and nothing more is
  // appended. A temporary passed straight to a call lasts long enough.
  operator std::span<const std::uint8_t>() const { return bytes_; }
  const std::vector<std::uint8_t>& data() const { return bytes_; }

 private:
  int size_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace pelko::datastream::testing
