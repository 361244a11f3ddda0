// Generates the raster font files "PKTHIN.FON", "PKTHICK.FON" and "PKGE.FON" from the public
// domain X11 fixed fonts (BDF, one per cell size). A .FON file is a resource-only 16-bit Windows
// executable holding one FNT resource per size; writing it here, rather than through a font
// editor, lets every code point of every size be chosen exactly: Windows-1252 in the text faces,
// the operator-information symbols over 0x81..0x90 in the thick face, and the graphic-escape set
// at its host codes in the GE face.
//
// usage: fon_gen thin|thick|ge SYMBOLS BDF... OUTPUT
//   SYMBOLS: data/fonts/oia_symbols.txt for thick, ge_symbols.txt for ge, "-" for thin.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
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

Bitmap scaled(const Bitmap& src, int w, int h) {
  Bitmap out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.set(x, y, src.at(x * src.width / w, y * src.height / h));
  return out;
}

// The glyph of a code point for a cell size: from the strike of that size, or else scaled from
// the strike whose cell divides it exactly, or else from the strike closest in size. The largest
// X11 sizes carry only Latin-1, so the rest of their repertoire comes from a smaller strike.
std::optional<Bitmap> find_glyph(const std::vector<Strike>& strikes, std::size_t target,
                                 std::uint32_t cp) {
  const Strike& t = strikes[target];
  if (auto it = t.glyphs.find(cp); it != t.glyphs.end()) return it->second;
  const Strike* best = nullptr;
  int best_score = 0;
  for (const Strike& s : strikes) {
    if (!s.glyphs.contains(cp)) continue;
    const bool exact = t.width % s.width == 0 && t.height % s.height == 0;
    const int score = (exact ? 0 : 1000) + std::abs(t.width - s.width) * 2 +
                      std::abs(t.height - s.height);
    if (!best || score < best_score) {
      best = &s;
      best_score = score;
    }
  }
  if (!best) return std::nullopt;
  return scaled(best->glyphs.at(cp), t.width, t.height);
}

// Light box drawing from the cell centre to the edges named, so that the lines join across cells
// whatever the cell size.
std::optional<Bitmap> box_drawing(std::uint32_t cp, int w, int h) {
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
    const int cx = (w - 1) / 2;
    const int cy = (h - 1) / 2;
    for (int x = a.left ? 0 : cx; x <= (a.right ? w - 1 : cx); ++x) g.set(x, cy);
    for (int y = a.up ? 0 : cy; y <= (a.down ? h - 1 : cy); ++y) g.set(cx, y);
    if (!a.left && !a.right) g.set(cx, cy, a.up || a.down);
    return g;
  }
  return std::nullopt;
}

// Thick is thin smeared one pixel to the right, as a terminal's bold has always been, kept inside
// the cell.
Bitmap emboldened(const Bitmap& g) {
  Bitmap out = g;
  for (int y = 0; y < g.height; ++y)
    for (int x = 1; x < g.width; ++x)
      if (g.at(x - 1, y)) out.set(x, y);
  return out;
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
// The file format

constexpr int kFirstChar = 0x20;
constexpr int kLastChar = 0xFF;
constexpr int kCharCount = kLastChar - kFirstChar + 1;
constexpr std::size_t kFntHeaderSize = 118;  // version 2.0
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

// One FNT resource (version 2.0: fixed pitch, glyphs stored column byte by column byte).
Bytes fnt_resource(const std::string& face, int weight, int w, int h, int ascent,
                   const std::array<Bitmap, kCharCount>& glyphs) {
  const int columns = (w + 7) / 8;
  const std::size_t glyph_bytes = static_cast<std::size_t>(columns * h);
  const std::size_t table_size = (kCharCount + 1) * 4;
  const std::size_t bits_offset = kFntHeaderSize + table_size;
  // The sentinel entry after the last character points at one more (blank) glyph.
  const std::size_t face_offset = bits_offset + glyph_bytes * (kCharCount + 1);
  const std::size_t total = face_offset + face.size() + 1;

  Bytes b;
  b.u16(0x0200);
  b.u32(total);
  b.text("Glyphs from the public domain X11 fixed fonts", 60);
  b.u16(0);                                  // raster
  b.u16(static_cast<std::size_t>((h * 72 + 48) / 96));  // points at 96 dpi
  b.u16(96);
  b.u16(96);
  b.u16(static_cast<std::size_t>(ascent));
  b.u16(0);  // internal leading
  b.u16(0);  // external leading
  b.u8(0);   // italic
  b.u8(0);   // underline
  b.u8(0);   // strike out
  b.u16(static_cast<std::size_t>(weight));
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
  for (std::size_t i = 0; i <= kCharCount; ++i) {
    b.u16(static_cast<std::size_t>(w));
    b.u16(bits_offset + i * glyph_bytes);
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
  b.text(face);
  b.u8(0);
  return b;
}

// A resource-only NE executable: MZ stub, NE header, resource table (one FONTDIR, the FONTs),
// name tables, then the resources on 16-byte boundaries.
Bytes fon_file(const std::string& module, const std::string& face,
               const std::vector<Bytes>& fonts) {
  constexpr std::size_t kNeOffset = 0x40;
  constexpr int kAlignShift = 4;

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
  ne_tables.u16(kAlignShift);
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
  out.u16(kAlignShift);
  out.u16(0);  // resource segments
  out.u8(2);   // Windows
  out.u8(0);
  out.u16(0);
  out.u16(0);
  out.u16(0);
  out.u16(0x0300);  // expected Windows version
  const std::size_t tables_at = out.size();
  out.append(ne_tables);
  out.pad_to(std::size_t{1} << kAlignShift);

  std::vector<const Bytes*> resources = {&dir};
  for (const Bytes& f : fonts) resources.push_back(&f);
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const std::size_t at = out.size();
    out.append(*resources[i]);
    out.pad_to(std::size_t{1} << kAlignShift);
    const std::size_t slot = tables_at + slots[i];
    out.put16(slot, at >> kAlignShift);
    out.put16(slot + 2, (out.size() - at) >> kAlignShift);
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

// Thick symbols are emboldened before an inversion, so that the light strokes cut out of a solid
// cell are as wide as the dark strokes elsewhere.
std::optional<Bitmap> symbol_glyph(const std::vector<Strike>& strikes, std::size_t target,
                                   const std::vector<Symbol>& candidates, bool bold) {
  const Strike& t = strikes[target];
  for (const Symbol& s : candidates) {
    std::optional<Bitmap> g = box_drawing(s.cp, t.width, t.height);
    if (!g) g = find_glyph(strikes, target, s.cp);
    if (!g) continue;
    if (s.underline) {
      for (int x = 0; x < t.width; ++x) g->set(x, t.height - 1);
    }
    if (bold) g = emboldened(*g);
    if (s.inverse) {
      for (auto& p : g->pixels) p = p ? 0 : 1;
    }
    return g;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: fon_gen thin|thick|ge SYMBOLS BDF... OUTPUT\n";
    return 2;
  }
  const std::string style_name = argv[1];
  Style style;
  if (style_name == "thin") {
    style = Style::Thin;
  } else if (style_name == "thick") {
    style = Style::Thick;
  } else if (style_name == "ge") {
    style = Style::Graphic;
  } else {
    std::cerr << "fon_gen: unknown style " << style_name << '\n';
    return 2;
  }
  std::string error;
  std::map<int, std::vector<Symbol>> symbols;
  if (std::string(argv[2]) != "-" && !read_symbols(argv[2], symbols, error)) {
    std::cerr << "fon_gen: " << error << '\n';
    return 1;
  }
  std::vector<Strike> strikes;
  for (int i = 3; i < argc - 1; ++i) {
    auto s = read_bdf(argv[i], error);
    if (!s) {
      std::cerr << "fon_gen: " << error << '\n';
      return 1;
    }
    strikes.push_back(std::move(*s));
  }
  std::sort(strikes.begin(), strikes.end(), [](const Strike& a, const Strike& b) {
    return a.height != b.height ? a.height < b.height : a.width < b.width;
  });

  const FaceInfo info = face_info(style);
  std::vector<Bytes> fonts;
  for (std::size_t t = 0; t < strikes.size(); ++t) {
    const Strike& s = strikes[t];
    std::array<Bitmap, kCharCount> glyphs;
    for (int c = kFirstChar; c <= kLastChar; ++c) {
      Bitmap& g = glyphs[static_cast<std::size_t>(c - kFirstChar)];
      g = Bitmap(s.width, s.height);
      if (style == Style::Graphic) {
        if (auto it = symbols.find(c); it != symbols.end()) {
          if (auto found = symbol_glyph(strikes, t, it->second, false)) g = *found;
        }
        continue;
      }
      const std::uint32_t cp = cp1252_to_unicode(c);
      if (cp != 0) {
        if (auto found = find_glyph(strikes, t, cp)) g = *found;
      }
      if (style == Style::Thick) {
        g = emboldened(g);
        if (auto it = symbols.find(c); it != symbols.end()) {
          if (auto found = symbol_glyph(strikes, t, it->second, true)) g = *found;
        }
      }
    }
    fonts.push_back(fnt_resource(info.face, info.weight, s.width, s.height, s.ascent, glyphs));
  }

  const Bytes file = fon_file(info.module, info.face, fonts);
  const std::string out_path = argv[argc - 1];
  std::ofstream out(out_path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data().data()),
            static_cast<std::streamsize>(file.size()));
  if (!out) {
    std::cerr << "fon_gen: cannot write " << out_path << '\n';
    return 1;
  }
  return 0;
}
