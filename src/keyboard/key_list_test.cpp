// The key list file: its layout, the checks on reading, the lookups, and the shipped file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "keyboard/key_functions.h"
#include "keyboard/key_list.h"
#include "platform/testing/recording_ui.h"
#include "platform/testing/temp_dir.h"

namespace pelko::keyboard {
namespace {

// Codes follow the order of the names, starting at 0, so each record's position equals its code.
// An empty name still takes a code and gets the description "about ".
std::vector<KeyListRecord> records(std::initializer_list<std::string_view> names) {
  std::vector<KeyListRecord> out;
  std::uint8_t code = 0;
  for (const auto n : names) out.push_back({code++, 0, std::string(n), "about " + std::string(n)});
  return out;
}

// Seven records, a body of 1129 bytes and a file of 1155. "Both" is on purpose in two sections, as
// Action code 2 and Edit code 1, and the last Edit record has no name; the lookup tests depend on
// both.
std::vector<std::uint8_t> small_list() {
  return build_key_list(records({"Attn", "Clear", "Both"}), records({"Backspace", "Both", ""}),
                        records({"ScreenCapture"}));
}

// Takes an int so that the tests can store negative lengths: -160 becomes 60 FF.
void put_i16(std::vector<std::uint8_t>& b, std::size_t at, int v) {
  b[at] = static_cast<std::uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

// Offsets are spelled out as numbers rather than taken from the constants, so a changed constant
// makes this test fail instead of moving along with it.
TEST(KeyList, LayoutOfABuiltList) {
  const auto b = small_list();
  ASSERT_EQ(b.size(), 24u + 2 + 9 + 7 * 160);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 24), "Pelko Keylist V1.00     ");
  EXPECT_EQ(b[24] | (b[25] << 8), 9 + 7 * 160);
  EXPECT_EQ(b[26] | (b[27] << 8), 480);
  EXPECT_EQ(b[28] | (b[29] << 8), 480);
  EXPECT_EQ(b[30] | (b[31] << 8), 160);
  EXPECT_EQ(b[32], 3);
  EXPECT_EQ(b[33], 3);
  EXPECT_EQ(b[34], 1);
  const std::size_t edit1 = 26 + 9 + 480 + 160;  // Edit record of code 1
  EXPECT_EQ(b[edit1], 1);
  // Building the string from a pointer stops at the first NUL, so this also checks that the field
  // is terminated. The description starts at 32, after two bytes and the 30-byte name.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[edit1 + 2])), "Both");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[edit1 + 32])), "about Both");
}

TEST(KeyList, LookupsUseTheFile) {
  // Starts as Damaged so that the check below proves a successful parse writes None.
  KeyListError error = KeyListError::Damaged;
  const auto list = KeyList::parse(small_list(), &error);
  ASSERT_TRUE(list);
  EXPECT_EQ(error, KeyListError::None);
  EXPECT_EQ(list->find_function("both"), KeyWord::make(KeyKind::Action, 2))
      << "an Action name wins over an Edit name";
  EXPECT_EQ(list->find_function("BACKSPACE"), KeyWord::make(KeyKind::Edit, 0));
  EXPECT_EQ(list->find_function("screencapture"), KeyWord::make(KeyKind::Oper, 0));
  EXPECT_EQ(list->find_function(""), std::nullopt) << "the unnamed record is not a match";
  EXPECT_EQ(list->find_function("Enter"), std::nullopt);
  EXPECT_EQ(list->function_name(KeyWord{0x41, 1}), "Clear") << "flags are ignored";
  // The Edit section holds 480 bytes, and code 3 would start right at its end.
  EXPECT_EQ(list->function_name(KeyWord::make(KeyKind::Edit, 3)), "") << "past the section";
  EXPECT_EQ(list->function_name(KeyWord::make(KeyKind::Oper, 0xFF)), "");
  EXPECT_EQ(list->description(KeyWord::make(KeyKind::Edit, 1)), "E:Both");
  // The macro name is supplied by the caller, and its trailing blanks do not appear in the result.
  EXPECT_EQ(list->description(KeyWord::make(KeyKind::Macro, 4), "MYMAC   "), "M:MYMAC");
  EXPECT_EQ(list->record(KeyKind::Edit, 1)->description, "about Both");
  EXPECT_EQ(list->record(KeyKind::Oper, 1), std::nullopt);
}

// The bytes are changed after building, so that a record's code and position differ and the counts
// are smaller than the sections. Lower counts still parse, because a section may hold more bytes
// than its records need.
TEST(KeyList, FindTakesTheCodeFromTheRecordAndStopsAtTheCount) {
  auto b = small_list();
  b[26 + 9 + 2 * 160] = 0x1E;  // Action record 2 ("Both") claims code 0x1E
  b[33] = 1;                   // only the first Edit record counts
  const auto list = KeyList::parse(b, nullptr);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->find_function("Both"), KeyWord::make(KeyKind::Action, 0x1E));
  b[32] = 2;  // the Action "Both" is no longer counted; the Edit one is past the Edit count
  EXPECT_EQ(KeyList::parse(b, nullptr)->find_function("Both"), std::nullopt);
}

TEST(KeyList, RefusesWhatDoesNotFit) {
  const auto good = small_list();
  struct Case {
    const char* what;
    void (*damage)(std::vector<std::uint8_t>&);
    KeyListError error;
  };
  // Each case breaks one rule of the good list. Cut to 20 bytes, the file still matches the header
  // text but has no length, so it is Damaged; cut to 10 it cannot match and is BadHeader. An Oper
  // size of 400 makes the sections end at 9 + 480 + 480 + 400 = 1369, past the body's 1129. Two
  // Oper records need 320 bytes where the section has 160.
  const Case cases[] = {
      {"NUL in place of the blank", [](auto& b) { b[19] = 0; }, KeyListError::BadHeader},
      {"other version", [](auto& b) { b[18] = '1'; }, KeyListError::BadHeader},
      {"lower case", [](auto& b) { b[0] = 'p'; }, KeyListError::BadHeader},
      {"only a header", [](auto& b) { b.resize(20); }, KeyListError::Damaged},
      {"short header", [](auto& b) { b.resize(10); }, KeyListError::BadHeader},
      {"no length", [](auto& b) { b.resize(25); }, KeyListError::Damaged},
      {"body shorter than its length", [](auto& b) { b.pop_back(); }, KeyListError::Damaged},
      {"negative length", [](auto& b) { put_i16(b, 24, -1); }, KeyListError::Damaged},
      {"length below the body header", [](auto& b) { put_i16(b, 24, 8); }, KeyListError::Damaged},
      {"sections beyond the body", [](auto& b) { put_i16(b, 30, 400); }, KeyListError::Damaged},
      {"negative section", [](auto& b) { put_i16(b, 28, -160); }, KeyListError::Damaged},
      {"more records than bytes", [](auto& b) { b[34] = 2; }, KeyListError::Damaged},
  };
  for (const Case& c : cases) {
    auto b = good;
    c.damage(b);
    // Starts as None, which no case expects, so parse must have set the reason itself.
    KeyListError error = KeyListError::None;
    EXPECT_FALSE(KeyList::parse(b, &error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

TEST(KeyList, AcceptsAnyHeaderTailAndBoundsUnterminatedNames) {
  auto b = small_list();
  b[20] = 0;
  b[23] = 0xFF;
  b.push_back(0x55);  // bytes after the body are not part of it
  // Covers the 30-byte name and the 128-byte description together. With no NUL in either, the
  // field width alone must keep the name from running into the description.
  std::fill_n(b.begin() + 26 + 9 + 2, 158, std::uint8_t{'X'});  // Action 0: no terminators
  const auto list = KeyList::parse(b, nullptr);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->function_name(KeyWord::make(KeyKind::Action, 0)), std::string(30, 'X'));
  EXPECT_EQ(list->record(KeyKind::Action, 0)->description, std::string(128, 'X'));
}

class KeyListFile : public ::testing::Test {
 protected:
  void write(const std::vector<std::uint8_t>& b) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  const platform::testing::TempDir dir{"pelko-key-list"};
  std::string path = dir.file("key.lst");
  platform::testing::RecordingUi ui;
};

// Three loads use one path and one recorder, so the message count builds up: one for the missing
// file, a second for the bad header, and still two after the valid list.
TEST_F(KeyListFile, MissingAndInvalidFilesGiveTheStartUpMessages) {
  EXPECT_FALSE(load_key_list(path, ui));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "File \"key.lst\" was not found.\nYou may need to re-install Pelko.");
  EXPECT_EQ(ui.messages[0].caption, "Pelko - file not found");

  auto b = small_list();
  b[19] = 0;
  write(b);
  EXPECT_FALSE(load_key_list(path, ui));
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[1].text,
            "KEY.LST is not a valid keylist file for this version\nPelko cannot run without it");
  EXPECT_EQ(ui.messages[1].caption, "Pelko Installation Error");

  write(small_list());
  const auto list = load_key_list(path, ui);
  ASSERT_TRUE(list);
  EXPECT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(list->record_count(KeyKind::Edit), 3u);
}

TEST_F(KeyListFile, TheShippedListHoldsTheCatalogue) {
  const auto list = load_key_list(PELKO_SHIPPED_KEY_LST, ui);
  ASSERT_TRUE(list) << PELKO_SHIPPED_KEY_LST;
  EXPECT_TRUE(ui.messages.empty());
  // 152 records over the three sections, 24355 bytes in all. Adding a function to the shipped list
  // changes this number.
  EXPECT_EQ(std::filesystem::file_size(PELKO_SHIPPED_KEY_LST), 26u + 9 + 152 * 160);
  for (const KeyKind kind : {KeyKind::Action, KeyKind::Edit, KeyKind::Oper}) {
    const auto names = function_names(kind);
    ASSERT_EQ(list->record_count(kind), names.size());
    for (std::size_t code = 0; code < names.size(); ++code) {
      const auto r = list->record(kind, code);
      // Position and code must agree, because function_name goes by position while find_function
      // returns the stored code.
      EXPECT_EQ(r->code, code);
      EXPECT_EQ(r->name, names[code]);
      EXPECT_FALSE(r->description.empty()) << names[code];
      const auto k = KeyWord::make(kind, static_cast<std::uint8_t>(code));
      EXPECT_EQ(list->function_name(k), names[code]);
      // Codes without a name have an empty entry, which find_function refuses by rule. For the
      // others the list and the built-in catalogue must arrive at the same word.
      if (!names[code].empty()) {
        EXPECT_EQ(list->find_function(names[code]), catalogue_find(names[code]));
      }
    }
  }
  EXPECT_EQ(list->find_function("pf8"), KeyWord::make(Action::PF8));
  // The whole flags byte is compared, so Reset must not have the repeat flag too, nor Left the
  // immediate one.
  EXPECT_EQ(list->record(KeyKind::Edit, code_of(Edit::Reset))->default_flags, kDefaultImmediate);
  EXPECT_EQ(list->record(KeyKind::Edit, code_of(Edit::Left))->default_flags, kDefaultRepeat);
}

}  // namespace
}  // namespace pelko::keyboard
