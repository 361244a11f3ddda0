// Generates a keyboard file ("standard.key", "key.def") from the readable keymap
// data/keys/standard_keymap.txt. Every position and function name is checked against the
// program's own tables, so a shipped keyboard cannot name a key or a function that does not
// exist.
//
// usage: keymap_gen SOURCE OUTPUT
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "keyboard/key_functions.h"
#include "keyboard/key_positions.h"
#include "keyboard/keyboard_table.h"

namespace {

using pelko::keyboard::KeyKind;
using pelko::keyboard::KeyWord;

// Removes blanks, tabs and the carriage return of a CRLF line from both ends; text made up of
// nothing else becomes empty.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Splits at every bar and returns at least one part; a bar at the end of the line adds an empty
// last part. Since no bar is kept, a key that types the bar itself has to be written by its code,
// as C:0x7C.
std::vector<std::string> split_bars(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const auto bar = line.find('|', start);
    parts.push_back(trim(line.substr(start, bar == std::string::npos ? bar : bar - start)));
    if (bar == std::string::npos) return parts;
    start = bar + 1;
  }
}

// Holds the keyboard being built together with the text of the last error. word() parses one entry
// and may add to the table's macro names on the way, so a single Parser has to serve the whole
// source for macro indexes to stay consistent.
struct Parser {
  pelko::keyboard::KeyboardTable table;
  std::string error;

  // Gives the index of a macro name, adding the name at its first use, so indexes follow the order
  // of appearance in the source. Returns nullopt for an empty or overlong name, or when a new name
  // finds the list full.
  std::optional<std::uint8_t> macro_index(const std::string& name) {
    if (name.empty() || name.size() > pelko::keyboard::kMacroNameBytes) return std::nullopt;
    pelko::keyboard::MacroName padded;
    // Names are stored at a fixed width filled with blanks, so the padded form is what has to be
    // compared and stored.
    padded.fill(' ');
    name.copy(padded.data(), name.size());
    for (std::size_t i = 0; i < table.macro_names.size(); ++i) {
      if (table.macro_names[i] == padded) return static_cast<std::uint8_t>(i);
    }
    // Tested after the search, so a name already in a full list can still be used.
    if (table.macro_names.size() >= pelko::keyboard::kMaxKeyMacroNames) return std::nullopt;
    table.macro_names.push_back(padded);
    return static_cast<std::uint8_t>(table.macro_names.size() - 1);
  }

  // Parses "-" for no function, or a kind letter, a colon, a value and optional flags. "E:Name!*"
  // is the Edit function called Name with both the immediate and the repeat flag. On failure the
  // reason is left in error.
  std::optional<KeyWord> word(const std::string& text) {
    if (text == "-") return KeyWord::make(pelko::keyboard::Edit::NoFunction);
    // Three characters at least means that rest is never empty, which the reading of rest[0] below
    // relies on.
    if (text.size() < 3 || text[1] != ':') return fail("bad word '" + text + "'");
    const char kind = text[0];
    std::string rest = text.substr(2);
    KeyWord w;
    std::size_t used = 0;
    if (kind == 'C') {
      // Four characters are needed for the hex form, so "C:0" still means the digit zero. In
      // "C:0xE9*" the code is 0xE9, used becomes 4 and the "*" is left over as a flag.
      if (rest.size() >= 4 && rest.compare(0, 2, "0x") == 0) {
        w = KeyWord::make(KeyKind::Char,
                          static_cast<std::uint8_t>(std::stoul(rest.substr(2, 2), nullptr, 16)));
        used = 4;
      } else {
        // The cast matters where char is signed: a byte such as 0xE9 would otherwise be negative
        // and pass as smaller than 0x80.
        if (static_cast<unsigned char>(rest[0]) >= 0x80) {
          return fail("write characters beyond ASCII as C:0xHH in '" + text + "'");
        }
        w = KeyWord::make(KeyKind::Char, static_cast<std::uint8_t>(rest[0]));
        // One character is consumed whatever it is, so flag signs can be typed too: "C:!!" is the
        // character "!" with the immediate flag.
        used = 1;
      }
    } else {
      // The value runs up to the first flag sign, so a function or macro name cannot contain "!"
      // or "*".
      used = rest.find_first_of("!*");
      if (used == std::string::npos) used = rest.size();
      const std::string name = rest.substr(0, used);
      if (kind == 'S') {
        const int state = std::stoi(name);
        if (state < 1 || state > 3) return fail("shift state out of range in '" + text + "'");
        w = KeyWord::make(KeyKind::ShiftKey, static_cast<std::uint8_t>(state));
      } else if (kind == 'M') {
        const auto index = macro_index(name);
        if (!index) return fail("bad macro name in '" + text + "'");
        w = KeyWord::make(KeyKind::Macro, *index);
      } else {
        // Char serves as the marker for an unknown letter here; a real "C" was handled above and
        // cannot reach this point.
        const KeyKind k = kind == 'A' ? KeyKind::Action : kind == 'E' ? KeyKind::Edit
                          : kind == 'O' ? KeyKind::Oper : KeyKind::Char;
        if (k == KeyKind::Char) return fail("unknown kind in '" + text + "'");
        const auto names = pelko::keyboard::function_names(k);
        std::optional<std::uint8_t> code;
        for (std::size_t i = 0; i < names.size(); ++i) {
          // Codes without a name are skipped, so an entry with its name left out, such as "A:!",
          // is not matched to one of them.
          if (!names[i].empty() && names[i] == name) code = static_cast<std::uint8_t>(i);
        }
        if (!code) return fail("unknown function '" + name + "'");
        w = KeyWord::make(k, *code);
      }
    }
    for (const char f : rest.substr(used)) {
      if (f == '!') {
        w.flags |= KeyWord::kImmediate;
      } else if (f == '*') {
        w.flags |= KeyWord::kRepeat;
      } else {
        return fail("unknown flag in '" + text + "'");
      }
    }
    return w;
  }

  // The nullopt_t result converts to an empty optional, which lets word() record the reason and
  // return in one statement.
  std::nullopt_t fail(const std::string& what) {
    error = what;
    return std::nullopt;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: keymap_gen SOURCE OUTPUT\n";
    return 2;
  }
  const std::string source = argv[1];
  std::ifstream in(source);
  if (!in) {
    std::cerr << "keymap_gen: cannot open " << source << '\n';
    return 1;
  }
  Parser p;
  // Every position starts with no function, so the source may leave positions out.
  for (auto& entry : p.table.entries) {
    entry.fill(KeyWord::make(pelko::keyboard::Edit::NoFunction));
  }
  std::vector<bool> seen(pelko::keyboard::kKeyPositions, false);
  std::string line;
  // The counter advances in the loop header, so it also counts the blank and comment lines skipped
  // by continue, and messages give the true line.
  for (int number = 1; std::getline(in, line); ++number) {
    if (trim(line).empty() || trim(line)[0] == '#') continue;
    const auto parts = split_bars(line);
    const auto report = [&](const std::string& what) {
      std::cerr << source << ":" << number << ": " << what << '\n';
      return 1;
    };
    if (parts.size() != 5) return report("expected a position and four words");
    const auto position = pelko::keyboard::find_key_position(parts[0]);
    if (!position) return report("unknown key position '" + parts[0] + "'");
    // A second line for a position would silently replace the first, so it is refused instead.
    if (seen[static_cast<std::size_t>(*position)]) return report("position listed twice");
    seen[static_cast<std::size_t>(*position)] = true;
    for (std::size_t s = 0; s < 4; ++s) {
      const auto w = p.word(parts[s + 1]);
      if (!w) return report(p.error);
      p.table.entries[static_cast<std::size_t>(*position)][s] = *w;
    }
  }
  // The keypad keys that have a second position under Num Lock say so on their normal word.
  for (int pos = 0; pos < pelko::keyboard::kKeyPositions; ++pos) {
    // Runs after the whole source is read, because storing a parsed word replaces the entry and
    // its flags. Positions that the source left out get the flag as well.
    if (pelko::keyboard::has_num_lock_twin(pos)) {
      p.table.entries[static_cast<std::size_t>(pos)][0].flags |= KeyWord::kNumLockTwin;
    }
  }
  const auto bytes = pelko::keyboard::key_file_bytes(p.table);
  // Opened only once the whole source has parsed, so a faulty keymap does not disturb an existing
  // output file.
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::cerr << "keymap_gen: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
