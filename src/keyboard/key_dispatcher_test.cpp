// The key function dispatcher: what each key asks to send, the locked keyboard and the
// type-ahead queue (drained by the real record dispatcher, reached through the session's
// adapter), undo, reset, insert, the Oper and Macro kinds and the recorder hook.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/keyboard_adapters.h"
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

// Formats bytes as two-digit hex parted by blanks: FF and F3 give "FF F3". The first byte takes
// the pattern without the leading blank, because out is still empty then.
std::string hex(Bytes b) {
  std::string out;
  // Room for the longest piece: a blank, two digits and the terminating NUL.
  char buf[4];
  for (const auto c : b) {
    std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", c);
    out += buf;
  }
  return out;
}

// Functions go into the log by name.
template <typename Function>
std::string name(Function function) {
  return std::string(catalogue_name(KeyWord::make(function)));
}
// Takes the raw code because the hooks receive it that way. An unassigned code gives an empty
// name.
std::string oper_name(std::uint8_t code) {
  return std::string(catalogue_name(KeyWord::make(KeyKind::Oper, code)));
}

// Every fake writes what it was asked into one log, so that a test sees the order of the calls.
struct Fakes : AidReplies, HostLink, FieldEditor, SelectionHooks, BarWindows, MacroHooks, OperHooks {
  explicit Fakes(screen::Screen& s) : screen(s) {}
  // The fixture's own screen, shared with the dispatcher under test, so a fake can look at its
  // state at the moment of a call.
  screen::Screen& screen;
  Log log;
  void note(std::string s) { log.push_back(std::move(s)); }

  void read_modified(std::uint8_t aid) override { note("RM " + hex(std::vector{aid})); }
  // The cell is looked at while the call runs, so " erased" in the log proves that the screen was
  // emptied before the AID was asked for, not after.
  void aid_only(std::uint8_t aid) override {
    note("AID " + hex(std::vector{aid}) + (screen.ps.planes.character[0] == 0 ? " erased" : ""));
  }

  void send_direct(Bytes b) override { note("direct " + hex(b)); }
  void send_record_with_time(Bytes b) override { note("record " + hex(b)); }
  // Answers from a flag that a test sets. Line mode asks it to decide whether typed bytes are also
  // shown locally.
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
  void edit(Edit function) override { note("edit " + name(function)); }

  bool mouse_drag_in_progress() override { return dragging; }
  void end_captured_selection_drag() override {}
  // Reports whether a selection was there and removes it, so a second call in a row answers false
  // until a test sets the flag again.
  bool take_down_selection() override {
    const bool had = selection;
    selection = false;
    return had;
  }
  void stop_selection_flash() override {}
  void reset_paste_state() override { ++paste_resets; }
  void destroy_context_menu() override {}
  // The suffix shows what take_down_selection answered for this key, which lets a test tell a
  // selection that was taken down from one left in place.
  void run(Edit function, bool had) override {
    note("select " + name(function) + (had ? " with selection" : ""));
  }
  bool position_from_macro() override { return false; }
  void move_cursor_to_mouse() override { note("mouse"); }
  bool find_on_every_screen() override { return false; }
  bool dragging = false;
  bool selection = false;
  int paste_resets = 0;

  void key_handled() override { ++tool_tip_notices; }
  void toggle_keypad() override { note("keypad"); }
  // Padded with blanks to eight characters, as in "TOOL3   ", so the expected "play TOOL3.mac"
  // also shows that the blanks are dropped before the extension is added.
  std::string toolbar_macro_name(std::uint8_t i) override { return "TOOL" + std::to_string(i) + "   "; }
  std::string keypad_macro_name(std::uint8_t i) override { return "PAD" + std::to_string(i); }
  int tool_tip_notices = 0;

  void play(std::string_view name) override { note("play " + std::string(name)); }
  bool recording() override { return is_recording; }
  // Goes into its own list, so recording leaves the call log untouched. A word without a catalogue
  // name, such as a Char key, leaves an entry that begins with the blank.
  void record_key(KeyWord k, int row, int column) override {
    recorded.push_back(std::string(catalogue_name(k)) + " " + std::to_string(row) + "," +
                       std::to_string(column));
  }
  void control(Oper function) override { note("macro " + name(function)); }
  // Each source gives another prefix (TOOL, PAD, KEYS), so the played name tells which one was
  // asked. Number 9 is the all-blank name of an empty macro slot.
  std::string keyboard_macro_name(std::uint8_t i) override {
    return i == 9 ? std::string(8, ' ') : "KEYS" + std::to_string(i);
  }
  bool is_recording = false;
  Log recorded;

  void run(std::uint8_t code) override { note("oper " + oper_name(code)); }
  // The answer decides what follows: after Multiple the dispatcher goes on to play a macro, after
  // Single it does nothing more.
  Transfer transfer_dialog(std::uint8_t code) override {
    note("transfer " + oper_name(code));
    return transfer;
  }
  // The answer gates the next step: reconfigure is expected only where options_ok is set.
  bool options_notebook() override { note("options"); return options_ok; }
  void reconfigure() override { note("reconfigure"); }
  void keyboard_editor() override { note("keyboard editor"); }
  void refresh_menu() override { note("menu"); }
  void save_screen_to_disk(std::uint8_t code) override { note("save " + oper_name(code)); }
  void print_pc_file() override { note("print pc file"); }
  std::string session_file_name() override { return session_file; }
  // The name is really emptied, so a save that comes later logs "save session " with nothing
  // behind it. That makes the order of the two calls visible.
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

template <typename Function>
constexpr KeyWord key(Function function) {
  // The enum type of the function selects the kind, so Edit::Tab and an Oper function with the
  // same number give different words.
  return KeyWord::make(function);
}
// A code of the kind whatever it stands for: beyond the table, not assigned, or any.
constexpr KeyWord action_code(std::size_t c) {
  return KeyWord::make(KeyKind::Action, static_cast<std::uint8_t>(c));
}
constexpr KeyWord edit_code(std::size_t c) {
  return KeyWord::make(KeyKind::Edit, static_cast<std::uint8_t>(c));
}
constexpr KeyWord oper_code(std::size_t c) {
  return KeyWord::make(KeyKind::Oper, static_cast<std::uint8_t>(c));
}
constexpr KeyWord char_key(char c) {
  return KeyWord::make(KeyKind::Char, static_cast<std::uint8_t>(c));
}

// Joins a real key dispatcher and a real record dispatcher over one screen. Keys go in through
// press and host records through restore or host_text; a keyboard restore travels from rd through
// keyboard_link back into k, which is how the queue drains. What k asks for lands in the log of f,
// while the answers to host reads land in host_reads.
class KeyDispatch : public ::testing::Test {
 protected:
  KeyDispatch() {
    // One object fills all seven places, so the calls of different interfaces share one log and
    // their order can be compared.
    k.hooks() = {&f, &f, &f, &f, &f, &f, &f};
    // Starts from the do-nothing set and replaces just the two partners these tests look at.
    auto c = datastream::Collaborators::nulls();
    c.keyboard = &keyboard_link;
    c.replies = &host_reads;
    rd.collaborators() = c;
    // Tests begin with an empty screen of the default size and an unlocked keyboard.
    s.erase_and_set_mode(screen::ScreenMode::Default);
    s.set_status(Status::Unlocked);
  }
  // Keys are forced unless a test says otherwise, so they run even while the keyboard is locked.
  // Tests of the lock and the queue pass false.
  void press(KeyWord key, bool forced = true) { k.dispatch(key, forced); }
  // A host write that restores the keyboard.
  void restore() { rd.receive_record(datastream::testing::Record().write(0x02)); }
  // Carries the same 0x02 as restore, so it also restores the keyboard, and the snapshot for Undo
  // then holds the new text.
  void host_text(std::string_view text) {
    rd.receive_record(datastream::testing::Record().erase_write(0x02).text(text));
  }
  // The first n cells as text. A zero cell shows as a dot, which tells an erased cell from a typed
  // blank.
  std::string row0(int n) const {
    std::string out;
    for (int a = 0; a < n; ++a) {
      const auto c = s.ps.planes.character[static_cast<std::size_t>(a)];
      out += c == 0 ? '.' : static_cast<char>(c);
    }
    return out;
  }
  // Empties the log as it returns it, so each expectation covers just the calls made since the
  // previous one.
  Log take_log() { return std::exchange(f.log, {}); }

  // Members are constructed in this order and several take a reference to an earlier one: s needs
  // ui, f and k need s, keyboard_link needs k, and rd needs s and clock. Moving one above what it
  // refers to would hand out an object that does not exist yet.
  platform::testing::RecordingUi ui;
  platform::ManualClock clock;
  screen::Screen s{ui};
  Fakes f{s};
  KeyDispatcher k{s};
  app::KeyboardLink keyboard_link{k};
  datastream::testing::FakeReplies host_reads;
  datastream::RecordDispatcher rd{s, clock};
};

// For each key three things must agree: what is asked of the host side, the AID left in the
// register and the lock. Most keys ask for a read, the PA keys send the AID alone, and Attn and
// SysReq send raw bytes.
TEST_F(KeyDispatch, ActionKeysIn3270Mode) {
  struct Case { KeyWord key; std::string sent; std::uint8_t aid; };
  const Case cases[] = {
      {key(Action::Enter), "RM 7D", 0x7D},  {key(Action::PF1), "RM F1", 0xF1},
      {key(Action::PF9), "RM F9", 0xF9},    {key(Action::PF10), "RM 7A", 0x7A},
      {key(Action::PF12), "RM 7C", 0x7C},   {key(Action::PF13), "RM C1", 0xC1},
      {key(Action::PF22), "RM 4A", 0x4A},   {key(Action::PF24), "RM 4C", 0x4C},
      {key(Action::PA1), "AID 6C", 0x6C},   {key(Action::PA2), "AID 6E", 0x6E},
      {key(Action::PA3), "AID 6B", 0x6B},   {key(Action::Attn), "record FF F3", 0x60},
      {key(Action::SysReq), "direct FF F5", 0x12},
  };
  for (const Case& c : cases) {
    // The previous key left SysLock. Without this line that leftover would satisfy the status
    // check below, whatever the present key did.
    s.set_status(Status::Unlocked);
    // The expected AID 0x12 belongs to SysReq alone, so any other key that failed to store its AID
    // would show up.
    s.aid = 0x12;  // SysReq leaves the register alone
    // A filled cell keeps aid_only from logging " erased", so a PA key that wiped the screen would
    // fail the log comparison.
    s.ps.planes.character[0] = 'S';  // only Clear erases
    press(c.key);
    EXPECT_EQ(take_log(), Log{c.sent}) << catalogue_name(c.key);
    EXPECT_EQ(s.aid, c.aid) << catalogue_name(c.key);
    EXPECT_EQ(s.status(), Status::SysLock) << catalogue_name(c.key);
  }
  // Locking must not hide that the session is down. What Enter asked for here is thrown away
  // unchecked, since the status is the point.
  s.set_status(Status::NotConnected);
  press(key(Action::Enter));
  EXPECT_EQ(s.status(), Status::NotConnected);
  take_log();
  s.set_status(Status::Unlocked);
  // kActionCodes is the first code past the end of the table and 0xFF the largest a word can hold.
  press(action_code(kActionCodes));
  press(action_code(0xFF));
  EXPECT_EQ(take_log(), Log{}) << "codes beyond the table do nothing";
  EXPECT_EQ(s.status(), Status::Unlocked);
}

// Outside TN3270E the method picks the bytes and the AID: 1 changes the AID to 0x6E, 2 sends
// directly, and an unknown value such as 7 behaves like 0. In TN3270E the method has no say.
TEST_F(KeyDispatch, AttnByMethodAndInTn3270e) {
  struct Case { bool tn3270e; int method; std::string sent; std::uint8_t aid; };
  for (const Case& c : {Case{false, 0, "record FF F3", 0x60}, Case{false, 1, "record FF F3", 0x6E},
                        Case{false, 2, "direct FF F4", 0x60}, Case{false, 7, "record FF F3", 0x60},
                        Case{true, 0, "direct FF F4", 0x60}, Case{true, 1, "direct FF F4", 0x60},
                        Case{true, 2, "direct FF F4", 0x60}}) {
    s.modes.tn3270e = c.tn3270e;
    k.options.attention_method = c.method;
    press(key(Action::Attn));
    EXPECT_EQ(take_log(), Log{c.sent}) << c.tn3270e << " method " << c.method;
    EXPECT_EQ(s.aid, c.aid) << c.tn3270e << " method " << c.method;
    EXPECT_EQ(s.status(), Status::SysLock);
  }
  // With this option Attn ends unlocked instead of in SysLock. The key gets through the lock left
  // by the loop because press forces it.
  k.options.attention_reset = true;
  press(key(Action::Attn));
  EXPECT_EQ(s.status(), Status::Unlocked);
  // attention_reset is still on, yet it must not turn a session that is not connected into an
  // unlocked one.
  s.set_status(Status::NotConnected);
  press(key(Action::Attn));
  EXPECT_EQ(s.status(), Status::NotConnected);
}

// The two dispatchers meet in the AID register of the shared screen: k stores 0x6E there, and rd
// reads it when the host later asks. The answer is caught by host_reads, not by the log of f.
TEST_F(KeyDispatch, AttnMethodOneMakesTheHostsReadModifiedAnswerAsPa2) {
  s.modes.tn3270e = false;
  k.options.attention_method = 1;
  press(key(Action::Attn));
  EXPECT_EQ(s.aid, 0x6E);
  rd.receive_record(std::vector<std::uint8_t>{0xF6});  // Read Modified
  EXPECT_EQ(host_reads.sent, std::vector<std::string>{"short"});
}

TEST_F(KeyDispatch, ClearErasesFirstAndKeepsTheAlternateSize) {
  s.options.model = screen::TerminalModel::Mod4;
  // The X fills cell 0 on the large screen. Without it the cell would already be zero and the "
  // erased" mark below would prove nothing.
  rd.receive_record(datastream::testing::Record(43 * 80).erase_write_alternate(0x02).text("X"));
  ASSERT_EQ(s.ps.geometry, (screen::Geometry{43, 80}));
  ASSERT_EQ(row0(1), "X");
  press(key(Action::Clear));
  EXPECT_EQ(take_log(), Log{"AID 6D erased"});
  EXPECT_EQ(s.ps.geometry, (screen::Geometry{43, 80}));
  EXPECT_EQ(s.ps.mode, screen::ScreenMode::Alternate);
  EXPECT_EQ(s.aid, 0x6D);
}

// In line mode keys become plain bytes: Enter sends 0D 0A, a character its own code (a is 61),
// Attn and Backspace 08. Without remote echo the bytes are shown locally as well, right after they
// are sent; with it they are only sent.
TEST_F(KeyDispatch, LineMode) {
  s.modes.line_mode = true;
  press(key(Action::Enter));
  press(char_key('a'));
  EXPECT_EQ(take_log(), (Log{"direct 0D 0A", "show 0D 0A", "direct 61", "show 61"}));
  f.echo = true;
  press(key(Action::Enter));
  press(char_key('a'));
  press(key(Action::Attn));
  press(key(Edit::Backspace));
  EXPECT_EQ(take_log(), (Log{"direct 0D 0A", "direct 61", "direct 08", "direct 08"}));
  press(key(Action::PF3));
  press(key(Action::Clear));
  press(key(Edit::Tab));
  EXPECT_EQ(take_log(), Log{}) << "other Action and Edit functions do nothing";
  // Enter and Attn have been pressed by now and the keyboard is still unlocked, whereas in 3270
  // mode they leave SysLock.
  EXPECT_EQ(s.status(), Status::Unlocked);
  // Oper and Macro words keep working in line mode. ReceiveFromHost is the exception here and
  // leaves no entry in the log.
  press(key(Oper::Exit));
  press(key(Oper::ReceiveFromHost));  // no transfers in line mode
  press(KeyWord::make(KeyKind::Macro, 1));
  EXPECT_EQ(take_log(), (Log{"oper Exit", "play KEYS1.mac"}));
}

// An unforced Action or Edit key that meets SysLock is dropped, or queued if type_ahead is on. A
// forced key, a key with the immediate flag and the other kinds pass the lock and run at once.
TEST_F(KeyDispatch, LockedKeyboardQueuesOrDropsUnforcedKeys) {
  s.set_status(Status::SysLock);
  press(key(Action::PF1), false);
  press(key(Edit::Tab), false);
  EXPECT_EQ(take_log(), Log{}) << "TYPEAHEAD off: dropped";
  EXPECT_TRUE(k.type_ahead().empty());

  k.options.type_ahead = true;
  press(key(Action::PF1), false);
  press(key(Edit::Tab), false);
  EXPECT_EQ(k.type_ahead().size(), 2u);
  EXPECT_EQ(take_log(), Log{});

  press(KeyWord::make(Edit::Tab, true), false);  // immediate
  press(key(Edit::Up), true);                    // forced
  press(char_key('z'), false);                   // not Action or Edit
  press(key(Oper::Exit), false);
  EXPECT_EQ(take_log(), (Log{"edit Tab", "edit Up", "type z", "oper Exit"}));
  // Still the two keys from before: the four that ran were not queued as well, and they did not
  // start the queue either.
  EXPECT_EQ(k.type_ahead().size(), 2u);

  // Waiting makes sense only under a lock that the host will lift. With no connection the unforced
  // Tab runs at once, although type_ahead is on.
  s.set_status(Status::NotConnected);
  press(key(Edit::Tab), false);
  EXPECT_EQ(take_log(), Log{"edit Tab"});
}

// Draining goes on until a key locks the keyboard again. Edit keys do not lock, so they run along
// with the next Action key; an Action key ends the round.
TEST_F(KeyDispatch, TypeAheadRunsOneActionKeyPerKeyboardRestore) {
  k.options.type_ahead = true;
  press(key(Action::PF1), false);  // PF1 from the toolbar while unlocked: runs at once
  EXPECT_EQ(s.status(), Status::SysLock);
  // PF1 has locked the keyboard, so these four wait in the order they were pressed.
  press(key(Action::PF2), false);
  press(key(Edit::Tab), false);
  press(key(Action::PF3), false);
  press(key(Action::PF4), false);
  EXPECT_EQ(take_log(), Log{"RM F1"});
  EXPECT_EQ(k.type_ahead().size(), 4u);

  restore();
  EXPECT_EQ(take_log(), Log{"RM F2"});
  EXPECT_EQ(s.status(), Status::SysLock);
  // Tab leaves the keyboard unlocked and the drain continues; PF3 locks it and PF4 has to wait for
  // the next restore.
  restore();
  EXPECT_EQ(take_log(), (Log{"edit Tab", "RM F3"}));
  restore();
  EXPECT_EQ(take_log(), Log{"RM F4"});
  // With the queue empty nothing locks again, so this restore is the one that leaves the keyboard
  // usable.
  restore();
  EXPECT_EQ(take_log(), Log{});
  EXPECT_EQ(s.status(), Status::Unlocked);
}

TEST_F(KeyDispatch, TheQueueHoldsAtMost1023Keys) {
  k.options.type_ahead = true;
  s.set_status(Status::SysLock);
  // One key more than fits; the last is dropped. The codes cycle through the Edit table, which
  // lets the order be checked on the way out.
  for (int i = 0; i < 1024; ++i) press(edit_code(static_cast<std::size_t>(i) % kEditCodes), false);
  EXPECT_EQ(k.type_ahead().size(), 1023u);
  EXPECT_TRUE(k.type_ahead().full());
  // A full queue refuses the key and says so by returning false, leaving the queued keys alone.
  EXPECT_FALSE(k.queue_key(edit_code(0)));
  for (int i = 0; i < 1023; ++i) {
    const auto key = k.take_type_ahead();
    ASSERT_TRUE(key);
    // The key at position 70, for example, must have code 70 % 64 = 6.
    EXPECT_EQ(key->code, static_cast<std::size_t>(i) % kEditCodes) << "oldest first";
  }
  // An empty queue answers with an empty optional, so a caller must test the result before using
  // it.
  EXPECT_FALSE(k.take_type_ahead());
  // After the indexes have gone round the ring it still fills to exactly 1023.
  for (int i = 0; i < 1023; ++i) ASSERT_TRUE(k.queue_key(edit_code(1)));
  EXPECT_FALSE(k.queue_key(edit_code(1)));
  k.clear_type_ahead();
  EXPECT_TRUE(k.type_ahead().empty());
}

// Undo exchanges the live screen, cursor included, with the one put aside, so pressing it twice
// returns to the start. Typing on the restored snapshot changes what is put aside, which the last
// part follows step by step.
TEST_F(KeyDispatch, UndoSwapsWithTheSnapshotTakenAtRestore) {
  host_text("HOST");
  // Puts the cursor on the H, so that the typed x replaces it.
  s.ps.cursor = 0;
  press(char_key('x'));
  ASSERT_EQ(row0(4), "xOST");
  press(key(Edit::Undo));
  EXPECT_EQ(row0(4), "HOST");
  EXPECT_EQ(s.ps.cursor, 0);
  press(key(Edit::Undo));
  EXPECT_EQ(row0(4), "xOST") << "Undo, Undo shows the typed screen again";
  EXPECT_EQ(s.ps.cursor, 1);
  press(key(Edit::Undo));
  EXPECT_EQ(row0(4), "HOST");
  // After this Reset the x screen must still be waiting, and the next Undo brings it back.
  press(key(Edit::Reset));  // Reset keeps the undo state
  press(key(Edit::Undo));
  EXPECT_EQ(row0(4), "xOST");
  press(key(Edit::Undo));
  s.ps.cursor = 1;
  press(char_key('y'));  // the snapshot with y becomes the live screen
  EXPECT_EQ(row0(4), "HyST");
  // A plain exchange would show xOST here. HOST appears instead, because typing y on the restored
  // snapshot gave up the older typed screen and kept the snapshot as the one to return to.
  press(key(Edit::Undo));
  EXPECT_EQ(row0(4), "HOST") << "the snapshot once more";
  press(key(Edit::Undo));
  EXPECT_EQ(row0(4), "HyST");
}

// With nothing available to exchange, the key must leave the Q alone rather than bring in an
// unfilled screen.
TEST_F(KeyDispatch, UndoWithNothingPutAsideKeepsTheScreen) {
  s.ps.planes.character[0] = 'Q';
  s.ps.undo.available = false;
  press(key(Edit::Undo));
  EXPECT_EQ(row0(1), "Q");
}

TEST_F(KeyDispatch, Reset) {
  s.insert_mode = true;
  s.set_status(Status::SysLock);
  k.options.type_ahead = true;
  // Puts the key into the queue directly, without the checks of press. Reset unlocks the keyboard,
  // but it must neither run this Enter nor remove it.
  k.queue_key(key(Action::Enter));
  press(key(Edit::Reset));
  EXPECT_EQ(s.status(), Status::Unlocked);
  EXPECT_FALSE(s.insert_mode);
  EXPECT_EQ(k.type_ahead().size(), 1u) << "Reset leaves the queue";

  // Under no_reset_clock a Reset during Locked is refused as a whole: insert mode stays on too.
  // With the option off the same key unlocks.
  s.set_status(Status::Locked);  // a screen print runs
  k.options.no_reset_clock = true;
  s.insert_mode = true;
  press(key(Edit::Reset));
  EXPECT_EQ(s.status(), Status::Locked);
  EXPECT_TRUE(s.insert_mode);
  k.options.no_reset_clock = false;
  press(key(Edit::Reset));
  EXPECT_EQ(s.status(), Status::Unlocked);

  // Reset lifts a lock, but it cannot make a connection.
  s.set_status(Status::NotConnected);
  press(key(Edit::Reset));
  EXPECT_EQ(s.status(), Status::NotConnected);
}

TEST_F(KeyDispatch, InsertModeSwitches) {
  press(key(Edit::Insert));
  press(key(Edit::Insert));
  EXPECT_TRUE(s.insert_mode) << "without TOGGLEINSERTKEY the key only switches it on";
  // From here on each press reverses the state, which the two presses above did not.
  k.options.toggle_insert_key = true;
  press(key(Edit::Insert));
  EXPECT_FALSE(s.insert_mode);
  press(key(Edit::Insert));
  EXPECT_TRUE(s.insert_mode);
  // By default an Action key leaves insert mode on; with reset_insert_on_action_key the second
  // Enter switches it off.
  press(key(Action::Enter));
  EXPECT_TRUE(s.insert_mode);
  k.options.reset_insert_on_action_key = true;
  s.set_status(Status::Unlocked);
  press(key(Action::Enter));
  EXPECT_FALSE(s.insert_mode);
}

TEST_F(KeyDispatch, ShiftWordsNoFunctionAndUnusedKindsDoNothing) {
  // Cleared beforehand, so that a word which put a screen aside for Undo would be noticed by the
  // check below.
  s.ps.undo.available = false;
  const int resets = f.paste_resets;
  for (const KeyWord w : {KeyWord{0x1E, 1}, KeyWord{0x1F, 2}, key(Edit::NoFunction),
                          KeyWord{0x0A, 0x02}, KeyWord{0x1C, 0x02}}) {
    press(w);
  }
  EXPECT_EQ(take_log(), Log{});
  EXPECT_FALSE(s.ps.undo.available);
  EXPECT_EQ(f.paste_resets, resets);
  // One notice for each of the five words: the tool tip call comes even for words that do nothing
  // else.
  EXPECT_EQ(f.tool_tip_notices, 5) << "the tool tips still come down";
  f.dragging = true;
  press(key(Edit::Tab));
  EXPECT_EQ(f.tool_tip_notices, 5) << "not during a mouse drag";
}

TEST_F(KeyDispatch, PasteStateAndEditRouting) {
  press(key(Edit::Paste));
  press(key(Edit::PasteContinue));
  // Two keys but one reset, so the paste state survives Paste and a later PasteContinue ends it.
  EXPECT_EQ(f.paste_resets, 1) << "Paste keeps it, PasteContinue does not";
  take_log();
  // An Edit key goes to the selection hooks or to the field editor. The first Delete takes the
  // selection down and acts on it; the second finds none and becomes an ordinary edit. SelectUp is
  // routed to the selection without taking it down, so Copy still finds it.
  f.selection = true;
  press(key(Edit::Delete));
  press(key(Edit::Delete));
  f.selection = true;
  press(key(Edit::SelectUp));  // SelectUp extends the selection, so it stays
  press(key(Edit::Copy));
  press(key(Edit::Tab));
  press(key(Edit::CapsLock));
  press(key(Edit::NumLock));
  press(edit_code(0x1C));  // not assigned
  press(edit_code(kEditCodes));
  EXPECT_EQ(take_log(), (Log{"select Delete with selection", "edit Delete", "select SelectUp",
                             "select Copy with selection", "edit Tab"}));
}

// The key is a switch. Turning it on saves once with SaveScreenToDisk, and each later restore
// appends until it is pressed again. Turning it off saves nothing: the last empty log covers that
// press and the restore after it.
TEST_F(KeyDispatch, ScreenCaptureSavesAtOnceAndOnEveryRestore) {
  press(key(Oper::ScreenCapture));
  EXPECT_TRUE(k.screen_capture());
  EXPECT_EQ(take_log(), Log{"save SaveScreenToDisk"});
  restore();
  EXPECT_EQ(take_log(), Log{"save AppendScreenToDisk"});
  press(key(Oper::ScreenCapture));
  EXPECT_FALSE(k.screen_capture());
  restore();
  EXPECT_EQ(take_log(), Log{});
}

TEST_F(KeyDispatch, MoveCursorToMouseEnterPressesEnterUnrecorded) {
  f.is_recording = true;
  // 81 is 1 * 80 + 1, the second row and second column, recorded as 2,2 because the recorder
  // counts from 1. The fake mouse move leaves the cursor where it is.
  s.ps.cursor = 81;
  press(key(Oper::MoveCursorToMouseEnter));
  EXPECT_EQ(take_log(), (Log{"mouse", "RM 7D"}));
  // One entry for the whole function: the Enter it presses reaches the host side but not the
  // recorder.
  EXPECT_EQ(f.recorded, Log{"MoveCursorToMouseEnter 2,2"});
}

TEST_F(KeyDispatch, RecorderHook) {
  f.is_recording = true;
  s.ps.cursor = 165;  // row 3, column 6 counted from 1
  press(key(Edit::Tab));
  press(key(Edit::SelectWord));
  press(char_key('q'));
  press(key(Oper::MacroRecord));  // MacroRecord is not recorded
  press(key(Oper::MacroPause));
  // Tab carries 0,0 while SelectWord carries the cursor, 165 = 2 * 80 + 5 giving 3,6. The Char key
  // has no catalogue name, so its entry starts with the blank. MacroPause is missing, just as
  // MacroRecord is.
  EXPECT_EQ(f.recorded, (Log{"Tab 0,0", "SelectWord 3,6", " 0,0"}));
  f.is_recording = false;
  press(key(Edit::Tab));
  EXPECT_EQ(f.recorded.size(), 3u);
}

// The rows run in order on one fixture, so state left by a row is still there for the next. An
// empty expectation means that the key asks for nothing.
TEST_F(KeyDispatch, OperFunctions) {
  struct Case { KeyWord key; Log expected; };
  // These answers let the first two rows reach their second step: the macro after a Multiple
  // transfer and reconfigure after the options.
  f.options_ok = true;
  f.transfer = OperHooks::Transfer::Multiple;
  // This text stands for no startup macro, so RunStartupMacro in the table plays nothing.
  k.options.startup_macro = "(none)";
  const Case cases[] = {
      {key(Oper::ReceiveFromHost), {"transfer ReceiveFromHost", "play pko$xfer.mac"}},
      {key(Oper::Options), {"options", "reconfigure"}},
      {key(Oper::Exit), {"oper Exit"}},
      {oper_code(0x06), {}},  // not assigned
      {oper_code(0x13), {}},  // not assigned
      {oper_code(kOperCodes), {}},
      {key(Oper::MoveCursorToMouse), {"mouse"}},
      {key(Oper::PrintScreen), {"oper PrintScreen"}},
      {key(Oper::AppendScreenToDisk), {"save AppendScreenToDisk"}},
      {key(Oper::SaveSessionAs), {"save as"}},
      {key(Oper::ShowAttributes), {"attributes"}},
      {key(Oper::RunStartupMacro), {}},
      {key(Oper::KeyboardEdit), {"keyboard editor", "menu"}},
      {key(Oper::Reconnect), {"save session work.ses", "reconnect"}},
      {key(Oper::PreviousSession), {"session -"}},
      {key(Oper::NextSession), {"session +"}},
      {key(Oper::LocateCursor), {"locate"}},
      {key(Oper::MacroPlay), {"macro MacroPlay"}},
      {key(Oper::ShowKeyPad), {"keypad"}},
      {key(Oper::PrintPCFile), {"print pc file"}},
  };
  for (const Case& c : cases) {
    press(c.key);
    // The code is converted to int because a std::uint8_t would be printed as a character.
    EXPECT_EQ(take_log(), c.expected) << std::hex << int(c.key.code);
  }
  k.options.startup_macro = "LOGON";
  press(key(Oper::RunStartupMacro));
  // The startup name is played as it stands, without the ".mac" that Macro words get.
  EXPECT_EQ(take_log(), Log{"play LOGON"});
  // Single ends with the dialog, so no play entry follows.
  f.transfer = OperHooks::Transfer::Single;
  press(key(Oper::SendToHost));
  EXPECT_EQ(take_log(), Log{"transfer SendToHost"});
}

// Taking the selection down is the rule for Exit, while PrintScreen leaves it for the user.
TEST_F(KeyDispatch, PrintingKeepsTheSelectionOtherOpersTakeItDown) {
  f.selection = true;
  press(key(Oper::PrintScreen));
  EXPECT_TRUE(f.selection);
  press(key(Oper::Exit));
  EXPECT_FALSE(f.selection);
}

TEST_F(KeyDispatch, ReconnectAndDisconnect) {
  s.options.model = screen::TerminalModel::Mod3;
  // The alternate size differs from 24 by 80, so the geometry check below can tell that the screen
  // went back to the default.
  s.erase_and_set_mode(screen::ScreenMode::Alternate);
  s.set_status(Status::Connecting);
  f.session_file = "$temp.ses";
  press(key(Oper::ReconnectAsk));
  // The order matters: the old connection is released first, and the temporary name is cleared
  // before the save, which therefore sees an empty name. The name work.ses in the table of
  // OperFunctions is kept.
  EXPECT_EQ(take_log(), (Log{"release", "clear name", "save session ", "reconnect ask"}));
  EXPECT_EQ(s.status(), Status::NotConnected);
  EXPECT_EQ(s.ps.geometry, (screen::Geometry{24, 80}));

  // Sets up a large screen with a filled first cell again, so that both the change of size and the
  // erasing by Disconnect can be seen.
  s.erase_and_set_mode(screen::ScreenMode::Alternate);
  s.set_status(Status::Unlocked);
  s.ps.planes.character[0] = 'A';
  press(key(Oper::Disconnect));
  EXPECT_EQ(take_log(), Log{"release"});
  EXPECT_EQ(s.status(), Status::NotConnected);
  EXPECT_EQ(s.ps.geometry, (screen::Geometry{24, 80}));
  EXPECT_EQ(row0(1), ".");
}

// Setting a source counts for the next key only. Any key clears it, whether or not it is a Macro
// word, after which names come from the keyboard table.
TEST_F(KeyDispatch, MacroWordsTakeTheirNameFromTheSourceTable) {
  const KeyWord m3 = KeyWord::make(KeyKind::Macro, 3);
  k.set_toolbar_source();
  press(m3);
  k.set_keypad_source();
  press(m3);
  press(m3);  // both flags were cleared by the last Macro key
  k.set_keypad_source();
  press(key(Edit::Tab));  // a non-Macro key clears them too
  press(m3);
  press(KeyWord::make(KeyKind::Macro, 9));  // a blank name plays nothing
  EXPECT_EQ(take_log(), (Log{"play TOOL3.mac", "play PAD3.mac", "play KEYS3.mac", "edit Tab",
                             "play KEYS3.mac"}));
}

}  // namespace
}  // namespace pelko::keyboard
