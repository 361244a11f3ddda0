// The shipped raster fonts, read back with a reader of the executable and font formats of its
// own: the three faces, their cell sizes, the Windows-1252 repertoire, the operator-information
// symbols of the thick face, and the line drawing of the GE face at the host codes, drawn so that
// lines join from one cell to the next.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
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

// Offsets stored inside a font resource count from its own start, so base is added to each of
// them. Mismatches are recorded with EXPECT because the ASSERT macros return without a value and
// cannot be used in a function that returns a Font.
Font read_fnt(const Reader& r, std::size_t base) {
  Font f;
  EXPECT_EQ(r.u16(base), 0x0200u);
  EXPECT_EQ(r.u16(base + 0x42), 0u) << "not a raster font";
  f.weight = static_cast<int>(r.u16(base + 0x53));
  f.width = static_cast<int>(r.u16(base + 0x56));
  f.height = static_cast<int>(r.u16(base + 0x58));
  f.pitch_and_family = static_cast<int>(r.u8(base + 0x5A));
  f.first = static_cast<int>(r.u8(base + 0x5F));
  f.last = static_cast<int>(r.u8(base + 0x60));
  f.face = r.cstr(base + r.u32(base + 0x69));
  for (int c = f.first; c <= f.last; ++c) {
    // The character table follows the 118-byte header, four bytes per character: width, then
    // bitmap offset. For 'A' with first 0x20 the entry lies at 118 + 33 * 4 = 250.
    const std::size_t entry = base + 118 + static_cast<std::size_t>(c - f.first) * 4;
    const int w = static_cast<int>(r.u16(entry));
    const std::size_t bits = base + r.u16(entry + 2);
    std::vector<std::vector<bool>> g(static_cast<std::size_t>(f.height),
                                     std::vector<bool>(static_cast<std::size_t>(w)));
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < f.height; ++y) {
        // Glyphs are stored in vertical strips eight pixels wide, each strip top to bottom, with
        // the leftmost pixel in the high bit. In a 12x24 cell, pixel x=9, y=3 is byte 1 * 24 + 3 =
        // 27, bit 6.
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

class FonFaceTest : public ::testing::TestWithParam<FaceCase> {};

TEST_P(FonFaceTest, HoldsFixedPitchRasterSizesOfOneFace) {
  const FaceCase& c = GetParam();
  const FonFile file = read_fon(c.file);
  EXPECT_EQ(file.description, std::string("FONTRES 100,96,96 : ") + c.face);
  // The directory and the font resources are counted separately, so a font missing from either
  // side shows up here.
  EXPECT_EQ(file.directory_count, static_cast<int>(file.fonts.size()));
  ASSERT_GE(file.fonts.size(), 8u);
  std::set<std::pair<int, int>> sizes;
  std::set<int> heights;
  for (const Font& f : file.fonts) {
    // Raster strikes are told apart by height: a second strike of one height is never chosen.
    EXPECT_TRUE(heights.insert(f.height).second) << "height " << f.height << " twice";
    EXPECT_EQ(f.face, c.face);
    EXPECT_EQ(f.weight, c.weight);
    EXPECT_EQ(f.pitch_and_family & 1, 0) << "variable pitch";
    EXPECT_EQ(f.first, 0x20);
    EXPECT_EQ(f.last, 0xFF);
    for (const auto& g : f.glyphs) ASSERT_EQ(g.front().size(), static_cast<std::size_t>(f.width));
    sizes.insert({f.width, f.height});
  }
  EXPECT_EQ(sizes.size(), file.fonts.size()) << "a size twice";
  EXPECT_TRUE(sizes.contains({6, 10}));
  EXPECT_TRUE(sizes.contains({8, 16}));
  EXPECT_TRUE(sizes.contains({12, 24}));
}

INSTANTIATE_TEST_SUITE_P(Faces, FonFaceTest,
                         ::testing::Values(FaceCase{"PKTHIN.FON", "Pelko Thin Fonts", 400},
                                           FaceCase{"PKTHICK.FON", "Pelko Thick Fonts", 700},
                                           FaceCase{"PKGE.FON", "Pelko GE Fonts", 400}));

// These codes have no character in Windows-1252, so a text face may leave them blank.
bool undefined_in_1252(int c) {
  return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

TEST(FonFiles, ThinFaceDrawsEveryCharacterOf1252AtEverySize) {
  // Naming the member directly in the loop header keeps the whole temporary FonFile alive until
  // the loop ends.
  for (const Font& f : read_fon("PKTHIN.FON").fonts) {
    EXPECT_EQ(f.ink(0x20), 0);
    EXPECT_EQ(f.ink(0xA0), 0);
    for (int c = 0x21; c <= 0xFF; ++c) {
      if (c == 0x7F || c == 0xA0 || undefined_in_1252(c)) continue;
      EXPECT_GT(f.ink(c), 0) << f.width << "x" << f.height << " code " << c;
    }
  }
}

TEST(FonFiles, ThickFaceIsTheThinFaceEmboldened) {
  const FonFile thin = read_fon("PKTHIN.FON");
  const FonFile thick = read_fon("PKTHICK.FON");
  ASSERT_EQ(thin.fonts.size(), thick.fonts.size());
  // Strikes are paired by position, so both files must list their sizes in the same order; the two
  // size assertions stop the test before glyphs of different shapes are compared.
  for (std::size_t i = 0; i < thin.fonts.size(); ++i) {
    const Font& a = thin.fonts[i];
    const Font& b = thick.fonts[i];
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    // All five samples lie outside 0x81..0x90, where the thick face holds symbols instead of
    // bolder letters.
    for (int c : {0x41, 0x6D, 0x30, 0xE9, 0x80}) {  // A m 0 e-acute euro
      EXPECT_GT(b.ink(c), a.ink(c)) << a.width << "x" << a.height << " code " << c;
      for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
          if (a.glyph(c)[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) {
            EXPECT_TRUE(b.glyph(c)[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
          }
    }
  }
}

TEST(FonFiles, ThickFaceHasDistinctStatusSymbolsAt0x81To0x90) {
  for (const Font& f : read_fon("PKTHICK.FON").fonts) {
    std::set<std::vector<std::vector<bool>>> seen;
    for (int c = 0x81; c <= 0x90; ++c) {
      EXPECT_GT(f.ink(c), 0) << f.width << "x" << f.height << " code " << c;
      // The set compares whole bitmaps, so insertion fails as soon as two codes share the same
      // pixels.
      EXPECT_TRUE(seen.insert(f.glyph(c)).second)
          << f.width << "x" << f.height << " code " << c << " looks like another symbol";
    }
    // The symbols must not be mistaken for text of the cells beside them.
    EXPECT_NE(f.glyph(0x85), f.glyph('X'));
    EXPECT_NE(f.glyph(0x90), f.glyph('4'));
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
    // The horizontal line and the vertical line; every other piece must meet them.
    std::optional<std::size_t> line_row, line_column;
    // The line's row is taken from the ink in the leftmost column of the horizontal piece, and its
    // column below from the top row of the vertical piece, so no cell size needs its own expected
    // position.
    for (std::size_t y = 0; y < h; ++y)
      if (f.glyph(0xA2)[y][0]) line_row = y;
    for (std::size_t x = 0; x < w; ++x)
      if (f.glyph(0x85)[0][x]) line_column = x;
    // Must stay an ASSERT: the checks below dereference both optionals.
    ASSERT_TRUE(line_row && line_column) << f.width << "x" << f.height;
    for (const BoxCase& b : boxes) {
      const auto& g = f.glyph(b.code);
      const std::string where =
          std::to_string(f.width) + "x" + std::to_string(f.height) + " code " +
          std::to_string(b.code);
      EXPECT_EQ(g[*line_row][0], b.edges[0]) << where;
      EXPECT_EQ(g[*line_row][w - 1], b.edges[1]) << where;
      EXPECT_EQ(g[0][*line_column], b.edges[2]) << where;
      EXPECT_EQ(g[h - 1][*line_column], b.edges[3]) << where;
      // Nothing on the edges but the line ends.
      int edge_ink = 0;
      for (std::size_t y = 0; y < h; ++y) edge_ink += g[y][0] + g[y][w - 1];
      // Starts at 1 and stops before w - 1 because the column loop has already counted the
      // corners. For 0xC5, which joins right and bottom, the total must be exactly 2; a line two
      // pixels thick or a stray dot would raise it.
      for (std::size_t x = 1; x + 1 < w; ++x) edge_ink += g[0][x] + g[h - 1][x];
      int ends = 0;
      for (bool e : b.edges) ends += e ? 1 : 0;
      EXPECT_EQ(edge_ink, ends) << where;
    }
  }
}

TEST(FonFiles, GraphicFaceHasTheAplSymbolsAndBlanksElsewhere) {
  for (const Font& f : read_fon("PKGE.FON").fonts) {
    EXPECT_EQ(f.ink(0x40), 0);  // the host blank
    for (int c : {0x70, 0x8C, 0x90, 0xB2, 0xB3, 0xBA, 0xBB, 0xE0})
      EXPECT_GT(f.ink(c), 0) << f.width << "x" << f.height << " code " << c;
    // An underscored letter carries a full-width line on the bottom row.
    const auto& a = f.glyph(0x41);
    for (bool p : a.back()) EXPECT_TRUE(p) << f.width << "x" << f.height;
    // The bottom line alone accounts for f.width pixels, so only ink above it, the letter itself,
    // can exceed that.
    EXPECT_GT(f.ink(0x41), f.width);
  }
}

}  // namespace
