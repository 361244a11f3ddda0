// Generates country.lst from data/country/country.txt and the system's iconv tables.
//
//   country_gen SOURCE OUTPUT
//
// Character tables come from iconv (every Debian machine has the IBMnnn host code pages and the
// PC code pages), so the shipped tables are as right as glibc's. The source names the tables,
// the countries and their code page numbers, the US key positions and the national layouts.
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "intl/country_tables.h"

namespace {

using Table = std::array<int, 256>;  // -1 where a byte has no counterpart

std::string hex(int v);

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

// A PC code page for text transfers. The reader moves a country's characters through its screen
// lines: the PC byte of screen character p is p itself, or kScreenToDos[p] for a code page whose
// name begins with "DOS".
struct PcPage {
  std::string name;
  Table unicode;
  bool dos = false;
  Table base;  // the BASE transfer table, for host code page 037
};

using pelko::intl::kScreenToDos;
using Lines = std::vector<std::pair<int, int>>;  // host byte = screen character, in file order

int pc_byte(const PcPage& page, int screen) {
  return page.dos ? kScreenToDos[static_cast<std::size_t>(screen)] : screen;
}

// What the reader makes of base and lines: [pc byte of p] = text of h, line by line.
Table apply_lines(const PcPage& page, const Table& base, const Lines& lines) {
  Table t = base;
  for (const auto& [h, p] : lines) {
    t[static_cast<std::size_t>(pc_byte(page, p))] = kHostTransferText[static_cast<std::size_t>(h)];
  }
  return t;
}

// The screen characters the DOS rule sends to each PC byte.
std::vector<std::vector<int>> dos_sources() {
  std::vector<std::vector<int>> from(256);
  for (int p = 0; p < 256; ++p) from[kScreenToDos[static_cast<std::size_t>(p)]].push_back(p);
  return from;
}

// PC file byte → text byte of the host transfer program, for files in the PC code page and a
// host in code page 037. Characters both sides know go to the host text of their 037 byte. Under
// DOS a country can only move a byte through the screen character the DOS rule sends there, so
// the bytes without a common character first take the host character the rule sends to them. The
// rule gives the byte of "|" to "¦" and sends "|" to a box character (437's B3), so that byte takes
// "¦": a country that moves them swaps the two. What is left is paired in order, host characters
// that some country moves first and onto bytes the rule reaches, where a country can still set
// them. The table stays one to one.
Table transfer_table(const Table& pu, bool dos, const Table& windows, const std::set<int>& moved) {
  const Table hu = to_unicode("IBM037");
  const auto host = from_unicode(hu);
  const auto pc = from_unicode(pu);
  Table t;
  t.fill(-1);
  std::array<bool, 256> text_used{};
  auto take = [&](int x, int u) {
    const auto it = host.find(u);
    if (t[static_cast<std::size_t>(x)] >= 0 || it == host.end()) return false;
    const int text = kHostTransferText[static_cast<std::size_t>(it->second)];
    if (text_used[static_cast<std::size_t>(text)]) return false;
    t[static_cast<std::size_t>(x)] = text;
    text_used[static_cast<std::size_t>(text)] = true;
    return true;
  };
  for (int x = 0; x < 256; ++x) take(x, pu[static_cast<std::size_t>(x)]);
  const auto from = dos_sources();
  if (dos) {
    const auto screen = from_unicode(windows);
    for (int x = 0; x < 256; ++x) {
      const int u = pu[static_cast<std::size_t>(x)];
      if (!host.count(u) || !screen.count(u)) continue;
      bool own = false;
      for (const int p : from[static_cast<std::size_t>(x)])
        own |= windows[static_cast<std::size_t>(p)] == u;
      if (own) continue;
      const int partner = kScreenToDos[static_cast<std::size_t>(screen.at(u))];
      for (const int p : from[static_cast<std::size_t>(x)]) {
        const int c = windows[static_cast<std::size_t>(p)];
        if (!pc.count(c)) take(partner, c);
      }
    }
    for (int x = 0; x < 256; ++x) {
      for (const int p : from[static_cast<std::size_t>(x)]) {
        const int c = windows[static_cast<std::size_t>(p)];
        if (is_graphic(c) && !pc.count(c) && take(x, c)) break;
      }
    }
  }
  std::vector<int> texts;
  for (int h = 0; h < 256; ++h) {
    if (!text_used[kHostTransferText[static_cast<std::size_t>(h)]]) texts.push_back(h);
  }
  auto rank = [&](int h) {
    const int u = hu[static_cast<std::size_t>(h)];
    return (is_graphic(u) ? 0 : 2) + (moved.count(u) ? 0 : 1);
  };
  std::stable_sort(texts.begin(), texts.end(), [&](int a, int b) { return rank(a) < rank(b); });
  std::vector<int> bytes;
  for (int x = 0; x < 256; ++x) {
    if (t[static_cast<std::size_t>(x)] < 0) bytes.push_back(x);
  }
  std::stable_sort(bytes.begin(), bytes.end(), [&](int a, int b) {
    return from[static_cast<std::size_t>(a)].empty() < from[static_cast<std::size_t>(b)].empty();
  });
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    t[static_cast<std::size_t>(bytes[i])] = kHostTransferText[static_cast<std::size_t>(texts[i])];
  }
  return t;
}

// The lines of a country's SCREEN part. Each line h = p shows host byte h as p and sends the PC
// byte of p as the text of h; the last line for a host byte decides the screen, the last line
// for a PC byte its text. A country needs, beyond one line for each host byte it shows
// differently:
// - Windows bytes without a host character whose text another byte now has (the euro code pages
//   show € where 037 has ¤) take the text left over. Those texts belong to host control bytes,
//   which show nothing, so a line for a control byte carries the text and a later "h = 00"
//   shows nothing again; the "00 = 00" at the end puts NUL back on the PC byte 00 those use.
// - Under DOS the rule sends two screen characters to some bytes (Ç and € to 80, ø and ° to F8):
//   a line that the screen already shows makes the byte's own character the last one. A byte the
//   rule never gives its own character ("|" of code page 437) takes the one the rule gives it.
// - Bytes of the first DOS code page that now travel as the text of a character that a byte
//   of its own has take the text of another screen character the rule sends there, when no byte
//   of its own character has that one, so that the character's own byte is the only one.
Lines country_lines(const std::string& name, const std::string& charset, const Table& base_screen,
                    const std::vector<PcPage>& pages, const Table& windows) {
  const auto windows_page =
      std::find_if(pages.begin(), pages.end(), [](const PcPage& p) { return !p.dos; });
  if (windows_page == pages.end()) fail("no Windows transfer code page");
  const Table screen = screen_table(charset);
  const Table hu = to_unicode(charset);
  const auto host = from_unicode(hu);
  const auto base_host = from_unicode(to_unicode("IBM037"));
  const auto win = from_unicode(windows);
  const auto from = dos_sources();
  std::map<int, int> host_of_text;
  for (int h = 0; h < 256; ++h) host_of_text[kHostTransferText[static_cast<std::size_t>(h)]] = h;
  Lines lines;
  std::vector<int> carriers;
  for (int h = 0; h < 256; ++h) {
    const auto i = static_cast<std::size_t>(h);
    if (screen[i] != base_screen[i]) lines.emplace_back(h, screen[i]);
  }
  auto is_carrier = [&](int h) {
    return screen[static_cast<std::size_t>(h)] == 0 && h != kHostDup && h != kHostFieldMark;
  };
  // Sends the PC byte of p as the text of h, the screen left as the country shows it.
  auto send = [&](int h, int p) {
    if (screen[static_cast<std::size_t>(h)] != p) {
      if (!is_carrier(h)) return false;
      carriers.push_back(h);
    }
    lines.emplace_back(h, p);
    return true;
  };
  for (const auto& page : pages) {
    if (page.dos) continue;
    const Table t = apply_lines(page, page.base, lines);
    std::array<int, 256> holders{};
    for (const int v : t) ++holders[static_cast<std::size_t>(v)];
    std::vector<int> spare;
    for (int v = 0; v < 256; ++v) {
      if (holders[static_cast<std::size_t>(v)] == 0) spare.push_back(v);
    }
    std::size_t next = 0;
    for (int x = 0; x < 256; ++x) {
      const int u = page.unicode[static_cast<std::size_t>(x)];
      const int v = t[static_cast<std::size_t>(x)];
      if (host.count(u) || holders[static_cast<std::size_t>(v)] < 2) continue;
      --holders[static_cast<std::size_t>(v)];
      if (next == spare.size() || !send(host_of_text.at(spare[next++]), x)) {
        fail(name + ": no text left for " + page.name + " byte " + hex(x));
      }
    }
  }
  std::map<int, int> settled;  // DOS byte → the character its last line gives it
  bool first_dos = true;
  for (const auto& page : pages) {
    if (!page.dos) continue;
    const auto pc = from_unicode(page.unicode);
    std::array<bool, 256> touched{};
    for (const auto& line : lines)
      touched[static_cast<std::size_t>(pc_byte(page, line.second))] = true;
    for (int x = 0; x < 256; ++x) {
      const int u = page.unicode[static_cast<std::size_t>(x)];
      if (!host.count(u) || settled.count(x)) continue;
      const bool moved = !base_host.count(u) || base_host.at(u) != host.at(u);
      if (!touched[static_cast<std::size_t>(x)] && !moved) continue;
      bool done = false;
      for (const int p : from[static_cast<std::size_t>(x)]) {
        if (windows[static_cast<std::size_t>(p)] == u && send(host.at(u), p)) {
          settled[x] = u;
          done = true;
          break;
        }
      }
      if (done || !first_dos || !win.count(u)) continue;
      for (const int p : from[static_cast<std::size_t>(x)]) {
        const int other = windows[static_cast<std::size_t>(p)];
        if (!host.count(other) || pc.count(other)) continue;
        if (send(host.at(other), p) && send(host.at(u), win.at(u))) settled[x] = other;
        break;
      }
    }
    if (first_dos) {
      auto own = [&](int x) {
        const int u = page.unicode[static_cast<std::size_t>(x)];
        if (!host.count(u)) return false;
        for (const int p : from[static_cast<std::size_t>(x)]) {
          if (windows[static_cast<std::size_t>(p)] == u) return true;
        }
        return false;
      };
      for (int round = 0; round < 64; ++round) {
        const Table t = apply_lines(page, page.base, lines);
        const Table w = apply_lines(*windows_page, windows_page->base, lines);
        std::map<int, std::vector<int>> travellers;
        for (int x = 0; x < 256; ++x) travellers[t[static_cast<std::size_t>(x)]].push_back(x);
        bool changed = false;
        for (const auto& [v, xs] : travellers) {
          if (xs.size() < 2 || std::none_of(xs.begin(), xs.end(), own)) continue;
          for (const int x : xs) {
            if (own(x)) continue;
            for (const int p : from[static_cast<std::size_t>(x)]) {
              const int other = w[static_cast<std::size_t>(p)];
              const auto it = travellers.find(other);
              if (other == v || (it != travellers.end() &&
                                 std::any_of(it->second.begin(), it->second.end(), own)))
                continue;
              if (send(host_of_text.at(other), p)) {
                changed = true;
                break;
              }
            }
            if (changed) break;
          }
          if (changed) break;
        }
        if (!changed) break;
      }
    }
    first_dos = false;
  }
  std::vector<int> restored;
  for (const int h : carriers) {
    if (std::find(restored.begin(), restored.end(), h) != restored.end()) continue;
    restored.push_back(h);
    lines.emplace_back(h, 0);
  }
  if (!restored.empty()) lines.emplace_back(0, 0);
  return lines;
}

// The transfer table a country needs with a PC code page: every PC byte whose character the
// country's host code page has travels as that host byte's text; the bytes without a common
// character keep what the screen lines left them where no other byte has it, and share out the
// texts left over otherwise, so the table stays one to one.
Table exact_transfer(const Table& pc_unicode, const std::string& host_charset, const Table& after) {
  const auto host = from_unicode(to_unicode(host_charset));
  Table t;
  t.fill(-1);
  std::array<bool, 256> text_used{};
  auto give = [&](int x, int text) {
    t[static_cast<std::size_t>(x)] = text;
    text_used[static_cast<std::size_t>(text)] = true;
  };
  for (int x = 0; x < 256; ++x) {
    const auto it = host.find(pc_unicode[static_cast<std::size_t>(x)]);
    if (it == host.end()) continue;
    const int text = kHostTransferText[static_cast<std::size_t>(it->second)];
    if (!text_used[static_cast<std::size_t>(text)]) give(x, text);
  }
  for (int x = 0; x < 256; ++x) {
    const int kept = after[static_cast<std::size_t>(x)];
    if (t[static_cast<std::size_t>(x)] < 0 && !text_used[static_cast<std::size_t>(kept)]) give(x, kept);
  }
  int next = 0;
  for (int x = 0; x < 256; ++x) {
    if (t[static_cast<std::size_t>(x)] >= 0) continue;
    while (text_used[static_cast<std::size_t>(next)]) ++next;
    give(x, next);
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

void write_country(std::ostream& out, const Country& c, const Lines& lines,
                   const std::vector<PcPage>& pages) {
  out << "*\r\nCOUNTRY " << c.name << "\r\n";
  for (const auto& n : c.other_names) out << "OR " << n << "\r\n";
  out << "CODEPAGE " << c.code_page << "\r\n";
  out << "SCREEN\r\n";
  for (const auto& [h, p] : lines) out << hex(h) << " = " << hex(p) << "\r\n";
  // The bytes that the screen lines leave wrong for a PC code page, corrected for it alone.
  for (const auto& page : pages) {
    const Table after = apply_lines(page, page.base, lines);
    const Table exact = exact_transfer(page.unicode, c.charset, after);
    if (exact == after) continue;
    out << "TRANSFER " << page.name << "\r\n";
    for (int x = 0; x < 256; ++x) {
      const auto i = static_cast<std::size_t>(x);
      if (exact[i] != after[i]) out << hex(x) << " = " << hex(exact[i]) << "\r\n";
    }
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
  // The host characters that some country keeps at another byte than code page 037 does.
  const Table base_host = to_unicode("IBM037");
  std::set<int> moved;
  for (const auto& c : src.countries) {
    const auto host = from_unicode(to_unicode(c.charset));
    for (int h = 0; h < 256; ++h) {
      const int u = base_host[static_cast<std::size_t>(h)];
      if (!host.count(u) || host.at(u) != h) moved.insert(u);
    }
  }
  const Table windows = to_unicode("CP1252");
  std::vector<PcPage> pages;
  for (const auto& [name, charset] : src.transfers) {
    PcPage page{name, to_unicode(charset), name.rfind("DOS", 0) == 0, {}};
    page.base = transfer_table(page.unicode, page.dos, windows, moved);
    out << "TRANSFER " << name << "\r\n";
    write_table(out, page.base);
    pages.push_back(page);
  }
  out << "* Windows virtual-key code to key position, US keyboard.\r\nKEYSCANCODES\r\n";
  write_table(out, src.scan_codes);
  for (const auto& c : src.countries)
    write_country(out, c, country_lines(c.name, c.charset, base, pages, windows), pages);
  out << "END\r\n";

  std::ofstream file(argv[2], std::ios::binary);
  file << out.str();
  if (!file) {
    std::cerr << "country_gen: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
