// The shipped country.lst, read by the program's own reader, against the system's iconv tables:
// every country block's screen table in both directions, the base transfer tables, and the
// keyboard blocks. The code page of a block is found from its CODEPAGE number alone, so a block
// that names the wrong number fails here.
#include <iconv.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "intl/country_tables.h"
#include "platform/testing/recording_ui.h"

namespace pelko::intl {
namespace {

const std::string kFile = std::string(PELKO_DIST_DIR) + "/country.lst";

std::vector<std::uint8_t> shipped() {
  std::ifstream in(kFile, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Code point of byte b in a single-byte iconv charset, if it has one.
std::optional<unsigned> code_point(const std::string& charset, unsigned b) {
  iconv_t cd = iconv_open("UTF-32LE", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  char in = static_cast<char>(b);
  unsigned char out[8] = {};
  char* ip = &in;
  std::size_t il = 1;
  char* op = reinterpret_cast<char*>(out);
  std::size_t ol = sizeof out;
  const std::size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1) || sizeof out - ol != 4) return std::nullopt;
  return out[0] | static_cast<unsigned>(out[1]) << 8 | static_cast<unsigned>(out[2]) << 16 |
         static_cast<unsigned>(out[3]) << 24;
}

struct Charset {
  std::array<std::optional<unsigned>, 256> to_unicode;
  std::map<unsigned, unsigned> from_unicode;
  explicit Charset(const std::string& name) {
    for (unsigned b = 0; b < 256; ++b) {
      to_unicode[b] = code_point(name, b);
      if (to_unicode[b] && !from_unicode.count(*to_unicode[b])) from_unicode[*to_unicode[b]] = b;
    }
  }
};

// The one host character of these code pages that Windows-1252 lacks: the overline of code page
// 285, shown as the macron, which that code page does not have.
unsigned best_fit(unsigned u) { return u == 0x203E ? 0xAFu : u; }

bool is_graphic(unsigned u) { return u >= 0x20 && u != 0x7F && !(u >= 0x80 && u < 0xA0); }

std::string iconv_name(int code_page) {
  char b[16];
  std::snprintf(b, sizeof b, "IBM%03d", code_page);
  return b;
}

CountryTables load(const std::vector<std::uint8_t>& file, CountryMode mode,
                   const CountrySelection& sel) {
  CountryTables t;
  read_country_text(file, mode, sel, t);
  return t;
}

TEST(ShippedCountryList, EveryScreenCodePageMatchesIconvBothWays) {
  const auto file = shipped();
  ASSERT_FALSE(file.empty()) << kFile;
  const auto choices = read_country_choices(file, {});
  const Charset pc("CP1252");
  std::vector<int> numbers;
  for (const auto& choice : choices.screen_code_pages) {
    SCOPED_TRACE(choice.name);
    numbers.push_back(choice.code_page);
    const Charset host(iconv_name(choice.code_page));
    CountrySelection sel;
    sel.screen_code_page = choice.name;
    const auto t = load(file, CountryMode::CodePages, sel);
    EXPECT_EQ(t.host_code_page, choice.code_page);
    std::array<bool, 256> shown{};
    for (unsigned h = 0; h < 256; ++h) {
      ASSERT_TRUE(host.to_unicode[h].has_value()) << h;
      const unsigned u = *host.to_unicode[h];
      unsigned expected = 0;
      if (h == 0x1C) {
        expected = kPcDup;
      } else if (h == 0x1E) {
        expected = kPcFieldMark;
      } else if (is_graphic(u)) {
        const unsigned shown_as = best_fit(u);
        ASSERT_TRUE(pc.from_unicode.count(shown_as)) << "U+" << std::hex << u;
        expected = pc.from_unicode.at(shown_as);
      }
      EXPECT_EQ(t.screen.host_to_pc[h], expected) << "host " << std::hex << h;
      if (expected != 0) {
        EXPECT_EQ(t.screen.pc_to_host[expected], h) << "pc " << std::hex << expected;
        shown[expected] = true;
      }
    }
    for (unsigned p = 0; p < 256; ++p) {
      if (!shown[p]) {
        EXPECT_EQ(t.screen.pc_to_host[p], 0) << "pc " << std::hex << p;
      }
    }
  }
  const std::vector<int> wanted = {37,   273,  277,  278,  280,  284,  285,  297,  500,
                                   1047, 1140, 1141, 1142, 1143, 1144, 1145, 1146, 1147,
                                   1148, 1149};
  EXPECT_EQ(numbers, wanted);
  EXPECT_EQ(choices.selected_screen_code_page, 0u);
}

TEST(ShippedCountryList, BuiltInTableIsTheShippedUsTable) {
  const auto t = load(shipped(), CountryMode::CodePages, {});
  EXPECT_EQ(t.screen.host_to_pc, builtin_us_screen_code_page().host_to_pc);
  EXPECT_EQ(t.screen.pc_to_host, builtin_us_screen_code_page().pc_to_host);
}

// The PC code pages the transfer names stand for.
const std::map<std::string, std::string> kTransferCharsets = {
    {"DOS (US 437)", "IBM437"}, {"DOS (850)", "IBM850"}, {"Windows (1252)", "CP1252"}};

TEST(ShippedCountryList, BaseTransferTablesCarryEveryCharacterThe037HostKnows) {
  const auto file = shipped();
  const auto choices = read_country_choices(file, {});
  std::vector<std::string> names;
  for (const auto& n : choices.pc_code_pages) names.push_back(n);
  EXPECT_EQ(names, (std::vector<std::string>{"DOS (US 437)", "DOS (850)", "Windows (1252)"}));
  const Charset host("IBM037");
  for (const auto& [name, charset] : kTransferCharsets) {
    SCOPED_TRACE(name);
    const Charset pc(charset);
    CountrySelection sel;
    sel.pc_code_page = name;
    const auto t = load(file, CountryMode::CodePages, sel);
    std::array<bool, 256> used{};
    int common = 0;
    for (unsigned x = 0; x < 256; ++x) {
      const std::uint8_t text = t.transfer_pc_to_host_text[x];
      EXPECT_FALSE(used[text]) << "two PC bytes travel as " << std::hex << int{text};
      used[text] = true;
      EXPECT_EQ(t.transfer_host_text_to_pc[text], x);
      if (!pc.to_unicode[x] || !host.from_unicode.count(*pc.to_unicode[x])) continue;
      ++common;
      const unsigned h = host.from_unicode.at(*pc.to_unicode[x]);
      EXPECT_EQ(text, kHostTransferText[h]) << "pc " << std::hex << x;
    }
    EXPECT_GE(common, 160);
  }
}

std::string hex(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02X", v);
  return b;
}

// Every country block with every PC code page, both directions: each PC byte whose character the
// country's host code page has travels as that host byte's text, and no two bytes share a text,
// so that a download gives back what an upload sent.
TEST(ShippedCountryList, TransferTablesOfEveryCountryAndPcCodePage) {
  const auto file = shipped();
  const auto choices = read_country_choices(file, {});
  for (const auto& [pc_name, charset] : kTransferCharsets) {
    const Charset pc(charset);
    for (const auto& choice : choices.screen_code_pages) {
      const Charset host(iconv_name(choice.code_page));
      CountrySelection sel;
      sel.screen_code_page = choice.name;
      sel.pc_code_page = pc_name;
      const auto t = load(file, CountryMode::CodePages, sel);
      std::map<unsigned, std::vector<unsigned>> travellers;  // text byte → PC bytes
      for (unsigned x = 0; x < 256; ++x) travellers[t.transfer_pc_to_host_text[x]].push_back(x);
      for (unsigned x = 0; x < 256; ++x) {
        const std::string where = choice.name + " with " + pc_name + ", PC byte " + hex(x);
        const unsigned text = t.transfer_pc_to_host_text[x];
        const auto& sharing = travellers[text];
        const std::string other = hex(sharing[0] == x ? sharing.back() : sharing[0]);
        EXPECT_EQ(sharing.size(), 1u) << where << " travels as " << hex(text) << " like " << other;
        EXPECT_EQ(t.transfer_host_text_to_pc[text], x) << where;
        const auto u = pc.to_unicode[x];
        if (!u || !host.from_unicode.count(*u)) continue;
        EXPECT_EQ(hex(text), hex(kHostTransferText[host.from_unicode.at(*u)]))
            << where << " (U+" << std::hex << *u << ")";
      }
    }
  }
}

// The faults users saw, through the loader a text transfer uses: a PC character uploaded becomes
// the host byte of the same character, and that host byte's text downloads as the character.
TEST(ShippedCountryList, TransfersThroughTheLoader) {
  struct Case {
    const char* country;
    const char* pc_code_page;
    std::uint8_t pc;    // the PC character
    std::uint8_t host;  // the host byte of the same character in the country's code page
  };
  for (const Case c : {Case{"Austria/Germany", "DOS (US 437)", 0x94, 0x6A},  // ö
                       Case{"Denmark/Norway", "DOS (US 437)", '@', 0x80},
                       Case{"Austria/Germany", "DOS (850)", 0xF5, 0x7C},  // §
                       Case{"Austria/Germany", "DOS (850)", 0x9B, 0x70},  // ø
                       Case{"United States (Euro)", "DOS (US 437)", 0x80, 0x68},    // Ç
                       Case{"United States (Euro)", "Windows (1252)", 0x80, 0x9F},  // €
                       Case{"Austria/Germany (Euro)", "Windows (1252)", 0x80, 0x9F},
                       Case{"Iceland (Euro)", "Windows (1252)", 0x80, 0x9F}}) {
    CountrySelection sel;
    sel.screen_code_page = c.country;
    sel.pc_code_page = c.pc_code_page;
    CountryTables t;
    platform::testing::RecordingUi ui;
    ASSERT_TRUE(load_country_tables(kFile, CountryMode::CodePages, sel, t, ui));
    const std::uint8_t text = kHostTransferText[c.host];
    EXPECT_EQ(hex(t.transfer_pc_to_host_text[c.pc]), hex(text))
        << c.country << " with " << c.pc_code_page << ": upload of " << hex(c.pc);
    EXPECT_EQ(hex(t.transfer_host_text_to_pc[text]), hex(c.pc))
        << c.country << " with " << c.pc_code_page << ": download of host " << hex(c.host);
  }
}

TEST(ShippedCountryList, UsKeyPositions) {
  const auto file = shipped();
  const auto t = load(file, CountryMode::Keyboard, {});
  struct Case {
    unsigned vk;
    std::uint8_t position;
  };
  for (const Case c : {Case{0x1B, 0}, Case{0x7B, 12}, Case{0xC0, 16}, Case{0x30, 26},
                       Case{0x24, 31}, Case{0x51, 38}, Case{0xDC, 50}, Case{0xC4, 54},
                       Case{0x67, 54}, Case{0x41, 59}, Case{0x0D, 70}, Case{0xAC, 72},
                       Case{0x10, 74}, Case{0xB0, 85}, Case{0xAD, 90}, Case{0xB2, 94},
                       Case{0xB1, 95}, Case{0xCE, 100}, Case{0x01, 101}, Case{0x04, 104},
                       Case{0x05, 116}, Case{0xE2, 118}, Case{0x07, kNoKeyPosition}}) {
    EXPECT_EQ(t.scan_codes[c.vk], c.position) << std::hex << c.vk;
  }
  // Every key position but the Num Lock twins, which translation derives, has a code.
  std::array<bool, 119> reached{};
  for (const auto p : t.scan_codes) {
    if (p < reached.size()) reached[p] = true;
  }
  for (unsigned p = 0; p < 119; ++p) {
    if (p < 105 || p > 115) {
      EXPECT_TRUE(reached[p]) << "position " << p;
    }
  }
}

TEST(ShippedCountryList, NationalKeyboards) {
  const auto file = shipped();
  const auto choices = read_country_choices(file, {});
  for (const char* name : {"United States", "Austria/Germany", "United Kingdom", "France"}) {
    EXPECT_NE(std::find(choices.keyboards.begin(), choices.keyboards.end(), name),
              choices.keyboards.end())
        << name;
  }
  struct Case {
    const char* keyboard;
    std::uint8_t position;
    std::array<std::uint8_t, 3> characters;
  };
  // A few keys of each layout, as their keycaps show them.
  for (const Case c : {Case{"Germany", 27, {0xDF, '?', '\\'}}, Case{"Austria", 43, {'z', 'Z', 'z'}},
                       Case{"Germany", 68, {0xF6, 0xD6, 0xF6}}, Case{"Germany", 40, {'e', 'E', 0x80}},
                       Case{"United Kingdom", 19, {'3', 0xA3, '3'}},
                       Case{"United Kingdom", 118, {'\\', '|', '\\'}},
                       Case{"France", 38, {'a', 'A', 'a'}}, Case{"France", 18, {0xE9, '2', '~'}}}) {
    CountrySelection sel;
    sel.keyboard = c.keyboard;
    const auto t = load(file, CountryMode::Keyboard, sel);
    bool found = false;
    for (const auto& e : t.layout) {
      if (e.position != c.position) continue;
      found = true;
      EXPECT_EQ(e.characters, c.characters) << c.keyboard << " " << int{c.position};
    }
    EXPECT_TRUE(found) << c.keyboard << " " << int{c.position};
  }
  CountrySelection german;
  german.keyboard = "Germany";
  const auto g = load(file, CountryMode::Keyboard, german);
  // Windows gives the German Y key the code of Z: it must land on the Y position.
  bool swapped = false;
  for (const auto& r : g.scan_remaps) swapped |= r.code == 0x5A && r.replacement == 0x59;
  EXPECT_TRUE(swapped);
  // ^ then a gives â.
  bool composed = false;
  for (const auto& d : g.dead_keys) {
    if (d.dead_character != '^') continue;
    for (unsigned i = 0; i < d.count; ++i) composed |= d.base[i] == 'a' && d.composed[i] == 0xE2;
  }
  EXPECT_TRUE(composed);
}

}  // namespace
}  // namespace pelko::intl
