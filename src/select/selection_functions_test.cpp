// Selection, copy, paste and find as the session runs them: keys through the key dispatcher,
// host records through the connection, the clipboard and the window through fakes.
#include "select/selection_functions.h"

#include <gtest/gtest.h>

#include "app/session.h"
#include "keyboard/key_functions.h"
#include "net/testing/connection_fixture.h"
#include "platform/testing/fake_clipboard.h"
#include "select/test_screen.h"

namespace pelko::select {
namespace {

using keyboard::Edit;
using keyboard::KeyWord;
using net::testing::ByteVector;
using net::testing::framed;
using testing::draw;
using testing::row_text;

// A window whose answers are public fields: a test sets the pointer cell, the modifiers or the
// dialog results beforehand and reads afterwards what was passed in. With the defaults the pointer
// is off the terminal and both the menu and the find box come back without a choice.
class FakeWindow final : public SelectionWindow {
 public:
  std::optional<screen::RowColumn> mouse_cell() override { return cell; }
  Modifiers modifiers() override { return mods; }
  void capture_mouse(bool on) override { captured = on; }
  void selection_changed() override { ++changes; }
  std::optional<KeyWord> edit_menu(const std::vector<EditMenuItem>& items) override {
    menu = items;
    return menu_choice;
  }
  void destroy_context_menu() override {}
  std::optional<FindRequest> find_box(const FindHistory& history, std::uint8_t options) override {
    // Taken before the answer goes back, so it shows the history as the box opened and not what
    // the request adds to it.
    find_history_first = history.current();
    find_options_shown = options;
    return find;
  }

  std::optional<screen::RowColumn> cell;
  Modifiers mods;
  bool captured = false;
  int changes = 0;
  std::vector<EditMenuItem> menu;
  std::optional<KeyWord> menu_choice;
  std::optional<FindRequest> find;
  std::string find_history_first;
  std::uint8_t find_options_shown = 0;
};

// Builds host text for the data streams below. The cast comes before the lookup because char may
// be signed, and a byte above 0x7F would then index before the start of the table.
ByteVector ebcdic(std::string_view text) {
  ByteVector out;
  for (const char c : text) {
    out.push_back(intl::builtin_us_screen_code_page().pc_to_host[static_cast<std::uint8_t>(c)]);
  }
  return out;
}

// Keys, mouse and host records all meet in one real session; its surroundings are fakes. The fakes
// passed to the session's constructor stand above it because members are built in declaration
// order, and sel is a shortcut to the session's own object.
struct SelectTest : ::testing::Test {
  platform::testing::RecordingUi ui;
  platform::ManualClock clock;
  net::testing::FakeSocket socket;
  net::testing::RecordingHooks hooks;
  app::Session session{{ui, clock, socket, hooks}};
  platform::testing::FakeClipboard clipboard;
  FakeWindow window;
  SelectionFunctions& sel = session.selection;

  // Walks the connection through lookup, connect and negotiation first, so that records fed later
  // are handled as host screens. The keyboard is unlocked last, so the tests can send keys without
  // a host write to release it.
  void SetUp() override {
    session.connection.options.host = "10.0.0.1";
    session.connection.connect_session(net::ConnectReason::Interactive);
    session.connection.lookup_finished(0, "10.0.0.1");
    session.connection.connect_completed(0);
    feed(net::testing::plain_negotiation());
    sel.attach(&clipboard, &window);
    // Three buffers keep the paste cycle short enough to go round once within a test.
    sel.options.copy_buffers = 3;
    session.screen.set_status(screen::Status::Unlocked);
  }
  // The bytes are queued before the socket is reported readable; the record has been processed
  // when this returns, so a test can check the screen at once.
  void feed(const ByteVector& bytes) {
    socket.inbound.push_back(bytes);
    session.connection.readable();
  }
  void key(std::string_view name) {
    const auto k = keyboard::catalogue_find(name);
    // A failed ASSERT returns from this helper alone; the test goes on after a misspelt key name,
    // though it is marked as failed.
    ASSERT_TRUE(k.has_value()) << name;
    session.keys.dispatch(*k, true);
  }
  // Sets the position directly, not through a key, so moving the cursor this way does not end a
  // paste series. Tests that need a new series send a key such as Right first.
  void cursor(int row, int column) { session.screen.ps.cursor = testing::at(session.screen, row, column); }
  std::string row(int r) { return row_text(session.screen, r); }
  // Searches backwards for the newest send that ends in FF EF, the Telnet end-of-record mark, and
  // returns it without those two bytes. Sends without that ending are passed over, the size test
  // keeps the index from going below zero, and no match gives an empty vector.
  ByteVector last_record() const {
    for (auto it = socket.sent.rbegin(); it != socket.sent.rend(); ++it) {
      if (it->size() >= 2 && (*it)[it->size() - 2] == 0xFF && it->back() == 0xEF) {
        return ByteVector(it->begin(), it->end() - 2);
      }
    }
    return {};
  }
};

TEST_F(SelectTest, CopyBuffersStackUpAndRepeatedPasteCyclesThroughThem) {
  // In these pictures | is the attribute of an input field, ! the same once the field is modified,
  // # a protected field, % a numeric one and ~ a null. An attribute takes up a cell, so the text
  // here starts in column 1.
  draw(session.screen, {"|one two three~~~~~", "|~~~~~~~~~~~~~~~~~~"});
  for (const int column : {1, 5, 9}) {
    cursor(0, column);
    key("SelectWord");
    key("Copy");
  }
  // The newest copy is at the front. Index 0 also matches the clipboard, so a series goes
  // clipboard, buffer 2, buffer 3 and back.
  EXPECT_EQ(sel.buffers(), (std::vector<std::string>{"three", "two", "one"}));
  EXPECT_EQ(clipboard.contents, "three");

  cursor(1, 1);
  key("Paste");
  EXPECT_EQ(row(1), "!three~~~~~~~~~~~~~");
  EXPECT_FALSE(sel.copy_buffer_digit()) << "the clipboard is the source";
  key("Paste");
  EXPECT_EQ(row(1), "!two~~~~~~~~~~~~~~~") << "the second paste replaces the first";
  EXPECT_EQ(sel.copy_buffer_digit(), 2);
  key("Paste");
  EXPECT_EQ(row(1), "!one~~~~~~~~~~~~~~~");
  key("Paste");
  EXPECT_EQ(row(1), "!three~~~~~~~~~~~~~") << "round to the clipboard again";
  key("Right");  // any other key ends the series
  key("Paste");
  // The pastes left the cursor in column 1 and Right moved it to 2. The new series keeps the
  // earlier result and writes "three" over "hree", which leaves the first t in front.
  EXPECT_EQ(row(1), "!tthree~~~~~~~~~~~~");
}

TEST_F(SelectTest, CopyNeedsASelectionAndCutErasesIt) {
  draw(session.screen, {"#ab|cdef~~"});
  key("Copy");
  EXPECT_EQ(clipboard.writes, 0) << "no selection, no copy";
  for (const bool blanks : {false, true}) {
    // Drawn again for each pass, since the first Cut has already emptied the input field.
    draw(session.screen, {"#ab|cdef~~"});
    sel.options.cut_blanks = blanks;
    key("SelectAll");
    key("Cut");
    // Attributes and nulls are copied as blanks, so the ten cells give ten characters. The
    // protected "ab" is copied too, but the erase below leaves it on the screen.
    EXPECT_EQ(clipboard.contents, " ab cdef  ");
    EXPECT_EQ(row(0), blanks ? "#ab!      " : "#ab!~~~~~~");
    EXPECT_FALSE(sel.shown());
  }
}

TEST_F(SelectTest, AppendingCopies) {
  draw(session.screen, {"|ab|cd~~~~", "|ef~~~~~~~"});
  // Ends in a bare LF on purpose: the first append must accept that as a line end, while the
  // second finds "ef" at the end and has to add CR LF.
  clipboard.contents = "first\n";
  cursor(1, 1);
  key("SelectWord");
  key("CopyAppend");
  EXPECT_EQ(clipboard.contents, "first\nef") << "no second line end after an LF";
  key("SelectWord");
  key("CopyAppend");
  EXPECT_EQ(clipboard.contents, "first\nef\r\nef");
  key("SelectWord");
  key("CopyAppendNoCR");
  EXPECT_EQ(clipboard.contents, "first\nef\r\nefef");
  // After CopyFields an append keeps the tab format.
  cursor(0, 0);
  key("SelectLine");
  key("CopyFields");
  // The attribute between the two fields becomes the tab; the one at the start of the line stays a
  // blank.
  EXPECT_EQ(clipboard.contents, " ab\tcd    ");
  cursor(0, 0);
  key("SelectLine");
  key("CopyAppend");
  EXPECT_EQ(clipboard.contents, " ab\tcd    \r\n ab\tcd    ");
}

TEST_F(SelectTest, CopyStopsAtTheBufferLimit) {
  draw(session.screen, {"|abcdefghij"});
  sel.options.buffer_limit = 6;
  key("SelectAll");
  key("Copy");
  // The attribute's blank counts towards the limit: one blank and five letters make the six bytes.
  EXPECT_EQ(clipboard.contents, " abcde");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "Copy Buffer is full (6 bytes max)\nThe last CopyAppend has been truncated");
  EXPECT_EQ(ui.messages[0].caption, "Copy Buffer is Full");
}

TEST_F(SelectTest, PasteKeepsToInputFieldsAndTheirTags) {
  draw(session.screen, {"|~~~#PROT%~~~~~~~~", "#x|~~~~~~~~~~~~~~"});
  clipboard.contents = "abcdefghij1234";
  cursor(0, 1);
  // From column 1, "abc" fills the first field, "defghi" is used up by columns 4 to 9 (two
  // attributes and PROT), and "j1234" lands from column 10. The j shows that this paste puts
  // letters into the numeric field.
  key("PasteOverlay");
  // Attribute positions and protected positions take characters without writing them.
  EXPECT_EQ(row(0), "!abc#PROT!j1234~~~");
  key("Right");
  // Field by field: from the protected field on to the next input field (a numeric one), then
  // round the screen until the walk comes back; the rest of a long line is dropped.
  draw(session.screen, {"|~~~#PROT%~~~~~~~~", "#x|~~~~~~~~~~~~~~"});
  clipboard.contents = "42\r\nab\r\nwxyz";
  cursor(0, 5);
  // "42" goes to column 10, the first input position after the cursor; "ab" goes to the field on
  // row 1; "wxyz" wraps to the three cells at the top and loses its z.
  key("PasteField");
  EXPECT_EQ(row(0), "!wxy#PROT!42~~~~~~");
  EXPECT_EQ(row(1), "#x!ab~~~~~~~~~~~~~");
}

TEST_F(SelectTest, PasteInsertAsksBeforeLosingData) {
  // The field is full: inserting two characters at its start pushes g and h out, which is what
  // calls up the question.
  draw(session.screen, {"|abcdefgh#"});
  clipboard.contents = "XY";
  sel.options.notify_insert_error = true;
  cursor(0, 1);
  ui.answer = platform::MessageAnswer::Cancel;
  key("PasteInsert");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, "PasteInsert Data Loss");
  EXPECT_EQ(row(0), "|abcdefgh#") << "cancelled";
  // Ends the series of the cancelled paste, so the next PasteInsert starts afresh and asks again.
  key("Right");
  cursor(0, 1);
  ui.answer = platform::MessageAnswer::Ok;
  key("PasteInsert");
  EXPECT_EQ(row(0), "!XYabcdef#");
  // The PASTE option makes Paste insert, or insert only in insert mode.
  draw(session.screen, {"|ab~~~~~~#"});
  // With mode 2 the insert state decides: without it "XY" overwrites "ab", and after the Insert
  // key the same Paste pushes "ab" to the right.
  sel.options.paste_mode = 2;
  key("Right");
  cursor(0, 1);
  key("Paste");
  EXPECT_EQ(row(0), "!XY~~~~~~#");
  draw(session.screen, {"|ab~~~~~~#"});
  key("Insert");
  cursor(0, 1);
  key("Paste");
  EXPECT_EQ(row(0), "!XYab~~~~#");
}

TEST_F(SelectTest, PasteRepeatFillsDownToTheEnd) {
  draw(session.screen, {"|~~~~", "|~~~~", "|~~~~"});
  clipboard.contents = "ab";
  cursor(1, 2);
  key("PasteRepeat");
  EXPECT_EQ(row(0), "|~~~~");
  EXPECT_EQ(row(1), "!~ab~");
  EXPECT_EQ(row(2), "!~ab~");
  // Rows are five cells wide, so 7 is row 1, column 2: the cursor stays where the first copy
  // began. Row 0 lies above it and is left alone.
  EXPECT_EQ(session.screen.ps.cursor, 7);
  EXPECT_FALSE(sel.paste_pending());
}

TEST_F(SelectTest, PasteWindowAndFlowBreakTheTextIntoTheBox) {
  draw(session.screen, {"|~~~~~~~~~~~~~~", "|~~~~~~~~~~~~~~", "|~~~~~~~~~~~~~~"});
  clipboard.contents = "alpha beta, gamma";
  key("PasteWindow");
  ASSERT_EQ(ui.messages.size(), 1u) << "without a box";
  EXPECT_EQ(ui.messages[0].caption, "Pelko PasteWindow/PasteFlow");

  // A box of 10 columns and 2 rows: alpha, then beta with its comma; gamma waits.
  session.screen.ps.cursor = 1;
  key("SelectLocation1");
  cursor(1, 10);
  key("SelectLocation2");
  // "alpha beta," and "beta, gamma" are both 11 characters, one more than the box is wide, so the
  // line breaks after each word and the two rows are used up before gamma.
  key("PasteWindow");
  EXPECT_EQ(row(0), "!alpha~~~~~~~~~");
  EXPECT_EQ(row(1), "!beta,~~~~~~~~~");
  ASSERT_TRUE(sel.paste_pending());
  EXPECT_TRUE(session.screen.ps.cursor == 1);
  key("PasteContinue");
  EXPECT_EQ(row(0), "!gamma~~~~~~~~~") << "the box is erased and takes the rest";
  EXPECT_EQ(row(1), "!~~~~~~~~~~~~~~");
  EXPECT_FALSE(sel.paste_pending());

  clipboard.contents = "one\r\ntwo   three";
  cursor(0, 1);
  key("SelectLocation1");
  cursor(2, 14);
  key("SelectLocation2");
  // The line end and the run of three blanks each shrink to one blank, giving 13 characters, which
  // fit on the first row of this 14-column box.
  key("PasteFlow");
  EXPECT_EQ(row(0), "!one two three~");
}

TEST_F(SelectTest, AHostWriteEndsThePasteSeries) {
  // Erase/Write: an input field at 0 and a protected one at 40.
  feed(framed({0xF5, 0xC2, 0x1D, 0x40, 0x11, 0x40, 0x60, 0x1D, 0x60}));
  clipboard.contents = "first";
  session.keys.clear_type_ahead();
  session.screen.ps.cursor = 1;
  // Two pastes in a row make a series, which holds the screen saved before its first paste. That
  // saved copy is what the host write below has to invalidate.
  key("Paste");
  session.keys.dispatch(KeyWord::make(Edit::Paste), true);
  ASSERT_EQ(session.screen.ps.planes.character[1], 'f');
  // The host writes "NEW" into the field; a further Paste must not bring back the old screen.
  ByteVector write = {0xF1, 0xC2, 0x11, 0x40, 0xC1};
  for (const auto b : ebcdic("NEW")) write.push_back(b);
  feed(framed(write));
  ASSERT_EQ(session.screen.ps.planes.character[1], 'N');
  clipboard.contents = "xy";
  session.screen.ps.cursor = 10;
  // Had the series gone on, it would first have put back the screen from before "first", wiping
  // out the host's NEW at position 1.
  key("Paste");
  EXPECT_EQ(session.screen.ps.planes.character[1], 'N') << "the host's screen stays";
  EXPECT_EQ(session.screen.ps.planes.character[10], 'x');
  EXPECT_FALSE(sel.copy_buffer_digit()) << "a new series: the clipboard again";
}

TEST_F(SelectTest, AHostWriteEndsADragAndAPendingPasteJcl) {
  // Erase/Write: one input field from position 1 holding "DSN=OLD,X".
  ByteVector write = {0xF5, 0xC2, 0x1D, 0x40};
  for (const auto b : ebcdic("DSN=OLD,X")) write.push_back(b);
  feed(framed(write));
  ByteVector host_text = {0xF1, 0xC2, 0x11, 0x40, 0x50};  // SBA 16
  for (const auto b : ebcdic("HOST")) host_text.push_back(b);

  sel.options.drag_and_drop = true;
  // Draws a box over columns 1 to 3 and releases, so that the next press falls inside a box that
  // is already there.
  sel.left_down({0, 1});
  sel.mouse_move({0, 3});
  sel.left_up();
  ASSERT_TRUE(sel.shown());
  ASSERT_FALSE(sel.left_down({0, 2}));
  ASSERT_TRUE(sel.drag_and_drop());
  feed(framed(host_text));
  // The test looks for the end of the drag after this move, not on arrival of the record: the move
  // would have to restore the saved screen, finds it outdated and gives the drag up. HOST
  // therefore survives.
  sel.mouse_move({0, 12});
  EXPECT_FALSE(sel.drag_and_drop()) << "the screen under the drag is gone";
  EXPECT_FALSE(sel.shown());
  EXPECT_EQ(row(0).substr(0, 20), "|DSN=OLD,X~~~~~~HOST");
  sel.left_up();

  clipboard.contents = "NEW";
  cursor(0, 6);
  key("PasteJCL");
  EXPECT_EQ(row(0).substr(0, 20), "!DSN=NEW,X~~~~~~HOST");
  ByteVector more = {0xF1, 0xC2, 0x11, 0x40, 0x55};  // SBA 21
  for (const auto b : ebcdic("MORE")) more.push_back(b);
  feed(framed(more));
  clipboard.contents = "AGAIN";
  cursor(0, 6);
  session.keys.dispatch(KeyWord::make(Edit::PasteJCL), true);
  // The clipboard is read again because the host write ended the series. AGAIN is two longer than
  // NEW, so what follows the operand shifts by two: HOST from 16 to 18 and MORE from 21 to 23.
  EXPECT_EQ(row(0).substr(0, 27), "!DSN=AGAIN,X~~~~~~HOST~MORE")
      << "the host's screen is not replaced by the one before the first PasteJCL";
}

TEST_F(SelectTest, PasteJclReplacesTheOperandAndARepeatReplacesItAgain) {
  draw(session.screen, {"|//S1 DD DSN=OLD.NAME,DISP=SHR~~~~~~~#"});
  // Only the first line is to become the operand. It is 15 characters against the old 8, and the
  // extra seven use up exactly the seven nulls before the #.
  clipboard.contents = "NEW.LONGER.NAME\r\nignored";
  cursor(0, 13);
  key("PasteJCL");
  EXPECT_EQ(row(0), "!//S1 DD DSN=NEW.LONGER.NAME,DISP=SHR#");
  // Changed in the middle of a series to show that a repeat does not pick up new clipboard
  // contents; Right below starts the series that does.
  clipboard.contents = "X";
  key("PasteJCL");
  EXPECT_EQ(row(0), "!//S1 DD DSN=NEW.LONGER.NAME,DISP=SHR#")
      << "the second paste of the series takes copy buffer 2, which is empty: buffer 1 again";
  key("Right");
  cursor(0, 13);
  key("PasteJCL");
  EXPECT_EQ(row(0), "!//S1 DD DSN=X,DISP=SHR~~~~~~~~~~~~~~#");
}

TEST_F(SelectTest, ClipboardTextInUtf8AndCharactersTheHostCannotTake) {
  draw(session.screen, {"|~~~~~~~~~~~~~~~"});
  // The literal is split because a hex escape takes in every hex digit that follows: joined up,
  // the 2 and the 3 would become part of the escapes before them.
  clipboard.contents = "Ä1\xE2\x82\xAC" "2\xE4\xB8\xAD" "3";  // Ä, the euro sign, a CJK character
  session.screen.ps.cursor = 1;
  key("Paste");
  EXPECT_EQ(session.screen.ps.planes.character[1], 0xC4) << "Ä in Windows-1252";
  // A refused character still uses up its cell: the euro sign leaves column 3 null and the CJK
  // character column 5. They fail at different stages, since Windows-1252 has a euro sign but no
  // CJK characters.
  EXPECT_EQ(row(0).substr(2), "1~2~3~~~~~~~~~")
      << "what the host code page cannot hold is refused, never sent as a null";
  EXPECT_EQ(session.screen.status(), screen::Status::Protected) << "as typing refuses it";
  // And the screen goes to the clipboard as UTF-8.
  key("Reset");
  key("SelectAll");
  key("Copy");
  EXPECT_EQ(clipboard.contents, " \xC3\x84" "1 2 3         ");
}

TEST_F(SelectTest, PasteByTypingTypesEachLine) {
  draw(session.screen, {"#A|~~~~~#", "#B|~~~~~#"});
  sel.options.paste_by_typing = true;
  clipboard.contents = "ab\r\ncd";
  session.screen.ps.cursor = 3;
  key("Paste");
  EXPECT_EQ(row(0), "#A!ab~~~#");
  // The text jumps over the protected #B to column 3, the first input position of row 1.
  EXPECT_EQ(row(1), "#B!cd~~~#") << "the line end moved to the next line's input field";
}

TEST_F(SelectTest, FindMarksHitsAndFollowsNewScreens) {
  // Erase/Write, keyboard restore: "ABC ABCD abc".
  ByteVector write = {0xF5, 0xC2};
  for (const auto b : ebcdic("ABC ABCD abc")) write.push_back(b);
  feed(framed(write));
  std::uint8_t profile_byte = 0;
  // The address is kept, not the value, so the byte has to outlive the finds below, which write
  // the chosen options back into it.
  sel.set_find_options_byte(profile_byte);
  // Match case is not among the options, so "abc" also finds the "ABC" at position 0.
  window.find = FindRequest{true, "abc", find_option::kWholeWord | find_option::kEveryScreen};
  key("Find");
  // A hit is marked by a bit in the highlight plane, tested here at the cell where the word
  // starts.
  auto marked = [&](int a) {
    return (session.screen.ps.planes.highlight[static_cast<std::size_t>(a)] & kFindMark) != 0;
  };
  EXPECT_TRUE(marked(0));
  EXPECT_FALSE(marked(4)) << "ABCD is no whole word";
  EXPECT_TRUE(marked(9));
  EXPECT_EQ(profile_byte, find_option::kWholeWord | find_option::kEveryScreen);
  EXPECT_EQ(sel.find_history().current(), "abc");

  // A new screen with a keyboard restore is searched again.
  ByteVector next = {0xF5, 0xC2, 0x11, 0x40, 0x45};
  for (const auto b : ebcdic("abc")) next.push_back(b);
  feed(framed(next));
  EXPECT_FALSE(marked(0));
  EXPECT_TRUE(marked(5));
  key("FindClear");
  EXPECT_FALSE(marked(5));
  // The same record that was searched by itself above; with the marks and the active options
  // cleared it now stays unmarked.
  feed(framed(next));
  EXPECT_FALSE(marked(5)) << "FindClear ends the repetition";

  // Cancel takes the marks down and stores the boxes.
  key("FindRepeat");
  EXPECT_TRUE(marked(5));
  window.find = FindRequest{false, "", 0};
  key("Find");
  EXPECT_FALSE(marked(5));
  EXPECT_EQ(profile_byte, 0);
  EXPECT_EQ(window.find_history_first, "abc");
}

TEST_F(SelectTest, FindMarksNeverReachTheHost) {
  // The text begins at position 5 and carries a real underscore highlight, so the plane holds a
  // host value and a find mark together. The m of "me" is at position 10.
  ByteVector write = {0xF5, 0xC2, 0x11, 0x40, 0x45, 0x28, 0x41, 0xF4};  // SA underscore
  for (const auto b : ebcdic("find me")) write.push_back(b);
  feed(framed(write));
  // Character reply mode, so that Read Buffer tells every highlight change.
  feed(framed({0xF3, 0x00, 0x06, 0x09, 0x00, 0x02, 0x41}));
  feed(framed({0xF2}));
  const ByteVector before = last_record();
  ASSERT_FALSE(before.empty());
  window.find = FindRequest{true, "me", 0};
  key("Find");
  ASSERT_NE(session.screen.ps.planes.highlight[10] & kFindMark, 0);
  // Without this, last_record could return the earlier reply and the comparison would pass even if
  // no second reply was sent.
  socket.sent.clear();
  feed(framed({0xF2}));
  EXPECT_EQ(last_record(), before);
}

TEST_F(SelectTest, EditMenuOffersWhatCanBeDone) {
  draw(session.screen, {"|abc~~~~~~"});
  // Flattens the menu into one string: a lone dash for a separator and "(off)" after a disabled
  // label, so order and state are compared together.
  auto labels = [&] {
    std::string out;
    for (const EditMenuItem& item : window.menu) {
      out += item.label.empty() ? "-" : item.label + (item.enabled ? "" : "(off)");
      out += ';';
    }
    return out;
  };
  // No choice is set yet, so this call fills in the menu and runs nothing.
  key("EditMenu");
  EXPECT_EQ(labels(), "Undo;-;Cut(off);Copy(off);Paste;Delete(off);-;Select All;");
  clipboard.contents = "x";
  key("SelectAll");
  window.menu_choice = KeyWord::make(Edit::Copy, true);
  key("EditMenu");
  // Drawing a box switches Cut, Copy and Delete on and Paste and Select All off, and adds Copy
  // Append.
  EXPECT_EQ(labels(), "Undo;-;Cut;Copy;Paste(off);Delete;-;Copy Append;-;Select All(off);");
  EXPECT_EQ(clipboard.contents, " abc      ") << "the chosen item ran";
}

TEST_F(SelectTest, ClearCopyBuffersEmptiesEverything) {
  draw(session.screen, {"|abc~~~~~~"});
  key("SelectAll");
  key("Copy");
  key("ClearCopyBuffers");
  EXPECT_FALSE(clipboard.contents);
  // The slot itself stays, holding an empty string; clearing does not shrink the list.
  EXPECT_EQ(sel.buffers()[0], "");
  key("Paste");
  // The | shows that the field was not even marked as modified.
  EXPECT_EQ(row(0), "|abc~~~~~~") << "an empty clipboard pastes nothing";
}

TEST_F(SelectTest, MouseDrawsTheBoxAfterTheThreshold) {
  draw(session.screen, {"|~~~~~~~~~", "|~~~~~~~~~", "|~~~~~~~~~"});
  sel.options.mouse_move_before_selection = 2;
  sel.left_down({0, 2});
  EXPECT_TRUE(window.captured);
  sel.mouse_move({0, 3});
  EXPECT_FALSE(sel.shown()) << "one cell away";
  // The cursor follows the pointer from the press on, before there is a box.
  EXPECT_EQ(session.screen.ps.cursor, 3);
  sel.mouse_move({2, 3});
  ASSERT_TRUE(sel.shown()) << "two rows away";
  // A Box lists left, top, right, bottom. One column and two rows of movement are enough, and the
  // box starts at the press, not where the threshold was crossed.
  EXPECT_EQ(sel.box(), (Box{2, 0, 3, 2}));
  sel.left_up();
  EXPECT_FALSE(window.captured);
  EXPECT_TRUE(sel.shown());
}

TEST_F(SelectTest, AutoCopyOnRelease) {
  draw(session.screen, {"|hello~~~~"});
  sel.options.auto_copy = true;
  sel.left_down({0, 1});
  sel.mouse_move({0, 5});
  // Set after the box was drawn: the modifiers at the release decide between copy and cut.
  window.mods.ctrl = true;
  sel.left_up();
  EXPECT_EQ(clipboard.contents, "hello");
  EXPECT_EQ(row(0), "!~~~~~~~~~") << "Ctrl cuts";
}

TEST_F(SelectTest, SelectArrowsGrowTheBoxFromItsCorner) {
  draw(session.screen, {"|~~~~~~~~~", "|~~~~~~~~~", "|~~~~~~~~~"});
  cursor(1, 8);
  key("SelectRight");
  EXPECT_EQ(sel.box(), (Box{8, 1, 8, 1})) << "the first one starts at the cursor";
  key("SelectRight");
  key("SelectRight");
  EXPECT_EQ(sel.box(), (Box{8, 1, 9, 1})) << "not past the edge";
  key("SelectDown");
  key("SelectDown");
  key("SelectLeft");
  EXPECT_EQ(sel.box(), (Box{8, 1, 8, 2}));
  // The cursor stands on the corner that moves. The second SelectDown had no effect, since row 2
  // is the last one.
  EXPECT_EQ(session.screen.ps.cursor, testing::at(session.screen, 2, 8));
  key("SelectUp");
  key("SelectUp");
  EXPECT_EQ(sel.box(), (Box{8, 0, 8, 1})) << "the corner moves above the fixed one";
}

// Reports that it is recording, so the dispatcher hands over its keys, and keeps the code and
// position of each for comparison.
class RecordingMacro final : public keyboard::MacroHooks {
 public:
  void play(std::string_view) override {}
  bool recording() override { return true; }
  void record_key(KeyWord key, int row, int column) override {
    recorded.push_back({key.code, row, column});
  }
  void control(keyboard::Oper) override {}
  std::string keyboard_macro_name(std::uint8_t) override { return {}; }
  struct Record {
    std::uint8_t code;
    int row, column;
    friend bool operator==(const Record&, const Record&) = default;
  };
  std::vector<Record> recorded;
};

TEST_F(SelectTest, ADrawnBoxIsRecordedAsItsTwoCorners) {
  draw(session.screen, {"|~~~~~~~~~", "|~~~~~~~~~", "|~~~~~~~~~"});
  RecordingMacro macro;
  session.keys.hooks().macro = &macro;
  sel.left_down({2, 7});
  sel.mouse_move({0, 3});
  sel.left_up();
  const std::vector<RecordingMacro::Record> expected = {
      {keyboard::code_of(Edit::SelectLocation1), 3, 8},
      {keyboard::code_of(Edit::SelectLocation2), 1, 4}};
  EXPECT_EQ(macro.recorded, expected);
  // The dispatcher holds a pointer to the local macro, so the null hook goes back in before the
  // macro is destroyed.
  session.keys.hooks().macro = keyboard::DispatcherHooks::nulls().macro;
}

TEST_F(SelectTest, DragAndDropCopiesMovesAndInserts) {
  sel.options.drag_and_drop = true;
  // Redraws the row and boxes "word" in columns 1 to 4, so that the three drags start from the
  // same picture.
  const auto select_word_at_start = [&] {
    draw(session.screen, {"|word rest~~~~~"});
    sel.left_down({0, 1});
    sel.mouse_move({0, 4});
    sel.left_up();
    ASSERT_TRUE(sel.shown());
  };
  select_word_at_start();
  clipboard.contents = "untouched";
  EXPECT_FALSE(sel.left_down({0, 2})) << "a press in the box starts a drag, not a click";
  // The press was one column into the box and that offset is kept: a pointer at column 11 puts the
  // word's start at column 10.
  sel.mouse_move({0, 11});
  EXPECT_EQ(row(0), "!word restword~");
  sel.mouse_move({0, 12});
  EXPECT_EQ(row(0), "!word rest~word") << "each step puts the screen back first";
  sel.left_up();
  EXPECT_FALSE(sel.shown());
  EXPECT_EQ(clipboard.contents, "untouched") << "a drag copies through the work buffer";
  EXPECT_EQ(sel.work_buffer(), "word");

  select_word_at_start();
  window.mods.ctrl = true;
  sel.left_down({0, 1});
  sel.mouse_move({0, 10});
  sel.left_up();
  EXPECT_EQ(row(0), "!~~~~ restword~") << "Ctrl moves";

  select_word_at_start();
  // Shift alone, with the Ctrl of the previous drag cleared. The word goes in at column 6 and
  // pushes "rest" four cells to the right instead of overwriting it.
  window.mods = {true, false};
  sel.left_down({0, 1});
  sel.mouse_move({0, 6});
  sel.left_up();
  EXPECT_EQ(row(0), "!word wordrest~") << "Shift inserts";
}

}  // namespace
}  // namespace pelko::select
