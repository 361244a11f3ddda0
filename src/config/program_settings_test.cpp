/*
 * Checks how start-up settings, sound texts and the place of the initialisation file are worked
 * out, with no real file on disk. The reader is fed by a store that has nothing, one that logs the
 * keys asked for, and one that parses text in memory. Values from that text are followed on into
 * the copy buffer size and the terminal type table.
 */
#include "config/program_settings.h"

#include <gtest/gtest.h>

#include <vector>

#include "config/ini_file.h"

namespace pelko::config {
namespace {

TEST(ProgramSettings, MissingFileGivesEveryDefault) {
  platform::NullIniStore none;
  const ProgramSettings s = read_program_settings(none);
  EXPECT_EQ(s.copy_buffer_size, 64);
  EXPECT_EQ(s.record_wait, 20);
  EXPECT_EQ(s.patblt_cursor, 1);
  EXPECT_EQ(s.beep_pitch_medium, 1000);
  EXPECT_EQ(s.term_type_user, "IBM-3278-2-E");
  EXPECT_EQ(s.wheel_down, "Key(\"PF8\")");
  EXPECT_EQ(s.no_auto_save, 0);
  EXPECT_EQ(read_last_session(none), "standard.ses");
  EXPECT_EQ(read_icon_group_name(none), "Pelko TN3270");
  EXPECT_EQ(read_shutdown_macro(none), "");
  // The table's defaults are the struct's, so a missing key never changes a value.
  ProgramSettings fresh;
  // Entries come from number_key or text_key, so exactly one of the two member pointers is set. A
  // default changed in the struct but not in the table fails here.
  for (const auto& k : kStartupKeys) {
    if (k.number != nullptr) {
      EXPECT_EQ(fresh.*k.number, k.number_default) << k.key;
    } else {
      EXPECT_EQ(fresh.*k.text, k.text_default) << k.key;
    }
  }
}

TEST(ProgramSettings, KeysAreReadInStartupOrderByTheirNames) {
  // The log hands back the default it is given, so the reader runs to its end. A new start-up key
  // must be added to the expected list at the same place.
  struct Log : platform::IniStore {
    std::string get_string(std::string_view section, std::string_view key,
                           std::string_view def) override {
      EXPECT_EQ(section, "Pelko");
      keys.emplace_back(key);
      return std::string(def);
    }
    bool write_string(std::string_view, std::string_view, std::string_view) override {
      return false;
    }
    std::vector<std::string> keys;
  } log;
  read_program_settings(log);
  const std::vector<std::string> expected = {
      "CopyBufferSize", "AttentionMethod", "AttentionReset", "RecordWait", "PatbltCursor",
      "HostnameFocus", "NoResetClock", "NoMacroOnReconnect", "BeepPitchLow", "BeepDurationLow",
      "BeepPitchMedium", "BeepDurationMedium", "BeepPitchHigh", "BeepDurationHigh",
      "FontAlreadyLoaded", "KeepAliveTime", "CloseOnDisconnect", "ReplyCodepage",
      "KeyTronicsKeyboard", "TestRulerFix", "PasteByTyping", "AutoSkipAllFields",
      "AlwaysUpdateTranTime", "TermType2", "TermType3", "TermType4", "TermType5", "TermTypeUser",
      "WheelUp", "WheelDown", "NoAutoSave", "CmdChaining", "AlwaysShowCrosshairs",
      "AllowDefaultSizeChange", "AllUpperCaseInput", "RemoteExecution"};
  EXPECT_EQ(log.keys, expected);
}

TEST(ProgramSettings, ValuesFromTheFileWithTheirLimits) {
  // Lower-case section and key names show that case does not count. Leading digits are enough for
  // a number, so "3 cycles" gives 3, while "soon" has none and falls back to 20.
  MemoryIniStore ini(
      "[pelko]\n"
      "copybuffersize = 10\n"
      "KeepAliveTime=3 cycles\n"
      "RecordWait=soon\n"
      "BeepPitchLow=-5\n"
      "TermType3=ibm-3279-3-e\n"
      "TermType4=ibm-3278-4-e-and-far-too-long\n"
      "WheelUp=Key(\"PF19\")\n"
      "LastSession=prod.ses\n");
  const ProgramSettings s = read_program_settings(ini);
  EXPECT_EQ(s.copy_buffer_size, 10);
  EXPECT_EQ(copy_buffer_bytes(s), 10008U);
  EXPECT_EQ(s.keep_alive_time, 3);
  EXPECT_EQ(s.record_wait, 20);
  EXPECT_EQ(s.beep_pitch_low, -5);
  // The 29 characters in the file are cut to the limit of 19; upper-casing waits until the name
  // enters the table.
  EXPECT_EQ(s.term_type_4.size(), 19U);
  EXPECT_EQ(s.wheel_up, "Key(\"PF19\")");
  EXPECT_EQ(read_last_session(ini), "prod.ses");

  screen::TerminalTypeTable table;
  apply_terminal_type_names(s, table);
  EXPECT_EQ(table.entry(screen::TerminalModel::Mod3).name, "IBM-3279-3-E");
  EXPECT_EQ(table.entry(screen::TerminalModel::Mod4).name, "IBM-3278-4-E-AND-FA");
  EXPECT_EQ(table.entry(screen::TerminalModel::Mod5).name, "IBM-3278-5-E");

  ProgramSettings broken;
  broken.copy_buffer_size = -4;
  // -4 counts as 1, which gives 1 * 1000 + 8 = 1008.
  EXPECT_EQ(copy_buffer_bytes(broken), 1008U);
}

TEST(ProgramSettings, SoundTextsMeanAWaveFileAToneOrNothing) {
  ProgramSettings s;
  s.beep_pitch_high = 1800;
  s.beep_duration_high = 120;
  using K = SoundAction::Kind;
  // A text that opens with a bracket is not taken as a file name: the letter after the dash picks
  // the tone, so "loud" means low and "x" means nothing. A bracket further on still leaves a wave
  // file.
  const struct {
    const char* text;
    SoundAction expected;
  } cases[] = {
      {"(pc speaker - low)", {K::Tone, "", 500, 300}},
      {"(pc speaker - medium)", {K::Tone, "", 1000, 300}},
      {"(pc speaker - high)", {K::Tone, "", 1800, 120}},
      {"(any words -- l)", {K::Tone, "", 500, 300}},
      {"(pc speaker - loud)", {K::Tone, "", 500, 300}},
      {"(pc speaker - x)", {}},
      {"(pc speaker", {}},
      {"(none)", {}},
      {"", {}},
      {"beep1.wav", {K::WaveFile, "beep1.wav", 0, 0}},
      {"C:\\sounds\\(x).wav", {K::WaveFile, "C:\\sounds\\(x).wav", 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(sound_for(c.text, s), c.expected) << c.text;
}

TEST(ProgramSettings, IniLocation) {
  EXPECT_EQ(ini_file_location("C:\\Pelko", true), "C:\\Pelko\\pelko.ini");
  // A directory that already ends in the separator gets no second one.
  EXPECT_EQ(ini_file_location("C:\\", true), "C:\\pelko.ini");
  EXPECT_EQ(ini_file_location("C:\\Pelko", false), "pelko.ini");
  EXPECT_EQ(ini_file_location("/opt/pelko", true, '/'), "/opt/pelko/pelko.ini");
}

}  // namespace
}  // namespace pelko::config
