// The macro lexer: character classes, the keyword and operator tables, number conversion and the
// routine that reads one token from a position of the macro text. The keyword ids and operator
// codes are the vocabulary of the evaluator, the statements and the built-in functions.
//
// The interpreter reads each statement's tokens once and keeps them (program.h), so the text is
// read again only where the language itself re-reads it; every token keeps its place in the text
// for the error column.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "macro/errors.h"

namespace pelko::macro {

// The end mark that follows the last line of a loaded macro.
inline constexpr char kEndMark = '\x1A';
inline constexpr char kCarriageReturn = '\r';

enum class CharClass : std::uint8_t { Special, Digit, Letter, EndOfLine };

// The classes of all 256 bytes. Letters are the ASCII letters, the bytes 192 to 255, "_", "#",
// the at sign, "%" and the one PC character that the screen code page translates to host code
// 0x5B (the dollar sign of the US code page; "[" itself when translation is off).
class CharClasses {
 public:
  explicit CharClasses(std::uint8_t host_dollar = '$');
  CharClass of(char c) const { return table_[static_cast<std::uint8_t>(c)]; }
  bool letter(char c) const { return of(c) == CharClass::Letter; }
  bool digit(char c) const { return of(c) == CharClass::Digit; }
  bool special(char c) const { return of(c) == CharClass::Special; }

 private:
  std::array<CharClass, 256> table_{};
};

// Keyword ids: the index in the keyword table. 1 to 3 name the prefix operators.
// clang-format off
enum class Keyword : std::uint8_t {
  None = 0,
  PrefixPlus = 1, PrefixMinus = 2, PrefixNot = 3,
  Not = 4, Mid = 5, Left = 6, Right = 7, Str = 8, Open = 9, Close = 10, Get = 11, Put = 12,
  Control = 13, Wait = 14, Type = 15, Key = 16, Debug = 17, Screen = 18, Attribute = 19,
  Color = 20, Hilite = 21, OnScreen = 22, Hex = 23, TimeDate = 24, WinExec = 25, Session = 26,
  If = 27, Else = 28, EndIf = 29, While = 30, EndWhile = 31, Select = 32, Case = 33,
  Default = 34, EndSelect = 35, For = 36, Next = 37, Break = 38, Continue = 39, Exit = 40,
  Goto = 41, SendFile = 42, ReceiveFile = 43, MessageBox = 44, Chr = 45, Val = 46, Len = 47,
  InStr = 48, Trim = 49, Eof = 50, EditBox = 51, UpperCase = 52, LowerCase = 53, GetIni = 54,
  PutIni = 55, SetOption = 56, GetOption = 57, ShortWait = 58, Run = 59, Call = 60,
  Return = 61, ShellExecute = 62, DebugWindow = 63, PlaySound = 64, Defined = 65, Asc = 66,
  Beep = 67, RawData = 68, XferAddStg = 69, DataType = 70,
};
// clang-format on
inline constexpr int kKeywordCount = 72;

// The keyword of an upper-cased word, or None (the table's "no keyword" answer).
Keyword keyword_of(std::string_view upper_word);
std::string_view keyword_name(Keyword id);
// Statements: If to Goto, Call and Return.
constexpr bool is_statement_keyword(Keyword k) {
  const auto i = static_cast<int>(k);
  return (i >= 27 && i <= 41) || k == Keyword::Call || k == Keyword::Return;
}

// Operator codes: the index in the operator table; None is no operator (unknown).
// clang-format off
enum class Operator : std::uint8_t {
  None = 0,
  Plus = 1, Minus = 2, Times = 3, Divide = 4, Remainder = 5, Equal = 6, NotEqual = 7,
  Less = 8, Greater = 9, LessEqual = 10, GreaterEqual = 11, And = 12, Or = 13, Xor = 14,
  LeftParen = 15, RightParen = 16, Comma = 17, Bang = 18, ExactEqual = 19,
};
// clang-format on
inline constexpr int kOperatorCount = 21;

Operator operator_of(std::string_view token);
std::string_view operator_text(Operator op);
// Priorities of the binary operators; 0 for the others.
int operator_priority(Operator op);

enum class TokenKind : std::uint8_t { End = 0, Operator = 1, Word = 2, Number = 3, String = 4 };

inline constexpr std::size_t kMaxTokenLength = 30;
inline constexpr std::size_t kMaxNumberDigits = 8;
inline constexpr std::size_t kTextLimit = 255;

struct LexedToken {
  TokenKind kind = TokenKind::End;
  // Set instead of a token: 1 a word of more than 30 characters, 2 a number of more than 8
  // digits, 4 an operator run of more than 30 characters, 49 a string literal of more than 255.
  MacroError error = MacroError::None;
  std::uint32_t start = 0;  // where the token began (End: where the statement ends)
  std::uint32_t end = 0;    // the parse position after it
  std::int32_t number = 0;
  std::string text;  // words upper-cased, literals without their quotes and doubled quotes
};

// Reads the token at `at` (after blanks and tabs). A CR, a semicolon or the end mark there gives
// End without moving. An unterminated literal (a byte below 14 before the closing quote) gives
// the characters gathered as an operator token, which no operator matches.
LexedToken next_token(std::string_view text, std::uint32_t at, const CharClasses& classes);

// Advances over blanks and tabs.
std::uint32_t skip_blanks(std::string_view text, std::uint32_t at);
// Whether a statement continues at `at`: not a CR, a semicolon or the end mark.
bool statement_continues(std::string_view text, std::uint32_t at);

// Number conversion: blanks skipped, one optional sign when `signs` is set, then decimal digits
// up to the first other character. No digits give 0. A value past the 32-bit range saturates
// (callers reject anything past +-99,999,999 where it is stored or computed).
std::int32_t convert_number(std::string_view text, bool signs);

}  // namespace pelko::macro
