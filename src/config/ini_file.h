// A portable initialisation file with the rules of the Windows private-profile store, for the
// native build: "[section]" lines, "key=value" lines, sections and keys compared without regard
// to case, the first of duplicates wins, the value runs to the end of its line (blanks around it
// and one pair of enclosing quotes removed), and a write changes one line and keeps every other
// byte of the file. A missing file reads as empty.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// The file on disk, read at every call. A write goes to a new file beside it that then replaces
// it, so a failed write leaves the old file whole.
class IniFileStore : public platform::IniStore {
 public:
  explicit IniFileStore(std::string path) : path_(std::move(path)) {}

  std::string get_string(std::string_view section, std::string_view key,
                         std::string_view default_value) override;
  bool write_string(std::string_view section, std::string_view key,
                    std::string_view value) override;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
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
