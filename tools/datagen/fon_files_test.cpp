// The shipped raster fonts, read back with a reader of the executable and font formats of its
// own: the three faces and every cell size, each strike reachable by the font mapper, the
// Windows-1252 repertoire in one face at every size, the operator-information symbols of the
// thick face checked against the shape each one must have, and the line drawing of the GE face
// at the host codes, drawn so that lines join from one cell to the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Parses each font file from the directory the build passes in as PELKO_DIST_DIR and checks the
// pixels that come out. read_fon walks the executable's resource table and hands each font
// resource to read_fnt, which unpacks the packed bits into boolean rows; both take their bytes
// through Reader. The tests then work on the resulting Font objects alone, by character code. Each
// test reads its files afresh, so no parsed state passes between tests and their order does not
// matter.
const std::string kDist = PELKO_DIST_DIR;

struct Font {
  std::string face;
  int width = 0;
  int height = 0;
  int weight = 0;
  int points = 0;
  int internal_leading = 0;
  int pitch_and_family = 0;
  // Both ends are inclusive, and glyphs[0] belongs to first, not to code 0.
  int first = 0;
  int last = 0;
  // Glyph bitmaps by character code, rows of booleans.
  std::vector<std::vector<std::vector<bool>>> glyphs;

  // A code outside first..last throws from at(): one below first turns into a huge index after the
  // cast.
  const std::vector<std::vector<bool>>& glyph(int c) const {
    return glyphs.at(static_cast<std::size_t>(c - first));
  }
  int ink(int c) const {
    int n = 0;
    for (const auto& row : glyph(c))
      for (bool p : row) n += p ? 1 : 0;
    return n;
  }
};

struct FonFile {
  std::string description;  // of the non-resident name table
  // Stays -1 when the file has no font directory, a value that can equal no font count.
  int directory_count = -1;
  std::vector<Font> fonts;
};

// Little-endian access by absolute file offset. Every byte goes through at(), so a truncated file
// or a wild offset throws std::out_of_range and fails the test instead of reading past the buffer.
class Reader {
 public:
  explicit Reader(std::vector<std::uint8_t> data) : d_(std::move(data)) {}
  std::uint32_t u8(std::size_t at) const { return d_.at(at); }
  std::uint32_t u16(std::size_t at) const { return u8(at) | (u8(at + 1) << 8); }
  std::uint32_t u32(std::size_t at) const { return u16(at) | (u16(at + 2) << 16); }
  std::string cstr(std::size_t at) const {
    std::string s;
    while (d_.at(at) != 0) s += static_cast<char>(d_.at(at++));
    return s;
  }
  std::size_t size() const { return d_.size(); }

 private:
  std::vector<std::uint8_t> d_;
};

Font read_fnt(const Reader& r, std::size_t base) {
  Font f;
  const std::uint32_t version = r.u16(base);
  EXPECT_TRUE(version == 0x0200u || version == 0x0300u) << version;
  const bool v3 = version == 0x0300u;
  EXPECT_EQ(r.u16(base + 0x42), 0u) << "not a raster font";
  f.points = static_cast<int>(r.u16(base + 0x44));
  f.internal_leading = static_cast<int>(r.u16(base + 0x4C));
  f.weight = static_cast<int>(r.u16(base + 0x53));
  f.width = static_cast<int>(r.u16(base + 0x56));
  f.height = static_cast<int>(r.u16(base + 0x58));
  f.pitch_and_family = static_cast<int>(r.u8(base + 0x5A));
  f.first = static_cast<int>(r.u8(base + 0x5F));
  f.last = static_cast<int>(r.u8(base + 0x60));
  f.face = r.cstr(base + r.u32(base + 0x69));
  for (int c = f.first; c <= f.last; ++c) {
    const std::size_t entry =
        base + (v3 ? 148 : 118) + static_cast<std::size_t>(c - f.first) * (v3 ? 6 : 4);
    const int w = static_cast<int>(r.u16(entry));
    const std::size_t bits = base + (v3 ? r.u32(entry + 2) : r.u16(entry + 2));
    std::vector<std::vector<bool>> g(static_cast<std::size_t>(f.height),
                                     std::vector<bool>(static_cast<std::size_t>(w)));
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < f.height; ++y) {
        const std::size_t at = bits + static_cast<std::size_t>((x / 8) * f.height + y);
        g[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
            ((r.u8(at) >> (7 - x % 8)) & 1) != 0;
      }
    f.glyphs.push_back(std::move(g));
  }
  return f;
}

FonFile read_fon(const std::string& name) {
  std::ifstream in(kDist + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  const Reader r({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  FonFile file;
  EXPECT_EQ(r.u16(0), 0x5A4Du);  // "MZ"
  const std::size_t ne = r.u32(0x3C);
  EXPECT_EQ(r.u16(ne), 0x454Eu);  // "NE"
  // This offset counts from the start of the file, unlike the resource table offset below, which
  // is relative to the NE header. The table begins with a length byte, then that many characters.
  const std::size_t nonresident = r.u32(ne + 0x2C);
  const std::size_t len = r.u8(nonresident);
  for (std::size_t i = 0; i < len; ++i) file.description += static_cast<char>(r.u8(nonresident + 1 + i));

  std::size_t at = ne + r.u16(ne + 0x24);
  // Resource offsets and lengths are stored in units of 1 << shift bytes: with shift 4, a stored
  // 0x20 means byte 0x200.
  const std::uint32_t shift = r.u16(at);
  at += 2;
  // A zero type word ends the table. Each block is an 8-byte header followed by count entries of
  // 12 bytes, so the inner loop leaves at on the next block.
  while (const std::uint32_t type = r.u16(at)) {
    const std::uint32_t count = r.u16(at + 2);
    at += 8;
    for (std::uint32_t i = 0; i < count; ++i, at += 12) {
      const std::size_t offset = std::size_t{r.u16(at)} << shift;
      // Lengths are whole units, so the last resource may claim up to one unit more than the file
      // holds.
      EXPECT_LE(offset + (std::size_t{r.u16(at + 2)} << shift), r.size() + (1u << shift));
      // The high bit marks a numeric resource type: 7 is the font directory, whose first word is
      // its font count, and 8 is a font.
      if (type == 0x8007) file.directory_count = static_cast<int>(r.u16(offset));
      if (type == 0x8008) file.fonts.push_back(read_fnt(r, offset));
    }
  }
  return file;
}

struct FaceCase {
  const char* file;
  const char* face;
  int weight;
};

// The cells every face has, in the order of height and then width: Terminus's own sizes, each
// one column wider, and the large cells.
const std::vector<std::pair<int, int>> kCells = {
    {6, 12},  {7, 12},  {8, 14},  {9, 14},  {8, 16},  {9, 16},  {10, 18}, {11, 18}, {10, 20},
    {11, 20}, {11, 22}, {12, 22}, {12, 24}, {13, 24}, {14, 28}, {15, 28}, {16, 32}, {17, 32},
    {18, 36}, {20, 40}, {22, 44}, {24, 48}, {28, 56}, {32, 64}, {36, 72}, {40, 80}, {48, 96}};

std::string size_name(const Font& f) {
  return std::to_string(f.width) + "x" + std::to_string(f.height);
}

class FonFaceTest : public ::testing::TestWithParam<FaceCase> {};

TEST_P(FonFaceTest, HoldsEveryCellOfOneFaceEachReachable) {
  const FaceCase& c = GetParam();
  const FonFile file = read_fon(c.file);
  EXPECT_EQ(file.description, std::string("FONTRES 100,96,96 : ") + c.face);
  EXPECT_EQ(file.directory_count, static_cast<int>(file.fonts.size()));
  std::vector<std::pair<int, int>> cells;
  std::set<std::pair<int, int>> height_and_leading;
  std::set<int> ppems;
  for (const Font& f : file.fonts) {
    cells.emplace_back(f.width, f.height);
    EXPECT_EQ(f.face, c.face);
    EXPECT_EQ(f.weight, c.weight);
    EXPECT_EQ(f.pitch_and_family & 1, 0) << "variable pitch";
    EXPECT_EQ(f.first, 0x20);
    EXPECT_EQ(f.last, 0xFF);
    for (const auto& g : f.glyphs) ASSERT_EQ(g.front().size(), static_cast<std::size_t>(f.width));
    // The font mapper finds a raster strike by its height, then by the height less internal
    // leading; so two strikes of one height must differ in their internal leading. And the
    // font table keeps one strike of each nominal size (points at 96 dpi, in whole pixels, no
    // more than the height): a second one would be dropped.
    EXPECT_TRUE(height_and_leading.insert({f.height, f.internal_leading}).second)
        << size_name(f) << ": a strike of the same height and internal leading";
    EXPECT_LT(f.internal_leading, f.height / 4) << size_name(f);
    const int ppem = std::min(f.height, (f.points * 96 * 2 + 72) / (72 * 2));
    EXPECT_TRUE(ppems.insert(ppem).second) << size_name(f) << ": nominal size " << ppem << " twice";
  }
  EXPECT_EQ(cells, kCells);
}

INSTANTIATE_TEST_SUITE_P(Faces, FonFaceTest,
                         ::testing::Values(FaceCase{"PKTHIN.FON", "Pelko Thin Fonts", 400},
                                           FaceCase{"PKTHICK.FON", "Pelko Thick Fonts", 700},
                                           FaceCase{"PKGE.FON", "Pelko GE Fonts", 400}));

// These codes have no character in Windows-1252, so a text face may leave them blank.
bool undefined_in_1252(int c) {
  return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

using Glyph = std::vector<std::vector<bool>>;

bool ink_at(const Glyph& g, int x, int y) {
  if (y < 0 || x < 0 || y >= static_cast<int>(g.size()) ||
      x >= static_cast<int>(g.front().size())) {
    return false;
  }
  return g[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
}

TEST(FonFiles, ThinFaceDrawsEveryCharacterOf1252AtEverySize) {
  for (const Font& f : read_fon("PKTHIN.FON").fonts) {
    EXPECT_EQ(f.ink(0x20), 0);
    EXPECT_EQ(f.ink(0xA0), 0);
    for (int c = 0x21; c <= 0xFF; ++c) {
      if (c == 0x7F || c == 0xA0 || undefined_in_1252(c)) continue;
      EXPECT_GT(f.ink(c), 0) << size_name(f) << " code " << c;
    }
  }
}

// One face at every size: a wider cell is its narrower neighbour with one more column, and a
// large cell is a smaller one enlarged (smoothing moves only a few pixels of each block).
TEST(FonFiles, TextFacesAreOneFaceAtEverySize) {
  for (const char* name : {"PKTHIN.FON", "PKTHICK.FON"}) {
    const FonFile file = read_fon(name);
    const auto find = [&](int w, int h) -> const Font* {
      for (const Font& f : file.fonts)
        if (f.width == w && f.height == h) return &f;
      return nullptr;
    };
    for (const Font& f : file.fonts) {
      const std::string where = std::string(name) + " " + size_name(f);
      if (const Font* narrower = find(f.width - 1, f.height)) {
        for (int c : {0x41, 0x6D, 0x30, 0x40, 0xE9}) {  // A m 0 @ e-acute
          for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < narrower->width; ++x)
              EXPECT_EQ(ink_at(f.glyph(c), x, y), ink_at(narrower->glyph(c), x, y))
                  << where << " code " << c;
        }
      }
      if (f.height <= 32) continue;
      // The large cell is some smaller cell enlarged: the one its blocks of pixels reproduce.
      std::string best;
      for (int factor = 2; factor <= 4 && best.empty(); ++factor) {
        if (f.width % factor != 0 || f.height % factor != 0) continue;
        const Font* small = find(f.width / factor, f.height / factor);
        if (small == nullptr) continue;
        bool all = true;
        for (int c = 0x21; c <= 0x7E && all; ++c) {
          int differ = 0;
          for (int y = 0; y < small->height; ++y)
            for (int x = 0; x < small->width; ++x) {
              int block = 0;
              for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx)
                  block += ink_at(f.glyph(c), x * factor + dx, y * factor + dy) ? 1 : 0;
              differ += (2 * block > factor * factor) != ink_at(small->glyph(c), x, y) ? 1 : 0;
            }
          all = differ * 10 <= small->ink(c);
        }
        if (all) best = size_name(*small);
      }
      EXPECT_FALSE(best.empty()) << where << " is no smaller cell enlarged";
    }
  }
}

TEST(FonFiles, ThickFaceIsTheBoldOfTheThinFace) {
  const FonFile thin = read_fon("PKTHIN.FON");
  const FonFile thick = read_fon("PKTHICK.FON");
  ASSERT_EQ(thin.fonts.size(), thick.fonts.size());
  for (std::size_t i = 0; i < thin.fonts.size(); ++i) {
    const Font& a = thin.fonts[i];
    const Font& b = thick.fonts[i];
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    // Terminus draws no bold at 12 pixels (it would close the counters of a 6-pixel cell), so
    // the cells made from that size are as light as the thin face.
    const bool twelve = a.height == 12 || a.height == 36;
    for (int c : {0x41, 0x6D, 0x30, 0xE9, 0x80}) {  // A m 0 e-acute euro
      if (twelve) {
        EXPECT_EQ(b.glyph(c), a.glyph(c)) << size_name(a) << " code " << c;
      } else {
        EXPECT_GT(b.ink(c), a.ink(c)) << size_name(a) << " code " << c;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The shapes of the status symbols

struct Box {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; empty when right < left
};

Box ink_box(const Glyph& g) {
  Box b{1 << 20, 1 << 20, -1, -1};
  for (int y = 0; y < static_cast<int>(g.size()); ++y)
    for (int x = 0; x < static_cast<int>(g[0].size()); ++x)
      if (ink_at(g, x, y)) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}

Glyph mirrored(const Glyph& g) {
  Glyph m = g;
  for (auto& row : m) std::reverse(row.begin(), row.end());
  return m;
}

// Paper that the paper around the glyph cannot reach: the inside of a closed outline.
bool has_enclosed_paper(const Glyph& g) {
  const int h = static_cast<int>(g.size()), w = static_cast<int>(g[0].size());
  std::vector<std::vector<bool>> seen(g.size(), std::vector<bool>(g[0].size()));
  std::vector<std::pair<int, int>> todo;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) && !ink_at(g, x, y)) todo.push_back({x, y});
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    if (x < 0 || y < 0 || x >= w || y >= h || ink_at(g, x, y)) continue;
    auto&& mark = seen[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    if (mark) continue;
    mark = true;
    todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (!ink_at(g, x, y) && !seen[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])
        return true;
  return false;
}

int row_ink(const Glyph& g, int y) {
  int n = 0;
  for (int x = 0; x < static_cast<int>(g[0].size()); ++x) n += ink_at(g, x, y) ? 1 : 0;
  return n;
}

// From the first to the last inked pixel of a row.
int row_span(const Glyph& g, int y) {
  int first = -1, last = -1;
  for (int x = 0; x < static_cast<int>(g[0].size()); ++x)
    if (ink_at(g, x, y)) {
      if (first < 0) first = x;
      last = x;
    }
  return first < 0 ? 0 : last - first + 1;
}

// A solid block over contiguous rows with the cut-out given: inside the block every pixel is the
// opposite of the cut-out's, outside it nothing.
testing::AssertionResult is_block_cut_by(const Glyph& g, const Glyph& cut) {
  const Box b = ink_box(g);
  if (b.right < b.left) return testing::AssertionFailure() << "empty";
  if (b.left != 0 || b.right != static_cast<int>(g[0].size()) - 1)
    return testing::AssertionFailure() << "the block is not as wide as the cell";
  for (int y = 0; y < static_cast<int>(g.size()); ++y)
    for (int x = 0; x < static_cast<int>(g[0].size()); ++x) {
      const bool want = y >= b.top && y <= b.bottom && !ink_at(cut, x, y);
      if (ink_at(g, x, y) != want)
        return testing::AssertionFailure() << "pixel " << x << "," << y;
    }
  if (row_ink(g, b.top) * 2 < static_cast<int>(g[0].size()))
    return testing::AssertionFailure() << "the block's top row is mostly cut away";
  return testing::AssertionSuccess();
}

TEST(FonFiles, ThickFaceStatusSymbolsHaveTheirShapesAtEverySize) {
  for (const Font& f : read_fon("PKTHICK.FON").fonts) {
    const std::string where = size_name(f);
    const auto g = [&](int c) -> const Glyph& { return f.glyph(c); };
    // Every symbol keeps a row free above and below, so that a solid block stays inside the
    // status line's frame, and no two look alike.
    std::set<Glyph> seen;
    for (int c = 0x81; c <= 0x90; ++c) {
      const Box b = ink_box(g(c));
      EXPECT_LE(b.left, b.right) << where << " code " << c << " is blank";
      EXPECT_GE(b.top, 1) << where << " code " << c;
      EXPECT_LE(b.bottom, f.height - 2) << where << " code " << c;
      EXPECT_TRUE(seen.insert(g(c)).second) << where << " code " << c << " looks like another";
    }
    // Light letters cut out of solid blocks: connected "B", numeric "#", "?", ready "4".
    for (const auto& [code, letter] :
         std::vector<std::pair<int, int>>{{0x81, 'B'}, {0x88, '#'}, {0x8D, '?'}, {0x90, '4'}})
      EXPECT_TRUE(is_block_cut_by(g(code), g(letter))) << where << " code " << code;
    // Shift state 2 is the outlined arrow of state 1 cut out of a block.
    EXPECT_TRUE(is_block_cut_by(g(0x8B), g(0x8A))) << where;
    // Shift state 3: a block with a plain upward arrow cut out: a symmetric cut-out whose middle
    // column is light over most of the block.
    {
      const Glyph& a = g(0x8C);
      const Box b = ink_box(a);
      Glyph cut = a;
      for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
          cut[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
              y >= b.top && y <= b.bottom && !ink_at(a, x, y);
      EXPECT_EQ(cut, mirrored(cut)) << where;
      int light = 0;
      for (int y = b.top; y <= b.bottom; ++y) light += ink_at(cut, (f.width - 1) / 2, y) ? 1 : 0;
      EXPECT_GE(light * 10, (b.bottom - b.top + 1) * 6) << where;
      EXPECT_TRUE(is_block_cut_by(a, cut)) << where;
    }
    // Input inhibited: an X, ink along both diagonals of its box.
    {
      const Glyph& x = g(0x85);
      const Box b = ink_box(x);
      const int n = std::max(b.right - b.left, b.bottom - b.top);
      int on = 0;
      for (int k = 0; k <= n; ++k) {
        const int dx = (b.right - b.left) * k / std::max(1, n);
        const int dy = (b.bottom - b.top) * k / std::max(1, n);
        on += ink_at(x, b.left + dx, b.top + dy) ? 1 : 0;
        on += ink_at(x, b.right - dx, b.top + dy) ? 1 : 0;
      }
      EXPECT_GE(on * 10, 2 * (n + 1) * 9) << where << " the X's diagonals";
      EXPECT_LT(row_ink(x, (b.top + b.bottom) / 2), f.width) << where << " not a bar";
    }
    // Protected position: an arrow to a bar pointing left, and its mirror image pointing right.
    {
      EXPECT_EQ(g(0x86), mirrored(g(0x87))) << where;
      const Box b = ink_box(g(0x86));
      int bar = 0;
      for (int y = 0; y < f.height; ++y) bar += ink_at(g(0x86), b.left, y) ? 1 : 0;
      EXPECT_GE(bar, 3) << where << " the bar";
      EXPECT_GE(b.right - b.left + 1, f.width - 1) << where << " the shaft";
    }
    // Busy: the two halves of a clock face, which close into a ring side by side.
    {
      Glyph clock = g(0x83);
      for (std::size_t y = 0; y < clock.size(); ++y)
        clock[y].insert(clock[y].end(), g(0x84)[y].begin(), g(0x84)[y].end());
      EXPECT_TRUE(has_enclosed_paper(clock)) << where;
      EXPECT_NE(g(0x83), mirrored(g(0x84))) << where << " the hands tell the halves apart";
    }
    // Own session, shift state 1, house and lozenge: symmetric closed outlines.
    for (int c : {0x82, 0x8A, 0x8E, 0x8F}) {
      EXPECT_EQ(g(c), mirrored(g(c))) << where << " code " << c << " is not symmetric";
      EXPECT_TRUE(has_enclosed_paper(g(c))) << where << " code " << c << " is not closed";
    }
    {
      // The arrow and the house point up: their top row is narrower than their widest; the
      // house stands on a full floor; the lozenge is widest between its points.
      for (int c : {0x8A, 0x8E, 0x8F}) {
        const Box b = ink_box(g(c));
        int widest = 0;
        for (int y = b.top; y <= b.bottom; ++y) widest = std::max(widest, row_span(g(c), y));
        EXPECT_LT(row_span(g(c), b.top), widest) << where << " code " << c;
      }
      const Box house = ink_box(g(0x8E));
      EXPECT_EQ(row_ink(g(0x8E), house.bottom), house.right - house.left + 1) << where;
      const Box lozenge = ink_box(g(0x8F));
      EXPECT_LT(row_span(g(0x8F), lozenge.bottom),
                row_span(g(0x8F), (lozenge.top + lozenge.bottom) / 2))
          << where;
    }
    // Overflow: angles pointing right, their points in the middle rows.
    {
      const Glyph& c = g(0x89);
      const Box b = ink_box(c);
      const int third = (b.bottom - b.top + 1) / 3;
      for (int y = b.top; y <= b.bottom; ++y) {
        if (ink_at(c, b.right, y)) {
          EXPECT_GE(y, b.top + third) << where;
          EXPECT_LE(y, b.bottom - third) << where;
        }
      }
      EXPECT_GE(b.right - b.left + 1, f.width / 2) << where;
    }
    // The symbols must not be mistaken for text of the cells beside them.
    EXPECT_NE(g(0x85), g('X'));
    EXPECT_NE(g(0x90), g('4'));
  }
}

// Which edges of its cell a line drawing glyph touches: left, right, top, bottom.
struct BoxCase {
  int code;
  std::array<bool, 4> edges;
};

TEST(FonFiles, GraphicFaceLinesReachTheEdgesTheyJoin) {
  const std::vector<BoxCase> boxes = {
      {0xA2, {true, true, false, false}},  {0x85, {false, false, true, true}},
      {0xC5, {false, true, false, true}},  {0xD5, {true, false, false, true}},
      {0xC4, {false, true, true, false}},  {0xD4, {true, false, true, false}},
      {0xC6, {false, true, true, true}},   {0xD6, {true, false, true, true}},
      {0xD7, {true, true, false, true}},   {0xC7, {true, true, true, false}},
      {0xD3, {true, true, true, true}},
  };
  for (const Font& f : read_fon("PKGE.FON").fonts) {
    const std::size_t w = static_cast<std::size_t>(f.width);
    const std::size_t h = static_cast<std::size_t>(f.height);
    // The rows of the horizontal line and the columns of the vertical line; every other piece
    // must meet them at the edges, so that lines join from one cell to the next.
    std::vector<std::size_t> line_rows, line_columns;
    for (std::size_t y = 0; y < h; ++y)
      if (f.glyph(0xA2)[y][0]) line_rows.push_back(y);
    for (std::size_t x = 0; x < w; ++x)
      if (f.glyph(0x85)[0][x]) line_columns.push_back(x);
    ASSERT_FALSE(line_rows.empty() || line_columns.empty()) << size_name(f);
    EXPECT_EQ(line_rows.size(), line_columns.size()) << size_name(f) << ": one stroke both ways";
    EXPECT_EQ(line_rows.back() - line_rows.front() + 1, line_rows.size()) << size_name(f);
    for (const BoxCase& b : boxes) {
      const auto& g = f.glyph(b.code);
      const std::string where = size_name(f) + " code " + std::to_string(b.code);
      for (std::size_t y : line_rows) {
        EXPECT_EQ(g[y][0], b.edges[0]) << where;
        EXPECT_EQ(g[y][w - 1], b.edges[1]) << where;
      }
      for (std::size_t x : line_columns) {
        EXPECT_EQ(g[0][x], b.edges[2]) << where;
        EXPECT_EQ(g[h - 1][x], b.edges[3]) << where;
      }
      // Nothing on the edges but the line ends.
      int edge_ink = 0;
      for (std::size_t y = 0; y < h; ++y) edge_ink += g[y][0] + g[y][w - 1];
      for (std::size_t x = 1; x + 1 < w; ++x) edge_ink += g[0][x] + g[h - 1][x];
      int ends = 0;
      for (bool e : b.edges) ends += e ? 1 : 0;
      EXPECT_EQ(edge_ink, ends * static_cast<int>(line_rows.size())) << where;
    }
  }
}

TEST(FonFiles, GraphicFaceHasTheAplSymbolsAndBlanksElsewhere) {
  for (const Font& f : read_fon("PKGE.FON").fonts) {
    EXPECT_EQ(f.ink(0x40), 0);  // the host blank
    for (int c : {0x70, 0x8C, 0x90, 0xB2, 0xB3, 0xBA, 0xBB, 0xE0, 0x73, 0x74, 0xCE})
      EXPECT_GT(f.ink(c), 0) << size_name(f) << " code " << c;
    // An underscored letter carries a full-width line on the bottom row.
    const auto& a = f.glyph(0x41);
    for (bool p : a.back()) EXPECT_TRUE(p) << size_name(f);
    EXPECT_GT(f.ink(0x41), f.width);
  }
}

}  // namespace
