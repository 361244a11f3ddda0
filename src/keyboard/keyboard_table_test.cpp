// Keyboard files in both versions, the country layout on and off, and loading and saving with
// the fallback and every message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "keyboard/key_functions.h"
#include "keyboard/keyboard_files.h"
#include "platform/file_writer.h"
#include "platform/testing/recording_ui.h"
#include "platform/testing/temp_dir.h"

namespace pelko::keyboard {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a complete version 1.00 file in memory: 24 header bytes, 116 positions of four two-byte
// words, a count of 2 and two names, 24 + 928 + 1 + 16 = 969 bytes. The code of each word is its
// position, so a check after a load can tell which entry it is looking at.
Bytes v100_file() {
  const std::string header = "Pelko Keytable V1.00    ";
  Bytes f(header.begin(), header.end());
  for (std::size_t p = 0; p < kV100Positions; ++p) {
    for (int s = 0; s < 4; ++s) {
      const KeyWord w = KeyWord::make(KeyKind::Char, static_cast<std::uint8_t>(p));
      f.push_back(w.flags);
      f.push_back(w.code);
    }
  }
  f.push_back(2);
  // A name has no length or terminator in the file, so the literals are padded to exactly 8
  // characters and n + 8 leaves out the closing null.
  for (const char* n : {"LOGON   ", "TSO     "}) f.insert(f.end(), n, n + 8);
  return f;
}

TEST(KeyFile, Version100GainsThreeEntriesAndSavesAsVersion101) {
  const auto table = parse_key_file(v100_file());
  ASSERT_TRUE(table);
  // Position 115 is the last one the old file holds. Entries 116 to 118 must come from
  // kV100AddedEntries; reading them from the file would take the count and the names for key
  // words.
  EXPECT_EQ(table->word(115, 2), KeyWord::make(KeyKind::Char, 115));
  EXPECT_EQ(table->entries[116], kV100AddedEntries[0]);
  EXPECT_EQ(table->word(117, 1), KeyWord::make(Edit::PasteInsert));
  EXPECT_EQ(table->word(118, 1).code, '>');
  EXPECT_TRUE(table->word(118, 1).repeat());
  ASSERT_EQ(table->macro_names.size(), 2u);
  EXPECT_EQ(table->macro_name(0), "LOGON   ");
  EXPECT_EQ(table->macro_name(1), "TSO     ");

  const Bytes saved = key_file_bytes(*table);
  // 993 bytes, 24 more than the 969 that went in: the three added entries at 8 bytes each.
  ASSERT_EQ(saved.size(), 24u + 953u + 16u);
  EXPECT_EQ(std::string(saved.begin(), saved.begin() + 24), "Pelko Keytable V1.01    ");
  EXPECT_EQ(saved[24 + 952], 2);
  EXPECT_EQ(std::string(saved.begin() + 24 + 953, saved.end()), "LOGON   TSO     ");
  EXPECT_EQ(parse_key_file(saved), table);
}

TEST(KeyFile, DamagedFilesAreRefusedOrTrimmed) {
  KeyFileError error{};
  Bytes wrong = v100_file();
  // Index 6 is the K of "Keytable", inside the 15 characters that are compared.
  wrong[6] = 'X';
  EXPECT_FALSE(parse_key_file(wrong, &error));
  EXPECT_EQ(error, KeyFileError::BadHeader);
  // An empty file counts as a bad header, not as damaged, so the header has to be checked before
  // the room for the entries.
  EXPECT_FALSE(parse_key_file(Bytes{}, &error));
  EXPECT_EQ(error, KeyFileError::BadHeader);

  // Cut before the count byte: the keys are lost, so the file is refused.
  Bytes cut = v100_file();
  // 928 is 116 × 8, so the cut falls right after the last entry, and the count byte and the names
  // are gone.
  cut.resize(24 + 928);
  EXPECT_FALSE(parse_key_file(cut, &error));
  EXPECT_EQ(error, KeyFileError::Damaged);

  // A count beyond the names that are there keeps the whole names only.
  Bytes short_names = v100_file();
  // Of the 16 name bytes 13 remain, which is one whole name, while the count byte still says 2.
  short_names.resize(short_names.size() - 3);
  const auto t = parse_key_file(short_names, &error);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->macro_names.size(), 1u);
}

// Position 20 covers plain, repeating and assigned words, and position 54 the Num Lock twin. The
// layout is applied, checked word by word and then undone.
TEST(KeyLayout, ReplacesUnassignedWordsAndComesOffAgain) {
  KeyboardTable table;
  const KeyWord tab = KeyWord::make(Edit::Tab);
  table.entries[20] = {tab, tab, tab, tab};
  // The assigned bit marks the Ctrl word as set in the keyboard editor, so the layout has to pass
  // over it.
  table.entries[20][2].flags |= KeyWord::kAssigned | KeyWord::kRepeat;
  table.entries[20][0].flags |= KeyWord::kRepeat;
  // A keypad key marked with its twin takes the characters on the twin.
  table.entries[54][0].flags |= KeyWord::kNumLockTwin;
  // Copied after the flag bits are set, so that the last comparison also proves that undoing the
  // layout keeps them.
  const KeyboardTable original = table;

  // The third character is the one expected on the Alt word below. The empty save areas are filled
  // by apply_layout, so the list cannot be const and the same list must go to undo_layout.
  std::vector<intl::LayoutEntry> layout = {{20, {'q', 'Q', '@'}, {}}, {54, {'7', '7', '7'}, {}}};
  apply_layout(table, layout);
  EXPECT_EQ(table.word(20, 0).kind(), KeyKind::Char);
  EXPECT_EQ(table.word(20, 0).code, 'q');
  EXPECT_TRUE(table.word(20, 0).repeat()) << "other bits stay";
  EXPECT_EQ(table.word(20, 1).code, 'Q');
  EXPECT_EQ(table.word(20, 2), original.word(20, 2)) << "assigned in the editor";
  EXPECT_EQ(table.word(20, 3).code, '@');
  // Position 105 is the twin of 54: the '7' lands there and the marked key keeps its own word.
  EXPECT_EQ(table.word(105, 0).code, '7');
  EXPECT_EQ(table.word(54, 0), original.word(54, 0));

  undo_layout(table, layout);
  EXPECT_EQ(table, original);
}

// Keeps the file name in memory and counts session saves, so a test can see whether the fallback
// was made permanent.
struct Profile final : KeyboardProfile {
  std::string file;
  int saves = 0;
  std::string keyboard_file() override { return file; }
  void set_keyboard_file(std::string_view name) override { file = name; }
  void save_session() override { ++saves; }
};

// Gives the prepared answer whatever the filter, current name or last argument; an empty optional
// stands for a cancelled dialog. The recorded title shows which dialog was asked for.
struct Chooser final : platform::FileChooser {
  std::optional<std::string> answer;
  std::string title;
  std::optional<std::string> choose(std::string_view, std::string_view t, std::string_view,
                                    bool) override {
    title = t;
    return answer;
  }
};

class KeyFilesTest : public ::testing::Test {
 protected:
  void write(const std::string& name, const Bytes& b) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  Bytes read(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  // Must stay above dir, which is initialised from it: members are initialised in the order of
  // their declaration.
  const platform::testing::TempDir temp{"pelko-keys"};
  const std::filesystem::path dir = temp.path();
  platform::testing::RecordingUi ui;
  Chooser chooser;
  Profile profile;
  KeyboardTable table;
  std::vector<intl::LayoutEntry> layout = {{16, {'^', 0xB0, '^'}, {}}};
  // The result refers to the fixture's table, ui, chooser and profile and holds a span over
  // layout, so the vector must not be resized while the object is in use.
  KeyboardFiles make() { return KeyboardFiles(dir, table, layout, ui, chooser, profile); }
};

TEST_F(KeyFilesTest, ProfileFileLoadsWithTheLayout) {
  KeyboardFiles files = make();
  write("mine.key", v100_file());
  profile.file = "mine.key";
  EXPECT_EQ(files.load_keyboard(KeyboardFiles::Mode::Profile), 1);
  EXPECT_TRUE(ui.messages.empty());
  // The Shift word of position 16 shows the layout's 0xB0 in place of the file's code 16.
  EXPECT_EQ(table.word(16, 1).code, 0xB0);
  EXPECT_EQ(table.macro_names.size(), 2u);

  // Saving undoes the layout in the file only.
  ASSERT_TRUE(files.save_file("out.key"));
  const auto saved = parse_key_file(read("out.key"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->word(16, 1), KeyWord::make(KeyKind::Char, 16));
  EXPECT_EQ(table.word(16, 1).code, 0xB0);
  EXPECT_EQ(read("out.key").size(), 24u + 953u + 16u);
}

// Three profile loads in turn: neither file there, just the standard file there, and the standard
// file itself named but missing.
TEST_F(KeyFilesTest, MissingFilesFallBackToStandardWithTheirMessages) {
  KeyboardFiles files = make();
  profile.file = "gone.key";
  EXPECT_EQ(files.load_keyboard(KeyboardFiles::Mode::Profile), 0);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "Key file \"gone.key\" was not found and\nStandard.key could not be opened as an "
            "alternate.");
  EXPECT_EQ(ui.messages[0].caption, "Pelko - file not found");

  write("standard.key", v100_file());
  EXPECT_EQ(files.load_keyboard(KeyboardFiles::Mode::Profile), 1);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[1].text,
            "Key file \"gone.key\" was not found.\nStandard.key will be used as an alternate.");
  EXPECT_EQ(profile.file, "standard.key");
  // One save after two loads: the first load, which found no alternate, must leave the session
  // alone.
  EXPECT_EQ(profile.saves, 1);

  std::filesystem::remove(dir / "standard.key");
  // The odd case checks that the standard file is recognised whatever its spelling; otherwise the
  // message would offer it as its own alternate.
  profile.file = "Standard.KEY";
  EXPECT_EQ(files.load_keyboard(KeyboardFiles::Mode::Profile), 0);
  EXPECT_EQ(ui.messages.back().text,
            "File \"standard.key\" was not found.\nYou may need to re-install Pelko.");
}

TEST_F(KeyFilesTest, WrongHeaderKeepsTheTable) {
  KeyboardFiles files = make();
  // A word that differs from the default makes a table that was cleared by the failed load show up
  // too.
  table.entries[3][0] = KeyWord::make(Action::PF3);
  const KeyboardTable before = table;
  // The first 9 characters match the key file header and the tenth does not; at 12 bytes the file
  // is also shorter than the 15 that are compared.
  write("bad.key", Bytes{'P', 'e', 'l', 'k', 'o', ' ', 'K', 'e', 'y', 'p', 'a', 'd'});
  profile.file = "bad.key";
  EXPECT_EQ(files.load_keyboard(KeyboardFiles::Mode::Profile), 0);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "bad.key is not a valid Pelko keyfile");
  EXPECT_EQ(ui.messages[0].caption, "Pelko File Error");
  EXPECT_EQ(table, before);
}

TEST_F(KeyFilesTest, ChooserLoadsAndSavesAddingTheExtension) {
  KeyboardFiles files = make();
  write("picked.key", v100_file());
  chooser.answer = "picked";
  EXPECT_EQ(files.load_keyboard(KeyboardFiles::Mode::Choose), 1);
  EXPECT_EQ(chooser.title, "Load a Keyboard File");
  chooser.answer = "copy";
  EXPECT_EQ(files.load_keyboard(KeyboardFiles::Mode::SaveAs), 1);
  EXPECT_EQ(chooser.title, "Save Keyboard File");
  EXPECT_TRUE(std::filesystem::exists(dir / "copy.key"));
  // A cancelled chooser gives 0, the same result as a failed load.
  chooser.answer.reset();
  EXPECT_EQ(files.load_keyboard(KeyboardFiles::Mode::Choose), 0);
}

TEST_F(KeyFilesTest, SaveFailureNamesTheSystemErrorAndKeepsTheOldFile) {
  KeyboardFiles files = make();
  EXPECT_FALSE(files.save_file("no/such/dir.key"));
  ASSERT_EQ(ui.messages.size(), 1u);
#ifdef _WIN32
  // Windows has its own number for a missing directory, and the reason after the colon is system
  // text, so just the start is compared.
  EXPECT_TRUE(ui.messages[0].text.starts_with("Error 3 while saving no/such/dir.key: "))
      << ui.messages[0].text;
#else
  EXPECT_EQ(ui.messages[0].text, "Error 2 while saving no/such/dir.key: No such file or directory");
#endif
  EXPECT_EQ(ui.messages[0].caption, "File Save Error");

  write("mine.key", v100_file());
  // The unloaded table needs 24 + 953 = 977 bytes, so with room for 100 the write has to fail.
  platform::set_disk_room_for_testing(100);
  const bool saved = files.save_file("mine.key");
  // The limit is lifted before the result is checked, so that it cannot reach later tests.
  platform::set_disk_room_for_testing(std::nullopt);
  EXPECT_FALSE(saved);
  EXPECT_EQ(read("mine.key"), v100_file());
  // One directory entry means that the failed save left no partial file beside the old one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator()),
            1);
  ASSERT_EQ(ui.messages.size(), 2u);
#ifndef _WIN32
  EXPECT_EQ(ui.messages[1].text, "Error 28 while saving mine.key: No space left on device");
#endif
}

}  // namespace
}  // namespace pelko::keyboard
