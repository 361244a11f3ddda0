// The host's catalogue: every data set is one file in the directory given with --files. A text
// data set is kept in host form, EBCDIC records each ended by the host new-line byte 0x15, so
// that a text transfer really crosses between the two character sets; a binary upload keeps its
// bytes as they came.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "telnet_server.h"

namespace demohost {

inline constexpr std::uint8_t kHostNewLine = 0x15;

// ASCII (Windows-1252) <-> EBCDIC 037 for file contents: the screen table for graphics plus the
// controls a text file carries (tab, line feed, carriage return, end of file).
std::uint8_t text_to_host(std::uint8_t pc);
std::uint8_t text_to_pc(std::uint8_t host);

// Splits host-form data into records (the bytes between new-line bytes).
std::vector<Bytes> split_records(const Bytes& data);

class DataSets {
 public:
  explicit DataSets(std::string directory) : dir_(std::move(directory)) {}

  // Upper-cased name with quotes removed, or "" for a name the catalogue refuses (characters
  // outside A-Z 0-9 . $ # @ -, empty qualifiers, longer than 44).
  static std::string normalise(const std::string& name);

  std::vector<std::string> list() const;
  bool exists(const std::string& name) const;
  std::optional<Bytes> read(const std::string& name) const;
  // Returns "" or the system's error text.
  std::string write(const std::string& name, const Bytes& data, bool append) const;
  // Seeds a few sample data sets when the directory holds none.
  void seed_samples() const;
  const std::string& directory() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

}  // namespace demohost
