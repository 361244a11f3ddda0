// Buffer addresses as they travel in the data stream: the 12-bit form (two 6-bit values, each
// written as a graphic host byte) for screens of up to 4096 positions, the 14-bit binary form
// above that. Decoding looks at the bytes, not at the screen size, because hosts send either.
#pragma once

#include <array>
#include <cstdint>

namespace pelko::screen {

// The host byte that carries each 6-bit value in the 12-bit form.
inline constexpr std::array<std::uint8_t, 64> kAddressCodes = {
    0x40, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
};

inline constexpr int kLargest12BitScreen = 4096;

struct EncodedAddress {
  std::uint8_t high = 0;
  std::uint8_t low = 0;
  friend bool operator==(EncodedAddress, EncodedAddress) = default;
};

// screen_size picks the form: 12-bit up to 4096 positions, 14-bit above.
constexpr EncodedAddress encode_address(int address, int screen_size) {
  const auto a = static_cast<unsigned>(address);
  if (screen_size <= kLargest12BitScreen) {
    return {kAddressCodes[(a >> 6) & 0x3F], kAddressCodes[a & 0x3F]};
  }
  return {static_cast<std::uint8_t>((a >> 8) & 0x3F), static_cast<std::uint8_t>(a & 0xFF)};
}

// The address the two bytes stand for; the caller checks it against the screen size.
constexpr int decode_address(std::uint8_t high, std::uint8_t low) {
  if ((high & 0xC0) != 0) return ((high & 0x3F) << 6) | (low & 0x3F);
  return high * 256 + low;
}

}  // namespace pelko::screen
