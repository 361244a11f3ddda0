// The tool bar, the keypad and the menus through the session frame, started on a copy of this
// build's installation folder: the files come in with the start, Show Key Pad reaches the
// front end's keypad (or says why not), a button's Macro word takes its name from its own
// block, and every menu item either does something or is greyed with its reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/frame_commands.h"
#include "app/menus.h"
#include "app/session_frame.h"
#include "app/testing/quiet_frame_host.h"
#include "config/session_profile.h"
#include "keyboard/key_functions.h"
#include "keypad/button_block.h"
#include "net/testing/connection_fixture.h"
#include "platform/testing/recording_ui.h"
#include "platform/testing/temp_dir.h"

namespace pelko::app {
namespace {

namespace fs = std::filesystem;
using keyboard::KeyKind;
using keyboard::KeyWord;
using keyboard::Oper;

// A debug window made of counters. Both create and restore raise shown, so the menu test sees the
// window come up whether it is new or was already there.
class RecordingDebugView final : public diagnostics::DebugWindowView {
 public:
  bool exists() const override { return made; }
  void create(const diagnostics::WindowRect&, const std::vector<std::string>&) override {
    made = true;
    ++shown;
  }
  void add_line(std::string_view) override {}
  void clear() override {}
  void restore() override { ++shown; }
  void hide() override {}
  void close() override {}
  bool made = false;
  int shown = 0;
};

// Keeps the function codes and command lines it is handed instead of acting on them. run_program
// answers true, so the frame takes the program as started.
class RecordingHost final : public testing::QuietFrameHost {
 public:
  diagnostics::DebugWindowView* debug_window_view() override { return &debug_view; }
  RecordingDebugView debug_view;
  void run_window_function(std::uint8_t code) override { window_functions.push_back(code); }
  bool run_program(std::string_view command) override {
    programs.emplace_back(command);
    return true;
  }
  std::vector<std::uint8_t> window_functions;
  std::vector<std::string> programs;
};

// open and close flip shown, which is_open reports, so Show Key Pad can work as a toggle against
// it. The size of opened counts the openings, and its values are the arguments they came with.
class RecordingKeypad final : public Keypad {
 public:
  void open(bool previous) override {
    opened.push_back(previous);
    shown = true;
  }
  void close() override {
    ++closed;
    shown = false;
  }
  bool is_open() const override { return shown; }
  void key_handled() override { ++keys; }
  std::vector<bool> opened;
  int closed = 0;
  int keys = 0;
  bool shown = false;
};

// keyboard_macro_name gives the same name for any index, so a macro looked up through the keyboard
// can be told from one named by a button block.
class RecordingMacros final : public keyboard::MacroHooks {
 public:
  void play(std::string_view name) override { played.emplace_back(name); }
  bool recording() override { return false; }
  void record_key(KeyWord, int, int) override {}
  void control(Oper) override {}
  std::string keyboard_macro_name(std::uint8_t) override { return "KEYBOARD"; }
  std::vector<std::string> played;
};

// Binary mode keeps a 0x0A byte from becoming two bytes on Windows. An existing file is replaced,
// so a test calls this before the frame starts and reads its files.
void write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Makes one 8x8 button per word, with that word in all four places, so a test may read words[0].
// The names are the block's own macro list, counted from 0: Macro 1 with {"ONE", "BARMAC"} means
// BARMAC. No words give a valid file without buttons.
std::vector<std::uint8_t> bar_file(keypad::BlockKind kind, std::vector<KeyWord> words,
                                   std::vector<std::string> names) {
  std::vector<std::vector<std::uint8_t>> records;
  for (const KeyWord w : words) {
    keypad::NewButton s;
    s.words = {w, w, w, w};
    s.width = 8;
    s.height = 8;
    records.push_back(keypad::button_record(s));
  }
  return keypad::make_block(keypad::kConvertedFlag, records, names)->file_bytes(kind);
}

// SetUp only lays out the files. The frame is built later, by start() or by the test itself, which
// leaves a test room to replace or remove files first.
class FrameBarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"key.lst", "country.lst", "standard.key", "standard.ses",
                             "standard.bar", "standard.pad"}) {
      fs::copy_file(fs::path(PELKO_DIST_DIR) / name, dir / name);
    }
    // Session files are found from the working directory, as the program's own folder is.
    old_directory = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    // The frame ends while its folder is still the working directory, so a relative file name
    // still resolves there during its destruction.
    frame.reset();
    fs::current_path(old_directory);
  }

  // The keypad is handed over before the frame starts. A failed start is an EXPECT because gtest's
  // ASSERT macros return without a value and so need a void function. The reference holds until
  // frame is reset or start() is called again.
  SessionFrame& start() {
    frame = std::make_unique<SessionFrame>(FramePlatform{ui, clock, socket, ini, host, dir});
    Subsystems s;
    s.keypad = &keypad;
    frame->set_subsystems(s);
    const StartupResult result = frame->start();
    EXPECT_EQ(result.kind, StartupResult::Kind::Running);
    return *frame;
  }

  const platform::testing::TempDir temp{"pelko-frame-bars"};
  // Initialised from temp, so it must stay declared after it.
  const fs::path dir = temp.path();
  fs::path old_directory;
  // The frame is built on these objects. They are declared before it, so they are destroyed after
  // it.
  platform::testing::RecordingUi ui;
  platform::ManualClock clock;
  net::testing::FakeSocket socket;
  platform::NullIniStore ini;
  RecordingHost host;
  RecordingKeypad keypad;
  std::unique_ptr<SessionFrame> frame;
};

TEST_F(FrameBarsTest, ShowKeyPadOpensAndClosesTheFrontEndsKeypad) {
  SessionFrame& f = start();
  EXPECT_FALSE(f.toolbar_block().buttons().empty());
  ASSERT_FALSE(f.keypad_block().buttons().empty());
  f.profile().keypad_setting[0] = 1;  // "Show at Previous Position"
  f.session().keys.dispatch(KeyWord::make(Oper::ShowKeyPad), true);
  // One opening, whose argument true comes from the setting of 1 above. The second dispatch finds
  // the keypad open and closes it, so no further entry is added.
  EXPECT_EQ(keypad.opened, std::vector<bool>{true});
  f.session().keys.dispatch(KeyWord::make(Oper::ShowKeyPad), true);
  EXPECT_EQ(keypad.closed, 1);
  EXPECT_GT(keypad.keys, 0) << "every key takes the tips down";
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(FrameBarsTest, AKeypadWithoutButtonsRefusesToOpen) {
  // The file is well formed and merely has no buttons, so the start succeeds. The single message
  // checked below therefore belongs to the key function.
  write(dir / "standard.pad", bar_file(keypad::BlockKind::Keypad, {}, {}));
  SessionFrame& f = start();
  f.session().keys.dispatch(KeyWord::make(Oper::ShowKeyPad), true);
  EXPECT_TRUE(keypad.opened.empty());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "KeyPad file standard.pad contains no keys.\nUse the Options/KeyPad Edit menu "
            "function\nto create a valid KeyPad file.");
  EXPECT_EQ(ui.messages[0].caption, "Pelko KeyPad Error");
  EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Exclamation);
}

TEST_F(FrameBarsTest, AButtonsMacroComesFromItsOwnBlock) {
  // The same word, index 1, is used in three places, so only the place of the lookup can make the
  // names differ: BARMAC in the tool bar, PADMAC in the keypad and KEYBOARD through the hook. The
  // unused ONE at index 0 would show up if the index were off by one.
  const KeyWord macro = KeyWord::make(KeyKind::Macro, 1);
  write(dir / "standard.bar", bar_file(keypad::BlockKind::Toolbar, {macro}, {"ONE", "BARMAC"}));
  write(dir / "standard.pad", bar_file(keypad::BlockKind::Keypad, {macro}, {"ONE", "PADMAC"}));
  SessionFrame& f = start();
  RecordingMacros macros;
  f.session().keys.hooks().macro = &macros;
  f.run_button(keypad::BlockKind::Toolbar, f.toolbar_block().buttons()[0].words[0]);
  f.run_button(keypad::BlockKind::Keypad, f.keypad_block().buttons()[0].words[0]);
  // A dispatched key belongs to no button block, so its name comes from keyboard_macro_name.
  f.session().keys.dispatch(macro, true);
  EXPECT_EQ(macros.played, (std::vector<std::string>{"BARMAC.mac", "PADMAC.mac", "KEYBOARD.mac"}));
}

TEST_F(FrameBarsTest, EditMacroStartsTheEditorOnACheckedName) {
  write(dir / "standard.bar",
        bar_file(keypad::BlockKind::Toolbar,
                 {KeyWord::make(KeyKind::Macro, 0), KeyWord::make(KeyKind::Macro, 1)},
                 {"LOGON", "x\" & del"}));
  // The second name holds a quote, which would end the quoted file name early and let the rest be
  // read as more of the command line. The one expected program shows that nothing is started for
  // it, while LOGON gets its extension and quotes.
  SessionFrame& f = start();
  const auto& buttons = f.toolbar_block().buttons();
  f.edit_button_macro(keypad::BlockKind::Toolbar, buttons[0].words[0]);
  f.edit_button_macro(keypad::BlockKind::Toolbar, buttons[1].words[0]);
  EXPECT_EQ(host.programs, std::vector<std::string>{"notepad.exe \"LOGON.mac\""});
}

// The test sets running by hand. record_into leaves it alone, so a recording does not make the
// engine active here.
class RecordingEngine final : public MacroEngine {
 public:
  bool active() const override { return running; }
  void record_into(std::string_view file) override { recorded.emplace_back(file); }
  bool running = false;
  std::vector<std::string> recorded;
};

TEST_F(FrameBarsTest, RecordMacroWaitsForNoMacroToBeActive) {
  write(dir / "standard.pad",
        bar_file(keypad::BlockKind::Keypad, {KeyWord::make(KeyKind::Macro, 0)}, {"TSO"}));
  SessionFrame& f = start();
  RecordingEngine engine;
  // A fresh Subsystems knows nothing of the set given in start(), so the keypad is named again
  // beside the engine. The call also shows that subsystems can be added to a running frame.
  Subsystems s;
  s.keypad = &keypad;
  s.macros = &engine;
  f.set_subsystems(s);
  const KeyWord word = f.keypad_block().buttons()[0].words[0];
  engine.running = true;
  f.record_button_macro(keypad::BlockKind::Keypad, word);
  EXPECT_TRUE(engine.recorded.empty()) << "a running macro is left alone";
  engine.running = false;
  f.record_button_macro(keypad::BlockKind::Keypad, word);
  EXPECT_EQ(engine.recorded, std::vector<std::string>{"TSO.mac"});
  EXPECT_TRUE(f.has(Subsystem::Macros));
}

TEST_F(FrameBarsTest, AMissingToolbarEndsTheStartAndAMissingKeypadDoesNot) {
  fs::remove(dir / "standard.pad");
  start();
  // A count of one shows that the missing keypad file was reported once, while start() has already
  // checked that the frame runs.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "KeyPad file \"standard.pad\" not found");
  frame.reset();
  fs::remove(dir / "standard.bar");
  // Built by hand because start() expects a running frame. The messages of the first frame are
  // still in ui, so the last one is looked at below and not the count.
  frame = std::make_unique<SessionFrame>(FramePlatform{ui, clock, socket, ini, host, dir});
  EXPECT_EQ(frame->start().kind, StartupResult::Kind::Fatal);
  EXPECT_EQ(ui.messages.back().text,
            "File \"standard.bar\" was not found.\nYou may need to re-install Pelko.");
}

// Every item of the menu bar: greyed with a reason, or chosen it does something one can see
// (a window function the window carries out, a message, a keypad, a connection, a repaint, the
// debug window).
TEST_F(FrameBarsTest, NoMenuItemSilentlyDoesNothing) {
  SessionFrame& f = start();
  const auto bar = build_menu_bar(f.keyboard_table(), [&f](Subsystem s) { return f.has(s); });
  // These point into bar, which must stay alive and unchanged while they are used.
  std::vector<const MenuItem*> items;
  // A std::function because the lambda calls itself for nested popups, which it could not do by an
  // auto name. Items that are neither popup nor text are passed over.
  const std::function<void(const std::vector<MenuItem>&)> collect =
      [&](const std::vector<MenuItem>& list) {
        for (const MenuItem& m : list) {
          if (m.kind == MenuItem::Kind::Popup) collect(m.items);
          if (m.kind == MenuItem::Kind::Text) items.push_back(&m);
        }
      };
  collect(bar);
  // Keeps the loop below from passing on an empty or badly shortened menu.
  ASSERT_GT(items.size(), 60u);
  std::set<std::uint16_t> greyed;
  for (const MenuItem* m : items) {
    SCOPED_TRACE(m->text);
    if (!m->enabled) {
      greyed.insert(m->id);
      // The reason follows a tab in the item's text, as in "Show Key Pad\t(no keypad window
      // here)".
      EXPECT_NE(m->text.find("\t(no "), std::string::npos) << "a greyed item says why";
      continue;
    }
    const MenuCommand command = menu_command(m->id);
    ASSERT_NE(command.kind, MenuCommandKind::None);
    if (command.kind != MenuCommandKind::KeyFunction) continue;  // the menu's own, each tested
    // The recorders add up over the whole loop, so each item is judged by what grows after these
    // readings and not by totals.
    const std::size_t functions = host.window_functions.size();
    const std::size_t messages = ui.messages.size();
    const int repaints = ui.screen_invalidations + ui.status_redraws + ui.cursor_redraws;
    const std::size_t opens = keypad.opened.size() + static_cast<std::size_t>(keypad.closed);
    const std::size_t connects = socket.lookups.size() + socket.opened.size();
    const int windows = host.debug_view.shown;
    // Copying and the find functions need a selection or a found text, which a fresh session has
    // not, and Record and Play a file from the chooser, which this frame's cancels; Pause has no
    // macro to pause: the selection and macro tests show what they do. Save Screen to Disk
    // leaves its file.
    static const std::set<std::uint16_t> kNeedSomethingToActOn = {1102, 1103, 1106, 1107, 1108,
                                                                  1125, 1126, 1401, 1402, 1403};
    if (kNeedSomethingToActOn.count(m->id)) continue;
    // Counts directory entries, so a newly made file is noticed and one that is merely rewritten
    // is not.
    const auto files = std::distance(std::filesystem::directory_iterator(f.program_directory()),
                                     std::filesystem::directory_iterator());
    f.session().keys.dispatch(command.key, true);
    if (std::distance(std::filesystem::directory_iterator(f.program_directory()),
                      std::filesystem::directory_iterator()) > files) {
      continue;
    }
    if (host.window_functions.size() > functions) {
      // RecordingHost accepts any code, so being handed one proves little. This asks whether the
      // window has an action for it.
      EXPECT_TRUE(window_carries_out(host.window_functions.back()))
          << "the window has nothing for Oper " << int(host.window_functions.back());
      continue;
    }
    // A sum grows when one of its parts does. Closings are counted with openings because the item
    // may find the keypad open already.
    EXPECT_TRUE(ui.messages.size() > messages ||
                ui.screen_invalidations + ui.status_redraws + ui.cursor_redraws > repaints ||
                keypad.opened.size() + static_cast<std::size_t>(keypad.closed) > opens ||
                socket.lookups.size() + socket.opened.size() > connects ||
                host.debug_view.shown > windows)
        << "nothing happened";
  }
  // Without transfer and the dialogs their items are greyed; printing, copy and paste, macros,
  // the keypad and the diagnostics are the frame's own.
  for (const int id : {1003, 1005, 1008, 1130, 1201, 1208, 1301, 1302, 1303, 1304, 1501, 1502,
                                 1503, 1504}) {
    // Both lists are written out, so an item that changes from greyed to enabled, or the other
    // way, fails here until its list is changed too.
    EXPECT_TRUE(greyed.count(static_cast<std::uint16_t>(id))) << id;
  }
  for (const int id : {1001, 1002, 1004, 1006, 1007, 1009, 1010, 1011, 1101, 1102, 1103, 1104,
                                 1105, 1106, 1110, 1119, 1125, 1202, 1401, 1402, 1403, 1404,
                                 1605, 1607, 1701, 1801,
                                 3001, 3002, 3003, 3004, 3006, 3010}) {
    EXPECT_FALSE(greyed.count(static_cast<std::uint16_t>(id))) << id;
  }
}

TEST_F(FrameBarsTest, AFrontEndWithoutAKeypadGreysShowKeyPad) {
  // No set_subsystems call is made here, so the frame has no keypad to offer. That is the one
  // difference from start() that matters to this test.
  frame = std::make_unique<SessionFrame>(FramePlatform{ui, clock, socket, ini, host, dir});
  ASSERT_EQ(frame->start().kind, StartupResult::Kind::Running);
  const auto bar = build_menu_bar(frame->keyboard_table(),
                                  [this](Subsystem s) { return frame->has(s); });
  // The menu is found by position. The title check after it catches a menu inserted before it.
  const MenuItem& window_menu = bar[6];
  ASSERT_EQ(window_menu.text, "&Window");
  const auto show = std::find_if(window_menu.items.begin(), window_menu.items.end(),
                                 [](const MenuItem& m) { return m.id == 1605; });
  ASSERT_NE(show, window_menu.items.end());
  EXPECT_FALSE(show->enabled);
  EXPECT_EQ(show->text, "Show Key Pad\t(no keypad window here)");
}

}  // namespace
}  // namespace pelko::app
