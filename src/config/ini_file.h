// A portable initialisation file with the rules of the Windows private-profile store, for the
// native build: "[section]" lines, "key=value" lines, sections and keys compared without regard
// to case, the first of duplicates wins, the value runs to the end of its line (blanks around it
// and one pair of enclosing quotes removed), and a write changes one line and keeps every other
// byte of the file. A missing file reads as empty.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_writer.h"
#include "platform/ini_store.h"

namespace pelko::config {

// The value of a key in the text of a file, as a read returns it.
std::optional<std::string> ini_lookup(std::string_view text, std::string_view section,
                                      std::string_view key);

// Whether a write can store the three as one key line that reads back as the same key: no line
// breaks or zeros anywhere, no "]" in the section, no "=" in the key, and a key that a reader
// would not take for a section or a comment.
bool ini_can_store(std::string_view section, std::string_view key, std::string_view value);

// The text with the key set: its line replaced, or a line added at the end of its section, or the
// section added at the end of the text. Lines end as the text's lines do. The three must pass
// ini_can_store.
std::string ini_with_value(std::string_view text, std::string_view section, std::string_view key,
                           std::string_view value);

// The file on disk, read at every call. A write replaces the whole file through the file writer
// (platform/file_writer.h): a failed write leaves the old file whole, and a file that exists keeps
// its permissions; a new one is its owner's alone, since macro variables kept here may be
// passwords.
//
// A file that is there but cannot be read (no permission, an I/O error) is never rewritten: the
// settings in use came from the defaults, and a write would replace everything the file holds by
// one key. The store remembers such a read and refuses every write from then on, until the
// program starts again.
class IniFileStore : public platform::IniStore {
 public:
  explicit IniFileStore(std::string path, unsigned new_file_mode = platform::kPrivateFileMode)
      : path_(std::move(path)), new_file_mode_(new_file_mode) {}

  std::string get_string(std::string_view section, std::string_view key,
                         std::string_view default_value) override;
  bool write_string(std::string_view section, std::string_view key,
                    std::string_view value) override;

  const std::string& path() const { return path_; }
  // Whether a read found the file there but could not read it.
  bool unreadable() const { return unreadable_; }
  // Why the last write failed, for a message after the file's name; empty after a good write.
  const std::string& last_error() const { return last_error_; }

 private:
  enum class ReadResult { Missing, Whole, Failed };
  ReadResult read(std::string& text);

  std::string path_;
  unsigned new_file_mode_;
  bool unreadable_ = false;
  std::string last_error_;
};

// The same rules on a text in memory, for tests and for code that builds a file before writing.
class MemoryIniStore : public platform::IniStore {
 public:
  explicit MemoryIniStore(std::string initial = {}) : text(std::move(initial)) {}

  std::string get_string(std::string_view section, std::string_view key,
                         std::string_view default_value) override {
    const auto v = ini_lookup(text, section, key);
    return v ? *v : std::string(default_value);
  }
  bool write_string(std::string_view section, std::string_view key,
                    std::string_view value) override {
    if (!ini_can_store(section, key, value)) return false;
    text = ini_with_value(text, section, key, value);
    return true;
  }

  std::string text;
};

}  // namespace pelko::config
