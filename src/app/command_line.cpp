#include "app/command_line.h"

#include <algorithm>

namespace pelko::app {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool at_or_below_blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool option_at(std::string_view text, std::size_t at, std::string_view option) {
  if (text.size() - at < option.size()) return false;
  for (std::size_t i = 0; i < option.size(); ++i) {
    if (upper(text[at + i]) != option[i]) return false;
  }
  return true;
}

}  // namespace

CommandLine parse_command_line(std::string_view input) {
  CommandLine result;
  std::string text(input);  // "-" is rewritten in place, as the copy is ours
  CommandLineSlot current = kSessionSlot;
  std::size_t at = 0;
  for (;;) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at >= text.size()) break;
    if (text[at] == '-') text[at] = '/';
    const CommandLineOption* matched = nullptr;
    for (const auto& option : kCommandLineOptions) {
      if (option_at(text, at, option.name)) {
        matched = &option;
        break;
      }
    }
    if (matched != nullptr) {
      current = matched->slot;
      at += matched->name.size();
      continue;
    }
    if (text[at] == '/') {
      result.invalid_option = text.substr(at, 2);
      break;
    }
    std::size_t end = at;
    while (end < text.size() && !at_or_below_blank(text[end])) ++end;
    // A slot holds 64 characters; a longer value is cut rather than spilling into the next.
    result.slots[current] = text.substr(at, std::min(end - at, kCommandLineValueLimit));
    current = kSessionSlot;
    at = end;
    // Control characters end a value but are not blanks to skip: step over them.
    while (at < text.size() && at_or_below_blank(text[at]) && text[at] != ' ') ++at;
  }
  return result;
}

std::string option_error_text(std::string_view option) {
  std::string text = "Error, command line option '";
  text += option;
  text += "' is invalid.\nPlease check the Help doc under\n'Command line options' after Pelko starts";
  return text;
}

}  // namespace pelko::app
