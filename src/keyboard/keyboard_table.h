// The keyboard table: four key words (normal, Shift, Ctrl, Alt) for each of the 119 key
// positions and the table of macro names that Macro key words index; its file, the ".key"
// keyboard file, in both versions; and the country layout that replaces the character keys of
// the table by the national characters while the table is in memory.
//
// In memory and on disk the table is 952 bytes of key words (two bytes each, flags first), a
// count byte and 8-byte macro names, at most 3001 bytes. A keyboard file puts a 24-byte header
// before it. Files are untrusted: every count is checked against the bytes that are really there.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "intl/country_tables.h"
#include "keyboard/key_positions.h"
#include "keyword/key_word.h"

namespace pelko::keyboard {

inline constexpr std::string_view kKeyFileHeader = "Pelko Keytable V1.01    ";
// Only this much of a header is compared; the five characters after it give the version.
inline constexpr std::string_view kKeyFileMagic = "Pelko Keytable ";
inline constexpr std::string_view kKeyFileVersion100 = "V1.00";
inline constexpr std::size_t kKeyFileHeaderSize = 24;

inline constexpr std::size_t kKeyTableBytes = 3001;
inline constexpr std::size_t kKeyEntryBytes = 8;
inline constexpr std::size_t kKeyEntriesBytes = kKeyPositions * kKeyEntryBytes;  // 952
// Version 1.00 files end their entries at position 115.
inline constexpr std::size_t kV100Positions = 116;
inline constexpr std::size_t kMacroNameBytes = 8;
inline constexpr std::size_t kMaxKeyMacroNames = 255;

using KeyEntry = std::array<KeyWord, kShiftStates>;
using MacroName = std::array<char, kMacroNameBytes>;

// What a version 1.00 file lacks: the middle mouse button and the extra key of national
// keyboards, filled as that version behaved.
extern const std::array<KeyEntry, kKeyPositions - kV100Positions> kV100AddedEntries;

struct KeyboardTable {
  std::array<KeyEntry, kKeyPositions> entries{};
  std::vector<MacroName> macro_names;  // at most kMaxKeyMacroNames

  // NoFunction outside the table.
  KeyWord word(int position, int state) const;
  // The 8 bytes of a name as stored (padding included); empty for an index past the list.
  std::string macro_name(std::size_t index) const;
  // The table as the file holds it after the header: 953 + 8 × n bytes.
  std::vector<std::uint8_t> bytes() const;
  friend bool operator==(const KeyboardTable&, const KeyboardTable&) = default;
};

enum class KeyFileError {
  None,
  BadHeader,  // the first 15 characters differ
  Damaged,    // too short to hold the key entries and the count
};

// A whole keyboard file. A version 1.00 file gets the three entries it lacks; a count of names
// beyond the bytes of the file keeps only the names that are there.
std::optional<KeyboardTable> parse_key_file(std::span<const std::uint8_t> file,
                                            KeyFileError* error = nullptr);
// Header "Pelko Keytable V1.01    " and the table.
std::vector<std::uint8_t> key_file_bytes(const KeyboardTable& table);

// The country layout. Words assigned in the keyboard editor keep their meaning; every other
// word of a layout position becomes a Char word with the national character, and its kind and
// code go to the entry's save area so that the layout can be undone before a save.
void apply_layout(KeyboardTable& table, std::span<intl::LayoutEntry> layout);
void undo_layout(KeyboardTable& table, std::span<const intl::LayoutEntry> layout);

}  // namespace pelko::keyboard
