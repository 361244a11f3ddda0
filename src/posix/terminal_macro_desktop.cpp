/*
 * Stands in for a desktop when a macro runs on a terminal. Boxes are printed and answered by lines
 * of the answer stream; without that stream, or once it ends, a message box yields its first
 * button and an edit box yields nothing. Programs and files go to a child process that is not
 * waited for, so the results say nothing of how it ended.
 */
#include "posix/terminal_macro_desktop.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <iostream>
#include <string>
#include <vector>

extern char** environ;

namespace pelko::posix {
namespace {

// The buttons of each set, in their order, with the numbers a macro sees.
struct Button {
  std::string_view name;
  int number;
};
// The row is picked by the low four bits of a box's style; an empty name marks an unused place.
constexpr std::array<std::array<Button, 3>, 6> kButtons = {{
    {{{"ok", 1}, {}, {}}},
    {{{"ok", 1}, {"cancel", 2}, {}}},
    {{{"abort", 3}, {"retry", 4}, {"ignore", 5}}},
    {{{"yes", 6}, {"no", 7}, {"cancel", 2}}},
    {{{"yes", 6}, {"no", 7}, {}}},
    {{{"retry", 4}, {"cancel", 2}, {}}},
}};

// Also drops spaces at both ends and a trailing carriage return, so that " OK " matches ok.
std::string lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

// Starts a program without waiting; a child left behind is collected by the next start.
int spawn(const std::vector<std::string>& words) {
  // Collects any finished child of the process, not only those started here.
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  std::vector<char*> argv;
  // The pointers refer into words, which must outlive the spawn call.
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  return ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? 0 : 2;
}

}  // namespace

void print_box(std::string_view title, std::string_view text, std::ostream& out) {
  out << title << ": ";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out << text[i];
  }
  out << '\n';
}

int TerminalMacroDesktop::message_box(std::string_view text, std::string_view title,
                                      unsigned style) {
  print_box(title, text, out_);
  // Style 0x24 gives set 4, yes and no; 0x0F lies past the last row and falls back to ok alone.
  const unsigned set = (style & 0x0F) < kButtons.size() ? (style & 0x0F) : 0;
  const auto& buttons = kButtons[set];
  if (answers_ == nullptr) return buttons[0].number;
  out_ << "answer:";
  for (const Button& b : buttons) {
    if (!b.name.empty()) out_ << ' ' << b.name;
  }
  out_ << '\n' << std::flush;
  std::string line;
  while (std::getline(*answers_, line)) {
    const std::string word = lower(line);
    for (const Button& b : buttons) {
      if (b.name.empty()) continue;
      if (word == b.name || word == std::to_string(b.number)) return b.number;
    }
    out_ << "answer one of the buttons shown\n" << std::flush;
  }
  return buttons[0].number;  // standard input ended
}

std::optional<std::string> TerminalMacroDesktop::edit_box(const platform::EditBoxRequest& r) {
  print_box(r.title, r.prompt, out_);
  if (answers_ == nullptr) return std::nullopt;
  out_ << "input:\n" << std::flush;
  std::string line;
  if (!std::getline(*answers_, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // The limit counts bytes, and the carriage return is already gone, so it takes no room.
  if (line.size() > static_cast<std::size_t>(r.max_length)) {
    line.resize(static_cast<std::size_t>(r.max_length));
  }
  return line;
}

// 0 means the shell started, even if it then cannot find the command.
int TerminalMacroDesktop::run_program(std::string_view command_line) {
  return spawn({"/bin/sh", "-c", std::string(command_line)});
}

int TerminalMacroDesktop::shell_execute(std::string_view operation, std::string_view file,
                                        std::string_view, std::string_view, int) {
  // The desktop's opener knows one operation; the file goes to it as one argument.
  if (!operation.empty() && lower(std::string(operation)) != "open") return 31;
  // ShellExecute on Windows reports success by a value above 32, hence 42 for a start and 2 for a
  // failure.
  return spawn({"xdg-open", std::string(file)}) == 0 ? 42 : 2;
}

void TerminalMacroDesktop::beep(int, int) { std::cerr << '\a' << std::flush; }

}  // namespace pelko::posix
