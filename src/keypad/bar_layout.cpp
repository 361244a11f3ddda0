/*
 * Works out where buttons, the keypad window and tips go, and which texts, menu entries and macro
 * files belong to a button's key word. The functions keep no state: they take buttons, sizes and
 * points and return values, and only macro_description reads a file. Drawing and hit testing share
 * the same origin and box size, so they have to change together. For macros, macro_file_of turns
 * the word into a file name, which tip_text uses to find the description.
 */
#include "keypad/bar_layout.h"

#include <algorithm>
#include <fstream>

#include "keyboard/key_functions.h"
#include "keyboard/keyboard_files.h"

namespace pelko::keypad {

using keyboard::KeyKind;
using keyboard::KeyWord;

Box button_box(const Button& b) {
  const int x = b.left + kDrawingOrigin;
  const int y = b.top + kDrawingOrigin;
  return {x, y, x + b.width + 5, y + b.height + 5};
}

Point face_origin(const Button& b, bool pressed) {
  const int shift = pressed ? 3 : 2;
  return {b.left + kDrawingOrigin + shift, b.top + kDrawingOrigin + shift};
}

int hit_test(const std::vector<Button>& buttons, int x, int y) {
  const int px = x - kDrawingOrigin;
  const int py = y - kDrawingOrigin;
  // kNoButton also limits the index, so a returned position cannot be mistaken for "none". Where
  // buttons overlap, the first in the list wins.
  for (std::size_t i = 0; i < buttons.size() && i < static_cast<std::size_t>(kNoButton); ++i) {
    const Button& b = buttons[i];
    if (b.hidden()) continue;
    // The border is left out on both sides: a button at 0 with width 18 answers for 1 to 22. A
    // neighbour placed at 22, its width and 4 further on, starts answering at 23, so no pixel
    // belongs to both.
    if (px > b.left && px < b.left + b.width + 5 && py > b.top && py < b.top + b.height + 5) {
      return static_cast<int>(i);
    }
  }
  return kNoButton;
}

Size keypad_window_size(const std::vector<Button>& buttons, const FrameMetrics& m) {
  int right = 0;
  int bottom = 0;
  // Hidden buttons count too, so the window keeps room for them. With no buttons only the frame,
  // the caption and the margin remain.
  for (const Button& b : buttons) {
    right = std::max(right, b.left + b.width + 4);
    bottom = std::max(bottom, b.top + b.height + 4);
  }
  return {right + 2 * m.sizing_frame_width + 6,
          bottom + m.caption_height + 2 * m.sizing_frame_height + 6};
}

Point keypad_window_place(const KeypadPlacement& p) {
  Point at = p.saved;
  if (p.previous_position && p.open_window) {
    at = *p.open_window;
  } else if (!p.previous_position) {
    // Without a remembered position the saved place is kept only if the mouse would be inside the
    // window there; otherwise the window is centred on the mouse.
    const bool inside = p.mouse.x >= p.saved.x && p.mouse.x < p.saved.x + p.window.width &&
                        p.mouse.y >= p.saved.y && p.mouse.y < p.saved.y + p.window.height;
    if (!inside) at = {p.mouse.x - p.window.width / 2, p.mouse.y - p.window.height / 2};
  }
  at.x = std::max(at.x, 0);
  at.y = std::max(at.y, 0);
  // A window 200 wide at 700 on a screen of 800 would end at 900, so it moves to 800 - 200 - 8 =
  // 592.
  if (at.x + p.window.width > p.screen.width) at.x = p.screen.width - p.window.width - 8;
  if (at.y + p.window.height > p.screen.height) at.y = p.screen.height - p.window.height - 2;
  return at;
}

std::optional<std::string> macro_file_of(const ButtonBlock& block, KeyWord word) {
  if (word.kind() != KeyKind::Macro) return std::nullopt;
  const std::string name = block.macro_name(word.code);
  // A leading dot also rules out "..". The name becomes a file name that tip_text joins to the
  // program folder, so separators and colons are refused below.
  if (name.empty() || name.front() == '.' || name.front() == '-') return std::nullopt;
  for (const char c : name) {
    // Where char is signed, letters above 0x7F would be negative and would be refused as control
    // characters.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':' || c == '"' || c == '%' ||
        c == '*' || c == '?' || c == '<' || c == '>' || c == '|') {
      return std::nullopt;
    }
  }
  return name + ".mac";
}

std::string editor_command(std::string_view macro_file) {
  return "notepad.exe \"" + std::string(macro_file) + "\"";
}

std::string macro_description(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  // Only the first five lines are searched, and the first one starting with "* " decides, even if
  // it is otherwise blank. "* Log on" followed by a carriage return gives "Log on". A missing file
  // gives an empty text, and tip_text then shows the file name.
  for (int i = 0; i < 5 && std::getline(in, line); ++i) {
    if (line.size() < 2 || line[0] != '*' || line[1] != ' ') continue;
    const auto b = line.find_first_not_of(" \t\r", 1);
    if (b == std::string::npos) return {};
    const auto e = line.find_last_not_of(" \t\r");
    return line.substr(b, e - b + 1);
  }
  return {};
}

std::string tip_text(const ButtonBlock& block, KeyWord word,
                     const std::filesystem::path& program_directory) {
  switch (word.kind()) {
    case KeyKind::Action:
    case KeyKind::Edit:
    case KeyKind::Oper:
      return std::string(keyboard::catalogue_name(word));
    case KeyKind::Char:
      return std::string("key ") + static_cast<char>(word.code);
    case KeyKind::Macro: {
      const auto file = macro_file_of(block, word);
      if (!file) return {};
      const std::string description = macro_description(program_directory / *file);
      return description.empty() ? *file : description;
    }
    default:
      return {};
  }
}

Box tip_box(Point mouse, Size text, Size parent) {
  const int w = text.width + 6;
  const int h = text.height + 4;
  int x = mouse.x + 10;
  // Moves the tip left to end 6 before the parent's edge: 100 wide in a parent of 300, it starts
  // at 194.
  if (x + w > parent.width) x = parent.width - w - 6;
  int y = mouse.y + 20;
  if (y + h > parent.height) y = mouse.y;
  return {x, y, x + w, y + h};
}

std::string no_keys_text(std::string_view keypad_file) {
  return keyboard::format_message(
      "KeyPad file %s contains no keys.\nUse the Options/KeyPad Edit menu function\nto create a "
      "valid KeyPad file.",
      keypad_file);
}

std::vector<ButtonMenuItem> button_menu(BlockKind kind, KeyWord word) {
  std::vector<ButtonMenuItem> items;
  using C = ButtonMenuCommand;
  if (word.kind() == KeyKind::Macro) {
    items = {{C::EditMacro, "Edit Macro"}, {C::EditMacro, ""}, {C::PlayMacro, "Play Macro"},
             {C::RecordMacro, "Record Macro"}, {C::RecordMacro, ""}};
  } else if (kind == BlockKind::Toolbar) {
    items = {{C::DoFunction, "Do Function"}, {C::DoFunction, ""}};
  }
  items.push_back({C::EditBar, kind == BlockKind::Toolbar ? "Edit Toolbar" : "Edit KeyPad"});
  return items;
}

KeyWord edit_bar_function(BlockKind kind) {
  return KeyWord::make(kind == BlockKind::Toolbar ? keyboard::Oper::ToolBarEdit
                                                  : keyboard::Oper::KeyPadEdit,
                       true);
}

}  // namespace pelko::keypad
