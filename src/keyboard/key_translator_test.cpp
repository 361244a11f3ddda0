// From a key message to the key word that runs: positions, the keypad under Num Lock, Caps Lock,
// shift keys, dead keys; then the keyboard path's rules around the dispatcher; and the shipped
// keyboard read through the shipped country tables.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "keyboard/key_functions.h"
#include "keyboard/keyboard_input.h"
#include "keyboard/keyboard_table.h"
#include "platform/testing/recording_ui.h"

namespace pelko::keyboard {
namespace {

constexpr std::uint32_t kExtended = 1u << 24;
constexpr std::uint32_t kRepeat = 1u << 30;
constexpr KeyWord kNoFunction = KeyWord::make(Edit::NoFunction);

KeyWord ch(char c, bool repeat = true) {
  KeyWord w = KeyWord::make(KeyKind::Char, static_cast<std::uint8_t>(c));
  if (repeat) w.flags |= KeyWord::kRepeat;
  return w;
}

class TranslateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& e : table.entries) e.fill(kNoFunction);
    // A few US keys.
    map(0x41, 59);   // A
    map(0x24, 31);   // Home
    map(0xC4, 54);   // keypad 7 without Num Lock (Home + 160)
    map(0x67, 54);   // keypad 7 with Num Lock
    map(0x0D, 70);   // Enter
    map(0xAD, 90);   // keypad Enter
    map(0x10, 74);   // Shift
    map(0xB0, 85);   // right Shift
    map(0x2C, 13);   // Print
    map(0x11, 91);   // Ctrl
    map(0xC0, 16);   // `
    table.entries[59] = {ch('a'), ch('A'), KeyWord::make(Edit::SelectAll), ch('a')};
    table.entries[31] = {KeyWord::make(Edit::Home), KeyWord::make(Edit::Home),
                         KeyWord::make(Edit::Home), KeyWord::make(Edit::Home)};
    table.entries[54] = {KeyWord::make(Edit::Left), KeyWord::make(Edit::Left), kNoFunction,
                         kNoFunction};
    table.entries[54][0].flags |= KeyWord::kNumLockTwin;
    table.entries[105] = {ch('7'), ch('7'), kNoFunction, kNoFunction};
    table.entries[70] = {KeyWord::make(Action::Enter), KeyWord::make(Edit::NewLine),
                         KeyWord::make(Action::Enter), KeyWord::make(Action::Enter)};
    table.entries[90] = {KeyWord::make(Action::PF3), KeyWord::make(Action::PF3),
                         KeyWord::make(Action::PF3), KeyWord::make(Action::PF3)};
    table.entries[13] = {KeyWord::make(Oper::PrintScreen, true), kNoFunction, kNoFunction,
                         kNoFunction};
    table.entries[16] = {ch('`'), ch('~'), kNoFunction, kNoFunction};
  }
  void map(std::uint8_t code, std::uint8_t position) { country.scan_codes[code] = position; }
  Translation down(std::uint8_t code, KeyboardState s = {}, std::uint32_t data = 0) {
    return translator.translate(KeyTransition::Down, code, data, s);
  }
  Translation up(std::uint8_t code, KeyboardState s = {}, std::uint32_t data = 0) {
    return translator.translate(KeyTransition::Up, code, data, s);
  }

  KeyboardTable table;
  intl::CountryTables country;
  KeyTranslator translator{table, country};
};

TEST_F(TranslateTest, KeypadPositionsFollowNumLockAndTheKeyTronicsSetting) {
  KeyboardState num{};
  num.num_lock = true;
  EXPECT_EQ(down(0x67, num).position, 105) << "Lock-7";
  EXPECT_EQ(down(0x67, num).key, ch('7'));
  EXPECT_EQ(down(0x24).position, 54) << "Num-7: Home without the extended flag";
  EXPECT_EQ(down(0x24, {}, kExtended).position, 31) << "the Home key itself";
  translator.options.keytronics_keyboard = true;
  EXPECT_EQ(down(0x24).position, 31);
  // Extended Enter is the keypad's; right Shift is told apart by its scan code.
  EXPECT_EQ(down(0x0D, {}, kExtended).position, 90);
  EXPECT_EQ(down(0x0D).position, 70);
  EXPECT_EQ(down(0x10, {}, 0x36u << 16).position, 85);
  EXPECT_EQ(down(0x10, {}, 0x2Au << 16).position, 74);
  // A code without a position does nothing; the scan code text still shows it.
  EXPECT_EQ(down(0x99).key, kNoFunction);
  EXPECT_EQ(down(0x99).position, -1);
  EXPECT_EQ(translator.key_scan_code(), "99");
}

TEST_F(TranslateTest, RemapComesFirst) {
  country.scan_remaps.push_back({0x5A, 0x41});
  EXPECT_EQ(down(0x5A).position, 59);
}

TEST_F(TranslateTest, ShiftStatesAndCapsLock) {
  KeyboardState s{};
  EXPECT_EQ(down(0x41, s).key, ch('a'));
  s.shift = true;
  EXPECT_EQ(down(0x41, s).key, ch('A'));
  s.ctrl = true;
  EXPECT_EQ(down(0x41, s).key, KeyWord::make(Edit::SelectAll)) << "Ctrl wins over Shift";

  struct Case {
    bool shift, toggle;
    KeyWord expected;
  };
  for (const Case k : {Case{false, false, ch('A')}, Case{true, false, ch('A')},
                       Case{false, true, ch('A')}, Case{true, true, ch('a')}}) {
    KeyboardState caps{};
    caps.caps_lock = true;
    caps.shift = k.shift;
    translator.options.toggle_shift_caps = k.toggle;
    EXPECT_EQ(down(0x41, caps).key, k.expected) << k.shift << k.toggle;
  }
  // Caps Lock leaves keys that are not letters alone.
  KeyboardState caps{};
  caps.caps_lock = true;
  EXPECT_EQ(down(0x0D, caps).key, KeyWord::make(Action::Enter));
}

TEST_F(TranslateTest, ShiftKeyAloneRunsItsShiftWordOnRelease) {
  // Ctrl-L as a table shift key giving state 3, whose Shift-state word is Reset.
  table.entries[91] = {KeyWord::make(KeyKind::ShiftKey, 3), KeyWord::make(Edit::Reset), kNoFunction,
                       kNoFunction};
  const Translation press = down(0x11);
  EXPECT_TRUE(press.shift_key);
  EXPECT_EQ(translator.pending(), KeyWord::make(Edit::Reset));
  EXPECT_EQ(translator.table_shift_state(), 3);
  // Another key while it is held takes the shift key's state and cancels the pending word.
  EXPECT_EQ(down(0x41).key, ch('a')) << "state 3 of A";
  EXPECT_EQ(down(0x41).state, 3);
  EXPECT_EQ(translator.pending(), kNoFunction);
  EXPECT_TRUE(up(0x11).shift_key);
  EXPECT_EQ(translator.table_shift_state(), 0);

  // A repeating Shift-state word makes it an ordinary key.
  table.entries[91][1].flags |= KeyWord::kRepeat;
  const Translation ordinary = down(0x11);
  EXPECT_FALSE(ordinary.shift_key);
  EXPECT_TRUE(ordinary.key.is(Edit::Reset));
  EXPECT_EQ(translator.table_shift_state(), 0);
}

TEST_F(TranslateTest, PrintRunsOnRelease) {
  EXPECT_FALSE(down(0x2C).run_on_release);
  const Translation t = up(0x2C);
  EXPECT_TRUE(t.run_on_release);
  EXPECT_TRUE(t.key.is(Oper::PrintScreen));
}

TEST_F(TranslateTest, DeadKeysCompose) {
  intl::DeadKeyEntry circumflex{16, 0, '`', 2, {'a', 'e'}, {0xE2, 0xEA}};
  country.dead_keys.push_back(circumflex);
  EXPECT_EQ(down(0xC0).key, ch('`'));
  EXPECT_TRUE(translator.dead_key_pending());
  EXPECT_EQ(down(0x41).key.code, 0xE2);
  EXPECT_FALSE(translator.dead_key_pending());
  // A character the dead key does not know comes as it is; another function ends the wait.
  down(0xC0);
  EXPECT_EQ(down(0x0D).key, KeyWord::make(Action::Enter));
  EXPECT_FALSE(translator.dead_key_pending());
  EXPECT_EQ(down(0x41).key, ch('a'));
  // The dead key of another shift state is an ordinary character.
  KeyboardState s{};
  s.shift = true;
  down(0xC0, s);
  EXPECT_FALSE(translator.dead_key_pending());
}

// The keyboard path with the real dispatcher; the editor and the replies log what reaches them.
struct Log final : FieldEditor, AidReplies, EventMacros, KeyboardWindow {
  std::vector<std::string> lines;
  bool locked_macro = false;
  int locked_exit = 0;
  bool macro_running = false;
  void type_character(std::uint8_t c) override { lines.push_back(std::string("C ") + char(c)); }
  void edit(Edit f) override {
    lines.push_back("E " + std::string(catalogue_name(KeyWord::make(f))));
  }
  void read_modified(std::uint8_t aid) override { lines.push_back("RM " + std::to_string(aid)); }
  void aid_only(std::uint8_t aid) override { lines.push_back("AID " + std::to_string(aid)); }
  bool ready(EventMacro which) override { return locked_macro && which == EventMacro::Locked; }
  int play(EventMacro, std::string_view key) override {
    lines.push_back("locked.ext " + std::string(key));
    return locked_exit;
  }
  bool macro_active() override { return macro_running; }
  bool drag_and_drop_in_progress() override { return false; }
  void refresh_drag() override {}
  void switch_lock_off(Lock l) override { lines.push_back(l == Lock::Caps ? "caps off" : "num off"); }
};

class InputTest : public TranslateTest {
 protected:
  void SetUp() override {
    TranslateTest::SetUp();
    dispatcher.hooks().editor = &log;
    dispatcher.hooks().replies = &log;
    screen.set_status(screen::Status::Unlocked);
    input.set_initialised();
    input.options.keyclick_sound = "click";
  }
  platform::testing::RecordingUi ui;
  screen::Screen screen{ui};
  Log log;
  DispatcherHooks hooks = DispatcherHooks::nulls();
  KeyDispatcher dispatcher{screen, hooks};
  KeyboardInput input{screen, dispatcher, translator, table, log, log};
};

TEST_F(InputTest, KeysRunAndRepeatOnlyWithTheRepeatBit) {
  input.key_down(0x41, 0, {});
  input.key_down(0x41, kRepeat, {});
  input.key_down(0x0D, kRepeat, {});  // Enter has no repeat bit
  input.activated();
  screen.set_status(screen::Status::Unlocked);
  input.key_down(0x0D, kRepeat, {});  // the first key after activation is a fresh press
  EXPECT_EQ(log.lines, (std::vector<std::string>{"C a", "C a", "RM 125"}));
}

TEST_F(InputTest, ToggleShiftCapsTakesTheCharacterMessage) {
  translator.options.toggle_shift_caps = true;
  input.key_down(0x41, 0, {});
  EXPECT_TRUE(input.character_deferred());
  EXPECT_TRUE(log.lines.empty());
  input.character(0xE4);
  input.character('x');  // nothing deferred any more
  // A word assigned in the editor is taken on key-down.
  table.entries[59][0].flags |= KeyWord::kAssigned;
  input.key_down(0x41, 0, {});
  EXPECT_EQ(log.lines, (std::vector<std::string>{"C \xE4", "C a"}));
}

TEST_F(InputTest, LockedKeyboardQueuesClicksOrAsksTheMacro) {
  screen.set_status(screen::Status::SysLock);
  input.key_down(0x41, 0, {});  // no type-ahead, no click option: dropped silently
  input.options.keyclick_on_error = true;
  input.key_down(0x41, 0, {});
  EXPECT_EQ(ui.sounds.size(), 1u);
  input.options.type_ahead = true;
  input.key_down(0x0D, 0, {});
  EXPECT_EQ(dispatcher.type_ahead().size(), 1u);
  log.locked_macro = true;
  log.locked_exit = 1;
  input.key_down(0x41, 0, {});
  EXPECT_EQ(dispatcher.type_ahead().size(), 1u) << "the macro took the key";
  EXPECT_EQ(log.lines.back(), "locked.ext C:a");
  // An immediate key runs at once and empties the queue.
  input.run(KeyWord::make(Edit::Home, true));
  EXPECT_TRUE(dispatcher.type_ahead().empty());
  EXPECT_EQ(log.lines.back(), "E Home");
}

TEST_F(InputTest, AutoUnlockPutsThePreviousStatusBack) {
  screen.set_status(screen::Status::Protected);
  input.key_down(0x41, 0, {});
  EXPECT_TRUE(log.lines.empty());
  input.options.auto_keyboard_unlock = true;
  input.key_down(0x41, 0, {});
  EXPECT_EQ(screen.status(), screen::Status::Unlocked);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"C a"}));
}

TEST_F(InputTest, ShiftKeyReleasedAloneResets) {
  table.entries[91] = {KeyWord::make(KeyKind::ShiftKey, 1), KeyWord::make(Edit::Reset), kNoFunction,
                       kNoFunction};
  screen.insert_mode = true;
  input.key_down(0x11, 0, {});
  input.key_up(0x11, 0, {});
  EXPECT_FALSE(screen.insert_mode) << "Reset ran";
  screen.insert_mode = true;
  input.key_down(0x11, 0, {});
  input.key_down(0x41, 0, {});
  input.key_up(0x11, 0, {});
  EXPECT_TRUE(screen.insert_mode);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"C A"}));
}

TEST_F(InputTest, PauseStopsAMacroAndLockKeysAreSwitchedBack) {
  log.macro_running = true;
  input.key_down(0x13, 0, {});
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Macro stopped by Break key");
  EXPECT_EQ(ui.messages[0].caption, "Macro Stopped");

  map(0x14, 58);
  KeyboardState caps{};
  caps.caps_lock = true;
  input.key_up(0x14, 0, caps);
  EXPECT_FALSE(input.caps_lock());
  table.entries[58] = {KeyWord::make(Edit::CapsLock), KeyWord::make(Edit::CapsLock), kNoFunction,
                       kNoFunction};
  input.key_up(0x14, 0, caps);
  EXPECT_TRUE(input.caps_lock());
  EXPECT_EQ(log.lines, (std::vector<std::string>{"caps off"}));
}

std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ShippedKeyboard, StandardKeysThroughTheShippedCountryTables) {
  const auto key_file = read_file(std::string(PELKO_DIST_DIR) + "/standard.key");
  auto table = parse_key_file(key_file);
  ASSERT_TRUE(table);
  EXPECT_EQ(key_file, read_file(std::string(PELKO_DIST_DIR) + "/key.def"));
  const auto country_text = read_file(std::string(PELKO_DIST_DIR) + "/country.lst");
  intl::CountryTables us;
  read_country_text(country_text, intl::CountryMode::Keyboard, {}, us);

  // Every position but the Num Lock twins has a virtual-key code (or a keypad code) leading to it.
  std::vector<bool> reached(kKeyPositions, false);
  for (const std::uint8_t p : us.scan_codes) {
    if (p < kKeyPositions) reached[p] = true;
  }
  for (int p = 0; p < kKeyPositions; ++p) {
    if (p >= 105 && p <= 115) continue;
    EXPECT_TRUE(reached[static_cast<std::size_t>(p)]) << key_position_name(p);
  }

  KeyTranslator t(*table, us);
  const auto word = [&](std::uint8_t code, KeyboardState s = {}, std::uint32_t data = 0) {
    return t.translate(KeyTransition::Down, code, data, s).key;
  };
  KeyboardState shift{};
  shift.shift = true;
  KeyboardState ctrl{};
  ctrl.ctrl = true;
  KeyboardState alt{};
  alt.alt = true;
  EXPECT_EQ(word(0x70), KeyWord::make(Action::PF1)) << "F1";
  EXPECT_EQ(word(0x7B, shift), KeyWord::make(Action::PF24)) << "Shift+F12";
  EXPECT_EQ(word(0x0D), KeyWord::make(Action::Enter));
  EXPECT_EQ(word(0x11, ctrl, kExtended), KeyWord::make(Action::Enter)) << "right Ctrl";
  EXPECT_EQ(word(0x1B), KeyWord::make(Action::Clear)) << "Escape";
  EXPECT_EQ(word(0x22, {}, kExtended), KeyWord::make(Action::PF8)) << "Page Down";
  EXPECT_EQ(word(0x31, alt), KeyWord::make(Action::PA1)) << "Alt+1";
  EXPECT_TRUE(word(0x09, shift).is(Edit::Backtab)) << "Shift+Tab";
  EXPECT_TRUE(word(0x43, ctrl).is(Edit::Copy)) << "Ctrl+C";
  EXPECT_EQ(word(0x41), ch('a'));
  KeyboardState num{};
  num.num_lock = true;
  EXPECT_EQ(word(0x67, num), ch('7')) << "keypad 7 under Num Lock";
  EXPECT_TRUE(word(0x24).is(Edit::Home)) << "keypad 7 without Num Lock";

  // The German layout: Z and Y change places and the circumflex key is a dead key.
  intl::CountryTables de;
  intl::CountrySelection german;
  german.keyboard = "Germany";
  read_country_text(country_text, intl::CountryMode::Keyboard, german, de);
  ASSERT_FALSE(de.layout.empty());
  apply_layout(*table, de.layout);
  KeyTranslator g(*table, de);
  const auto gword = [&](std::uint8_t code, KeyboardState s = {}) {
    return g.translate(KeyTransition::Down, code, 0, s).key;
  };
  EXPECT_EQ(gword(0x5A).code, 'z') << "the German Z key";
  EXPECT_EQ(gword(0xDC).code, '^');
  EXPECT_TRUE(g.dead_key_pending());
  EXPECT_EQ(gword(0x41).code, 0xE2) << "^ then a gives a circumflex a";
}

}  // namespace
}  // namespace pelko::keyboard
