/*
 * Checks the writer for files that may hold secrets on real files in a temporary folder: what ends
 * up in the file, who may read it, and which things under its name are refused. The tests go
 * through write(), which turns text into the bytes write_private_file() takes, and read the result
 * back with contents(). No file is held open between writes, so successive calls on one path act
 * like successive records of a trace.
 */
#include "platform/private_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/testing/temp_dir.h"

namespace pelko::platform {
namespace {

namespace fs = std::filesystem;

class PrivateFileTest : public ::testing::Test {
 protected:
  static void put(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  static std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return read_all(in);
  }
  // Separate from contents() so that a stream opened earlier can be read later, which the test of
  // a file others may read depends on.
  static std::string read_all(std::istream& in) {
    std::string out;
    char c = 0;
    while (in.get(c)) out.push_back(c);
    return out;
  }
  static PrivateWrite write(const fs::path& p, PrivateStart start, std::string_view text,
                            FileWriteError& error) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    return write_private_file(p, start, std::span(data, text.size()), error);
  }

  const testing::TempDir temp_{"pelko-private"};
  const fs::path dir_ = temp_.path();
};

TEST_F(PrivateFileTest, StartsEmptyOrAppendsAndIsTheOwnersAlone) {
  const fs::path file = dir_ / "sessionA.trc";
  FileWriteError error;
  // The first append finds no file and has to create it; the second must add to that one.
  EXPECT_EQ(write(file, PrivateStart::Append, "ab", error), PrivateWrite::Written) << error.text;
  EXPECT_EQ(write(file, PrivateStart::Append, "cd", error), PrivateWrite::Written) << error.text;
  EXPECT_EQ(contents(file), "abcd");
  // One byte over four: without the emptying, the file would read "xbcd".
  EXPECT_EQ(write(file, PrivateStart::Empty, "x", error), PrivateWrite::Written) << error.text;
  EXPECT_EQ(contents(file), "x");
#ifndef _WIN32
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
#endif
  // A missing parent folder counts as Failed, not Refused: nothing unsuitable lies under the name,
  // the system just cannot open it.
  EXPECT_EQ(write(dir_ / "no" / "such" / "folder", PrivateStart::Empty, "x", error),
            PrivateWrite::Failed);
  EXPECT_FALSE(error.text.empty());
}

// What another user may have put under the name: nothing of it is written into or changed.
TEST_F(PrivateFileTest, RefusesLinksDirectoriesAndFilesWithAnotherName) {
  struct Case {
    const char* what;
    std::function<bool(const fs::path& name, const fs::path& victim)> prepare;
    const char* reason;
  };
  auto link = [](const fs::path& to, const fs::path& at) {
    std::error_code ec;
    fs::create_symlink(to, at, ec);
    return !ec;
  };
  const Case cases[] = {
      {"a link to a file", [&](const fs::path& n, const fs::path& v) { return link(v, n); },
       "it is a symbolic link"},
      {"a link to nothing",
       [&](const fs::path& n, const fs::path& v) { return link(v.string() + ".gone", n); },
       "it is a symbolic link"},
      {"a directory", [](const fs::path& n, const fs::path&) { return fs::create_directory(n); },
       "it is not a plain file"},
      {"a hard link to a file",
       [](const fs::path& n, const fs::path& v) {
         // Here the name and the victim are one and the same file, so a write through the name
         // would show up in the victim's contents.
         std::error_code ec;
         fs::create_hard_link(v, n, ec);
         return !ec;
       },
       "it has another name (a hard link)"},
  };
  for (const Case& c : cases) {
    // Both ways of starting are tried, since emptying a file and adding to it could each do harm
    // to what lies under the name.
    for (const PrivateStart start : {PrivateStart::Empty, PrivateStart::Append}) {
      SCOPED_TRACE(std::string(c.what) +
                   (start == PrivateStart::Empty ? ", emptied" : ", added to"));
      fs::remove_all(dir_);
      fs::create_directories(dir_);
      const fs::path name = dir_ / "sessionA.trc";
      const fs::path victim = dir_ / "victim";
      put(victim, "keep me");
      if (!c.prepare(name, victim)) {
        std::cout << "skipped: the system made no " << c.what << " here\n";
        // Moves on instead of skipping the test, so a system that makes no links still checks the
        // directory.
        continue;
      }
      FileWriteError error;
      EXPECT_EQ(write(name, start, "typed password", error), PrivateWrite::Refused);
      EXPECT_EQ(error.text, c.reason);
      EXPECT_EQ(contents(victim), "keep me");
      // Opening a dangling link for creation would make the file it points to, so that file must
      // still be missing.
      EXPECT_FALSE(fs::exists(victim.string() + ".gone"));
    }
  }
}

#ifndef _WIN32
// A trace file left readable by others is private before anything is written into it; started
// anew, it is a new file, so that a reader who opened it before reads nothing of the new trace.
TEST_F(PrivateFileTest, AFileOthersMayReadIsMadePrivate) {
  const fs::path file = dir_ / "sessionA.trc";
  const auto readable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                        fs::perms::others_read;
  const auto private_mode = fs::perms::owner_read | fs::perms::owner_write;
  put(file, "old");
  fs::permissions(file, readable);
  FileWriteError error;
  // Appending has to keep the old text, so here the file is made private and "+more" follows
  // "old".
  EXPECT_EQ(write(file, PrivateStart::Append, "+more", error), PrivateWrite::Written);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, private_mode);
  EXPECT_EQ(contents(file), "old+more");

  // Opened to others again, as the append has just made it private.
  fs::permissions(file, readable);
  // Opened before the new start but read only after it. A file emptied in place would hand this
  // stream the new text; with a replaced one, the stream stays on the old file, which lives on
  // without a name until it is closed.
  std::ifstream reader(file, std::ios::binary);
  ASSERT_TRUE(reader);
  EXPECT_EQ(write(file, PrivateStart::Empty, "secret", error), PrivateWrite::Written);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, private_mode);
  EXPECT_EQ(contents(file), "secret");
  EXPECT_EQ(read_all(reader), "old+more");
}
#endif

}  // namespace
}  // namespace pelko::platform
