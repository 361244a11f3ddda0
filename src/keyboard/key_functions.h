// The lookups of the key function catalogue: the names of the kinds, the name of a key word's
// function, a function by its name, the AID of an Action code and the short description of a key
// word. The functions themselves, with their codes, names and AIDs, are the tables of
// "keyword/function_codes.h"; the key list generator checks the shipped "key.lst" against the
// same tables, so the file and the code cannot disagree about a name.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "keyword/function_codes.h"
#include "keyword/key_word.h"

namespace pelko::keyboard {

struct KindInfo {
  KeyKind kind;
  std::string_view name;         // shown in the keyboard editor
  std::string_view hint;         // the editor's hint line
  std::string_view description;  // printf pattern of the key description
};

inline constexpr std::array<KindInfo, 5> kKinds = {{
    {KeyKind::Action, "Action", "Action keys transmit data or control to host", "A:%s"},
    {KeyKind::Edit, "Edit", "Edit keys change screen with no host action", "E:%s"},
    {KeyKind::Char, "Char", "Click on a character to set a key", "C:%c"},
    {KeyKind::Oper, "Oper", "Operator commands, such as PrintScreen", "O:%s"},
    {KeyKind::Macro, "Macro", "Character Strings and Program Logic", "M:%s"},
}};

// The names of a kind that has a table (Action, Edit, Oper) indexed by code, an empty name for an
// unassigned code; empty for the other kinds.
std::span<const std::string_view> function_names(KeyKind kind);

// The catalogue name of an Action, Edit or Oper word; empty for other kinds, codes beyond the
// table and unassigned codes.
std::string_view catalogue_name(KeyWord key);

// Case-blind search of the Action names, then Edit, then Oper; the first equal name wins. The
// result carries no flags.
std::optional<KeyWord> catalogue_find(std::string_view name);

// The AID an Action code sends, or nothing for SysReq and codes beyond the table.
std::optional<std::uint8_t> aid_of(std::uint8_t action_code);

// Case-blind equality of two names, as the lookups compare them.
bool names_equal(std::string_view a, std::string_view b);

// The short description of a key word: "A:Enter", "C:a", "M:LOGON"... Other kinds give an empty
// text. `name` is the function name for Action, Edit and Oper, the 8-character macro name for a
// Macro word; trailing blanks and NULs of a macro name are dropped.
std::string key_description(KeyWord key, std::string_view name);

}  // namespace pelko::keyboard
