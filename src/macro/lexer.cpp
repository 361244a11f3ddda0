#include "macro/lexer.h"

#include <cstdint>

namespace pelko::macro {
namespace {

// clang-format off
constexpr std::array<std::string_view, kKeywordCount> kKeywords = {
    "",          "+",           "-",          "!",         "NOT",        "MID",
    "LEFT",      "RIGHT",       "STR",        "OPEN",      "CLOSE",      "GET",
    "PUT",       "CONTROL",     "WAIT",       "TYPE",      "KEY",        "DEBUG",
    "SCREEN",    "ATTRIBUTE",   "COLOR",      "HILITE",    "ONSCREEN",   "HEX",
    "TIMEDATE",  "WINEXEC",     "SESSION",    "IF",        "ELSE",       "ENDIF",
    "WHILE",     "ENDWHILE",    "SELECT",     "CASE",      "DEFAULT",    "ENDSELECT",
    "FOR",       "NEXT",        "BREAK",      "CONTINUE",  "EXIT",       "GOTO",
    "SENDFILE",  "RECEIVEFILE", "MESSAGEBOX", "CHR",       "VAL",        "LEN",
    "INSTR",     "TRIM",        "EOF",        "EDITBOX",   "UPPERCASE",  "LOWERCASE",
    "GETINI",    "PUTINI",      "SETOPTION",  "GETOPTION", "SHORTWAIT",  "RUN",
    "CALL",      "RETURN",      "SHELLEXECUTE", "DEBUGWINDOW", "PLAYSOUND", "DEFINED",
    "ASC",       "BEEP",        "RAWDATA",    "XFERADDSTG", "DATATYPE",  "",
};
// clang-format on

// Entry 20 is the table's end marker.
// clang-format off
constexpr std::array<std::string_view, kOperatorCount> kOperators = {
    "",  "+",  "-", "*", "/", "//", "=", "!=", "<", ">", "<=",
    ">=", "&", "|", "^", "(", ")",  ",", "!",  "==", "\xFF",
};
// clang-format on

// clang-format off
constexpr std::array<int, kOperatorCount> kPriorities = {
    0, 40, 40, 45, 45, 45, 30, 30, 30, 30, 30, 30, 20, 15, 10, 0, 0, 0, 0, 30, 0,
};
// clang-format on

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

CharClasses::CharClasses(std::uint8_t host_dollar) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    CharClass k = CharClass::Special;
    if (c >= '0' && c <= '9') {
      k = CharClass::Digit;
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || b >= 192 || c == '_' ||
               c == '#' || c == '@' || c == '%' || b == host_dollar) {
      k = CharClass::Letter;
    } else if (c == kCarriageReturn) {
      k = CharClass::EndOfLine;
    }
    table_[static_cast<std::size_t>(b)] = k;
  }
}

Keyword keyword_of(std::string_view upper_word) {
  if (upper_word.empty()) return Keyword::None;
  for (std::size_t i = 4; i + 1 < kKeywords.size(); ++i) {
    if (kKeywords[i] == upper_word) return static_cast<Keyword>(i);
  }
  return Keyword::None;
}

std::string_view keyword_name(Keyword id) {
  const auto i = static_cast<std::size_t>(id);
  return i < kKeywords.size() ? kKeywords[i] : std::string_view();
}

Operator operator_of(std::string_view token) {
  for (std::size_t i = 1; i + 1 < kOperators.size(); ++i) {
    if (kOperators[i] == token) return static_cast<Operator>(i);
  }
  return Operator::None;
}

std::string_view operator_text(Operator op) {
  const auto i = static_cast<std::size_t>(op);
  return i < kOperators.size() ? kOperators[i] : std::string_view();
}

int operator_priority(Operator op) {
  const auto i = static_cast<std::size_t>(op);
  return i < kPriorities.size() ? kPriorities[i] : 0;
}

std::uint32_t skip_blanks(std::string_view text, std::uint32_t at) {
  while (at < text.size() && is_blank(text[at])) ++at;
  return at;
}

bool statement_continues(std::string_view text, std::uint32_t at) {
  if (at >= text.size()) return false;
  const char c = text[at];
  return c != kCarriageReturn && c != ';' && c != kEndMark;
}

std::int32_t convert_number(std::string_view text, bool signs) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (signs && i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::int64_t value = 0;
  constexpr std::int64_t kSaturated = INT32_MAX;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kSaturated) value = kSaturated;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

LexedToken next_token(std::string_view text, std::uint32_t at, const CharClasses& classes) {
  LexedToken t;
  at = skip_blanks(text, at);
  t.start = at;
  t.end = at;
  if (!statement_continues(text, at)) return t;
  const auto size = static_cast<std::uint32_t>(text.size());
  const char first = text[at];
  switch (classes.of(first)) {
    case CharClass::Digit: {
      std::uint32_t end = at;
      while (end < size && classes.digit(text[end])) ++end;
      t.end = end;
      if (end - at > kMaxNumberDigits) {
        t.error = MacroError::NumberTooLong;
        return t;
      }
      t.kind = TokenKind::Number;
      t.text.assign(text.substr(at, end - at));
      t.number = convert_number(t.text, false);
      return t;
    }
    case CharClass::Letter: {
      std::uint32_t end = at;
      while (end < size && (classes.letter(text[end]) || classes.digit(text[end]))) ++end;
      t.end = end;
      if (end - at > kMaxTokenLength) {
        t.error = MacroError::NameTooLong;
        return t;
      }
      t.kind = TokenKind::Word;
      t.text.assign(text.substr(at, end - at));
      for (char& c : t.text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
      return t;
    }
    case CharClass::EndOfLine:
      return t;  // not reached: a CR ends the statement
    case CharClass::Special:
      break;
  }
  if (first == '"') {
    std::uint32_t i = at + 1;
    while (i < size) {
      const char c = text[i];
      if (static_cast<unsigned char>(c) < 14) {
        // Unterminated: what was gathered is handed on as an operator run.
        t.kind = TokenKind::Operator;
        t.end = i;
        return t;
      }
      if (c == '"') {
        if (i + 1 < size && text[i + 1] == '"') {
          t.text += '"';
          i += 2;
          continue;
        }
        t.end = i + 1;
        t.kind = TokenKind::String;
        // Every text value of the language holds at most 255 characters.
        if (t.text.size() > kTextLimit) {
          t.kind = TokenKind::End;
          t.error = MacroError::TextTooLong;
          t.text.clear();
        }
        return t;
      }
      t.text += c;
      ++i;
    }
    t.kind = TokenKind::Operator;
    t.end = i;
    return t;
  }
  // An operator run.
  std::uint32_t i = at;
  while (i < size && text[i] != ' ') {
    const char c = text[i];
    if (t.text.size() == kMaxTokenLength) {
      t.error = MacroError::OperatorTooLong;
      t.end = i;
      t.text.clear();
      return t;
    }
    t.text += c;
    ++i;
    if (c == '(' || c == ')' || c == ',') break;
    if (i >= size) break;
    const char n = text[i];
    if (static_cast<unsigned char>(n) < 33 || n == '(' || n == ')' || n == '"' || n == ',' ||
        n == ';' || !classes.special(n)) {
      break;
    }
  }
  t.kind = TokenKind::Operator;
  t.end = i;
  return t;
}

}  // namespace pelko::macro
