/*
 * Decodes the stored profile bytes into sixteen colours, and joins such colours with the fixed
 * editor ones into one drawing palette.
 */
#include "display/palette.h"

namespace pelko::display {

Palette build_palette(const ProfilePalette& profile, std::uint8_t brightness) {
  Palette p{};
  p[0] = profile[0];
  for (std::size_t i = 1; i < profile.size(); ++i) p[i] = apply_brightness(profile[i], brightness);
  for (std::size_t i = 0; i < kEditorColours.size(); ++i) {
    p[kProfileColours + i] = apply_brightness(kEditorColours[i], brightness);
  }
  return p;
}

ProfilePalette profile_palette_from_bytes(std::span<const std::uint8_t, 64> bytes) {
  ProfilePalette p{};
  for (std::size_t i = 0; i < p.size(); ++i) {
    // Entry 1 takes red from byte 6, green from 5 and blue from 4.
    p[i] = {bytes[i * 4 + 2], bytes[i * 4 + 1], bytes[i * 4]};
  }
  return p;
}

}  // namespace pelko::display
