#include "screen/screen_text.h"

#include <array>
#include <optional>
#include <string_view>

namespace pelko::screen {
namespace {

// Writes one to three bytes, so c must be below 0x10000, as the values from both mappings here
// are. The euro sign 0x20AC becomes E2 82 AC.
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
  // The two marks are tested before the ranges, so that the control-code rule below cannot blank
  // them.
  if (pc == intl::kPcDup) return U'*';
  if (pc == intl::kPcFieldMark) return U';';
  if (pc < 0x20 || pc == 0x7F) return U' ';
  if (pc >= 0x80 && pc < 0xA0) return kCp1252High[pc - 0x80u];
  // Outside 0x80..0x9F, Windows-1252 and Unicode give printable characters the same number: 0xA2
  // is the cent sign in both.
  return pc;
}

// The graphic-escape set (host code page 310) as the GE font draws it (its glyphs come from
// data/fonts/ge_symbols.txt; a test keeps the two in step). Codes the font leaves blank are
// blanks here too, so the text shows what the screen shows.
struct GraphicEscapeGlyph {
  std::uint8_t host;
  char32_t unicode;
};
constexpr GraphicEscapeGlyph kGraphicEscapeGlyphs[] = {
    // Underscored letters: their circled letters, one character for one cell
    {0x41, U'Ⓐ'}, {0x42, U'Ⓑ'}, {0x43, U'Ⓒ'}, {0x44, U'Ⓓ'}, {0x45, U'Ⓔ'}, {0x46, U'Ⓕ'},
    {0x47, U'Ⓖ'}, {0x48, U'Ⓗ'}, {0x49, U'Ⓘ'}, {0x51, U'Ⓙ'}, {0x52, U'Ⓚ'}, {0x53, U'Ⓛ'},
    {0x54, U'Ⓜ'}, {0x55, U'Ⓝ'}, {0x56, U'Ⓞ'}, {0x57, U'Ⓟ'}, {0x58, U'Ⓠ'}, {0x59, U'Ⓡ'},
    {0x62, U'Ⓢ'}, {0x63, U'Ⓣ'}, {0x64, U'Ⓤ'}, {0x65, U'Ⓥ'}, {0x66, U'Ⓦ'}, {0x67, U'Ⓧ'},
    {0x68, U'Ⓨ'}, {0x69, U'Ⓩ'},
    // APL symbols
    {0x70, U'◊'}, {0x71, U'∧'}, {0x72, U'¨'}, {0x73, U'⌻'}, {0x74, U'⍸'}, {0x75, U'⍷'},
    {0x76, U'⊢'}, {0x77, U'⊣'}, {0x78, U'∨'}, {0x80, U'∼'}, {0x8A, U'↑'}, {0x8B, U'↓'},
    {0x8C, U'≤'}, {0x8D, U'⌈'}, {0x8E, U'⌊'}, {0x8F, U'→'}, {0x90, U'⎕'}, {0x91, U'▌'},
    {0x92, U'▐'}, {0x93, U'▀'}, {0x94, U'▄'}, {0x95, U'█'}, {0x9A, U'⊃'}, {0x9B, U'⊂'},
    {0x9D, U'○'}, {0x9E, U'±'}, {0x9F, U'←'}, {0xA0, U'¯'}, {0xA1, U'°'}, {0xA3, U'∙'},
    {0xAA, U'∩'}, {0xAB, U'∪'}, {0xAC, U'⊥'}, {0xAD, U'['}, {0xAE, U'≥'}, {0xAF, U'∘'},
    {0xB0, U'⍺'}, {0xB1, U'∊'}, {0xB2, U'⍳'}, {0xB3, U'⍴'}, {0xB4, U'⍵'}, {0xB6, U'×'},
    {0xB7, U'∖'}, {0xB8, U'÷'}, {0xBA, U'∇'}, {0xBB, U'∆'}, {0xBC, U'⊤'}, {0xBD, U']'},
    {0xBE, U'≠'}, {0xBF, U'∣'}, {0xC0, U'{'}, {0xC1, U'⁼'}, {0xC2, U'+'}, {0xC3, U'∎'},
    {0xC8, U'§'}, {0xCA, U'⍲'}, {0xCB, U'⍱'}, {0xCC, U'⌷'}, {0xCD, U'⌽'}, {0xCE, U'⍂'},
    {0xCF, U'⍉'}, {0xD0, U'}'}, {0xD1, U'⁾'}, {0xD2, U'−'}, {0xD8, U'¶'}, {0xDA, U'⌶'},
    {0xDB, U'!'}, {0xDC, U'⍒'}, {0xDD, U'⍋'}, {0xDE, U'⍞'}, {0xDF, U'⍝'}, {0xE0, U'≡'},
    {0xE1, U'₁'}, {0xE2, U'₂'}, {0xE3, U'₃'}, {0xE4, U'⍤'}, {0xE5, U'⍥'}, {0xE6, U'⍪'},
    {0xE7, U'€'},
    // Line drawing used by host panels
    {0x85, U'│'}, {0xA2, U'─'}, {0xC4, U'└'}, {0xC5, U'┌'}, {0xC6, U'├'}, {0xC7, U'┴'},
    {0xD3, U'┼'}, {0xD4, U'┘'}, {0xD5, U'┐'}, {0xD6, U'┤'}, {0xD7, U'┬'},
};

// Indexed directly by the host byte; 256 entries cover each possible value, so lookups need no
// range check. Filling with blanks first keeps unlisted codes from becoming NUL characters in the
// text.
constexpr std::array<char32_t, 256> kGraphicEscapeUnicode = [] {
  std::array<char32_t, 256> t{};
  t.fill(U' ');
  for (const auto& g : kGraphicEscapeGlyphs) t[g.host] = g.unicode;
  return t;
}();

}  // namespace

char32_t graphic_escape_to_unicode(std::uint8_t host) { return kGraphicEscapeUnicode[host]; }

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
  // Searches backwards, so the first hit is the last attribute on the screen. With 0xCC at 1919, a
  // character at position 0 is hidden. Without any attribute, field stays 0 and the characters are
  // shown.
  for (int a = g.size() - 1; a >= 0; --a) {
    if (ps.is_attribute(a)) {
      field = ps.attribute_at(a);
      break;
    }
  }
  std::vector<std::string> rows;
  rows.reserve(static_cast<std::size_t>(g.rows));
  for (int r = 0; r < g.rows; ++r) {
    // Each cell adds exactly one character, but that may take up to three bytes, so a column
    // number is not a byte offset into the line.
    std::string line;
    for (int c = 0; c < g.columns; ++c) {
      const int a = r * g.columns + c;
      const auto i = static_cast<std::size_t>(a);
      if (ps.is_attribute(a)) {
        // The new attribute governs the cells after this one, across row ends, until the next
        // attribute.
        field = ps.attribute_at(a);
        line += ' ';
        continue;
      }
      const std::uint8_t ch = ps.planes.character[i];
      // Tested before the character set, so graphic-escape characters in a non-display field are
      // blanked too.
      if (ch == 0 || attr::is_non_display(field)) {
        line += ' ';
      } else if (ps.planes.charset[i] == kGraphicEscapeSet) {
        // Here ch is a host code, not Windows-1252: 0xC5 is a box corner in this set but an
        // accented capital A in the other branch.
        append_utf8(line, graphic_escape_to_unicode(ch));
      } else {
        append_utf8(line, pc_to_unicode(ch));
      }
    }
    rows.push_back(std::move(line));
  }
  return rows;
}

// One code point from the front of `text`; advances `at`. Nothing for a malformed sequence
// (overlong forms, surrogates, truncation), which is then reported rather than guessed at.
std::optional<char32_t> next_utf8_code_point(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  std::size_t length = 0;
  char32_t c = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1Fu, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0Fu, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07u, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - at < length) return std::nullopt;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte(at + k) & 0x3Fu);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  at += length;
  return c;
}

// The Windows-1252 character that shows as this code point on the screen. The screen print is
// the reference for 0x80..0x9F; Dup and FieldMark there show as '*' and ';' and the holes as
// blanks, characters that plain ASCII takes first, so none of those can be typed by accident.
std::optional<std::uint8_t> pc_char_of(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return std::nullopt;  // control characters
  if (c <= 0xFF) return static_cast<std::uint8_t>(c);
  static const std::array<char32_t, 32> high = [] {
    std::array<char32_t, 32> t{};
    for (std::size_t i = 0; i < t.size(); ++i) {
      const std::string u = pc_char_to_utf8(static_cast<std::uint8_t>(0x80 + i));
      std::size_t at = 0;
      t[i] = next_utf8_code_point(u, at).value_or(0);
    }
    return t;
  }();
  for (std::size_t i = 0; i < high.size(); ++i) {
    if (high[i] == c) return static_cast<std::uint8_t>(0x80 + i);
  }
  return std::nullopt;
}

}  // namespace pelko::screen
