/*
 * Runs the private-profile store against real files in a temporary directory. Each test writes
 * known bytes or starts without a file, goes through the store, and checks the values returned or
 * the bytes left behind. One shared table of lookups is also put to the portable reader, so that
 * both give the same answers.
 */
#include "win32/win32_ini_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "config/ini_file.h"
#include "config/testing/ini_lookup_cases.h"

namespace pelko::win32 {
namespace {

namespace fs = std::filesystem;

// pelko.ini in a directory of its own, removed afterwards.
class PrivateProfileStoreTest : public ::testing::Test {
 protected:
  PrivateProfileStoreTest() {
    // A run that was broken off may have left its directory behind, and its file would change the
    // results.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~PrivateProfileStoreTest() override { fs::remove_all(dir); }

  void write_file(const std::string& bytes) {
    // Binary mode keeps \r\n as written, which the byte comparisons rely on. The temporary stream
    // closes at the end of the statement, so the store finds the complete file.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string read_file() {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // Members are initialised in the order of declaration: path needs dir, and store needs path. The
  // test's name keeps tests running side by side out of each other's directory.
  fs::path dir = fs::temp_directory_path() /
                 ("pelko_profile_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  std::string path = (dir / "pelko.ini").string();
  PrivateProfileStore store{path};
};

TEST_F(PrivateProfileStoreTest, LookupAgreesWithThePortableStore) {
  const std::string text(config::testing::kIniLookupText);
  write_file(text);
  for (const auto& c : config::testing::kIniLookupCases) {
    const std::string expected = c.value.value_or("<default>");
    EXPECT_EQ(store.get_string(c.section, c.key, "<default>"), expected)
        << c.section << "/" << c.key;
    EXPECT_EQ(config::ini_lookup(text, c.section, c.key).value_or("<default>"), expected)
        << c.section << "/" << c.key;
  }
  // The default differs from the expected 32, so a failed lookup cannot pass unnoticed.
  EXPECT_EQ(store.get_int("pelko", "COPYBUFFERSIZE", 64), 32);
}

TEST_F(PrivateProfileStoreTest, MissingFileAndValuesGiveDefaultsAndNumbersReadTheirStart) {
  EXPECT_EQ(store.get_string("Pelko", "LastSession", "standard.ses"), "standard.ses");
  EXPECT_EQ(store.get_int("Pelko", "CopyBufferSize", 64), 64);
  EXPECT_FALSE(fs::exists(path)) << "reading must not create the file";

  write_file("[Pelko]\r\nA=  42  \r\nB=12 seconds\r\nC=-3\r\nD=many\r\nE=\r\n");
  const struct {
    const char* key;
    // Blanks around 42 are ignored and "12 seconds" stops after its digits. Text without a number,
    // an empty value and a missing key all give the default 7.
    int value;
  } numbers[] = {{"A", 42}, {"B", 12}, {"C", -3}, {"D", 7}, {"E", 7}, {"F", 7}};
  for (const auto& n : numbers) EXPECT_EQ(store.get_int("Pelko", n.key, 7), n.value) << n.key;
}

TEST_F(PrivateProfileStoreTest, WritesKeepTheRestOfTheFile) {
  write_file("[Pelko]\r\nCopyBufferSize=12\r\n[Hosts]\r\nx=y\r\n");
  ASSERT_TRUE(store.write_string("Pelko", "LastSession", "prod.ses"));
  // The new key lands at the end of its own section, not at the end of the file.
  EXPECT_EQ(read_file(), "[Pelko]\r\nCopyBufferSize=12\r\nLastSession=prod.ses\r\n[Hosts]\r\nx=y\r\n");

  // A key of another case is the same key; a new section goes at the end.
  ASSERT_TRUE(store.write_string("PELKO", "copybuffersize", "24"));
  ASSERT_TRUE(store.write_string("UserVariables", "Name", "a = b ; c"));
  // A second line for the key would leave the earlier 12 to be found first, so 24 shows that the
  // old line was replaced.
  EXPECT_EQ(store.get_int("Pelko", "CopyBufferSize", 0), 24);
  EXPECT_EQ(store.get_string("uservariables", "name", ""), "a = b ; c");
  EXPECT_EQ(store.get_string("Hosts", "x", ""), "y");
  EXPECT_EQ(store.get_string("Pelko", "LastSession", ""), "prod.ses");

  // A write to a new file creates it.
  PrivateProfileStore fresh((dir / "new.ini").string());
  ASSERT_TRUE(fresh.write_string("Pelko", "K", "v"));
  EXPECT_EQ(fresh.get_string("pelko", "k", ""), "v");
}

TEST_F(PrivateProfileStoreTest, RefusedWritesLeaveTheFileAlone) {
  const std::string before = "[Pelko]\r\nK=1\r\n";
  write_file(before);
  // Each call has one fault: a line break in the value, an equals sign in the key, a bracket in
  // the section.
  EXPECT_FALSE(store.write_string("Pelko", "K", "2\r\n[Evil]"));
  EXPECT_FALSE(store.write_string("Pelko", "K=2", "x"));
  EXPECT_FALSE(store.write_string("Pel]ko", "K", "x"));
  EXPECT_EQ(read_file(), before);

  // These names are acceptable, so here it is the system that fails, as the folder does not exist.
  PrivateProfileStore nowhere((dir / "no" / "such" / "pelko.ini").string());
  EXPECT_FALSE(nowhere.write_string("Pelko", "LastSession", "x"));
}

TEST_F(PrivateProfileStoreTest, LongValuesReadBackWhole) {
  // Longer than the first buffer, and exactly as long as it, where a cut is easy to miss.
  for (const std::size_t length : {255u, 256u, 1000u, 5000u}) {
    // With its terminator, 255 characters fill the first buffer of 256 exactly. A length of 1000
    // fits at 1024, while 5000 takes the steps 1024, 4096 and 16384.
    const std::string value(length, 'v');
    ASSERT_TRUE(store.write_string("UserVariables", "Long", value));
    EXPECT_EQ(store.get_string("UserVariables", "Long", ""), value) << length;
  }
}

}  // namespace
}  // namespace pelko::win32
