// Generates the raster font files "PKTHIN.FON", "PKTHICK.FON" and "PKGE.FON" from Terminus, a
// bitmap family drawn for terminals (xfonts-terminus, SIL Open Font License), so that every size
// shows one face. A .FON file is a resource-only 16-bit Windows executable holding one FNT
// resource per size; writing it here, rather than through a font editor, lets every code point of
// every size be chosen exactly: Windows-1252 in the text faces, the operator-information symbols
// over 0x81..0x90 in the thick face, and the graphic-escape set at its host codes in the GE face.
//
// Each size is made on its own and kept in the build tree, so a build remakes only the sizes
// whose sources changed; the files are then packed from those strikes:
//
//   fon_gen strike thin|thick|ge SYMBOLS WxH SOURCE.bdf [FALLBACK.bdf...] OUT.fnt
//     SYMBOLS: data/fonts/oia_symbols.txt for thick, ge_symbols.txt for ge, "-" for thin.
//     SOURCE: the Terminus strike the cell is made from: of the cell's own size; one column
//     narrower (a cell with one more column between the letters); or a whole fraction of it (the
//     large cells, enlarged with edge smoothing). FALLBACK: strikes for the few code points
//     Terminus lacks (APL symbols), scaled to the source's cell.
//   fon_gen pack thin|thick|ge STRIKE.fnt... OUT.FON
//
// Strikes of one height are told apart by their internal leading (and point size): the system's
// font mapper, and Wine's in particular, matches raster fonts by height first, and asking for the
// character height (cell height less internal leading) reaches each one.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Glyphs and strikes

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width x height, 1 = ink

  Bitmap() = default;
  Bitmap(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), 0) {}
  bool at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    return pixels[static_cast<std::size_t>(y * width + x)] != 0;
  }
  void set(int x, int y, bool ink = true) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pixels[static_cast<std::size_t>(y * width + x)] = ink ? 1 : 0;
  }
};

struct Strike {
  int width = 0;
  int height = 0;
  int ascent = 0;
  std::map<std::uint32_t, Bitmap> glyphs;  // by Unicode code point, already placed in the cell
};

std::optional<Strike> read_bdf(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot open " + path;
    return std::nullopt;
  }
  Strike s;
  int descent = -1;
  std::string line;
  long encoding = -1;  // of the glyph being read; -1 for glyphs without a code point
  int bbw = 0, bbh = 0, bbx = 0, bby = 0;
  int line_no = 0;
  auto bad = [&](const std::string& what) {
    error = path + ":" + std::to_string(line_no) + ": " + what;
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    ++line_no;
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "FONTBOUNDINGBOX") {
      words >> s.width >> s.height;
    } else if (key == "FONT_ASCENT") {
      words >> s.ascent;
    } else if (key == "FONT_DESCENT") {
      words >> descent;
    } else if (key == "ENCODING") {
      encoding = -1;
      words >> encoding;
    } else if (key == "BBX") {
      if (!(words >> bbw >> bbh >> bbx >> bby)) return bad("BBX needs four numbers");
    } else if (key == "BITMAP") {
      if (s.width <= 0 || s.width > 32 || s.ascent <= 0 || descent < 0)
        return bad("BITMAP before a usable FONTBOUNDINGBOX, FONT_ASCENT and FONT_DESCENT");
      s.height = s.ascent + descent;
      if (s.height > 64) return bad("cell too high");
      Bitmap g(s.width, s.height);
      const int top = s.ascent - (bby + bbh);
      for (int row = 0; row < bbh; ++row) {
        if (!std::getline(in, line)) return bad("bitmap ends early");
        ++line_no;
        for (int x = 0; x < bbw; ++x) {
          const std::size_t digit = static_cast<std::size_t>(x / 4);
          if (digit >= line.size()) break;
          const char ch = line[digit];
          const int nibble = ch >= '0' && ch <= '9'   ? ch - '0'
                             : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                             : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                                      : -1;
          if (nibble < 0) return bad("bitmap row is not hexadecimal");
          if ((nibble >> (3 - x % 4)) & 1) g.set(bbx + x, top + row);
        }
      }
      if (encoding >= 0) s.glyphs[static_cast<std::uint32_t>(encoding)] = std::move(g);
      encoding = -1;
    }
  }
  if (s.glyphs.empty()) {
    error = path + ": no glyphs";
    return std::nullopt;
  }
  return s;
}

// ---------------------------------------------------------------------------------------------
// Building glyphs at a cell size

Bitmap scaled(const Bitmap& src, int w, int h) {
  Bitmap out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.set(x, y, src.at(x * src.width / w, y * src.height / h));
  return out;
}

// Pixel doubling with edge smoothing (the Scale2x rule): a corner of a doubled pixel takes its
// neighbours' colour where two of them agree across it, so diagonals and curves step by one pixel
// of the large cell rather than by two.
Bitmap smooth2x(const Bitmap& s) {
  Bitmap o(s.width * 2, s.height * 2);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      const bool p = s.at(x, y), a = s.at(x, y - 1), b = s.at(x + 1, y), c = s.at(x - 1, y),
                 d = s.at(x, y + 1);
      o.set(2 * x, 2 * y, (c == a && c != d && a != b) ? a : p);
      o.set(2 * x + 1, 2 * y, (a == b && a != c && b != d) ? b : p);
      o.set(2 * x, 2 * y + 1, (d == c && d != b && c != a) ? c : p);
      o.set(2 * x + 1, 2 * y + 1, (b == d && b != a && d != c) ? d : p);
    }
  return o;
}

// The same for three times (the Scale3x rule).
Bitmap smooth3x(const Bitmap& s) {
  Bitmap o(s.width * 3, s.height * 3);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      const bool a = s.at(x - 1, y - 1), b = s.at(x, y - 1), c = s.at(x + 1, y - 1),
                 d = s.at(x - 1, y), e = s.at(x, y), f = s.at(x + 1, y), g = s.at(x - 1, y + 1),
                 h = s.at(x, y + 1), i = s.at(x + 1, y + 1);
      bool px[9] = {e, e, e, e, e, e, e, e, e};
      if (b != h && d != f) {
        px[0] = d == b ? d : e;
        px[1] = (d == b && e != c) || (b == f && e != a) ? b : e;
        px[2] = b == f ? f : e;
        px[3] = (d == b && e != g) || (d == h && e != a) ? d : e;
        px[5] = (b == f && e != i) || (h == f && e != c) ? f : e;
        px[6] = d == h ? d : e;
        px[7] = (d == h && e != i) || (h == f && e != g) ? h : e;
        px[8] = h == f ? f : e;
      }
      for (int k = 0; k < 9; ++k) o.set(3 * x + k % 3, 3 * y + k / 3, px[k]);
    }
  return o;
}

Bitmap enlarged(const Bitmap& g, int factor) {
  switch (factor) {
    case 1:
      return g;
    case 2:
      return smooth2x(g);
    case 3:
      return smooth3x(g);
    case 4:
      return smooth2x(smooth2x(g));
    default:
      return scaled(g, g.width * factor, g.height * factor);
  }
}

// One more column between the letters: the last column is repeated, so that what reaches the
// right edge (block elements, rules, dashes) still reaches it, and everything else gains a blank.
Bitmap widened(const Bitmap& g) {
  Bitmap o(g.width + 1, g.height);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x <= g.width; ++x) o.set(x, y, g.at(std::min(x, g.width - 1), y));
  return o;
}

// How a cell is made from its source strike.
struct CellPlan {
  int width = 0;
  int height = 0;
  int factor = 1;         // enlargement
  bool spaced = false;    // one more column than the source
  int internal_leading = 0;
};

std::optional<CellPlan> plan_cell(int w, int h, const Strike& source) {
  CellPlan p;
  p.width = w;
  p.height = h;
  if (w == source.width + 1 && h == source.height) {
    p.spaced = true;
    p.internal_leading = 1;
    return p;
  }
  if (w % source.width == 0 && h % source.height == 0 && w / source.width == h / source.height &&
      w / source.width <= 4) {
    p.factor = w / source.width;
    return p;
  }
  return std::nullopt;
}

// A glyph of the source's cell: the source's own, or else one of the fallbacks scaled to that
// cell (the strike closest in size).
std::optional<Bitmap> source_glyph(const Strike& source, const std::vector<Strike>& fallbacks,
                                   std::uint32_t cp) {
  if (auto it = source.glyphs.find(cp); it != source.glyphs.end()) return it->second;
  const Strike* best = nullptr;
  int best_score = 0;
  for (const Strike& s : fallbacks) {
    if (!s.glyphs.contains(cp)) continue;
    const int score = std::abs(source.width - s.width) * 2 + std::abs(source.height - s.height);
    if (!best || score < best_score) {
      best = &s;
      best_score = score;
    }
  }
  if (!best) return std::nullopt;
  return scaled(best->glyphs.at(cp), source.width, source.height);
}

Bitmap to_cell(const Bitmap& g, const CellPlan& plan) {
  return plan.spaced ? widened(g) : enlarged(g, plan.factor);
}

// The stroke of the face at this cell: as thick as the source's own light vertical line.
int stroke_width(const Strike& source, const CellPlan& plan) {
  int n = 0;
  if (auto it = source.glyphs.find(0x2502); it != source.glyphs.end()) {
    for (int x = 0; x < source.width; ++x) n += it->second.at(x, source.height / 2) ? 1 : 0;
  }
  return std::max(1, n) * plan.factor;
}

// Light box drawing from the cell centre to the edges named, drawn at the cell's own size so
// that the lines join across cells, in the stroke of the face.
std::optional<Bitmap> box_drawing(std::uint32_t cp, int w, int h, int stroke) {
  struct Arms {
    std::uint32_t cp;
    bool left, right, up, down;
  };
  static constexpr std::array<Arms, 11> kBoxes = {{
      {0x2500, true, true, false, false},
      {0x2502, false, false, true, true},
      {0x250C, false, true, false, true},
      {0x2510, true, false, false, true},
      {0x2514, false, true, true, false},
      {0x2518, true, false, true, false},
      {0x251C, false, true, true, true},
      {0x2524, true, false, true, true},
      {0x252C, true, true, false, true},
      {0x2534, true, true, true, false},
      {0x253C, true, true, true, true},
  }};
  for (const Arms& a : kBoxes) {
    if (a.cp != cp) continue;
    Bitmap g(w, h);
    const int t = std::min({stroke, w, h});
    const int cx = (w - t) / 2;  // the line's first column and row
    const int cy = (h - t) / 2;
    for (int k = 0; k < t; ++k) {
      if (a.left || a.right) {
        for (int x = a.left ? 0 : cx; x <= (a.right ? w - 1 : cx + t - 1); ++x) g.set(x, cy + k);
      }
      if (a.up || a.down) {
        for (int y = a.up ? 0 : cy; y <= (a.down ? h - 1 : cy + t - 1); ++y) g.set(cx + k, y);
      }
    }
    return g;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Code point tables

// Windows-1252 0x80..0x9F; 0 marks the five undefined codes. The rest is Latin-1.
constexpr std::array<std::uint16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::uint32_t cp1252_to_unicode(int c) {
  if (c >= 0x80 && c < 0xA0) return kCp1252High[static_cast<std::size_t>(c - 0x80)];
  return static_cast<std::uint32_t>(c);
}

struct Symbol {
  std::uint32_t cp = 0;
  bool inverse = false;
  bool underline = false;
};

// SYMBOLS file: "CODE U+XXXX[/inverse|/underline] ..." per line, "#" starts a comment.
bool read_symbols(const std::string& path, std::map<int, std::vector<Symbol>>& table,
                  std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string code_text;
    if (!(words >> code_text)) continue;
    const auto where = path + ":" + std::to_string(line_no) + ": ";
    std::size_t used = 0;
    int code = -1;
    try {
      code = std::stoi(code_text, &used, 0);
    } catch (const std::exception&) {
    }
    if (used != code_text.size() || code < 0x20 || code > 0xFF) {
      error = where + "code must be 0x20..0xFF";
      return false;
    }
    if (table.contains(code)) {
      error = where + "code listed twice";
      return false;
    }
    std::string word;
    while (words >> word) {
      Symbol s;
      const auto slash = word.find('/');
      const std::string cp_text = word.substr(0, slash);
      const std::string mod = slash == std::string::npos ? "" : word.substr(slash + 1);
      if (cp_text.size() < 3 || cp_text.compare(0, 2, "U+") != 0 ||
          cp_text.find_first_not_of("0123456789ABCDEFabcdef", 2) != std::string::npos ||
          cp_text.size() > 8) {
        error = where + "expected U+XXXX, found " + word;
        return false;
      }
      s.cp = static_cast<std::uint32_t>(std::stoul(cp_text.substr(2), nullptr, 16));
      if (mod == "inverse") {
        s.inverse = true;
      } else if (mod == "underline") {
        s.underline = true;
      } else if (!mod.empty()) {
        error = where + "unknown modifier /" + mod;
        return false;
      }
      table[code].push_back(s);
    }
    if (table[code].empty()) {
      error = where + "no character given";
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// The operator-information symbols, drawn at each cell size

enum class Shape {
  Letter,       // a character of the face itself
  Face,         // a round face with eyes and a mouth
  ClockLeft,    // the left and right halves of a clock face two cells wide
  ClockRight,
  Cross,        // an X over the cell
  BarArrowLeft,  // an arrow against a bar
  BarArrowRight,
  Chevrons,     // two angles pointing right
  HollowArrow,  // an outlined arrow pointing up
  Arrow,        // a plain arrow pointing up
  House,
  Lozenge,
};

struct OiaSymbol {
  Shape shape = Shape::Letter;
  bool inverse = false;  // light on a solid block
  int letter = 0;
};

// SYMBOLS file of the thick face: "CODE [inverse] SHAPE [U+XXXX]" per line, "#" starts a
// comment.
bool read_oia_symbols(const std::string& path, std::map<int, OiaSymbol>& table,
                      std::string& error) {
  static const std::map<std::string, Shape> kShapes = {
      {"letter", Shape::Letter},          {"face", Shape::Face},
      {"clock-left", Shape::ClockLeft},   {"clock-right", Shape::ClockRight},
      {"cross", Shape::Cross},            {"bar-arrow-left", Shape::BarArrowLeft},
      {"bar-arrow-right", Shape::BarArrowRight}, {"chevrons", Shape::Chevrons},
      {"hollow-arrow", Shape::HollowArrow},      {"arrow", Shape::Arrow},
      {"house", Shape::House},            {"lozenge", Shape::Lozenge},
  };
  std::ifstream in(path);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string code_text;
    if (!(words >> code_text)) continue;
    const auto where = path + ":" + std::to_string(line_no) + ": ";
    std::size_t used = 0;
    int code = -1;
    try {
      code = std::stoi(code_text, &used, 0);
    } catch (const std::exception&) {
    }
    if (used != code_text.size() || code < 0x20 || code > 0xFF || table.contains(code)) {
      error = where + "code must be 0x20..0xFF and listed once";
      return false;
    }
    OiaSymbol s;
    std::string word;
    words >> word;
    if (word == "inverse") {
      s.inverse = true;
      words >> word;
    }
    const auto shape = kShapes.find(word);
    if (shape == kShapes.end()) {
      error = where + "unknown shape " + word;
      return false;
    }
    s.shape = shape->second;
    if (s.shape == Shape::Letter) {
      std::string letter;
      words >> letter;
      unsigned long cp = 0;
      if (letter.size() == 6 && letter.compare(0, 2, "U+") == 0 &&
          letter.find_first_not_of("0123456789ABCDEFabcdef", 2) == std::string::npos) {
        cp = std::stoul(letter.substr(2), nullptr, 16);
      }
      if (cp <= 0x20 || cp >= 0x7F) {
        error = where + "a letter is given as U+XXXX, a printable ASCII character";
        return false;
      }
      s.letter = static_cast<int>(cp);
    }
    table[code] = s;
  }
  return true;
}

// Draws with a square pen of the face's stroke, inside the symbol's rows.
class Pen {
 public:
  Pen(Bitmap& g, int stroke) : g_(g), t_(stroke) {}
  void dot(int x, int y) {
    for (int dy = 0; dy < t_; ++dy)
      for (int dx = 0; dx < t_; ++dx) g_.set(x - (t_ - 1) / 2 + dx, y - (t_ - 1) / 2 + dy);
  }
  void line(int x0, int y0, int x1, int y1) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      dot(x0, y0);
      if (x0 == x1 && y0 == y1) return;
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
  }
  // An elliptic ring of the pen's width centred at (cx, cy) (half pixels allowed).
  void ring(double cx, double cy, double rx, double ry) {
    for (int y = 0; y < g_.height; ++y)
      for (int x = 0; x < g_.width; ++x) {
        const auto inside = [&](double a, double b) {
          if (a <= 0 || b <= 0) return false;
          const double u = (x - cx) / a, v = (y - cy) / b;
          return u * u + v * v <= 1.0;
        };
        if (inside(rx + 0.5, ry + 0.5) && !inside(rx + 0.5 - t_, ry + 0.5 - t_)) g_.set(x, y);
      }
  }

 private:
  Bitmap& g_;
  int t_;
};

void mirror_into(Bitmap& g) {
  const Bitmap copy = g;
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      if (copy.at(x, y)) g.set(g.width - 1 - x, y);
}

Bitmap mirrored(const Bitmap& g) {
  Bitmap o(g.width, g.height);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) o.set(g.width - 1 - x, y, g.at(x, y));
  return o;
}

// The rows a symbol keeps to: a margin above and below, so that a solid block stays inside the
// status line's frame and reads as a block of its own row.
int symbol_margin(int h) { return std::max(1, h / 12); }

Bitmap draw_shape(Shape shape, int w, int h, int stroke) {
  const int m = symbol_margin(h);
  // Thin enough that an outline keeps its inside at the narrow cells.
  const int t = std::max(1, std::min(stroke, (w + 2) / 8));
  // The pen's centre stays far enough inside that the stroke is whole.
  const int left = (t - 1) / 2, right = w - 1 - t / 2;
  const int top = m + (t - 1) / 2, bottom = h - 1 - m - t / 2;
  const int cy = (top + bottom) / 2;
  const int cx = (w - 1) / 2;  // the left half's last column; the right half is its mirror
  Bitmap g(w, h);
  Pen pen(g, t);
  switch (shape) {
    case Shape::Letter:
      break;
    case Shape::Face: {
      const double rx = (w - 1) / 2.0;
      const double ry = std::min((bottom - top) / 2.0 + (t - 1) / 2.0, rx * 1.3);
      const double mid = (top + bottom) / 2.0;
      const int eye_y = static_cast<int>(mid - ry * 0.3);
      const int mouth_y = static_cast<int>(mid + ry * 0.4 + 0.5);
      if (w < 8) {
        // Too narrow for an outline with eyes inside: a solid face with the eyes and the smile
        // cut out of it.
        Pen(g, 1).ring(rx, mid, rx, ry);
        for (int y = 0; y < h; ++y) {
          int first = -1, last = -1;
          for (int x = 0; x < w; ++x)
            if (g.at(x, y)) {
              if (first < 0) first = x;
              last = x;
            }
          for (int x = first; first >= 0 && x <= last; ++x) g.set(x, y);
        }
        g.set(cx - 1, eye_y, false);
        g.set(cx - 1, mouth_y - 1, false);
        g.set(cx, mouth_y, false);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x <= cx; ++x) g.set(w - 1 - x, y, g.at(x, y));
        break;
      }
      Pen thin(g, std::max(1, t - 1));
      thin.ring(rx, mid, rx, ry);
      const int eye_x = std::max(cx - std::max(1, w / 5), t);
      thin.dot(eye_x, eye_y);
      thin.line(eye_x, mouth_y - (h >= 16 ? 1 : 0), cx, mouth_y);
      mirror_into(g);
      break;
    }
    case Shape::ClockLeft:
    case Shape::ClockRight: {
      Bitmap both(2 * w, h);
      Pen p2(both, t);
      const double rx = w - 1.0;
      const double ry = std::min((bottom - top) / 2.0 + (t - 1) / 2.0, rx);
      const double mid = (top + bottom) / 2.0;
      p2.ring(w - 0.5, mid, rx, ry);
      // The hour hand points up, in the left half; the minute hand right, in the right half.
      const int hub = static_cast<int>(mid);
      for (int y = static_cast<int>(mid - ry * 0.65); y <= hub; ++y)
        for (int k = 0; k < t; ++k) both.set(w - 1 - k, y);
      for (int x = w; x <= static_cast<int>(w - 0.5 + rx * 0.65); ++x)
        for (int k = 0; k < t; ++k) both.set(x, hub - k);
      const int from = shape == Shape::ClockLeft ? 0 : w;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) g.set(x, y, both.at(from + x, y));
      break;
    }
    case Shape::Cross: {
      const int side = std::min(right - left, bottom - top);
      const int x0 = (w - 1 - side) / 2, y0 = cy - side / 2;
      pen.line(x0, y0, x0 + side, y0 + side);
      pen.line(x0 + side, y0, x0, y0 + side);
      mirror_into(g);
      break;
    }
    case Shape::BarArrowLeft:
    case Shape::BarArrowRight: {
      const int a = std::max(1, std::min((bottom - top) / 2, (right - left) / 2));
      pen.line(left, cy - a, left, cy + a);
      pen.line(left + t, cy, right, cy);
      pen.line(left + t, cy, left + t + a, cy - a);
      pen.line(left + t, cy, left + t + a, cy + a);
      if (shape == Shape::BarArrowRight) g = mirrored(g);
      break;
    }
    case Shape::Chevrons: {
      const int half = w / 2;
      const int a = std::max(1, std::min(half - t, (bottom - top) / 2));
      for (int x : {left, left + half}) {
        pen.line(x, cy - a, x + a, cy);
        pen.line(x + a, cy, x, cy + a);
      }
      break;
    }
    case Shape::HollowArrow: {
      const int head = top + std::max(1, cx - left);
      const int stem = left + std::max(1, (cx - left + 1) / 2);
      pen.line(cx, top, left, head);
      pen.line(left, head, stem, head);
      pen.line(stem, head, stem, bottom);
      pen.line(stem, bottom, cx, bottom);
      mirror_into(g);
      break;
    }
    case Shape::Arrow: {
      const int a = std::max(1, std::min(cx - left, (bottom - top) / 3));
      pen.line(cx, top, cx, bottom);
      pen.line(cx, top, cx - a, top + a);
      mirror_into(g);
      break;
    }
    case Shape::House: {
      const int eaves = top + std::max(1, cx - left);
      pen.line(cx, top, left, eaves);
      pen.line(left, eaves, left, bottom);
      pen.line(left, bottom, cx, bottom);
      mirror_into(g);
      break;
    }
    case Shape::Lozenge:
      pen.line(cx, top, left, cy);
      pen.line(left, cy, cx, bottom);
      mirror_into(g);
      break;
  }
  return g;
}

// An inverse symbol is a solid block over the symbol's rows with the shape cut out of it.
Bitmap inverted(const Bitmap& shape) {
  Bitmap o(shape.width, shape.height);
  const int m = symbol_margin(shape.height);
  for (int y = m; y < shape.height - m; ++y)
    for (int x = 0; x < shape.width; ++x) o.set(x, y, !shape.at(x, y));
  return o;
}

Bitmap oia_glyph(const OiaSymbol& s, int w, int h, int stroke, const Bitmap& letter) {
  const Bitmap shape = s.shape == Shape::Letter ? letter : draw_shape(s.shape, w, h, stroke);
  return s.inverse ? inverted(shape) : shape;
}

// ---------------------------------------------------------------------------------------------
// The file format

constexpr int kFirstChar = 0x20;
constexpr int kLastChar = 0xFF;
constexpr int kCharCount = kLastChar - kFirstChar + 1;
constexpr std::size_t kFntHeaderSize = 118;   // version 2.0
constexpr std::size_t kFnt3HeaderSize = 148;  // version 3.0
constexpr std::size_t kFontDirEntrySize = 113;

class Bytes {
 public:
  void u8(int v) { data_.push_back(static_cast<std::uint8_t>(v)); }
  void u16(std::size_t v) {
    u8(static_cast<int>(v & 0xFF));
    u8(static_cast<int>((v >> 8) & 0xFF));
  }
  void u32(std::size_t v) {
    u16(v & 0xFFFF);
    u16((v >> 16) & 0xFFFF);
  }
  void text(const std::string& s, std::size_t fixed = 0) {
    for (char c : s) u8(static_cast<unsigned char>(c));
    for (std::size_t i = s.size(); i < fixed; ++i) u8(0);
  }
  void pad_to(std::size_t alignment) {
    while (data_.size() % alignment != 0) u8(0);
  }
  void put16(std::size_t at, std::size_t v) {
    data_[at] = static_cast<std::uint8_t>(v & 0xFF);
    data_[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  }
  void put32(std::size_t at, std::size_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, (v >> 16) & 0xFFFF);
  }
  void append(const Bytes& b) { data_.insert(data_.end(), b.data_.begin(), b.data_.end()); }
  std::size_t size() const { return data_.size(); }
  const std::vector<std::uint8_t>& data() const { return data_; }

 private:
  std::vector<std::uint8_t> data_;
};

// One FNT resource, fixed pitch, glyphs stored column byte by column byte. Version 2.0 keeps the
// glyph offsets in 16 bits; a strike larger than that is written as version 3.0, whose offsets
// are 32 bits (the large cells).
struct FntInfo {
  std::string face;
  int weight = 400;
  int width = 0;
  int height = 0;
  int ascent = 0;
  int internal_leading = 0;
};

// Points at 96 dpi, one less for each further strike of the same height: the font table tells
// strikes apart by their nominal size as well.
int nominal_points(int height, int internal_leading) {
  return std::max(1, (height * 72 + 48) / 96 - internal_leading);
}

Bytes fnt_resource(const FntInfo& f, const std::array<Bitmap, kCharCount>& glyphs) {
  const int w = f.width;
  const int h = f.height;
  const int columns = (w + 7) / 8;
  const std::size_t glyph_bytes = static_cast<std::size_t>(columns * h);
  const std::size_t bits_size = glyph_bytes * (kCharCount + 1);
  const bool v3 = kFntHeaderSize + (kCharCount + 1) * 4 + bits_size + f.face.size() + 1 > 0xFFFF;
  const std::size_t header = v3 ? kFnt3HeaderSize : kFntHeaderSize;
  const std::size_t entry = v3 ? 6 : 4;
  const std::size_t bits_offset = header + (kCharCount + 1) * entry;
  // The sentinel entry after the last character points at one more (blank) glyph.
  const std::size_t face_offset = bits_offset + bits_size;
  const std::size_t total = face_offset + f.face.size() + 1;

  Bytes b;
  b.u16(v3 ? 0x0300 : 0x0200);
  b.u32(total);
  b.text("Terminus Font glyphs, SIL Open Font License 1.1", 60);
  b.u16(0);  // raster
  b.u16(static_cast<std::size_t>(nominal_points(h, f.internal_leading)));
  b.u16(96);
  b.u16(96);
  b.u16(static_cast<std::size_t>(f.ascent));
  b.u16(static_cast<std::size_t>(f.internal_leading));
  b.u16(0);  // external leading
  b.u8(0);   // italic
  b.u8(0);   // underline
  b.u8(0);   // strike out
  b.u16(static_cast<std::size_t>(f.weight));
  b.u8(0);  // ANSI character set: text goes through Windows-1252 unchanged
  b.u16(static_cast<std::size_t>(w));
  b.u16(static_cast<std::size_t>(h));
  b.u8(0x30);  // FF_MODERN; the low bit clear means fixed pitch
  b.u16(static_cast<std::size_t>(w));
  b.u16(static_cast<std::size_t>(w));
  b.u8(kFirstChar);
  b.u8(kLastChar);
  b.u8(0);  // default character: the blank
  b.u8(0);  // break character: the blank
  b.u16(static_cast<std::size_t>(columns * (kCharCount + 1)));
  b.u32(0);  // device name
  b.u32(face_offset);
  b.u32(0);  // bits pointer, filled in by the loader
  b.u32(bits_offset);
  b.u8(0);
  if (v3) {
    b.u32(1);  // DFF_FIXED
    b.u16(0);  // A, B and C spaces
    b.u16(0);
    b.u16(0);
    b.u32(0);  // colour table
    b.text("", 16);  // reserved
  }
  for (std::size_t i = 0; i <= kCharCount; ++i) {
    b.u16(static_cast<std::size_t>(w));
    if (v3) {
      b.u32(bits_offset + i * glyph_bytes);
    } else {
      b.u16(bits_offset + i * glyph_bytes);
    }
  }
  const Bitmap blank(w, h);
  for (std::size_t i = 0; i <= kCharCount; ++i) {
    const Bitmap& g = i < kCharCount ? glyphs[i] : blank;
    for (int col = 0; col < columns; ++col)
      for (int y = 0; y < h; ++y) {
        int byte = 0;
        for (int bit = 0; bit < 8; ++bit)
          if (g.at(col * 8 + bit, y)) byte |= 0x80 >> bit;
        b.u8(byte);
      }
  }
  b.text(f.face);
  b.u8(0);
  return b;
}

// A resource-only NE executable: MZ stub, NE header, resource table (one FONTDIR, the FONTs),
// name tables, then the resources on 16-byte boundaries.
Bytes fon_file(const std::string& module, const std::string& face,
               const std::vector<Bytes>& fonts) {
  constexpr std::size_t kNeOffset = 0x40;
  // Offsets and lengths are 16-bit counts of alignment units: the unit grows with the file.
  std::size_t total = 0x400;
  for (const Bytes& f : fonts) total += f.size() + kFontDirEntrySize + 32;
  std::size_t align_shift = 4;
  while ((total >> align_shift) > 0xFFFF) ++align_shift;

  Bytes dir;
  dir.u16(fonts.size());
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    dir.u16(i + 1);
    for (std::size_t k = 0; k < kFontDirEntrySize; ++k) dir.u8(fonts[i].data()[k]);
    dir.u8(0);  // device name
    dir.text(face);
    dir.u8(0);
  }

  Bytes ne_tables;  // from the resource table on, offsets relative to the NE header
  const std::size_t rsrc = 0x40;
  ne_tables.u16(align_shift);
  std::vector<std::size_t> slots;  // where each resource's offset/length words go
  auto type_block = [&](int type, std::size_t count) {
    ne_tables.u16(0x8000u | static_cast<unsigned>(type));
    ne_tables.u16(count);
    ne_tables.u32(0);
    for (std::size_t i = 0; i < count; ++i) {
      slots.push_back(ne_tables.size());
      ne_tables.u16(0);
      ne_tables.u16(0);
      ne_tables.u16(0x0C50);  // moveable, pure, preload-discardable
      ne_tables.u16(0x8000u | (i + 1));
      ne_tables.u32(0);
    }
  };
  type_block(7, 1);  // RT_FONTDIR
  type_block(8, fonts.size());  // RT_FONT
  ne_tables.u16(0);
  ne_tables.u8(0);  // no resource names
  const std::size_t restab = rsrc + ne_tables.size();
  ne_tables.u8(static_cast<int>(module.size()));
  ne_tables.text(module);
  ne_tables.u16(0);
  ne_tables.u8(0);
  const std::size_t modtab = rsrc + ne_tables.size();
  const std::size_t imptab = modtab;
  ne_tables.u8(0);
  const std::size_t enttab = rsrc + ne_tables.size();
  ne_tables.u16(0);
  const std::size_t nrestab_rel = rsrc + ne_tables.size();
  const std::string description = "FONTRES 100,96,96 : " + face;
  ne_tables.u8(static_cast<int>(description.size()));
  ne_tables.text(description);
  ne_tables.u16(0);
  ne_tables.u8(0);
  const std::size_t nrestab_size = rsrc + ne_tables.size() - nrestab_rel;

  Bytes out;
  out.text("MZ");
  out.u16(0x40);  // bytes in the last page
  out.u16(1);     // pages
  out.u16(0);     // relocations
  out.u16(4);     // header paragraphs
  out.text("", 0x18 - out.size());
  out.u16(0x40);  // relocation table offset
  out.text("", 0x3C - out.size());
  out.u32(kNeOffset);

  out.text("NE");
  out.u8(5);
  out.u8(10);
  out.u16(enttab);
  out.u16(2);
  out.u32(0);       // CRC
  out.u16(0x8300);  // library module for the Windows API
  out.u16(0);       // automatic data segment
  out.u16(0);       // heap
  out.u16(0);       // stack
  out.u32(0);       // CS:IP
  out.u32(0);       // SS:SP
  out.u16(0);       // segments
  out.u16(0);       // module references
  out.u16(nrestab_size);
  out.u16(rsrc);  // segment table: empty, at the resource table
  out.u16(rsrc);
  out.u16(restab);
  out.u16(modtab);
  out.u16(imptab);
  out.u32(kNeOffset + nrestab_rel);
  out.u16(0);  // movable entries
  out.u16(align_shift);
  out.u16(0);  // resource segments
  out.u8(2);   // Windows
  out.u8(0);
  out.u16(0);
  out.u16(0);
  out.u16(0);
  out.u16(0x0300);  // expected Windows version
  const std::size_t tables_at = out.size();
  out.append(ne_tables);
  out.pad_to(std::size_t{1} << align_shift);

  std::vector<const Bytes*> resources = {&dir};
  for (const Bytes& f : fonts) resources.push_back(&f);
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const std::size_t at = out.size();
    out.append(*resources[i]);
    out.pad_to(std::size_t{1} << align_shift);
    const std::size_t slot = tables_at + slots[i];
    out.put16(slot, at >> align_shift);
    out.put16(slot + 2, (out.size() - at) >> align_shift);
  }
  return out;
}


enum class Style { Thin, Thick, Graphic };

struct FaceInfo {
  const char* module;
  const char* face;
  int weight;
};

FaceInfo face_info(Style s) {
  switch (s) {
    case Style::Thin:
      return {"PKTHIN", "Pelko Thin Fonts", 400};
    case Style::Thick:
      return {"PKTHICK", "Pelko Thick Fonts", 700};
    case Style::Graphic:
      break;
  }
  return {"PKGE", "Pelko GE Fonts", 400};
}

std::optional<Style> parse_style(const std::string& name) {
  if (name == "thin") return Style::Thin;
  if (name == "thick") return Style::Thick;
  if (name == "ge") return Style::Graphic;
  return std::nullopt;
}

bool write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data().data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "fon_gen: cannot write " << path << '\n';
    return false;
  }
  return true;
}

// The glyphs of one cell size.
std::array<Bitmap, kCharCount> strike_glyphs(Style style, const Strike& source,
                                             const std::vector<Strike>& fallbacks,
                                             const CellPlan& plan,
                                             const std::map<int, std::vector<Symbol>>& ge,
                                             const std::map<int, OiaSymbol>& oia) {
  const int w = plan.width;
  const int h = plan.height;
  const int stroke = stroke_width(source, plan);
  std::array<Bitmap, kCharCount> glyphs;
  const auto text_glyph = [&](std::uint32_t cp) -> std::optional<Bitmap> {
    if (auto g = source_glyph(source, fallbacks, cp)) return to_cell(*g, plan);
    return std::nullopt;
  };
  for (int c = kFirstChar; c <= kLastChar; ++c) {
    Bitmap& g = glyphs[static_cast<std::size_t>(c - kFirstChar)];
    g = Bitmap(w, h);
    if (style == Style::Graphic) {
      const auto it = ge.find(c);
      if (it == ge.end()) continue;
      for (const Symbol& s : it->second) {
        std::optional<Bitmap> found = box_drawing(s.cp, w, h, stroke);
        if (!found) found = text_glyph(s.cp);
        if (!found) continue;
        if (s.underline) {
          for (int k = 0; k < std::max(1, stroke); ++k)
            for (int x = 0; x < w; ++x) found->set(x, h - 1 - k);
        }
        if (s.inverse) {
          for (auto& p : found->pixels) p = p ? 0 : 1;
        }
        g = *found;
        break;
      }
      continue;
    }
    const std::uint32_t cp = cp1252_to_unicode(c);
    if (cp == 0) continue;
    if (auto text = text_glyph(cp)) g = *text;
  }
  if (style == Style::Thick) {
    // After the text, which the lettered symbols cut out of their blocks.
    for (const auto& [code, symbol] : oia) {
      const Bitmap letter = symbol.letter != 0
                                ? glyphs[static_cast<std::size_t>(symbol.letter - kFirstChar)]
                                : Bitmap(w, h);
      glyphs[static_cast<std::size_t>(code - kFirstChar)] =
          oia_glyph(symbol, w, h, stroke, letter);
    }
  }
  return glyphs;
}

std::optional<CellPlan> parse_cell(const std::string& text, const Strike& source) {
  const auto x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  int w = 0, h = 0;
  try {
    w = std::stoi(text.substr(0, x));
    h = std::stoi(text.substr(x + 1));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (w <= 0 || w > 64 || h <= 0 || h > 128) return std::nullopt;
  return plan_cell(w, h, source);
}

int make_strike(int argc, char** argv) {
  // strike STYLE SYMBOLS WxH SOURCE [FALLBACK...] OUT
  if (argc < 7) {
    std::cerr << "usage: fon_gen strike thin|thick|ge SYMBOLS WxH SOURCE.bdf [FALLBACK.bdf...] "
                 "OUT.fnt\n";
    return 2;
  }
  const auto style = parse_style(argv[2]);
  if (!style) {
    std::cerr << "fon_gen: unknown style " << argv[2] << '\n';
    return 2;
  }
  std::string error;
  std::map<int, std::vector<Symbol>> ge;
  std::map<int, OiaSymbol> oia;
  const std::string symbols = argv[3];
  if (symbols != "-") {
    const bool read = *style == Style::Thick ? read_oia_symbols(symbols, oia, error)
                                              : read_symbols(symbols, ge, error);
    if (!read) {
      std::cerr << "fon_gen: " << error << '\n';
      return 1;
    }
  }
  std::vector<Strike> strikes;
  for (int i = 5; i < argc - 1; ++i) {
    auto s = read_bdf(argv[i], error);
    if (!s) {
      std::cerr << "fon_gen: " << error << '\n';
      return 1;
    }
    strikes.push_back(std::move(*s));
  }
  const Strike source = strikes.front();
  const std::vector<Strike> fallbacks(strikes.begin() + 1, strikes.end());
  const auto plan = parse_cell(argv[4], source);
  if (!plan) {
    std::cerr << "fon_gen: a " << argv[4] << " cell cannot be made from the " << source.width
              << "x" << source.height << " strike\n";
    return 1;
  }
  const FaceInfo info = face_info(*style);
  FntInfo f;
  f.face = info.face;
  f.weight = info.weight;
  f.width = plan->width;
  f.height = plan->height;
  f.ascent = source.ascent * plan->factor;
  f.internal_leading = plan->internal_leading;
  return write_file(argv[argc - 1],
                    fnt_resource(f, strike_glyphs(*style, source, fallbacks, *plan, ge, oia)))
             ? 0
             : 1;
}

int pack(int argc, char** argv) {
  // pack STYLE STRIKE... OUT
  if (argc < 5) {
    std::cerr << "usage: fon_gen pack thin|thick|ge STRIKE.fnt... OUT.FON\n";
    return 2;
  }
  const auto style = parse_style(argv[2]);
  if (!style) {
    std::cerr << "fon_gen: unknown style " << argv[2] << '\n';
    return 2;
  }
  std::vector<Bytes> fonts;
  for (int i = 3; i < argc - 1; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::vector<char> data{std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>()};
    if (!in.is_open() || data.size() < kFntHeaderSize) {
      std::cerr << "fon_gen: cannot read the strike " << argv[i] << '\n';
      return 1;
    }
    Bytes b;
    for (char c : data) b.u8(static_cast<unsigned char>(c));
    fonts.push_back(std::move(b));
  }
  const FaceInfo info = face_info(*style);
  return write_file(argv[argc - 1], fon_file(info.module, info.face, fonts)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "strike") return make_strike(argc, argv);
  if (mode == "pack") return pack(argc, argv);
  std::cerr << "usage: fon_gen strike|pack ...\n";
  return 2;
}
