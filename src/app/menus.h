// The menu bar of the main window, described without the window system: one table of records
// from which the bar is built, the accelerator text that shows next to an item the key the
// current keyboard table binds to the same function, what a chosen id means, the session items
// of the Window menu, and the texts of the system menu and of the menu's own messages.
//
// Almost every item names a key function; choosing it runs that function through the
// dispatcher as a key would. The front end turns the description into its own menu objects
// (src/win32/menu_bar.h) and rebuilds it whenever the keyboard table changes, so that the
// accelerator texts follow the loaded keyboard file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/frame_commands.h"
#include "app/startup.h"
#include "app/subsystems.h"
#include "keyboard/key_functions.h"
#include "keyboard/keyboard_table.h"
#include "keyword/key_word.h"

namespace pelko::app {

// One line of the menu table. A top-level popup's record (level 1) follows the level-2 records
// it holds; a nested popup's header (level 2, id 0, no flags) follows the run of level-3 records
// it holds.
struct MenuRecord {
  std::uint8_t level = 2;
  std::uint16_t flags = 0;
  std::uint16_t id = 0;
  std::string_view label;
  std::uint8_t options_page = 0;  // 1..9: the options notebook page to open; 0 none
  keyboard::KeyWord key;
};

inline constexpr std::uint16_t kMenuSeparatorFlag = 0x0800;

// Command ids.
inline constexpr std::uint16_t kFirstKeyFunctionId = 1001;
inline constexpr std::uint16_t kLastKeyFunctionId = 1999;
inline constexpr std::uint16_t kSessionItemBase = 2000;
inline constexpr std::uint16_t kTraceId = 3001;
inline constexpr std::uint16_t kDumpBuffersId = 3002;
inline constexpr std::uint16_t kSaveDebugScreenId = 3003;
inline constexpr std::uint16_t kLoadDebugScreenId = 3004;
inline constexpr std::uint16_t kAboutId = 3006;
inline constexpr std::uint16_t kMakeAsmStatementsId = 3010;

// The word of items that the menu handles by their id, of the session placeholder, separators
// and popup headers: it has no accelerator.
inline constexpr keyboard::KeyWord kMenuOwnFunction =
    keyboard::KeyWord::make(keyboard::Edit::NoFunction);

namespace menu_detail {
using keyboard::Edit;
using keyboard::KeyWord;
using keyboard::Oper;
template <typename Function>
constexpr MenuRecord item(std::uint16_t id, std::string_view label, Function function,
                          std::uint8_t page = 0) {
  return {2, 0, id, label, page, KeyWord::make(function)};
}
template <typename Function>
constexpr MenuRecord nested(std::uint16_t id, std::string_view label, Function function) {
  return {3, 0, id, label, 0, KeyWord::make(function)};
}
constexpr MenuRecord own(std::uint8_t level, std::uint16_t id, std::string_view label) {
  return {level, 0, id, label, 0, kMenuOwnFunction};
}
constexpr MenuRecord separator(std::uint8_t level = 2) {
  return {level, kMenuSeparatorFlag, 0, "", 0, kMenuOwnFunction};
}
constexpr MenuRecord nested_popup(std::string_view label) { return own(2, 0, label); }
constexpr MenuRecord popup(std::string_view label) { return own(1, 0, label); }
}  // namespace menu_detail

// Pages of the options notebook that items open.
inline constexpr std::uint8_t kFontPage = 3;
inline constexpr std::uint8_t kColorsPage = 4;
inline constexpr std::uint8_t kCutPastePage = 5;
inline constexpr std::uint8_t kPrintPage = 6;
inline constexpr std::uint8_t kMiscPage = 7;

inline constexpr std::array kMenuTable = [] {
  using namespace menu_detail;
  return std::array{
      item(1001, "&New Session", Oper::NewSession),
      item(1002, "New &Session Ask", Oper::NewSessionAsk),
      separator(),
      item(1003, "Save Session As ...", Oper::SaveSessionAs),
      separator(),
      item(1004, "&Reconnect", Oper::Reconnect),
      item(1005, "Reconnect &Ask", Oper::ReconnectAsk),
      separator(),
      item(1006, "&Print Screen", Oper::PrintScreen),
      item(1007, "Print Screen Ask", Oper::PrintScreenAsk),
      item(1008, "Page Setup", Oper::Options, kPrintPage),
      separator(),
      item(1009, "Save Screen to &Disk", Oper::SaveScreenToDisk),
      separator(),
      item(1010, "D&isconnect", Oper::Disconnect),
      item(1011, "E&xit", Oper::Exit),
      popup("&File"),

      item(1101, "&Undo", Edit::Undo),
      separator(),
      item(1102, "Cu&t", Edit::Cut),
      item(1103, "&Copy", Edit::Copy),
      item(1104, "&Paste", Edit::Paste),
      item(1105, "&Find", Edit::Find),
      separator(),
      nested(1106, "Copy &Append", Edit::CopyAppend),
      nested(1107, "Copy Apend &No CR", Edit::CopyAppendNoCR),
      nested(1108, "Copy &Fields", Edit::CopyFields),
      nested_popup("Copy F&unctions"),
      nested(1109, "Paste &JCL", Edit::PasteJCL),
      nested(1110, "Paste &Overlay", Edit::PasteOverlay),
      nested(1111, "Paste &Insert", Edit::PasteInsert),
      nested(1112, "Paste &Field", Edit::PasteField),
      nested(1113, "Paste &By Typing", Edit::PasteByTyping),
      nested(1114, "Paste &Window", Edit::PasteWindow),
      nested(1115, "Paste F&low", Edit::PasteFlow),
      nested(1116, "Paste &Repeat", Edit::PasteRepeat),
      nested(1117, "Paste &Continue    ", Edit::PasteContinue),
      nested_popup("P&aste Functions"),
      nested(1118, "Select &JCL", Edit::SelectJCL),
      nested(1119, "Select &Word", Edit::SelectWord),
      nested(1120, "Select &Text", Edit::SelectText),
      nested(1121, "Select &Field      ", Edit::SelectField),
      nested(1122, "Select &Line", Edit::SelectLine),
      nested(1123, "Select &All", Edit::SelectAll),
      nested_popup("&Select Functions"),
      nested(1124, "&Find", Edit::Find),
      nested(1125, "Find &Repeat", Edit::FindRepeat),
      nested(1126, "Find &Clear", Edit::FindClear),
      nested_popup("F&ind Functions"),
      separator(),
      item(1130, "Cut/Paste &Options", Oper::Options, kCutPastePage),
      popup("&Edit"),

      item(1201, "Select &Font", Oper::Options, kFontPage),
      item(1202, "&Smaller Font", Oper::SmallerFont),
      item(1203, "&Larger Font", Oper::LargerFont),
      separator(),
      item(1204, "&Wider Font", Oper::WiderFont),
      item(1205, "&Narrower Font", Oper::NarrowerFont),
      item(1206, "T&aller Font", Oper::TallerFont),
      item(1207, "S&horter Font", Oper::ShorterFont),
      separator(),
      item(1208, "&Colors", Oper::Options, kColorsPage),
      popup("Fo&nt"),

      item(1301, "&Send to Host", Oper::SendToHost),
      item(1302, "&Receive from Host", Oper::ReceiveFromHost),
      separator(),
      item(1303, "Transfer &Log", Oper::TransferLog),
      item(1304, "Transfer &Options", Oper::Options, kMiscPage),
      popup("&Transfer"),

      item(1401, "&Record", Oper::MacroRecord),
      item(1402, "&Play", Oper::MacroPlay),
      item(1403, "P&ause", Oper::MacroPause),
      item(1404, "&Stop", Oper::MacroStop),
      popup("&Macro"),

      item(1501, "&Keyboard Edit", Oper::KeyboardEdit),
      item(1502, "&ToolBar Edit", Oper::ToolBarEdit),
      item(1503, "Key&Pad Edit", Oper::KeyPadEdit),
      separator(),
      item(1504, "&Options", Oper::Options),
      popup("&Options"),

      item(1601, "Cascade", Oper::Cascade),
      item(1602, "Cascade From Here", Oper::CascadeFromHere),
      separator(),
      item(1603, "Minimize All", Oper::MinimizeAll),
      item(1604, "Maximize All", Oper::MaximizeAll),
      separator(),
      item(1605, "Show Key Pad", Oper::ShowKeyPad),
      separator(),
      own(2, kSessionItemBase, "Session &A"),
      separator(),
      item(1607, "Exit All", Oper::ExitAll),
      popup("&Window"),

      item(1701, "&Contents", Oper::HelpContents),
      item(1702, "&Search for help on...", Oper::HelpSearch),
      separator(),
      own(3, kTraceId, "&Trace"),
      own(3, kDumpBuffersId, "&Dump Buffers"),
      nested(1801, "&Macro Debug Window", Oper::MacroDebugWindow),
      separator(3),
      own(3, kLoadDebugScreenId, "&Load Debug Screen"),
      own(3, kSaveDebugScreenId, "&Save Debug Screen"),
      separator(3),
      own(3, kMakeAsmStatementsId, "&Make ASM Statements"),
      nested_popup("&Debug Functions"),
      separator(),
      own(2, kAboutId, "&About"),
      popup("&Help"),
  };
}();

// The built bar: top-level popups holding text items, separators and nested popups.
struct MenuItem {
  enum class Kind { Text, Separator, Popup };
  Kind kind = Kind::Text;
  std::string text;      // label and accelerator text; the label alone for a popup
  std::uint16_t id = 0;  // 0 for separators and popups
  // A text item whose subsystem is absent is greyed; its text then gives the reason in place of
  // the accelerator.
  bool enabled = true;
  std::vector<MenuItem> items;
  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// The subsystem that does an item's work; Subsystem::None for the items the dispatcher, the frame
// or the window carry out themselves.
Subsystem menu_subsystem(const MenuRecord& record);
// Shown after the label of an item greyed because its subsystem is absent.
std::string_view unavailable_reason(Subsystem subsystem);

// Answers whether a subsystem is present (SessionFrame::has); an empty one counts every
// subsystem as present.
using SubsystemPresence = std::function<bool(Subsystem)>;

// The whole bar from the table, with the accelerators of `table`, and the items of absent
// subsystems greyed with their reason.
std::vector<MenuItem> build_menu_bar(const keyboard::KeyboardTable& table,
                                     const SubsystemPresence& present = {});

// "\t" and the first key of `table` that carries `key`'s kind and code (flags do not matter):
// positions in table order, within one the states normal, Shift, Ctrl, Alt, prefixed "Shift+",
// "Ctrl+" or "Alt+". A key whose normal word is a shift key (kind 15) runs its other words
// without the state, so they show without a prefix. Empty when no key carries the function
// and for kMenuOwnFunction.
std::string accelerator_text(const keyboard::KeyboardTable& table, keyboard::KeyWord key);

// The first record with `id`; nullptr for 0 and unknown ids.
const MenuRecord* find_menu_record(std::uint16_t id);

enum class MenuCommandKind : std::uint8_t {
  None,
  KeyFunction,      // run `key` forced through the dispatcher, `options_page` set first when 1..9
  ActivateSession,  // bring the session `session_index` forward
  Trace,
  DumpBuffers,
  SaveDebugScreen,
  LoadDebugScreen,
  About,
  MakeAsmStatements,
};

struct MenuCommand {
  MenuCommandKind kind = MenuCommandKind::None;
  keyboard::KeyWord key;
  std::uint8_t options_page = 0;
  int session_index = -1;
  friend bool operator==(const MenuCommand&, const MenuCommand&) = default;
};

// What choosing `id` does.
MenuCommand menu_command(std::uint16_t id);

// The session items of the Window menu in letter order: "Session &%c" with id base + index,
// the own one checked. `occupied` is the slot table with the ending session's slot already
// cleared. Empty when no slot is occupied (the menu then keeps what it shows).
struct SessionMenuItem {
  std::uint16_t id = 0;
  std::string text;
  bool checked = false;
  friend bool operator==(const SessionMenuItem&, const SessionMenuItem&) = default;
};
std::vector<SessionMenuItem> session_menu_items(const std::array<bool, kSessionLetters>& occupied,
                                                int own_index);

// The two items that the system menu gets so that hidden bars can be shown again
// (kToolBarSystemCommand and kMenuBarSystemCommand).
inline constexpr int kSystemSeparatorPosition = 5;
inline constexpr int kToolBarSystemPosition = 6;
inline constexpr int kMenuBarSystemPosition = 7;
constexpr std::string_view toolbar_system_text(bool toolbar_hidden) {
  return toolbar_hidden ? "Show Tool Bar" : "Hide Tool Bar";
}
constexpr std::string_view menubar_system_text(bool menu_hidden) {
  return menu_hidden ? "Show Menu Bar" : "Hide Menu Bar";
}

// The messages of the Debug Functions items; the texts carry the session letter.
inline constexpr std::string_view kTraceStartedCaption = "Trace Started";
inline constexpr std::string_view kTraceStoppedCaption = "Trace Stopped";
inline constexpr std::string_view kBuffersDumpedCaption = "Buffers Dumped";
std::string trace_started_text(char session_letter);
std::string trace_stopped_text(char session_letter);
std::string buffers_dumped_text(char session_letter);

// The About box.
inline constexpr std::string_view kAboutDialogName = "AboutBox";
inline constexpr std::string_view kAboutProgramName = "Pelko 3270 Terminal Emulator";
inline constexpr std::string_view kAboutVersion = "1.24";
inline constexpr std::string_view kAboutBuildDate = "Jan 25 2004";

}  // namespace pelko::app
