// Tool bar and keypad files: the shipped ones read back byte for byte, damaged blocks refused
// with their messages (every block handed over at its exact size, so that a read past it is a
// sanitizer's fault), the conversion of old files written back once, the load modes with their
// fallback and messages, and saving.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "keyboard/key_functions.h"
#include "keypad/bar_files.h"
#include "platform/file_writer.h"
#include "platform/testing/recording_ui.h"
#include "platform/testing/temp_dir.h"

namespace pelko::keypad {
namespace {

using Bytes = std::vector<std::uint8_t>;
using keyboard::Action;
using keyboard::Edit;
using keyboard::KeyKind;
using keyboard::KeyWord;
using keyboard::Oper;

// A file that cannot be opened gives an empty vector and no error, so a missing one shows up in
// the caller's size check, parse or comparison. Binary mode keeps line-end bytes inside the blocks
// from being translated on Windows.
Bytes read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces an earlier file of that name. The stream is a temporary, so it is flushed and closed
// when the statement ends, before the code under test opens the path.
void write(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The same word goes into all four slots, so converting a button changes four words at once; the
// byte count in the conversion test relies on that. The pixels take one byte each, 18 * 16 = 288
// by default, and are sized from width and height so that the three agree.
NewButton new_button(KeyWord word, int left = 0, int width = 18, int height = 16) {
  NewButton s;
  s.left = static_cast<std::int16_t>(left);
  s.words = {word, word, word, word};
  s.width = width;
  s.height = height;
  s.pixels.assign(static_cast<std::size_t>(width * height), kTransparentIndex);
  return s;
}

// The file of a block of these buttons, with the flags as given (0: an old, unconverted file).
Bytes file_of(BlockKind kind, std::uint8_t flags, const std::vector<NewButton>& buttons,
              const std::vector<std::string>& names = {}) {
  std::vector<Bytes> records;
  // Each button becomes a record of its own before make_block joins them with the names. The kind
  // matters only at the end, when file_bytes puts the header in front.
  for (const auto& s : buttons) records.push_back(button_record(s));
  const auto block = make_block(flags, records, names);
  EXPECT_TRUE(block);
  return block->file_bytes(kind);
}

TEST(ShippedFiles, ReadBackByteForByte) {
  struct File {
    const char* name;
    BlockKind kind;
  };
  for (const File f : {File{"standard.bar", BlockKind::Toolbar}, File{"bar.def", BlockKind::Toolbar},
                       File{"standard.pad", BlockKind::Keypad}, File{"pad.def", BlockKind::Keypad},
                       File{"tool.lst", BlockKind::Toolbar}, File{"toolword.lst", BlockKind::Toolbar}}) {
    SCOPED_TRACE(f.name);
    const Bytes bytes = read(std::filesystem::path(PELKO_DIST_DIR) / f.name);
    BlockError error{};
    const auto block = parse_bar_file(f.kind, bytes, &error);
    // Stops the whole test, because the lines below dereference the block; files later in the list
    // are then not looked at.
    ASSERT_TRUE(block) << describe(error);
    // Parsing and writing out again must give the very bytes that were read, so a field dropped or
    // altered on the way would show here.
    EXPECT_EQ(block->file_bytes(f.kind), bytes);
    EXPECT_NE(block->flags() & kConvertedFlag, 0) << "shipped files are converted";
    ASSERT_FALSE(block->buttons().empty());
    for (const Button& b : block->buttons()) {
      EXPECT_FALSE(keyboard::catalogue_name(b.words[0]).empty()) << b.offset;
      // The unpacked face has one entry per pixel, so any padding at the end of the stored bitmap
      // rows must not show through in the count.
      EXPECT_EQ(face_pixels(*block, b, 0).size(), static_cast<std::size_t>(b.width * b.height));
    }
  }
  // The tool bar is one row of 17-pixel faces that fits the 28-pixel bar; each button starts
  // where the one before ends (its width and 4).
  const auto bar = parse_bar_file(BlockKind::Toolbar,
                                  read(std::filesystem::path(PELKO_DIST_DIR) / "standard.bar"));
  ASSERT_TRUE(bar);
  int left = 0;
  for (const Button& b : bar->buttons()) {
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.left, left);
    EXPECT_EQ(b.height, 17);
    left += b.width + 4;
  }
  EXPECT_EQ(bar->buttons()[0].words[0], KeyWord::make(Action::Enter));
  // The keypad closes after a click and shows its tips.
  const auto pad = parse_bar_file(BlockKind::Keypad,
                                  read(std::filesystem::path(PELKO_DIST_DIR) / "standard.pad"));
  ASSERT_TRUE(pad);
  // Compares the whole flag byte where the loop above masks a single bit, so a further flag set in
  // the shipped keypad fails too.
  EXPECT_EQ(pad->flags(), kConvertedFlag | kShowTipsFlag);
}

TEST(ShippedFiles, BitmapButtonsSuitTheEditorsOffer) {
  for (const char* name : {"logon.bmp", "logoff.bmp"}) {
    SCOPED_TRACE(name);
    const Bytes bmp = read(std::filesystem::path(PELKO_DIST_DIR) / name);
    // Has to hold before the reads below, which go as far as byte 29 of the file.
    ASSERT_GT(bmp.size(), 14u + 120u);
    EXPECT_LT(bmp.size(), 2000u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // These are the offsets of the BMP format: the file size at 2, then, after the 14-byte file
    // header, the info header with the width at 4, the height at 8 and the bits per pixel at 14.
    // The pictures must therefore be 17 high, at most 100 wide and of 16 colours.
    EXPECT_EQ(read_i32(bmp, 2), static_cast<std::int32_t>(bmp.size()));
    EXPECT_EQ(read_i32(bmp, 14 + 8), 17);
    EXPECT_LE(read_i32(bmp, 14 + 4), 100);
    EXPECT_EQ(read_i16(bmp, 14 + 14), 4);
    // As the editors make a button of it: the record's fixed part, then the file from its
    // info header on, in a record of the file's size + 16 (14 bytes to spare).
    Bytes record(16, 0);
    // The record length is stored low byte first. A bitmap of 1000 bytes gives 1016, which is
    // 0x03F8, stored as F8 03; the limit of 2000 checked above keeps it within the two bytes.
    record[6] = static_cast<std::uint8_t>((bmp.size() + 16) & 0xFF);
    record[7] = static_cast<std::uint8_t>((bmp.size() + 16) >> 8);
    record.insert(record.end(), bmp.begin() + 14, bmp.end());
    // With the same 1000 bytes the record holds 16 + 986 = 1002 by now, and zeros fill it up to
    // the 1016 that its length field states.
    record.resize(bmp.size() + 16, 0);
    const auto block = make_block(0, std::vector<Bytes>{record}, {});
    EXPECT_TRUE(block);
  }
}

TEST(ButtonBlock, DamagedBlocksAreRefused) {
  const Bytes good = file_of(BlockKind::Toolbar, kConvertedFlag,
                             {new_button(KeyWord::make(Action::PF3)), new_button(KeyWord::make(Action::Enter))},
                             {"LOGON"});
  // The undamaged file has to parse, or the refusals below would prove nothing about the damage
  // done to it.
  ASSERT_TRUE(parse_bar_file(BlockKind::Toolbar, good));
  // Positions in the file. The second record is found by adding the first one's stored length to
  // its start, while the name table's offset counts from the start of the block, so block has to
  // be added whenever names_at is used.
  const std::size_t block = kHeaderSize;
  const std::size_t first = block + kFirstRecord;
  const std::size_t second = first + static_cast<std::size_t>(read_i16(good, first + kRecordLength));
  const auto names_at = static_cast<std::size_t>(read_i16(good, block + kBlockNameTable));
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    BlockError error;
  };
  // Writes a 16-bit value low byte first, negative ones in two's complement: -4 becomes FC FF,
  // which reads back as -4 and not as 65532.
  const auto set16 = [](Bytes& b, std::size_t at, int v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  };
  // Each case breaks one thing and names the check that must catch it. A face's width is a 32-bit
  // value at +4, so 0x40 in byte +7 makes it more than a thousand million, and clearing the low
  // two bytes turns 18 into 0. Height 17 in place of 16 asks for one more row than the record
  // holds. The block cut inside a record expects NameTable, not RecordLength: the cut also removes
  // the table, and that has to be noticed before the records are walked.
  const Case cases[] = {
      {"a record of length 0", [&](Bytes& b) { set16(b, first + kRecordLength, 0); },
       BlockError::RecordLength},
      {"a negative record length", [&](Bytes& b) { set16(b, second + kRecordLength, -120); },
       BlockError::RecordLength},
      {"a record into the name table",
       [&](Bytes& b) { set16(b, second + kRecordLength, read_i16(b, second + kRecordLength) + 1); },
       BlockError::RecordLength},
      {"more buttons than records", [&](Bytes& b) { b[block + kBlockButtonCount] = 3; },
       BlockError::RecordLength},
      {"255 buttons", [&](Bytes& b) { b[block + kBlockButtonCount] = 255; },
       BlockError::RecordLength},
      {"the name table past the block", [&](Bytes& b) { set16(b, block + kBlockNameTable, 30000); },
       BlockError::NameTable},
      {"a negative name table offset", [&](Bytes& b) { set16(b, block + kBlockNameTable, -4); },
       BlockError::NameTable},
      {"more names than bytes", [&](Bytes& b) { b[block + names_at] = 2; }, BlockError::NameTable},
      {"a face of no width", [&](Bytes& b) { set16(b, first + kRecordFace + 4, 0); },
       BlockError::FaceSize},
      {"a face wider than anything", [&](Bytes& b) { b[first + kRecordFace + 7] = 0x40; },
       BlockError::FaceSize},
      {"a 256-colour face", [&](Bytes& b) { b[first + kRecordFace + 14] = 8; },
       BlockError::FaceFormat},
      {"a face larger than its record", [&](Bytes& b) { b[first + kRecordFace + 8] = 17; },
       BlockError::PixelsPastRecord},
      {"a block cut short", [&](Bytes& b) { b.resize(block + 3); }, BlockError::TooShort},
      {"a block cut inside its names", [&](Bytes& b) { b.resize(b.size() - 1); },
       BlockError::NameTable},
      {"a block cut inside a record", [&](Bytes& b) { b.resize(second + 60); },
       BlockError::NameTable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so that damage does not add up. Shortening a vector keeps its
    // old allocation, and reading past the new end could go unnoticed there; that is why the
    // result is copied once more before parsing.
    Bytes damaged = good;
    c.damage(damaged);
    // Exactly as large as it is: a read past it is the sanitizer's error.
    const Bytes exact(damaged.begin(), damaged.end());
    BlockError error{};
    EXPECT_FALSE(parse_bar_file(BlockKind::Toolbar, exact, &error));
    EXPECT_EQ(error, c.error) << describe(error);
  }
  BlockError error{};
  // Everything behind the header is valid here, so only the header can be the reason for the
  // refusal.
  EXPECT_FALSE(parse_bar_file(BlockKind::Keypad, good, &error)) << "a tool bar is no keypad";
  EXPECT_EQ(error, BlockError::Header);
}

TEST(ButtonBlock, ImmediateBitsOfOldFiles) {
  struct Case {
    KeyWord before;
    bool immediate_after;
  };
  // The expected bit depends on the function, not just on its kind: Reset and Copy become
  // immediate, Tab and Paste do not. MoveCursorToMouseEnter starts with the bit set and must lose
  // it, so the conversion assigns the bit and does not merely add it.
  const Case cases[] = {
      {KeyWord::make(Action::Attn), true},       {KeyWord::make(Action::SysReq), true},
      {KeyWord::make(Action::PF3), false},       {KeyWord::make(Action::Enter), false},
      {KeyWord::make(Edit::Reset), true},        {KeyWord::make(Edit::Copy), true},
      {KeyWord::make(Edit::SelectAll), true},    {KeyWord::make(Edit::FindClear), true},
      {KeyWord::make(Edit::Tab), false},         {KeyWord::make(Edit::Paste), false},
      {KeyWord::make(Oper::PrintScreen), true},  {KeyWord::make(Oper::ShowKeyPad), true},
      {KeyWord::make(Oper::MoveCursorToMouseEnter, true), false},
      {KeyWord::make(KeyKind::Char, 'a'), false}, {KeyWord::make(KeyKind::Macro, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(keyboard::catalogue_name(c.before)) + " " +
                 std::to_string(c.before.flags));
    const KeyWord after = convert_immediate_bit(c.before);
    EXPECT_EQ(after.immediate(), c.immediate_after);
    // Only the immediate bit may change; a button must still do the same thing after the
    // conversion.
    EXPECT_EQ(after.kind(), c.before.kind());
    EXPECT_EQ(after.code, c.before.code);
  }
}

// A profile in memory. Tests set the names before a load and read them afterwards, and the save
// count tells whether the fallback has stored its replacement name.
struct Profile final : BarProfile {
  std::string toolbar = "standard.bar";
  std::string keypad = "standard.pad";
  int saves = 0;
  std::string toolbar_file() override { return toolbar; }
  void set_toolbar_file(std::string_view name) override { toolbar = std::string(name); }
  std::string keypad_file() override { return keypad; }
  void save_session() override { ++saves; }
};

// Gives the prepared answer at once, nullopt standing for a cancelled dialog, and keeps the last
// title and filter. The answer is passed on exactly as set, so an extension missing from it has to
// be added by BarFiles.
struct Chooser final : platform::FileChooser {
  std::optional<std::string> answer;
  std::string title;
  std::string filter;
  std::optional<std::string> choose(std::string_view f, std::string_view t, std::string_view,
                                    bool) override {
    title = std::string(t);
    filter = std::string(f);
    return answer;
  }
};

class BarFilesTest : public ::testing::Test {
 protected:
  // The disk limit is set through a free function and would outlast the fixture. TearDown also
  // runs after a failed ASSERT, so the next test starts without a limit.
  void TearDown() override { platform::set_disk_room_for_testing(std::nullopt); }

  // The order of the members matters: dir is taken from temp, and files keeps references to ui,
  // chooser and profile, so it is built after them and destroyed before them.
  const platform::testing::TempDir temp{"pelko-bars"};
  std::filesystem::path dir = temp.path();
  platform::testing::RecordingUi ui;
  Chooser chooser;
  Profile profile;
  BarFiles files{dir, ui, chooser, profile};
};

TEST_F(BarFilesTest, AnOldToolbarIsConvertedAndWrittenBackOnce) {
  BarFiles& f = files;
  const Bytes old = file_of(BlockKind::Toolbar, 0,
                            {new_button(KeyWord::make(Edit::Reset)), new_button(KeyWord::make(Action::PF3))});
  write(dir / "standard.bar", old);
  ASSERT_EQ(f.load_toolbar(BarFiles::Mode::Profile), 1);
  EXPECT_TRUE(ui.messages.empty());
  const auto& buttons = f.toolbar().buttons();
  ASSERT_EQ(buttons.size(), 2u);
  // The last of the four slots is checked, so a conversion that stopped after the first would
  // fail.
  EXPECT_EQ(buttons[0].words[3], KeyWord::make(Edit::Reset, true));
  EXPECT_EQ(buttons[1].words[0], KeyWord::make(Action::PF3));

  const Bytes rewritten = read(dir / "standard.bar");
  // Equal sizes are required before the byte-by-byte loop below indexes both files with one
  // counter.
  ASSERT_EQ(rewritten.size(), old.size());
  EXPECT_EQ(rewritten[kHeaderSize], kConvertedFlag);
  const auto again = parse_bar_file(BlockKind::Toolbar, rewritten);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, f.toolbar());
  // Only the flag and the immediate bits changed, nothing else.
  std::size_t differences = 0;
  for (std::size_t i = 0; i < old.size(); ++i) differences += old[i] != rewritten[i];
  // One byte for the block's flags and four for the words of the Reset button. PF3 is not an
  // immediate function, so its four words stay as they were.
  EXPECT_EQ(differences, 1u + 4u);

  // The second load leaves the file as it is.
  const auto written = std::filesystem::last_write_time(dir / "standard.bar");
  ASSERT_EQ(f.load_toolbar(BarFiles::Mode::Profile), 1);
  EXPECT_EQ(read(dir / "standard.bar"), rewritten);
  // Rewriting the same bytes would pass the comparison of contents, so the time of the last write
  // is compared as well.
  EXPECT_EQ(std::filesystem::last_write_time(dir / "standard.bar"), written);
}

TEST_F(BarFilesTest, AFileThatCannotBeWrittenBackStillLoads) {
  write(dir / "old.bar", file_of(BlockKind::Toolbar, 0, {new_button(KeyWord::make(Action::Attn))}));
  profile.toolbar = "old.bar";
  // No room on the disk makes the write-back fail while reading still works. The load must succeed
  // without a message, with the converted words in memory and the old flag byte still in the file.
  platform::set_disk_room_for_testing(0);
  ASSERT_EQ(files.load_toolbar(BarFiles::Mode::Profile), 1);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(files.toolbar().buttons()[0].words[0].immediate());
  EXPECT_EQ(read(dir / "old.bar")[kHeaderSize], 0) << "the file is as it was";
}

TEST_F(BarFilesTest, MissingToolbarFallsBackToStandardWithItsMessages) {
  // The folder is empty at first, so both the named file and the fallback are missing. The test
  // then adds standard.bar, and at the end removes it again, to reach each of the three messages.
  profile.toolbar = "mine.bar";
  EXPECT_EQ(files.load_toolbar(BarFiles::Mode::Profile), 0);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "Tool file \"mine.bar\" was not found and\nStandard.bar could not be opened as an "
            "alternate.");
  EXPECT_EQ(ui.messages[0].caption, "Pelko - file not found");

  write(dir / "standard.bar", file_of(BlockKind::Toolbar, 1, {new_button(KeyWord::make(Action::PF1))}));
  EXPECT_EQ(files.load_toolbar(BarFiles::Mode::Profile), 1);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[1].text,
            "Tool file \"mine.bar\" was not found.\nStandard.bar will be used as an alternate.");
  EXPECT_EQ(profile.toolbar, "standard.bar");
  // One save over both loads: the failed attempt before must not have stored anything.
  EXPECT_EQ(profile.saves, 1);
  EXPECT_EQ(files.toolbar().buttons().size(), 1u);

  std::filesystem::remove(dir / "standard.bar");
  // The capitals show that the name is compared without regard to case. Otherwise standard.bar
  // would be tried as an alternate for itself and the message would be the other one.
  profile.toolbar = "STANDARD.BAR";
  EXPECT_EQ(files.load_toolbar(BarFiles::Mode::Profile), 0);
  EXPECT_EQ(ui.messages.back().text,
            "File \"standard.bar\" was not found.\nYou may need to re-install Pelko.");
  EXPECT_EQ(files.toolbar().buttons().size(), 1u) << "the tool bar in use stays";
}

TEST_F(BarFilesTest, InvalidFilesAreRefusedAndTheBlocksInUseStay) {
  write(dir / "standard.bar", file_of(BlockKind::Toolbar, 1, {new_button(KeyWord::make(Action::PF1))}));
  write(dir / "standard.pad", file_of(BlockKind::Keypad, 1, {new_button(KeyWord::make(Action::PF2))}));
  ASSERT_EQ(files.load_toolbar(BarFiles::Mode::Profile), 1);
  ASSERT_EQ(files.load_keypad(BarFiles::Mode::Profile), 1);

  Bytes damaged = read(dir / "standard.bar");
  // Clears both bytes of the first record's length, a damage that lies behind a valid header.
  damaged[kHeaderSize + kFirstRecord + kRecordLength] = 0;
  damaged[kHeaderSize + kFirstRecord + kRecordLength + 1] = 0;
  write(dir / "zero.bar", damaged);
  // The next two files have the right extension but the contents of the other kind, so the header
  // decides and not the name.
  write(dir / "pad.bar", read(dir / "standard.pad"));
  write(dir / "bar.pad", read(dir / "standard.bar"));
  for (const char* name : {"zero.bar", "pad.bar"}) {
    profile.toolbar = name;
    EXPECT_EQ(files.load_toolbar(BarFiles::Mode::Profile), 0);
    EXPECT_EQ(ui.messages.back().text,
              std::string(name) + " is not a valid Pelko Toolfile for this version");
    EXPECT_EQ(ui.messages.back().caption, "Pelko File Error");
  }
  EXPECT_EQ(files.toolbar().buttons()[0].words[0], KeyWord::make(Action::PF1));

  profile.keypad = "bar.pad";
  EXPECT_EQ(files.load_keypad(BarFiles::Mode::Profile), 0);
  EXPECT_EQ(ui.messages.back().text, "bar.pad is not a valid Pelko KeyPad file for this version");
  // A missing keypad file is reported under the general error caption, unlike a missing tool bar
  // file.
  profile.keypad = "none.pad";
  EXPECT_EQ(files.load_keypad(BarFiles::Mode::Profile), 0);
  EXPECT_EQ(ui.messages.back().text, "KeyPad file \"none.pad\" not found");
  EXPECT_EQ(ui.messages.back().caption, "Pelko File Error");
  EXPECT_EQ(files.keypad().buttons()[0].words[0], KeyWord::make(Action::PF2));
  // The count also covers the two refused tool bars: standard.bar was there, yet an invalid file
  // does not lead to the fallback as a missing one does.
  EXPECT_EQ(profile.saves, 0) << "a keypad has no fallback";
}

TEST_F(BarFilesTest, ChosenFilesAndSaving) {
  write(dir / "other.pad",
        file_of(BlockKind::Keypad, 1,
                {new_button(KeyWord::make(Action::PF1)), new_button(KeyWord::make(KeyKind::Macro, 1), 23),
                 new_button(KeyWord::make(Action::PF3), 46)},
                {"LOGON", "TSO"}));
  // Without an extension; the load finds other.pad only because ".pad" is added for a keypad.
  chooser.answer = "other";
  ASSERT_EQ(files.load_keypad(BarFiles::Mode::Choose), 1);
  EXPECT_EQ(chooser.title, "Load a KeyPad File");
  EXPECT_EQ(chooser.filter, "*.pad");
  // Macro names are counted from 0, so 1 is the second name, and an index past the last name gives
  // an empty string.
  EXPECT_EQ(files.keypad().macro_name(1), "TSO");
  EXPECT_EQ(files.keypad().macro_name(2), "");

  // 3 buttons and 2 names save as the header, N and 17 bytes.
  chooser.answer = "saved";
  // With SaveAs the load function writes the block in use and reads nothing, again returning 1 for
  // success.
  ASSERT_EQ(files.load_keypad(BarFiles::Mode::SaveAs), 1);
  EXPECT_EQ(chooser.title, "Save KeyPad File");
  const Bytes saved = read(dir / "saved.pad");
  const auto names_at = static_cast<std::size_t>(read_i16(saved, kHeaderSize + kBlockNameTable));
  EXPECT_EQ(saved.size(), kHeaderSize + names_at + 17);
  EXPECT_EQ(parse_bar_file(BlockKind::Keypad, saved), files.keypad());

  chooser.answer = std::nullopt;
  EXPECT_EQ(files.load_toolbar(BarFiles::Mode::Choose), 0);
  EXPECT_EQ(chooser.title, "Load a Toolbar File");

  // Ten bytes are fewer than the file needs, so the save fails and must leave no partial file
  // behind.
  platform::set_disk_room_for_testing(10);
  EXPECT_FALSE(files.save_file(BlockKind::Keypad, "full.pad"));
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().caption, "File Save Error");
  // The error number comes from the system and may differ between platforms, so only the text
  // before and after it is checked. rfind with position 0 tests for a prefix.
  EXPECT_EQ(ui.messages.back().text.rfind("Error ", 0), 0u) << ui.messages.back().text;
  EXPECT_NE(ui.messages.back().text.find(" while saving full.pad"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "full.pad"));
}

TEST_F(BarFilesTest, ToolListsWithTheirMessages) {
  EXPECT_FALSE(files.load_tool_list("tool.lst"));
  EXPECT_EQ(ui.messages.back().text,
            "File \"tool.lst\" was not found.\nYou may need to re-install Pelko.");
  EXPECT_EQ(ui.messages.back().caption, "Pelko - file not found");
  EXPECT_FALSE(files.load_tool_list("toolword.lst"));
  EXPECT_EQ(ui.messages.back().text,
            "File \"toolword.lst\" was not found.\nYou may need to re-install Pelko.");

  // A well-formed keypad file under the names of the lists: it is refused because a tool list has
  // to carry the tool bar's header. The text for tool.lst is fixed, while the one for toolword.lst
  // has the name filled in.
  const Bytes pad = file_of(BlockKind::Keypad, 1, {new_button(KeyWord::make(Action::PF1))});
  write(dir / "tool.lst", pad);
  write(dir / "toolword.lst", pad);
  EXPECT_FALSE(files.load_tool_list("tool.lst"));
  EXPECT_EQ(ui.messages.back().text, "TOOL.LST is not a valid tool file for this version");
  EXPECT_EQ(ui.messages.back().caption, "Pelko Installation Error");
  EXPECT_FALSE(files.load_tool_list("toolword.lst"));
  EXPECT_EQ(ui.messages.back().text,
            "Tool list \"toolword.lst\" is not a valid tool file for this version");

  write(dir / "tool.lst", file_of(BlockKind::Toolbar, 1, {new_button(KeyWord::make(Action::PF1))}));
  const auto list = files.load_tool_list("tool.lst");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->buttons().size(), 1u);
}

}  // namespace
}  // namespace pelko::keypad
