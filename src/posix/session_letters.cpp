#include "posix/session_letters.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/startup.h"

namespace pelko::posix {
namespace {

constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW;

// Held for the duration of one claim or enumeration.
class Guard {
 public:
  explicit Guard(const std::string& directory) {
    fd_ = ::open((directory + "/letters.lock").c_str(), O_RDWR | O_CREAT | kOpenFlags, 0600);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~Guard() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

struct Record {
  config::SessionIdentity identity;
  int window_state = 0;
};

// "PELK first second state", the identity in hexadecimal.
std::string record_text(const Record& r) {
  char line[64];
  std::snprintf(line, sizeof line, "PELK %08x %08x %d\n", r.identity.first, r.identity.second,
                r.window_state);
  return line;
}

std::optional<Record> parse_record(const char* text) {
  unsigned first = 0;
  unsigned second = 0;
  int state = 0;
  if (std::sscanf(text, "PELK %8x %8x %d", &first, &second, &state) != 3) return std::nullopt;
  return Record{{first, second}, state};
}

}  // namespace

SessionLetters::~SessionLetters() { release(); }

std::string SessionLetters::default_directory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/pelko-sessions";
  return "/tmp/pelko-sessions-" + std::to_string(::geteuid());
}

bool SessionLetters::prepare(std::string& error) {
  if (::mkdir(directory_.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot create " + directory_ + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::lstat(directory_.c_str(), &st) != 0) {
    error = "cannot use " + directory_ + ": " + std::strerror(errno);
    return false;
  }
  // In a shared place such as /tmp someone else could have made the directory first, to see or
  // steal the letters.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    error = directory_ + " is not a directory of this user closed to others";
    return false;
  }
  return true;
}

std::string SessionLetters::path_of(int index) const {
  return directory_ + "/" + app::session_letter(index) + ".lock";
}

int SessionLetters::claim(config::SessionIdentity identity, int window_state) {
  if (fd_ >= 0) return index_;
  Guard guard(directory_);
  if (!guard.held()) return -1;
  for (int i = 0; i < app::kSessionLetters; ++i) {
    const int fd = ::open(path_of(i).c_str(), O_RDWR | O_CREAT | kOpenFlags, 0600);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      index_ = i;
      identity_ = identity;
      window_state_ = window_state;
      write_record();
      return i;
    }
    ::close(fd);
  }
  return -1;
}

void SessionLetters::release() {
  if (fd_ < 0) return;
  // An empty file reads as no session, should a reader come before the next owner.
  const int truncated = ::ftruncate(fd_, 0);
  (void)truncated;  // the lock goes with the close all the same
  ::close(fd_);
  fd_ = -1;
  index_ = -1;
}

void SessionLetters::set_identity(config::SessionIdentity identity) {
  identity_ = identity;
  if (fd_ < 0) return;
  Guard guard(directory_);
  write_record();
}

void SessionLetters::write_record() const {
  const std::string text = record_text({identity_, window_state_});
  if (::ftruncate(fd_, 0) != 0) return;
  const ssize_t n = ::pwrite(fd_, text.data(), text.size(), 0);
  (void)n;  // a record that could not be written only leaves this session uncounted by others
}

int SessionLetters::shared_file_count(config::SessionIdentity identity) const {
  Guard guard(directory_);
  if (!guard.held()) return 0;
  int count = 0;
  for (int i = 0; i < app::kSessionLetters; ++i) {
    if (i == index_) continue;
    const int fd = ::open(path_of(i).c_str(), O_RDONLY | kOpenFlags);
    if (fd < 0) continue;
    // A lock that can be had means no process holds the letter: its record is a leftover.
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
      ::close(fd);
      continue;
    }
    char text[64] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    ::close(fd);
    if (n <= 0) continue;
    const auto record = parse_record(text);
    if (record && record->identity.first == identity.first &&
        record->identity.second == identity.second && record->window_state == 0) {
      ++count;
    }
  }
  return count;
}

}  // namespace pelko::posix
