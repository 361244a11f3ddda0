#include "keyboard/key_script.h"

#include <array>
#include <optional>

#include "keyboard/key_functions.h"
#include "screen/screen_text.h"

namespace pelko::keyboard {
namespace {

// One code point from the front of `text`; advances `at`. Nothing for a malformed sequence
// (overlong forms, surrogates, truncation), which is then reported rather than guessed at.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  std::size_t length = 0;
  char32_t c = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1Fu, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0Fu, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07u, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - at < length) return std::nullopt;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte(at + k) & 0x3Fu);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  at += length;
  return c;
}

// The Windows-1252 character that shows as this code point on the screen. The screen print is
// the reference for 0x80..0x9F; Dup and FieldMark there show as '*' and ';' and the holes as
// blanks, characters that plain ASCII takes first, so none of those can be typed by accident.
std::optional<std::uint8_t> pc_of(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return std::nullopt;  // control characters
  if (c <= 0xFF) return static_cast<std::uint8_t>(c);
  static const std::array<char32_t, 32> high = [] {
    std::array<char32_t, 32> t{};
    for (std::size_t i = 0; i < t.size(); ++i) {
      const std::string u = screen::pc_char_to_utf8(static_cast<std::uint8_t>(0x80 + i));
      std::size_t at = 0;
      t[i] = next_code_point(u, at).value_or(0);
    }
    return t;
  }();
  for (std::size_t i = 0; i < high.size(); ++i) {
    if (high[i] == c) return static_cast<std::uint8_t>(0x80 + i);
  }
  return std::nullopt;
}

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
    const auto c = next_code_point(text, at);
    if (!c) return failure("malformed UTF-8 at character " + std::to_string(character));
    const auto pc = pc_of(*c);
    if (!pc) {
      return failure("character " + std::to_string(character) +
                     " cannot be typed (a control character or outside Windows-1252)");
    }
    script.keys.push_back(KeyWord::make(KeyKind::Char, *pc));
  }
  return script;
}

}  // namespace pelko::keyboard
