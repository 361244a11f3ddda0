/*
 * Checks buffer addresses against worked byte pairs, round-trips each address of four screen sizes
 * through the encoder and decoder, and tests the wrap-around steps of a 24 by 80 geometry.
 */
#include <gtest/gtest.h>

#include "screen/address_codec.h"
#include "screen/geometry.h"

namespace pelko::screen {
namespace {

// The top two bits of the first byte choose the form: 5D 7F gives 29 * 64 + 63 = 1919, while 38 3F
// has both clear and gives 56 * 256 + 63 = 14399.
TEST(AddressCodec, DecodesBothForms) {
  struct Case { std::uint8_t hi, lo; int address; };
  for (const Case c : {Case{0x40, 0x40, 0}, Case{0x5D, 0x7F, 1919}, Case{0x00, 0x50, 80},
                       Case{0xC1, 0x50, 80}, Case{0x38, 0x3F, 14399}, Case{0xF7, 0x6B, 3563},
                       Case{0x3F, 0xFF, 16383}}) {
    EXPECT_EQ(decode_address(c.hi, c.lo), c.address) << std::hex << int(c.hi) << ' ' << int(c.lo);
  }
}

TEST(AddressCodec, EncodesTwelveBitUpTo4096PositionsAndFourteenBitAbove) {
  struct Case { int address, size; EncodedAddress bytes; };
  for (const Case c : {Case{0, 1920, {0x40, 0x40}}, Case{1919, 1920, {0x5D, 0x7F}},
                       Case{3563, 3564, {0xF7, 0x6B}}, Case{4095, 4096, {0x7F, 0x7F}},
                       Case{14399, 14400, {0x38, 0x3F}}, Case{80, 14400, {0x00, 0x50}}}) {
    EXPECT_EQ(encode_address(c.address, c.size), c.bytes) << c.address << " of " << c.size;
  }
}

// The decoder needs no screen size because each code in the 12-bit table has at least one of its
// top two bits set, and the 14-bit high byte has neither.
TEST(AddressCodec, EveryAddressOfEveryFormRoundTrips) {
  for (const int size : {1920, 3564, 4096, 14400}) {
    for (int a = 0; a < size; ++a) {
      const auto e = encode_address(a, size);
      ASSERT_EQ(decode_address(e.high, e.low), a) << a << " of " << size;
    }
  }
}

TEST(Geometry, StepsWrapAroundTheScreen) {
  const Geometry g{24, 80};
  EXPECT_EQ(g.next(1919), 0);
  EXPECT_EQ(g.previous(0), 1919);
  EXPECT_EQ(g.row_down(1900), 60);  // last row, column 60 -> first row, same column
  EXPECT_EQ(g.row_up(5), 1845);
  EXPECT_EQ(g.to_row_column(1919), (RowColumn{23, 79}));
  EXPECT_EQ(g.from_row_column({23, 79}), 1919);
  EXPECT_EQ(g.from_row_column({24, 5}), 5);    // a row off the screen counts as row 0
  EXPECT_EQ(g.from_row_column({2, 80}), 160);  // and so does a column
}

}  // namespace
}  // namespace pelko::screen
