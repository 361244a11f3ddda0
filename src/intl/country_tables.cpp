/*
 * Reads the country list text and fills the screen, file transfer and keyboard tables from it, or
 * lists the names it offers. One reader makes a single pass from top to bottom: keywords choose
 * which table is being filled, and numbers go either straight into the next slot of a sequential
 * table or into an entry line that is applied when it is complete. Base tables are overwritten by
 * the lines of the selected country block, so the order of the parts in the file decides which
 * value stays. After the pass the reverse tables are derived from the forward ones.
 */
#include "intl/country_tables.h"

#include <algorithm>
#include <fstream>

namespace pelko::intl {

// Rows by high digit: host byte → the byte the host transfer program writes for it in text mode.
const ByteTable kHostTransferText = {
    0x00, 0x01, 0x02, 0x03, 0x9C, 0x09, 0x86, 0x7F, 0x97, 0x8D, 0x8E, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x9D, 0x85, 0x08, 0x87, 0x18, 0x19, 0x92, 0x8F, 0x1C, 0x1D, 0x1E, 0x1F,
    0x80, 0x81, 0x82, 0x83, 0x84, 0x0A, 0x17, 0x1B, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x05, 0x06, 0x07,
    0x90, 0x91, 0x16, 0x93, 0x94, 0x95, 0x96, 0x04, 0x98, 0x99, 0x9A, 0x9B, 0x14, 0x15, 0x9E, 0x1A,
    0x20, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0x5B, 0x2E, 0x3C, 0x28, 0x2B, 0x5D,
    0x26, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB1, 0x21, 0x24, 0x2A, 0x29, 0x3B, 0x5E,
    0x2D, 0x2F, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0x7C, 0x2C, 0x25, 0x5F, 0x3E, 0x3F,
    0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xC1, 0xC2, 0x60, 0x3A, 0x23, 0x40, 0x27, 0x3D, 0x22,
    0xC3, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9,
    0xCA, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0,
    0xD1, 0x7E, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7,
    0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7,
    0x7B, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED,
    0x7D, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0xEE, 0xEF, 0xF0, 0xF1, 0xF2, 0xF3,
    0x5C, 0x9F, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};

namespace {

// Starts from the identity, so codes without an entry below map to themselves. The 96 values cover
// 0xA0 to 0xFF, the last index being 0xA0 + 95; 0x7C is the single exception below that range.
constexpr ByteTable make_screen_to_dos() {
  ByteTable t{};
  for (unsigned i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(i);
  t[0x7C] = 0xB3;
  constexpr std::array<std::uint8_t, 96> high = {
      0xA0, 0xAD, 0x9B, 0x9C, 0x0F, 0x9D, 0x7C, 0x15, 0xFE, 0xA9, 0xA6, 0xAE, 0xAA, 0xAD, 0xAE, 0xE4,
      0xF8, 0xB1, 0xFD, 0xB3, 0xB4, 0xE6, 0x14, 0xF9, 0xB8, 0xB9, 0xA7, 0xAF, 0xAC, 0xAB, 0xBE, 0xA8,
      0xC0, 0xC1, 0xC2, 0xC3, 0x8E, 0x8F, 0x92, 0x80, 0xC8, 0x90, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
      0xD0, 0xA5, 0xD2, 0xD3, 0xD4, 0xD5, 0x99, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0x9A, 0xD5, 0xDE, 0xE1,
      0x85, 0xA0, 0x83, 0xE3, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
      0xF0, 0xA4, 0x95, 0xA2, 0x93, 0xF5, 0x94, 0xF7, 0xF8, 0x97, 0xA3, 0x96, 0x81, 0xFD, 0xFE, 0x98,
  };
  for (unsigned i = 0; i < high.size(); ++i) t[0xA0 + i] = high[i];
  return t;
}

}  // namespace

// The function is constexpr, so the table is filled before dynamic initialisation begins and other
// static objects can rely on it.
const ByteTable kScreenToDos = make_screen_to_dos();

// The transfer tables start as the identity, so a byte the file says nothing about travels
// unchanged. Scan codes start as "no key position" because a zero could not be told from a real
// position.
CountryTables::CountryTables() {
  for (unsigned i = 0; i < 256; ++i) {
    transfer_pc_to_host_text[i] = static_cast<std::uint8_t>(i);
    transfer_host_text_to_pc[i] = static_cast<std::uint8_t>(i);
  }
  scan_codes.fill(kNoKeyPosition);
}

namespace {

enum class Keyword { Base, Screen, Transfer, KeyScanCodes, KeyLayout, KeyScanMods, KeyEscapes,
                     Country, Or, CodePage, End };

struct KeywordName {
  std::string_view text;
  Keyword keyword;
};

constexpr std::array<KeywordName, 11> kKeywords = {{
    {"BASE", Keyword::Base},
    {"SCREEN", Keyword::Screen},
    {"TRANSFER", Keyword::Transfer},
    {"KEYSCANCODES", Keyword::KeyScanCodes},
    {"KEYLAYOUT", Keyword::KeyLayout},
    {"KEYSCANMODS", Keyword::KeyScanMods},
    {"KEYESCAPES", Keyword::KeyEscapes},
    {"COUNTRY", Keyword::Country},
    {"OR", Keyword::Or},
    {"CODEPAGE", Keyword::CodePage},
    {"END", Keyword::End},
}};

bool is_alnum(std::uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_blank(std::uint8_t c) { return c == ' ' || c == '\t'; }

// Lower-case letters are accepted. The longest keyword, KEYSCANCODES, has 12 letters, so a longer
// word is turned away before it is copied; raise the limit if a longer keyword is added.
std::optional<Keyword> keyword_of(std::string_view word) {
  if (word.size() > 12) return std::nullopt;
  std::string upper(word);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (const auto& k : kKeywords) {
    if (k.text == upper) return k.keyword;
  }
  return std::nullopt;
}

int digit_value(char c, int base) {
  // 99 is above both bases, so a character that is no digit fails the final comparison, as does
  // "B" in base 10.
  int v = 99;
  if (c >= '0' && c <= '9') v = c - '0';
  if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  return v < base ? v : -1;
}

// Two characters (or one) are hexadecimal, longer words decimal, so that code page numbers such
// as 1140 read as they are written. A word that is no number in its base is not one at all.
std::optional<int> number_of(std::string_view word) {
  // The length of the word decides the base: "25" is hexadecimal and gives 37, while "037" is
  // decimal and also gives 37. The limit of six digits keeps the value at 999999 or below, so the
  // int cannot overflow.
  const int base = word.size() <= 2 ? 16 : 10;
  if (word.size() > 6) return std::nullopt;
  int v = 0;
  for (const char c : word) {
    const int d = digit_value(c, base);
    if (d < 0) return std::nullopt;
    v = v * base + d;
  }
  return v;
}

// Names run to the end of the line; trailing blanks are not part of them.
std::string name_of(std::string_view rest) {
  std::size_t b = 0;
  while (b < rest.size() && is_blank(static_cast<std::uint8_t>(rest[b]))) ++b;
  std::size_t e = rest.size();
  while (e > b && is_blank(static_cast<std::uint8_t>(rest[e - 1]))) --e;
  return std::string(rest.substr(b, e - b));
}

// What the reader is filling at the moment.
enum class Table {
  // None and Skip both discard numbers. The Sequential kinds store each number as it arrives,
  // while the remaining kinds collect a line in entry_ first.
  None,
  Skip,
  SequentialScreen,
  SequentialTransfer,
  SequentialScan,
  CountryScreen,
  CountryTransfer,
  KeyLayout,
  KeyScanMods,
  KeyEscapes,
};

// The numbers of one entry line, split at its "=".
struct EntryLine {
  std::vector<int> left;
  std::vector<int> right;
  bool has_equals = false;
  void clear() {
    left.clear();
    right.clear();
    has_equals = false;
  }
};

std::optional<std::uint8_t> as_byte(int v) {
  if (v < 0 || v > 255) return std::nullopt;
  return static_cast<std::uint8_t>(v);
}

// Holds the state of one pass and is meant for a single read() call. In the two table modes
// choices is null; in Choices mode tables is null, and the mode checks keep table_ at None or Skip
// so that it is not used. The selection is held by reference and must outlive the reader.
class CountryReader {
 public:
  CountryReader(CountryMode mode, const CountrySelection& selection, CountryTables* tables,
                CountryChoices* choices)
      : mode_(mode), sel_(selection), t_(tables), choices_(choices) {
    // True for names that begin with "DOS"; country_screen_line() then converts the shown
    // character to its DOS byte.
    dos_ = sel_.pc_code_page.rfind("DOS", 0) == 0;
  }

  void read(std::span<const std::uint8_t> text) {
    const std::size_t n = std::min(text.size(), kMaxCountryFileBytes);
    std::string content(reinterpret_cast<const char*>(text.data()), n);
    if (!content.empty() && content.back() == 0x1A) content.pop_back();
    content += "\r\n";
    std::size_t p = 0;
    while (p < content.size() && !ended_) {
      // Lines end at CR, the LF after it skipped; a lone LF ends a line too, so that a file
      // saved by an editor that writes only LF reads the same.
      std::size_t e = p;
      while (e < content.size() && content[e] != '\r' && content[e] != '\n') ++e;
      read_line(std::string_view(content).substr(p, e - p));
      p = e;
      if (p < content.size() && content[p] == '\r') ++p;
      if (p < content.size() && content[p] == '\n') ++p;
    }
    // The last country block has no COUNTRY or BASE after it, so it is closed here; otherwise its
    // names would be missing from the choices.
    finish_block();
  }

 private:
  bool wants(CountryMode m) const { return mode_ == m; }

  void read_line(std::string_view line) {
    // An asterisk starts a comment only in the first column; further along it merely separates
    // words.
    if (!line.empty() && line[0] == '*') return;
    entry_.clear();
    std::size_t i = 0;
    while (i < line.size() && !ended_) {
      const auto c = static_cast<std::uint8_t>(line[i]);
      if (c == ',') {
        ++i;
        continue;
      }
      if (c == '=') {
        entry_.has_equals = true;
        ++i;
        continue;
      }
      if (!is_alnum(c)) {
        ++i;
        continue;
      }
      std::size_t e = i;
      while (e < line.size() && is_alnum(static_cast<std::uint8_t>(line[e]))) ++e;
      const std::string_view word = line.substr(i, e - i);
      i = e;
      // Keywords are tried before numbers. Numbers already collected on this line belong to the
      // table before the keyword, so the entry is finished before the keyword changes table_.
      if (const auto k = keyword_of(word)) {
        finish_entry();
        if (*k == Keyword::Transfer || *k == Keyword::Country || *k == Keyword::Or) {
          // The rest of the line becomes the name, blanks and keywords included, so nothing else
          // can follow on it. An OR therefore needs a line of its own after COUNTRY.
          named_keyword(*k, name_of(line.substr(i)));
          return;
        }
        keyword(*k);
        continue;
      }
      // Words that are neither keyword nor number are passed over. A stray short word can still
      // count: "be" reads as hexadecimal 190.
      if (const auto v = number_of(word)) number(*v);
    }
    finish_entry();
  }

  void keyword(Keyword k) {
    switch (k) {
      case Keyword::Base:
        finish_block();
        in_base_ = true;
        in_country_ = false;
        table_ = Table::None;
        break;
      case Keyword::Screen:
        if (in_country_) {
          block_has_screen_ = true;
          // The choice between filling and skipping is made once, here, from selected_ as it
          // stands at this moment.
          table_ = selected_ && wants(CountryMode::CodePages) ? Table::CountryScreen : Table::Skip;
        } else {
          start_sequential(in_base_ && wants(CountryMode::CodePages), Table::SequentialScreen);
        }
        break;
      case Keyword::KeyScanCodes:
        start_sequential(in_base_ && !in_country_ && wants(CountryMode::Keyboard),
                         Table::SequentialScan);
        break;
      case Keyword::KeyLayout:
      case Keyword::KeyScanMods:
      case Keyword::KeyEscapes:
        if (in_country_) block_has_keyboard_ = true;
        if (in_country_ && selected_ && wants(CountryMode::Keyboard)) {
          table_ = k == Keyword::KeyLayout     ? Table::KeyLayout
                   : k == Keyword::KeyScanMods ? Table::KeyScanMods
                                               : Table::KeyEscapes;
        } else {
          table_ = Table::Skip;
        }
        break;
      case Keyword::CodePage:
        // The next number is taken as the code page wherever it stands, on this line or a later
        // one, and does not reach the current table.
        expect_code_page_ = true;
        break;
      case Keyword::End:
        ended_ = true;
        break;
      case Keyword::Transfer:
      case Keyword::Country:
      case Keyword::Or:
        break;  // named keywords are handled with their names
    }
  }

  void named_keyword(Keyword k, const std::string& name) {
    switch (k) {
      case Keyword::Transfer:
        // Inside a country block a TRANSFER part corrects single bytes of that PC code page's
        // table after the screen lines: the screen-to-DOS rule is one table for every DOS code
        // page and sends some characters to one byte, so the lines alone cannot keep every
        // code page's table one to one.
        if (in_country_) {
          table_ = selected_ && wants(CountryMode::CodePages) && name == sel_.pc_code_page
                       ? Table::CountryTransfer
                       : Table::Skip;
          break;
        }
        // The PC code pages offered are the names of the TRANSFER parts outside country blocks, in
        // file order. The list is not checked for duplicates.
        if (choices_ != nullptr) choices_->pc_code_pages.push_back(name);
        start_sequential(in_base_ && wants(CountryMode::CodePages) && name == sel_.pc_code_page,
                         Table::SequentialTransfer);
        break;
      case Keyword::Country:
        // Must come first: it reports the previous block under block_name_ and block_code_page_,
        // which are replaced just below.
        finish_block();
        in_country_ = true;
        in_base_ = false;
        block_name_ = name;
        block_code_page_ = 0;
        selected_ = matches(name);
        table_ = Table::None;
        break;
      case Keyword::Or:
        // A further name for the same block. Once a name has matched, a later OR cannot undo it.
        // OR lines have to stand before the block's CODEPAGE, SCREEN, TRANSFER and key parts,
        // because those look at selected_ when they are read and are not revisited.
        if (in_country_ && !selected_) selected_ = matches(name);
        break;
      default:
        break;
    }
  }

  bool matches(const std::string& name) const {
    // Names are compared exactly, including case, unlike keywords. Which name counts depends on
    // the mode, so one block may be selected for the code pages and another for the keyboard.
    if (wants(CountryMode::CodePages)) return name == sel_.screen_code_page;
    if (wants(CountryMode::Keyboard)) return name == sel_.keyboard;
    // In Choices mode no block is selected, so no country line is collected or applied.
    return false;
  }

  void start_sequential(bool wanted, Table table) {
    table_ = wanted ? table : Table::Skip;
    next_index_ = 0;
  }

  void number(int v) {
    if (expect_code_page_) {
      expect_code_page_ = false;
      if (in_country_) {
        block_code_page_ = v;
        if (selected_ && wants(CountryMode::CodePages) && t_ != nullptr) t_->host_code_page = v;
      }
      return;
    }
    switch (table_) {
      case Table::SequentialScreen:
        store_next(t_->screen.host_to_pc, v);
        break;
      case Table::SequentialTransfer:
        store_next(t_->transfer_pc_to_host_text, v);
        break;
      case Table::SequentialScan:
        store_next(t_->scan_codes, v);
        break;
      case Table::CountryScreen:
      case Table::CountryTransfer:
      case Table::KeyLayout:
      case Table::KeyScanMods:
      case Table::KeyEscapes:
        (entry_.has_equals ? entry_.right : entry_.left).push_back(v);
        break;
      case Table::None:
      case Table::Skip:
        break;
    }
  }

  // Sequential tables take 256 numbers; more are ignored. A number that is no byte still takes
  // its place, so that the rest of the table stays where the file put it.
  void store_next(ByteTable& table, int v) {
    if (next_index_ >= table.size()) return;
    if (const auto b = as_byte(v)) table[next_index_] = *b;
    ++next_index_;
  }

  // One entry line of a country block is complete.
  void finish_entry() {
    // Also reached at keywords and on lines without numbers, where there is nothing to apply.
    if (entry_.left.empty() && entry_.right.empty()) return;
    switch (table_) {
      case Table::CountryScreen:
        country_screen_line();
        break;
      case Table::CountryTransfer:
        country_transfer_line();
        break;
      case Table::KeyLayout:
        layout_line();
        break;
      case Table::KeyScanMods:
        scan_mod_line();
        break;
      case Table::KeyEscapes:
        escape_line();
        break;
      default:
        break;
    }
    entry_.clear();
  }

  // h = p: the host byte is shown as p, and the PC file character for p travels as the host
  // transfer program's text for h.
  void country_screen_line() {
    if (!entry_.has_equals || entry_.left.empty() || entry_.right.empty()) return;
    const auto h = as_byte(entry_.left[0]);
    const auto p = as_byte(entry_.right[0]);
    if (!h || !p) return;
    t_->screen.host_to_pc[*h] = *p;
    // The shown character is a Windows one, but the transfer table is indexed by the byte in the
    // PC file, so for a DOS code page it is converted first.
    const std::uint8_t q = dos_ ? kScreenToDos[*p] : *p;
    t_->transfer_pc_to_host_text[q] = kHostTransferText[*h];
  }

  // x = t: the PC file byte x travels as the host transfer program's text byte t.
  void country_transfer_line() {
    if (!entry_.has_equals || entry_.left.empty() || entry_.right.empty()) return;
    const auto x = as_byte(entry_.left[0]);
    const auto text = as_byte(entry_.right[0]);
    if (!x || !text) return;
    t_->transfer_pc_to_host_text[*x] = *text;
  }

  void layout_line() {
    if (!entry_.has_equals || entry_.left.empty() || entry_.right.empty()) return;
    LayoutEntry e;
    const auto pos = as_byte(entry_.left[0]);
    const auto c1 = as_byte(entry_.right[0]);
    if (!pos || !c1) return;
    e.position = *pos;
    // The first character stands in for the second and third when they are absent or no byte. "1E
    // = 61, 41" therefore gives position 0x1E the characters 0x61, 0x41 and 0x61.
    e.characters = {*c1, *c1, *c1};
    for (std::size_t i = 1; i < entry_.right.size() && i < 3; ++i) {
      if (const auto c = as_byte(entry_.right[i])) e.characters[i] = *c;
    }
    t_->layout.push_back(e);
  }

  void scan_mod_line() {
    if (!entry_.has_equals || entry_.left.empty() || entry_.right.empty()) return;
    const auto code = as_byte(entry_.left[0]);
    const auto replacement = as_byte(entry_.right[0]);
    if (!code || !replacement) return;
    t_->scan_remaps.push_back({*code, *replacement});
  }

  // position shift dead b1, b2, ... = c1, c2, ...: as many pairs as both lists give, at most 8.
  void escape_line() {
    // Three leading numbers and at least one base character are needed, which also keeps size() -
    // 3 below from wrapping round. In "1A 0 5E 61 65 = E2 EA EE" the left side has 5 - 3 = 2 base
    // characters, so 61 pairs with E2, 65 with EA, and EE is left out.
    if (!entry_.has_equals || entry_.left.size() < 4 || entry_.right.empty()) return;
    DeadKeyEntry e;
    const auto pos = as_byte(entry_.left[0]);
    const auto shift = as_byte(entry_.left[1]);
    const auto dead = as_byte(entry_.left[2]);
    if (!pos || !shift || !dead) return;
    e.position = *pos;
    e.shift_state = *shift;
    e.dead_character = *dead;
    const std::size_t n =
        std::min({entry_.left.size() - 3, entry_.right.size(), kMaxDeadKeyCharacters});
    for (std::size_t i = 0; i < n; ++i) {
      const auto b = as_byte(entry_.left[3 + i]);
      const auto c = as_byte(entry_.right[i]);
      // Stops at the first bad pair and keeps those before it, so the first count slots of both
      // arrays are filled without gaps.
      if (!b || !c) break;
      e.base[i] = *b;
      e.composed[i] = *c;
      e.count = static_cast<std::uint8_t>(i + 1);
    }
    if (e.count > 0) t_->dead_keys.push_back(e);
  }

  // A country block ends at the next COUNTRY or BASE, at END or at the end of the file.
  void finish_block() {
    if (in_country_ && choices_ != nullptr) {
      // The block is listed under its COUNTRY name alone; OR names serve for matching and are not
      // offered. The code page stays 0 when the block gave none.
      if (block_has_screen_) choices_->screen_code_pages.push_back({block_name_, block_code_page_});
      if (block_has_keyboard_) choices_->keyboards.push_back(block_name_);
    }
    in_country_ = false;
    block_has_screen_ = false;
    block_has_keyboard_ = false;
    selected_ = false;
  }

  CountryMode mode_;
  const CountrySelection& sel_;
  CountryTables* t_;
  CountryChoices* choices_;
  bool dos_ = false;

  bool ended_ = false;
  // in_base_ and in_country_ are never true together, and both are false until the first BASE or
  // COUNTRY.
  bool in_base_ = false;
  bool in_country_ = false;
  bool selected_ = false;
  bool expect_code_page_ = false;
  Table table_ = Table::None;
  std::size_t next_index_ = 0;
  EntryLine entry_;

  std::string block_name_;
  int block_code_page_ = 0;
  bool block_has_screen_ = false;
  bool block_has_keyboard_ = false;
};

// Position of the first entry with that name, or nullopt when the selection is not in the list.
// The branch is taken at compile time because a ScreenChoice is compared by its name member and a
// plain string directly.
template <typename T>
std::optional<std::size_t> index_of(const std::vector<T>& list, const std::string& name) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if constexpr (std::is_same_v<T, ScreenChoice>) {
      if (list[i].name == name) return i;
    } else {
      if (list[i] == name) return i;
    }
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> read_file(const std::string& path, platform::Ui& ui) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ui.message_box("File \"country.lst\" was not found.\nYou may need to re-install Pelko.",
                   "Pelko - file not found", platform::MessageIcon::Exclamation,
                   platform::MessageButtons::Ok);
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(kMaxCountryFileBytes);
  // A file shorter than the buffer leaves the stream in a failed state, which is expected here;
  // gcount() still tells how many bytes arrived, and the buffer is cut to that. Anything beyond
  // kMaxCountryFileBytes is not read.
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

}  // namespace

void read_country_text(std::span<const std::uint8_t> text, CountryMode mode,
                       const CountrySelection& selection, CountryTables& tables) {
  // Choices fill no tables, so the tables are left as they were; read_country_choices() handles
  // that mode.
  if (mode == CountryMode::Choices) return;
  if (mode == CountryMode::Keyboard) {
    // The reader appends to these three lists, so without clearing them a second load would keep
    // the entries of the former keyboard.
    tables.layout.clear();
    tables.scan_remaps.clear();
    tables.dead_keys.clear();
  }
  CountryReader(mode, selection, &tables, nullptr).read(text);
  rebuild_reverse(tables.screen);
  // Inverts the transfer table once the base and country lines are both in. When two PC bytes
  // share a text byte the higher one wins, because x counts upwards; a text byte that no PC byte
  // produces keeps the entry it had.
  for (unsigned x = 0; x < 256; ++x) {
    tables.transfer_host_text_to_pc[tables.transfer_pc_to_host_text[x]] =
        static_cast<std::uint8_t>(x);
  }
}

CountryChoices read_country_choices(std::span<const std::uint8_t> text,
                                    const CountrySelection& selection) {
  CountryChoices choices;
  CountryReader(CountryMode::Choices, selection, nullptr, &choices).read(text);
  // The indexes are looked up after the whole text is read, when the lists are complete.
  choices.selected_screen_code_page =
      index_of(choices.screen_code_pages, selection.screen_code_page);
  choices.selected_pc_code_page = index_of(choices.pc_code_pages, selection.pc_code_page);
  choices.selected_keyboard = index_of(choices.keyboards, selection.keyboard);
  return choices;
}

// False means the file could not be opened: the user has been told and the tables are untouched.
// Malformed lines are skipped during reading and do not make the result false.
bool load_country_tables(const std::string& path, CountryMode mode,
                         const CountrySelection& selection, CountryTables& tables,
                         platform::Ui& ui) {
  const auto bytes = read_file(path, ui);
  if (!bytes) return false;
  read_country_text(*bytes, mode, selection, tables);
  return true;
}

// An empty result means the file could not be opened, whereas a readable file that names nothing
// gives empty lists.
std::optional<CountryChoices> load_country_choices(const std::string& path,
                                                   const CountrySelection& selection,
                                                   platform::Ui& ui) {
  const auto bytes = read_file(path, ui);
  if (!bytes) return std::nullopt;
  return read_country_choices(*bytes, selection);
}

}  // namespace pelko::intl
