// The key list "key.lst": the names, default flags and descriptions of the Action, Edit and Oper
// functions, read once at start-up into one block kept for the life of the process. The names
// that the keyboard, keypad and toolbar editors, the tool tips, the menus and macros show and
// accept come from here at run time.
//
// Layout: a 24-byte header whose first 20 bytes are "Pelko Keylist V1.00 ", an i16 little-endian
// length of the body, and the body: three i16 section sizes (Action, Edit, Oper), three record
// counts, then the sections, each an array of 160-byte records in code order.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keyword/key_word.h"
#include "platform/ui.h"

namespace pelko::keyboard {

inline constexpr std::string_view kKeyListHeader = "Pelko Keylist V1.00 ";
inline constexpr std::size_t kKeyListHeaderSize = 24;
inline constexpr std::size_t kKeyListBodyHeaderSize = 9;
inline constexpr std::size_t kKeyRecordSize = 160;
inline constexpr std::size_t kKeyNameSize = 30;
inline constexpr std::size_t kKeyDescriptionSize = 128;

// Default flags of a record: what the keyboard editor ticks when the function is picked.
inline constexpr std::uint8_t kDefaultImmediate = 0x01;
inline constexpr std::uint8_t kDefaultRepeat = 0x02;

inline constexpr std::string_view kKeyListMissingText =
    "File \"key.lst\" was not found.\nYou may need to re-install Pelko.";
inline constexpr std::string_view kKeyListMissingCaption = "Pelko - file not found";
inline constexpr std::string_view kKeyListInvalidText =
    "KEY.LST is not a valid keylist file for this version\nPelko cannot run without it";
inline constexpr std::string_view kKeyListInvalidCaption = "Pelko Installation Error";

struct KeyListRecord {
  std::uint8_t code = 0;
  std::uint8_t default_flags = 0;
  std::string name;
  std::string description;
};

enum class KeyListError {
  None,
  NotFound,
  BadHeader,  // the first 20 bytes differ
  Damaged,    // lengths or counts that do not fit the file
};

class KeyList {
 public:
  // Checks the whole layout before anything is kept, so that every later lookup stays inside
  // the block.
  static std::optional<KeyList> parse(std::span<const std::uint8_t> file, KeyListError* error);

  // The name at offset 2 of record `code` of the word's kind; empty for other kinds and for
  // codes outside the section.
  std::string_view function_name(KeyWord key) const;
  // Case-blind, Action then Edit then Oper records up to each count; the first equal name wins.
  // The word has the record's kind and code and no flags. An empty name is never found.
  std::optional<KeyWord> find_function(std::string_view name) const;
  // The key description with the names of this list; a Macro word takes `macro_name`.
  std::string description(KeyWord key, std::string_view macro_name = {}) const;

  std::size_t record_count(KeyKind kind) const;
  // Record `index` of a section (in file order), or nothing past the count.
  std::optional<KeyListRecord> record(KeyKind kind, std::size_t index) const;

 private:
  struct Section {
    std::size_t offset = 0;  // within the body
    std::size_t bytes = 0;
    std::size_t count = 0;
  };
  const Section* section(KeyKind kind) const;
  std::string_view text_at(std::size_t offset, std::size_t size) const;

  std::vector<std::uint8_t> body_;
  Section action_, edit_, oper_;
};

// The bytes of a key list holding the given sections (records in code order). Used by the
// generator of the shipped file and by tests.
std::vector<std::uint8_t> build_key_list(std::span<const KeyListRecord> action,
                                         std::span<const KeyListRecord> edit,
                                         std::span<const KeyListRecord> oper);

// Reads the key list at `path`. A missing or invalid file is told to the user with the start-up
// messages; the session cannot start without the list.
std::optional<KeyList> load_key_list(const std::string& path, platform::Ui& ui);

}  // namespace pelko::keyboard
