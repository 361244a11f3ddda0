// Generates "key.lst" from the readable table data/keys/key_functions.txt. Every line must name
// the function the program's catalogue has at that code, and every code of each table must be
// there in order, so a shipped list can never disagree with the program.
//
// usage: keylist_gen SOURCE OUTPUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "keyboard/key_functions.h"
#include "keyboard/key_list.h"

namespace {

using pelko::keyboard::KeyKind;
using pelko::keyboard::KeyListRecord;

// Strips the carriage return as well as blanks and tabs, so a source with CRLF line ends parses
// like one with plain line feeds. A string of nothing but such characters has no first position to
// cut from and yields an empty string.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Returns one to four trimmed parts: "0A | - | Name | one | two" gives four, the last being "one |
// two". A line with too few bars gives fewer parts, which main() refuses by their count.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Only the first three bars separate fields; a description may hold bars of its own.
  for (int i = 0; i < 3; ++i) {
    const auto bar = line.find('|', start);
    if (bar == std::string::npos) break;
    parts.push_back(trim(line.substr(start, bar - start)));
    start = bar + 1;
  }
  parts.push_back(trim(line.substr(start)));
  return parts;
}

// Returns the exit status 1, so that main() can report and stop in a single return statement.
int fail(const std::string& source, int line, const std::string& what) {
  std::cerr << source << ":" << line << ": " << what << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: keylist_gen SOURCE OUTPUT\n";
    return 2;
  }
  const std::string source = argv[1];
  std::ifstream in(source);
  if (!in) {
    std::cerr << "keylist_gen: cannot open " << source << '\n';
    return 1;
  }

  // The index is the section number set by the headers below: 0 Action, 1 Edit, 2 Oper. Both
  // kKinds arrays and the arguments of build_key_list() follow the same order, so a change in one
  // place must be made in all of them.
  std::vector<KeyListRecord> sections[3];
  int current = -1;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line == "[Action]") { current = 0; continue; }
    if (line == "[Edit]") { current = 1; continue; }
    if (line == "[Oper]") { current = 2; continue; }
    if (current < 0) return fail(source, number, "a record before the first section");
    const auto parts = split(line);
    if (parts.size() != 4) return fail(source, number, "expected code | flags | name | text");

    auto& records = sections[current];
    unsigned long code = 0;
    try {
      std::size_t used = 0;
      code = std::stoul(parts[0], &used, 16);
      // stoul stops quietly at the first character that is not a hex digit. For "1G" it returns 1
      // with used at 1, while the text has 2 characters, so the comparison refuses it. Text with
      // no digits at all makes stoul throw by itself, and both cases end in the same handler.
      if (used != parts[0].size()) throw std::invalid_argument("code");
    } catch (const std::exception&) {
      return fail(source, number, "bad code '" + parts[0] + "'");
    }
    // The code must equal the number of records already stored in its section, so a gap, a
    // duplicate and a swapped pair all fail here. After codes 0, 1 and 2 the next line must say 3.
    // This also keeps a record's index equal to its code.
    if (code != records.size()) {
      return fail(source, number, "code out of order, expected " + std::to_string(records.size()));
    }

    KeyListRecord r;
    r.code = static_cast<std::uint8_t>(code);
    // The flag text is compared whole: "repeat,immediate" or a blank after the comma is refused. A
    // "-" leaves the flags as the record was constructed.
    if (parts[1] == "immediate") r.default_flags = pelko::keyboard::kDefaultImmediate;
    else if (parts[1] == "repeat") r.default_flags = pelko::keyboard::kDefaultRepeat;
    else if (parts[1] == "immediate,repeat")
      r.default_flags = pelko::keyboard::kDefaultImmediate | pelko::keyboard::kDefaultRepeat;
    else if (parts[1] != "-") return fail(source, number, "bad flags '" + parts[1] + "'");
    // A "-" stands for a code without a name and becomes an empty string, which then has to match
    // an empty name in the catalogue.
    r.name = parts[2] == "-" ? std::string() : parts[2];
    r.description = parts[3];

    static constexpr KeyKind kKinds[] = {KeyKind::Action, KeyKind::Edit, KeyKind::Oper};
    const auto names = pelko::keyboard::function_names(kKinds[current]);
    // Must come before the name comparison, which indexes names with this code.
    if (code >= names.size()) return fail(source, number, "code beyond the catalogue");
    if (names[code] != r.name) {
      return fail(source, number,
                  "name '" + r.name + "' differs from the catalogue's '" + std::string(names[code]) + "'");
    }
    if (r.name.size() >= pelko::keyboard::kKeyNameSize) return fail(source, number, "name too long");
    if (r.description.size() >= pelko::keyboard::kKeyDescriptionSize) {
      return fail(source, number, "description longer than 127 characters");
    }
    records.push_back(std::move(r));
  }
  // The checks per line cannot notice records missing at the end of a section. With a catalogue of
  // 5 functions, codes 0 to 3 pass one by one, and only the count of 4 against 5 shows the gap. A
  // section that never appeared is caught the same way, with a count of 0.
  static constexpr KeyKind kKinds[] = {KeyKind::Action, KeyKind::Edit, KeyKind::Oper};
  for (int i = 0; i < 3; ++i) {
    const auto expected = pelko::keyboard::function_names(kKinds[i]).size();
    if (sections[i].size() != expected) {
      std::cerr << source << ": section " << i << " has " << sections[i].size()
                << " records, the catalogue " << expected << '\n';
      return 1;
    }
  }

  const auto bytes = pelko::keyboard::build_key_list(sections[0], sections[1], sections[2]);
  // An empty result is how build_key_list() reports failure.
  if (bytes.empty()) {
    std::cerr << "keylist_gen: the list does not fit the file layout\n";
    return 1;
  }
  // The output is opened after every check on the source has passed, so a bad table leaves an
  // earlier output file as it was.
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::cerr << "keylist_gen: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
