/*
 * Checks the brightness arithmetic, palette assembly, byte decoding and colour byte packing
 * against values worked out by hand. The build_palette tests share sample_profile, whose entries
 * differ from one another so that a swapped or misplaced entry shows.
 */
#include "display/palette.h"

#include <gtest/gtest.h>

namespace pelko::display {
namespace {

TEST(Brightness, ScalesTowardsBlackOrWhite) {
  struct Case {
    // Plain ints, because a std::uint8_t streamed into the failure message would print as a
    // character.
    int v, b, expected;
  };
  const Case cases[] = {
      {200, 128, 200}, {0, 128, 0},    {255, 128, 255},  // 128 keeps the colour
      {200, 0, 0},     {200, 64, 100}, {201, 64, 100},   // rounded down
      {255, 127, 253},                                   // 255 x 127 / 128 = 253.0078
      {100, 255, 255}, {0, 255, 255},  {100, 129, 101},  // 100 + 155 / 127
      {100, 191, 176},                                   // 100 + 155 x 63 / 127 = 176.89
      {0, 200, 144},                                     // 255 x 72 / 127 = 144.57
  };
  for (const Case& c : cases) {
    EXPECT_EQ(apply_brightness(static_cast<std::uint8_t>(c.v), static_cast<std::uint8_t>(c.b)),
              c.expected)
        << "v=" << c.v << " b=" << c.b;
  }
}

// Entry 0 is {0, 255, 1}, neither black nor white, so scaling it by mistake would show at both
// brightness extremes. The last entry is {240, 105, 46}, so no component wraps.
ProfilePalette sample_profile() {
  ProfilePalette p{};
  for (std::size_t i = 0; i < p.size(); ++i) {
    p[i] = {static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i * 10),
            static_cast<std::uint8_t>(i * 3 + 1)};
  }
  return p;
}

TEST(Palette, NeutralBrightnessKeepsProfileAndEditorColours) {
  const ProfilePalette profile = sample_profile();
  const Palette p = build_palette(profile, 128);
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(p[i], profile[i]) << i;
  // Entries 16 and 21 are the first and last editor colours, which pins both ends of the block
  // after the profile.
  EXPECT_EQ(p[16], (Rgb{231, 197, 158}));
  EXPECT_EQ(p[21], (Rgb{24, 58, 97}));
}

TEST(Palette, FullBrightnessWhitensAllButEntryZero) {
  const ProfilePalette profile = sample_profile();
  const Palette white = build_palette(profile, 255);
  EXPECT_EQ(white[0], profile[0]);
  for (std::size_t i = 1; i < white.size(); ++i) EXPECT_EQ(white[i], (Rgb{255, 255, 255})) << i;
  const Palette black = build_palette(profile, 0);
  EXPECT_EQ(black[0], profile[0]);
  for (std::size_t i = 1; i < black.size(); ++i) EXPECT_EQ(black[i], (Rgb{0, 0, 0})) << i;
}

TEST(Palette, ProfileBytesAreBlueGreenRedAndAPad) {
  std::array<std::uint8_t, 64> bytes{};
  bytes[4] = 0x10;  // entry 1 blue
  bytes[5] = 0x20;  // green
  bytes[6] = 0x30;  // red
  bytes[7] = 0xEE;  // pad byte, ignored
  const ProfilePalette p = profile_palette_from_bytes(bytes);
  EXPECT_EQ(p[1], (Rgb{0x30, 0x20, 0x10}));
  EXPECT_EQ(p[0], (Rgb{0, 0, 0}));
}

TEST(Palette, ColourByteIsBackgroundTimesSixteenPlusForeground) {
  Palette p{};
  p[1] = {1, 1, 1};
  p[10] = {10, 10, 10};
  EXPECT_EQ(make_colour_byte(1, 10), 0x1A);
  // ColourPair lists the foreground first, the reverse of the byte: 0x1A gives entry 10 as
  // foreground and entry 1 as background.
  EXPECT_EQ(resolve_colour_byte(p, 0x1A), (ColourPair{p[10], p[1]}));
  EXPECT_EQ(foreground_index(0xF3), 3);
  EXPECT_EQ(background_index(0xF3), 15);
}

}  // namespace
}  // namespace pelko::display
