// The initialisation file ("pelko.ini"): program settings, the last session, the host list and
// the macro user variables kept between runs. On Windows it is the system's private-profile
// store; the native build uses a portable file with the same rules (config/ini_file.h). Tests use
// an in-memory file or NullIniStore.
//
// Sections and keys compare without regard to case. Every call reads or writes the file at that
// moment: there is no cache, so another session's write is seen by the next read.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace pelko::platform {

class IniStore {
 public:
  virtual ~IniStore() = default;

  // The value of a key, or the default when the file, the section or the key is missing.
  virtual std::string get_string(std::string_view section, std::string_view key,
                                 std::string_view default_value) = 0;
  // Writes one key, keeping the rest of the file as it was; false when the file cannot be
  // written or the text cannot be stored as one line.
  virtual bool write_string(std::string_view section, std::string_view key,
                            std::string_view value) = 0;

  // A decimal number; a missing value or one that does not start with a number gives the default.
  int get_int(std::string_view section, std::string_view key, int default_value);
};

// The number at the start of a value ("  42  ", "-3", "12 seconds"), if there is one.
inline std::optional<int> parse_ini_int(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end == text.data()) return std::nullopt;
  return value;
}

inline int IniStore::get_int(std::string_view section, std::string_view key, int default_value) {
  const auto value = parse_ini_int(get_string(section, key, ""));
  return value ? *value : default_value;
}

// No file at all: every key has its default and nothing is kept.
class NullIniStore : public IniStore {
 public:
  std::string get_string(std::string_view, std::string_view,
                         std::string_view default_value) override {
    return std::string(default_value);
  }
  bool write_string(std::string_view, std::string_view, std::string_view) override {
    return false;
  }
};

}  // namespace pelko::platform
