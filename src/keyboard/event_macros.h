// The event macros: files that, when they exist beside the program, the keyboard runs at certain
// moments ("protect.ext" when typing is refused, "locked.ext" when a key meets a locked
// keyboard). The macro engine implements this; the null version has none of them.
#pragma once

#include <string_view>

namespace pelko::keyboard {

enum class EventMacro { Protect, Locked };

inline constexpr std::string_view kProtectMacroFile = "protect.ext";
inline constexpr std::string_view kLockedMacroFile = "locked.ext";

class EventMacros {
 public:
  virtual ~EventMacros() = default;
  // The macro exists and no macro is running, so it may be played now.
  virtual bool ready(EventMacro which) = 0;
  // Plays it to its end (it may move the cursor, type, even press keys) and gives its exit code.
  // `passed_key` is the key description that "locked.ext" reads as PASSEDKEY; empty otherwise.
  virtual int play(EventMacro which, std::string_view passed_key) = 0;
};

class NullEventMacros final : public EventMacros {
 public:
  bool ready(EventMacro) override { return false; }
  int play(EventMacro, std::string_view) override { return 0; }
};

}  // namespace pelko::keyboard
