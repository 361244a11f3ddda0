// What the session profile code asks of the session's main window. The window carries the
// session identity (the first eight bytes of the session file name) in two window longs, by which
// another process starting the same session file recognises it.
#pragma once

#include <cstdint>

namespace pelko::platform {

class SessionWindow {
 public:
  virtual ~SessionWindow() = default;
  // Called at the start of every load and save of the session file, before the file is opened.
  virtual void set_session_identity(std::uint32_t first, std::uint32_t second) = 0;
};

class NullSessionWindow : public SessionWindow {
 public:
  void set_session_identity(std::uint32_t, std::uint32_t) override {}
};

}  // namespace pelko::platform
