// The POSIX side of platform/private_file.h: open(O_NOFOLLOW) with mode 0600, then fstat of what
// was opened (never a second lookup of the name) decides whether it may be written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/private_file.h"

namespace pelko::platform {
namespace {

constexpr mode_t kOwnerOnly = 0600;

PrivateWrite fail(FileWriteError& error, int code) {
  error.code = code;
  error.text = std::generic_category().message(code);
  return PrivateWrite::Failed;
}

PrivateWrite refuse(FileWriteError& error, int code, const char* text) {
  error.code = code;
  error.text = text;
  return PrivateWrite::Refused;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void reset(int fd) {
    close();
    fd_ = fd;
  }
  // 0 or the error of the close, which a network file system may keep until then.
  int close() {
    int e = 0;
    if (fd_ >= 0 && ::close(fd_) != 0) e = errno;
    fd_ = -1;
    return e;
  }

 private:
  int fd_;
};

int write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

PrivateWrite write_private_file(const std::filesystem::path& path, PrivateStart start,
                                std::span<const std::uint8_t> bytes, FileWriteError& error) {
  error = {};
  // O_NONBLOCK: a FIFO under the name must not hang the open; fstat refuses it below.
  const int append = start == PrivateStart::Append ? O_APPEND : 0;
  Descriptor fd(::open(
      path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | append, kOwnerOnly));
  if (fd.get() < 0) {
    const int code = errno;
    struct stat link {};
    if (code == ELOOP && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      return refuse(error, code, "it is a symbolic link");
    }
    if (code == EISDIR || code == ENXIO) return refuse(error, code, "it is not a plain file");
    return fail(error, code);
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return fail(error, errno);
  if (!S_ISREG(status.st_mode)) return refuse(error, EINVAL, "it is not a plain file");
  if (status.st_uid != ::geteuid()) return refuse(error, EACCES, "it belongs to another user");
  if (status.st_nlink > 1) return refuse(error, EMLINK, "it has another name (a hard link)");

  if ((status.st_mode & 077) != 0) {
    if (start == PrivateStart::Empty) {
      // Anyone may have opened it while it was readable: a new file takes the name, and what
      // such a reader holds is the old one.
      fd.close();
      if (::unlink(path.c_str()) != 0) return fail(error, errno);
      fd.reset(
          ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly));
      if (fd.get() < 0) return fail(error, errno);
    } else if (::fchmod(fd.get(), kOwnerOnly) != 0) {
      return fail(error, errno);
    }
  }
  if (start == PrivateStart::Empty && ::ftruncate(fd.get(), 0) != 0) return fail(error, errno);
  if (const int e = write_all(fd.get(), bytes); e != 0) return fail(error, e);
  if (const int e = fd.close(); e != 0) return fail(error, e);
  return PrivateWrite::Written;
}

}  // namespace pelko::platform
