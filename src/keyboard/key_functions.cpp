/*
 * Turns the function tables into arrays of names indexed by code, built at compile time, and
 * answers the lookups from them. function_names is the one way to these arrays: catalogue_name
 * indexes its span, and catalogue_find walks the three spans in turn. aid_of reads the Action
 * table directly, and key_description looks nothing up but formats the name its caller passes.
 */
#include "keyboard/key_functions.h"

namespace pelko::keyboard {

namespace {

// Folds ASCII letters alone, independent of the locale: 'P' (80) becomes 'p' (112).
constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The names of each kind indexed by code, drawn from its table.
template <std::size_t Codes, typename Row, std::size_t N>
constexpr std::array<std::string_view, Codes> names_by_code(const std::array<Row, N>& table) {
  // Starts with empty names, so codes without a row stay empty.
  std::array<std::string_view, Codes> names{};
  for (const Row& row : table) names[row.code] = row.name;
  return names;
}

constexpr auto kActionNamesByCode = names_by_code<kActionCodes>(kActionFunctions);
constexpr auto kEditNamesByCode = names_by_code<kEditCodes>(kEditFunctions);
constexpr auto kOperNamesByCode = names_by_code<kOperCodes>(kOperFunctions);

}  // namespace

bool names_equal(std::string_view a, std::string_view b) {
  // Also keeps b[i] in range below.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::span<const std::string_view> function_names(KeyKind kind) {
  switch (kind) {
    case KeyKind::Action: return kActionNamesByCode;
    case KeyKind::Edit: return kEditNamesByCode;
    case KeyKind::Oper: return kOperNamesByCode;
    // An empty span makes the bounds check in catalogue_name reject every code.
    default: return {};
  }
}

std::string_view catalogue_name(KeyWord key) {
  const auto names = function_names(key.kind());
  return key.code < names.size() ? names[key.code] : std::string_view{};
}

std::optional<KeyWord> catalogue_find(std::string_view name) {
  // An empty name would otherwise find the first unassigned code.
  if (name.empty()) return std::nullopt;
  for (const KeyKind kind : {KeyKind::Action, KeyKind::Edit, KeyKind::Oper}) {
    const auto names = function_names(kind);
    for (std::size_t code = 0; code < names.size(); ++code) {
      if (names_equal(names[code], name)) {
        return KeyWord::make(kind, static_cast<std::uint8_t>(code));
      }
    }
  }
  return std::nullopt;
}

std::optional<std::uint8_t> aid_of(std::uint8_t action_code) {
  // The code serves as the row number, so the Action rows must stay in code order without gaps.
  if (action_code >= kActionFunctions.size()) return std::nullopt;
  return kActionFunctions[action_code].aid;
}

std::string key_description(KeyWord key, std::string_view name) {
  switch (key.kind()) {
    case KeyKind::Action: return "A:" + std::string(name);
    case KeyKind::Edit: return "E:" + std::string(name);
    case KeyKind::Oper: return "O:" + std::string(name);
    case KeyKind::Char: return std::string("C:") + static_cast<char>(key.code);
    case KeyKind::Macro: {
      // A macro name is eight padded bytes without a terminator.
      std::string_view n = name.substr(0, 8);
      while (!n.empty() && (n.back() == ' ' || n.back() == '\0')) n.remove_suffix(1);
      // Cuts at a NUL left inside: "AB\0CD" gives "AB".
      if (const auto nul = n.find('\0'); nul != std::string_view::npos) n = n.substr(0, nul);
      return "M:" + std::string(n);
    }
    default: return {};
  }
}

}  // namespace pelko::keyboard
