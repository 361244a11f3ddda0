// The logical palette the terminal draws with: the sixteen colours of the session profile and six
// fixed colours for the configuration editors, all but entry 0 passed through the profile's
// brightness. Cells name their colours by a colour byte (background index × 16 + foreground
// index), which the painter hands to the graphics system as palette indices.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace pelko::display {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend constexpr bool operator==(Rgb, Rgb) = default;
};

inline constexpr int kPaletteSize = 22;
inline constexpr int kProfileColours = 16;
// Brightness that shows the profile colours as they are stored.
inline constexpr std::uint8_t kNeutralBrightness = 128;

using ProfilePalette = std::array<Rgb, kProfileColours>;
using Palette = std::array<Rgb, kPaletteSize>;

// The colours of the configuration editors, palette entries 16..21.
inline constexpr std::array<Rgb, kPaletteSize - kProfileColours> kEditorColours = {{
    {231, 197, 158},
    {172, 142, 102},
    {203, 184, 163},
    {140, 111, 79},
    {83, 113, 153},
    {24, 58, 97},
}};

// One colour component at brightness b: up to 128 the colour is scaled towards black, above it
// moved towards white, so that 0 is black, 128 unchanged and 255 white.
constexpr std::uint8_t apply_brightness(std::uint8_t v, std::uint8_t b) {
  if (b <= kNeutralBrightness) return static_cast<std::uint8_t>(v * b / kNeutralBrightness);
  return static_cast<std::uint8_t>(v + (255 - v) * (b - kNeutralBrightness) / 127);
}

constexpr Rgb apply_brightness(Rgb c, std::uint8_t b) {
  return {apply_brightness(c.red, b), apply_brightness(c.green, b), apply_brightness(c.blue, b)};
}

// Entry 0 keeps its stored value whatever the brightness: it is the colour of the screen behind
// everything and of the ruler frame, and a user who chose it wants exactly it.
Palette build_palette(const ProfilePalette& profile, std::uint8_t brightness);

// The profile stores each entry as four bytes: blue, green, red and a zero.
ProfilePalette profile_palette_from_bytes(std::span<const std::uint8_t, 64> bytes);

constexpr std::uint8_t foreground_index(std::uint8_t colour_byte) { return colour_byte & 0x0F; }
constexpr std::uint8_t background_index(std::uint8_t colour_byte) {
  return static_cast<std::uint8_t>(colour_byte >> 4);
}
constexpr std::uint8_t make_colour_byte(std::uint8_t background, std::uint8_t foreground) {
  return static_cast<std::uint8_t>(((background & 0x0F) << 4) | (foreground & 0x0F));
}

struct ColourPair {
  Rgb foreground;
  Rgb background;
  friend constexpr bool operator==(ColourPair, ColourPair) = default;
};

// Both indices of a colour byte are four bits wide, so they always lie inside the palette.
constexpr ColourPair resolve_colour_byte(const Palette& palette, std::uint8_t colour_byte) {
  return {palette[foreground_index(colour_byte)], palette[background_index(colour_byte)]};
}

}  // namespace pelko::display
