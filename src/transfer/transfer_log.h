// "transfer.log": every status text of a transfer, one line each, after the local date and time
// ("%c - "), so that a user can look back at what moved and what failed. The running byte counts
// ("Bytes transferred = ...") are shown but not logged: they would bury the lines that matter.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelko::transfer {

inline constexpr std::string_view kTransferLogName = "transfer.log";
inline constexpr std::string_view kProgressPrefix = "Bytes transferred";

class TransferLog {
 public:
  explicit TransferLog(std::filesystem::path path = std::filesystem::path(kTransferLogName));

  // The line as it is written (prefix and text, without the line feed), or nothing for a text
  // that is not logged. A log that cannot be written loses the line, never the transfer.
  std::optional<std::string> append(std::string_view text);
  // Empties the file.
  void clear();
  // The whole file, for the log dialog.
  std::string read() const;

  const std::filesystem::path& path() const { return path_; }
  void set_path(std::filesystem::path path) { path_ = std::move(path); }
  // The local time; tests set their own.
  std::function<std::tm()> now;
  // Called with every line written (the open log dialog adds it).
  std::function<void(std::string_view)> on_line;

 private:
  std::filesystem::path path_;
};

// "%c - " of the time.
std::string log_prefix(const std::tm& time);

}  // namespace pelko::transfer
