// The POSIX side of platform/file_writer.h: open(O_CREAT | O_EXCL) beside the target, write,
// fsync, the target's mode and owner, rename, then an fsync of the directory so that the rename
// itself survives a power cut.
#include "platform/file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <random>
#include <system_error>

namespace pelko::platform {
namespace {

namespace fs = std::filesystem;

std::optional<std::size_t> test_room;
std::vector<std::string> test_names;

bool fail(FileWriteError& error, int code) {
  error.code = code;
  error.text = std::generic_category().message(code);
  return false;
}

bool refuse(FileWriteError& error, int code, std::string text) {
  error.code = code;
  error.text = std::move(text);
  return false;
}

fs::path directory_of(const fs::path& path) {
  const fs::path parent = path.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

// A link in a sticky directory that everybody may write to (/tmp) may have been put there by
// anyone; the system follows it on an open only when it is the follower's or the directory
// owner's, and so do we.
bool may_follow(const fs::path& link, const struct stat& link_status) {
  struct stat directory {};
  if (::stat(directory_of(link).c_str(), &directory) != 0) return false;
  const bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  return !shared || link_status.st_uid == ::geteuid() || link_status.st_uid == directory.st_uid;
}

// The file the bytes replace: the target, or where its links lead. `status` is that file's when
// `exists` comes back true.
bool resolve(const fs::path& target, fs::path& file, struct stat& status, bool& exists,
             FileWriteError& error) {
  constexpr int kMaxLinks = 40;  // the system's own limit for one path
  file = target;
  for (int links = 0;; ++links) {
    if (::lstat(file.c_str(), &status) != 0) {
      const int code = errno;
      if (code != ENOENT) return fail(error, code);
      if (links > 0) {
        return refuse(error, ENOENT, "it is a symbolic link to a file that does not exist");
      }
      exists = false;
      return true;
    }
    if (!S_ISLNK(status.st_mode)) break;
    if (links == kMaxLinks) return fail(error, ELOOP);
    if (!may_follow(file, status)) {
      return refuse(error, EACCES,
                    "it is a symbolic link that another user made in a shared directory");
    }
    std::array<char, 4096> buffer{};
    const ssize_t n = ::readlink(file.c_str(), buffer.data(), buffer.size());
    if (n < 0) return fail(error, errno);
    if (static_cast<std::size_t>(n) == buffer.size()) return fail(error, ENAMETOOLONG);
    const fs::path next(std::string(buffer.data(), static_cast<std::size_t>(n)));
    file = next.is_absolute() ? next : file.parent_path() / next;
  }
  if (!S_ISREG(status.st_mode)) return refuse(error, EINVAL, "it is not a plain file");
  exists = true;
  return true;
}

// ".NAME.0123456789abcdef.tmp" beside the file: hidden, and plainly not the file itself.
fs::path temporary_name(const fs::path& file) {
  if (!test_names.empty()) {
    const std::string name = test_names.front();
    test_names.erase(test_names.begin());
    return directory_of(file) / name;
  }
  thread_local std::mt19937_64 random{(static_cast<std::uint64_t>(std::random_device{}()) << 32) ^
                                      std::random_device{}()};
  constexpr std::size_t kMaxBase = 200;  // the whole name stays below the usual 255 bytes
  std::string name = "." + file.filename().string().substr(0, kMaxBase) + ".";
  std::uint64_t word = random();
  for (int i = 0; i < 16; ++i, word >>= 4) name += "0123456789abcdef"[word & 0xF];
  return directory_of(file) / (name + ".tmp");
}

bool write_all(int fd, std::span<const std::uint8_t> bytes, FileWriteError& error) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t chunk = bytes.size() - done;
    if (test_room) {
      if (done >= *test_room) return fail(error, ENOSPC);
      chunk = std::min(chunk, *test_room - done);
    }
    const ssize_t n = ::write(fd, bytes.data() + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(error, errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The replaced file's mode, and its owner and group when we may give them; when we may not, the
// group and other bits were meant for someone else and are dropped.
bool take_over(int fd, const struct stat& old, FileWriteError& error) {
  struct stat mine {};
  if (::fstat(fd, &mine) != 0) return fail(error, errno);
  mode_t mode = old.st_mode & 0777;
  if ((mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    mode &= 0700;
  }
  if (::fchmod(fd, mode) != 0) return fail(error, errno);
  return true;
}

}  // namespace

void set_disk_room_for_testing(std::optional<std::size_t> room) { test_room = room; }
void set_temporary_names_for_testing(std::vector<std::string> names) {
  test_names = std::move(names);
}

bool write_file_atomically(const fs::path& target, std::span<const std::uint8_t> bytes,
                           FileWriteError& error, unsigned new_file_mode) {
  error = {};
  fs::path file;
  struct stat old {};
  bool exists = false;
  if (!resolve(target, file, old, exists, error)) return false;

  // Private while it is written when it replaces a file: that file's mode comes at the end.
  const auto create_mode = static_cast<mode_t>(exists ? 0600 : ((new_file_mode & 0777) | 0600));
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = temporary_name(file);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, create_mode);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) return fail(error, errno);
  }

  bool ok = write_all(fd, bytes, error) && (!exists || take_over(fd, old, error));
  if (ok && ::fsync(fd) != 0) ok = fail(error, errno);
  // A network file system may report a failed write only here.
  if (::close(fd) != 0 && ok) ok = fail(error, errno);
  if (ok && ::rename(temp.c_str(), file.c_str()) != 0) ok = fail(error, errno);
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The file is in place; a directory that cannot be synced (some file systems refuse) leaves
  // the rename to the system's own time.
  const int directory = ::open(directory_of(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return true;
}

}  // namespace pelko::platform
