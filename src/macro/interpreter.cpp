/*
 * Runs a macro statement by statement: run repeats execute, which takes the statement at the
 * program's pointer, dispatches on its first word and then moves the pointer on. Branches and
 * loops find their targets through the links of the program's scan table, where 0 means no link.
 * Expressions are worked out on the fixed stack nodes_, with evaluate reading tokens, reduce
 * deciding what is ready and apply calculating; the result is left in nodes_[0]. Functions take
 * their arguments from the same stack, and those not handled here go to the session services. The
 * token position tok_ and parse_at_ is shared by all these steps.
 */
#include "macro/interpreter.h"

#include <charconv>
#include <cstdio>

#include "macro/time_format.h"

namespace pelko::macro {
namespace {

// Parameter masks: 3 number, 4 text, 7 either; 0x10 marks an optional (trailing) parameter.
constexpr std::uint8_t N = 3, T = 4, A = 7, O = 0x10;
using Row = std::array<std::uint8_t, 6>;
// clang-format off
constexpr std::array<Row, kKeywordCount> kMasks = {{
    {},                      // 0
    {N}, {N}, {N},           // prefix + - !
    {N},                     // Not
    {T, N, N},               // Mid
    {T, N}, {T, N},          // Left, Right
    {N},                     // Str
    {T, T}, {N}, {N}, {N, T, T | O},  // Open, Close, Get, Put
    {N},                     // Control
    {N, N | O},              // Wait
    {T},                     // Type
    {T, A | O, A | O},       // Key
    {A},                     // Debug
    {N, N, N | O},           // Screen
    {N, N}, {N, N}, {N, N},  // Attribute, Color, Hilite
    {T, N | O, N | O},       // OnScreen
    {N, N | O},              // Hex
    {T}, {T}, {T},           // TimeDate, WinExec, Session
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},  // If .. Continue
    {N | O},                 // Exit
    {},                      // Goto
    {T, T, T | O, T | O, T | O}, {T, T, T | O, T | O, T | O},  // SendFile, ReceiveFile
    {T, A | O, N | O, N | O},  // MessageBox
    {N}, {T}, {T},           // Chr, Val, Len
    {N, T, T},               // InStr
    {T},                     // Trim
    {N},                     // Eof
    {T, A | O, A | O, N | O, A | O},  // EditBox
    {T}, {T},                // UpperCase, LowerCase
    {T}, {T, A},             // GetIni, PutIni
    {T, T, A}, {T, T},       // SetOption, GetOption
    {N},                     // ShortWait
    {T},                     // Run
    {}, {},                  // Call, Return
    {T, T, T, T, N},         // ShellExecute
    {T}, {T}, {T}, {T},      // DebugWindow, PlaySound, Defined, Asc
    {N, N}, {N, N},          // Beep, RawData
    {T},                     // XferAddStg
    {T},                     // DataType
    {},                      // 71
}};
// clang-format on

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

// The upper-cased texts compared byte by byte, as unsigned bytes.
int compare_upper(std::string_view a, std::string_view b) {
  // The common part decides first; if it is equal, the shorter text is the smaller, so "AB" comes
  // before "abc".
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(upper(a[i]));
    const auto y = static_cast<unsigned char>(upper(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

void set_decimal(Value& v, std::int64_t n) {
  // 24 characters are enough for any 64-bit number, whose longest form has 20 with the sign, so
  // to_chars cannot run out of room.
  std::array<char, 24> buffer{};
  const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), n);
  v.set_text(std::string_view(buffer.data(), static_cast<std::size_t>(r.ptr - buffer.data())));
}

// The % of C++ takes the sign of the dividend, so -1 % 4 is -1; adding m and reducing again gives
// 3. The divisor must be positive.
std::int64_t positive_modulo(std::int64_t a, std::int64_t m) { return ((a % m) + m) % m; }

}  // namespace

ErrorReport build_error_report(const Program& program, const FailurePlace& place) {
  ErrorReport r;
  const auto& statements = program.statements();
  std::uint32_t line = 1;
  std::int64_t start = 0;
  std::string text;
  if (place.statement < statements.size()) {
    line = statements[place.statement].line;
    start = statements[place.statement].start;
    text = program.statement_text(place.statement);
  }
  std::int64_t column = place.token_start - start + 1;
  // A token recorded before the start of this statement would give zero or less.
  if (column < 1) column = 1;
  r.line = static_cast<int>(line);
  r.column = static_cast<int>(column);
  const int number = error_number(place.error);
  r.text = "Macro error at line " + std::to_string(line) + ", near column " +
           std::to_string(column) + "\r\n" + text + "\r\nError " + std::to_string(number) + " - " +
           std::string(error_text(place.error));
  r.title = "Macro Error in " + program.short_name();
  r.help_context = number;
  return r;
}

// --- tokens

// --- statements

MacroError Interpreter::execute(Program& program) {
  program_ = &program;
  const std::uint32_t statement = program.pointer;
  if (statement >= program.statement_count()) return MacroError::None;
  program.jumped = false;
  // With next_ at the statement itself, the step at the end leads to the one below unless the
  // statement chose another place.
  next_ = statement;
  error_statement_ = statement;
  const MacroError e = execute_statement(statement);
  if (e != MacroError::None) {
    // error_statement_ is normally this statement, but it names a Case while run_select is reading
    // that Case's list. The pointer is not advanced after a failure.
    failure_ = {e, error_statement_, last_start_};
    return e;
  }
  // A jump has already set the pointer to its exact target; adding 1 here would skip that target.
  if (!program.jumped) program.pointer = next_ + 1;
  return MacroError::None;
}

// Executes at most budget statements, blank ones and comments included. The pointer lives in the
// program, so after BudgetSpent another call goes on where this one stopped. It is tested before
// the budget: a macro whose last statement uses up the budget still gives Ended.
Interpreter::Outcome Interpreter::run(Program& program, std::uint64_t budget) {
  while (program.pointer < program.statement_count()) {
    if (budget == 0) return Outcome::BudgetSpent;
    --budget;
    if (execute(program) != MacroError::None) return Outcome::Failed;
  }
  return Outcome::Ended;
}

// The target statement itself is executed next, whereas continue_after is used where execution
// goes on behind a statement. EndWhile needs the first, to test its condition again; a finished If
// branch needs the second.
void Interpreter::jump_to(std::uint32_t statement) {
  program_->pointer = statement;
  program_->jumped = true;
}

// One past the last statement is where the loop in run stops, so no separate end flag is needed.
void Interpreter::end_macro() { jump_to(static_cast<std::uint32_t>(program_->statement_count())); }

// Finds the scan table entry of a statement and checks its kind, so that the links read afterwards
// have the meaning the caller expects. Index 0 stands for no entry.
MacroError Interpreter::entry(std::uint32_t statement, ScanKind kind, std::uint16_t& index) {
  index = program_->entry_of(statement);
  if (index == 0 || program_->scan()[index].kind != kind) return MacroError::InvalidScanEntry;
  return MacroError::None;
}

MacroError Interpreter::execute_statement(std::uint32_t statement) {
  Program& p = *program_;
  if (p.is_blank_or_comment(statement)) {
    last_keyword_ = Keyword::None;
    return MacroError::None;
  }
  start_tokens(p.tokens(statement), p.statements()[statement].start);
  const Token& first = next();
  if (first.error != MacroError::None) return first.error;
  if (first.kind != TokenKind::Word) return MacroError::UnknownKeyword;
  // Saved before it is overwritten, because the subroutine test below asks how the statement
  // executed before this one began. A blank or comment statement leaves None here.
  const Keyword previous = last_keyword_;
  last_keyword_ = first.keyword;
  std::uint32_t after_colon = 0;
  if (!p.label_colon(statement, after_colon)) return execute_body(statement, first);

  start_tokens(p.tokens_after_label(statement, after_colon), after_colon);
  // The word after the label is only looked at; unless it is SUBROUTINE, the position goes back so
  // that it is read again as the first word of the statement.
  const std::uint32_t save_tok = tok_;
  const std::uint32_t save_at = parse_at_;
  const Token& word = next();
  if (word.error != MacroError::None) return word.error;
  if (word.kind == TokenKind::Word && p.token_text(word) == "SUBROUTINE") {
    // Running into a subroutine from the statement above ends the macro there.
    if (previous != Keyword::Call) {
      end_macro();
      return MacroError::None;
    }
  } else {
    tok_ = save_tok;
    parse_at_ = save_at;
  }
  const Token& rest = next();
  if (rest.error != MacroError::None) return rest.error;
  // A label or subroutine heading with nothing behind it does nothing, and execution goes on
  // below.
  if (rest.kind == TokenKind::End) return MacroError::None;
  if (rest.kind != TokenKind::Word) return MacroError::UnknownKeyword;
  return execute_body(statement, rest);
}

// Executes one statement whose first word has just been read, with the token position right behind
// that word. Flow statements evaluate their condition, if they have one, then follow links of
// their scan entry. A word not listed in the switch begins an assignment or an expression.
MacroError Interpreter::execute_body(std::uint32_t statement, const Token& first) {
  Program& p = *program_;
  auto& scan = p.scan();
  std::uint16_t index = 0;
  MacroError e = MacroError::None;
  switch (first.keyword) {
    case Keyword::If: {
      if ((e = evaluate()) != MacroError::None) return e;
      if ((e = entry(statement, ScanKind::If, index)) != MacroError::None) return e;
      const ScanEntry& s = scan[index];
      if (s.link1 == 0 && s.link2 == 0) return MacroError::IfWithoutEndIf;
      // For an If, link1 is the Else and link2 the EndIf. A false condition goes on behind the
      // Else if there is one, otherwise behind the EndIf; a true one simply falls into the next
      // statement.
      if (!truthy()) continue_after(scan[s.link1 != 0 ? s.link1 : s.link2].statement);
      return MacroError::None;
    }
    case Keyword::Else: {
      if ((e = entry(statement, ScanKind::Else, index)) != MacroError::None) return e;
      if (scan[index].link2 == 0) return MacroError::IfWithoutEndIf;
      // A false If goes on behind the Else, so coming upon the Else itself means the true branch
      // has finished; the rest up to the EndIf is skipped.
      continue_after(scan[scan[index].link2].statement);
      return MacroError::None;
    }
    case Keyword::EndIf:
    case Keyword::EndSelect:
      return MacroError::None;
    case Keyword::While: {
      if ((e = evaluate()) != MacroError::None) return e;
      if ((e = entry(statement, ScanKind::While, index)) != MacroError::None) return e;
      if (scan[index].link2 == 0) return MacroError::WhileWithoutEndWhile;
      if (!truthy()) continue_after(scan[scan[index].link2].statement);
      return MacroError::None;
    }
    case Keyword::EndWhile: {
      if ((e = entry(statement, ScanKind::EndWhile, index)) != MacroError::None) return e;
      // Back to the While itself, so that its condition is evaluated again.
      jump_to(scan[scan[index].link1].statement);
      return MacroError::None;
    }
    case Keyword::Select: {
      if ((e = evaluate()) != MacroError::None) return e;
      if ((e = entry(statement, ScanKind::Select, index)) != MacroError::None) return e;
      return run_select(statement, index);
    }
    case Keyword::Case:
    case Keyword::Default: {
      // Reached by falling out of the branch before: no fall-through.
      const ScanKind kind = first.keyword == Keyword::Case ? ScanKind::Case : ScanKind::Default;
      if ((e = entry(statement, kind, index)) != MacroError::None) return e;
      if (scan[index].link2 == 0) return MacroError::InvalidScanEntry;
      continue_after(scan[scan[index].link2].statement);
      return MacroError::None;
    }
    case Keyword::For:
      return run_for(statement);
    case Keyword::Next:
      return run_next(statement);
    case Keyword::Break: {
      if ((e = entry(statement, ScanKind::Break, index)) != MacroError::None) return e;
      const ScanEntry& block = scan[scan[index].link1];
      if (block.link2 == 0) return MacroError::InvalidScanEntry;
      // link1 of a Break leads to the block around it, and that block's link2 to its closing
      // statement; going on behind that leaves the loop without another test or step.
      continue_after(scan[block.link2].statement);
      return MacroError::None;
    }
    case Keyword::Continue: {
      if ((e = entry(statement, ScanKind::Continue, index)) != MacroError::None) return e;
      const ScanEntry& loop = scan[scan[index].link1];
      if (loop.link2 == 0) return MacroError::InvalidScanEntry;
      // The closing statement is executed, not skipped: a Next must still add the step and test
      // the limit. Jumping to the For instead would start the count afresh.
      jump_to(scan[loop.link2].statement);
      return MacroError::None;
    }
    case Keyword::Goto: {
      if ((e = entry(statement, ScanKind::Goto, index)) != MacroError::None) return e;
      next();  // the label's name, for the error column
      if (scan[index].link2 == 0) return MacroError::LabelNotFound;
      jump_to(scan[scan[index].link2].statement);
      return MacroError::None;
    }
    case Keyword::Call: {
      if ((e = entry(statement, ScanKind::Call, index)) != MacroError::None) return e;
      next();
      if (scan[index].link2 == 0) return MacroError::LabelNotFound;
      ScanEntry& sub = scan[scan[index].link2];
      // link1 of a subroutine entry is both the return address and the mark that it is active.
      // There is room for one caller, so a second Call before the Return is refused, while
      // different subroutines may call each other in a chain.
      if (sub.link1 != 0) return MacroError::RecursiveCall;
      sub.link1 = index;
      jump_to(sub.statement);
      return MacroError::None;
    }
    case Keyword::Return: {
      if ((e = entry(statement, ScanKind::Return, index)) != MacroError::None) return e;
      const std::uint16_t sub_index = scan[index].link2;
      if (sub_index == 0 || scan[sub_index].link1 == 0) return MacroError::ReturnOutsideSubroutine;
      ScanEntry& sub = scan[sub_index];
      // Read before link1 is cleared, as the clearing loses the caller. Without the clearing, the
      // next Call of this subroutine would be taken for recursion.
      const std::uint32_t call = scan[sub.link1].statement;
      sub.link1 = 0;
      continue_after(call);
      return MacroError::None;
    }
    case Keyword::Exit: {
      if (statement_continues(p.text(), skip_blanks(p.text(), parse_at_))) {
        if ((e = evaluate()) != MacroError::None) return e;
        // The value is optional, and a text leaves the exit code as it was; the macro ends in
        // either case.
        if (nodes_[0].value.type == ValueType::Number) exit_code_ = nodes_[0].value.number;
      }
      end_macro();
      return MacroError::None;
    }
    default:
      break;
  }
  // An assignment, or an expression evaluated for its effect.
  const std::string_view text = p.text();
  // Only the next character is looked at, without using up a token, to tell an assignment from an
  // expression. An operator that merely begins with the equals sign gets in here too and is
  // refused below once it has been read whole.
  if (text[skip_blanks(text, parse_at_)] == '=') {
    Token& word = tokens_[tok_ - 1];
    int variable = -1;
    if ((e = variable_for_assignment(word, variable)) != MacroError::None) return e;
    const Token& equals = next();
    if (equals.error != MacroError::None) return equals.error;
    if (equals.op == Operator::None) return MacroError::UnknownOperator;
    if (equals.op != Operator::Equal) return MacroError::UnexpectedText;
    if ((e = evaluate()) != MacroError::None) return e;
    return variables_.assign(variable, nodes_[0].value);
  }
  // The first word has been used up already; stepping back lets evaluate read it again as the
  // start of the expression. This is the way of a function called as a statement, such as
  // MessageBox("Done").
  tok_ -= 1;
  parse_at_ = first.start;
  if ((e = evaluate()) != MacroError::None) return e;
  const Token& rest = next();
  if (rest.error != MacroError::None) return rest.error;
  if (rest.kind != TokenKind::End) return MacroError::UnexpectedText;
  return MacroError::None;
}

// Gives the variable a word stands for and creates it if it does not exist, which reading a
// variable in evaluate does not do. The index is kept in the token, so the name is not looked up
// again when the same token comes back. Keywords are refused before any lookup.
MacroError Interpreter::variable_for_assignment(Token& word, int& index) {
  if (word.keyword != Keyword::None) return MacroError::ReservedName;
  if (word.variable < 0) {
    const std::string_view name = program_->token_text(word);
    Lookup l = variables_.lookup(name);
    if (l.error == MacroError::VariableNotFound) l = variables_.create(name);
    if (l.error != MacroError::None) return l.error;
    word.variable = l.index;
  }
  index = word.variable;
  return MacroError::None;
}

// Compares the value in nodes_[0] with the branches in the order of the scan table, evaluating
// each Case list only when its turn comes. The first match wins; with none, execution goes on
// behind the EndSelect.
MacroError Interpreter::run_select(std::uint32_t statement, std::uint16_t select) {
  Program& p = *program_;
  auto& scan = p.scan();
  // A copy is needed, because evaluating a Case clears the nodes that hold the selector.
  const Value selector = nodes_[0].value;
  const std::uint16_t end = scan[select].link2;
  for (std::uint16_t i = select + 1; i < scan.size() && i != end; ++i) {
    const ScanEntry& branch = scan[i];
    // Entries between Select and EndSelect may belong to inner blocks; only those linked to this
    // Select are its branches.
    if (branch.link1 != select) continue;
    // Taken as soon as it is met, so a Case standing below the Default is not examined.
    if (branch.kind == ScanKind::Default) {
      continue_after(branch.statement);
      return MacroError::None;
    }
    if (branch.kind != ScanKind::Case) continue;
    // The Case's whole list, read where it stands.
    error_statement_ = branch.statement;
    start_tokens(p.tokens(branch.statement), p.statements()[branch.statement].start);
    next();
    if (const MacroError e = evaluate(); e != MacroError::None) return e;
    // The list leaves one value per node: Case 1, 5 gives nodes_[0] = 1 and nodes_[1] = 5, and the
    // first empty node ends it. A value of the other type is passed over without an error.
    for (std::size_t k = 0; k < kStackSize && nodes_[k].value.type != ValueType::None; ++k) {
      const Value& v = nodes_[k].value;
      if (v.type != selector.type) continue;
      const bool match = v.type == ValueType::Number
                             ? v.number == selector.number
                             : equal_ignoring_case(v.view(), selector.view());
      if (match) {
        error_statement_ = statement;
        continue_after(branch.statement);
        return MacroError::None;
      }
    }
    error_statement_ = statement;
  }
  if (end == 0) return MacroError::InvalidScanEntry;
  continue_after(scan[end].statement);
  return MacroError::None;
}

// Sets the variable to its start value and stores variable, limit and step in the scan entry,
// where Next finds them. Limit and step are evaluated once, so later changes to variables used in
// them do not affect the loop. The limit is not tested here: the body runs at least once, even for
// 5 To 1 Step 1.
MacroError Interpreter::run_for(std::uint32_t statement) {
  Program& p = *program_;
  std::uint16_t index = 0;
  MacroError e = MacroError::None;
  const Token& word = next();
  if (word.error != MacroError::None) return word.error;
  if (word.kind != TokenKind::Word) return MacroError::UnknownKeyword;
  Token& name = tokens_[tok_ - 1];
  const Token& equals = next();
  if (equals.error != MacroError::None) return equals.error;
  if (equals.kind != TokenKind::Operator || equals.op != Operator::Equal) {
    return MacroError::ForWithoutAssignment;
  }
  int variable = -1;
  if ((e = variable_for_assignment(name, variable)) != MacroError::None) return e;
  if ((e = evaluate()) != MacroError::None) return e;
  if (nodes_[0].value.type != ValueType::Number) return MacroError::ForNotNumeric;
  const std::int32_t start = nodes_[0].value.number;
  // Assigned before the limit is evaluated, so in For I = 5 To I + 3 the limit is 8.
  if ((e = variables_.assign(variable, nodes_[0].value)) != MacroError::None) return e;
  if ((e = entry(statement, ScanKind::For, index)) != MacroError::None) return e;
  p.scan()[index].loop_variable = variable;
  const Token& to = next();
  if (to.error != MacroError::None) return to.error;
  if (to.kind != TokenKind::Word || p.token_text(to) != "TO") return MacroError::ForWithoutTo;
  if ((e = evaluate()) != MacroError::None) return e;
  if (nodes_[0].value.type != ValueType::Number) return MacroError::ForNotNumeric;
  const std::int32_t end = nodes_[0].value.number;
  // Without Step the direction follows from the two values: 5 To 1 counts down by 1, and equal
  // values count up.
  std::int32_t step = end < start ? -1 : 1;
  const Token& more = next();
  if (more.error != MacroError::None) return more.error;
  if (more.kind != TokenKind::End) {
    if (more.kind != TokenKind::Word || p.token_text(more) != "STEP") {
      return MacroError::OnlyStepAfterTo;
    }
    if ((e = evaluate()) != MacroError::None) return e;
    if (nodes_[0].value.type != ValueType::Number) return MacroError::ForNotNumeric;
    if (nodes_[0].value.number == 0) return MacroError::StepZero;
    step = nodes_[0].value.number;
  }
  ScanEntry& s = p.scan()[index];
  s.end_value = end;
  s.step = step;
  return MacroError::None;
}

// Adds the step to the loop variable and goes back behind the For while the limit is not passed.
// The variable is read afresh, so a change made in the body counts. The name must be the one the
// For stored; a negative loop_variable means that no For has stored one.
MacroError Interpreter::run_next(std::uint32_t statement) {
  Program& p = *program_;
  std::uint16_t index = 0;
  if (const MacroError e = entry(statement, ScanKind::Next, index); e != MacroError::None) {
    return e;
  }
  const std::uint16_t for_index = p.scan()[index].link1;
  if (for_index == 0) return MacroError::InvalidScanEntry;
  const ScanEntry& loop = p.scan()[for_index];
  const Token& word = next();
  if (word.error != MacroError::None) return word.error;
  if (word.kind != TokenKind::Word || loop.loop_variable < 0 ||
      variables_.name_of(loop.loop_variable) != p.token_text(word)) {
    return MacroError::NextVariableMismatch;
  }
  Value v = variables_.read(loop.loop_variable);
  if (v.type != ValueType::Number) return MacroError::ForNotNumeric;
  // Added in 64 bits, so the sum itself cannot overflow before its range is checked.
  const std::int64_t sum = static_cast<std::int64_t>(v.number) + loop.step;
  if (!in_number_range(sum)) return MacroError::NumericOverflow;
  v.set_number(static_cast<std::int32_t>(sum));
  if (const MacroError e = variables_.assign(loop.loop_variable, v); e != MacroError::None) {
    return e;
  }
  // The limit itself still belongs to the loop. From 1 to 4 with step 2 the body sees 1 and 3;
  // then 5 is greater than 4 and the loop ends with 5 in the variable. A negative step turns the
  // comparison round.
  const bool done = loop.step > 0 ? sum > loop.end_value : sum < loop.end_value;
  if (!done) continue_after(loop.statement);
  return MacroError::None;
}

// --- expressions

MacroError Interpreter::advance() {
  // The stack has a fixed size; an expression that needs more is refused, not overrun.
  if (current_ + 1 >= kStackSize) return MacroError::NumericOverflow;
  ++current_;
  // used_ records the highest node touched, counted from 1, so that the next evaluate knows how
  // many to clear.
  if (current_ + 1 > used_) used_ = current_ + 1;
  return MacroError::None;
}

// Reads tokens into nodes_, where a node holds a value and the operator behind it. Before the
// stack grows past an operator, reduce carries out what is ready on its left. The expression ends
// at the statement's end or in front of an operand that follows an operand. A comma list leaves
// one value per node from nodes_[0] on. Callers must take the result before the next evaluate.
MacroError Interpreter::evaluate() {
  // Argument and Case lists end at the first empty node, so a value left from an earlier
  // expression would be read as one more item.
  for (std::size_t i = 0; i < used_; ++i) nodes_[i].clear();
  current_ = 0;
  used_ = 1;
  std::uint16_t depth = 0;
  if (program_->text()[parse_at_] == '*') return MacroError::None;
  bool previous_operand = false;
  MacroError e = MacroError::None;
  for (;;) {
    const std::uint32_t save_tok = tok_;
    const std::uint32_t save_at = parse_at_;
    Token& t = next();
    if (t.error != MacroError::None) return t.error;
    if (t.kind == TokenKind::End) break;
    // An operand after an operand (or after a closing parenthesis) ends the expression in
    // front of it: so an expression stops before a following word such as TO or STEP.
    const bool operand = t.kind != TokenKind::Operator;
    if (operand && previous_operand) {
      tok_ = save_tok;
      parse_at_ = save_at;
      break;
    }
    previous_operand = operand || t.op == Operator::RightParen;
    Node& node = nodes_[current_];
    switch (t.kind) {
      case TokenKind::Word: {
        if (t.keyword != Keyword::None) {
          const Token& paren = next();
          if (paren.error != MacroError::None) return paren.error;
          if (paren.kind != TokenKind::Operator || paren.op != Operator::LeftParen) {
            return MacroError::ParenthesisExpected;
          }
          // In a node without a value, op holds a Keyword number; in a node with one, it is an
          // Operator. reduce and apply tell the two apart by the empty value.
          node.op = static_cast<std::uint8_t>(t.keyword);
          node.priority = 0;
          ++depth;
          node.depth = depth;
          // The opening parenthesis was read together with the name; still counted as an operand,
          // the name would make the first argument end the expression.
          previous_operand = false;
          if ((e = advance()) != MacroError::None) return e;
          break;
        }
        if (t.variable < 0) {
          const Lookup l = variables_.lookup(program_->token_text(t));
          if (l.error != MacroError::None) return l.error;
          t.variable = l.index;
        }
        const Value& v = variables_.read(t.variable);
        if (node.value.type != ValueType::None) return MacroError::OperandNotOperator;
        node.value.copy_from(v);
        node.depth = depth;
        break;
      }
      case TokenKind::Number:
        if (node.value.type != ValueType::None) return MacroError::OperandNotOperator;
        node.value.set_number(t.number);
        node.depth = depth;
        break;
      case TokenKind::String:
        if (node.value.type != ValueType::None) return MacroError::OperandNotOperator;
        node.value.set_text(program_->token_text(t));
        node.depth = depth;
        break;
      case TokenKind::Operator:
        switch (t.op) {
          case Operator::None:
            return MacroError::UnknownOperator;
          case Operator::LeftParen:
            ++depth;
            break;
          case Operator::RightParen:
            if ((e = reduce(depth, ReduceMode::Closing)) != MacroError::None) return e;
            if (depth == 0) return MacroError::UnbalancedParenthesis;
            --depth;
            // The value now belongs to the level outside the parentheses. In Hex((5), 4) the node
            // of 5 would otherwise keep depth 2, and reduce at depth 1 would stop at it and never
            // reach the function.
            nodes_[current_].depth = depth;
            break;
          case Operator::Comma:
            if ((e = reduce(depth, ReduceMode::List)) != MacroError::None) return e;
            if ((e = advance()) != MacroError::None) return e;
            break;
          default:
            if (node.value.type == ValueType::None &&
                (t.op == Operator::Plus || t.op == Operator::Minus || t.op == Operator::Bang)) {
              // A prefix operator: priority 0, so it covers the rest of its depth.
              node.op = static_cast<std::uint8_t>(t.op == Operator::Plus    ? Keyword::PrefixPlus
                                                  : t.op == Operator::Minus ? Keyword::PrefixMinus
                                                                            : Keyword::PrefixNot);
              // So -2 + 3 is the negative of the sum, -5, not 1.
              node.priority = 0;
              node.depth = depth;
              if ((e = advance()) != MacroError::None) return e;
              break;
            }
            node.op = static_cast<std::uint8_t>(t.op);
            node.priority = static_cast<std::uint8_t>(operator_priority(t.op));
            node.depth = depth;
            if ((e = reduce(depth, ReduceMode::Normal)) != MacroError::None) return e;
            if ((e = advance()) != MacroError::None) return e;
            break;
        }
        break;
      case TokenKind::End:
        break;
    }
  }
  if ((e = reduce(0, ReduceMode::Normal)) != MacroError::None) return e;
  // A depth above 0 means a parenthesis was left open; a position above 0 means reduce met a node
  // of another depth that it could not join.
  if (depth != 0 || current_ != 0) return MacroError::UnbalancedParenthesis;
  return MacroError::None;
}

// Joins the two topmost nodes as long as the left one has the given depth and an operator ranking
// no lower than the one behind the right one. In List mode it stops at a function, or at a list
// value standing alone, so that the arguments stay apart. Closing is treated like Normal.
MacroError Interpreter::reduce(std::uint16_t depth, ReduceMode mode) {
  while (current_ != 0) {
    Node& left = nodes_[current_ - 1];
    Node& right = nodes_[current_];
    // A comma ends the list value in front of it, prefix operators included (Hex(-1, 4) takes
    // -1 and 4); a function waits for its closing parenthesis.
    const bool prefix = left.value.type == ValueType::None && left.op >= 1 && left.op <= 3;
    if (mode == ReduceMode::List && left.priority == 0 && !prefix) break;
    if (left.depth != depth) break;
    // Equal ranks are worked from the left. In 10 - 3 - 2 the second minus does not rank above the
    // first, so 10 - 3 becomes 7 before the 2 is read, and the result is 5, not 9. A
    // higher-ranking operator on the right waits for its own operand first.
    if (right.priority > left.priority) break;
    if (left.op == 0) {
      // Two values with no operator between them are neighbours in a list. Only the position moves
      // down; the right value stays in its node for call_function or run_select to collect.
      --current_;
      continue;
    }
    if (const MacroError e = apply(left, right, depth); e != MacroError::None) return e;
  }
  return MacroError::None;
}

// Replaces two neighbouring nodes by their result in the left one, which also takes over the
// operator behind the right one. If the left node has no value, the result comes from a function
// or prefix operator. On an error neither node is changed into a result, and the evaluation ends.
MacroError Interpreter::apply(Node& left, Node& right, std::uint16_t depth) {
  Value& a = left.value;
  const Value& b = right.value;
  if (a.type == ValueType::None) {
    // A function or a prefix operator, on the argument nodes from the right node on.
    Value result;
    if (const MacroError e = call_function(static_cast<Keyword>(left.op), current_, result);
        e != MacroError::None) {
      return e;
    }
    left.op = right.op;
    left.priority = right.priority;
    left.depth = depth;
    a.copy_from(result);
    // All arguments must go, not just the first; one left behind would look like a further
    // argument to the function around this one.
    for (std::size_t i = current_; i < kStackSize && nodes_[i].value.type != ValueType::None; ++i) {
      nodes_[i].clear();
    }
    right.clear();
    --current_;
    return MacroError::None;
  }
  // There is no conversion between the types: a text plus a number is an error unless the macro
  // uses Str or Val.
  if (a.type != b.type) return MacroError::IncompatibleTypes;
  const auto op = static_cast<Operator>(left.op);
  if (a.type == ValueType::Number) {
    // Two 32-bit values are calculated in 64 bits, where neither their product nor the lowest
    // number divided by -1 overflows. The range is checked afterwards, before the result is
    // narrowed.
    const std::int64_t x = a.number;
    const std::int64_t y = b.number;
    std::int64_t r = 0;
    switch (op) {
      case Operator::Plus:
        r = x + y;
        break;
      case Operator::Minus:
        r = x - y;
        break;
      case Operator::Times:
        r = x * y;
        break;
      case Operator::Divide:
      case Operator::Remainder:
        // Division by zero has no value; it is refused like any other result out of range.
        if (y == 0) return MacroError::NumericOverflow;
        // Division drops the fraction towards zero and the remainder takes the sign of x: -7 gives
        // -3 and -1 for a y of 2.
        r = op == Operator::Divide ? x / y : x % y;
        break;
      case Operator::Equal:
      case Operator::ExactEqual:
        r = x == y;
        break;
      case Operator::NotEqual:
        r = x != y;
        break;
      case Operator::Less:
        r = x < y;
        break;
      case Operator::Greater:
        r = x > y;
        break;
      case Operator::LessEqual:
        r = x <= y;
        break;
      case Operator::GreaterEqual:
        r = x >= y;
        break;
      case Operator::And:
        // And, Or and Xor work on bits: 1 And 2 is 0 although both sides count as true. With
        // comparisons, which give 0 or 1, the result is the logical one.
        r = x & y;
        break;
      case Operator::Or:
        r = x | y;
        break;
      case Operator::Xor:
        r = x ^ y;
        break;
      case Operator::None:
        return MacroError::UnexpectedText;
      default:
        return MacroError::UnknownOperator;
    }
    if (!in_number_range(r)) return MacroError::NumericOverflow;
    a.set_number(static_cast<std::int32_t>(r));
  } else {
    switch (op) {
      case Operator::Plus: {
        if (a.length + b.length > kValueTextLimit) return MacroError::TextTooLong;
        std::memcpy(a.text.data() + a.length, b.text.data(), b.length);
        a.length = static_cast<std::uint16_t>(a.length + b.length);
        break;
      }
      case Operator::Equal:
        // Both views are compared before set_number replaces the text in a. Equal ignores the case
        // of A to Z, ExactEqual does not, so "Abc" and "ABC" give 1 here and 0 there.
        a.set_number(equal_ignoring_case(a.view(), b.view()));
        break;
      case Operator::ExactEqual:
        a.set_number(a.view() == b.view());
        break;
      case Operator::NotEqual:
        a.set_number(!equal_ignoring_case(a.view(), b.view()));
        break;
      case Operator::Less:
        a.set_number(compare_upper(a.view(), b.view()) < 0);
        break;
      case Operator::Greater:
        a.set_number(compare_upper(a.view(), b.view()) > 0);
        break;
      case Operator::LessEqual:
        a.set_number(compare_upper(a.view(), b.view()) <= 0);
        break;
      case Operator::GreaterEqual:
        a.set_number(compare_upper(a.view(), b.view()) >= 0);
        break;
      case Operator::None:
        return MacroError::UnexpectedText;
      default:
        return MacroError::InvalidForText;
    }
  }
  left.op = right.op;
  left.priority = right.priority;
  left.depth = depth;
  right.clear();
  --current_;
  return MacroError::None;
}

// Collects the arguments from node first up to the first empty one and checks them against the
// mask row of the function before builtin sees them. A zero mask ends the parameter list. The
// pointers refer into nodes_, so they are good only as long as the nodes keep their values.
MacroError Interpreter::call_function(Keyword id, std::size_t first, Value& result) {
  const auto i = static_cast<std::size_t>(id);
  if (i >= kMasks.size()) return MacroError::UnknownKeyword;
  const Row& row = kMasks[i];
  std::array<const Value*, 6> args{};
  std::size_t count = 0;
  for (std::size_t k = first; k < kStackSize && nodes_[k].value.type != ValueType::None; ++k) {
    if (count >= row.size() || row[count] == 0) return MacroError::WrongParameterCount;
    if ((row[count] & static_cast<std::uint8_t>(nodes_[k].value.type)) == 0) {
      return MacroError::WrongParameterType;
    }
    args[count++] = &nodes_[k].value;
  }
  // Optional parameters come last, so looking at the first missing one is enough. Wait without an
  // argument fails, as its first mask lacks the optional bit; with one argument the second mask
  // has it and the call passes.
  if (count < row.size() && row[count] != 0 && (row[count] & O) == 0) {
    return MacroError::WrongParameterCount;
  }
  return builtin(id, std::span<const Value* const>(args.data(), count), result);
}

// Carries out the functions that need little or nothing from the session. Number and type of the
// arguments have been checked by call_function, so num and txt are used without further tests,
// except where a mask allows both types. The result is separate from the arguments, which
// therefore stay readable while it is built.
MacroError Interpreter::builtin(Keyword id, std::span<const Value* const> args, Value& result) {
  const auto num = [&](std::size_t k) { return args[k]->number; };
  const auto txt = [&](std::size_t k) { return args[k]->view(); };
  switch (id) {
    case Keyword::PrefixPlus:
      result.set_number(num(0));
      return MacroError::None;
    case Keyword::PrefixMinus:
    case Keyword::PrefixNot: {
      const std::int64_t n = num(0);
      // The prefix turns every bit, so !5 is -6, while the function Not gives 0 for 5. Negating
      // -2147483648 gives 2147483648, which has no 32-bit form and is refused below.
      const std::int64_t r = id == Keyword::PrefixMinus ? -n : ~n;
      if (r < INT32_MIN || r > INT32_MAX) return MacroError::NumericOverflow;
      result.set_number(static_cast<std::int32_t>(r));
      return MacroError::None;
    }
    case Keyword::Not:
      result.set_number(num(0) == 0 ? 1 : 0);
      return MacroError::None;
    case Keyword::Mid: {
      const std::string_view s = txt(0);
      const std::int64_t start = num(1);
      std::int64_t length = num(2);
      if (start < 1 || start > static_cast<std::int64_t>(s.size()) || length <= 0) {
        result.set_text({});
        return MacroError::None;
      }
      // Positions count from 1: Mid("abcdef", 3, 10) has 6 - 2 = 4 characters left and gives
      // "cdef".
      const auto remaining = static_cast<std::int64_t>(s.size()) - (start - 1);
      if (length > remaining) length = remaining;
      result.set_text(
          s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length)));
      return MacroError::None;
    }
    case Keyword::Left:
    case Keyword::Right: {
      const std::string_view s = txt(0);
      std::int64_t n = num(1);
      if (n < 0) n = 0;
      // A count beyond the text gives the whole text; without this limit the subtraction for Right
      // would wrap below zero.
      if (n > static_cast<std::int64_t>(s.size())) n = static_cast<std::int64_t>(s.size());
      const auto k = static_cast<std::size_t>(n);
      result.set_text(id == Keyword::Left ? s.substr(0, k) : s.substr(s.size() - k));
      return MacroError::None;
    }
    case Keyword::Str:
      set_decimal(result, num(0));
      return MacroError::None;
    case Keyword::Chr: {
      // Only the low byte counts, so Chr(321) gives the same as Chr(65).
      const char c = static_cast<char>(num(0) & 0xFF);
      // The text ends at a NUL byte, so Chr(0) is empty.
      result.set_text(c == '\0' ? std::string_view() : std::string_view(&c, 1));
      return MacroError::None;
    }
    case Keyword::Asc:
      // Read as unsigned, so bytes from 128 up do not come out negative.
      result.set_number(txt(0).empty() ? 0 : static_cast<unsigned char>(txt(0)[0]));
      return MacroError::None;
    case Keyword::Val:
      result.set_number(convert_number(txt(0), true));
      return MacroError::None;
    case Keyword::Len:
      result.set_number(static_cast<std::int32_t>(txt(0).size()));
      return MacroError::None;
    case Keyword::InStr: {
      const std::int64_t start = num(0);
      const std::string_view s = txt(1);
      const std::string_view find = txt(2);
      // A start outside the text finds nothing.
      if (start < 0 || start > static_cast<std::int64_t>(s.size())) {
        result.set_number(0);
        return MacroError::None;
      }
      if (find.empty()) {
        result.set_number(1);
        return MacroError::None;
      }
      // The start says how many characters to skip, and the answer counts from there: InStr(2,
      // "abcab", "ab") searches "cab" and gives 2.
      const std::size_t at = s.substr(static_cast<std::size_t>(start)).find(find);
      result.set_number(at == std::string_view::npos ? 0 : static_cast<std::int32_t>(at + 1));
      return MacroError::None;
    }
    case Keyword::Trim: {
      std::string_view s = txt(0);
      while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
      while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
      result.set_text(s);
      return MacroError::None;
    }
    case Keyword::UpperCase:
    case Keyword::LowerCase: {
      result.set_text(txt(0));
      for (std::size_t k = 0; k < result.length; ++k) {
        result.text[k] = id == Keyword::UpperCase ? upper(result.text[k]) : lower(result.text[k]);
      }
      return MacroError::None;
    }
    case Keyword::Hex: {
      std::array<char, 16> buffer{};
      std::snprintf(buffer.data(), buffer.size(), "%08X", static_cast<unsigned>(num(0)));
      std::string_view s(buffer.data(), 8);
      // A width from 1 to 8 keeps the last digits, so Hex(255, 4) gives 00FF; any other width is
      // ignored and all eight remain.
      if (args.size() > 1 && num(1) >= 1 && num(1) <= 8) {
        s = s.substr(8 - static_cast<std::size_t>(num(1)));
      }
      result.set_text(s);
      return MacroError::None;
    }
    case Keyword::DataType: {
      result.set_text(txt(0));
      const CharClasses& classes = program_->classes();
      for (std::size_t k = 0; k < result.length; ++k) {
        const char c = result.text[k];
        // The classes come from the program, so which characters count as letters is not fixed
        // here.
        result.text[k] = classes.letter(c) ? 'A' : classes.digit(c) ? 'N' : 'S';
      }
      return MacroError::None;
    }
    case Keyword::Defined:
      result.set_number(variables_.defined(txt(0)) ? 1 : 0);
      return MacroError::None;
    case Keyword::TimeDate: {
      std::string s = format_time_codes(txt(0), services_.local_time());
      if (s.size() > 240) s.resize(240);
      result.set_text(s);
      return MacroError::None;
    }
    case Keyword::Control:
      control_value = num(0);
      result.clear();
      return MacroError::None;
    case Keyword::MessageBox: {
      std::string_view title = "Pelko MessageBox";
      unsigned style = 0x40;  // an information icon and an OK button
      if (args.size() == 2) {
        if (args[1]->type == ValueType::Number) {
          style = static_cast<unsigned>(num(1));
        } else {
          title = txt(1);
        }
      } else if (args.size() > 2) {
        // The mask allows a number in second place only for the sake of the two-argument form;
        // with three or four arguments it must be the title.
        if (args[1]->type != ValueType::Text) return MacroError::WrongParameterType;
        title = txt(1);
        // The third argument picks one of four values in steps of 16, the fourth one of six in the
        // low digits. With 6 and 4 this gives 6 mod 4 = 2, then 2 * 16 + 4 = 36.
        style = static_cast<unsigned>(positive_modulo(num(2), 4) * 16);
        if (args.size() == 4) style += static_cast<unsigned>(positive_modulo(num(3), 6));
      }
      // The dialog may re-enter the session; the texts are copied out of the stack first.
      const std::string text(txt(0));
      const std::string caption(title);
      result.set_number(services_.message_box(text, caption, style));
      return MacroError::None;
    }
    default:
      break;
  }
  // Words that only make sense as statements must not reach the session, even when written like a
  // function with parentheses.
  if (is_statement_keyword(id) || id == Keyword::Exit) return MacroError::UnknownKeyword;
  return services_.session_function(id, args, result);
}

}  // namespace pelko::macro
