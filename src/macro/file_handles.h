// The macros' ten file handles: text files and the clipboard, read and written line by line.
// The table belongs to the session, not to one macro, so a macro started by Run shares its
// caller's handles; they are all released when a macro is started from the user interface or
// an error stops the macros.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "macro/errors.h"
#include "platform/clipboard.h"

namespace pelko::macro {

inline constexpr int kFileHandleCount = 10;
inline constexpr std::size_t kLineLimit = 255;
inline constexpr std::size_t kClipboardLimit = 65'500;

class FileHandles {
 public:
  // Relative file names are taken from `directory`; without a clipboard "CLIPBOARD" holds no
  // text and takes nothing.
  FileHandles(platform::Clipboard* clipboard, std::filesystem::path directory)
      : clipboard_(clipboard), directory_(std::move(directory)) {}
  ~FileHandles() { close_all(); }
  FileHandles(const FileHandles&) = delete;
  FileHandles& operator=(const FileHandles&) = delete;

  void set_clipboard(platform::Clipboard* clipboard) { clipboard_ = clipboard; }

  MacroError open(std::string_view name, std::string_view action, int& handle);
  MacroError close(int handle);
  MacroError get(int handle, std::string& line);
  // `option` is the third argument when one was given; only "NOCRLF" is accepted.
  MacroError put(int handle, std::string_view line, std::optional<std::string_view> option);
  // 1 at end, for a free slot and for a handle outside the table; 0 when Get has a line.
  int eof(int handle) const;
  // Files closed, clipboard buffers discarded without reaching the clipboard.
  void close_all();

 private:
  enum class State : std::uint8_t { Free, AtEnd, File, Clipboard };
  enum class Action : std::uint8_t { Input, Output, Append };
  struct Slot {
    State state = State::Free;
    Action action = Action::Input;
    std::FILE* file = nullptr;
    std::string ahead;   // input: the next line
    std::string buffer;  // clipboard text
    std::size_t position = 0;
  };
  void read_ahead(Slot& slot);
  void release(Slot& slot);

  platform::Clipboard* clipboard_;
  std::filesystem::path directory_;
  std::array<Slot, kFileHandleCount> slots_{};
};

}  // namespace pelko::macro
