// `pelko run FILE`: runs a macro without a host, on a session opened as `pelko replay` opens one
// (--session FILE, else the program directory's standard session). What MessageBox shows and
// the error report of a failing macro are printed to standard output as "TITLE: TEXT"; every
// message box is answered with its first button. The exit status is the macro's Exit code, or 1
// after a macro error.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "app/session_frame.h"
#include "macro/interpreter.h"
#include "macro/program.h"
#include "platform/clock.h"
#include "platform/ini_store.h"
#include "posix/command_session.h"
#include "posix/commands.h"
#include "posix/headless_ui.h"
#include "posix/posix_socket.h"

namespace pelko::posix {
namespace {

constexpr char kUsage[] =
    "usage: pelko run FILE [--session FILE] [--model 2|3|4|5] [--user-size ROWSxCOLS]\n"
    "                 [--country NAME] [--country-file PATH]\n"
    "Exit status: the macro's Exit code; 1 after a macro error or when FILE cannot be read;\n"
    "2 usage.\n";

class RunHost final : public app::FrameHost {
 public:
  int take_session_index(int) override { return 0; }
  int shared_file_count() override { return 0; }
  void start_first_record_timer(int) override {}
  void kill_first_record_timer() override {}
};

void print_box(std::string_view title, std::string_view text, std::ostream& out) {
  out << title << ": ";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out << text[i];
  }
  out << '\n';
}

class PrintingServices final : public macro::MacroServices {
 public:
  explicit PrintingServices(std::ostream& out) : out_(out) {}
  int message_box(std::string_view text, std::string_view title, unsigned style) override {
    print_box(title, text, out_);
    // The first button of each button set: OK, OK, Abort, Yes, Yes, Retry.
    static constexpr int kFirstButton[] = {1, 1, 3, 6, 6, 4};
    const unsigned buttons = style & 0x0F;
    return buttons < 6 ? kFirstButton[buttons] : 1;
  }
  std::tm local_time() override { return app::local_time_now(); }

 private:
  std::ostream& out_;
};

}  // namespace

int run_command(const std::vector<std::string>& argv) {
  Arguments args;
  std::string error;
  if (!parse_arguments(argv, kProfileOptions, args, error) || args.positional.size() != 1) {
    std::cerr << "pelko run: " << (error.empty() ? "expected one FILE" : error) << '\n' << kUsage;
    return kExitUsage;
  }
  const std::string& path = args.positional[0];
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    print_box("File Error", "Macro file \"" + path + "\" not found", std::cout);
    return kExitFailure;
  }
  std::string text;
  text.resize(macro::kMaxMacroBytes);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));

  HeadlessUi ui;
  platform::ManualClock clock;
  PosixSocket socket;
  platform::NullIniStore ini;
  RunHost host;
  app::SessionFrame frame(
      {ui, clock, socket, ini, host, std::filesystem::path(default_program_directory())});
  if (const int status = open_command_session(args, frame, ui, error); status != kExitOk) {
    std::cerr << "pelko run: " << error << '\n';
    return status;
  }

  PrintingServices services(std::cout);
  macro::Program program(path, text, frame.macro_char_classes());
  macro::Interpreter interpreter(frame.macro_variables(), services);
  macro::FailurePlace place;
  bool failed = program.prescan(place) != macro::MacroError::None;
  if (!failed) {
    failed = interpreter.run(program) == macro::Interpreter::Outcome::Failed;
    place = interpreter.failure();
  }
  print_messages(ui.messages, std::cout);
  if (failed) {
    const macro::ErrorReport report = macro::build_error_report(program, place);
    print_box(report.title, report.text, std::cout);
    return kExitFailure;
  }
  return interpreter.exit_code();
}

}  // namespace pelko::posix
