// `pelko run FILE`: runs a macro without a host, on a session opened as `pelko replay` opens one
// (--session FILE, else the program directory's standard session). What MessageBox shows and
// the error report of a failing macro are printed to standard output as "TITLE: TEXT"; every
// message box is answered with its first button. The exit status is the macro's Exit code, or 1
// after a macro error.
#include <algorithm>
#include <chrono>
#include <functional>
#include <fstream>
#include <thread>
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
#include "posix/terminal_macro_desktop.h"
#include "posix/terminal_transfer.h"
#include "app/session_macros.h"

namespace pelko::posix {
namespace {

constexpr char kUsage[] =
    "usage: pelko run FILE [--session FILE] [--model 2|3|4|5] [--user-size ROWSxCOLS]\n"
    "                 [--country NAME] [--country-file PATH]\n"
    "Exit status: the macro's Exit code; 1 after a macro error or when FILE cannot be read;\n"
    "2 usage.\n";

// Without a host the session's only events are the frame timer's.
class TickPump final : public SessionPump {
 public:
  explicit TickPump(app::SessionFrame& frame) : frame_(frame) {}
  void run_until(std::chrono::steady_clock::time_point deadline,
                 const std::function<bool()>& done) override {
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
          std::chrono::milliseconds(app::kFrameTimerMs),
          deadline - std::chrono::steady_clock::now()));
      frame_.frame_tick();
    }
  }
  std::chrono::steady_clock::time_point last_arrival() const override { return {}; }

 private:
  app::SessionFrame& frame_;
};

class RunHost final : public app::FrameHost {
 public:
  int take_session_index(int) override { return 0; }
  int shared_file_count() override { return 0; }
  void start_first_record_timer(int) override {}
  void kill_first_record_timer() override {}
  platform::Clipboard* clipboard() override { return &clipboard_; }

 private:
  platform::ProcessClipboard clipboard_;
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
  if (!std::ifstream(path, std::ios::binary)) {
    print_box("File Error", "Macro file \"" + path + "\" not found", std::cout);
    return kExitFailure;
  }

  HeadlessUi ui;
  SteadyClock clock;
  PosixSocket socket;
  platform::NullIniStore ini;
  RunHost host;
  TerminalMacroDesktop desktop(nullptr, std::cout);
  app::SessionFrame frame({ui, clock, socket, ini, host,
                           std::filesystem::path(default_program_directory()),
                           /*file_chooser=*/nullptr, /*printers=*/nullptr, /*tls=*/nullptr,
                           &desktop});
  if (const int status = open_command_session(args, frame, ui, error); status != kExitOk) {
    std::cerr << "pelko run: " << error << '\n';
    return status;
  }

  // SendFile and ReceiveFile find no host to move a file with, and say so as pelko32.exe's
  // dialogs would.
  TickPump pump(frame);
  TerminalTransfers transfers(frame, pump, std::cout, std::chrono::seconds(10));
  app::Subsystems subsystems;
  subsystems.transfers = &transfers;
  frame.set_subsystems(subsystems);

  // The macro runs in the engine of the session, whose timer the frame tick drives: without a
  // host its waits are waits for time.
  app::SessionMacros& macros = frame.macro_engine();
  macros.play(std::filesystem::absolute(path).string());
  while (macros.active()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(app::kFrameTimerMs));
    frame.frame_tick();
  }
  print_messages(ui.messages, std::cout);
  if (macros.failed()) return kExitFailure;
  return macros.exit_code();
}

}  // namespace pelko::posix
