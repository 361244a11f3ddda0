// Field editing on small screens built directly on the planes: typing in both modes and every
// option that tunes it, refused input, erasing and the cursor movements.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "keyboard/field_editor.h"
#include "keyboard/key_functions.h"
#include "platform/testing/recording_ui.h"
#include "screen/fields.h"

namespace pelko::keyboard {
namespace {

using screen::Status;
namespace attr = screen::attr;

constexpr std::uint8_t kUnprotected = 0x00;
constexpr std::uint8_t kProtected = attr::kProtected;
constexpr std::uint8_t kNumeric = attr::kNumeric;
constexpr std::uint8_t kSkip = attr::kSkip;

struct Typing final : TypingContext {
  bool shift = false;
  bool dead = false;
  bool shift_held() const override { return shift; }
  bool dead_key_pending() const override { return dead; }
};

// A protect macro that moves the cursor where the test says and counts its runs.
struct Macros final : EventMacros {
  bool exists = false;
  int move_cursor_to = -1;
  int runs = 0;
  screen::Screen* screen = nullptr;
  bool ready(EventMacro which) override { return exists && which == EventMacro::Protect; }
  int play(EventMacro, std::string_view) override {
    ++runs;
    if (move_cursor_to >= 0) screen->ps.cursor = move_cursor_to;
    return 0;
  }
};

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen.ps.geometry = {3, 10};
    screen.ps.mode = screen::ScreenMode::Default;
    screen.set_status(Status::Unlocked);
    macros.screen = &screen;
    editor.options.keyclick_sound = "click.wav";
  }

  void field(int address, std::uint8_t a) {
    screen.ps.planes.field_attribute[static_cast<std::size_t>(address)] = a | attr::kPresent;
    screen.ps.planes.character[static_cast<std::size_t>(address)] = 0x20;
    screen.ps.recount_fields();
  }
  void put(int address, std::string_view s) {
    for (const char c : s) {
      screen.ps.planes.character[static_cast<std::size_t>(address++)] =
          static_cast<std::uint8_t>(c == '.' ? 0 : c);
    }
  }
  void type(std::string_view s) {
    for (const char c : s) editor.type_character(static_cast<std::uint8_t>(c));
  }
  // One row: '.' a null, '|' an attribute position, else the character.
  std::string row(int r) const {
    std::string out;
    const int columns = screen.ps.geometry.columns;
    for (int a = r * columns; a < (r + 1) * columns; ++a) {
      const auto i = static_cast<std::size_t>(a);
      if (screen.ps.planes.field_attribute[i] != 0) {
        out += '|';
      } else {
        const std::uint8_t c = screen.ps.planes.character[i];
        out += c == 0 ? '.' : static_cast<char>(c);
      }
    }
    return out;
  }
  bool modified(int fa) const { return (screen.ps.attribute_at(fa) & attr::kModified) != 0; }

  platform::testing::RecordingUi ui;
  screen::Screen screen{ui};
  NullSelectionHooks selection;
  Macros macros;
  Typing typing;
  ScreenFieldEditor editor{screen, selection, macros, typing};
};

TEST_F(EditorTest, OvertypeWritesMarksAndAdvances) {
  field(0, kUnprotected);
  field(6, kProtected);
  screen.ps.cursor = 1;
  screen.ps.planes.colour[2] = 0x12;
  type("ab");
  EXPECT_EQ(row(0), "|ab...|...");
  EXPECT_TRUE(modified(0));
  EXPECT_EQ(screen.ps.cursor, 3);
  EXPECT_EQ(screen.ps.planes.colour[2], 0);
  ASSERT_FALSE(ui.invalidated_rows.empty());
  EXPECT_EQ(ui.invalidated_rows[0], 1) << "the typed row is repainted";
  EXPECT_EQ(screen.ps.changed[2], 0) << "and the repaint took the mark";
}

TEST_F(EditorTest, InsertNeedsRoomAtTheEndOfTheField) {
  for (const char last : {'.', ' '}) {
    SCOPED_TRACE(last);
    SetUp();
    field(0, kUnprotected);
    field(6, kProtected);
    put(1, std::string("ABCD") + last);
    screen.insert_mode = true;
    screen.ps.cursor = 1;
    type("X");
    EXPECT_EQ(row(0), "|XABCD|...");
    EXPECT_EQ(screen.ps.cursor, 2);
    type("Y");
    EXPECT_EQ(row(0), "|XABCD|...");
    EXPECT_EQ(screen.status(), Status::InsertOverflow);
    EXPECT_EQ(screen.previous_status(), Status::Unlocked);
    EXPECT_EQ(screen.ps.cursor, 2);
  }
}

TEST_F(EditorTest, RefusedInputLocksWithProtectedAndClicks) {
  field(0, kProtected);
  field(5, kUnprotected);
  screen.ps.cursor = 2;
  editor.options.keyclick_on_error = true;
  type("a");
  EXPECT_EQ(row(0), "|....|....");
  EXPECT_EQ(screen.status(), Status::Protected);
  EXPECT_EQ(screen.previous_status(), Status::Unlocked);
  ASSERT_EQ(ui.sounds.size(), 1u);
  EXPECT_EQ(ui.sounds[0], "click.wav");

  // Typing onto the attribute itself is refused the same way; a session without a connection
  // keeps its status.
  screen.set_status(Status::NotConnected);
  screen.ps.cursor = 5;
  type("a");
  EXPECT_EQ(screen.status(), Status::NotConnected);
  EXPECT_EQ(row(0), "|....|....");
}

TEST_F(EditorTest, ProtectMacroGetsOneChanceToPlaceTheCursor) {
  field(0, kProtected);
  field(5, kUnprotected);
  macros.exists = true;
  macros.move_cursor_to = 7;
  screen.ps.cursor = 2;
  type("a");
  EXPECT_EQ(macros.runs, 1);
  EXPECT_EQ(row(0), "|....|.a..");
  EXPECT_EQ(screen.status(), Status::Unlocked);

  // A macro that leaves the cursor in the protected field runs once, then the key is refused.
  macros.move_cursor_to = 3;
  macros.runs = 0;
  screen.ps.cursor = 2;
  type("b");
  EXPECT_EQ(macros.runs, 1);
  EXPECT_EQ(screen.status(), Status::Protected);
}

TEST_F(EditorTest, NumericLock) {
  struct Case {
    char c;
    bool shift;
    bool accepted;
  };
  for (const Case k : {Case{'A', false, false}, Case{'A', true, true}, Case{',', false, true},
                       Case{'7', false, true}, Case{'z', false, false}}) {
    SCOPED_TRACE(std::string(1, k.c) + (k.shift ? " shift" : ""));
    SetUp();
    screen.ps.planes = {};
    field(0, kNumeric);
    editor.options.numeric_field_lock = true;
    typing.shift = k.shift;
    screen.ps.cursor = 1;
    type(std::string(1, k.c));
    EXPECT_EQ(screen.ps.planes.character[1] == static_cast<std::uint8_t>(k.c), k.accepted);
    EXPECT_EQ(screen.status(), k.accepted ? Status::Unlocked : Status::Protected);
  }
  // Without the option a numeric field takes anything.
  SetUp();
  editor.options.numeric_field_lock = false;
  typing.shift = false;
  screen.ps.cursor = 2;
  type("Q");
  EXPECT_EQ(screen.ps.planes.character[2], 'Q');
}

TEST_F(EditorTest, UpperCaseNeedsTheOptionAndTheSetting) {
  for (const bool setting : {false, true}) {
    SetUp();
    editor.options.all_upper_case = true;
    editor.options.all_upper_case_input = setting;
    screen.ps.cursor = 0;
    type("a1");
    EXPECT_EQ(screen.ps.planes.character[0], setting ? 'A' : 'a');
    EXPECT_EQ(screen.ps.planes.character[1], '1');
  }
}

TEST_F(EditorTest, AutoSkipAndSkipAtEndOfField) {
  struct Case {
    std::uint8_t next_attribute;
    bool auto_skip, all_fields, skip_at_end;
    int cursor;
  };
  // Field 1..3, then the attribute at 4; another input field starts after the attribute at 7.
  const Case cases[] = {
      {kSkip, true, false, false, 8},       // a skip field is passed over
      {kSkip, false, false, false, 4},      // only with the option
      {kProtected, true, false, false, 4},  // a protected alphanumeric field is not skipped
      {kProtected, true, false, true, 5},   // but end-of-field skipping moves past it
      {kProtected, false, true, false, 8},  // AutoSkipAllFields skips any attribute
      {kUnprotected, false, false, true, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << int(k.next_attribute) << k.auto_skip << k.all_fields
                                      << k.skip_at_end);
    SetUp();
    screen.ps.planes = {};
    field(0, kUnprotected);
    field(4, k.next_attribute);
    field(7, kUnprotected);
    editor.options.enable_auto_skip = k.auto_skip;
    editor.options.auto_skip_all_fields = k.all_fields;
    editor.options.skip_at_end_of_field = k.skip_at_end;
    screen.ps.cursor = 1;
    type("abc");
    EXPECT_EQ(screen.ps.cursor, k.cursor);
  }
}

TEST_F(EditorTest, DupNeverAutoSkipsButTabsAndFieldMarkStays) {
  field(0, kUnprotected);
  field(3, kSkip);
  field(5, kUnprotected);
  editor.options.enable_auto_skip = true;
  // Dup on the last position: the cursor reaches the skip attribute, and only Dup's own Tab
  // moves it on (an auto skip first would tab past the next field).
  screen.ps.cursor = 2;
  editor.edit(Edit::Dup);
  EXPECT_EQ(screen.ps.planes.character[2], kDupCharacter);
  EXPECT_EQ(screen.ps.cursor, 6);
  screen.ps.cursor = 6;
  editor.edit(Edit::FieldMark);
  EXPECT_EQ(screen.ps.planes.character[6], kFieldMarkCharacter);
  EXPECT_EQ(screen.ps.cursor, 7);
}

TEST_F(EditorTest, PrefixWithSpacesFillsNullsLeftOfTheCursor) {
  screen.ps.geometry = {3, 20};
  editor.options.prefix_input_with_spaces = true;
  const auto text = [this](int from) {
    std::string r;
    for (int a = from; a < from + 20; ++a) {
      const std::uint8_t c = screen.ps.planes.character[static_cast<std::size_t>(a)];
      r += c == 0 ? '.' : static_cast<char>(c);
    }
    return r;
  };
  screen.ps.cursor = 30;  // row 1, column 10
  type("Z");
  EXPECT_EQ(text(20), ".         Z.........");

  // A non-null byte ends the fill; without a null left of the cursor nothing is filled.
  put(42, "X");
  screen.ps.cursor = 46;
  type("YW");
  EXPECT_EQ(text(40), "..X   YW............");
}

TEST_F(EditorTest, DeleteAndDeleteWordCloseTheGapInTheField) {
  field(0, kUnprotected);
  field(9, kProtected);
  put(1, "AB CD EF");
  screen.ps.cursor = 2;
  editor.edit(Edit::Delete);
  EXPECT_EQ(row(0), "|A CD EF.|");
  EXPECT_TRUE(modified(0));

  // On a blank, DeleteWord takes the next word and one separator; the blank stays.
  screen.ps.cursor = 2;
  editor.edit(Edit::DeleteWord);
  EXPECT_EQ(row(0), "|A EF....|");
  EXPECT_EQ(screen.ps.cursor, 2);
  // Inside a word, the whole word goes.
  screen.ps.cursor = 4;
  editor.edit(Edit::DeleteWord);
  EXPECT_EQ(row(0), "|A ......|");

  // The last position before an attribute just becomes a null.
  put(8, "Z");
  screen.ps.cursor = 8;
  editor.edit(Edit::Delete);
  EXPECT_EQ(row(0), "|A ......|");
}

TEST_F(EditorTest, EraseEofAndEraseInput) {
  field(0, kUnprotected);
  field(5, kProtected);
  field(8, kUnprotected);
  put(1, "ABCD");
  put(6, "PR");
  put(9, "Z");
  screen.ps.cursor = 2;
  editor.edit(Edit::EraseEOF);
  EXPECT_EQ(row(0), "|A...|PR|Z");
  screen.ps.cursor = 6;  // protected: nothing
  editor.edit(Edit::EraseEOF);
  EXPECT_EQ(row(0), "|A...|PR|Z");

  editor.edit(Edit::EraseInput);
  EXPECT_EQ(row(0), "|....|PR|.");
  EXPECT_EQ(screen.ps.cursor, 1);
}

TEST_F(EditorTest, BackspaceModes) {
  struct Case {
    int mode;
    bool insert;
    const char* row;
    int cursor;
  };
  const Case cases[] = {
      {0, false, "|ABCD.|...", 2},
      {1, false, "|ACD..|...", 2},
      {2, false, "|A CD.|...", 2},
      {1, true, "|ACD..|...", 2},
      {3, false, "|ABCD.|...", 3},  // an unknown mode does nothing
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.mode << k.insert);
    SetUp();
    screen.ps.planes = {};
    field(0, kUnprotected);
    field(6, kProtected);
    put(1, "ABCD");
    screen.insert_mode = k.insert;
    (k.insert ? editor.options.insert_cursor_backspace : editor.options.normal_cursor_backspace) =
        k.mode;
    (k.insert ? editor.options.normal_cursor_backspace : editor.options.insert_cursor_backspace) =
        0;
    screen.ps.cursor = 3;
    editor.edit(Edit::Backspace);
    EXPECT_EQ(row(0), k.row);
    EXPECT_EQ(screen.ps.cursor, k.cursor);
  }
}

TEST_F(EditorTest, BackspaceOntoTheAttributeIsRefused) {
  for (const int mode : {1, 2}) {
    SetUp();
    field(0, kUnprotected);
    put(1, "AB");
    editor.options.normal_cursor_backspace = mode;
    screen.ps.cursor = 1;
    editor.edit(Edit::Backspace);
    EXPECT_EQ(screen.ps.cursor, 1);
    EXPECT_EQ(screen.status(), Status::Protected);
    EXPECT_EQ(row(0), "|AB.......");
  }
}

TEST_F(EditorTest, EndOfField) {
  field(0, kUnprotected);
  field(5, kProtected);
  field(6, kUnprotected);
  put(1, "AB  ");
  put(7, "CDE");
  field(12, kProtected);
  screen.ps.cursor = 1;
  editor.edit(Edit::EndOfField);
  EXPECT_EQ(screen.ps.cursor, 3);
  put(1, "ABCD");
  editor.edit(Edit::EndOfField);
  EXPECT_EQ(screen.ps.cursor, 4);
  screen.ps.cursor = 13;  // protected: the next input field first, full, so its last position
  editor.edit(Edit::EndOfField);
  EXPECT_EQ(screen.ps.cursor, 4);

  // Unformatted: after the last character of the screen.
  screen.ps.planes = {};
  screen.ps.recount_fields();
  put(12, "HI");
  editor.edit(Edit::EndOfField);
  EXPECT_EQ(screen.ps.cursor, 14);
}

TEST_F(EditorTest, HomeTabBacktabNewLine) {
  field(3, kUnprotected);
  field(6, kProtected);
  field(13, kUnprotected);
  field(20, kProtected);
  field(22, kUnprotected);
  editor.edit(Edit::Home);
  EXPECT_EQ(screen.ps.cursor, 4);
  editor.edit(Edit::Tab);
  EXPECT_EQ(screen.ps.cursor, 14);
  editor.edit(Edit::Tab);
  EXPECT_EQ(screen.ps.cursor, 23);
  editor.edit(Edit::Backtab);
  EXPECT_EQ(screen.ps.cursor, 14);
  // NewLine from row 0: column 0 of row 1 lies in the protected field, so the next input field.
  screen.ps.cursor = 4;
  editor.edit(Edit::NewLine);
  EXPECT_EQ(screen.ps.cursor, 14);
  // From row 1 to row 2: column 0 is in the protected field at 20 too.
  editor.edit(Edit::NewLine);
  EXPECT_EQ(screen.ps.cursor, 23);
}

TEST_F(EditorTest, InputLines) {
  screen.ps.geometry = {4, 10};
  field(2, kUnprotected);   // row 0
  field(5, kProtected);
  field(30, kUnprotected);  // row 3
  field(35, kProtected);
  // LineInputField: row 0's input field; from row 1 the next field is on another row.
  screen.ps.cursor = 8;
  editor.edit(Edit::LineInputField);
  EXPECT_EQ(screen.ps.cursor, 3);
  screen.ps.cursor = 15;
  editor.edit(Edit::LineInputField);
  EXPECT_EQ(screen.ps.cursor, 15);

  // LastInputLine finds the lowest row with an input field; PreviousInputLine climbs from there.
  editor.edit(Edit::LastInputLine);
  EXPECT_EQ(screen.ps.cursor, 31);
  editor.edit(Edit::PreviousInputLine);
  EXPECT_EQ(screen.ps.cursor, 3);
  editor.edit(Edit::PreviousInputLine);
  EXPECT_EQ(screen.ps.cursor, 31) << "wraps round to the bottom";

  // Unformatted: column 0 of the row above.
  screen.ps.planes = {};
  screen.ps.recount_fields();
  screen.ps.cursor = 15;
  editor.edit(Edit::PreviousInputLine);
  EXPECT_EQ(screen.ps.cursor, 0);
  editor.edit(Edit::LastInputLine);
  EXPECT_EQ(screen.ps.cursor, 30);
}

TEST_F(EditorTest, CursorKeysWrap) {
  struct Case {
    Edit function;
    int from, to;
  };
  for (const Case k :
       {Case{Edit::Left, 0, 29}, Case{Edit::FastLeft, 1, 29}, Case{Edit::Right, 29, 0},
        Case{Edit::FastRight, 28, 0}, Case{Edit::Up, 3, 23}, Case{Edit::FastUp, 13, 23},
        Case{Edit::Down, 23, 3}, Case{Edit::FastDown, 15, 5}}) {
    screen.ps.cursor = k.from;
    editor.edit(k.function);
    EXPECT_EQ(screen.ps.cursor, k.to) << catalogue_name(KeyWord::make(k.function));
  }
}

TEST_F(EditorTest, WordLeftAndWordRight) {
  put(0, "HELLO  BIG WORLD");
  screen.ps.cursor = 3;
  editor.edit(Edit::WordLeft);
  EXPECT_EQ(screen.ps.cursor, 0);
  screen.ps.cursor = 11;  // on the W
  editor.edit(Edit::WordLeft);
  EXPECT_EQ(screen.ps.cursor, 7);
  editor.edit(Edit::WordRight);
  EXPECT_EQ(screen.ps.cursor, 11);
  editor.edit(Edit::WordRight);
  EXPECT_EQ(screen.ps.cursor, 0) << "past the last word the walk wraps to the first";
  // A screen without any word leaves the cursor where it is.
  screen.ps.planes = {};
  screen.ps.cursor = 5;
  editor.edit(Edit::WordLeft);
  EXPECT_EQ(screen.ps.cursor, 5);
  editor.edit(Edit::WordRight);
  EXPECT_EQ(screen.ps.cursor, 5);
}

TEST_F(EditorTest, DeadKeyKeepsTheCursorUnderTheCharacter) {
  typing.dead = true;
  screen.ps.cursor = 4;
  type("^");
  EXPECT_EQ(screen.ps.cursor, 4);
  typing.dead = false;
  type("\xE2");
  EXPECT_EQ(screen.ps.planes.character[4], 0xE2);
  EXPECT_EQ(screen.ps.cursor, 5);
}

}  // namespace
}  // namespace pelko::keyboard
