// The key function dispatcher: what each key asks to send, the locked keyboard and the
// type-ahead queue (drained by the real record dispatcher), undo, reset, insert, the Oper and
// Macro kinds and the recorder hook.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "datastream/record_dispatcher.h"
#include "datastream/testing/dispatcher_fixture.h"
#include "datastream/testing/record_builder.h"
#include "keyboard/key_dispatcher.h"
#include "keyboard/key_functions.h"
#include "platform/testing/recording_ui.h"

namespace pelko::keyboard {
namespace {

using screen::Status;
using Log = std::vector<std::string>;

std::string hex(Bytes b) {
  std::string out;
  char buf[4];
  for (const auto c : b) {
    std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", c);
    out += buf;
  }
  return out;
}

// Every fake writes what it was asked into one log, so that a test sees the order of the calls.
struct Fakes : AidReplies, HostLink, FieldEditor, SelectionHooks, BarWindows, MacroHooks, OperHooks {
  explicit Fakes(screen::Screen& s) : screen(s) {}
  screen::Screen& screen;
  Log log;
  void note(std::string s) { log.push_back(std::move(s)); }

  void read_modified(std::uint8_t aid) override { note("RM " + hex(std::vector{aid})); }
  void aid_only(std::uint8_t aid) override {
    note("AID " + hex(std::vector{aid}) + (screen.ps.planes.character[0] == 0 ? " erased" : ""));
  }

  void send_direct(Bytes b) override { note("direct " + hex(b)); }
  void send_record_with_time(Bytes b) override { note("record " + hex(b)); }
  bool remote_echo() override { return echo; }
  void show_line_mode(Bytes b) override { note("show " + hex(b)); }
  void release() override { note("release"); }
  void reconnect(bool ask) override { note(ask ? "reconnect ask" : "reconnect"); }
  bool echo = false;

  // Types over the cell at the cursor, enough to tell screens apart.
  void type_character(std::uint8_t c) override {
    note(std::string("type ") + static_cast<char>(c));
    screen.ps.planes.character[static_cast<std::size_t>(screen.ps.cursor)] = c;
    screen.ps.cursor = screen.ps.geometry.next(screen.ps.cursor);
  }
  void edit(std::uint8_t code) override { note("edit " + hex(std::vector{code})); }

  bool mouse_drag_in_progress() override { return dragging; }
  void end_captured_selection_drag() override {}
  bool take_down_selection() override {
    const bool had = selection;
    selection = false;
    return had;
  }
  void stop_selection_flash() override {}
  void reset_paste_state() override { ++paste_resets; }
  void destroy_context_menu() override {}
  void run(std::uint8_t code, bool had) override {
    note("select " + hex(std::vector{code}) + (had ? " with selection" : ""));
  }
  bool position_from_macro() override { return false; }
  void move_cursor_to_mouse() override { note("mouse"); }
  bool find_on_every_screen() override { return false; }
  bool dragging = false;
  bool selection = false;
  int paste_resets = 0;

  void key_handled() override { ++tool_tip_notices; }
  void toggle_keypad() override { note("keypad"); }
  std::string toolbar_macro_name(std::uint8_t i) override { return "TOOL" + std::to_string(i) + "   "; }
  std::string keypad_macro_name(std::uint8_t i) override { return "PAD" + std::to_string(i); }
  int tool_tip_notices = 0;

  void play(std::string_view name) override { note("play " + std::string(name)); }
  bool recording() override { return is_recording; }
  void record_key(KeyWord k, int row, int column) override {
    recorded.push_back(std::string(catalogue_name(k)) + " " + std::to_string(row) + "," +
                       std::to_string(column));
  }
  void control(std::uint8_t code) override { note("macro " + hex(std::vector{code})); }
  std::string keyboard_macro_name(std::uint8_t i) override {
    return i == 9 ? std::string(8, ' ') : "KEYS" + std::to_string(i);
  }
  bool is_recording = false;
  Log recorded;

  void run(std::uint8_t code) override { note("oper " + hex(std::vector{code})); }
  Transfer transfer_dialog(std::uint8_t code) override {
    note("transfer " + hex(std::vector{code}));
    return transfer;
  }
  bool options_notebook() override { note("options"); return options_ok; }
  void reconfigure() override { note("reconfigure"); }
  void keyboard_editor() override { note("keyboard editor"); }
  void refresh_menu() override { note("menu"); }
  void save_screen_to_disk(std::uint8_t code) override { note("save " + hex(std::vector{code})); }
  void print_pc_file() override { note("print pc file"); }
  std::string session_file_name() override { return session_file; }
  void clear_session_file_name() override { note("clear name"); session_file.clear(); }
  void save_session() override { note("save session " + session_file); }
  void save_session_as() override { note("save as"); }
  void activate_neighbour_session(bool lower) override { note(lower ? "session -" : "session +"); }
  void locate_cursor() override { note("locate"); }
  void toggle_show_attributes() override { note("attributes"); }
  Transfer transfer = Transfer::Single;
  bool options_ok = false;
  std::string session_file = "work.ses";
};

constexpr KeyWord action(std::uint8_t c) { return KeyWord::make(KeyKind::Action, c); }
constexpr KeyWord edit_key(std::uint8_t c) { return KeyWord::make(KeyKind::Edit, c); }
constexpr KeyWord oper_key(std::uint8_t c) { return KeyWord::make(KeyKind::Oper, c); }
constexpr KeyWord char_key(char c) {
  return KeyWord::make(KeyKind::Char, static_cast<std::uint8_t>(c));
}

class KeyDispatch : public ::testing::Test {
 protected:
  KeyDispatch() {
    k.hooks() = {&f, &f, &f, &f, &f, &f, &f};
    auto c = datastream::Collaborators::nulls();
    c.keyboard = &k;
    c.replies = &host_reads;
    rd.collaborators() = c;
    s.erase_and_set_mode(screen::ScreenMode::Default);
    s.set_status(Status::Unlocked);
  }
  void press(KeyWord key, bool forced = true) { k.dispatch(key, forced); }
  // A host write that restores the keyboard.
  void restore() { rd.receive_record(datastream::testing::Record().write(0x02)); }
  void host_text(std::string_view text) {
    rd.receive_record(datastream::testing::Record().erase_write(0x02).text(text));
  }
  std::string row0(int n) const {
    std::string out;
    for (int a = 0; a < n; ++a) {
      const auto c = s.ps.planes.character[static_cast<std::size_t>(a)];
      out += c == 0 ? '.' : static_cast<char>(c);
    }
    return out;
  }
  Log take_log() { return std::exchange(f.log, {}); }

  platform::testing::RecordingUi ui;
  platform::ManualClock clock;
  screen::Screen s{ui};
  Fakes f{s};
  KeyDispatcher k{s};
  datastream::testing::FakeReplies host_reads;
  datastream::RecordDispatcher rd{s, clock};
};

TEST_F(KeyDispatch, ActionKeysIn3270Mode) {
  struct Case { KeyWord key; std::string sent; std::uint8_t aid; };
  const Case cases[] = {
      {action(0x02), "RM 7D", 0x7D},          {action(0x06), "RM F1", 0xF1},
      {action(0x0E), "RM F9", 0xF9},          {action(0x0F), "RM 7A", 0x7A},
      {action(0x11), "RM 7C", 0x7C},          {action(0x12), "RM C1", 0xC1},
      {action(0x1B), "RM 4A", 0x4A},          {action(0x1D), "RM 4C", 0x4C},
      {action(0x03), "AID 6C", 0x6C},         {action(0x04), "AID 6E", 0x6E},
      {action(0x05), "AID 6B", 0x6B},         {action(0x00), "record FF F3", 0x60},
      {action(0x1E), "direct FF F5", 0x12},
  };
  for (const Case& c : cases) {
    s.set_status(Status::Unlocked);
    s.aid = 0x12;  // SysReq leaves the register alone
    s.ps.planes.character[0] = 'S';  // only Clear erases
    press(c.key);
    EXPECT_EQ(take_log(), Log{c.sent}) << catalogue_name(c.key);
    EXPECT_EQ(s.aid, c.aid) << catalogue_name(c.key);
    EXPECT_EQ(s.status(), Status::SysLock) << catalogue_name(c.key);
  }
  s.set_status(Status::NotConnected);
  press(action(0x02));
  EXPECT_EQ(s.status(), Status::NotConnected);
  take_log();
  s.set_status(Status::Unlocked);
  press(action(0x1F));
  press(action(0xFF));
  EXPECT_EQ(take_log(), Log{}) << "codes beyond the table do nothing";
  EXPECT_EQ(s.status(), Status::Unlocked);
}

TEST_F(KeyDispatch, AttnByMethodAndInTn3270e) {
  struct Case { bool tn3270e; int method; std::string sent; std::uint8_t aid; };
  for (const Case& c : {Case{false, 0, "record FF F3", 0x60}, Case{false, 1, "record FF F3", 0x6E},
                        Case{false, 2, "direct FF F4", 0x60}, Case{false, 7, "record FF F3", 0x60},
                        Case{true, 0, "direct FF F4", 0x60}, Case{true, 1, "direct FF F4", 0x60},
                        Case{true, 2, "direct FF F4", 0x60}}) {
    s.modes.tn3270e = c.tn3270e;
    k.options.attention_method = c.method;
    press(action(0x00));
    EXPECT_EQ(take_log(), Log{c.sent}) << c.tn3270e << " method " << c.method;
    EXPECT_EQ(s.aid, c.aid) << c.tn3270e << " method " << c.method;
    EXPECT_EQ(s.status(), Status::SysLock);
  }
  k.options.attention_reset = true;
  press(action(0x00));
  EXPECT_EQ(s.status(), Status::Unlocked);
  s.set_status(Status::NotConnected);
  press(action(0x00));
  EXPECT_EQ(s.status(), Status::NotConnected);
}

TEST_F(KeyDispatch, AttnMethodOneMakesTheHostsReadModifiedAnswerAsPa2) {
  s.modes.tn3270e = false;
  k.options.attention_method = 1;
  press(action(0x00));
  EXPECT_EQ(s.aid, 0x6E);
  rd.receive_record(std::vector<std::uint8_t>{0xF6});  // Read Modified
  EXPECT_EQ(host_reads.sent, std::vector<std::string>{"short"});
}

TEST_F(KeyDispatch, ClearErasesFirstAndKeepsTheAlternateSize) {
  s.options.model = screen::TerminalModel::Mod4;
  rd.receive_record(datastream::testing::Record(43 * 80).erase_write_alternate(0x02).text("X"));
  ASSERT_EQ(s.ps.geometry, (screen::Geometry{43, 80}));
  ASSERT_EQ(row0(1), "X");
  press(action(0x01));
  EXPECT_EQ(take_log(), Log{"AID 6D erased"});
  EXPECT_EQ(s.ps.geometry, (screen::Geometry{43, 80}));
  EXPECT_EQ(s.ps.mode, screen::ScreenMode::Alternate);
  EXPECT_EQ(s.aid, 0x6D);
}

TEST_F(KeyDispatch, LineMode) {
  s.modes.line_mode = true;
  press(action(0x02));
  press(char_key('a'));
  EXPECT_EQ(take_log(), (Log{"direct 0D 0A", "show 0D 0A", "direct 61", "show 61"}));
  f.echo = true;
  press(action(0x02));
  press(char_key('a'));
  press(action(0x00));
  press(edit_key(0x00));
  EXPECT_EQ(take_log(), (Log{"direct 0D 0A", "direct 61", "direct 08", "direct 08"}));
  press(action(0x08));  // PF3
  press(action(0x01));  // Clear
  press(edit_key(0x1D));  // Tab
  EXPECT_EQ(take_log(), Log{}) << "other Action and Edit functions do nothing";
  EXPECT_EQ(s.status(), Status::Unlocked);
  press(oper_key(0x03));
  press(oper_key(0x01));  // no transfers in line mode
  press(KeyWord::make(KeyKind::Macro, 1));
  EXPECT_EQ(take_log(), (Log{"oper 03", "play KEYS1.mac"}));
}

TEST_F(KeyDispatch, LockedKeyboardQueuesOrDropsUnforcedKeys) {
  s.set_status(Status::SysLock);
  press(action(0x06), false);
  press(edit_key(0x1D), false);
  EXPECT_EQ(take_log(), Log{}) << "TYPEAHEAD off: dropped";
  EXPECT_TRUE(k.type_ahead().empty());

  k.options.type_ahead = true;
  press(action(0x06), false);
  press(edit_key(0x1D), false);
  EXPECT_EQ(k.type_ahead().size(), 2u);
  EXPECT_EQ(take_log(), Log{});

  press(KeyWord::make(KeyKind::Edit, 0x1D, true), false);  // immediate
  press(edit_key(0x1E), true);                             // forced
  press(char_key('z'), false);                             // not Action or Edit
  press(oper_key(0x03), false);
  EXPECT_EQ(take_log(), (Log{"edit 1D", "edit 1E", "type z", "oper 03"}));
  EXPECT_EQ(k.type_ahead().size(), 2u);

  s.set_status(Status::NotConnected);
  press(edit_key(0x1D), false);
  EXPECT_EQ(take_log(), Log{"edit 1D"});
}

TEST_F(KeyDispatch, TypeAheadRunsOneActionKeyPerKeyboardRestore) {
  k.options.type_ahead = true;
  press(action(0x06), false);  // PF1 from the toolbar while unlocked: runs at once
  EXPECT_EQ(s.status(), Status::SysLock);
  press(action(0x07), false);    // PF2
  press(edit_key(0x1D), false);  // Tab
  press(action(0x08), false);    // PF3
  press(action(0x09), false);    // PF4
  EXPECT_EQ(take_log(), Log{"RM F1"});
  EXPECT_EQ(k.type_ahead().size(), 4u);

  restore();
  EXPECT_EQ(take_log(), Log{"RM F2"});
  EXPECT_EQ(s.status(), Status::SysLock);
  restore();
  EXPECT_EQ(take_log(), (Log{"edit 1D", "RM F3"}));
  restore();
  EXPECT_EQ(take_log(), Log{"RM F4"});
  restore();
  EXPECT_EQ(take_log(), Log{});
  EXPECT_EQ(s.status(), Status::Unlocked);
}

TEST_F(KeyDispatch, TheQueueHoldsAtMost1023Keys) {
  k.options.type_ahead = true;
  s.set_status(Status::SysLock);
  for (int i = 0; i < 1024; ++i) press(edit_key(static_cast<std::uint8_t>(i % 64)), false);
  EXPECT_EQ(k.type_ahead().size(), 1023u);
  EXPECT_TRUE(k.type_ahead().full());
  EXPECT_FALSE(k.queue_key(edit_key(0)));
  for (int i = 0; i < 1023; ++i) {
    const auto key = k.take_type_ahead();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->code, i % 64) << "oldest first";
  }
  EXPECT_FALSE(k.take_type_ahead());
  // After the indexes have gone round the ring it still fills to exactly 1023.
  for (int i = 0; i < 1023; ++i) ASSERT_TRUE(k.queue_key(edit_key(1)));
  EXPECT_FALSE(k.queue_key(edit_key(1)));
  k.clear_type_ahead();
  EXPECT_TRUE(k.type_ahead().empty());
}

TEST_F(KeyDispatch, UndoSwapsWithTheSnapshotTakenAtRestore) {
  host_text("HOST");
  s.ps.cursor = 0;
  press(char_key('x'));
  ASSERT_EQ(row0(4), "xOST");
  press(edit_key(0x24));
  EXPECT_EQ(row0(4), "HOST");
  EXPECT_EQ(s.ps.cursor, 0);
  press(edit_key(0x24));
  EXPECT_EQ(row0(4), "xOST") << "Undo, Undo shows the typed screen again";
  EXPECT_EQ(s.ps.cursor, 1);
  press(edit_key(0x24));
  EXPECT_EQ(row0(4), "HOST");
  press(edit_key(0x15));  // Reset keeps the undo state
  press(edit_key(0x24));
  EXPECT_EQ(row0(4), "xOST");
  press(edit_key(0x24));
  s.ps.cursor = 1;
  press(char_key('y'));  // the snapshot with y becomes the live screen
  EXPECT_EQ(row0(4), "HyST");
  press(edit_key(0x24));
  EXPECT_EQ(row0(4), "HOST") << "the snapshot once more";
  press(edit_key(0x24));
  EXPECT_EQ(row0(4), "HyST");
}

TEST_F(KeyDispatch, UndoWithNothingPutAsideKeepsTheScreen) {
  s.ps.planes.character[0] = 'Q';
  s.ps.undo.available = false;
  press(edit_key(0x24));
  EXPECT_EQ(row0(1), "Q");
}

TEST_F(KeyDispatch, Reset) {
  s.insert_mode = true;
  s.set_status(Status::SysLock);
  k.options.type_ahead = true;
  k.queue_key(action(0x02));
  press(edit_key(0x15));
  EXPECT_EQ(s.status(), Status::Unlocked);
  EXPECT_FALSE(s.insert_mode);
  EXPECT_EQ(k.type_ahead().size(), 1u) << "Reset leaves the queue";

  s.set_status(Status::Locked);  // a screen print runs
  k.options.no_reset_clock = true;
  s.insert_mode = true;
  press(edit_key(0x15));
  EXPECT_EQ(s.status(), Status::Locked);
  EXPECT_TRUE(s.insert_mode);
  k.options.no_reset_clock = false;
  press(edit_key(0x15));
  EXPECT_EQ(s.status(), Status::Unlocked);

  s.set_status(Status::NotConnected);
  press(edit_key(0x15));
  EXPECT_EQ(s.status(), Status::NotConnected);
}

TEST_F(KeyDispatch, InsertModeSwitches) {
  press(edit_key(0x0F));
  press(edit_key(0x0F));
  EXPECT_TRUE(s.insert_mode) << "without TOGGLEINSERTKEY the key only switches it on";
  k.options.toggle_insert_key = true;
  press(edit_key(0x0F));
  EXPECT_FALSE(s.insert_mode);
  press(edit_key(0x0F));
  EXPECT_TRUE(s.insert_mode);
  press(action(0x02));
  EXPECT_TRUE(s.insert_mode);
  k.options.reset_insert_on_action_key = true;
  s.set_status(Status::Unlocked);
  press(action(0x02));
  EXPECT_FALSE(s.insert_mode);
}

TEST_F(KeyDispatch, ShiftWordsNoFunctionAndUnusedKindsDoNothing) {
  s.ps.undo.available = false;
  const int resets = f.paste_resets;
  for (const KeyWord key : {KeyWord{0x1E, 1}, KeyWord{0x1F, 2}, edit_key(0x13), KeyWord{0x0A, 0x02},
                            KeyWord{0x1C, 0x02}}) {
    press(key);
  }
  EXPECT_EQ(take_log(), Log{});
  EXPECT_FALSE(s.ps.undo.available);
  EXPECT_EQ(f.paste_resets, resets);
  EXPECT_EQ(f.tool_tip_notices, 5) << "the tool tips still come down";
  f.dragging = true;
  press(edit_key(0x1D));
  EXPECT_EQ(f.tool_tip_notices, 5) << "not during a mouse drag";
}

TEST_F(KeyDispatch, PasteStateAndEditRouting) {
  press(edit_key(0x29));
  press(edit_key(0x2C));
  EXPECT_EQ(f.paste_resets, 1) << "Paste keeps it, PasteContinue does not";
  take_log();
  f.selection = true;
  press(edit_key(0x05));
  press(edit_key(0x05));
  f.selection = true;
  press(edit_key(0x30));  // SelectUp extends the selection, so it stays
  press(edit_key(0x03));
  press(edit_key(0x1D));
  press(edit_key(0x02));
  press(edit_key(0x26));
  press(edit_key(0x1C));
  press(edit_key(0x40));
  EXPECT_EQ(take_log(), (Log{"select 05 with selection", "edit 05", "select 30",
                             "select 03 with selection", "edit 1D"}));
}

TEST_F(KeyDispatch, ScreenCaptureSavesAtOnceAndOnEveryRestore) {
  press(oper_key(0x00));
  EXPECT_TRUE(k.screen_capture());
  EXPECT_EQ(take_log(), Log{"save 14"});
  restore();
  EXPECT_EQ(take_log(), Log{"save 15"});
  press(oper_key(0x00));
  EXPECT_FALSE(k.screen_capture());
  restore();
  EXPECT_EQ(take_log(), Log{});
}

TEST_F(KeyDispatch, MoveCursorToMouseEnterPressesEnterUnrecorded) {
  f.is_recording = true;
  s.ps.cursor = 81;
  press(oper_key(0x0E));
  EXPECT_EQ(take_log(), (Log{"mouse", "RM 7D"}));
  EXPECT_EQ(f.recorded, Log{"MoveCursorToMouseEnter 2,2"});
}

TEST_F(KeyDispatch, RecorderHook) {
  f.is_recording = true;
  s.ps.cursor = 165;  // row 3, column 6 counted from 1
  press(edit_key(0x1D));
  press(edit_key(0x1B));  // SelectWord
  press(char_key('q'));
  press(oper_key(0x25));  // MacroRecord is not recorded
  press(oper_key(0x28));
  EXPECT_EQ(f.recorded, (Log{"Tab 0,0", "SelectWord 3,6", " 0,0"}));
  f.is_recording = false;
  press(edit_key(0x1D));
  EXPECT_EQ(f.recorded.size(), 3u);
}

TEST_F(KeyDispatch, OperFunctions) {
  struct Case { std::uint8_t code; Log expected; };
  f.options_ok = true;
  f.transfer = OperHooks::Transfer::Multiple;
  k.options.startup_macro = "(none)";
  const Case cases[] = {
      {0x01, {"transfer 01", "play pko$xfer.mac"}},
      {0x02, {"options", "reconfigure"}},
      {0x03, {"oper 03"}},
      {0x06, {}},
      {0x13, {}},
      {0x39, {}},
      {0x0D, {"mouse"}},
      {0x11, {"oper 11"}},
      {0x15, {"save 15"}},
      {0x16, {"save as"}},
      {0x17, {"attributes"}},
      {0x18, {}},
      {0x1A, {"keyboard editor", "menu"}},
      {0x1C, {"save session work.ses", "reconnect"}},
      {0x21, {"session -"}},
      {0x22, {"session +"}},
      {0x23, {"locate"}},
      {0x26, {"macro 26"}},
      {0x31, {"keypad"}},
      {0x32, {"print pc file"}},
  };
  for (const Case& c : cases) {
    press(oper_key(c.code));
    EXPECT_EQ(take_log(), c.expected) << std::hex << int(c.code);
  }
  k.options.startup_macro = "LOGON";
  press(oper_key(0x18));
  EXPECT_EQ(take_log(), Log{"play LOGON"});
  f.transfer = OperHooks::Transfer::Single;
  press(oper_key(0x19));
  EXPECT_EQ(take_log(), Log{"transfer 19"});
}

TEST_F(KeyDispatch, PrintingKeepsTheSelectionOtherOpersTakeItDown) {
  f.selection = true;
  press(oper_key(0x11));
  EXPECT_TRUE(f.selection);
  press(oper_key(0x03));
  EXPECT_FALSE(f.selection);
}

TEST_F(KeyDispatch, ReconnectAndDisconnect) {
  s.options.model = screen::TerminalModel::Mod3;
  s.erase_and_set_mode(screen::ScreenMode::Alternate);
  s.set_status(Status::Connecting);
  f.session_file = "$temp.ses";
  press(oper_key(0x24));
  EXPECT_EQ(take_log(), (Log{"release", "clear name", "save session ", "reconnect ask"}));
  EXPECT_EQ(s.status(), Status::NotConnected);
  EXPECT_EQ(s.ps.geometry, (screen::Geometry{24, 80}));

  s.erase_and_set_mode(screen::ScreenMode::Alternate);
  s.set_status(Status::Unlocked);
  s.ps.planes.character[0] = 'A';
  press(oper_key(0x2C));
  EXPECT_EQ(take_log(), Log{"release"});
  EXPECT_EQ(s.status(), Status::NotConnected);
  EXPECT_EQ(s.ps.geometry, (screen::Geometry{24, 80}));
  EXPECT_EQ(row0(1), ".");
}

TEST_F(KeyDispatch, MacroWordsTakeTheirNameFromTheSourceTable) {
  const KeyWord m3 = KeyWord::make(KeyKind::Macro, 3);
  k.set_toolbar_source();
  press(m3);
  k.set_keypad_source();
  press(m3);
  press(m3);  // both flags were cleared by the last Macro key
  k.set_keypad_source();
  press(edit_key(0x1D));  // a non-Macro key clears them too
  press(m3);
  press(KeyWord::make(KeyKind::Macro, 9));  // a blank name plays nothing
  EXPECT_EQ(take_log(), (Log{"play TOOL3.mac", "play PAD3.mac", "play KEYS3.mac", "edit 1D",
                             "play KEYS3.mac"}));
}

}  // namespace
}  // namespace pelko::keyboard
