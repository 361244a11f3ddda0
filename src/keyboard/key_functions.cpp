#include "keyboard/key_functions.h"

namespace pelko::keyboard {

namespace {

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

}  // namespace

bool names_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::span<const std::string_view> function_names(KeyKind kind) {
  switch (kind) {
    case KeyKind::Action: return kActionNames;
    case KeyKind::Edit: return kEditNames;
    case KeyKind::Oper: return kOperNames;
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
  if (action_code >= kAids.size()) return std::nullopt;
  return kAids[action_code];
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
      if (const auto nul = n.find('\0'); nul != std::string_view::npos) n = n.substr(0, nul);
      return "M:" + std::string(n);
    }
    default: return {};
  }
}

}  // namespace pelko::keyboard
