// The key functions of the kinds that are numbered: Action, Edit and Oper. One table per kind
// lists every assigned code in code order with its mnemonic enumerator, its catalogue name and,
// for Action keys, the AID the key sends. The keyboard's lookups, the generators of the key list
// and of the shipped keyboard, the data stream, the menus and the tests all name functions through
// these enumerators and tables, so each code is written down once, here.
//
// A code missing from its table is not assigned; such codes, and those beyond the last row, do
// nothing. The key list still holds a record for an unassigned code, so that its records stay
// indexed by code.
//
// Header only and free of other subsystems, so that the data stream and the connection can name a
// key function without linking the keyboard.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pelko::keyboard {

// The enumerators' values are the codes.
enum class Action : std::uint8_t {
  // The zero of this enum is also the zero of the key word: a default KeyWord has flags 0 and code
  // 0, so it equals KeyWord::make(Action::Attn) and is() reports it as Attn. A blank word
  // therefore can't stand for "no key"; TypeAheadQueue::pop returns an empty optional for that.
  Attn = 0x00,
  Clear = 0x01,
  Enter = 0x02,
  PA1 = 0x03,
  PA2 = 0x04,
  PA3 = 0x05,
  // PF keys are numbered without a break, so PFn has code n + 5: PF10 is 0x0F and PF24 is 0x1D.
  // Only the codes run on like this; the AIDs don't, and have to come from kActionFunctions.
  PF1 = 0x06,
  PF2 = 0x07,
  PF3 = 0x08,
  PF4 = 0x09,
  PF5 = 0x0A,
  PF6 = 0x0B,
  PF7 = 0x0C,
  PF8 = 0x0D,
  PF9 = 0x0E,
  PF10 = 0x0F,
  PF11 = 0x10,
  PF12 = 0x11,
  PF13 = 0x12,
  PF14 = 0x13,
  PF15 = 0x14,
  PF16 = 0x15,
  PF17 = 0x16,
  PF18 = 0x17,
  PF19 = 0x18,
  PF20 = 0x19,
  PF21 = 0x1A,
  PF22 = 0x1B,
  PF23 = 0x1C,
  PF24 = 0x1D,
  // The highest Action code, which makes kActionCodes 31. KeyWord::is_action() looks at the kind
  // bits alone, so a SysReq word counts as an Action key although its row holds no AID.
  SysReq = 0x1E,
};

// Codes start again at 0 in each kind, so a code means nothing without its kind: 0x02 is Enter as
// an Action, CapsLock as an Edit and Options as an Oper function. KeyWord keeps the kind in bits 1
// to 4 of its first byte, so make(Edit::Tab) gives flags 0x02 and code 0x1D.
enum class Edit : std::uint8_t {
  Backspace = 0x00,
  Backtab = 0x01,
  CapsLock = 0x02,
  Copy = 0x03,
  Cut = 0x04,
  Delete = 0x05,
  DeleteWord = 0x06,
  Down = 0x07,
  FastDown = 0x08,
  Dup = 0x09,
  EndOfField = 0x0A,
  EraseEOF = 0x0B,
  EraseInput = 0x0C,
  FieldMark = 0x0D,
  Home = 0x0E,
  Insert = 0x0F,
  Left = 0x10,
  FastLeft = 0x11,
  NewLine = 0x12,
  // An assigned code with a row and a name of its own, unlike the gap at 0x1C, so it can be found
  // by code or by name like its neighbours.
  NoFunction = 0x13,
  PasteOverlay = 0x14,
  Reset = 0x15,
  Right = 0x16,
  FastRight = 0x17,
  SelectAll = 0x18,
  SelectField = 0x19,
  SelectLine = 0x1A,
  SelectWord = 0x1B,
  // The explicit value steps over 0x1C. Closing the gap would move Tab and all later codes down by
  // one, and key words already stored in files would then name other functions.
  Tab = 0x1D,
  Up = 0x1E,
  FastUp = 0x1F,
  WordLeft = 0x20,
  WordRight = 0x21,
  LastInputLine = 0x22,
  PreviousInputLine = 0x23,
  Undo = 0x24,
  ClearCopyBuffers = 0x25,
  NumLock = 0x26,
  PasteRepeat = 0x27,
  PasteField = 0x28,
  Paste = 0x29,
  SelectLocation1 = 0x2A,
  SelectLocation2 = 0x2B,
  PasteContinue = 0x2C,
  PasteWindow = 0x2D,
  CopyAppend = 0x2E,
  EditMenu = 0x2F,
  SelectUp = 0x30,
  SelectDown = 0x31,
  SelectLeft = 0x32,
  SelectRight = 0x33,
  SelectJCL = 0x34,
  SelectText = 0x35,
  PasteJCL = 0x36,
  LineInputField = 0x37,
  PasteInsert = 0x38,
  CopyFields = 0x39,
  Find = 0x3A,
  FindRepeat = 0x3B,
  FindClear = 0x3C,
  PasteFlow = 0x3D,
  PasteByTyping = 0x3E,
  // The highest Edit code; it sets kEditCodes to 64. A function added after it needs the next code
  // here, a row at the end of kEditFunctions and a larger array size there.
  CopyAppendNoCR = 0x3F,
};

// These codes are stored in key words too, so a value keeps its meaning once it is in use.
// make(Oper::Exit) gives flags 0x06, which is kind 3 shifted left by one, and code 0x03.
enum class Oper : std::uint8_t {
  ScreenCapture = 0x00,
  ReceiveFromHost = 0x01,
  Options = 0x02,
  Exit = 0x03,
  LargerFont = 0x04,
  NarrowerFont = 0x05,
  // From here on a function's code is no longer its row index in kOperFunctions: 0x06 is skipped,
  // so ShorterFont, code 7, sits at index 6.
  ShorterFont = 0x07,
  SmallerFont = 0x08,
  TallerFont = 0x09,
  ThinFonts = 0x0A,
  ThickFonts = 0x0B,
  WiderFont = 0x0C,
  MoveCursorToMouse = 0x0D,
  MoveCursorToMouseEnter = 0x0E,
  NewSession = 0x0F,
  NewSessionAsk = 0x10,
  PrintScreen = 0x11,
  PrintScreenAsk = 0x12,
  // The second gap, 0x13, widens the distance to two: this code is 20 and its row index is 18.
  SaveScreenToDisk = 0x14,
  AppendScreenToDisk = 0x15,
  SaveSessionAs = 0x16,
  ShowAttributes = 0x17,
  RunStartupMacro = 0x18,
  SendToHost = 0x19,
  KeyboardEdit = 0x1A,
  ToolBarEdit = 0x1B,
  Reconnect = 0x1C,
  Cascade = 0x1D,
  MinimizeAll = 0x1E,
  ExitAll = 0x1F,
  MaximizeAll = 0x20,
  PreviousSession = 0x21,
  NextSession = 0x22,
  LocateCursor = 0x23,
  ReconnectAsk = 0x24,
  MacroRecord = 0x25,
  MacroPlay = 0x26,
  MacroStop = 0x27,
  MacroPause = 0x28,
  HelpContents = 0x29,
  HelpSearch = 0x2A,
  TransferLog = 0x2B,
  Disconnect = 0x2C,
  SaveDebugScreen = 0x2D,
  ToolBarOnOff = 0x2E,
  MenuBarOnOff = 0x2F,
  KeyPadEdit = 0x30,
  ShowKeyPad = 0x31,
  PrintPCFile = 0x32,
  MacroDebugWindow = 0x33,
  CascadeFromHere = 0x34,
  Minimize = 0x35,
  Maximize = 0x36,
  Restore = 0x37,
  ShowNormal = 0x38,
};

// One overload per enum lets KeyWord::make and the table checks call code_of without naming the
// kind. The cast loses nothing because the enums are stored as uint8_t, but the result no longer
// tells the kind: code_of(Action::Enter) and code_of(Edit::CapsLock) are both 2.
constexpr std::uint8_t code_of(Action f) { return static_cast<std::uint8_t>(f); }
constexpr std::uint8_t code_of(Edit f) { return static_cast<std::uint8_t>(f); }
constexpr std::uint8_t code_of(Oper f) { return static_cast<std::uint8_t>(f); }

// The tables fill their rows by position, so the order of the fields matters. The names code,
// function and name have to be the same in all three row types, since the check templates below
// read them from whichever row they are given.
struct ActionFunction {
  // Repeats the enumerator's value so that the table can be read and searched by number;
  // enumerators_match_codes stops the build if the two differ.
  std::uint8_t code;
  Action function;
  // A view of a string literal, which lives as long as the program, so copies of the view stay
  // valid.
  std::string_view name;
  // The AID register's new value. SysReq has none and leaves the register alone; Attn's 0xFF is
  // always replaced by the one its attention method gives.
  std::optional<std::uint8_t> aid;
};

// Has no AID field, as only Action keys send one. The type of the function field picks the code_of
// overload when the row is checked.
struct EditFunction {
  std::uint8_t code;
  Edit function;
  std::string_view name;
};

struct OperFunction {
  std::uint8_t code;
  Oper function;
  std::string_view name;
};

// Read AIDs from the rows instead of computing them: PF9 is 0xF9, but PF10 is 0x7A, not 0xFA. The
// array size is written out, so a row too many doesn't compile, and a row too few leaves a zeroed
// last row that in_code_order rejects.
inline constexpr std::array<ActionFunction, 31> kActionFunctions = {{
    {0x00, Action::Attn, "Attn", 0xFF},
    {0x01, Action::Clear, "Clear", 0x6D},
    {0x02, Action::Enter, "Enter", 0x7D},
    {0x03, Action::PA1, "PA1", 0x6C},
    {0x04, Action::PA2, "PA2", 0x6E},
    {0x05, Action::PA3, "PA3", 0x6B},
    {0x06, Action::PF1, "PF1", 0xF1},
    {0x07, Action::PF2, "PF2", 0xF2},
    {0x08, Action::PF3, "PF3", 0xF3},
    {0x09, Action::PF4, "PF4", 0xF4},
    {0x0A, Action::PF5, "PF5", 0xF5},
    {0x0B, Action::PF6, "PF6", 0xF6},
    {0x0C, Action::PF7, "PF7", 0xF7},
    {0x0D, Action::PF8, "PF8", 0xF8},
    {0x0E, Action::PF9, "PF9", 0xF9},
    {0x0F, Action::PF10, "PF10", 0x7A},
    {0x10, Action::PF11, "PF11", 0x7B},
    {0x11, Action::PF12, "PF12", 0x7C},
    {0x12, Action::PF13, "PF13", 0xC1},
    {0x13, Action::PF14, "PF14", 0xC2},
    {0x14, Action::PF15, "PF15", 0xC3},
    {0x15, Action::PF16, "PF16", 0xC4},
    {0x16, Action::PF17, "PF17", 0xC5},
    {0x17, Action::PF18, "PF18", 0xC6},
    {0x18, Action::PF19, "PF19", 0xC7},
    {0x19, Action::PF20, "PF20", 0xC8},
    {0x1A, Action::PF21, "PF21", 0xC9},
    {0x1B, Action::PF22, "PF22", 0x4A},
    {0x1C, Action::PF23, "PF23", 0x4B},
    {0x1D, Action::PF24, "PF24", 0x4C},
    {0x1E, Action::SysReq, "SysReq", std::nullopt},
}};

// Search this table by code rather than index it. The two agree up to SelectWord, 0x1B at index
// 27, but Tab, code 29, is at index 28, and each later row is likewise one behind its code.
inline constexpr std::array<EditFunction, 63> kEditFunctions = {{
    {0x00, Edit::Backspace, "Backspace"},
    {0x01, Edit::Backtab, "Backtab"},
    {0x02, Edit::CapsLock, "CapsLock"},
    {0x03, Edit::Copy, "Copy"},
    {0x04, Edit::Cut, "Cut"},
    {0x05, Edit::Delete, "Delete"},
    {0x06, Edit::DeleteWord, "DeleteWord"},
    {0x07, Edit::Down, "Down"},
    {0x08, Edit::FastDown, "FastDown"},
    {0x09, Edit::Dup, "Dup"},
    {0x0A, Edit::EndOfField, "EndOfField"},
    {0x0B, Edit::EraseEOF, "EraseEOF"},
    {0x0C, Edit::EraseInput, "EraseInput"},
    {0x0D, Edit::FieldMark, "FieldMark"},
    {0x0E, Edit::Home, "Home"},
    {0x0F, Edit::Insert, "Insert"},
    {0x10, Edit::Left, "Left"},
    {0x11, Edit::FastLeft, "FastLeft"},
    {0x12, Edit::NewLine, "NewLine"},
    {0x13, Edit::NoFunction, "NoFunction"},
    {0x14, Edit::PasteOverlay, "PasteOverlay"},
    {0x15, Edit::Reset, "Reset"},
    {0x16, Edit::Right, "Right"},
    {0x17, Edit::FastRight, "FastRight"},
    {0x18, Edit::SelectAll, "SelectAll"},
    {0x19, Edit::SelectField, "SelectField"},
    {0x1A, Edit::SelectLine, "SelectLine"},
    {0x1B, Edit::SelectWord, "SelectWord"},
    // 0x1C is not assigned.
    {0x1D, Edit::Tab, "Tab"},
    {0x1E, Edit::Up, "Up"},
    {0x1F, Edit::FastUp, "FastUp"},
    {0x20, Edit::WordLeft, "WordLeft"},
    {0x21, Edit::WordRight, "WordRight"},
    {0x22, Edit::LastInputLine, "LastInputLine"},
    {0x23, Edit::PreviousInputLine, "PreviousInputLine"},
    {0x24, Edit::Undo, "Undo"},
    {0x25, Edit::ClearCopyBuffers, "ClearCopyBuffers"},
    {0x26, Edit::NumLock, "NumLock"},
    {0x27, Edit::PasteRepeat, "PasteRepeat"},
    {0x28, Edit::PasteField, "PasteField"},
    {0x29, Edit::Paste, "Paste"},
    {0x2A, Edit::SelectLocation1, "SelectLocation1"},
    {0x2B, Edit::SelectLocation2, "SelectLocation2"},
    {0x2C, Edit::PasteContinue, "PasteContinue"},
    {0x2D, Edit::PasteWindow, "PasteWindow"},
    {0x2E, Edit::CopyAppend, "CopyAppend"},
    {0x2F, Edit::EditMenu, "EditMenu"},
    {0x30, Edit::SelectUp, "SelectUp"},
    {0x31, Edit::SelectDown, "SelectDown"},
    {0x32, Edit::SelectLeft, "SelectLeft"},
    {0x33, Edit::SelectRight, "SelectRight"},
    {0x34, Edit::SelectJCL, "SelectJCL"},
    {0x35, Edit::SelectText, "SelectText"},
    {0x36, Edit::PasteJCL, "PasteJCL"},
    {0x37, Edit::LineInputField, "LineInputField"},
    {0x38, Edit::PasteInsert, "PasteInsert"},
    {0x39, Edit::CopyFields, "CopyFields"},
    {0x3A, Edit::Find, "Find"},
    {0x3B, Edit::FindRepeat, "FindRepeat"},
    {0x3C, Edit::FindClear, "FindClear"},
    {0x3D, Edit::PasteFlow, "PasteFlow"},
    {0x3E, Edit::PasteByTyping, "PasteByTyping"},
    {0x3F, Edit::CopyAppendNoCR, "CopyAppendNoCR"},
}};

// Needs a search by code as well: with two gaps, the last row has code 56 but index 54. Rows must
// stay in ascending order, because kOperCodes is taken from the last one.
inline constexpr std::array<OperFunction, 55> kOperFunctions = {{
    {0x00, Oper::ScreenCapture, "ScreenCapture"},
    {0x01, Oper::ReceiveFromHost, "ReceiveFromHost"},
    {0x02, Oper::Options, "Options"},
    {0x03, Oper::Exit, "Exit"},
    {0x04, Oper::LargerFont, "LargerFont"},
    {0x05, Oper::NarrowerFont, "NarrowerFont"},
    // 0x06 is not assigned.
    {0x07, Oper::ShorterFont, "ShorterFont"},
    {0x08, Oper::SmallerFont, "SmallerFont"},
    {0x09, Oper::TallerFont, "TallerFont"},
    {0x0A, Oper::ThinFonts, "ThinFonts"},
    {0x0B, Oper::ThickFonts, "ThickFonts"},
    {0x0C, Oper::WiderFont, "WiderFont"},
    {0x0D, Oper::MoveCursorToMouse, "MoveCursorToMouse"},
    {0x0E, Oper::MoveCursorToMouseEnter, "MoveCursorToMouseEnter"},
    {0x0F, Oper::NewSession, "NewSession"},
    {0x10, Oper::NewSessionAsk, "NewSessionAsk"},
    {0x11, Oper::PrintScreen, "PrintScreen"},
    {0x12, Oper::PrintScreenAsk, "PrintScreenAsk"},
    // 0x13 is not assigned.
    {0x14, Oper::SaveScreenToDisk, "SaveScreenToDisk"},
    {0x15, Oper::AppendScreenToDisk, "AppendScreenToDisk"},
    {0x16, Oper::SaveSessionAs, "SaveSessionAs"},
    {0x17, Oper::ShowAttributes, "ShowAttributes"},
    {0x18, Oper::RunStartupMacro, "RunStartupMacro"},
    {0x19, Oper::SendToHost, "SendToHost"},
    {0x1A, Oper::KeyboardEdit, "KeyboardEdit"},
    {0x1B, Oper::ToolBarEdit, "ToolBarEdit"},
    {0x1C, Oper::Reconnect, "Reconnect"},
    {0x1D, Oper::Cascade, "Cascade"},
    {0x1E, Oper::MinimizeAll, "MinimizeAll"},
    {0x1F, Oper::ExitAll, "ExitAll"},
    {0x20, Oper::MaximizeAll, "MaximizeAll"},
    {0x21, Oper::PreviousSession, "PreviousSession"},
    {0x22, Oper::NextSession, "NextSession"},
    {0x23, Oper::LocateCursor, "LocateCursor"},
    {0x24, Oper::ReconnectAsk, "ReconnectAsk"},
    {0x25, Oper::MacroRecord, "MacroRecord"},
    {0x26, Oper::MacroPlay, "MacroPlay"},
    {0x27, Oper::MacroStop, "MacroStop"},
    {0x28, Oper::MacroPause, "MacroPause"},
    {0x29, Oper::HelpContents, "HelpContents"},
    {0x2A, Oper::HelpSearch, "HelpSearch"},
    {0x2B, Oper::TransferLog, "TransferLog"},
    {0x2C, Oper::Disconnect, "Disconnect"},
    {0x2D, Oper::SaveDebugScreen, "SaveDebugScreen"},
    {0x2E, Oper::ToolBarOnOff, "ToolBarOnOff"},
    {0x2F, Oper::MenuBarOnOff, "MenuBarOnOff"},
    {0x30, Oper::KeyPadEdit, "KeyPadEdit"},
    {0x31, Oper::ShowKeyPad, "ShowKeyPad"},
    {0x32, Oper::PrintPCFile, "PrintPCFile"},
    {0x33, Oper::MacroDebugWindow, "MacroDebugWindow"},
    {0x34, Oper::CascadeFromHere, "CascadeFromHere"},
    {0x35, Oper::Minimize, "Minimize"},
    {0x36, Oper::Maximize, "Maximize"},
    {0x37, Oper::Restore, "Restore"},
    {0x38, Oper::ShowNormal, "ShowNormal"},
}};

// How many codes each kind has, the unassigned ones included: one past the last row.
inline constexpr std::size_t kActionCodes = kActionFunctions.back().code + 1u;
// Larger than the number of rows, because 0x1C counts: 0x3F + 1 is 64 codes for 63 rows. Use it to
// bound codes, and the table's size() to bound rows.
inline constexpr std::size_t kEditCodes = kEditFunctions.back().code + 1u;
// 0x38 + 1 is 57 codes for 55 rows; the difference is the two gaps, 0x06 and 0x13.
inline constexpr std::size_t kOperCodes = kOperFunctions.back().code + 1u;

namespace function_table_checks {

// Strictly rising codes give two guarantees at once: no code appears twice, and the last row holds
// the highest one, which the code counts above depend on.
template <typename Row, std::size_t N>
constexpr bool in_code_order(const std::array<Row, N>& table) {
  // Starts at 1 because each row is compared with the one before it.
  for (std::size_t i = 1; i < N; ++i) {
    // Equal codes fail too, while gaps pass: 0x1B followed by 0x1D is in order.
    if (table[i].code <= table[i - 1].code) return false;
  }
  return true;
}

// Catches a row whose number and enumerator were not changed together: 0x0B beside
// Edit::EndOfField fails, since code_of gives 0x0A. It starts from the rows, so a new enumerator
// needs its row added in the same change.
template <typename Row, std::size_t N>
constexpr bool enumerators_match_codes(const std::array<Row, N>& table) {
  for (const Row& row : table) {
    if (code_of(row.function) != row.code) return false;
  }
  return true;
}

// Name lookups take the first equal name, so a repeated or empty name would hide a function.
template <typename Row, std::size_t N>
constexpr bool names_set_and_distinct(const std::array<Row, N>& table) {
  // Compares each name with those of the rows before it, so every pair is met once and no row
  // meets itself. The cost, 1953 pairs at most for the 63 Edit rows, falls on the build and not on
  // the running program.
  for (std::size_t i = 0; i < N; ++i) {
    if (table[i].name.empty()) return false;
    for (std::size_t j = 0; j < i; ++j) {
      // Whole names are compared, with case: "Find" and "FindRepeat" are distinct.
      if (table[j].name == table[i].name) return false;
    }
  }
  return true;
}

}  // namespace function_table_checks

// These checks run at compile time, so a bad table stops the build of every source that includes
// this header. A new table needs all three.
static_assert(function_table_checks::in_code_order(kActionFunctions));
static_assert(function_table_checks::in_code_order(kEditFunctions));
static_assert(function_table_checks::in_code_order(kOperFunctions));
static_assert(function_table_checks::enumerators_match_codes(kActionFunctions));
static_assert(function_table_checks::enumerators_match_codes(kEditFunctions));
static_assert(function_table_checks::enumerators_match_codes(kOperFunctions));
// Names are compared within one table only, so a name is sure to be unique within its kind, not
// across kinds.
static_assert(function_table_checks::names_set_and_distinct(kActionFunctions));
static_assert(function_table_checks::names_set_and_distinct(kEditFunctions));
static_assert(function_table_checks::names_set_and_distinct(kOperFunctions));
// Every Action code is assigned, so that a row's index is its code.
static_assert(kActionFunctions.size() == kActionCodes);

}  // namespace pelko::keyboard
