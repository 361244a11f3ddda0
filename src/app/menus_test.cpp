/*
 * Checks the menu functions from keyboard table to finished item. The accelerator tests and
 * several bar tests start from a table whose entries all hold kMenuOwnFunction, bind a few words
 * by key name and state, and compare the resulting texts; one test parses the keyboard file under
 * PELKO_DIST_DIR instead. To compare a nested bar, helpers flatten it into a map by id or reduce
 * one level of it to a string of letters. The other tests walk the menu table or hand ids, session
 * occupancy and flags straight to the functions, with no keyboard table involved.
 */
#include "app/menus.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace pelko::app {
namespace {

using keyboard::Edit;
using keyboard::KeyboardTable;
using keyboard::KeyKind;
using keyboard::KeyWord;
using keyboard::Oper;
using keyboard::find_key_position;

KeyWord edit(Edit function) { return KeyWord::make(function); }
KeyWord oper(Oper function, bool immediate = false) { return KeyWord::make(function, immediate); }
constexpr Edit kCopy = Edit::Copy;
constexpr Oper kExit = Oper::Exit;

// A table in which no key does anything, as an empty keyboard file would leave it.
KeyboardTable empty_table() {
  KeyboardTable t;
  // Every state of every entry is overwritten, so the result does not depend on what a
  // default-constructed table holds.
  for (auto& entry : t.entries) entry.fill(kMenuOwnFunction);
  return t;
}

// State is the column of the entry: as the expected texts below show, 0 has no prefix, 1 is Shift,
// 2 is Ctrl and 3 is Alt. An unknown key name fails the assertion, which leaves only this helper;
// the calling test goes on with the key unbound.
void bind(KeyboardTable& t, std::string_view key, int state, KeyWord word) {
  const auto p = find_key_position(key);
  ASSERT_TRUE(p) << key;
  t.entries[static_cast<std::size_t>(*p)][static_cast<std::size_t>(state)] = word;
}

// One lookup: bindings are applied to an empty table, then function is searched for in it. The
// expected text includes the leading tab that parts label from key in a menu item, and is empty
// when no key is found.
struct AcceleratorCase {
  std::string_view name;
  std::function<void(KeyboardTable&)> bindings;
  KeyWord function;
  std::string expected;
};

TEST(MenuAccelerator, FirstKeyInTableOrderThenFirstState) {
  const std::vector<AcceleratorCase> cases = {
      {"unbound function", [](KeyboardTable&) {}, edit(kCopy), ""},
      {"normal state has no prefix", [](KeyboardTable& t) { bind(t, "F1", 0, edit(kCopy)); },
       edit(kCopy), "\tF1"},
      {"bound only with Ctrl", [](KeyboardTable& t) { bind(t, "C", 2, edit(kCopy)); },
       edit(kCopy), "\tCtrl+C"},
      {"Shift", [](KeyboardTable& t) { bind(t, "Print", 1, oper(Oper::PrintScreenAsk)); },
       oper(Oper::PrintScreenAsk), "\tShift+Print"},
      {"earlier key wins over an earlier state",
       [](KeyboardTable& t) {
         // Tells the two possible search orders apart: going key by key meets Insert first and
         // gives Alt+Insert, while going state by state would meet the plain C first.
         bind(t, "C", 0, edit(kCopy));
         bind(t, "Insert", 3, edit(kCopy));
       },
       edit(kCopy), "\tAlt+Insert"},
      {"within a key Shift before Alt",
       [](KeyboardTable& t) {
         // Bound in the reverse of the expected order, so the result must come from the position
         // of the state and not from which binding was made first.
         bind(t, "Insert", 3, edit(kCopy));
         bind(t, "Insert", 1, edit(kCopy));
       },
       edit(kCopy), "\tShift+Insert"},
      {"flags of the bound word do not matter",
       [](KeyboardTable& t) { bind(t, "F4", 3, oper(kExit, true)); }, oper(kExit), "\tAlt+F4"},
      {"the kind must match as well as the code",
       [](KeyboardTable& t) {
         // Carries the same code as kCopy under another kind, so a search that compared codes
         // alone would wrongly report F2.
         bind(t, "F2", 0, KeyWord::make(KeyKind::Action, keyboard::code_of(kCopy)));
       },
       edit(kCopy), ""},
      {"a shift key runs its other words without the state",
       [](KeyboardTable& t) {
         // The shift-key word in state 0 is what changes the text: the word in state 1 of the same
         // key is then shown as plain Ctrl-R, without a Shift prefix.
         bind(t, "Ctrl-R", 0, KeyWord::make(KeyKind::ShiftKey, 2));
         bind(t, "Ctrl-R", 1, edit(kCopy));
       },
       edit(kCopy), "\tCtrl-R"},
      {"the last position is searched", [](KeyboardTable& t) { bind(t, "Local", 2, edit(kCopy)); },
       edit(kCopy), "\tCtrl+Local"},
  };
  for (const auto& c : cases) {
    // A new table for each case keeps the bindings of one case from being found by the next.
    KeyboardTable t = empty_table();
    c.bindings(t);
    EXPECT_EQ(accelerator_text(t, c.function), c.expected) << c.name;
  }
}

TEST(MenuAccelerator, MenuOwnFunctionNeverShowsAKey) {
  // Every unbound key carries this word; the items handled by the menu must not pick one up.
  EXPECT_EQ(accelerator_text(empty_table(), kMenuOwnFunction), "");
}

// Every item of the bar, nested popups included, by id.
void collect(const std::vector<MenuItem>& items, std::map<std::uint16_t, std::string>& texts,
             int& duplicates) {
  for (const auto& m : items) {
    if (m.kind == MenuItem::Kind::Popup) {
      // Popups share id 0, so they cannot be keys of the map; they are checked here and then
      // descended into. Separators match neither branch and leave no trace.
      EXPECT_EQ(m.id, 0);
      collect(m.items, texts, duplicates);
    } else if (m.kind == MenuItem::Kind::Text) {
      // emplace keeps the text already stored and reports false for a repeated id, so the map
      // alone would hide a duplicate; the counter makes it visible to item_texts.
      if (!texts.emplace(m.id, m.text).second) ++duplicates;
    }
  }
}

std::map<std::uint16_t, std::string> item_texts(const std::vector<MenuItem>& bar) {
  std::map<std::uint16_t, std::string> texts;
  int duplicates = 0;
  collect(bar, texts, duplicates);
  EXPECT_EQ(duplicates, 0);
  return texts;
}

// One letter per item: T text, - separator, P popup.
std::string shape(const std::vector<MenuItem>& items) {
  std::string s;
  for (const auto& m : items) {
    s += m.kind == MenuItem::Kind::Text ? 'T' : m.kind == MenuItem::Kind::Separator ? '-' : 'P';
  }
  return s;
}

// Searches one level only, so a nested popup is found by passing its parent's items. The result
// refers into that vector, which must outlive it.
const MenuItem& popup_named(const std::vector<MenuItem>& items, std::string_view label) {
  for (const auto& m : items) {
    if (m.kind == MenuItem::Kind::Popup && m.text == label) return m;
  }
  ADD_FAILURE() << "no popup " << label;
  // Static, so the reference returned after a miss stays valid; the failure is already recorded
  // and the caller can carry on with an item that is not in the bar.
  static const MenuItem none;
  return none;
}

TEST(MenuBar, PopupsNestingAndSeparatorsFollowTheTable) {
  const auto bar = build_menu_bar(empty_table());
  std::vector<std::string> labels;
  for (const auto& m : bar) {
    EXPECT_EQ(m.kind, MenuItem::Kind::Popup);
    labels.push_back(m.text);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"&File", "&Edit", "Fo&nt", "&Transfer", "&Macro",
                                              "&Options", "&Window", "&Help"}));

  EXPECT_EQ(shape(popup_named(bar, "&File").items), "TT-T-TT-TTT-T-TT");
  const auto& edit_menu = popup_named(bar, "&Edit");
  EXPECT_EQ(shape(edit_menu.items), "T-TTTT-PPPP-T");
  std::vector<std::string> nested;
  for (const auto& m : edit_menu.items) {
    if (m.kind == MenuItem::Kind::Popup) nested.push_back(m.text);
  }
  EXPECT_EQ(nested, (std::vector<std::string>{"Copy F&unctions", "P&aste Functions",
                                              "&Select Functions", "F&ind Functions"}));
  const auto& copy = popup_named(edit_menu.items, "Copy F&unctions");
  // An assertion and not an expectation, because the lines below index into the items and must not
  // run on a shorter list. The same holds for the Window, Help and Debug shapes.
  ASSERT_EQ(shape(copy.items), "TTT");
  EXPECT_EQ(copy.items[1].text, "Copy Apend &No CR");
  EXPECT_EQ(copy.items[1].id, 1107);
  EXPECT_EQ(shape(popup_named(edit_menu.items, "P&aste Functions").items), "TTTTTTTTT");
  EXPECT_EQ(shape(popup_named(edit_menu.items, "&Select Functions").items), "TTTTTT");
  EXPECT_EQ(shape(popup_named(edit_menu.items, "F&ind Functions").items), "TTT");
  EXPECT_EQ(edit_menu.items.back().id, 1130);

  const auto& window = popup_named(bar, "&Window");
  ASSERT_EQ(shape(window.items), "TT-TT-T-T-T");
  // Index 8 counts separators too: in TT-TT-T-T-T the ninth character is the item standing alone
  // between the third and fourth separators.
  EXPECT_EQ(window.items[8].text, "Session &A");
  EXPECT_EQ(window.items[8].id, kSessionItemBase);

  const auto& help = popup_named(bar, "&Help");
  ASSERT_EQ(shape(help.items), "TT-P-T");
  EXPECT_EQ(help.items[3].text, "&Debug Functions");
  const auto& debug = help.items[3].items;
  ASSERT_EQ(shape(debug), "TTT-TT-T");
  EXPECT_EQ(debug[0].text, "&Trace");
  EXPECT_EQ(debug[0].id, kTraceId);
  EXPECT_EQ(debug[4].id, kLoadDebugScreenId);
  EXPECT_EQ(debug[5].id, kSaveDebugScreenId);
  EXPECT_EQ(help.items.back().id, kAboutId);

  // Nothing is lost or doubled on the way: every id of the table is one item, labels intact
  // (trailing blanks included) while no key is bound.
  const auto texts = item_texts(bar);
  // Counting the table's ids closes the check in both directions: each id must be found in the bar
  // with its label, and equal totals leave no room for an item the table lacks. An id used twice
  // in the table would raise this count but not the size of the map.
  std::size_t ids = 0;
  for (const auto& r : kMenuTable) {
    if (r.id == 0) continue;
    ++ids;
    ASSERT_TRUE(texts.count(r.id)) << r.id;
    EXPECT_EQ(texts.at(r.id), r.label) << r.id;
  }
  EXPECT_EQ(texts.size(), ids);
  EXPECT_EQ(texts.at(1117), "Paste &Continue    ");
}

TEST(MenuBar, AcceleratorsComeFromTheTableAndFollowARebuild) {
  KeyboardTable t = empty_table();
  bind(t, "C", 2, edit(kCopy));
  bind(t, "Double-M", 0, edit(Edit::PasteJCL));  // inside a nested popup
  auto texts = item_texts(build_menu_bar(t));
  EXPECT_EQ(texts.at(1103), "&Copy\tCtrl+C");
  EXPECT_EQ(texts.at(1109), "Paste &JCL\tDouble-M");
  EXPECT_EQ(texts.at(kTraceId), "&Trace");
  EXPECT_EQ(texts.at(kSessionItemBase), "Session &A");

  // Writing kMenuOwnFunction back is how a key is unbound, as it is the word empty_table puts
  // everywhere.
  bind(t, "C", 2, kMenuOwnFunction);
  bind(t, "Insert", 2, edit(kCopy));
  // The texts are collected again from a newly built bar; the map from the first build is a copy
  // and would still say Ctrl+C.
  texts = item_texts(build_menu_bar(t));
  EXPECT_EQ(texts.at(1103), "&Copy\tCtrl+Insert");
}

TEST(MenuBar, EveryItemNamesAFunctionOfTheCatalogue) {
  for (const auto& r : kMenuTable) {
    // Ids outside the key function range must carry kMenuOwnFunction, so no accelerator is looked
    // up for them. Those inside it need a word with a catalogue name and a label of at most 31
    // characters.
    if (r.id < kFirstKeyFunctionId || r.id > kLastKeyFunctionId) {
      EXPECT_EQ(r.key, kMenuOwnFunction) << r.id;
      continue;
    }
    EXPECT_FALSE(keyboard::catalogue_name(r.key).empty()) << r.id;
    EXPECT_LE(r.label.size(), 31u) << r.id;
  }
}

// Binary mode keeps the bytes as they are on disk, without line-end translation. A file that
// cannot be opened yields an empty vector and no error, so the caller has to check what it parsed.
std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(MenuBar, ShippedKeyboardFile) {
  const auto file = read_file(std::string(PELKO_DIST_DIR) + "/standard.key");
  const auto table = keyboard::parse_key_file(file);
  // The parsed table is dereferenced next, so the test stops here if there is none and prints the
  // directory it looked in.
  ASSERT_TRUE(table) << PELKO_DIST_DIR;
  const auto texts = item_texts(build_menu_bar(*table));
  // Copy is on Ctrl+C too, but Insert comes first in the table.
  EXPECT_EQ(texts.at(1103), "&Copy\tCtrl+Insert");
  EXPECT_EQ(texts.at(1011), "E&xit\tAlt+F4");
  EXPECT_EQ(texts.at(1006), "&Print Screen\tPrint");
  EXPECT_EQ(texts.at(1007), "Print Screen Ask\tShift+Print");
  EXPECT_EQ(texts.at(1111), "Paste &Insert\tShift+Double-M");
}

TEST(MenuCommand, IdsResolve) {
  struct Case {
    std::uint16_t id;
    MenuCommand expected;
  };
  using K = MenuCommandKind;
  // Several ids share the function Options and differ only in the page, such as 1130 and 1008.
  // Session ids map to an index by subtracting 2000, so 2025 gives 25 and 2026 is already past the
  // end. An index of -1 marks commands that concern no session, and {} is the result for an id
  // that resolves to nothing.
  const std::vector<Case> cases = {
      {1001, {K::KeyFunction, oper(Oper::NewSession), 0, -1}},
      {1130, {K::KeyFunction, oper(Oper::Options), kCutPastePage, -1}},
      {1008, {K::KeyFunction, oper(Oper::Options), kPrintPage, -1}},
      {1504, {K::KeyFunction, oper(Oper::Options), 0, -1}},
      {1126, {K::KeyFunction, edit(Edit::FindClear), 0, -1}},
      {1801, {K::KeyFunction, oper(Oper::MacroDebugWindow), 0, -1}},
      {1606, {}},
      {1999, {}},
      {2000, {K::ActivateSession, {}, 0, 0}},
      {2025, {K::ActivateSession, {}, 0, 25}},
      {2026, {}},
      {kTraceId, {K::Trace, {}, 0, -1}},
      {kDumpBuffersId, {K::DumpBuffers, {}, 0, -1}},
      {kSaveDebugScreenId, {K::SaveDebugScreen, {}, 0, -1}},
      {kLoadDebugScreenId, {K::LoadDebugScreen, {}, 0, -1}},
      {3005, {}},
      {kAboutId, {K::About, {}, 0, -1}},
      {kMakeAsmStatementsId, {K::MakeAsmStatements, {}, 0, -1}},
      {0, {}},
      {5000, {}},
  };
  for (const auto& c : cases) {
    const MenuCommand got = menu_command(c.id);
    EXPECT_EQ(got.kind, c.expected.kind) << c.id;
    EXPECT_EQ(got.key, c.expected.key) << c.id;
    EXPECT_EQ(got.options_page, c.expected.options_page) << c.id;
    EXPECT_EQ(got.session_index, c.expected.session_index) << c.id;
  }
}

TEST(MenuSessions, LetterOrderOwnCheckedEndingRemoved) {
  std::array<bool, kSessionLetters> occupied{};
  occupied[0] = occupied[2] = occupied[3] = true;  // A, C, D
  // The array index gives both id and letter: index 2 becomes 2002 and Session &C, checked because
  // the second argument is also 2. The free index 1 leaves no entry, and the ids of the others do
  // not close up.
  EXPECT_EQ(session_menu_items(occupied, 2),
            (std::vector<SessionMenuItem>{{2000, "Session &A", false},
                                          {2002, "Session &C", true},
                                          {2003, "Session &D", false}}));
  occupied[2] = false;  // C ends
  EXPECT_EQ(session_menu_items(occupied, 3),
            (std::vector<SessionMenuItem>{{2000, "Session &A", false},
                                          {2003, "Session &D", true}}));
  occupied[25] = true;
  EXPECT_EQ(session_menu_items(occupied, 3).back(),
            (SessionMenuItem{2025, "Session &Z", false}));
  // An array with no occupied slot gives an empty list, even though the own index is 0.
  EXPECT_TRUE(session_menu_items({}, 0).empty());
}

TEST(MenuTexts, MessagesCarryTheSessionLetter) {
  // The warning is common to the three trace and dump messages, so it is written once and only the
  // first sentence differs between them.
  const std::string tail =
      ".\n\nMake sure this file is not accessible to others, since\nit may contain passwords or "
      "other important data.";
  EXPECT_EQ(trace_started_text('B'), "Screen data will now be traced to file SESSIONB.TRC" + tail);
  EXPECT_EQ(trace_stopped_text('B'), "File SESSIONB.TRC contains trace data" + tail);
  EXPECT_EQ(buffers_dumped_text('Z'), "Screen buffers were dumped to file SESSIONZ.TRC" + tail);
  EXPECT_EQ(toolbar_system_text(true), "Show Tool Bar");
  EXPECT_EQ(toolbar_system_text(false), "Hide Tool Bar");
  EXPECT_EQ(menubar_system_text(true), "Show Menu Bar");
  EXPECT_EQ(menubar_system_text(false), "Hide Menu Bar");
}

}  // namespace
}  // namespace pelko::app
