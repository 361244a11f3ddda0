/*
 * Turns a layout record into rectangles in device units: layout_case picks one of four sets of
 * margins, layout_area scales it to the page, and layout_gives_page checks all four beforehand.
 */
#include "print/layout.h"

namespace pelko::print {

int layout_case(platform::PageOrientation orientation, bool two_up) {
  return (orientation == platform::PageOrientation::Landscape ? 1 : 0) + (two_up ? 2 : 0);
}

Area layout_area(const PrintLayout& layout, int case_index, int width, int height) {
  // The mask keeps the index in 0..3, so the furthest byte read is 15 + 3 = 18, the last of the
  // 19.
  const auto c = static_cast<std::size_t>(case_index & 3);
  const auto& v = layout.values;
  // 64-bit products: a device may be many thousand units wide.
  const auto part = [](int whole, std::uint8_t percent) {
    return static_cast<int>(static_cast<long long>(whole) * percent / 100);
  };
  Area a;
  a.left = part(width, v[layout_byte::kLeft + c]);
  a.top = part(height, v[layout_byte::kTop + c]);
  // Right and bottom are edges, not sizes: with top 9 and bottom 61 on a height of 3300, 2013 -
  // 297 leaves 1716.
  a.width = part(width, v[layout_byte::kRight + c]) - a.left;
  a.height = part(height, v[layout_byte::kBottom + c]) - a.top;
  return a;
}

bool layout_gives_page(const PrintLayout& layout) {
  const auto& v = layout.values;
  for (std::size_t c = 0; c < kLayoutCases; ++c) {
    const int left = v[layout_byte::kLeft + c];
    const int top = v[layout_byte::kTop + c];
    const int right = v[layout_byte::kRight + c];
    const int bottom = v[layout_byte::kBottom + c];
    // Left and top need no limit of their own, since each must be less than an edge of at most
    // 100.
    if (right > 100 || bottom > 100 || right <= left || bottom <= top) return false;
  }
  return true;
}

PrintMode screen_print_mode(screen::Geometry screen, screen::TerminalModel model,
                            screen::Geometry default_size) {
  if (model == screen::TerminalModel::User && screen.rows != default_size.rows &&
      screen.columns != default_size.columns) {
    return PrintMode::User;
  }
  switch (screen.rows) {
    case 24:
      return PrintMode::Mod2;
    case 32:
      return PrintMode::Mod3;
    case 43:
      return PrintMode::Mod4;
    case 27:
      return PrintMode::Mod5;
    default:
      return PrintMode::Mod2;  // a size no layout is made for still prints
  }
}

}  // namespace pelko::print
