#include "keyboard/key_script.h"

#include <optional>

#include "keyboard/key_functions.h"
#include "screen/screen_text.h"

namespace pelko::keyboard {
namespace {

// The functions whose key-list default is immediate: a key the keyboard editor binds to one of
// them acts even on a locked keyboard, and so does the same name in a script.
constexpr KeyWord kImmediateByDefault[] = {
    KeyWord::make(Action::Attn),
    KeyWord::make(Action::SysReq),
    KeyWord::make(Edit::Reset),
};

KeyWord with_default_flags(KeyWord key) {
  for (const KeyWord k : kImmediateByDefault) {
    if (k == key) return KeyWord::make(key.kind(), key.code, true);
  }
  return key;
}

KeyScript failure(std::string message) { return {{}, std::move(message)}; }

}  // namespace

KeyScript parse_key_script(std::string_view text) {
  KeyScript script;
  std::size_t at = 0;
  int character = 0;  // the 1-based position of the character being read, for messages
  while (at < text.size()) {
    ++character;
    const char first = text[at];
    if (first == '{' && at + 1 < text.size() && text[at + 1] == '{') {
      script.keys.push_back(KeyWord::make(KeyKind::Char, '{'));
      at += 2;
      ++character;
      continue;
    }
    if (first == '}') {
      if (at + 1 >= text.size() || text[at + 1] != '}') {
        return failure("unmatched '}' at character " + std::to_string(character) +
                       " (type a brace as }})");
      }
      script.keys.push_back(KeyWord::make(KeyKind::Char, '}'));
      at += 2;
      ++character;
      continue;
    }
    if (first == '{') {
      const std::size_t close = text.find('}', at + 1);
      if (close == std::string_view::npos) {
        return failure("'{' at character " + std::to_string(character) +
                       " has no closing '}' (type a brace as {{)");
      }
      const std::string_view name = text.substr(at + 1, close - at - 1);
      const auto key = catalogue_find(name);
      if (name.empty() || !key) {
        // Only names of catalogue size are quoted, so that a stray brace before typed text does
        // not echo that text into a log.
        return failure(name.size() <= 32
                           ? "unknown key name '" + std::string(name) + "' at character " +
                                 std::to_string(character)
                           : "unknown key name at character " + std::to_string(character));
      }
      script.keys.push_back(with_default_flags(*key));
      character += static_cast<int>(close - at);
      at = close + 1;
      continue;
    }
    const auto c = screen::next_utf8_code_point(text, at);
    if (!c) return failure("malformed UTF-8 at character " + std::to_string(character));
    const auto pc = screen::pc_char_of(*c);
    if (!pc) {
      return failure("character " + std::to_string(character) +
                     " cannot be typed (a control character or outside Windows-1252)");
    }
    script.keys.push_back(KeyWord::make(KeyKind::Char, *pc));
  }
  return script;
}

}  // namespace pelko::keyboard
