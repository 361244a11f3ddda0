/*
 * Runs loads and saves of session files against real files in a temporary directory, while
 * messages, the initialisation file and the window are recorded in memory. Most load tests write a
 * file of patterned bytes, prefill the profile with another byte and then look at where each
 * profile byte came from: the file, an upgrade rule or neither. The save tests compare the file's
 * bytes before and after, and check that LastSession follows only a save that succeeded. Refused
 * loads are followed into later saves, because one SessionFile remembers what it refused.
 */
#include "config/session_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "config/ini_file.h"
#include "config/profile_apply.h"
#include "platform/file_writer.h"
#include "platform/testing/recording_ui.h"
#include "platform/testing/temp_dir.h"

namespace pelko::config {
namespace {

namespace fs = std::filesystem;

// Keeps the identities in call order, so a test can also prove that none was set.
class RecordingWindow : public platform::SessionWindow {
 public:
  void set_session_identity(std::uint32_t a, std::uint32_t b) override { ids.push_back({a, b}); }
  std::vector<SessionIdentity> ids;
};

// Distinct record bytes, so that a field read from the wrong place shows.
std::uint8_t pattern(std::size_t record_offset) {
  // 7 is odd, so 256 neighbouring offsets give 256 different bytes. A field read 50 bytes off, for
  // example, differs by 350 mod 256 = 94.
  return static_cast<std::uint8_t>((record_offset * 7 + 3) & 0xFF);
}
// A byte still holding this after a load was written neither from the file nor by a rule.
constexpr std::uint8_t kPrefill = 0xEE;

class SessionFileTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // A file of `size` bytes: the header, then record bytes from `record`.
  std::string write_file(const std::string& name, std::size_t size,
                         const std::vector<std::uint8_t>& record) {
    const std::string p = path(name);
    std::ofstream out(p, std::ios::binary);
    out.write(kSessionHeader.data(), static_cast<std::streamsize>(kSessionHeader.size()));
    // Adding the header size to i, rather than taking it from size, avoids unsigned wrap-around
    // for a size below 24. The header is written whole in any case, and bytes past the end of the
    // record become zero.
    for (std::size_t i = 0; i + kSessionHeader.size() < size; ++i) {
      out.put(static_cast<char>(i < record.size() ? record[i] : 0));
    }
    return p;
  }

  static std::vector<std::uint8_t> pattern_record(std::size_t n = kProfileSize + 200) {
    std::vector<std::uint8_t> r(n);
    for (std::size_t i = 0; i < n; ++i) r[i] = pattern(i);
    return r;
  }

  static std::vector<char> read_bytes(const std::string& p) {
    // Binary mode matters on Windows, where text mode would change line-end bytes and the
    // comparisons would no longer see the real file.
    std::ifstream in(p, std::ios::binary);
    std::vector<char> out;
    char c = 0;
    while (in.get(c)) out.push_back(c);
    return out;
  }

  // The object keeps pointers to these fixture members, so it must not outlive the test.
  SessionFile make() { return SessionFile(ui_, ini_, window_); }

  // Despite its name this does not load: it prepares an object whose next load will read the given
  // file. The prefill has to come before the name, which it would otherwise overwrite.
  SessionFile loaded(const std::string& file) {
    SessionFile f = make();
    std::memset(profile_bytes(f.profile), kPrefill, kProfileSize);
    set_text(f.profile.session_file, file);
    return f;
  }

  // Must stay above dir_, which is initialised from it; members are built in the order of their
  // declaration.
  const platform::testing::TempDir temp_{"pelko-session"};
  const fs::path dir_ = temp_.path();
  platform::testing::RecordingUi ui_;
  MemoryIniStore ini_;
  RecordingWindow window_;
};

// The expected outcome for one file size: each flag says whether the rule of that name applies.
// The flags are filled by position below, so a new one has to be added to each row at the same
// place.
struct UpgradeCase {
  std::size_t size;
  bool upto_1936, upto_1938, below_1959, below_1962, below_2416, move_2416, below_2764,
      below_2828, below_2860, below_2864;
};

// One field that each rule sets, and the value it sets there.
struct Sentinel {
  std::size_t offset;
  std::uint8_t value;
  bool UpgradeCase::*applies;
};
// Offsets count from the start of the record, 24 less than in the file. A rule may also replace a
// byte the file does have: 0x760 is file byte 1912, inside the oldest file of 1936 bytes, yet it
// must become 1.
constexpr Sentinel kSentinels[] = {
    {0x760, 1, &UpgradeCase::upto_1936},        {0x2AC, '(', &UpgradeCase::upto_1936},
    {0x78B, 0, &UpgradeCase::upto_1938},        {0x78D, 1, &UpgradeCase::below_1959},
    {0x790, 0, &UpgradeCase::below_1962},       {0x7B2, 'D', &UpgradeCase::below_2416},
    {0x98E, 'l', &UpgradeCase::below_2764},     {0xA52, 'b', &UpgradeCase::below_2764},
    {0xAC4, 0, &UpgradeCase::below_2828},       {0xAF1, '<', &UpgradeCase::below_2860},
    {0xB15, 1, &UpgradeCase::below_2860},       {0x2C9, 0, &UpgradeCase::below_2864},
    {0xB17, 0, &UpgradeCase::below_2864},
};

class UpgradeTest : public SessionFileTest, public ::testing::WithParamInterface<UpgradeCase> {};

TEST_P(UpgradeTest, EachRuleAppliesExactlyToTheSizesBeforeItsVersion) {
  const UpgradeCase c = GetParam();
  const auto record = pattern_record();
  const std::string file = write_file("old.ses", c.size, record);
  SessionFile f = loaded(file);
  ASSERT_TRUE(f.load());
  EXPECT_TRUE(ui_.messages.empty());
  const std::uint8_t* bytes = profile_bytes(f.profile);
  const std::size_t in_file = c.size - kSessionHeader.size();
  for (const Sentinel& s : kSentinels) {
    // What the byte must be if no rule touches it. This holds for the files whose tail is moved as
    // well, since no sentinel lies in the moved range 0x933 to 0x98C.
    const std::uint8_t source = s.offset < in_file ? record[s.offset] : kPrefill;
    // If the rule's value equalled the source byte, the next check would pass whether or not the
    // rule ran.
    ASSERT_NE(source, s.value) << "the fixture cannot tell offset " << s.offset;
    EXPECT_EQ(bytes[s.offset], c.*s.applies ? s.value : source)
        << "size " << c.size << " offset 0x" << std::hex << s.offset;
  }
  const PrintLayout pc_default = default_print_layout(5);
  // Checked in both directions: print mode 5, at index 4, gets the default layout for the sizes
  // 2416 and 2418 and must differ from it for the others.
  EXPECT_EQ(std::memcmp(&f.profile.print_layouts[4], &pc_default, sizeof pc_default) == 0,
            c.move_2416)
      << "size " << c.size;
  // The saved copy is the upgraded profile, so an automatic save right after a load is a no-op.
  EXPECT_EQ(std::memcmp(&f.saved_copy(), &f.profile, kProfileSize), 0);
}

// The sizes sit on the edges of the rules: 1958 and 1961 are the last ones below 1959 and 1962,
// and 2764, 2828, 2860 and 2864 are the first that their rules leave alone. 2417 lies between two
// sizes whose tail is moved but is not moved itself. The size also names the test, so a size may
// appear only once.
INSTANTIATE_TEST_SUITE_P(
    Sizes, UpgradeTest,
    ::testing::Values(UpgradeCase{1936, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1},
                      UpgradeCase{1938, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1},
                      UpgradeCase{1958, 0, 0, 1, 1, 1, 0, 1, 1, 1, 1},
                      UpgradeCase{1961, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1},
                      UpgradeCase{2416, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1},
                      UpgradeCase{2417, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1},
                      UpgradeCase{2418, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1},
                      UpgradeCase{2764, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1},
                      UpgradeCase{2828, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1},
                      UpgradeCase{2860, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
                      UpgradeCase{2864, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                      UpgradeCase{2872, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
    [](const auto& p) { return std::to_string(p.param.size); });

TEST_F(SessionFileTest, OldestFileGetsEveryLaterValueAndTheLaterBrightness) {
  const std::string file = write_file("v1.ses", 1936, pattern_record());
  SessionFile f = loaded(file);
  ASSERT_TRUE(f.load());
  const SessionProfile& p = f.profile;
  EXPECT_EQ(p.auto_reconnect, 1);
  EXPECT_EQ(p.brightness, 128);
  EXPECT_EQ(text_of(p.startup_macro), "(none)");
  EXPECT_EQ(text_of(p.user_name), "");
  EXPECT_EQ(text_of(p.pc_code_page), "DOS (US 437)");
  EXPECT_EQ(text_of(p.screen_code_page), "United States");
  EXPECT_EQ(text_of(p.keypad_file), "standard.pad");
  // This one is copied from another field rather than set to a constant.
  EXPECT_EQ(p.last_host_name, p.host_name);
  EXPECT_EQ(p.debug_width, 200);
  EXPECT_EQ(p.debug_height, 300);
  EXPECT_EQ(p.transfer_block_size, 2500);
  EXPECT_EQ(p.user_columns, 127);
  EXPECT_EQ(p.user_rows, 56);
  EXPECT_EQ(text_of(p.keyclick_sound), "click4.wav");
  EXPECT_EQ(text_of(p.update_sound), "beep4.wav");
  EXPECT_EQ(p.keypad_left, 100);
  EXPECT_EQ(text_of(p.printer_name), "<default>");
  EXPECT_EQ(text_of(p.print_layouts[0].font), "Courier New");
  EXPECT_EQ(p.print_layouts[3].values[10], 0x16);
  // The legacy backspace byte is in the file and non-zero.
  EXPECT_EQ(p.normal_cursor_backspace, 2);
  // The pattern puts 0x9E at record offset 0x2CD, and a non-zero byte there turns into 2 for both
  // cursors.
  EXPECT_EQ(p.insert_cursor_backspace, 2);
}

TEST_F(SessionFileTest, LegacyBackspaceOffClearsTheTransferSettingToo) {
  auto record = pattern_record();
  record[0x2CD] = 0;
  // At 2800 bytes the file still has record offset 0xAC3, which is file byte 2779 and holds 0x58
  // by the pattern. A zero in the transfer setting can therefore come only from the rule.
  SessionFile f = loaded(write_file("bs.ses", 2800, record));
  ASSERT_TRUE(f.load());
  EXPECT_EQ(f.profile.normal_cursor_backspace, 0);
  EXPECT_EQ(f.profile.insert_cursor_backspace, 0);
  EXPECT_EQ(f.profile.transfer_setting, 0);

  record[0x2CD] = 1;
  SessionFile g = loaded(write_file("bs1.ses", 2800, record));
  ASSERT_TRUE(g.load());
  // With the legacy byte at 1 the file's own 0x58 must survive.
  EXPECT_EQ(g.profile.transfer_setting, record[0xAC3]);
}

TEST_F(SessionFileTest, FiveLayoutFilesMoveTheirTailBehindTheSixthLayout) {
  const auto record = pattern_record();
  SessionFile f = loaded(write_file("v5.ses", 2416, record));
  ASSERT_TRUE(f.load());
  const std::uint8_t* bytes = profile_bytes(f.profile);
  const std::size_t in_file = 2416 - kSessionHeader.size();
  // The tail moves up by 50 bytes, and source and target overlap from 0x933 on. A plain
  // front-to-back copy would read bytes it had already overwritten, and the pattern would show it.
  for (std::size_t k = 0; k < 90; ++k) {
    const std::size_t to = 0x933 + k;
    // The file holds 2392 record bytes, up to 0x957, so k below 87 has its source in the file.
    // From k = 87 the target is 0x98A, where this skip begins.
    if (to >= 0x98A) continue;  // set by the rule afterwards
    const std::size_t from = 0x901 + k;
    EXPECT_EQ(bytes[to], from < in_file ? record[from] : kPrefill) << "k " << k;
  }
  EXPECT_EQ(std::memcmp(&f.profile.print_layouts[5], &record[0x8CD], sizeof(PrintLayout)), 0);
  EXPECT_EQ(f.profile.user_columns, 127);
  EXPECT_EQ(f.profile.user_rows, 56);
  EXPECT_EQ(f.profile.transfer_block_size, 2500);
}

TEST_F(SessionFileTest, ZeroDefaultSizeBecomesTheStandardScreen) {
  auto record = pattern_record();
  // These eight bytes hold both default_columns and default_rows. The file has the current size,
  // so the zero size is mended even when no version is being upgraded.
  std::fill_n(record.begin() + 0xB18, 8, std::uint8_t{0});
  SessionFile f = loaded(write_file("zero.ses", kSessionFileSize, record));
  ASSERT_TRUE(f.load());
  EXPECT_EQ(f.profile.default_columns, 80);
  EXPECT_EQ(f.profile.default_rows, 24);
  platform::NullUi ui;
  screen::Screen s(ui);
  // Follows the mended size on into the screen, which must take 24 x 80 when it enters the default
  // mode.
  apply_profile_to_screen(f.profile, s);
  s.erase_and_set_mode(screen::ScreenMode::Default);
  EXPECT_EQ(s.ps.geometry, (screen::Geometry{24, 80}));
}

TEST_F(SessionFileTest, LoadThenSaveWritesTheSameBytes) {
  const std::string file = path("same.ses");
  auto record = pattern_record(kProfileSize);
  // The session file field is replaced by the name opened, so it already holds that name.
  std::fill_n(record.begin() + 0x95, 128, std::uint8_t{0});
  // The path has to be shorter than the 128 bytes cleared above, or it would run into the next
  // field.
  std::memcpy(record.data() + 0x95, file.data(), file.size());
  write_file("same.ses", kSessionFileSize, record);
  const auto before = read_bytes(file);

  SessionFile f = loaded(file);
  ASSERT_TRUE(f.load());
  // With the file gone, a save that wrote anything would bring it back, which the check after the
  // IfChanged save would see.
  fs::remove(file);
  // Unchanged since the load: an IfChanged save writes nothing.
  EXPECT_TRUE(f.save(SaveMode::IfChanged, false, {}));
  EXPECT_FALSE(fs::exists(file));
  // Always writes although nothing changed. The empty metrics have cells of 0 x 0 pixels, so no
  // window correction alters the bytes.
  ASSERT_TRUE(f.save(SaveMode::Always, true, {}));
  EXPECT_EQ(read_bytes(file), before);
  EXPECT_EQ(ini_.get_string("pelko", "lastsession", ""), file);
}

TEST_F(SessionFileTest, LongerFileIsReadUpToTheRecordAndTreatedAsCurrent) {
  auto record = pattern_record(kProfileSize + 500);
  SessionFile f = loaded(write_file("long.ses", kSessionFileSize + 500, record));
  ASSERT_TRUE(f.load());
  // In a file below 2860 bytes a rule would have put '<' here, so the pattern byte proves that the
  // extra length triggered no upgrade.
  EXPECT_EQ(f.profile.printer_name[0], static_cast<char>(record[0xAF1]));
  EXPECT_EQ(f.profile.find_options, record[0xB17]);
}

TEST_F(SessionFileTest, MissingFileAndWrongHeaderAreReportedAndLeaveTheProfile) {
  // The name has no extension, so ".ses" is added and appears in the message. That works only
  // while the temporary directory's path has no "." either.
  SessionFile f = loaded(path("nothere"));
  SessionProfile before = f.profile;
  EXPECT_FALSE(f.load());
  ASSERT_EQ(ui_.messages.size(), 1U);
  EXPECT_EQ(ui_.messages[0].text, "Session file " + path("nothere") + ".ses was not found");
  EXPECT_EQ(ui_.messages[0].caption, "Pelko Session File Error");
  EXPECT_EQ(ui_.messages[0].icon, platform::MessageIcon::Exclamation);

  // A different header of full length, a file that ends inside the header and an empty file all
  // give the same message.
  for (const std::string& content : {std::string("Pelko Keytable V1.01    and more bytes"),
                                    std::string("Pelko Ses"), std::string()}) {
    ui_.messages.clear();
    const std::string bad = path("bad.ses");
    std::ofstream(bad, std::ios::binary) << content;
    set_text(f.profile.session_file, bad);
    before = f.profile;
    EXPECT_FALSE(f.load());
    ASSERT_EQ(ui_.messages.size(), 1U);
    EXPECT_EQ(ui_.messages[0].text, bad + " is not a valid session file for this version");
    EXPECT_EQ(ui_.messages[0].caption, "Pelko Session File Error");
    EXPECT_EQ(std::memcmp(&before, &f.profile, kProfileSize), 0);
  }

  // Something there that does not read is not "not found": it is kept from the saves too.
  ui_.messages.clear();
  // A directory of that name exists but cannot be read as a file, which is a different case from a
  // missing one.
  fs::create_directory(path("dir.ses"));
  set_text(f.profile.session_file, path("dir.ses"));
  EXPECT_FALSE(f.load());
  ASSERT_EQ(ui_.messages.size(), 1U);
  EXPECT_EQ(ui_.messages[0].text, path("dir.ses") + " could not be read; it is left as it is");
}

// A save cut short left such files; loading one as an old version would take its missing fields
// from the upgrade rules and its garbage from memory, without a word.
TEST_F(SessionFileTest, FileShorterThanTheOldestVersionIsRefusedAndLeavesTheProfile) {
  // A bare header, a file cut in the middle and one of 1935 bytes, a single byte under the limit.
  // All have the right header, so it is the length that refuses them.
  for (const std::size_t size :
       {kSessionHeader.size(), std::size_t{1024}, kOldestSessionFileSize - 1}) {
    ui_.messages.clear();
    const std::string file = write_file("cut.ses", size, pattern_record());
    SessionFile f = loaded(file);
    const SessionProfile before = f.profile;
    EXPECT_FALSE(f.load());
    ASSERT_EQ(ui_.messages.size(), 1U);
    EXPECT_EQ(ui_.messages[0].text,
              file + " is too short to be a session file (" + std::to_string(size) +
                  " bytes): it may have been cut short, and it is left as it is");
    EXPECT_EQ(ui_.messages[0].caption, "Pelko Session File Error");
    EXPECT_EQ(std::memcmp(&before, &f.profile, kProfileSize), 0);
    EXPECT_EQ(read_bytes(file).size(), size);
  }
}

TEST_F(SessionFileTest, WorkNameAndSessionIdentity) {
  EXPECT_EQ(session_work_name("prod"), "prod.ses");
  EXPECT_EQ(session_work_name("prod.cfg"), "prod.cfg");
  // The "." of the directory part counts too, so no extension is added.
  EXPECT_EQ(session_work_name("./prod"), "./prod");

  const SessionIdentity id = session_identity("abcdefghij");
  // Little-endian: 'a' (0x61) is the lowest byte and 'd' (0x64) the highest.
  EXPECT_EQ(id.first, 0x64636261U);
  EXPECT_EQ(id.second, 0x68676665U);
  // Bytes beyond the end of a short name count as zero.
  EXPECT_EQ(session_identity("ab").second, 0U);

  SessionFile f = make();
  EXPECT_FALSE(f.load());  // an empty session file field: no message, no identity
  EXPECT_FALSE(f.save(SaveMode::Always, true, {}));
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_TRUE(window_.ids.empty());
  set_text(f.profile.session_file, "abcdefghij");
  // The result is left unchecked, as the test makes no such file: the window must get the identity
  // all the same. The added ".ses" does not change it, since only the first eight bytes count.
  f.load();
  ASSERT_EQ(window_.ids.size(), 1U);
  EXPECT_EQ(window_.ids[0].first, id.first);
  EXPECT_EQ(window_.ids[0].second, id.second);
}

TEST_F(SessionFileTest, SavedWindowIsTheDefaultModeWindowAndTheScreenOneStays) {
  SessionFile f = make();
  set_text(f.profile.session_file, path("win.ses"));
  f.profile.window_state = 0;
  f.profile.keep_font_constant_on_mode_switch = 1;
  f.profile.default_rows = 24;
  f.profile.window_width = 1200;
  f.profile.window_height = 600;
  // The window shows 27 x 132 with cells 8 wide and 16 high. Against 24 x 80 that is 3 rows or 48
  // pixels and 52 columns or 416 pixels too many, so the file must hold 784 x 552.
  const WindowMetrics alternate{{27, 132}, 8, 16};
  ASSERT_TRUE(f.save(SaveMode::Always, true, alternate));
  // The correction goes into the file only; the profile in memory still describes the window on
  // the screen.
  EXPECT_EQ(f.profile.window_width, 1200);
  EXPECT_EQ(f.profile.window_height, 600);

  // A second object reads the file back, because the first one's profile does not show what was
  // written.
  SessionFile g = make();
  set_text(g.profile.session_file, path("win.ses"));
  ASSERT_TRUE(g.load());
  EXPECT_EQ(g.profile.window_height, 600 - 3 * 16);
  EXPECT_EQ(g.profile.window_width, 1200 - 52 * 8);

  // Maximised, or with the font following the mode, the window is saved as it is.
  f.profile.window_state = 2;
  ASSERT_TRUE(f.save(SaveMode::Always, true, alternate));
  ASSERT_TRUE(g.load());
  EXPECT_EQ(g.profile.window_height, 600);
  f.profile.window_state = 0;
  f.profile.keep_font_constant_on_mode_switch = 0;
  ASSERT_TRUE(f.save(SaveMode::Always, true, alternate));
  ASSERT_TRUE(g.load());
  EXPECT_EQ(g.profile.window_width, 1200);
}

TEST_F(SessionFileTest, NoAutoSaveSkipsOnlyTheAutomaticSaves) {
  SessionFile f = make();
  f.no_auto_save = true;
  set_text(f.profile.session_file, path("auto.ses"));
  // A skipped save returns true, so the result does not tell the caller that a file was written.
  EXPECT_TRUE(f.save(SaveMode::Always, false, {}));
  EXPECT_TRUE(f.save(SaveMode::IfChanged, false, {}));
  EXPECT_FALSE(fs::exists(path("auto.ses")));
  EXPECT_TRUE(f.save(SaveMode::Always, true, {}));
  EXPECT_TRUE(fs::exists(path("auto.ses")));
  EXPECT_EQ(read_bytes(path("auto.ses")).size(), kSessionFileSize);
}

TEST_F(SessionFileTest, FailedSaveIsReportedOnceAndNotRetriedUntilAChange) {
  SessionFile f = make();
  const std::string file = path("no/such/dir/x.ses");
  set_text(f.profile.session_file, file);
  // The saved copy of a new object is all zero, so this profile counts as changed and the save is
  // really tried.
  f.profile.port = 23;
  EXPECT_FALSE(f.save(SaveMode::IfChanged, false, {}));
  ASSERT_EQ(ui_.messages.size(), 1U);
  EXPECT_EQ(ui_.messages[0].caption, "File Save Error");
  EXPECT_TRUE(ui_.messages[0].text.starts_with("Error "));
  EXPECT_NE(ui_.messages[0].text.find(" while saving " + file + ": "), std::string::npos)
      << ui_.messages[0].text;
  EXPECT_EQ(ini_.get_string("Pelko", "LastSession", "none"), "none");
  // Nothing changed since the failed attempt, so this call succeeds without trying again.
  // Otherwise each automatic save would show the same message.
  EXPECT_TRUE(f.save(SaveMode::IfChanged, false, {}));
  EXPECT_EQ(ui_.messages.size(), 1U);
}

TEST_F(SessionFileTest, SaveOnAFullDiskLeavesThePreviousFileWhole) {
  SessionFile f = make();
  const std::string file = path("full.ses");
  set_text(f.profile.session_file, file);
  f.profile.port = 23;
  ASSERT_TRUE(f.save(SaveMode::Always, true, {}));
  const auto before = read_bytes(file);
  // The first save has already named the file in LastSession; clearing the text lets the later
  // check see whether the failed save writes it again.
  ini_.text.clear();

  f.profile.port = 992;
  platform::set_disk_room_for_testing(1024);
  // The result is kept and checked only after the limit is lifted: a failing ASSERT leaves the
  // test at once, and the limit would stay in force for the tests after it.
  const bool saved = f.save(SaveMode::Always, true, {});
  platform::set_disk_room_for_testing(std::nullopt);
  EXPECT_FALSE(saved);
  ASSERT_EQ(ui_.messages.size(), 1U);
#ifndef _WIN32
  EXPECT_EQ(ui_.messages[0].text, "Error 28 while saving " + file + ": No space left on device");
#endif
  EXPECT_EQ(read_bytes(file), before);
  // One entry in the directory means that the failed save left no partial file beside the old one.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  EXPECT_EQ(ini_.get_string("Pelko", "LastSession", "none"), "none");
  SessionFile g = loaded(file);
  ASSERT_TRUE(g.load());
  EXPECT_EQ(g.profile.port, 23);
}

// The session went on from memory after its file was found damaged: neither the automatic saves
// nor the one at the end of the session may put that over the user's only copy.
TEST_F(SessionFileTest, AFileThatALoadRefusedIsNotSavedOverWhileItIsThere) {
  const std::string file = path("mine.ses");
  SessionFile f = make();
  set_text(f.profile.session_file, file);
  ASSERT_TRUE(f.save(SaveMode::Always, true, {}));
  // A load that succeeds comes first, so the refusal below must take effect on an object that has
  // already worked with this file.
  ASSERT_TRUE(f.load());
  write_file("mine.ses", 1024, pattern_record());
  const auto damaged = read_bytes(file);
  EXPECT_FALSE(f.load());
  ui_.messages.clear();

  f.profile.port = 992;
  // Neither the mode nor the explicit flag gets past the refusal, and each of the three attempts
  // is reported.
  EXPECT_FALSE(f.save(SaveMode::IfChanged, false, {}));
  EXPECT_FALSE(f.save(SaveMode::Always, false, {}));
  EXPECT_FALSE(f.save(SaveMode::Always, true, {}));
  EXPECT_EQ(read_bytes(file), damaged);
  ASSERT_EQ(ui_.messages.size(), 3U);
  EXPECT_EQ(ui_.messages[0].text, file + " was not saved: the file there could not be loaded and "
                                         "would be lost. Move it away to save this session there.");
  EXPECT_EQ(ui_.messages[0].caption, "File Save Error");

  // The refusal holds only while the file is there. Once it is gone, the same object may save
  // under that name again without another load.
  fs::remove(file);
  EXPECT_TRUE(f.save(SaveMode::Always, true, {}));
  EXPECT_EQ(read_bytes(file).size(), kSessionFileSize);
}

}  // namespace
}  // namespace pelko::config
