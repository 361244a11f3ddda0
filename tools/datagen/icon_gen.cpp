// icon_gen: one session icon, "pelkoNN.ico", from data/icons/icons.txt (its header says how the
// picture and the colours are written).
//
// usage: icon_gen ICONS_TXT NUMBER OUTPUT.ico
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Width and height in pixels. The mask code relies on 32 exactly, since one row of mask bits has
// to fill one 32-bit word.
constexpr int kSize = 32;

struct Rgb {
  unsigned red = 0, green = 0, blue = 0;
};

// Appends the low byte first, as the icon format wants, whatever the machine's own byte order;
// put32 builds on it, so 0x12345678 goes out as 78 56 34 12.
void put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: icon_gen ICONS_TXT NUMBER OUTPUT.ico\n";
    return 2;
  }
  const int wanted = std::stoi(argv[2]);
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "icon_gen: cannot read " << argv[1] << '\n';
    return 1;
  }
  std::optional<Rgb> colour;
  std::vector<std::string> picture;
  bool in_picture = false;
  for (std::string line; std::getline(in, line);) {
    // A file with CRLF line ends would otherwise fail the "picture" comparison and give rows of 33
    // characters.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (in_picture) {
      // Past the "picture" line a leading '#' is a pixel and no longer a comment, so this test has
      // to come before the comment check.
      if (!line.empty()) picture.push_back(line);
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    if (line == "picture") {
      in_picture = true;
      continue;
    }
    std::istringstream words(line);
    std::string word;
    int number = -1;
    Rgb c;
    // The number is read as decimal, and std::hex then holds for the three channels: "colour 7 FF
    // 80 00" gives 7 and 255, 128, 0. A missing or malformed field leaves the stream failed, which
    // the next test catches.
    words >> word >> number >> std::hex >> c.red >> c.green >> c.blue;
    if (word != "colour" || !words) {
      std::cerr << "icon_gen: unreadable line: " << line << '\n';
      return 1;
    }
    // Reading goes on after a match, so the last line for a number wins.
    if (number == wanted) colour = c;
  }
  if (!colour || picture.size() != kSize) {
    std::cerr << "icon_gen: no colour " << wanted << " or not a " << kSize << "-row picture\n";
    return 1;
  }
  const Rgb edge{colour->red / 2, colour->green / 2, colour->blue / 2};

  std::vector<std::uint8_t> pixels;  // bottom-up BGRA
  std::vector<std::uint8_t> mask;    // bottom-up, 1 = transparent
  // The bitmap stores its bottom row first, so the picture is walked from its last line up.
  for (int y = kSize - 1; y >= 0; --y) {
    const std::string& row = picture[static_cast<std::size_t>(y)];
    if (row.size() != kSize) {
      std::cerr << "icon_gen: picture row " << y << " is not " << kSize << " wide\n";
      return 1;
    }
    std::uint32_t bits = 0;
    for (int x = 0; x < kSize; ++x) {
      Rgb c;
      bool opaque = true;
      switch (row[static_cast<std::size_t>(x)]) {
        case '.':
          opaque = false;
          break;
        case '#':
          c = *colour;
          break;
        case 'o':
          c = edge;
          break;
        case 'k':
          c = {0x10, 0x10, 0x10};
          break;
        case 'g':
          c = {0x00, 0xE0, 0x00};
          break;
        case 'w':
          c = {0xFF, 0xFF, 0xFF};
          break;
        default:
          std::cerr << "icon_gen: unknown picture character in row " << y << '\n';
          return 1;
      }
      pixels.push_back(static_cast<std::uint8_t>(c.blue));
      pixels.push_back(static_cast<std::uint8_t>(c.green));
      pixels.push_back(static_cast<std::uint8_t>(c.red));
      pixels.push_back(opaque ? 0xFF : 0x00);
      // Bit 31 is the leftmost pixel: x = 0 sets 0x80000000 and x = 31 sets 1.
      if (!opaque) bits |= 0x80000000u >> x;
    }
    // Rows of the mask are most significant bit first, byte by byte.
    for (int b = 3; b >= 0; --b) mask.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
  }

  std::vector<std::uint8_t> image;
  put32(image, 40);
  put32(image, kSize);
  put32(image, 2 * kSize);  // the colour image and the mask
  put16(image, 1);
  put16(image, 32);
  put32(image, 0);
  // 32 * 32 * 4 = 4096 bytes of pixels plus 32 * 4 = 128 of mask, 4224 in all.
  put32(image, static_cast<std::uint32_t>(pixels.size() + mask.size()));
  for (int i = 0; i < 4; ++i) put32(image, 0);
  image.insert(image.end(), pixels.begin(), pixels.end());
  image.insert(image.end(), mask.begin(), mask.end());

  std::vector<std::uint8_t> file;
  put16(file, 0);
  put16(file, 1);  // an icon
  put16(file, 1);  // one image
  file.push_back(kSize);
  file.push_back(kSize);
  file.push_back(0);
  file.push_back(0);
  put16(file, 1);
  put16(file, 32);
  put32(file, static_cast<std::uint32_t>(image.size()));
  // Offset of the image: the 6-byte file header plus one 16-byte directory entry.
  put32(file, 22);
  file.insert(file.end(), image.begin(), image.end());

  // Opened only once the whole icon is built, so bad input leaves an existing output file
  // untouched.
  std::ofstream out(argv[3], std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) {
    std::cerr << "icon_gen: cannot write " << argv[3] << '\n';
    return 1;
  }
  return 0;
}
