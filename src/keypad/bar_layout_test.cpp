// The window rules of the tool bar and keypad: hits, the keypad's size and place, tips, the
// context menu, and the macro file names that reach a path or an editor's command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "keypad/bar_layout.h"
#include "platform/testing/temp_dir.h"

namespace pelko::keypad {
namespace {

using keyboard::Action;
using keyboard::Edit;
using keyboard::KeyKind;
using keyboard::KeyWord;
using keyboard::Oper;

// Width and height are those of the face, so the frame comes out 5 pixels larger each way. Offset,
// length and words keep their defaults, which is enough for the place, size and hit checks below.
Button button(int left, int top, int width, int height, std::int16_t state = 0) {
  Button b;
  b.left = static_cast<std::int16_t>(left);
  b.top = static_cast<std::int16_t>(top);
  b.width = width;
  b.height = height;
  b.state = state;
  return b;
}

// The first button's box is (4, 4) to (29, 26), the second's (28, 4) to (53, 26). A point must be
// greater than left and top and less than the exclusive right and bottom, so x from 5 to 28 hits
// the first button and 29 to 52 the second. The shared column 28 is the second box's own left and
// so cannot hit it.
TEST(BarLayout, HitsAreStrictlyInsideTheFrameOfAVisibleButton) {
  // Two buttons sharing a frame line, and a hidden one over the second.
  const std::vector<Button> buttons = {button(0, 0, 20, 17), button(24, 0, 20, 17),
                                       button(24, 0, 20, 17, kHiddenState)};
  struct Case {
    int x, y, hit;
  };
  const Case cases[] = {
      {4, 10, kNoButton},        // the first button's left frame line
      {5, 10, 0},                // just inside
      {4 + 24, 10, 0},           // its last column inside, which is the second's frame line
      {4 + 25, 10, 1},           // the second's first column
      {4 + 48, 10, 1},           {4 + 49, 10, kNoButton},
      {10, 4, kNoButton},        {10, 5, 0},
      {10, 4 + 21, 0},           {10, 4 + 22, kNoButton},
      {-3, -3, kNoButton},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hit_test(buttons, c.x, c.y), c.hit) << c.x << "," << c.y;
  }
  // In the list above the hidden button lies behind a visible one with the same box, so the first
  // match would mask a missing state check. Alone, it has nothing to hide behind.
  EXPECT_EQ(hit_test({button(0, 0, 20, 17, kHiddenState)}, 10, 10), kNoButton)
      << "a hidden button cannot be clicked";
  // Left is 24 plus the drawing origin 4; right is 28 + 20 + 5 and bottom 4 + 17 + 5.
  EXPECT_EQ(button_box(buttons[1]), (Box{28, 4, 53, 26}));
  // The face starts two pixels in from the box's corner: (28 + 2, 4 + 2).
  EXPECT_EQ(face_origin(buttons[1], false), (Point{30, 6}));
  EXPECT_EQ(face_origin(buttons[1], true), (Point{31, 7}));
}

TEST(BarLayout, KeypadWindowSizeAndPlace) {
  // The second button reaches furthest both ways, to 92 + 41 = 133 and 84 + 16 = 100, so it alone
  // decides the size.
  const std::vector<Button> buttons = {button(0, 0, 18, 16), button(92, 84, 41, 16)};
  const FrameMetrics metrics{4, 4, 19};
  const Size size = keypad_window_size(buttons, metrics);
  // That makes 151 by 137. The caption's 19 pixels count towards the height alone.
  EXPECT_EQ(size, (Size{92 + 41 + 4 + 8 + 6, 84 + 16 + 4 + 19 + 8 + 6}));

  struct Case {
    const char* what;
    KeypadPlacement p;
    Point at;
  };
  const Size screen{1280, 1024};
  const Size w{150, 130};
  // With a 150 by 130 window, centring on the mouse at (600, 500) gives (600 - 75, 500 - 65). The
  // limits apply after the place is chosen: a mouse at x = 1279 first gives 1204, which is then
  // pulled back to 1122. With the previous position asked for, a mouse outside the window does not
  // move it; without it, an open window's place is ignored.
  const Case cases[] = {
      {"the saved place, the mouse inside it", {false, {}, {100, 100}, {120, 120}, w, screen},
       {100, 100}},
      {"centred on a mouse outside", {false, {}, {100, 100}, {600, 500}, w, screen}, {525, 435}},
      {"saved at the right edge", {true, {}, {1200, 100}, {0, 0}, w, screen},
       {1280 - 150 - 8, 100}},
      {"saved past the bottom", {true, {}, {10, 1000}, {0, 0}, w, screen}, {10, 1024 - 130 - 2}},
      {"saved above and left of the screen", {true, {}, {-50, -20}, {0, 0}, w, screen}, {0, 0}},
      {"centred on a mouse at the right edge", {false, {}, {100, 100}, {1279, 500}, w, screen},
       {1280 - 150 - 8, 435}},
      {"the open window's place", {true, Point{300, 200}, {100, 100}, {0, 0}, w, screen},
       {300, 200}},
      {"an open window without the previous place", {false, Point{300, 200}, {100, 100},
                                                     {120, 120}, w, screen},
       {100, 100}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keypad_window_place(c.p), c.at) << c.what;
  }
}

TEST(BarLayout, TipPlace) {
  // Below and right of the mouse; moved left to end 6 pixels inside; at the mouse when it would
  // pass the bottom.
  EXPECT_EQ(tip_box({100, 10}, {30, 13}, {800, 500}), (Box{110, 30, 146, 47}));
  // The box is the text plus 6 across and 4 down. Starting at 790 + 10 it would end at 836, so it
  // is moved to end at 800 - 6 = 794, which puts its left at 758.
  EXPECT_EQ(tip_box({790, 10}, {30, 13}, {800, 500}), (Box{758, 30, 794, 47}));
  // Twenty below the mouse would be 510, past the client height of 500, so the top falls back to
  // the mouse's own y.
  EXPECT_EQ(tip_box({100, 490}, {30, 13}, {800, 500}), (Box{110, 490, 146, 507}));
}

// Gives a block with one 4 by 4 button, there just to carry the name table. Names are cut to 8
// characters by make_block, so test names must be no longer than that to arrive whole.
std::optional<ButtonBlock> block_with_names(const std::vector<std::string>& names) {
  NewButton s;
  s.width = 4;
  s.height = 4;
  s.words.fill(KeyWord::make(KeyKind::Macro, 0));
  return make_block(kConvertedFlag, std::vector<std::vector<std::uint8_t>>{button_record(s)}, names);
}

TEST(BarLayout, TipTexts) {
  const platform::testing::TempDir temp("pelko-bar-layout-tips");
  const std::filesystem::path& dir = temp.path();
  // Binary mode keeps the line ends as written, so the carriage return and the blanks before it
  // must be trimmed from the description. The row of asterisks has no blank after the first one
  // and is passed over.
  std::ofstream(dir / "LOGON.mac", std::ios::binary) << "**********\r\n* Log on to TSO  \r\n";
  // An asterisk without a blank after it is no description, so this file's tip falls back to its
  // name, as does that of a file that does not exist.
  std::ofstream(dir / "PLAIN.mac", std::ios::binary) << "Key(\"Enter\")\n*no blank\n";
  const auto block = block_with_names({"LOGON", "PLAIN", "GONE"});
  // Stops the test here when the block was refused; the lines below dereference the optional.
  ASSERT_TRUE(block);
  EXPECT_EQ(tip_text(*block, KeyWord::make(Action::PF3), dir), "PF3");
  EXPECT_EQ(tip_text(*block, KeyWord::make(Edit::EraseEOF, true), dir), "EraseEOF");
  EXPECT_EQ(tip_text(*block, KeyWord::make(Oper::ShowKeyPad), dir), "ShowKeyPad");
  EXPECT_EQ(tip_text(*block, KeyWord::make(KeyKind::Char, 'a'), dir), "key a");
  EXPECT_EQ(tip_text(*block, KeyWord::make(KeyKind::Macro, 0), dir), "Log on to TSO");
  EXPECT_EQ(tip_text(*block, KeyWord::make(KeyKind::Macro, 1), dir), "PLAIN.mac");
  EXPECT_EQ(tip_text(*block, KeyWord::make(KeyKind::Macro, 2), dir), "GONE.mac");
  EXPECT_EQ(tip_text(*block, KeyWord::make(KeyKind::Macro, 3), dir), "") << "no such name";
}

TEST(BarLayout, MacroFileNamesAreCheckedAndQuoted) {
  const auto block =
      block_with_names({"LOGON", "..\\..\\x", "a/b", "c:x", "q\"&calc", "-x", ".hide", "x y"});
  ASSERT_TRUE(block);
  const auto file = [&](int i) { return macro_file_of(*block, KeyWord::make(KeyKind::Macro, static_cast<std::uint8_t>(i))); };
  EXPECT_EQ(file(0), "LOGON.mac");
  // Names 1 to 6 each break one rule: backslash, slash, colon, quote, leading dash, leading dot.
  for (int i = 1; i <= 6; ++i) EXPECT_FALSE(file(i)) << i;
  EXPECT_EQ(file(7), "x y.mac");
  // The blank inside the name is allowed, and the quotes keep it one argument for the editor.
  EXPECT_EQ(editor_command(*file(7)), "notepad.exe \"x y.mac\"");
  EXPECT_FALSE(macro_file_of(*block, KeyWord::make(Action::PF3)));
}

TEST(BarLayout, ContextMenus) {
  using C = ButtonMenuCommand;
  const KeyWord macro = KeyWord::make(KeyKind::Macro, 0);
  const KeyWord pf3 = KeyWord::make(Action::PF3);
  // Separators have an empty text; showing them as a dash makes their places part of the
  // comparison.
  const auto texts = [](const std::vector<ButtonMenuItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.emplace_back(i.text.empty() ? "-" : i.text);
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(texts(button_menu(BlockKind::Toolbar, macro)),
            (V{"Edit Macro", "-", "Play Macro", "Record Macro", "-", "Edit Toolbar"}));
  EXPECT_EQ(texts(button_menu(BlockKind::Toolbar, pf3)), (V{"Do Function", "-", "Edit Toolbar"}));
  EXPECT_EQ(texts(button_menu(BlockKind::Keypad, macro)),
            (V{"Edit Macro", "-", "Play Macro", "Record Macro", "-", "Edit KeyPad"}));
  // A keypad button without a macro offers no "Do Function", unlike the same word on the tool bar.
  EXPECT_EQ(texts(button_menu(BlockKind::Keypad, pf3)), (V{"Edit KeyPad"}));
  EXPECT_EQ(button_menu(BlockKind::Keypad, pf3)[0].command, C::EditBar);
  EXPECT_EQ(edit_bar_function(BlockKind::Toolbar), KeyWord::make(Oper::ToolBarEdit, true));
  EXPECT_EQ(edit_bar_function(BlockKind::Keypad), KeyWord::make(Oper::KeyPadEdit, true));
  EXPECT_EQ(no_keys_text("empty.pad"),
            "KeyPad file empty.pad contains no keys.\nUse the Options/KeyPad Edit menu "
            "function\nto create a valid KeyPad file.");
}

}  // namespace
}  // namespace pelko::keypad
