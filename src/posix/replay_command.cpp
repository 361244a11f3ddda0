// `pelko replay FILE`: feeds recorded host records (a hex record file or a trace file) to the
// record dispatcher as if a host had sent them on a fresh connection, prints what the session
// answers, then the screen, the cursor, the status and any message the session raised.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "datastream/hex_records.h"
#include "datastream/inbound_replies.h"
#include "datastream/record_dispatcher.h"
#include "datastream/structured_fields.h"
#include "net/trace.h"
#include "net/trace_reader.h"
#include "posix/commands.h"
#include "posix/country_option.h"
#include "posix/headless_ui.h"
#include "screen/screen_text.h"

namespace pelko::posix {
namespace {

bool parse_user_size(const std::string& text, screen::Geometry& size) {
  int rows = 0;
  int columns = 0;
  char x = 0;
  char extra = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c", &rows, &x, &columns, &extra) != 3 ||
      (x != 'x' && x != 'X')) {
    return false;
  }
  if (rows < 20 || rows > screen::kMaxRows || columns < 80 || columns > screen::kMaxColumns) {
    return false;
  }
  size = {rows, columns};
  return true;
}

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

bool apply_model_options(const Arguments& args, screen::Screen& screen, std::string& error) {
  if (const auto model = args.option("model")) {
    if (*model != "2" && *model != "3" && *model != "4" && *model != "5") {
      error = "--model must be 2, 3, 4 or 5";
      return false;
    }
    screen.options.model = static_cast<screen::TerminalModel>((*model)[0] - '2');
  }
  if (const auto user = args.option("user-size")) {
    screen::Geometry size;
    if (!parse_user_size(*user, size)) {
      error = "--user-size must be ROWSxCOLS with 20 to 72 rows and 80 to 200 columns";
      return false;
    }
    screen.terminal_types.set_user_size(size);
    screen.options.model = screen::TerminalModel::User;
  }
  screen.terminal_type = screen.terminal_types.entry(screen.options.model).name;
  return true;
}

int replay_command(const std::vector<std::string>& argv) {
  Arguments args;
  std::string error;
  if (!parse_arguments(argv, {{"model"}, {"user-size"}, {"session"}, {"country"}, {"country-file"}}, args, error) ||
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
  if (net::looks_like_trace(content)) {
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

  HeadlessUi ui;
  screen::Screen screen(ui);
  datastream::WriteOptions write_options;
  // The session file first, so that --model and --user-size can override what it says.
  if (!apply_session_option(args, screen, write_options, ui, error)) {
    std::cerr << "pelko replay: " << error << '\n';
    return kExitFailure;
  }
  if (!apply_model_options(args, screen, error)) {
    std::cerr << "pelko replay: " << error << '\n';
    return kExitUsage;
  }
  intl::CountryTables country;
  if (!apply_country_options(args, screen, country, ui, error)) {
    std::cerr << "pelko replay: " << error << '\n';
    return kExitFailure;
  }
  platform::ManualClock clock;
  datastream::RecordDispatcher dispatcher(screen, clock);
  dispatcher.options = write_options;
  // What the session answers (reads, queries) is printed as it is sent.
  PrintingSender sender(std::cout);
  datastream::InboundReplies replies(screen, sender);
  replies.take_read_buffer_start_from(&dispatcher);
  datastream::StructuredFields structured_fields(screen, sender, replies, dispatcher);
  structured_fields.options.host_code_page = country.host_code_page;
  dispatcher.collaborators().replies = &replies;
  dispatcher.collaborators().structured_fields = &structured_fields;
  // As on a new connection: the screen takes its default size and the host has spoken.
  screen.erase_and_set_mode(screen::ScreenMode::Default);
  screen.set_status(screen::Status::Connected);
  for (const auto& r : records) dispatcher.receive_record(r.bytes);

  print_screen_report(screen, ui.messages, std::cout);
  return kExitOk;
}

}  // namespace pelko::posix
