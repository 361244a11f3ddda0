// The catalogue of key functions: every Action, Edit and Oper function by code and name, the AID
// each Action key sends, the names and texts of the kinds, and the lookups between names and key
// words. The same tables feed the key list generator, so the shipped "key.lst" and the code
// cannot disagree about a name.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "keyboard/key_word.h"

namespace pelko::keyboard {

struct KindInfo {
  KeyKind kind;
  std::string_view name;         // shown in the keyboard editor
  std::string_view hint;         // the editor's hint line
  std::string_view description;  // printf pattern of the key description
};

inline constexpr std::array<KindInfo, 5> kKinds = {{
    {KeyKind::Action, "Action", "Action keys transmit data or control to host", "A:%s"},
    {KeyKind::Edit, "Edit", "Edit keys change screen with no host action", "E:%s"},
    {KeyKind::Char, "Char", "Click on a character to set a key", "C:%c"},
    {KeyKind::Oper, "Oper", "Operator commands, such as PrintScreen", "O:%s"},
    {KeyKind::Macro, "Macro", "Character Strings and Program Logic", "M:%s"},
}};

// Names by code; an empty name is a code that is not assigned.
inline constexpr std::array<std::string_view, 31> kActionNames = {
    "Attn", "Clear", "Enter", "PA1",  "PA2",  "PA3",  "PF1",  "PF2",  "PF3",  "PF4",  "PF5",
    "PF6",  "PF7",   "PF8",   "PF9",  "PF10", "PF11", "PF12", "PF13", "PF14", "PF15", "PF16",
    "PF17", "PF18",  "PF19",  "PF20", "PF21", "PF22", "PF23", "PF24", "SysReq"};

inline constexpr std::array<std::string_view, 64> kEditNames = {
    "Backspace",     "Backtab",          "CapsLock",        "Copy",
    "Cut",           "Delete",           "DeleteWord",      "Down",
    "FastDown",      "Dup",              "EndOfField",      "EraseEOF",
    "EraseInput",    "FieldMark",        "Home",            "Insert",
    "Left",          "FastLeft",         "NewLine",         "NoFunction",
    "PasteOverlay",  "Reset",            "Right",           "FastRight",
    "SelectAll",     "SelectField",      "SelectLine",      "SelectWord",
    "",              "Tab",              "Up",              "FastUp",
    "WordLeft",      "WordRight",        "LastInputLine",   "PreviousInputLine",
    "Undo",          "ClearCopyBuffers", "NumLock",         "PasteRepeat",
    "PasteField",    "Paste",            "SelectLocation1", "SelectLocation2",
    "PasteContinue", "PasteWindow",      "CopyAppend",      "EditMenu",
    "SelectUp",      "SelectDown",       "SelectLeft",      "SelectRight",
    "SelectJCL",     "SelectText",       "PasteJCL",        "LineInputField",
    "PasteInsert",   "CopyFields",       "Find",            "FindRepeat",
    "FindClear",     "PasteFlow",        "PasteByTyping",   "CopyAppendNoCR"};

inline constexpr std::array<std::string_view, 57> kOperNames = {
    "ScreenCapture",    "ReceiveFromHost",   "Options",          "Exit",
    "LargerFont",       "NarrowerFont",      "",                 "ShorterFont",
    "SmallerFont",      "TallerFont",        "ThinFonts",        "ThickFonts",
    "WiderFont",        "MoveCursorToMouse", "MoveCursorToMouseEnter", "NewSession",
    "NewSessionAsk",    "PrintScreen",       "PrintScreenAsk",   "",
    "SaveScreenToDisk", "AppendScreenToDisk", "SaveSessionAs",   "ShowAttributes",
    "RunStartupMacro",  "SendToHost",        "KeyboardEdit",     "ToolBarEdit",
    "Reconnect",        "Cascade",           "MinimizeAll",      "ExitAll",
    "MaximizeAll",      "PreviousSession",   "NextSession",      "LocateCursor",
    "ReconnectAsk",     "MacroRecord",       "MacroPlay",        "MacroStop",
    "MacroPause",       "HelpContents",      "HelpSearch",       "TransferLog",
    "Disconnect",       "SaveDebugScreen",   "ToolBarOnOff",     "MenuBarOnOff",
    "KeyPadEdit",       "ShowKeyPad",        "PrintPCFile",      "MacroDebugWindow",
    "CascadeFromHere",  "Minimize",          "Maximize",         "Restore",
    "ShowNormal"};

// The AID of each Action code. Attn's entry is always overridden by the attention method; SysReq
// (0x1E) has none and leaves the AID register alone.
inline constexpr std::array<std::uint8_t, 30> kAids = {
    0xFF, 0x6D, 0x7D, 0x6C, 0x6E, 0x6B,                          // Attn Clear Enter PA1..PA3
    0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9,        // PF1..PF9
    0x7A, 0x7B, 0x7C,                                            // PF10..PF12
    0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9,        // PF13..PF21
    0x4A, 0x4B, 0x4C};                                           // PF22..PF24

// Codes of the functions that the dispatcher and other parts treat specially.
namespace action {
inline constexpr std::uint8_t kAttn = 0x00;
inline constexpr std::uint8_t kClear = 0x01;
inline constexpr std::uint8_t kEnter = 0x02;
inline constexpr std::uint8_t kPA1 = 0x03;
inline constexpr std::uint8_t kPA3 = 0x05;
inline constexpr std::uint8_t kPF1 = 0x06;
inline constexpr std::uint8_t kPF24 = 0x1D;
inline constexpr std::uint8_t kSysReq = 0x1E;
}  // namespace action

namespace edit {
inline constexpr std::uint8_t kBackspace = 0x00;
inline constexpr std::uint8_t kCapsLock = 0x02;
inline constexpr std::uint8_t kDup = 0x09;
inline constexpr std::uint8_t kFieldMark = 0x0D;
inline constexpr std::uint8_t kInsert = 0x0F;
inline constexpr std::uint8_t kNoFunction = 0x13;
inline constexpr std::uint8_t kPasteOverlay = 0x14;
inline constexpr std::uint8_t kReset = 0x15;
inline constexpr std::uint8_t kUndo = 0x24;
inline constexpr std::uint8_t kNumLock = 0x26;
inline constexpr std::uint8_t kPasteRepeat = 0x27;
inline constexpr std::uint8_t kPasteField = 0x28;
inline constexpr std::uint8_t kPaste = 0x29;
inline constexpr std::uint8_t kEditMenu = 0x2F;
inline constexpr std::uint8_t kSelectUp = 0x30;
inline constexpr std::uint8_t kSelectRight = 0x33;
inline constexpr std::uint8_t kPasteJCL = 0x36;
inline constexpr std::uint8_t kPasteInsert = 0x38;
inline constexpr std::uint8_t kFindRepeat = 0x3B;
inline constexpr std::uint8_t kPasteByTyping = 0x3E;
}  // namespace edit

namespace oper {
inline constexpr std::uint8_t kScreenCapture = 0x00;
inline constexpr std::uint8_t kReceiveFromHost = 0x01;
inline constexpr std::uint8_t kOptions = 0x02;
inline constexpr std::uint8_t kMoveCursorToMouse = 0x0D;
inline constexpr std::uint8_t kMoveCursorToMouseEnter = 0x0E;
inline constexpr std::uint8_t kPrintScreen = 0x11;
inline constexpr std::uint8_t kPrintScreenAsk = 0x12;
inline constexpr std::uint8_t kSaveScreenToDisk = 0x14;
inline constexpr std::uint8_t kAppendScreenToDisk = 0x15;
inline constexpr std::uint8_t kSaveSessionAs = 0x16;
inline constexpr std::uint8_t kShowAttributes = 0x17;
inline constexpr std::uint8_t kRunStartupMacro = 0x18;
inline constexpr std::uint8_t kSendToHost = 0x19;
inline constexpr std::uint8_t kKeyboardEdit = 0x1A;
inline constexpr std::uint8_t kReconnect = 0x1C;
inline constexpr std::uint8_t kPreviousSession = 0x21;
inline constexpr std::uint8_t kNextSession = 0x22;
inline constexpr std::uint8_t kLocateCursor = 0x23;
inline constexpr std::uint8_t kReconnectAsk = 0x24;
inline constexpr std::uint8_t kMacroRecord = 0x25;
inline constexpr std::uint8_t kMacroPlay = 0x26;
inline constexpr std::uint8_t kMacroStop = 0x27;
inline constexpr std::uint8_t kMacroPause = 0x28;
inline constexpr std::uint8_t kDisconnect = 0x2C;
inline constexpr std::uint8_t kShowKeyPad = 0x31;
inline constexpr std::uint8_t kPrintPCFile = 0x32;
}  // namespace oper

// The name table of a kind that has one (Action, Edit, Oper); empty for the others.
std::span<const std::string_view> function_names(KeyKind kind);

// The catalogue name of an Action, Edit or Oper word; empty for other kinds, codes beyond the
// table and unassigned codes.
std::string_view catalogue_name(KeyWord key);

// Case-blind search of the Action names, then Edit, then Oper; the first equal name wins. The
// result carries no flags.
std::optional<KeyWord> catalogue_find(std::string_view name);

// The AID an Action code sends, or nothing for SysReq and codes beyond the table.
std::optional<std::uint8_t> aid_of(std::uint8_t action_code);

// Case-blind equality of two names, as the lookups compare them.
bool names_equal(std::string_view a, std::string_view b);

// The short description of a key word: "A:Enter", "C:a", "M:LOGON"... Other kinds give an empty
// text. `name` is the function name for Action, Edit and Oper, the 8-character macro name for a
// Macro word; trailing blanks and NULs of a macro name are dropped.
std::string key_description(KeyWord key, std::string_view name);

}  // namespace pelko::keyboard
