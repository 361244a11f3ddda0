#include "transfer/transfer_log.h"

#include <fstream>
#include <sstream>
#include <optional>

namespace pelko::transfer {

TransferLog::TransferLog(std::filesystem::path path)
    : now([] {
        const std::time_t t = std::time(nullptr);
        // One session thread: localtime's shared buffer is not overwritten under us.
        const std::tm* local = std::localtime(&t);
        return local != nullptr ? *local : std::tm{};
      }),
      path_(std::move(path)) {}

std::string log_prefix(const std::tm& time) {
  char buffer[128];
  // The locale's own date and time, as the user reads them elsewhere; its year form is its own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-y2k"
  const std::size_t n = std::strftime(buffer, sizeof buffer, "%c - ", &time);
#pragma GCC diagnostic pop
  return std::string(buffer, n);
}

std::optional<std::string> TransferLog::append(std::string_view text) {
  if (text.starts_with(kProgressPrefix)) return std::nullopt;
  std::string line = log_prefix(now()) + std::string(text);
  std::ofstream out(path_, std::ios::binary | std::ios::app);
  if (out) out << line << '\n';
  if (on_line) on_line(line);
  return line;
}

void TransferLog::clear() {
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
}

std::string TransferLog::read() const {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace pelko::transfer
