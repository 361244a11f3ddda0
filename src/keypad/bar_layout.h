// The rules of the tool bar and keypad windows that need no window system: where a button is
// drawn and what a point hits, the keypad window's size and place on the screen, the tool tip's
// text and place, and the macro file a macro button names (checked before it reaches a file
// name or an editor's command line). The Win32 windows (src/win32/button_windows.h) draw and
// place what these give.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keypad/button_block.h"

namespace pelko::keypad {

// Buttons are placed relative to a drawing origin this far right of and below the client area's
// corner.
inline constexpr int kDrawingOrigin = 4;
inline constexpr int kNoButton = 255;

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  friend bool operator==(const Box&, const Box&) = default;
};

// The button's frame in client coordinates: (x, y) to (x + w + 5, y + h + 5) exclusive, the one
// pixel black frame being its outermost ring.
Box button_box(const Button& button);
// Where the face picture goes: one pixel further right and down when pressed.
struct Point {
  int x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};
Point face_origin(const Button& button, bool pressed);

// The index of the first visible button the client point lies strictly inside (the frame's edge
// lines excluded), or kNoButton.
int hit_test(const std::vector<Button>& buttons, int x, int y);

// The keypad window: outer size from its buttons, and its place on the screen.
struct FrameMetrics {
  int sizing_frame_width = 0;
  int sizing_frame_height = 0;
  int caption_height = 0;
};
struct Size {
  int width = 0, height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};
Size keypad_window_size(const std::vector<Button>& buttons, const FrameMetrics& metrics);

struct KeypadPlacement {
  bool previous_position = false;      // "Show at Previous Position"
  std::optional<Point> open_window;    // the place of a keypad window that is open now
  Point saved;                         // the profile's keypad left and top
  Point mouse;
  Size window;
  Size screen;
};
Point keypad_window_place(const KeypadPlacement& placement);

// The tip: its text for a button's word (the macro's description when its file has one), and
// its place in the parent's client area.
std::string tip_text(const ButtonBlock& block, keyboard::KeyWord word,
                     const std::filesystem::path& program_directory);
Box tip_box(Point mouse, Size text, Size parent_client);

// The macro file a Macro word of `block` names: its 8-character name and ".mac", or nullopt
// when there is no name at that index or the name could reach outside the program folder or
// change an editor's command line (a path separator, a drive colon, a quote, a control
// character, a leading dot or dash).
std::optional<std::string> macro_file_of(const ButtonBlock& block, keyboard::KeyWord word);
// "Edit Macro": the editor's command line for a checked macro file name, the name quoted.
std::string editor_command(std::string_view macro_file);
// The description of a macro file: the text after the asterisk of the first of its first five
// lines that begin with an asterisk and a blank, without blanks at either end; empty when none.
std::string macro_description(const std::filesystem::path& file);

// The keypad refuses to open without buttons.
inline constexpr std::string_view kNoKeysCaption = "Pelko KeyPad Error";
std::string no_keys_text(std::string_view keypad_file);

// The context menu of a button: its items in order (an empty text is a separator). Ids are the
// values of ButtonMenuCommand.
enum class ButtonMenuCommand : unsigned {
  EditMacro = 1, PlayMacro, RecordMacro, DoFunction, EditBar,
};
struct ButtonMenuItem {
  ButtonMenuCommand command{};
  std::string_view text;  // empty: separator
  friend bool operator==(const ButtonMenuItem&, const ButtonMenuItem&) = default;
};
std::vector<ButtonMenuItem> button_menu(BlockKind kind, keyboard::KeyWord word);
// "Edit Toolbar" and "Edit KeyPad" run these, immediate and forced.
keyboard::KeyWord edit_bar_function(BlockKind kind);

}  // namespace pelko::keypad
