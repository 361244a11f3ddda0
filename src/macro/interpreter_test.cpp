/*
 * Runs short macro texts through the interpreter and checks what they leave behind: variables, an
 * outcome, an error with its line and column, or requests recorded by the services. Most tests are
 * tables, and their helpers give each row a fresh runner, so rows cannot influence one another.
 * Tests that run several macros on one runner rely on the variable store outliving a run. The
 * cursor test builds store, services and interpreter by hand to put its own screen behind the
 * system variables, and so must prescan each program itself before running it. The last tests call
 * the store and the text helpers directly, without a macro.
 */
#include "macro/interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macro/testing/macro_runner.h"

namespace pelko::macro {
namespace {

using testing::MacroRunner;

// Each macro leaves its result in r.
struct ResultCase {
  std::string macro;
  // The type held here also chooses the check: a number is compared through number_of, a text
  // through text_of.
  std::variant<std::int32_t, std::string> r;
};

// An ASSERT leaves only this helper, so a macro that does not end skips the remaining rows of its
// table, while a wrong value in r is reported and the next row still runs.
void expect_results(const std::vector<ResultCase>& cases) {
  for (const auto& c : cases) {
    MacroRunner m;
    const auto result = m.run(c.macro);
    ASSERT_EQ(result.outcome, Interpreter::Outcome::Ended) << c.macro << "\n" << result.report.text;
    if (std::holds_alternative<std::int32_t>(c.r)) {
      EXPECT_EQ(m.number_of("r"), std::get<std::int32_t>(c.r)) << c.macro;
    } else {
      EXPECT_EQ(m.text_of("r"), std::get<std::string>(c.r)) << c.macro;
    }
  }
}

// A prefix operator covers more than its neighbour: -1 + 2 is -(1 + 2) = -3, and the parentheses
// in (-1) + 2 are needed to get 1. In the same way !x & 1 with x = 2 is !(2 & 1) = !0 = -1, where
// binding to x first would give 1. Subtraction folds from the left, so 10 - 4 - 3 is 3 and not 9.
// The operator // gives the remainder. On texts =, != and < ignore case, while == compares
// exactly.
TEST(MacroExpressions, Results) {
  expect_results({
      {"r = 7 / 2", 3},
      {"r = -7 / 2", -3},
      {"r = 7 // 2", 1},
      {"r = -7 // 2", -1},
      {"r = 10 - 4 - 3", 3},
      {"r = 2 + 3 * 4", 14},
      {"r = (2 + 3) * 4", 20},
      {"r = 2 * (1 + 3)", 8},
      {"r = -1 + 2", -3},
      {"r = (-1) + 2", 1},
      {"r = 2 * -3", -6},
      {"r = !0", -1},
      {"r = !1", -2},
      {"x = 2\r\nr = !x & 1", -1},
      {"r = Not(1)", 0},
      {"r = Not(0)", 1},
      {"r = 99999999 + 0", 99999999},
      {"r = 6 & 3 | 8 ^ 1", 11},
      {"r = \"abc\" = \"ABC\"", 1},
      {"r = \"abc\" == \"ABC\"", 0},
      {"r = \"abc\" != \"ABC\"", 0},
      {"r = \"abc\" < \"ABD\"", 1},
      {"r = \"b\" >= \"A\"", 1},
      {"r = 3 <= 2", 0},
      {"r = \"ab\" + \"cd\"", std::string("abcd")},
      {"r = \"a\"\"b\"", std::string("a\"b")},
      {"r = 12345678", 12345678},
      {"x = 1\r\nx = \"t\"\r\nr = x", std::string("t")},
      {"count = 4\r\nr = COUNT", 4},
      {"r = TRUE + FALSE + TRACEMESSAGE", 2},
      {"r = Len(\"ab\" + \"c\") + 1", 4},
      {"r = Mid(\"abc\", 1 + 1, 1)", std::string("b")},
      {"r = Mid(\"abc\", 2, -1)", std::string("")},
      // The prefix minus covers the sum: the start is -4.
      {"r = Mid(\"abcd\", -1 + 3, 1)", std::string("")},
      {"r = 0\r\nSelect -2\r\nCase -1, -2\r\n r = 1\r\nEndSelect", 1},
  });
}

// Positions in Mid count from 1, and a start outside the text gives an empty text, not an error.
// InStr takes the number of characters to skip and counts its answer from there: "world" is at 7
// with none skipped and at 6 with one. Chr keeps the low byte, so 322 - 256 = 66 gives B, and
// Chr(0) adds nothing. Hex writes eight digits unless told otherwise, keeps the lowest ones when
// given fewer, and stops at eight when asked for nine. Trim removes spaces but not tabs, and the
// case functions leave bytes such as 0xE9 alone.
TEST(MacroFunctions, Results) {
  expect_results({
      {"r = Mid(\"abcdef\", 3, 2)", std::string("cd")},
      {"r = Mid(\"abc\", 0, 2)", std::string("")},
      {"r = Mid(\"abc\", 4, 1)", std::string("")},
      {"r = Mid(\"abc\", 2, 10)", std::string("bc")},
      {"r = Left(\"abc\", 10)", std::string("abc")},
      {"r = Left(\"abc\", 2)", std::string("ab")},
      {"r = Right(\"abc\", 2)", std::string("bc")},
      {"r = Right(\"abc\", 0 - 1)", std::string("")},
      {"r = Str(0 - 42)", std::string("-42")},
      {"r = Chr(65) + Chr(0) + Chr(322)", std::string("AB")},
      {"r = Asc(\"\xE9t\xE9\")", 0xE9},
      {"r = Asc(\"\")", 0},
      {"r = Val(\"  -12ab\")", -12},
      {"r = Val(\"x\")", 0},
      {"r = Len(\"\")", 0},
      {"r = InStr(0, \"hello world\", \"world\")", 7},
      {"r = InStr(1, \"hello world\", \"world\")", 6},
      {"r = InStr(0, \"hello\", \"x\")", 0},
      {"r = InStr(0, \"hello\", \"\")", 1},
      {"r = InStr(6, \"hello\", \"o\")", 0},
      {"r = InStr(0 - 1, \"hello\", \"o\")", 0},
      {"r = Trim(\"  a b \" + Chr(9) + \" \")", std::string("a b \t")},
      // A control byte ends a literal: what came before is no operator.
      {"r = 1\r\nIf 0\r\n r = Trim(\"a\tb\")\r\nEndIf", 1},
      {"r = UpperCase(\"aB\xE9z\")", std::string("AB\xE9Z")},
      {"r = LowerCase(\"aB\xC9Z\")", std::string("ab\xC9z")},
      {"r = Hex(255)", std::string("000000FF")},
      {"r = Hex(255, 2)", std::string("FF")},
      {"r = Hex(-1, 4)", std::string("FFFF")},
      {"r = Hex(-1, 9)", std::string("FFFFFFFF")},
      {"r = DataType(\"a1-\")", std::string("ANS")},
      {"r = DataType(\"$_ \xC0\")", std::string("AASA")},
      // The assignment creates r before its value is computed.
      {"r = Defined(\"r\")", 1},
      {"r = Defined(\"nothere\") + Defined(\"\")", 0},
      {"x = 1\r\nr = Defined(\"X\") + Defined(\"cursorrow\")", 2},
  });
}

TEST(MacroFunctions, TimeDateFormatsSafely) {
  MacroRunner m;
  // std::tm counts years from 1900 and months from 0, so 126 and 0 are January 2026.
  m.services.time.tm_year = 126;
  m.services.time.tm_mon = 0;
  m.services.time.tm_mday = 2;
  m.services.time.tm_hour = 16;
  m.services.time.tm_min = 5;
  // %n and %E are no codes every formatter knows: they stay as written.
  ASSERT_EQ(m.run("r = TimeDate(\"%Y-%m-%d %H:%M %n %E 100%%\")").outcome,
            Interpreter::Outcome::Ended);
  EXPECT_EQ(m.text_of("r"), "2026-01-02 16:05 %n %E 100%");
  // The 230 letters leave little room for the expansion of %c, which takes 24 characters in the C
  // locale. The result is cut at 240 and the macro still ends normally.
  ASSERT_EQ(m.run("r = TimeDate(\"" + std::string(230, 'x') + "%c\")").outcome,
            Interpreter::Outcome::Ended);
  EXPECT_EQ(m.text_of("r").size(), 240U);
}

// A number directly after the text is the whole style: 36 is 32 + 4, question with Yes No. After a
// title, the third argument is an icon index multiplied by 16 and the fourth gives the buttons, so
// 2 and 4 also make 36. The values 7 and 8 are out of range and come out as 3 and 2, which matches
// the remainders by 4 and 6, giving 48 + 2.
TEST(MacroFunctions, MessageBoxStyles) {
  struct Case {
    std::string call;
    std::string title;
    unsigned style;
  };
  const std::vector<Case> cases = {
      {"MessageBox(\"t\")", "Pelko MessageBox", 0x40},
      {"MessageBox(\"t\", \"Q\")", "Q", 0x40},
      {"MessageBox(\"t\", 36)", "Pelko MessageBox", 36},
      {"MessageBox(\"t\", \"Q\", 2)", "Q", 32},
      {"MessageBox(\"t\", \"Q\", 2, 4)", "Q", 36},
      {"MessageBox(\"t\", \"Q\", 7, 8)", "Q", 48 + 2},
  };
  for (const auto& c : cases) {
    MacroRunner m;
    m.services.answer = 6;
    ASSERT_EQ(m.run("r = " + c.call).outcome, Interpreter::Outcome::Ended) << c.call;
    // Must be an ASSERT, since the checks below index the first recorded box.
    ASSERT_EQ(m.services.shown.size(), 1U);
    EXPECT_EQ(m.services.shown[0].text, "t");
    EXPECT_EQ(m.services.shown[0].title, c.title) << c.call;
    EXPECT_EQ(m.services.shown[0].style, c.style) << c.call;
    // The button the services answer becomes the value of the function.
    EXPECT_EQ(m.number_of("r"), 6);
  }
}

// Without Step a For takes its direction from its bounds, so 5 TO 1 counts down. The limit is
// tested after the body: 3 TO 1 STEP 1 still runs once with i = 3 and leaves i = 4, hence 3 * 10 +
// 4 = 34. Select tries its branches in written order, so a Default placed before Case 5 wins with
// 9. A text as a condition counts as false. A comment ends at the next semicolon, and a lone CR or
// LF ends a line just as the pair does.
TEST(MacroStatements, ControlFlow) {
  expect_results({
      {"r = \"\"\r\nFOR i = 5 TO 1\r\n r = r + Str(i)\r\nNEXT i", std::string("54321")},
      {"n = 0\r\nFOR i = 1 TO 1\r\n n = n + 1\r\nNEXT i\r\nr = n * 10 + i", 12},
      {"n = 0\r\nFOR i = 3 TO 1 STEP 1\r\n n = n + i\r\nNEXT i\r\nr = n * 10 + i", 34},
      {"r = 0\r\nFor i = 1 To 10 Step 3\r\n r = r + i\r\nNext I", 22},
      {"x = 2\r\nIf x = 1\r\n r = 1\r\nElse\r\n r = 2\r\nEndIf", 2},
      {"x = 1\r\nIf x = 1\r\n r = 1\r\nElse\r\n r = 2\r\nEndIf", 1},
      {"r = 0\r\nif 0\r\n r = 1\r\nendif", 0},
      {"r = 0\r\nIf \"text\"\r\n r = 1\r\nEndIf", 0},
      {"r = 0\r\nWhile r < 5\r\n r = r + 2\r\nEndWhile", 6},
      {"x = 2\r\nSelect x\r\nCase 1, 2, 3\r\n r = 1\r\nDefault\r\n r = 9\r\nEndSelect", 1},
      {"x = \"YES\"\r\nSelect x\r\nCase 1\r\n r = 1\r\nCase \"yes\"\r\n r = 2\r\nEndSelect", 2},
      {"x = 5\r\nSelect x\r\nCase 1\r\n r = 1\r\nDefault\r\n r = 9\r\nCase 5\r\n r = 5\r\n"
       "EndSelect",
       9},
      // No match and no Default: on after its own EndSelect, not into a later Select.
      {"r = 0\r\nx = 7\r\nSelect x\r\nCase 1\r\n r = 1\r\nEndSelect\r\nr = r + 10\r\n"
       "Select x\r\nCase 7\r\n r = r + 100\r\nEndSelect",
       110},
      // Break in a Select inside a While leaves only the Select.
      {"r = 0\r\nWhile r < 3\r\n r = r + 1\r\n Select 1\r\n Case 1\r\n  Break\r\n  r = 50\r\n"
       " EndSelect\r\nEndWhile",
       3},
      {"r = 0\r\nFor i = 1 To 10\r\n If i = 4\r\n  Break\r\n EndIf\r\n r = i\r\nNext i", 3},
      {"r = 0\r\nFor i = 1 To 5\r\n If i // 2 = 0\r\n  Continue\r\n EndIf\r\n r = r + i\r\n"
       "Next i",
       9},
      // Break after a closed inner loop leaves the outer loop, not the inner one.
      {"r = 0\r\nWhile 1\r\n For j = 1 To 2\r\n  r = r + 1\r\n Next j\r\n Break\r\nEndWhile", 2},
      // Continue in a Select goes on with the innermost loop.
      {"r = 0\r\nFor i = 1 To 3\r\n Select i\r\n Case 2\r\n  Continue\r\n EndSelect\r\n"
       " r = r + i\r\nNext i",
       4},
      {"r = 0\r\nGoto down\r\nr = 1\r\ndown: r = r + 5", 5},
      {"r = 0\r\nCall add\r\nCall add\r\nExit\r\nadd: Subroutine\r\n r = r + 1\r\nReturn", 2},
      // Falling into a subroutine from above ends the macro quietly.
      {"r = 1\r\nsub: SUBROUTINE\r\n r = 2\r\nReturn", 1},
      {"r = 1; * note; r = r + 1", 2},
      {"r = 1\r\n* note; r = r + 1", 2},
      {"r = 1\r\n   \r\n\r\nr = r + 1", 2},
      {"r = 1 ;  \r\nr = r * 3", 3},
      {"r = 1\nr = r + 1\rr = r * 5", 10},
  });
}

TEST(MacroFunctions, ControlKeepsItsValue) {
  MacroRunner m;
  ASSERT_EQ(m.run("Control(1)").outcome, Interpreter::Outcome::Ended);
  EXPECT_EQ(m.interpreter.control_value, 1);
  // A function that gives no value leaves an operand without a type.
  EXPECT_EQ(m.run("x = Control(0) + 1").error, MacroError::None);
  // The order of the operands matters: a missing type to the right of a number is an error, while
  // the sum above, with the missing type on the left, goes through.
  EXPECT_EQ(m.run("x = 1 + Control(0)").error, MacroError::IncompatibleTypes);
}

// Exit counts as a normal end, and r staying 1 shows that the statement after it did not run.
TEST(MacroStatements, ExitCodeEndsTheMacro) {
  MacroRunner m;
  const auto r = m.run("r = 1\r\nExit 3\r\nr = 2");
  EXPECT_EQ(r.outcome, Interpreter::Outcome::Ended);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(m.number_of("r"), 1);
  // A text is no exit code and gives 0; the 3 of the run before does not carry over.
  EXPECT_EQ(m.run("Exit \"x\"").exit_code, 0);
}

TEST(MacroStatements, AnUnknownLabelFailsOnlyWhenItsGotoRuns) {
  MacroRunner m;
  const auto r = m.run("r = 1\r\nIf r = 2\r\n Goto nowhere\r\nEndIf\r\nr = 2\r\nGoto nowhere");
  EXPECT_EQ(r.error, MacroError::LabelNotFound);
  EXPECT_EQ(r.line, 6);
  EXPECT_EQ(m.number_of("r"), 2);
}

TEST(MacroStatements, VariablesOutliveTheMacro) {
  MacroRunner m;
  m.run("kept = 41");
  m.run("x = 0 / 0");  // fails, but the store keeps what was stored before
  ASSERT_EQ(m.run("r = kept + 1").outcome, Interpreter::Outcome::Ended);
  EXPECT_EQ(m.number_of("r"), 42);
}

// Line and column count from 1. The column marks the token at which the failure was noticed, which
// may lie after its cause.
struct ErrorCase {
  std::string macro;
  MacroError error;
  int line;
  int column;
};

// Checks the place as well as the error, so a change in the order in which tokens are read or
// operators applied shows up here even if the error stays the same.
void expect_errors(const std::vector<ErrorCase>& cases) {
  for (const auto& c : cases) {
    MacroRunner m;
    const auto r = m.run(c.macro);
    ASSERT_EQ(r.outcome, Interpreter::Outcome::Failed) << c.macro;
    EXPECT_EQ(r.error, c.error) << c.macro << "\n" << r.report.text;
    EXPECT_EQ(r.line, c.line) << c.macro;
    EXPECT_EQ(r.column, c.column) << c.macro;
  }
}

// Numbers are limited to eight digits: 50000000 + 50000000 overflows, reported at the right
// operand, and a division by zero gives the same error. An unclosed parenthesis is reported at the
// last token read. Operator characters are read as one run, so a=-1 fails on the unknown operator
// =-. Assigning to Status is refused only once its value has been read, hence column 10. Text left
// over after an assignment is tolerated, but after a bare function call it is an error.
TEST(MacroErrors, ExpressionErrors) {
  using enum MacroError;
  expect_errors({
      {"x = 50000000 + 50000000", NumericOverflow, 1, 16},
      {"x = 12345 * 12345", NumericOverflow, 1, 13},
      {"x = \"a\" + 1", IncompatibleTypes, 1, 11},
      {"x = \"a\" - \"b\"", InvalidForText, 1, 11},
      {"x = 1 +", IncompatibleTypes, 1, 7},
      {"x = y", VariableNotFound, 1, 5},
      {"x = 1 <> 2", UnknownOperator, 1, 7},
      {"a=-1", UnknownOperator, 1, 2},
      {"If a=-1\r\nEndIf", VariableNotFound, 1, 4},
      {"x = (1 + 2", UnbalancedParenthesis, 1, 10},
      {"x = 1 + 2)", UnbalancedParenthesis, 1, 10},
      {"x = Len \"a\"", ParenthesisExpected, 1, 9},
      {"x = \"" + std::string(200, 'a') + "\"\r\nx = x + x", TextTooLong, 2, 9},
      {"x = Mid(\"a\", 1)", WrongParameterCount, 1, 15},
      {"x = Mid(\"a\", 1, 1, 1)", WrongParameterCount, 1, 21},
      {"x = Len(5)", WrongParameterType, 1, 10},
      {"x = -\"a\"", WrongParameterType, 1, 6},
      {"x = MessageBox(\"a\", 1, 2)", WrongParameterType, 1, 25},
      {"CursorPos2 = 1\r\nStatus = 1", ReadOnlySystemVariable, 2, 10},
      {"abcdefghijklmnopq = 1", VariableNameTooLong, 1, 1},
      {"Len = 1", ReservedName, 1, 1},
      {"x = 123456789", NumberTooLong, 1, 5},
      {"x = 1 \"a\"\r\nMid(\"a\",1,1) 2", UnexpectedText, 2, 14},
      {"1 + 2", UnknownKeyword, 1, 1},
      {"x = 7 / 0", NumericOverflow, 1, 9},
      {"x = 7 // 0", NumericOverflow, 1, 10},
      {"x = Val(\"999999999999\") + 0", NumericOverflow, 1, 27},
      {"x = Val(\"999999999999\")", NumericOverflow, 1, 23},
  });
}

// A missing end of block is reported at the condition, after it was evaluated, and not at the end
// of the program. The For up to 99999999 by 5 runs its body once and fails at the Next, where
// 99999998 + 5 passes the largest number.
TEST(MacroErrors, StatementErrors) {
  using enum MacroError;
  expect_errors({
      {"If 1\r\nx = 1", IfWithoutEndIf, 1, 4},
      {"While 1\r\nx = 1", WhileWithoutEndWhile, 1, 7},
      {"For i = 1 To 10 Step 0\r\nNext i", StepZero, 1, 22},
      {"For i 1 To 2\r\nNext i", ForWithoutAssignment, 1, 7},
      {"For i = 1 2\r\nNext i", ForWithoutTo, 1, 11},
      {"For i = 1 To \"a\"\r\nNext i", ForNotNumeric, 1, 14},
      {"For i = 1 To 2 By 1\r\nNext i", OnlyStepAfterTo, 1, 16},
      {"For i = 1 To 2\r\nNext j", NextVariableMismatch, 2, 6},
      {"For i = 99999998 To 99999999 Step 5\r\nNext i", NumericOverflow, 2, 6},
      {"Goto nowhere", LabelNotFound, 1, 6},
      {"Call s\r\nExit\r\ns: Subroutine\r\nCall s\r\nReturn", RecursiveCall, 4, 6},
      {"x = 1; y = (2", UnbalancedParenthesis, 1, 6},
      {"\r\n\r\n\r\n\r\nx = (1 + 2", UnbalancedParenthesis, 5, 10},
  });
}

// An If is no target for Break, and a Select is one for Break but not for Continue. A Goto without
// a label is reported at the word itself, one with a wrong operand at the operand.
TEST(MacroErrors, PrescanErrors) {
  using enum MacroError;
  expect_errors({
      {"x = 1\r\nElse", ElseWithoutIf, 2, 1},
      {"EndIf", EndIfWithoutIf, 1, 1},
      {"While 1\r\nEndIf", EndIfWithoutIf, 2, 1},
      {"EndWhile", EndWhileWithoutWhile, 1, 1},
      {"Case 1", CaseWithoutSelect, 1, 1},
      {"  Default", DefaultWithoutSelect, 1, 3},
      {"EndSelect", EndSelectWithoutSelect, 1, 1},
      {"Next i", NextWithoutFor, 1, 1},
      {"If 1\r\nBreak\r\nEndIf", BreakOutsideBlock, 2, 1},
      {"Select 1\r\nContinue\r\nEndSelect", ContinueOutsideBlock, 2, 1},
      {"Return", ReturnOutsideSubroutine, 1, 1},
      {"Goto 5", GotoWithoutLabel, 1, 6},
      {"Goto", GotoWithoutLabel, 1, 1},
      {"s: Subroutine\r\nReturn\r\nGoto s", GotoToSubroutine, 3, 6},
      {"l: x = 1\r\nCall l", CallWithoutSubroutine, 2, 6},
  });
}

TEST(MacroErrors, LimitsGiveErrorsNotOverflows) {
  using enum MacroError;
  // Deeper nesting than the level byte counts.
  std::string deep;
  for (int i = 0; i < 256; ++i) deep += "If 1\r\n";
  MacroRunner m;
  const auto r = m.run(deep);
  EXPECT_EQ(r.error, ScanAreaOverflow);
  // 255 open blocks still fit, so the 256th If is the one refused.
  EXPECT_EQ(r.line, 256);
  // More scan entries than the table holds.
  std::string many;
  // The numbered names keep the labels distinct, so that their count is what fails.
  for (int i = 0; i < 2338; ++i) many += "l" + std::to_string(i) + ":\r\n";
  EXPECT_EQ(MacroRunner().run(many).error, ScanAreaOverflow);
  // The expression stack holds 100 nodes.
  std::string prefixes = "x = ";
  // Each prefix operator waits on the stack for its operand, so 120 of them need more than the 100
  // nodes; a full stack is reported as a numeric overflow. The 90 below still fit.
  for (int i = 0; i < 120; ++i) prefixes += "- ";
  EXPECT_EQ(MacroRunner().run(prefixes + "1").error, NumericOverflow);
  std::string ninety = "x = ";
  for (int i = 0; i < 90; ++i) ninety += "- ";
  EXPECT_EQ(MacroRunner().run(ninety + "1").outcome, Interpreter::Outcome::Ended);
}

// Indentation counts towards the column, two blanks plus ten characters giving 12, but the quoted
// statement is trimmed at both ends. The error number serves as the help context too.
TEST(MacroErrors, TheReportNamesLineStatementAndText) {
  MacroRunner m;
  const auto r = m.run("a = 1\r\nb = 2\r\nc = 3\r\nd = 4\r\n  x = (1 + 2  \r\n");
  EXPECT_EQ(r.report.title, "Macro Error in test");
  EXPECT_EQ(r.report.text,
            "Macro error at line 5, near column 12\r\nx = (1 + 2\r\n"
            "Error 12 - Unbalanced parenthesis");
  EXPECT_EQ(r.report.help_context, 12);
  // Two statements on one line: the second's failure reports their physical line.
  const auto two = m.run("a = 1\r\nb = 1; c = b + \"x\"");
  EXPECT_EQ(two.line, 2);
  // Behind a semicolon the column counts from the first character of the statement itself: the
  // opening quote is the ninth character from c.
  EXPECT_EQ(two.column, 9);
  // The line breaks in the searched text make sure that the failing statement is quoted alone,
  // without the b = 1 before it.
  EXPECT_NE(two.report.text.find("\r\nc = b + \"x\"\r\n"), std::string::npos);
}

// The condition never turns false, so only the limit of 1000 statements ends this run, and it does
// so with an outcome of its own and not as a failure.
TEST(MacroStatements, TheBudgetStopsEndlessLoops) {
  MacroRunner m;
  EXPECT_EQ(m.run("While 1\r\nEndWhile", 1000).outcome, Interpreter::Outcome::BudgetSpent);
}

// A screen whose rows and columns count from 0, while macros count from 1. It stores each move as
// given, without range checks, so the tests see exactly what the variable store sends.
class CursorSystem final : public SystemValues {
 public:
  int cursor_row() override { return row; }
  int cursor_column() override { return column; }
  int screen_rows() override { return 24; }
  int screen_columns() override { return 80; }
  void move_cursor(int r, int c) override {
    row = r;
    column = c;
    ++moves;
  }
  std::uint8_t status() override { return 5; }
  int row = 3;
  int column = 7;
  // Tells an assignment that moved nothing from one that moved to the same place.
  int moves = 0;
};

TEST(MacroVariables, CursorVariablesMoveTheCursor) {
  CursorSystem system;
  VariableStore store(system);
  testing::RecordingServices services;
  // The interpreter keeps references to the store and the services, so both are declared before it
  // and outlive it.
  Interpreter interpreter(store, services);
  // Each text becomes a new program, while store and interpreter stay, so the cursor position
  // carries over from one call to the next.
  const auto run = [&](std::string_view text) {
    Program p("t.mac", text, CharClasses());
    FailurePlace place;
    EXPECT_EQ(p.prescan(place), MacroError::None);
    return interpreter.run(p);
  };
  ASSERT_EQ(run("r = CursorRow * 100 + CursorCol\r\np = CursorPos\r\ns = Status"),
            Interpreter::Outcome::Ended);
  // The cursor at 3,7 reads as row 4 and column 8, and 4 * 100 + 8 is 408. Lookup finds r under
  // its upper-case name.
  EXPECT_EQ(store.read(store.lookup("R").index).number, 408);
  EXPECT_EQ(store.read(store.lookup("P").index).view(), "4,8");
  EXPECT_EQ(store.read(store.lookup("S").index).view(), "UNLOCKED");
  run("CursorRow = 10");
  EXPECT_EQ(system.row, 9);
  EXPECT_EQ(system.column, 7);
  run("CursorRow = 0");
  // Row 0 lies before the first row and is held at the top instead of becoming -1.
  EXPECT_EQ(system.row, 0);
  EXPECT_EQ(system.column, 7);
  run("CursorCol = 81");
  // One past the last of the 80 columns goes to the first column, not to the last.
  EXPECT_EQ(system.column, 0);
  run("CursorPos = \"12,40\"");
  EXPECT_EQ(system.row, 11);
  EXPECT_EQ(system.column, 39);
  const int moves = system.moves;
  run("CursorPos = \"1240\"");
  // Without a comma the text is no position, and the cursor is not moved at all.
  EXPECT_EQ(system.moves, moves);
  // The For loop counts through the assignment too.
  run("For CursorCol = 1 To 3\r\nNext CursorCol");
  // The loop leaves its variable one past the limit, at 4, which is column 3 counted from 0.
  EXPECT_EQ(system.column, 3);
}

// The system variables take up records too, so the loop fills only what they leave free.
TEST(MacroVariables, StoreLimits) {
  SystemValues system;
  VariableStore store(system);
  EXPECT_EQ(store.record_count(), kSystemVariableCount);
  for (std::size_t i = store.record_count(); i < kMaxRecords; ++i) {
    ASSERT_EQ(store.create("V" + std::to_string(i)).error, MacroError::None);
  }
  // In a full table an unknown name already fails at lookup with the overflow error, while the
  // names it holds are still found, in either case.
  EXPECT_EQ(store.lookup("NEWONE").error, MacroError::VariableTableOverflow);
  EXPECT_EQ(store.create("NEWONE").error, MacroError::VariableTableOverflow);
  EXPECT_EQ(store.lookup("v100").error, MacroError::None);
}

// Times come in thousandths of a second and are cut, not rounded, to one decimal: 999 gives 0.9.
// The date has the form of __DATE__, which pads a one-digit day with a second blank, and that
// blank is dropped.
TEST(MacroVariables, SystemVariableTexts) {
  EXPECT_EQ(transaction_time_text(500), "0.5");
  EXPECT_EQ(transaction_time_text(12300), "12.3");
  EXPECT_EQ(transaction_time_text(0), "0.0");
  EXPECT_EQ(transaction_time_text(999), "0.9");
  EXPECT_EQ(version_date("Jan  5 2004"), "Jan 5 2004");
  EXPECT_EQ(version_date("Jan 25 2004"), "Jan 25 2004");
}

TEST(MacroErrors, EveryNumberHasItsText) {
  EXPECT_EQ(error_text(MacroError::ScanAreaOverflow),
            "Scan area overflow.  Program may be too large");
  EXPECT_EQ(error_text(MacroError::RecursiveCall), "Attempt to call a subroutine recursively");
  // A number without a text of its own gets the general message.
  EXPECT_EQ(error_text(static_cast<MacroError>(66)), "Unknown Error - Contact Pelko Support");
}

}  // namespace
}  // namespace pelko::macro
