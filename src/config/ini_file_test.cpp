#include "config/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "config/testing/ini_lookup_cases.h"
#include "platform/testing/temp_dir.h"

namespace pelko::config {
namespace {

namespace fs = std::filesystem;

TEST(IniFile, LookupFollowsThePrivateProfileRules) {
  for (const auto& c : testing::kIniLookupCases) {
    EXPECT_EQ(ini_lookup(testing::kIniLookupText, c.section, c.key), c.value)
        << c.section << "/" << c.key;
  }
  // A line ending in CR CR LF loses both CRs, as a trailing blank would be.
  EXPECT_EQ(ini_lookup("[Pelko]\nCr=v\r\r\n", "Pelko", "Cr"), "v");
}

TEST(IniFile, WritesChangeOneLineAndKeepEveryOtherByte) {
  const std::string text = "; settings\n[Pelko]\nA=1\nLastSession=old.ses\n\n[Other]\nB=2";
  EXPECT_EQ(ini_with_value(text, "pelko", "lastsession", "new.ses"),
            "; settings\n[Pelko]\nA=1\nlastsession=new.ses\n\n[Other]\nB=2");
  EXPECT_EQ(ini_with_value(text, "Pelko", "C", "3"),
            "; settings\n[Pelko]\nA=1\nLastSession=old.ses\nC=3\n\n[Other]\nB=2");
  EXPECT_EQ(ini_with_value(text, "Other", "D", "4"),
            "; settings\n[Pelko]\nA=1\nLastSession=old.ses\n\n[Other]\nB=2\nD=4");
  EXPECT_EQ(ini_with_value(text, "New", "E", "5"),
            "; settings\n[Pelko]\nA=1\nLastSession=old.ses\n\n[Other]\nB=2\n[New]\nE=5\n");
  EXPECT_EQ(ini_with_value("[Empty]\r\n[Next]\r\n", "Empty", "K", "v"),
            "[Empty]\r\nK=v\r\n[Next]\r\n");
  EXPECT_EQ(ini_with_value("", "Pelko", "K", "v"), "[Pelko]\nK=v\n");
  EXPECT_EQ(ini_with_value("[A]\r\nx=1\r\n", "A", "x", "2"), "[A]\r\nx=2\r\n");
  // A last line without a line feed, even one ending in a carriage return, is ended first.
  const std::string unended = ini_with_value("[A]\nk=1\r", "a", "x", "2");
  EXPECT_EQ(unended, "[A]\nk=1\r\nx=2");
  EXPECT_EQ(ini_lookup(unended, "A", "x"), "2");
  EXPECT_EQ(ini_lookup(unended, "A", "k"), "1");
}

TEST(IniFile, RefusesWhatWouldNotReadBackAsOneKey) {
  EXPECT_TRUE(ini_can_store("Pelko", "LastSession", "a = b ; c"));
  EXPECT_FALSE(ini_can_store("Pelko", "LastSession", "a\nInjected=1"));
  EXPECT_FALSE(ini_can_store("Pelko", "Last\rSession", "x"));
  EXPECT_FALSE(ini_can_store("Pel]ko", "K", "x"));
  EXPECT_FALSE(ini_can_store("", "K", "x"));
  EXPECT_FALSE(ini_can_store("Pelko", "K=2", "x"));
  EXPECT_FALSE(ini_can_store("Pelko", "[K]", "x"));
  EXPECT_FALSE(ini_can_store("Pelko", ";K", "x"));
  EXPECT_FALSE(ini_can_store("Pelko", "K", std::string_view("a\0b", 3)));
  MemoryIniStore store("[Pelko]\nK=1\n");
  EXPECT_FALSE(store.write_string("Pelko", "K", "2\n[Evil]"));
  EXPECT_EQ(store.text, "[Pelko]\nK=1\n");
}

TEST(IniFile, FileStoreReadsDefaultsWithoutAFileAndKeepsTheRestOnWrite) {
  const platform::testing::TempDir temp("pelko-ini");
  const fs::path& dir = temp.path();
  const std::string path = (dir / "pelko.ini").string();
  IniFileStore store(path);
  EXPECT_EQ(store.get_string("Pelko", "LastSession", "standard.ses"), "standard.ses");
  EXPECT_EQ(store.get_int("Pelko", "CopyBufferSize", 64), 64);

  std::ofstream(path, std::ios::binary) << "[Pelko]\r\nCopyBufferSize=12\r\n[Hosts]\r\nx=y\r\n";
  EXPECT_EQ(store.get_int("pelko", "copybuffersize", 64), 12);
  ASSERT_TRUE(store.write_string("Pelko", "LastSession", "prod.ses"));
  std::string after;
  {  // closed before the clean-up: Windows does not remove a file that is still open
    std::ifstream in(path, std::ios::binary);
    char c = 0;
    while (in.get(c)) after += c;
  }
  EXPECT_EQ(after, "[Pelko]\r\nCopyBufferSize=12\r\nLastSession=prod.ses\r\n[Hosts]\r\nx=y\r\n");
  EXPECT_FALSE(fs::exists(path + ".new"));

  IniFileStore nowhere((dir / "no" / "such" / "pelko.ini").string());
  EXPECT_FALSE(nowhere.write_string("Pelko", "LastSession", "x"));
}

// The faults of the old write: a fixed temporary name that a planted link could redirect, a
// mode lost on every write, and a file that could not be read replaced by one key.
TEST(IniFile, FileStoreWritesKeepTheFileItsModeAndWhatCouldNotBeRead) {
  const platform::testing::TempDir temp("pelko-ini-safety");
  const fs::path& dir = temp.path();
  const fs::path path = dir / "pelko.ini";
  const auto text_of_file = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string out;
    char c = 0;
    while (in.get(c)) out += c;
    return out;
  };

  std::ofstream(path, std::ios::binary) << "[Pelko]\nA=1\n";
  std::ofstream(dir / "victim", std::ios::binary) << "victim";
  std::error_code no_links;
  fs::create_symlink(dir / "victim", dir / "pelko.ini.new", no_links);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  IniFileStore store(path.string());
  ASSERT_TRUE(store.write_string("Pelko", "LastSession", "a.ses")) << store.last_error();
  EXPECT_EQ(text_of_file(path), "[Pelko]\nA=1\nLastSession=a.ses\n");
  EXPECT_EQ(text_of_file(dir / "victim"), "victim");
#ifndef _WIN32
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
#endif

  // Something that is there but does not read as a file: a write is refused on its own read,
  // and a store that once failed to read refuses even when the file reads again.
  fs::remove(path);
  fs::create_directory(path);
  IniFileStore fresh(path.string());
  EXPECT_FALSE(fresh.write_string("Pelko", "LastSession", "b.ses"));
  EXPECT_EQ(fresh.last_error(), "the file could not be read, and a write would lose what it holds");
  EXPECT_EQ(store.get_string("Pelko", "A", "default"), "default");
  EXPECT_TRUE(store.unreadable());
  fs::remove(path);
  std::ofstream(path, std::ios::binary) << "[Pelko]\nA=1\n";
  EXPECT_FALSE(store.write_string("Pelko", "LastSession", "b.ses"));
  EXPECT_EQ(text_of_file(path), "[Pelko]\nA=1\n");
  EXPECT_FALSE(store.last_error().empty());
}

}  // namespace
}  // namespace pelko::config
