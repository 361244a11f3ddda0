/*
 * Translates between the window's raw inputs (menu ids, wheel turns, statement text) and key
 * functions, and tells which function codes the window handles itself. The lookups keep no state,
 * so they can be called in any order. Where one can fail, nullopt means that the input is not its
 * own. window_carries_out asks the other lookups, so a font step added to the table counts there
 * too.
 */
#include "app/frame_commands.h"

#include <algorithm>
#include <array>

#include "app/session_list.h"
#include "keyboard/key_functions.h"

namespace pelko::app {
namespace {

using keyboard::code_of;
using keyboard::Edit;
using keyboard::KeyWord;
using keyboard::Oper;

// The index is the command id minus 5001, so 5004 gives index 3, Paste. An entry put in the middle
// shifts the meaning of the ids after it.
constexpr std::array<Edit, 8> kContextMenuFunctions = {
    Edit::Undo,   Edit::Cut,       Edit::Copy,       Edit::Paste,
    Edit::Delete, Edit::SelectAll, Edit::CopyAppend, Edit::PasteContinue};

struct FontStepEntry {
  Oper function;
  display::FontStep step;
};
constexpr std::array<FontStepEntry, 6> kFontSteps = {{
    {Oper::SmallerFont, display::FontStep::Smaller},
    {Oper::LargerFont, display::FontStep::Larger},
    {Oper::NarrowerFont, display::FontStep::Narrower},
    {Oper::WiderFont, display::FontStep::Wider},
    {Oper::ShorterFont, display::FontStep::Shorter},
    {Oper::TallerFont, display::FontStep::Taller},
}};

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<KeyWord> context_menu_key(unsigned command) {
  // The lower bound is needed because the ids are unsigned: 5000 - 5001 would wrap to a huge
  // index.
  if (command < kFirstContextMenuCommand ||
      command >= kFirstContextMenuCommand + kContextMenuFunctions.size()) {
    return std::nullopt;
  }
  return KeyWord::make(kContextMenuFunctions[command - kFirstContextMenuCommand]);
}

std::optional<KeyWord> system_menu_key(unsigned command) {
  if (command == kToolBarSystemCommand) return KeyWord::make(Oper::ToolBarOnOff);
  if (command == kMenuBarSystemCommand) return KeyWord::make(Oper::MenuBarOnOff);
  return std::nullopt;
}

std::string_view wheel_statement(int delta, std::string_view wheel_up,
                                 std::string_view wheel_down) {
  return delta < 0 ? wheel_down : wheel_up;
}

std::optional<std::string> key_statement_name(std::string_view statement) {
  std::string_view s = trim(statement);
  if (s.size() < 3 || !keyboard::names_equal(s.substr(0, 3), "Key")) return std::nullopt;
  s = trim(s.substr(3));
  if (s.empty() || s.front() != '(' || s.back() != ')') return std::nullopt;
  s = trim(s.substr(1, s.size() - 2));
  // A lone quote is both first and last character, so the length check keeps size() - 2 below from
  // wrapping.
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return std::nullopt;
  s = s.substr(1, s.size() - 2);
  // Without the search for a quote, Key("a") Key("b") would pass as one long name.
  if (s.empty() || s.find('"') != std::string_view::npos) return std::nullopt;
  return std::string(s);
}

std::optional<display::FontStep> font_step_for_oper(std::uint8_t oper_code) {
  for (const auto& entry : kFontSteps) {
    if (code_of(entry.function) == oper_code) return entry.step;
  }
  return std::nullopt;
}

std::optional<std::string_view> switched_font_family(std::string_view face,
                                                     std::uint8_t oper_code) {
  if (oper_code == code_of(Oper::ThinFonts) && keyboard::names_equal(face, kThickFontFace)) {
    return kThinFontFace;
  }
  if (oper_code == code_of(Oper::ThickFonts) && keyboard::names_equal(face, kThinFontFace)) {
    return kThickFontFace;
  }
  return std::nullopt;
}

std::optional<std::string> new_session_command_line(std::uint8_t oper_code,
                                                    std::string_view session_file) {
  if (oper_code == code_of(Oper::NewSessionAsk)) return std::string();
  if (oper_code != code_of(Oper::NewSession)) return std::nullopt;
  // A blank would split the name when the new program parses it: "my host.ses" reads as two
  // values, and the second takes the slot. The cast keeps bytes from 0x80 up from comparing as
  // negative where char is signed.
  const bool one_value =
      !session_file.empty() && session_file.front() != '/' && session_file.front() != '-' &&
      std::none_of(session_file.begin(), session_file.end(),
                   [](char c) { return static_cast<unsigned char>(c) <= ' '; });
  return one_value ? std::string(session_file) : std::string();
}

bool window_carries_out(std::uint8_t oper_code) {
  // The font families are compared by code, as switched_font_family also gives nullopt for a face
  // that needs no change. The empty session name does not matter, since the code alone decides
  // whether there is a value.
  return session_command_for(oper_code).has_value() || font_step_for_oper(oper_code).has_value() ||
         oper_code == code_of(Oper::ThinFonts) || oper_code == code_of(Oper::ThickFonts) ||
         new_session_command_line(oper_code, "").has_value() ||
         oper_code == code_of(Oper::HelpContents) || oper_code == code_of(Oper::HelpSearch) ||
         oper_code == code_of(Oper::ToolBarOnOff) || oper_code == code_of(Oper::MenuBarOnOff);
}

}  // namespace pelko::app
