#include "macro/time_format.h"

namespace pelko::macro {
namespace {

// The conversions every C library's formatter accepts; others abort on some platforms.
constexpr std::string_view kKnownTimeCodes = "aAbBcdHIjmMpSUwWxXyYZ%";

}  // namespace

std::string format_time_codes(std::string_view text, const std::tm& local_time) {
  std::string format;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\0') break;  // the formatter stops there too
    if (text[i] != '%') {
      format += text[i];
    } else if (i + 1 < text.size() && kKnownTimeCodes.find(text[i + 1]) != std::string_view::npos) {
      format += '%';
      format += text[++i];
    } else {
      format += "%%";
    }
  }
  if (format.empty()) return {};
  // A code such as %c can be long; grow until the result fits, as 0 also means "too small".
  std::string out(format.size() * 4 + 64, '\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    // The format is the user's template, checked above to hold only known codes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const std::size_t n = std::strftime(out.data(), out.size(), format.c_str(), &local_time);
#pragma GCC diagnostic pop
    if (n > 0) {
      out.resize(n);
      return out;
    }
    out.resize(out.size() * 4);
  }
  return {};
}

}  // namespace pelko::macro
