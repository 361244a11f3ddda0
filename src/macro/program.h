// A loaded macro: its text, its statements, the scan table of the pre-scan and the tokens of each
// statement, read from the text once, the first time the statement is looked at.
//
// Statements are numbered from 1 in the order the lexer's Next statement step reaches them; the
// statement pointer of a program is the index of a statement (0-based), and the end of the
// statement list is the end mark.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "macro/errors.h"
#include "macro/lexer.h"

namespace pelko::macro {

inline constexpr std::size_t kMaxMacroBytes = 65'480;
inline constexpr std::size_t kMaxScanEntries = 2'337;
inline constexpr int kMaxNestingLevel = 255;

// clang-format off
enum class ScanKind : std::uint8_t {
  None = 0, If = 1, Else = 2, EndIf = 3, While = 4, EndWhile = 5, Select = 6, Case = 7,
  Default = 8, EndSelect = 9, For = 10, Next = 11, Break = 12, Continue = 13, Label = 14,
  Goto = 15, Call = 16, Return = 17, Subroutine = 18,
};
// clang-format on

struct ScanEntry {
  std::uint32_t statement = 0;  // index of the statement
  ScanKind kind = ScanKind::None;
  std::uint8_t level = 0;
  std::uint16_t link1 = 0;
  std::uint16_t link2 = 0;
  int loop_variable = -1;  // For: the variable record
  std::int32_t end_value = 0;
  std::int32_t step = 0;
  std::string label;  // labels and subroutine entries: the name
};

// A token of the program: the lexer's answer plus what the interpreter learns of it once.
struct Token {
  TokenKind kind = TokenKind::End;
  MacroError error = MacroError::None;
  Keyword keyword = Keyword::None;  // words
  Operator op = Operator::None;     // operator tokens
  std::uint32_t start = 0;
  std::uint32_t end = 0;  // the parse position after it
  std::int32_t number = 0;
  std::uint32_t text_at = 0;  // in the program's token text
  std::uint16_t text_length = 0;
  int variable = -1;  // words: the variable record, once one is known
};

struct Statement {
  std::uint32_t start = 0;  // offset of its first character
  std::uint32_t end = 0;    // the CR, semicolon or end mark that ends it
  std::uint32_t line = 1;   // physical line of its start
  std::uint32_t tokens = kNotRead;
  std::uint32_t label_tokens = kNotRead;  // a label's tokens after the colon
  bool blank = false;                     // a comment or an empty statement
  std::uint8_t label = 0;                 // 0 not looked at, 1 no label, 2 a label
  std::uint32_t after_colon = 0;
  static constexpr std::uint32_t kNotRead = UINT32_MAX;
};

// Where an error arose: the statement and the start of the last token read.
struct FailurePlace {
  MacroError error = MacroError::None;
  std::uint32_t statement = 0;
  std::int64_t token_start = -1;
};

class Program {
 public:
  // The text as read from a file (at most 65,480 bytes are used). Line ends become CR LF (a lone
  // CR or LF counts as one), and CR LF and the end mark are appended.
  Program(std::string name, std::string_view text, const CharClasses& classes);

  // Fills the scan table and links the partners; on failure `place` says where.
  MacroError prescan(FailurePlace& place);

  const std::string& name() const { return name_; }
  // The name without extension, for error titles.
  std::string short_name() const;
  std::string_view text() const { return text_; }
  const std::vector<Statement>& statements() const { return statements_; }
  std::size_t statement_count() const { return statements_.size(); }
  const CharClasses& classes() const { return classes_; }

  // The index of the first token of a statement from its start, or, for a label, after its
  // colon. A statement's tokens end with an End token or a token that carries a lexer error.
  std::uint32_t tokens(std::uint32_t statement);
  std::uint32_t tokens_after_label(std::uint32_t statement, std::uint32_t after_colon);
  Token& token(std::uint32_t index) { return tokens_[index]; }
  std::string_view token_text(const Token& t) const {
    return std::string_view(token_text_).substr(t.text_at, t.text_length);
  }

  std::vector<ScanEntry>& scan() { return scan_; }
  // The scan entry of a statement, 0 when it has none.
  std::uint16_t entry_of(std::uint32_t statement) const { return entry_of_statement_[statement]; }
  // A comment (first non-blank "*") or an empty statement.
  bool is_blank_or_comment(std::uint32_t statement) const { return statements_[statement].blank; }
  // The text of a statement, at most 100 characters, without blanks at either end.
  std::string statement_text(std::uint32_t statement) const;
  // The label position: the offset right after the first word when a colon follows it directly.
  bool label_colon(std::uint32_t statement, std::uint32_t& after_colon) {
    const Statement& s = statements_[statement];
    if (s.label == 0) return find_label_colon(statement, after_colon);
    after_colon = s.after_colon;
    return s.label == 2;
  }
  // The statement that failed to pre-scan, if any, and the last token it read.
  std::uint32_t entry_count() const { return static_cast<std::uint32_t>(scan_.size() - 1); }

  // The macro context's run position.
  std::uint32_t pointer = 0;
  bool jumped = false;

 private:
  std::uint32_t read_tokens(std::uint32_t at);
  bool find_label_colon(std::uint32_t statement, std::uint32_t& after_colon);
  void split_statements();
  MacroError link(ScanEntry& e, std::vector<std::uint16_t>& open, int& level);

  std::string name_;
  std::string text_;
  CharClasses classes_;
  std::vector<Statement> statements_;
  std::vector<ScanEntry> scan_;
  std::vector<std::uint16_t> entry_of_statement_;
  std::vector<Token> tokens_;
  std::string token_text_;
};

}  // namespace pelko::macro
