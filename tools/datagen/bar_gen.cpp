// Generates the tool bar and keypad files of the installation folder ("standard.bar", "bar.def",
// "standard.pad", "pad.def", the editors' "tool.lst" and "toolword.lst") from the readable
// sources in data/keypad/, and the 16-colour bitmap buttons ("*.bmp") that the editors offer.
// Button faces are labels drawn with the glyphs of data/keypad/glyphs_5x7.txt; every function
// name is checked against the program's own tables.
//
// usage: bar_gen GLYPHS SOURCE OUTPUT
//        bar_gen GLYPHS --bmp LABEL COLOUR OUTPUT
//
// A source holds a "kind" line (toolbar, keypad or list), optional "flags" (leave-on-screen,
// show-tips: the keypad's options) and one line per button:
//   button PLACE | NORMAL | SHIFT | CTRL | ALT | LABEL [| COLOUR]
// PLACE is "-" for the next place (a tool bar's row, a list's rows of up to 480 pixels) or, in a
// keypad, COLUMN,ROW[,SPAN] of its grid of 23 × 21 pixels. Words are written as in the keyboard
// source: "-", A:Name, E:Name, O:Name, C:x, M:NAME, with "!" for immediate. "^" in a label
// breaks the line. COLOUR is a colour name of the face palette (black by default).
#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "keyboard/key_functions.h"
#include "keypad/button_block.h"

namespace {

using pelko::keyboard::KeyKind;
using pelko::keyboard::KeyWord;
namespace kp = pelko::keypad;

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kToolbarFaceHeight = 17;
constexpr int kKeypadFaceHeight = 16;
constexpr int kKeypadGridX = 23;
constexpr int kKeypadGridY = 21;
constexpr int kListWidth = 480;
constexpr int kListRowHeight = 25;

using Glyph = std::array<std::string, kGlyphHeight>;

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::vector<std::string> split(const std::string& line, char by) {
  std::vector<std::string> parts;
  std::stringstream in(line);
  std::string part;
  while (std::getline(in, part, by)) parts.push_back(trim(part));
  return parts;
}

bool read_glyphs(const std::string& path, std::map<char, Glyph>& glyphs) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("char ", 0) != 0 || line.size() != 6) continue;
    Glyph g;
    for (auto& row : g) {
      if (!std::getline(in, row) || row.size() != kGlyphWidth) return false;
    }
    glyphs[line[5]] = g;
  }
  return !glyphs.empty();
}

std::optional<std::uint8_t> colour_index(const std::string& name) {
  static const std::map<std::string, std::uint8_t> kColours = {
      {"black", 0}, {"maroon", 1}, {"green", 2}, {"olive", 3}, {"navy", 4}, {"purple", 5},
      {"teal", 6}, {"silver", 7}, {"grey", 8}, {"red", 9}, {"lime", 10}, {"yellow", 11},
      {"blue", 12}, {"cyan", 14}, {"white", 15}};
  const auto it = kColours.find(name.empty() ? "black" : name);
  if (it == kColours.end()) return std::nullopt;
  return it->second;
}

// A label drawn centred on a face of the given size, the rest transparent.
std::optional<std::vector<std::uint8_t>> draw_label(const std::map<char, Glyph>& glyphs,
                                                    const std::vector<std::string>& lines,
                                                    int width, int height, std::uint8_t ink) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height), kp::kTransparentIndex);
  const int block = static_cast<int>(lines.size()) * (kGlyphHeight + 1) - 1;
  int y0 = (height - block) / 2;
  for (const std::string& text : lines) {
    const int text_width = static_cast<int>(text.size()) * kGlyphWidth - 1;
    const int x0 = (width - text_width) / 2;
    if (x0 < 0 || y0 < 0 || y0 + kGlyphHeight > height) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == ' ') continue;
      const auto g = glyphs.find(text[i]);
      if (g == glyphs.end()) return std::nullopt;
      for (int y = 0; y < kGlyphHeight; ++y) {
        for (int x = 0; x < kGlyphWidth; ++x) {
          const int px = x0 + static_cast<int>(i) * kGlyphWidth + x;
          if (g->second[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#' &&
              px < width) {
            pixels[static_cast<std::size_t>((y0 + y) * width + px)] = ink;
          }
        }
      }
    }
    y0 += kGlyphHeight + 1;
  }
  return pixels;
}

int label_width(const std::vector<std::string>& lines) {
  std::size_t longest = 0;
  for (const auto& l : lines) longest = std::max(longest, l.size());
  return static_cast<int>(longest) * kGlyphWidth - 1;
}

struct Source {
  std::string kind;
  std::uint8_t flags = 0;
  std::vector<std::string> macro_names;
  std::vector<std::vector<std::uint8_t>> records;
  int next_left = 0;
  int next_top = 0;
  std::string error;

  std::optional<KeyWord> word(const std::string& text) {
    if (text == "-") return KeyWord::make(pelko::keyboard::Edit::NoFunction);
    if (text.size() < 3 || text[1] != ':') return fail("bad word '" + text + "'");
    std::string rest = text.substr(2);
    bool immediate = false;
    if (rest.size() > 1 && rest.back() == '!') {
      immediate = true;
      rest.pop_back();
    }
    KeyWord w;
    switch (text[0]) {
      case 'C':
        if (rest.size() != 1) return fail("one character in '" + text + "'");
        w = KeyWord::make(KeyKind::Char, static_cast<std::uint8_t>(rest[0]));
        break;
      case 'M': {
        if (rest.empty() || rest.size() > kp::kMacroNameBytes) return fail("bad macro " + text);
        std::size_t i = 0;
        while (i < macro_names.size() && macro_names[i] != rest) ++i;
        if (i == macro_names.size()) macro_names.push_back(rest);
        w = KeyWord::make(KeyKind::Macro, static_cast<std::uint8_t>(i));
        break;
      }
      case 'A':
      case 'E':
      case 'O': {
        const KeyKind k = text[0] == 'A' ? KeyKind::Action
                          : text[0] == 'E' ? KeyKind::Edit : KeyKind::Oper;
        const auto names = pelko::keyboard::function_names(k);
        std::optional<std::uint8_t> code;
        for (std::size_t i = 0; i < names.size(); ++i) {
          if (!names[i].empty() && names[i] == rest) code = static_cast<std::uint8_t>(i);
        }
        if (!code) return fail("unknown function '" + rest + "'");
        w = KeyWord::make(k, *code);
        break;
      }
      default:
        return fail("unknown kind in '" + text + "'");
    }
    if (immediate) w.flags |= KeyWord::kImmediate;
    return w;
  }

  std::nullopt_t fail(const std::string& what) {
    error = what;
    return std::nullopt;
  }
};

std::vector<std::uint8_t> bitmap_file(const std::vector<std::uint8_t>& record) {
  // The file header, then the record's picture from its info header on.
  const auto info = std::vector<std::uint8_t>(record.begin() + kp::kRecordFace, record.end());
  const std::uint32_t size = static_cast<std::uint32_t>(14 + info.size());
  const std::uint32_t bits = 14 + kp::kFaceHeaderBytes + 4 * kp::kFaceColours;
  std::vector<std::uint8_t> out = {'B', 'M'};
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
  for (int i = 0; i < 4; ++i) out.push_back(0);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  out.insert(out.end(), info.begin(), info.end());
  return out;
}

bool write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && !(argc == 6 && std::string(argv[2]) == "--bmp")) {
    std::cerr << "usage: bar_gen GLYPHS SOURCE OUTPUT | bar_gen GLYPHS --bmp LABEL COLOUR OUTPUT\n";
    return 2;
  }
  std::map<char, Glyph> glyphs;
  if (!read_glyphs(argv[1], glyphs)) {
    std::cerr << "bar_gen: cannot read the glyphs of " << argv[1] << '\n';
    return 1;
  }
  if (argc == 6) {
    const auto lines = split(argv[3], '^');
    const auto ink = colour_index(argv[4]);
    const int width = label_width(lines) + 6;
    const auto pixels = ink ? draw_label(glyphs, lines, width, kToolbarFaceHeight, *ink)
                            : std::nullopt;
    if (!pixels) {
      std::cerr << "bar_gen: cannot draw '" << argv[3] << "'\n";
      return 1;
    }
    kp::NewButton button;
    button.width = width;
    button.height = kToolbarFaceHeight;
    button.pixels = *pixels;
    button.words.fill(KeyWord::make(pelko::keyboard::Edit::NoFunction));
    return write(argv[5], bitmap_file(kp::button_record(button))) ? 0 : 1;
  }

  const std::string source = argv[2];
  std::ifstream in(source);
  if (!in) {
    std::cerr << "bar_gen: cannot open " << source << '\n';
    return 1;
  }
  Source s;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const auto report = [&](const std::string& what) {
      std::cerr << source << ":" << number << ": " << what << '\n';
      return 1;
    };
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("kind ", 0) == 0) {
      s.kind = trim(line.substr(5));
      if (s.kind != "toolbar" && s.kind != "keypad" && s.kind != "list") {
        return report("unknown kind");
      }
      continue;
    }
    if (line.rfind("flags", 0) == 0) {
      for (const auto& f : split(line.substr(5), ' ')) {
        if (f == "leave-on-screen") {
          s.flags |= kp::kLeaveOnScreenFlag;
        } else if (f == "show-tips") {
          s.flags |= kp::kShowTipsFlag;
        } else if (!f.empty()) {
          return report("unknown flag '" + f + "'");
        }
      }
      continue;
    }
    if (line.rfind("button ", 0) != 0 || s.kind.empty()) return report("expected kind or button");
    const auto parts = split(line.substr(7), '|');
    if (parts.size() != 6 && parts.size() != 7) return report("expected six or seven columns");
    kp::NewButton button;
    for (std::size_t w = 0; w < 4; ++w) {
      const auto word = s.word(parts[w + 1]);
      if (!word) return report(s.error);
      button.words[w] = *word;
    }
    const auto lines = split(parts[5], '^');
    const auto ink = colour_index(parts.size() == 7 ? parts[6] : "");
    if (!ink) return report("unknown colour");
    if (s.kind == "keypad") {
      const auto place = split(parts[0], ',');
      if (place.size() != 2 && place.size() != 3) return report("a keypad button needs COL,ROW");
      const int span = place.size() == 3 ? std::stoi(place[2]) : 1;
      button.left = static_cast<std::int16_t>(std::stoi(place[0]) * kKeypadGridX);
      button.top = static_cast<std::int16_t>(std::stoi(place[1]) * kKeypadGridY);
      button.width = kKeypadGridX * span - 5;
      button.height = kKeypadFaceHeight;
    } else {
      if (parts[0] != "-") return report("tool bar and list buttons take the next place, '-'");
      button.width = label_width(lines) + 6;
      button.height = kToolbarFaceHeight;
      if (s.kind == "list" && s.next_left + button.width + 5 > kListWidth) {
        s.next_left = 0;
        s.next_top += kListRowHeight;
      }
      button.left = static_cast<std::int16_t>(s.next_left + (s.kind == "list" ? 3 : 0));
      button.top = static_cast<std::int16_t>(s.next_top + (s.kind == "list" ? 3 : 0));
      s.next_left += button.width + (s.kind == "list" ? 8 : 4);
    }
    const auto pixels = draw_label(glyphs, lines, button.width, button.height, *ink);
    if (!pixels) return report("the label does not fit its face, or has a character without glyph");
    button.pixels = *pixels;
    s.records.push_back(kp::button_record(button));
  }
  auto block = kp::make_block(s.flags, s.records, s.macro_names);
  if (!block) {
    std::cerr << source << ": the buttons do not fit one block\n";
    return 1;
  }
  // The shipped files are as a first load would leave them: converted.
  block->convert_immediate_bits();
  const auto kind = s.kind == "keypad" ? kp::BlockKind::Keypad : kp::BlockKind::Toolbar;
  if (!write(argv[3], block->file_bytes(kind))) {
    std::cerr << "bar_gen: cannot write " << argv[3] << '\n';
    return 1;
  }
  return 0;
}
