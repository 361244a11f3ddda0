#include "app/title_template.h"

#include <array>
#include <cctype>

#include "screen/status.h"

namespace pelko::app {
namespace {

bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The conversions every C library's formatter accepts; others abort on some platforms.
constexpr std::string_view kKnownTimeCodes = "aAbBcdHIjmMpSUwWxXyYZ%";

}  // namespace

std::string substitute_variables(std::string_view text, TemplateVariables& variables) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c != '&') {
      out += c;
      ++at;
      continue;
    }
    if (at + 1 < text.size() && text[at + 1] == '&') {
      out += '&';
      at += 2;
      continue;
    }
    std::size_t end = at + 1;
    while (end < text.size() && is_name_char(text[end])) ++end;
    if (end == at + 1) {  // no name follows: the "&" stays as written
      out += c;
      ++at;
      continue;
    }
    if (const auto value = variables.lookup(text.substr(at + 1, end - at - 1))) {
      out += value->numeric ? std::to_string(value->number) : value->text;
    }
    at = end;
    if (at < text.size() && text[at] == '.') ++at;
  }
  return out;
}

std::string format_time_codes(std::string_view text, const std::tm& local_time) {
  std::string format;
  for (std::size_t i = 0; i < text.size(); ++i) {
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

std::string expand_template(std::string_view text, TemplateVariables& variables,
                            const std::tm& local_time) {
  std::string out = format_time_codes(substitute_variables(text, variables), local_time);
  if (out.size() > kExpandedTemplateLimit) out.resize(kExpandedTemplateLimit);
  return out;
}

std::optional<VariableValue> SessionVariables::lookup(std::string_view name) {
  const std::string key = upper(name);
  const auto text = [](std::string value) {
    VariableValue v;
    v.text = std::move(value);
    return v;
  };
  const auto number = [](long long value) {
    VariableValue v;
    v.numeric = true;
    v.number = value;
    return v;
  };
  const auto cursor = screen_.ps.cursor_row_column();
  if (key == "WINDOWID") return text(std::string(1, session_letter));
  if (key == "HOSTNAME") return text(host_name);
  if (key == "SESSNAME") return text(session_name);
  if (key == "SECURITY") {
    return text(connection != nullptr ? connection->security().text() : std::string());
  }
  if (key == "STATUS") return text(std::string(screen::status_name(screen_.status())));
  if (key == "CURSORROW") return number(cursor.row + 1);
  if (key == "CURSORCOL") return number(cursor.column + 1);
  if (key == "CURSORPOS") {
    return text(std::to_string(cursor.row + 1) + "," + std::to_string(cursor.column + 1));
  }
  return std::nullopt;
}

}  // namespace pelko::app
