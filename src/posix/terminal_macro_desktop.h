// What macros ask of the desktop, on the terminal of `pelko start` and `pelko run`: message boxes
// and edit boxes are printed as "TITLE: TEXT" lines; with answers from standard input each box
// reads one line (a button's number 1..7 or its name, the edit box's text); without them every
// box takes its first button and every edit box is cancelled. Programs are started through the
// shell, without waiting for them.
#pragma once

#include <iosfwd>

#include "platform/macro_desktop.h"

namespace pelko::posix {

class TerminalMacroDesktop final : public platform::MacroDesktop {
 public:
  TerminalMacroDesktop(std::istream* answers, std::ostream& out) : answers_(answers), out_(out) {}
  int message_box(std::string_view text, std::string_view title, unsigned style) override;
  std::optional<std::string> edit_box(const platform::EditBoxRequest& request) override;
  int run_program(std::string_view command_line) override;
  int shell_execute(std::string_view operation, std::string_view file, std::string_view parameters,
                    std::string_view directory, int show) override;
  void beep(int frequency, int milliseconds) override;

 private:
  std::istream* answers_;
  std::ostream& out_;
};

// "TITLE: TEXT", line ends inside the text kept as they are but CR LF made LF.
void print_box(std::string_view title, std::string_view text, std::ostream& out);

}  // namespace pelko::posix
