// Session letters among the native processes. Each letter is a lock file (A.lock .. Z.lock) in a
// directory private to the user; a process owns a letter while it holds an exclusive flock on
// that file, so a process that ends in any way, killed included, frees its letter at once. The
// lock file holds a small record of the owner's session identity (the first eight bytes of its
// session file name) and its window state at start, so that another process can count the
// sessions on the same file. A guard lock around every claim and every enumeration makes the
// choice of the lowest free letter one step that no other starting process can interleave with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "config/session_file.h"

namespace pelko::posix {

class SessionLetters {
 public:
  // `directory` is created (mode 0700) when missing.
  explicit SessionLetters(std::string directory) : directory_(std::move(directory)) {}
  ~SessionLetters();
  SessionLetters(const SessionLetters&) = delete;
  SessionLetters& operator=(const SessionLetters&) = delete;

  // $XDG_RUNTIME_DIR/pelko-sessions, or /tmp/pelko-sessions-UID without it.
  static std::string default_directory();

  // Makes sure the directory exists, is a directory of this user and is not open to others; the
  // error tells why not.
  bool prepare(std::string& error);

  // Claims the lowest free letter: 0..25, -1 when all 26 are held (or the directory cannot be
  // used). A second call while one is held returns the letter already held.
  int claim(config::SessionIdentity identity, int window_state);
  void release();
  int index() const { return index_; }

  // Rewrites the own record, for a session file loaded or saved under another name.
  void set_identity(config::SessionIdentity identity);

  // Other live sessions on the session file of `identity` that started in normal window state.
  int shared_file_count(config::SessionIdentity identity) const;

 private:
  std::string path_of(int index) const;
  void write_record() const;

  std::string directory_;
  int fd_ = -1;
  int index_ = -1;
  config::SessionIdentity identity_{};
  int window_state_ = 0;
};

}  // namespace pelko::posix
