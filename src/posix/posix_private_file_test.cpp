// What only POSIX can set up for platform/private_file.h: a file of another user's and a FIFO
// under the trace's name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/private_file.h"
#include "platform/testing/temp_dir.h"

namespace pelko::platform {
namespace {

namespace fs = std::filesystem;

TEST(PosixPrivateFile, RefusesAnotherUsersFileAndAFifo) {
  const testing::TempDir temp("pelko-posix-private");
  const fs::path& dir = temp.path();
  const std::uint8_t secret[] = {'p', 'w'};
  FileWriteError error;

  const fs::path fifo = dir / "fifo.trc";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(write_private_file(fifo, PrivateStart::Append, secret, error), PrivateWrite::Refused);
  EXPECT_EQ(error.text, "it is not a plain file");

  const fs::path theirs = dir / "theirs.trc";
  std::ofstream(theirs) << "theirs";
  // Only the superuser can give a file away.
  if (::chown(theirs.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) != 0) {
    GTEST_SKIP() << "cannot make a file of another user's here";
  }
  for (const PrivateStart start : {PrivateStart::Empty, PrivateStart::Append}) {
    EXPECT_EQ(write_private_file(theirs, start, secret, error), PrivateWrite::Refused);
    EXPECT_EQ(error.text, "it belongs to another user");
  }
  std::ifstream in(theirs);
  std::stringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(kept.str(), "theirs");
}

}  // namespace
}  // namespace pelko::platform
