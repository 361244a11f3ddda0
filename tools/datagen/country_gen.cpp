// Generates country.lst from data/country/country.txt and the system's iconv tables.
//
//   country_gen SOURCE OUTPUT
//
// Character tables come from iconv (every Debian machine has the IBMnnn host code pages and the
// PC code pages), so the shipped tables are as right as glibc's. The source names the tables,
// the countries and their code page numbers, the US key positions and the national layouts.
#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "intl/country_tables.h"

namespace {

using Table = std::array<int, 256>;  // -1 where a byte has no counterpart

[[noreturn]] void fail(const std::string& why) {
  std::cerr << "country_gen: " << why << '\n';
  std::exit(1);
}

// One conversion through iconv: the code points of a single-byte code page, or the byte of a
// code point in one. Both directions go through UTF-32 so that the result is a plain number.
class Converter {
 public:
  Converter(const std::string& to, const std::string& from) {
    cd_ = iconv_open(to.c_str(), from.c_str());
    if (cd_ == reinterpret_cast<iconv_t>(-1)) fail("iconv cannot convert " + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::optional<std::vector<unsigned char>> run(const std::vector<unsigned char>& in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::vector<unsigned char> src = in;
    std::vector<unsigned char> out(16);
    char* ip = reinterpret_cast<char*>(src.data());
    std::size_t il = src.size();
    char* op = reinterpret_cast<char*>(out.data());
    std::size_t ol = out.size();
    if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0) {
      return std::nullopt;
    }
    out.resize(out.size() - ol);
    return out;
  }

 private:
  iconv_t cd_;
};

// Byte → code point of a single-byte code page.
Table to_unicode(const std::string& charset) {
  Converter c("UTF-32BE", charset);
  Table t;
  for (int b = 0; b < 256; ++b) {
    const auto r = c.run({static_cast<unsigned char>(b)});
    t[static_cast<std::size_t>(b)] =
        r && r->size() == 4 ? ((*r)[0] << 24 | (*r)[1] << 16 | (*r)[2] << 8 | (*r)[3]) : -1;
  }
  return t;
}

// Code point → byte of a single-byte code page, or -1.
std::map<int, int> from_unicode(const Table& forward) {
  std::map<int, int> m;
  for (int b = 0; b < 256; ++b) {
    const int u = forward[static_cast<std::size_t>(b)];
    if (u >= 0 && !m.count(u)) m[u] = b;
  }
  return m;
}

// The transfer tables written here are meant for the reader's built-in text table of the host
// transfer program (host byte → text byte), so the generator uses that very table.
using pelko::intl::kHostTransferText;

// The PC characters that stand for the host's DUP and FIELD MARK.
constexpr int kHostDup = 0x1C;
constexpr int kHostFieldMark = 0x1E;
constexpr int kPcDup = 0x8E;
constexpr int kPcFieldMark = 0x8F;

bool is_graphic(int u) { return u >= 0x20 && u != 0x7F && !(u >= 0x80 && u < 0xA0); }

// Host characters that Windows-1252 lacks, shown as the character that looks like them. Each
// stands in for one that its code page does not have, so the screen table stays one to one.
int best_fit(int u) {
  if (u == 0x203E) return 0xAF;  // overline (code page 285) as macron
  return u;
}

// Host byte → Windows-1252 character shown for it: graphics as themselves, controls as nulls,
// DUP and FIELD MARK as their own two characters.
Table screen_table(const std::string& host) {
  const Table hu = to_unicode(host);
  const auto pc = from_unicode(to_unicode("CP1252"));
  Table t;
  for (int h = 0; h < 256; ++h) {
    const int u = hu[static_cast<std::size_t>(h)];
    int p = 0;
    if (is_graphic(u)) {
      const auto it = pc.find(best_fit(u));
      if (it == pc.end()) fail(host + " has a character that Windows-1252 cannot show");
      p = it->second;
    }
    t[static_cast<std::size_t>(h)] = p;
  }
  t[kHostDup] = kPcDup;
  t[kHostFieldMark] = kPcFieldMark;
  return t;
}

// PC file byte → text byte of the host transfer program, for files in the PC code page and a
// host in code page 037. Characters both sides know go to the host text of their 037 byte; the
// rest are paired in order, so that the table stays one to one and no file byte is lost.
Table transfer_table(const std::string& pc_charset) {
  const Table pu = to_unicode(pc_charset);
  const auto host = from_unicode(to_unicode("IBM037"));
  Table t;
  t.fill(-1);
  std::array<bool, 256> text_used{};
  for (int x = 0; x < 256; ++x) {
    const auto it = host.find(pu[static_cast<std::size_t>(x)]);
    if (it == host.end()) continue;
    const int text = kHostTransferText[static_cast<std::size_t>(it->second)];
    if (text_used[static_cast<std::size_t>(text)]) continue;
    t[static_cast<std::size_t>(x)] = text;
    text_used[static_cast<std::size_t>(text)] = true;
  }
  int next_text = 0;
  for (int x = 0; x < 256; ++x) {
    if (t[static_cast<std::size_t>(x)] >= 0) continue;
    while (text_used[static_cast<std::size_t>(next_text)]) ++next_text;
    t[static_cast<std::size_t>(x)] = next_text;
    text_used[static_cast<std::size_t>(next_text)] = true;
  }
  return t;
}

// The key positions by name, 0..118.
const std::vector<std::string>& key_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n = {"Escape"};
    // Appended, not "F" + ...: GCC 12 at -O3 warns falsely (-Wrestrict) on that concatenation.
    for (int i = 1; i <= 12; ++i) n.emplace_back("F").append(std::to_string(i));
    for (const char* s : {"Print", "ScrLock", "Pause", "`", "1", "2", "3", "4", "5", "6", "7",
                          "8", "9", "0", "-", "=", "BackSp", "Insert", "Home", "PageUp",
                          "NumLock", "Num /", "Num *", "Num -", "Tab", "Q", "W", "E", "R", "T",
                          "Y", "U", "I", "O", "P", "[", "]", "\\", "Delete", "End", "PageDown",
                          "Num-7", "Num-8", "Num-9", "Num +", "CapsLock", "A", "S", "D", "F",
                          "G", "H", "J", "K", "L", ";", "'", "Enter", "Num-4", "Num-5", "Num-6",
                          "Shift-L", "Z", "X", "C", "V", "B", "N", "M", ",", ".", "/", "Shift-R",
                          "Up", "Num-1", "Num-2", "Num-3", "Enter-R", "Ctrl-L", "Alt-L", "Space",
                          "Alt-R", "Ctrl-R", "Left", "Down", "Right", "Num-0", "Num-Dot",
                          "Click-L", "Click-R", "Double-L", "Double-R", "Lock-7", "Lock-8",
                          "Lock-9", "Lock-4", "Lock-5", "Lock-6", "Lock-1", "Lock-2", "Lock-3",
                          "Lock-0", "Lock-Dot", "Click-M", "Double-M", "Local"}) {
      n.emplace_back(s);
    }
    if (n.size() != 119) fail("the key position list is not 119 long");
    return n;
  }();
  return names;
}

int key_position(const std::string& name, int line) {
  const auto& names = key_names();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  fail("line " + std::to_string(line) + ": unknown key position '" + name + "'");
}

// UTF-8 text → Windows-1252 bytes, one per character.
std::vector<int> cp1252_chars(const std::string& utf8, int line) {
  static Converter c("CP1252", "UTF-8");
  const auto r = c.run(std::vector<unsigned char>(utf8.begin(), utf8.end()));
  if (!r) fail("line " + std::to_string(line) + ": '" + utf8 + "' is not in Windows-1252");
  return std::vector<int>(r->begin(), r->end());
}

int cp1252_char(const std::string& utf8, int line) {
  const auto v = cp1252_chars(utf8, line);
  if (v.size() != 1) fail("line " + std::to_string(line) + ": '" + utf8 + "' is not one character");
  return v[0];
}

int hex_byte(const std::string& s, int line) {
  std::size_t used = 0;
  const unsigned long v = std::stoul(s, &used, 16);
  if (used != s.size() || v > 255) fail("line " + std::to_string(line) + ": bad byte " + s);
  return static_cast<int>(v);
}

std::string hex(int v) {
  char b[3];
  std::snprintf(b, sizeof b, "%02X", static_cast<unsigned>(v) & 0xFFu);
  return b;
}

struct DeadKey {
  int position, state, dead;
  std::vector<int> base, composed;
};

struct Country {
  std::string name;
  std::vector<std::string> other_names;
  std::string charset;
  std::string code_page;
  bool keyboard = false;
  std::vector<std::pair<int, int>> remaps;
  std::vector<std::pair<int, std::vector<int>>> keys;
  std::vector<DeadKey> dead_keys;
};

struct Source {
  std::string screen_charset;
  std::vector<std::pair<std::string, std::string>> transfers;  // name, charset
  Table scan_codes;
  std::vector<Country> countries;
};

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// "NAME = REST": the name and the rest.
std::pair<std::string, std::string> split_at_equals(const std::string& s, int line) {
  const auto eq = s.rfind(" = ");
  if (eq == std::string::npos) fail("line " + std::to_string(line) + ": expected NAME = ...");
  return {trim(s.substr(0, eq)), trim(s.substr(eq + 3))};
}

Source read_source(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail("cannot open " + path);
  Source src;
  src.scan_codes.fill(0xFF);
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    ++line;
    const std::string text = trim(raw);
    if (text.empty() || text[0] == '#') continue;
    const auto sp = text.find(' ');
    const std::string word = text.substr(0, sp);
    const std::string rest = sp == std::string::npos ? "" : trim(text.substr(sp + 1));
    std::istringstream words(rest);
    auto need_country = [&]() -> Country& {
      if (src.countries.empty()) fail("line " + std::to_string(line) + ": no country yet");
      return src.countries.back();
    };
    if (word == "screen") {
      src.screen_charset = rest;
    } else if (word == "transfer") {
      src.transfers.push_back(split_at_equals(rest, line));
    } else if (word == "scancode") {
      const auto s = rest.find(' ');
      src.scan_codes[static_cast<std::size_t>(hex_byte(rest.substr(0, s), line))] =
          key_position(trim(rest.substr(s + 1)), line);
    } else if (word == "country") {
      const auto [name, table] = split_at_equals(rest, line);
      Country c;
      c.name = name;
      std::istringstream t(table);
      t >> c.charset >> c.code_page;
      if (c.code_page.empty()) fail("line " + std::to_string(line) + ": no code page number");
      src.countries.push_back(c);
    } else if (word == "or") {
      need_country().other_names.push_back(rest);
    } else if (word == "keyboard") {
      need_country().keyboard = true;
    } else if (word == "remap") {
      std::string a, b;
      words >> a >> b;
      need_country().remaps.emplace_back(hex_byte(a, line), hex_byte(b, line));
      need_country().keyboard = true;
    } else if (word == "key") {
      std::string pos, ch;
      words >> pos;
      std::vector<int> chars;
      while (words >> ch) chars.push_back(cp1252_char(ch, line));
      if (chars.empty() || chars.size() > 3) fail("line " + std::to_string(line) + ": 1 to 3 characters");
      need_country().keys.emplace_back(key_position(pos, line), chars);
      need_country().keyboard = true;
    } else if (word == "dead") {
      std::string pos, state, dead, base, composed;
      words >> pos >> state >> dead >> base >> composed;
      DeadKey d{key_position(pos, line), std::stoi(state), cp1252_char(dead, line),
                cp1252_chars(base, line), cp1252_chars(composed, line)};
      if (d.base.size() != d.composed.size() || d.base.size() > 8 || d.base.empty()) {
        fail("line " + std::to_string(line) + ": 1 to 8 base characters, as many composed");
      }
      need_country().dead_keys.push_back(d);
      need_country().keyboard = true;
    } else {
      fail("line " + std::to_string(line) + ": unknown word '" + word + "'");
    }
  }
  if (src.screen_charset.empty()) fail("no screen table named");
  return src;
}

void write_table(std::ostream& out, const Table& t) {
  for (int i = 0; i < 256; ++i) {
    out << hex(t[static_cast<std::size_t>(i)]) << (i % 16 == 15 ? "\r\n" : " ");
  }
}

void write_country(std::ostream& out, const Country& c, const Table& base) {
  out << "*\r\nCOUNTRY " << c.name << "\r\n";
  for (const auto& n : c.other_names) out << "OR " << n << "\r\n";
  out << "CODEPAGE " << c.code_page << "\r\n";
  out << "SCREEN\r\n";
  const Table t = screen_table(c.charset);
  for (int h = 0; h < 256; ++h) {
    const auto i = static_cast<std::size_t>(h);
    if (t[i] != base[i]) out << hex(h) << " = " << hex(t[i]) << "\r\n";
  }
  if (!c.keyboard) return;
  if (!c.remaps.empty()) {
    out << "KEYSCANMODS\r\n";
    for (const auto& [from, to] : c.remaps) out << hex(from) << " = " << hex(to) << "\r\n";
  }
  out << "KEYLAYOUT\r\n";
  for (const auto& [pos, chars] : c.keys) {
    out << hex(pos) << " =";
    for (std::size_t i = 0; i < chars.size(); ++i) out << (i ? ", " : " ") << hex(chars[i]);
    out << "\r\n";
  }
  if (!c.dead_keys.empty()) {
    out << "KEYESCAPES\r\n";
    for (const auto& d : c.dead_keys) {
      out << hex(d.position) << ' ' << hex(d.state) << ' ' << hex(d.dead);
      for (std::size_t i = 0; i < d.base.size(); ++i) out << (i ? ", " : " ") << hex(d.base[i]);
      out << " =";
      for (std::size_t i = 0; i < d.composed.size(); ++i) {
        out << (i ? ", " : " ") << hex(d.composed[i]);
      }
      out << "\r\n";
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: country_gen SOURCE OUTPUT\n";
    return 2;
  }
  const Source src = read_source(argv[1]);
  std::ostringstream out;
  out << "* country.lst: host code pages, PC code pages for transfers and keyboard layouts.\r\n"
         "* Generated from data/country/country.txt and the iconv tables; edit those instead.\r\n"
         "* Numbers of two digits are hexadecimal, longer ones decimal.\r\n"
         "BASE\r\n"
         "* Host code page "
      << src.screen_charset << " shown in Windows-1252.\r\nSCREEN\r\n";
  const Table base = screen_table(src.screen_charset);
  write_table(out, base);
  for (const auto& [name, charset] : src.transfers) {
    out << "TRANSFER " << name << "\r\n";
    write_table(out, transfer_table(charset));
  }
  out << "* Windows virtual-key code to key position, US keyboard.\r\nKEYSCANCODES\r\n";
  write_table(out, src.scan_codes);
  for (const auto& c : src.countries) write_country(out, c, base);
  out << "END\r\n";

  std::ofstream file(argv[2], std::ios::binary);
  file << out.str();
  if (!file) {
    std::cerr << "country_gen: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
