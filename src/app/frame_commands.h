// What the main window's own messages mean in key functions: the terminal's context menu, the
// two system-menu items, the mouse wheel and the Font menu's functions. The window carries them
// out; the rules of which function a message stands for live here, where a test reaches them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "display/font_layout.h"
#include "keyword/function_codes.h"
#include "keyword/key_word.h"

namespace pelko::app {

// Menu command ids the menu bar uses (up to kLastMenuCommand), the context menu's items and the
// items the window adds to its system menu.
inline constexpr unsigned kLastMenuCommand = 5000;
inline constexpr unsigned kFirstContextMenuCommand = 5001;
inline constexpr unsigned kToolBarSystemCommand = 6001;
inline constexpr unsigned kMenuBarSystemCommand = 6002;

// Undo, Cut, Copy, Paste, Delete, Select All, Copy Append and Paste Continue, for the context
// menu's commands 5001..5008.
std::optional<keyboard::KeyWord> context_menu_key(unsigned command);
// ToolBarOnOff for 6001, MenuBarOnOff for 6002.
std::optional<keyboard::KeyWord> system_menu_key(unsigned command);

// The wheel's statement: `WheelDown` for a turn towards the user (negative delta), else `WheelUp`.
std::string_view wheel_statement(int delta, std::string_view wheel_up, std::string_view wheel_down);

// The one statement form the window carries out without the macro language: Key("name"), blanks
// allowed around the parts and the name compared without case by the key list. Anything else
// gives nullopt.
std::optional<std::string> key_statement_name(std::string_view statement);

// The size steps of the Font menu: SmallerFont, LargerFont, NarrowerFont, WiderFont, ShorterFont,
// TallerFont.
std::optional<display::FontStep> font_step_for_oper(std::uint8_t oper_code);

inline constexpr std::string_view kThinFontFace = "Pelko Thin Fonts";
inline constexpr std::string_view kThickFontFace = "Pelko Thick Fonts";
// ThinFonts turns the thick face into the thin one, ThickFonts the thin into the thick; any other
// face, or the face already wanted, stays (nullopt).
std::optional<std::string_view> switched_font_family(std::string_view face, std::uint8_t oper_code);

// NewSession starts the program again on the own session file, NewSessionAsk without one, so that
// the new session asks for it. The result is the new program's command line; nullopt for other
// codes. A name that would not read back as the one session-file value (empty, holding a blank or
// a control character, or starting like an option) starts the new session asking as well.
std::optional<std::string> new_session_command_line(std::uint8_t oper_code,
                                                    std::string_view session_file);

// The Oper functions that the dispatcher hands to the window (FrameHost::run_window_function)
// and that the window carries out: the session commands, the font steps and families, new
// sessions, help and the two bars. The menus grey the items of the others until their
// subsystems come.
bool window_carries_out(std::uint8_t oper_code);

}  // namespace pelko::app
