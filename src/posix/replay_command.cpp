// `pelko replay FILE`: feeds recorded host records (a hex record file or a trace file) to a whole
// session, through its connection, as if a host had sent them on a freshly negotiated
// connection; prints what the session answers, then the screen, the cursor, the status and any
// message the session raised.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/session_frame.h"
#include "config/session_profile.h"
#include "datastream/hex_records.h"
#include "diagnostics/debug_files.h"
#include "net/trace.h"
#include "net/trace_reader.h"
#include "platform/clock.h"
#include "platform/ini_store.h"
#include "posix/command_session.h"
#include "posix/commands.h"
#include "posix/headless_ui.h"
#include "posix/replay_socket.h"
#include "screen/screen_text.h"

namespace pelko::posix {
namespace {

// A replay has no window, no other sessions and no timers: the records come one after another.
class ReplayHost final : public app::FrameHost {
 public:
  int take_session_index(int) override { return 0; }
  int shared_file_count() override { return 0; }
  void start_first_record_timer(int) override {}
  void kill_first_record_timer() override {}
};

std::string one_line(std::string text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

void print_screen_report(const screen::Screen& screen, const std::vector<ShownMessage>& messages,
                         std::ostream& out) {
  for (const auto& row : screen::screen_rows_utf8(screen.ps)) out << row << '\n';
  const auto rc = screen.ps.cursor_row_column();
  out << "cursor " << rc.row + 1 << ' ' << rc.column + 1 << '\n';
  out << "status " << screen::status_name(screen.status()) << '\n';
  print_messages(messages, out);
}

void print_messages(const std::vector<ShownMessage>& messages, std::ostream& out) {
  for (const auto& m : messages) out << "message " << m.caption << ": " << one_line(m.text) << '\n';
}

int replay_command(const std::vector<std::string>& argv) {
  Arguments args;
  std::string error;
  if (!parse_arguments(argv, kProfileOptions, args, error) ||
      args.positional.size() != 1) {
    std::cerr << "pelko replay: " << (error.empty() ? "expected one FILE" : error) << '\n'
              << "usage: pelko replay FILE [--session FILE] [--model 2|3|4|5]"
                 " [--user-size ROWSxCOLS]\n"
                 "       [--country NAME] [--country-file PATH]\n";
    return kExitUsage;
  }
  const std::string& path = args.positional[0];
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "pelko replay: cannot open " << path << '\n';
    return kExitUsage;
  }
  std::vector<datastream::HexRecord> records;
  datastream::HexParseError parse_error;
  std::ostringstream whole;
  whole << in.rdbuf();
  const std::string content = whole.str();
  // A debug screen (by its name or its first words) is loaded by the session itself, as Load
  // Debug Screen loads one, so that a damaged one gets that command's message.
  const bool debug_screen = std::filesystem::path(path).extension() ==
                                diagnostics::kDebugScreenExtension ||
                            content.starts_with(diagnostics::kDebugScreenIdentification.substr(0, 11));
  if (debug_screen) {
    // Loaded below, once the session stands.
  } else if (net::looks_like_trace(content)) {
    // A trace file: its received records, in order.
    net::TraceFile trace;
    if (!net::parse_trace(content, trace, error)) {
      std::cerr << "pelko replay: " << path << ": " << error << '\n';
      return kExitFailure;
    }
    for (auto& r : trace.records) {
      if (r.type == static_cast<std::uint8_t>(net::TraceType::Received)) {
        records.push_back({0, std::move(r.data)});
      }
    }
  } else if (std::istringstream text(content);
             !datastream::read_hex_records(text, records, parse_error)) {
    std::cerr << "pelko replay: " << path << ":" << parse_error.line << ": "
              << parse_error.reason << '\n';
    return kExitFailure;
  }

  // A session as a host would see it, on a connection that has just been negotiated; its
  // answers (reads, queries) are printed as they are sent.
  HeadlessUi ui;
  platform::ManualClock clock;
  ReplaySocket socket(std::cout);
  platform::NullIniStore ini;
  ReplayHost host;
  app::SessionFrame frame(
      {ui, clock, socket, ini, host, std::filesystem::path(default_program_directory())});
  if (const int status = open_command_session(args, frame, ui, error); status != kExitOk) {
    std::cerr << "pelko replay: " << error << '\n';
    return status;
  }
  config::SessionProfile& profile = frame.profile();
  config::set_text(profile.host_name, "127.0.0.1");
  profile.tn3270e_requested = 0;
  net::Connection& connection = frame.session().connection;
  connection.connect_session(net::ConnectReason::Interactive);
  connection.connect_completed(0);
  socket.queue_negotiation();
  connection.readable();
  for (const auto& r : records) {
    socket.queue_record(r.bytes);
    connection.readable();
  }
  if (debug_screen && !frame.load_debug_screen(path)) {
    print_messages(ui.messages, std::cerr);
    return kExitFailure;
  }

  const screen::Screen& screen = frame.session().screen;
  print_screen_report(screen, ui.messages, std::cout);
  return kExitOk;
}

}  // namespace pelko::posix
