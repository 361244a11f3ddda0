#include "intl/country_tables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/testing/recording_ui.h"

namespace pelko::intl {
namespace {

// The span only points into s, so the string has to live until the reader returns.
std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A sequential table of 256 numbers: entry i is f(i), sixteen to a line.
template <typename F>
std::string table_lines(F f) {
  std::string out;
  char buf[4];
  for (unsigned i = 0; i < 256; ++i) {
    // Two digits per number matter: the reader takes words of up to two characters as hexadecimal.
    // The mask keeps a value to two digits, so it fits buf with its terminating null.
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(f(i)) & 0xFFu);
    out += buf;
    out += (i % 16 == 15) ? "\r\n" : " ";
  }
  return out;
}

std::string identity_table() {
  return table_lines([](unsigned i) { return i; });
}

CountryTables read(const std::string& text, CountryMode mode, const CountrySelection& sel = {}) {
  CountryTables t;
  read_country_text(bytes(text), mode, sel, t);
  return t;
}

// Host byte 0x41 is set to 0, which leaves 0xC1 as the one byte that shows 0x41. Host byte 0x05 is
// set to 0 as well, so no host byte shows 0x05.
TEST(CountryReader, BaseScreenTableTranslatesBothWays) {
  const std::string text = "BASE\r\nSCREEN\r\n" + table_lines([](unsigned i) {
    return i == 0xC1 ? 0x41u : i == 0x41 ? 0u : i == 0x05 ? 0u : i;
  }) + "END\r\n";
  const auto t = read(text, CountryMode::CodePages);
  EXPECT_EQ(t.screen.host_to_pc[0xC1], 0x41);
  EXPECT_EQ(t.screen.pc_to_host[0x41], 0xC1);
  // A host byte shown as a null has no reverse entry; a character no host byte shows goes to 0.
  EXPECT_EQ(t.screen.host_to_pc[0x05], 0);
  EXPECT_EQ(t.screen.pc_to_host[0x05], 0);
  EXPECT_EQ(t.screen.pc_to_host[0], 0);
}

TEST(CountryReader, CountryScreenLineChangesScreenAndDosTransferTables) {
  const std::string text = "BASE\r\nTRANSFER DOS (US 437)\r\n" + identity_table() +
                           "COUNTRY Germany\r\nCODEPAGE 273\r\nSCREEN\r\n4A = C4\r\n63 = 7B\r\nEND\r\n";
  CountrySelection sel;
  sel.screen_code_page = "Germany";
  const auto t = read(text, CountryMode::CodePages, sel);
  EXPECT_EQ(t.screen.host_to_pc[0x4A], 0xC4);
  EXPECT_EQ(t.screen.pc_to_host[0xC4], 0x4A);
  // From "4A = C4": kScreenToDos turns 0xC4 into 0x8E, and kHostTransferText gives 0x5B for host
  // byte 0x4A.
  EXPECT_EQ(t.transfer_pc_to_host_text[0x8E], 0x5B);
  // The base table also sends 0x5B to 0x5B. The reverse table is built in rising order, so the
  // later 0x8E wins.
  EXPECT_EQ(t.transfer_host_text_to_pc[0x5B], 0x8E);
  // Three characters make the number decimal, so it is 273 and not 0x273.
  EXPECT_EQ(t.host_code_page, 273);

  // The same line with a Windows PC code page takes the screen character itself.
  sel.pc_code_page = "Windows (1252)";
  const std::string windows = "BASE\r\nTRANSFER Windows (1252)\r\n" + identity_table() +
                              "COUNTRY Germany\r\nSCREEN\r\n4A = C4\r\n";
  const auto w = read(windows, CountryMode::CodePages, sel);
  EXPECT_EQ(w.transfer_pc_to_host_text[0xC4], 0x5B);
  // Without the DOS step the line touches entry 0xC4 alone, and 0x8E keeps the identity value from
  // the base section.
  EXPECT_EQ(w.transfer_pc_to_host_text[0x8E], 0x8E);
}

// A country's TRANSFER part corrects bytes of its own PC code page after the screen lines, in
// the selected block only, and adds no second entry to the PC code page choices.
TEST(CountryReader, CountryTransferPartCorrectsItsPcCodePageOnly) {
  const std::string text = "BASE\r\nTRANSFER DOS (850)\r\n" + identity_table() +
                           "TRANSFER DOS (US 437)\r\n" + identity_table() +
                           "COUNTRY Germany\r\nSCREEN\r\n4A = C4\r\n"
                           "TRANSFER DOS (850)\r\n8E = 8F\r\nB6 = 5B\r\n"
                           "COUNTRY France\r\nSCREEN\r\nTRANSFER DOS (850)\r\n41 = 99\r\nEND\r\n";
  CountrySelection sel;
  sel.screen_code_page = "Germany";
  sel.pc_code_page = "DOS (850)";
  const auto t = read(text, CountryMode::CodePages, sel);
  EXPECT_EQ(t.screen.host_to_pc[0x4A], 0xC4);
  EXPECT_EQ(t.transfer_pc_to_host_text[0xB6], 0x5B);
  EXPECT_EQ(t.transfer_pc_to_host_text[0x8E], 0x8F);
  EXPECT_EQ(t.transfer_host_text_to_pc[0x5B], 0xB6);
  EXPECT_EQ(t.transfer_pc_to_host_text[0x41], 0x41);  // France's part is not read
  sel.pc_code_page = "DOS (US 437)";
  const auto us = read(text, CountryMode::CodePages, sel);
  EXPECT_EQ(us.transfer_pc_to_host_text[0x8E], 0x5B);  // the screen line's own rule
  EXPECT_EQ(us.transfer_pc_to_host_text[0xB6], 0xB6);
  const auto c = read_country_choices(bytes(text), sel);
  EXPECT_EQ(c.pc_code_pages, (std::vector<std::string>{"DOS (850)", "DOS (US 437)"}));
}

TEST(CountryReader, OnlyTheSelectedBlocksAndTransferPartCount) {
  // Each section and block stores a value of its own, so the result tells which one was read. The
  // selection keeps its default PC code page, "DOS (US 437)", so the transfer table must hold 0x22
  // and not 0x11.
  const std::string text =
      "BASE\r\n"
      "TRANSFER DOS (850)\r\n" + table_lines([](unsigned) { return 0x11u; }) +
      "TRANSFER DOS (US 437)\r\n" + table_lines([](unsigned) { return 0x22u; }) +
      "COUNTRY France\r\nCODEPAGE 297\r\nSCREEN\r\n4A = 01\r\n"
      "COUNTRY Belgium\r\nOR Switzerland\r\nOR International\r\nCODEPAGE 500\r\n"
      "SCREEN\r\n4A = 02\r\n"
      "COUNTRY Euro\r\nCODEPAGE 1140\r\nSCREEN\r\n4A = 03\r\n"
      "END\r\nCOUNTRY Late\r\nSCREEN\r\n4A = 04\r\n";
  struct Case {
    const char* name;
    std::uint8_t shown;
    int code_page;
  };
  // Switzerland and International reach the Belgium block through its OR lines. Late stands after
  // END and Nowhere has no block, so both leave the built-in 0xA2 and code page 0.
  for (const Case c : {Case{"France", 0x01, 297}, Case{"Switzerland", 0x02, 500},
                       Case{"International", 0x02, 500}, Case{"Euro", 0x03, 1140},
                       Case{"Late", 0xA2, 0}, Case{"Nowhere", 0xA2, 0}}) {
    CountrySelection sel;
    sel.screen_code_page = c.name;
    const auto t = read(text, CountryMode::CodePages, sel);
    EXPECT_EQ(t.screen.host_to_pc[0x4A], c.shown) << c.name;
    EXPECT_EQ(t.host_code_page, c.code_page) << c.name;
    EXPECT_EQ(t.transfer_pc_to_host_text[0x41], 0x22) << c.name;
  }
}

TEST(CountryReader, CommentsLineEndsAndEndOfFileMarks) {
  const std::string body = "BASE\r\n*SCREEN\r\n" + table_lines([](unsigned) { return 0x33u; }) +
                           "KEYSCANCODES\r\n" + table_lines([](unsigned) { return 0x44u; });
  // The commented SCREEN is no section: its numbers go nowhere and the screen keeps 037.
  const auto t = read(body, CountryMode::CodePages);
  EXPECT_EQ(t.screen.host_to_pc[0xC1], 'A');
  const auto k = read(body, CountryMode::Keyboard);
  EXPECT_EQ(k.scan_codes[0x41], 0x44);

  // LF-only lines and a closing Ctrl-Z read the same as CR LF.
  std::string lf = "BASE\nKEYSCANCODES\n" + table_lines([](unsigned i) { return i ^ 1u; });
  for (auto pos = lf.find("\r\n"); pos != std::string::npos; pos = lf.find("\r\n")) {
    lf.erase(pos, 1);
  }
  lf += '\x1A';
  const auto l = read(lf, CountryMode::Keyboard);
  EXPECT_EQ(l.scan_codes[0x00], 0x01);
  EXPECT_EQ(l.scan_codes[0xFF], 0xFE);
}

TEST(CountryReader, KeyboardParts) {
  const std::string text =
      "BASE\r\nKEYSCANCODES\r\n" + table_lines([](unsigned i) { return i < 0x80 ? i : 0xFFu; }) +
      "COUNTRY German\r\n"
      "KEYSCANMODS\r\nDC = C0\r\n5A=59\r\n"
      "KEYLAYOUT\r\n10 = 5E\r\n11 = 31, 21\r\n12 = 32, 22, B2\r\n"
      "KEYESCAPES\r\n10 00 5E 61, 65, 69 = E2, EA, EE\r\n"
      "1C 01 60 61 62 63 64 65 66 67 68 69 6A = 01, 02, 03, 04, 05, 06, 07, 08, 09, 0A\r\n"
      "SCREEN\r\n4A = 01\r\n";
  CountrySelection sel;
  sel.keyboard = "German";
  CountryTables t;
  t.layout.push_back({});  // a previous load's entries go first
  read_country_text(bytes(text), CountryMode::Keyboard, sel, t);
  EXPECT_EQ(t.scan_codes[0x41], 0x41);
  EXPECT_EQ(t.scan_codes[0xC0], 0xFF);
  ASSERT_EQ(t.scan_remaps.size(), 2u);
  EXPECT_EQ(t.scan_remaps[0].code, 0xDC);
  EXPECT_EQ(t.scan_remaps[0].replacement, 0xC0);
  // Written as "5A=59": the "=" splits words without blanks around it.
  EXPECT_EQ(t.scan_remaps[1].code, 0x5A);
  ASSERT_EQ(t.layout.size(), 3u);
  using C = std::array<std::uint8_t, 3>;
  EXPECT_EQ(t.layout[0].position, 0x10);
  EXPECT_EQ(t.layout[0].characters, (C{0x5E, 0x5E, 0x5E}));
  // Two characters given, so the third state falls back to the first one, 0x31.
  EXPECT_EQ(t.layout[1].characters, (C{0x31, 0x21, 0x31}));
  EXPECT_EQ(t.layout[2].characters, (C{0x32, 0x22, 0xB2}));
  // The first line has six numbers on the left; three name the key, state and dead character,
  // which leaves three bases for three composed characters.
  ASSERT_EQ(t.dead_keys.size(), 2u);
  EXPECT_EQ(t.dead_keys[0].position, 0x10);
  EXPECT_EQ(t.dead_keys[0].dead_character, 0x5E);
  EXPECT_EQ(t.dead_keys[0].count, 3);
  EXPECT_EQ(t.dead_keys[0].base[2], 0x69);
  EXPECT_EQ(t.dead_keys[0].composed[2], 0xEE);
  // Ten base characters: the entry keeps eight.
  EXPECT_EQ(t.dead_keys[1].shift_state, 1);
  EXPECT_EQ(t.dead_keys[1].count, 8);
  EXPECT_EQ(t.dead_keys[1].composed[7], 0x08);
  // Keyboard loads leave the screen alone.
  EXPECT_EQ(t.screen.host_to_pc[0x4A], 0xA2);
}

TEST(CountryReader, DamagedLinesStayInsideTheTables) {
  const std::string text =
      "BASE\r\nSCREEN\r\n" + identity_table() + identity_table() +  // 512 numbers
      "COUNTRY X\r\nSCREEN\r\n"
      "400 = 41\r\n"      // host byte beyond the table
      "C1 = 999\r\n"      // character beyond a byte
      "C2 C3\r\n"         // no "="
      "= 44\r\n"          // nothing on the left
      "ZZ = 45\r\n"       // no number
      "C4 = 46 junk !\r\n"
      "C5 =\r\n"
      "KEYLAYOUT\r\n300 = 41\r\n"
      "KEYESCAPES\r\n10 00 = 41\r\n";
  CountrySelection sel;
  sel.screen_code_page = "X";
  sel.keyboard = "X";
  const auto t = read(text, CountryMode::CodePages, sel);
  // "C1 = 999" is dropped because 999 is no byte. "C2 C3" and "C5 =" each lack a part of an entry,
  // so those host bytes keep their identity values too.
  EXPECT_EQ(t.screen.host_to_pc[0xC1], 0xC1);
  EXPECT_EQ(t.screen.host_to_pc[0xC2], 0xC2);
  // The first number after the "=" counts; "junk" is no number and is passed over.
  EXPECT_EQ(t.screen.host_to_pc[0xC4], 0x46);
  EXPECT_EQ(t.screen.host_to_pc[0xC5], 0xC5);
  EXPECT_EQ(t.screen.host_to_pc[0x00], 0x00);
  const auto k = read(text, CountryMode::Keyboard, sel);
  // 300 has three characters, so it is decimal and too large for a position. The escape line has
  // two numbers on the left where at least four are needed.
  EXPECT_TRUE(k.layout.empty());
  EXPECT_TRUE(k.dead_keys.empty());
}

TEST(CountryChoicesTest, ListsBlocksByTheirParts) {
  // United States has both a screen and a keyboard section, Euro only a screen one and German keys
  // only a keyboard one, so each list holds two of the three blocks. The blanks after the Windows
  // name check that names are trimmed.
  const std::string text =
      "BASE\r\nSCREEN\r\n00\r\nTRANSFER DOS (US 437)\r\nTRANSFER Windows (1252)  \r\n"
      "COUNTRY United States\r\nCODEPAGE 037\r\nSCREEN\r\nKEYLAYOUT\r\n"
      "COUNTRY Euro\r\nOR Other\r\nCODEPAGE 1141\r\nSCREEN\r\n"
      "COUNTRY German keys\r\nKEYESCAPES\r\n"
      "END\r\n";
  CountrySelection sel;
  sel.screen_code_page = "Euro";
  sel.pc_code_page = "Windows (1252)";
  sel.keyboard = "Gone";
  const auto c = read_country_choices(bytes(text), sel);
  ASSERT_EQ(c.screen_code_pages.size(), 2u);
  EXPECT_EQ(c.screen_code_pages[0].name, "United States");
  // 037 is read as decimal 37; the two-character 37 would have given 55.
  EXPECT_EQ(c.screen_code_pages[0].code_page, 37);
  // The list shows the COUNTRY name; the OR name of the block is not listed.
  EXPECT_EQ(c.screen_code_pages[1].name, "Euro");
  EXPECT_EQ(c.screen_code_pages[1].code_page, 1141);
  EXPECT_EQ(c.pc_code_pages, (std::vector<std::string>{"DOS (US 437)", "Windows (1252)"}));
  EXPECT_EQ(c.keyboards, (std::vector<std::string>{"United States", "German keys"}));
  EXPECT_EQ(c.selected_screen_code_page, 1u);
  EXPECT_EQ(c.selected_pc_code_page, 1u);
  EXPECT_FALSE(c.selected_keyboard.has_value());
}

TEST(CountryFile, MissingFileIsReportedAndFails) {
  platform::testing::RecordingUi ui;
  CountryTables t;
  EXPECT_FALSE(load_country_tables("/nonexistent/country.lst", CountryMode::CodePages, {}, t, ui));
  EXPECT_FALSE(load_country_choices("/nonexistent/country.lst", {}, ui).has_value());
  // Each of the two loaders shows its own message.
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text,
            "File \"country.lst\" was not found.\nYou may need to re-install Pelko.");
  EXPECT_EQ(ui.messages[0].caption, "Pelko - file not found");
  // The tables a failed load leaves are still usable.
  EXPECT_EQ(t.screen.host_to_pc[0xC1], 'A');
}

TEST(CountryFile, ReadsAFileFromDisk) {
  const std::string path = ::testing::TempDir() + "country_reader_test.lst";
  {
    // The inner scope closes the stream, so its buffered text is on disk before the loader opens
    // the file.
    std::ofstream out(path, std::ios::binary);
    out << "BASE\r\nKEYSCANCODES\r\n" << table_lines([](unsigned) { return 0x07u; });
  }
  platform::testing::RecordingUi ui;
  CountryTables t;
  EXPECT_TRUE(load_country_tables(path, CountryMode::Keyboard, {}, t, ui));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(t.scan_codes[0x90], 0x07);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace pelko::intl
