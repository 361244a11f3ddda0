#include "app/frame_commands.h"

#include <algorithm>
#include <array>

#include "keyboard/key_functions.h"

namespace pelko::app {
namespace {

using keyboard::KeyKind;
using keyboard::KeyWord;

constexpr std::array<std::uint8_t, 8> kContextMenuEditCodes = {0x24, 0x04, 0x03, 0x29,
                                                               0x05, 0x18, 0x2E, 0x2C};

struct FontStepEntry {
  std::uint8_t oper_code;
  display::FontStep step;
};
constexpr std::array<FontStepEntry, 6> kFontSteps = {{
    {0x08, display::FontStep::Smaller},
    {0x04, display::FontStep::Larger},
    {0x05, display::FontStep::Narrower},
    {0x0C, display::FontStep::Wider},
    {0x07, display::FontStep::Shorter},
    {0x09, display::FontStep::Taller},
}};

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<KeyWord> context_menu_key(unsigned command) {
  if (command < kFirstContextMenuCommand ||
      command >= kFirstContextMenuCommand + kContextMenuEditCodes.size()) {
    return std::nullopt;
  }
  return KeyWord::make(KeyKind::Edit, kContextMenuEditCodes[command - kFirstContextMenuCommand]);
}

std::optional<KeyWord> system_menu_key(unsigned command) {
  if (command == kToolBarSystemCommand) return KeyWord::make(KeyKind::Oper, kToolBarOnOff);
  if (command == kMenuBarSystemCommand) return KeyWord::make(KeyKind::Oper, kMenuBarOnOff);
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
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return std::nullopt;
  s = s.substr(1, s.size() - 2);
  if (s.empty() || s.find('"') != std::string_view::npos) return std::nullopt;
  return std::string(s);
}

std::optional<display::FontStep> font_step_for_oper(std::uint8_t oper_code) {
  for (const auto& entry : kFontSteps) {
    if (entry.oper_code == oper_code) return entry.step;
  }
  return std::nullopt;
}

std::optional<std::string_view> switched_font_family(std::string_view face,
                                                     std::uint8_t oper_code) {
  if (oper_code == kThinFonts && keyboard::names_equal(face, kThickFontFace)) return kThinFontFace;
  if (oper_code == kThickFonts && keyboard::names_equal(face, kThinFontFace)) return kThickFontFace;
  return std::nullopt;
}

std::optional<std::string> new_session_command_line(std::uint8_t oper_code,
                                                    std::string_view session_file) {
  if (oper_code == kNewSessionAsk) return std::string();
  if (oper_code != kNewSession) return std::nullopt;
  const bool one_value =
      !session_file.empty() && session_file.front() != '/' && session_file.front() != '-' &&
      std::none_of(session_file.begin(), session_file.end(),
                   [](char c) { return static_cast<unsigned char>(c) <= ' '; });
  return one_value ? std::string(session_file) : std::string();
}

}  // namespace pelko::app
