// The statement executor, the expression evaluator and the built-in functions of the macro
// language. One interpreter serves a session: it holds the expression stack and the statement
// state between statements, and it works on the program it is given, one statement per call, so
// that the macro engine can wait, pause and resume between statements.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

#include "macro/errors.h"
#include "macro/program.h"
#include "macro/value.h"
#include "macro/variables.h"

namespace pelko::macro {

// What the built-in functions ask of the session and the desktop. Called from the session
// thread while a statement runs; a dialog may re-enter the session through its message loop,
// but never this interpreter.
class MacroServices {
 public:
  virtual ~MacroServices() = default;
  // MessageBox: the style carries the icon in bits 4..6 (16 stop, 32 question, 48 exclamation,
  // 64 information) and the buttons in bits 0..3 (0 OK, 1 OK Cancel, 2 Abort Retry Ignore,
  // 3 Yes No Cancel, 4 Yes No, 5 Retry Cancel). Answers the button pressed: 1 OK, 2 Cancel,
  // 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No.
  virtual int message_box(std::string_view text, std::string_view title, unsigned style) = 0;
  // The local time for TimeDate.
  virtual std::tm local_time() = 0;
  // The functions that act on the session or the desktop (Type, Key, Wait, Screen, files, ...),
  // after their arguments passed the parameter masks. Sets `result` (left without a type for a
  // function that gives no value) or answers an error; UnknownFunction when this session cannot
  // carry the function out.
  virtual MacroError session_function(Keyword /*function*/, std::span<const Value* const>,
                                      Value& /*result*/) {
    return MacroError::UnknownFunction;
  }
};

// The error report of a failed macro: title, the three lines of text, and the help context.
struct ErrorReport {
  std::string title;
  std::string text;
  int help_context = 0;
  int line = 0;
  int column = 0;
};
ErrorReport build_error_report(const Program& program, const FailurePlace& place);

class Interpreter {
 public:
  Interpreter(VariableStore& variables, MacroServices& services)
      : variables_(variables), services_(services) {}

  // Carries out the statement at the program's pointer and leaves the pointer on the next
  // statement, on a jump target, or at the end (program.at_end()). On an error `failure()` says
  // where.
  MacroError execute(Program& program);

  enum class Outcome { Ended, Failed, BudgetSpent };
  // Runs from the program's pointer until it ends, fails or has run `budget` statements.
  Outcome run(Program& program, std::uint64_t budget = UINT64_MAX);

  std::int32_t exit_code() const { return exit_code_; }
  void set_exit_code(std::int32_t code) { exit_code_ = code; }
  const FailurePlace& failure() const { return failure_; }
  // Control(n): bit 0 traces every statement.
  std::int32_t control_value = 0;

  static constexpr std::size_t kStackSize = 100;

 private:
  struct Node {
    Value value;
    std::uint16_t depth = 0;
    std::uint8_t op = 0;  // operator code, or the keyword id of a function or prefix operator
    std::uint8_t priority = 0;
    void clear() {
      value.clear();
      depth = 0;
      op = 0;
      priority = 0;
    }
  };
  enum class ReduceMode { Normal, Closing, List };

  // The next token of the statement; an End token or a lexer error is not moved past.
  Token& next() {
    Token& t = tokens_[tok_];
    if (t.kind != TokenKind::End && t.error == MacroError::None) {
      ++tok_;
      parse_at_ = t.end;
      last_start_ = t.start;
    } else if (t.error != MacroError::None) {
      last_start_ = t.start;
    }
    return t;
  }
  // Reading a statement's tokens may lex it, which may move the program's token store.
  void start_tokens(std::uint32_t first, std::uint32_t parse_at) {
    tokens_ = &program_->token(0);
    tok_ = first;
    parse_at_ = parse_at;
  }
  MacroError execute_statement(std::uint32_t statement);
  MacroError execute_body(std::uint32_t statement, const Token& first);
  MacroError entry(std::uint32_t statement, ScanKind kind, std::uint16_t& index);
  void continue_after(std::uint32_t statement) { next_ = statement; }
  void jump_to(std::uint32_t statement);
  void end_macro();
  MacroError run_select(std::uint32_t statement, std::uint16_t select);
  MacroError run_for(std::uint32_t statement);
  MacroError run_next(std::uint32_t statement);
  MacroError variable_for_assignment(Token& word, int& index);

  MacroError evaluate();
  MacroError advance();
  MacroError reduce(std::uint16_t depth, ReduceMode mode);
  MacroError apply(Node& left, Node& right, std::uint16_t depth);
  MacroError call_function(Keyword id, std::size_t first_argument, Value& result);
  MacroError builtin(Keyword id, std::span<const Value* const> args, Value& result);
  bool truthy() const {
    return nodes_[0].value.type == ValueType::Number && nodes_[0].value.number != 0;
  }

  VariableStore& variables_;
  MacroServices& services_;
  Program* program_ = nullptr;
  Token* tokens_ = nullptr;
  std::array<Node, kStackSize> nodes_{};
  std::size_t current_ = 0;
  std::size_t used_ = 1;
  std::uint32_t tok_ = 0;
  std::uint32_t parse_at_ = 0;
  std::int64_t last_start_ = -1;
  std::uint32_t next_ = 0;
  std::uint32_t error_statement_ = 0;
  Keyword last_keyword_ = Keyword::None;
  std::int32_t exit_code_ = 0;
  FailurePlace failure_;
};

}  // namespace pelko::macro
