// Small screens for the selection tests, drawn as text: one string per row, where '|' is an
// unprotected attribute, '#' a protected one, '%' a numeric one, '*' a non-display one, '.' a
// null and every other character itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "screen/presentation_space.h"

namespace pelko::select::testing {

inline void draw(screen::Screen& screen, const std::vector<std::string_view>& rows) {
  screen::PresentationSpace& ps = screen.ps;
  ps.geometry = {static_cast<int>(rows.size()), static_cast<int>(rows.front().size())};
  ps.mode = screen::ScreenMode::Default;
  ps.planes = {};
  int a = 0;
  for (const std::string_view row : rows) {
    for (const char c : row) {
      const auto i = static_cast<std::size_t>(a++);
      std::uint8_t attribute = 0;
      switch (c) {
        case '|': attribute = screen::attr::kPresent; break;
        case '#': attribute = screen::attr::kPresent | screen::attr::kProtected; break;
        case '%': attribute = screen::attr::kPresent | screen::attr::kNumeric; break;
        case '*': attribute = screen::attr::kPresent | screen::attr::kNonDisplay; break;
        default: break;
      }
      ps.planes.field_attribute[i] = attribute;
      ps.planes.character[i] =
          attribute != 0 ? std::uint8_t{' '} : c == '~' ? std::uint8_t{0} : static_cast<std::uint8_t>(c);
    }
  }
  ps.recount_fields();
}

// A row drawn the same way (attributes as '|' or '#' by protection, modified ones as '!').
inline std::string row_text(const screen::Screen& screen, int row) {
  const screen::PresentationSpace& ps = screen.ps;
  std::string out;
  const int columns = ps.geometry.columns;
  for (int a = row * columns; a < (row + 1) * columns; ++a) {
    const auto i = static_cast<std::size_t>(a);
    const std::uint8_t fa = ps.planes.field_attribute[i];
    if (fa != 0) {
      out += (fa & screen::attr::kModified) != 0 ? '!'
             : screen::attr::is_protected(fa)      ? '#'
                                                   : '|';
    } else {
      const std::uint8_t c = ps.planes.character[i];
      out += c == 0 ? '~' : static_cast<char>(c);
    }
  }
  return out;
}

inline int at(const screen::Screen& screen, int row, int column) {
  return row * screen.ps.geometry.columns + column;
}

}  // namespace pelko::select::testing
