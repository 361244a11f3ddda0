// The macro language's error numbers and their texts. Every routine of the interpreter answers
// with one of these instead of a value; the number travels unchanged to the error report, which
// shows the text of this table. Help contexts are numbered the same way.
#pragma once

#include <cstdint>
#include <string_view>

namespace pelko::macro {

enum class MacroError : std::uint8_t {
  None = 0,
  NameTooLong = 1,
  NumberTooLong = 2,
  NumericOverflow = 3,
  OperatorTooLong = 4,
  IfWithoutEndIf = 5,
  UnknownKeyword = 6,
  UnknownParameter = 7,
  UnexpectedText = 8,
  WhileWithoutEndWhile = 9,
  VariableNotFound = 10,
  UnknownOperator = 11,
  UnbalancedParenthesis = 12,
  IncompatibleTypes = 13,
  InvalidForText = 14,
  UnknownFunction = 15,
  WrongParameterCount = 16,
  WrongParameterType = 17,
  OperandNotOperator = 18,
  NoFileHandles = 19,
  InvalidOpenAction = 20,
  FileOpenError = 21,
  FileNotOpen = 22,
  RecordTooLong = 23,
  InvalidFileHandle = 24,
  EndOfFile = 25,
  ParenthesisExpected = 26,
  InvalidDebugWindowParameter = 27,
  VariableNameTooLong = 28,
  ReadOnlySystemVariable = 29,
  InvalidKeyFunction = 30,
  WaitTimeout = 31,
  VariableTableOverflow = 32,
  PositionMissing = 33,
  InvalidSessionLetter = 34,
  ElseWithoutIf = 35,
  EndIfWithoutIf = 36,
  InvalidScanEntry = 37,
  EndWhileWithoutWhile = 38,
  CaseWithoutSelect = 39,
  DefaultWithoutSelect = 40,
  EndSelectWithoutSelect = 41,
  NextWithoutFor = 42,
  ForWithoutAssignment = 43,
  ForWithoutTo = 44,
  ForNotNumeric = 45,
  OnlyStepAfterTo = 46,
  StepZero = 47,
  NextVariableMismatch = 48,
  TextTooLong = 49,
  BreakOutsideBlock = 50,
  ContinueOutsideBlock = 51,
  ScanAreaOverflow = 52,
  GotoWithoutLabel = 53,
  LabelNotFound = 54,
  TransferParameter = 55,
  ReservedName = 56,
  FileWriteError = 57,
  GetOnOutputFile = 58,
  PutOnInputFile = 59,
  ClipboardFull = 60,
  InvalidParameterValue = 61,
  CallWithoutSubroutine = 62,
  GotoToSubroutine = 63,
  ReturnOutsideSubroutine = 64,
  RecursiveCall = 65,
};

inline constexpr int kErrorCount = 66;

// The text of an error number; numbers outside the table give the text of 0.
std::string_view error_text(MacroError error);
constexpr int error_number(MacroError error) { return static_cast<int>(error); }

// Inside the interpreter a 16-bit result carries an error as the number with the top bit set.
// One more such result is no error: Run has replaced the running macro by a called one.
inline constexpr std::uint16_t kErrorBit = 0x8000;
inline constexpr std::uint16_t kRunReplaced = 0x83E8;

}  // namespace pelko::macro
