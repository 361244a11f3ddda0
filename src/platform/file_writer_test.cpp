/*
 * Runs the atomic writer on real files in a temporary folder and checks both what it writes and
 * what it leaves behind. put() lays out the starting files, write_file_atomically() acts on them,
 * and contents() and names() then compare the folder with what is expected. Two hooks that outlive
 * a single call, the disk room and the list of temporary names, bring about a full disk and names
 * already taken, so the fixture resets them when a test ends.
 */
#include "platform/file_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include "platform/testing/temp_dir.h"

namespace pelko::platform {
namespace {

namespace fs = std::filesystem;

class FileWriterTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT has ended the test early, so neither a disk limit nor unused
  // temporary names can spill into the next test.
  void TearDown() override {
    set_disk_room_for_testing(std::nullopt);
    set_temporary_names_for_testing({});
  }

  static void put(const fs::path& p, const std::string& text) {
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // bytes are in the file before the writer looks at it. Binary mode keeps Windows from changing
    // line ends.
    std::ofstream(p, std::ios::binary) << text;
  }
  // A file that cannot be opened also reads as an empty string, so a check against "" needs
  // names() beside it to show that the file exists.
  static std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string out;
    char c = 0;
    while (in.get(c)) out.push_back(c);
    return out;
  }
  // Every name under the test's folder, to show that nothing was left behind.
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
      out.insert(fs::relative(e.path(), dir_).generic_string());
    }
    return out;
  }
  // A symbolic link, where the system lets us make one.
  static bool link(const fs::path& to, const fs::path& at) {
    std::error_code ec;
    fs::create_symlink(to, at, ec);
    return !ec;
  }

  // Must stay declared before dir_, which is initialised from it: members are built in the order
  // of declaration.
  const testing::TempDir temp_{"pelko-writer"};
  const fs::path dir_ = temp_.path();
};

TEST_F(FileWriterTest, WritesANewFileAndReplacesItWholeLeavingNothingBeside) {
  const fs::path file = dir_ / "settings.ini";
  FileWriteError error;
  ASSERT_TRUE(write_file_atomically(file, std::string_view("first version, longer"), error))
      << error.text;
  EXPECT_EQ(contents(file), "first version, longer");
  ASSERT_TRUE(write_file_atomically(file, std::string_view("second"), error)) << error.text;
  EXPECT_EQ(contents(file), "second");
  // An empty text is a valid write that leaves a file of zero bytes; the names() check below shows
  // that the file is still there.
  ASSERT_TRUE(write_file_atomically(file, std::string_view(), error)) << error.text;
  EXPECT_EQ(contents(file), "");
  EXPECT_EQ(names(), (std::set<std::string>{"settings.ini"}));
  EXPECT_EQ(error.code, 0);

  // The program's files are named relative to its folder, the current directory.
  const fs::path was = fs::current_path();
  fs::current_path(dir_);
  const bool relative = write_file_atomically("settings.ini", std::string_view("third"), error);
  // Restored before the result is asserted, because a failed ASSERT returns at once and would
  // leave the whole process in the test's folder.
  fs::current_path(was);
  ASSERT_TRUE(relative) << error.text;
  EXPECT_EQ(contents(file), "third");
  EXPECT_EQ(names(), (std::set<std::string>{"settings.ini"}));
}

TEST_F(FileWriterTest, AFailedWriteLeavesTheTargetAsItWasAndNoTemporaryFile) {
#ifdef _WIN32
  constexpr int kDiskFull = 112;  // ERROR_DISK_FULL
#else
  constexpr int kDiskFull = 28;  // ENOSPC
#endif
  struct Case {
    const char* what;
    std::function<void(const fs::path& dir)> prepare;
    const char* target;
    // The directory and missing folder cases expect 0, as their codes differ between systems; for
    // them a failure with some text is enough.
    int code;  // 0: any
  };
  const std::string old_text(3000, 'o');
  const Case cases[] = {
      {"full disk over a file", [&](const fs::path& d) { put(d / "t.ses", old_text); }, "t.ses",
       kDiskFull},
      {"full disk, new file", [](const fs::path&) {}, "t.ses", kDiskFull},
      {"target is a directory", [](const fs::path& d) { fs::create_directory(d / "t.ses"); },
       "t.ses", 0},
      {"missing folder", [](const fs::path&) {}, "no/such/t.ses", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one folder, so it is rebuilt empty to keep the "t.ses" of one case, be it a
    // file or a directory, out of the next.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    c.prepare(dir_);
    const auto before = names();
    const bool had_file = fs::is_regular_file(dir_ / c.target);

    set_disk_room_for_testing(1024);
    FileWriteError error;
    // 2872 bytes against a room of 1024 make the write fail partway. The old text is 3000 bytes of
    // another letter, so a truncated or partly overwritten target would show in the comparison
    // below.
    EXPECT_FALSE(write_file_atomically(dir_ / c.target, std::string(2872, 'n'), error));
    set_disk_room_for_testing(std::nullopt);
    EXPECT_FALSE(error.text.empty());
    if (c.code != 0) {
      EXPECT_EQ(error.code, c.code);
#ifndef _WIN32
      EXPECT_EQ(error.text, "No space left on device");
#endif
    }
    // Equal sets mean both that no temporary file stayed and that a target missing before the call
    // was not created by it.
    EXPECT_EQ(names(), before);
    if (had_file) {
      EXPECT_EQ(contents(dir_ / c.target), old_text);
    }
  }
}

TEST_F(FileWriterTest, ANameThatIsTakenIsNeverOpenedEvenAsASymbolicLink) {
  const fs::path victim = dir_ / "victim";
  put(victim, "keep me");
  put(dir_ / "taken.tmp", "taken");
  const bool linked = link(victim, dir_ / "trap.tmp");
  // The names are tried in this order: the link and the existing file must both be passed over,
  // and free.tmp is the first that can be created. Where no link could be made, trap.tmp is itself
  // free and gets used, and the checks below still hold.
  set_temporary_names_for_testing({"trap.tmp", "taken.tmp", "free.tmp"});
  FileWriteError error;
  ASSERT_TRUE(write_file_atomically(dir_ / "t.ini", std::string_view("new"), error)) << error.text;
  EXPECT_EQ(contents(dir_ / "t.ini"), "new");
  EXPECT_EQ(contents(victim), "keep me");
  EXPECT_EQ(contents(dir_ / "taken.tmp"), "taken");
  // The rename gave this file the name t.ini, so its temporary name is gone.
  EXPECT_FALSE(fs::exists(dir_ / "free.tmp"));
  if (linked) {
    EXPECT_TRUE(fs::is_symlink(dir_ / "trap.tmp"));
  }
}

// A linked file is replaced where it lives and the link stays a link; a link to nothing is
// refused rather than made into a file of its own.
TEST_F(FileWriterTest, ASymbolicLinkKeepsPointingAtTheFileItReplaces) {
  fs::create_directories(dir_ / "elsewhere");
  const fs::path real = dir_ / "elsewhere" / "pelko.ini";
  put(real, "old");
  if (!link(real, dir_ / "pelko.ini") || !link(dir_ / "elsewhere" / "gone", dir_ / "dangling")) {
    GTEST_SKIP() << "this system makes no symbolic links here";
  }
  // Taken after both links exist, so the comparison at the end covers the successful write and the
  // refused one together.
  const auto before = names();
  FileWriteError error;
  ASSERT_TRUE(write_file_atomically(dir_ / "pelko.ini", std::string_view("new"), error))
      << error.text;
  EXPECT_TRUE(fs::is_symlink(dir_ / "pelko.ini"));
  EXPECT_EQ(fs::read_symlink(dir_ / "pelko.ini"), real);
  EXPECT_EQ(contents(real), "new");

  EXPECT_FALSE(write_file_atomically(dir_ / "dangling", std::string_view("x"), error));
  EXPECT_EQ(error.text, "it is a symbolic link to a file that does not exist");
  EXPECT_EQ(names(), before);
}

TEST_F(FileWriterTest, AReplacedFileKeepsItsPermissionsAndANewOneGetsTheModeAsked) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files have no POSIX modes";
#else
  using fs::perms;
  const perms mask = perms::all;
  struct Case {
    perms existing;  // perms::none: no file yet
    unsigned asked;
    perms expected;
  };
  // The first two rows set the existing mode against the asked one in both directions: 0600 stays
  // 0600 although 0644 is asked, and 0640 stays 0640 although 0600 is asked. Only the last row,
  // with no file yet, takes the mode from the call.
  const Case cases[] = {
      {perms::owner_read | perms::owner_write, kPublicFileMode,
       perms::owner_read | perms::owner_write},
      {perms::owner_read | perms::owner_write | perms::group_read, kPrivateFileMode,
       perms::owner_read | perms::owner_write | perms::group_read},
      {perms::none, kPrivateFileMode, perms::owner_read | perms::owner_write},
  };
  for (const Case& c : cases) {
    const fs::path file = dir_ / "f";
    fs::remove(file);
    if (c.existing != perms::none) {
      put(file, "old");
      fs::permissions(file, c.existing);
    }
    FileWriteError error;
    ASSERT_TRUE(write_file_atomically(file, std::string_view("new"), error, c.asked)) << error.text;
    EXPECT_EQ(fs::status(file).permissions() & mask, c.expected)
        << "existing " << static_cast<unsigned>(c.existing) << " asked " << c.asked;
  }
  // The default for a new file: readable by all, less what the umask takes away.
  const fs::path fresh = dir_ / "fresh";
  FileWriteError error;
  ASSERT_TRUE(write_file_atomically(fresh, std::string_view("x"), error));
  const perms got = fs::status(fresh).permissions() & mask;
  // The exact mode depends on the umask of whoever runs the test: 022 gives 0644 and 077 gives
  // 0600. So the owner's two bits are required, and the check after it only rules out bits beyond
  // 0644.
  EXPECT_EQ(got & (perms::owner_read | perms::owner_write), perms::owner_read | perms::owner_write);
  EXPECT_EQ(
      got & ~(perms::owner_read | perms::owner_write | perms::group_read | perms::others_read),
      perms::none);
#endif
}

}  // namespace
}  // namespace pelko::platform
