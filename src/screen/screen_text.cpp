#include "screen/screen_text.h"

#include <array>

namespace pelko::screen {
namespace {

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Windows-1252 0x80..0x9F; the holes show as blanks.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0x0020, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x0020, 0x017D, 0x0020, 0x0020, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0020, 0x017E, 0x0178};

char32_t pc_to_unicode(std::uint8_t pc) {
  if (pc == intl::kPcDup) return U'*';
  if (pc == intl::kPcFieldMark) return U';';
  if (pc < 0x20 || pc == 0x7F) return U' ';
  if (pc >= 0x80 && pc < 0xA0) return kCp1252High[pc - 0x80u];
  return pc;
}

// The line-drawing characters of the APL set that host panels use for boxes.
char32_t graphic_escape_to_unicode(std::uint8_t host) {
  switch (host) {
    case 0x85: return U'│';
    case 0xA2: return U'─';
    case 0xC4: return U'└';
    case 0xC5: return U'┌';
    case 0xC6: return U'├';
    case 0xC7: return U'┴';
    case 0xD3: return U'┼';
    case 0xD4: return U'┘';
    case 0xD5: return U'┐';
    case 0xD6: return U'┤';
    case 0xD7: return U'┬';
    case 0x40: return U' ';
    default: return U'?';
  }
}

}  // namespace

std::string pc_char_to_utf8(std::uint8_t pc) {
  std::string s;
  append_utf8(s, pc_to_unicode(pc));
  return s;
}

std::string graphic_escape_to_utf8(std::uint8_t host) {
  std::string s;
  append_utf8(s, graphic_escape_to_unicode(host));
  return s;
}

std::vector<std::string> screen_rows_utf8(const PresentationSpace& ps) {
  const Geometry& g = ps.geometry;
  // A field that wraps from the end of the screen carries its attribute into position 0.
  std::uint8_t field = 0;
  for (int a = g.size() - 1; a >= 0; --a) {
    if (ps.is_attribute(a)) {
      field = ps.attribute_at(a);
      break;
    }
  }
  std::vector<std::string> rows;
  rows.reserve(static_cast<std::size_t>(g.rows));
  for (int r = 0; r < g.rows; ++r) {
    std::string line;
    for (int c = 0; c < g.columns; ++c) {
      const int a = r * g.columns + c;
      const auto i = static_cast<std::size_t>(a);
      if (ps.is_attribute(a)) {
        field = ps.attribute_at(a);
        line += ' ';
        continue;
      }
      const std::uint8_t ch = ps.planes.character[i];
      if (ch == 0 || attr::is_non_display(field)) {
        line += ' ';
      } else if (ps.planes.charset[i] == kGraphicEscapeSet) {
        append_utf8(line, graphic_escape_to_unicode(ch));
      } else {
        append_utf8(line, pc_to_unicode(ch));
      }
    }
    rows.push_back(std::move(line));
  }
  return rows;
}

}  // namespace pelko::screen
