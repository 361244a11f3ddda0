#include "app/title_template.h"

#include <cctype>

namespace pelko::app {
namespace {

// The cast matters: isalnum is undefined for negative values, which a plain char may hold. An
// underscore does not count and so ends a name.
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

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
    // An unknown name adds nothing, yet its characters are still consumed. A value is appended
    // without being scanned again, so an "&" inside it stays.
    if (const auto value = variables.lookup(text.substr(at + 1, end - at - 1))) {
      out += value->numeric ? std::to_string(value->number) : value->text;
    }
    at = end;
    // One period only marks the end of the name: in "&A.b" the name ends at index 2, the period
    // there is skipped, and "b" follows the value directly.
    if (at < text.size() && text[at] == '.') ++at;
  }
  return out;
}

std::string expand_template(std::string_view text, TemplateVariables& variables,
                            const std::tm& local_time) {
  std::string out = format_time_codes(substitute_variables(text, variables), local_time);
  if (out.size() > kExpandedTemplateLimit) out.resize(kExpandedTemplateLimit);
  return out;
}


}  // namespace pelko::app
