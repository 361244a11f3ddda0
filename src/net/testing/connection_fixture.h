// A session with a connection on a fake socket, a recording UI and recording hooks, its trace in
// a file of its own. connect() brings it to the state after the connect notification.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "net/connection.h"
#include "net/testing/fake_socket.h"
#include "net/trace_reader.h"
#include "platform/testing/recording_ui.h"
#include "platform/testing/temp_dir.h"

namespace pelko::net::testing {

class RecordingHooks : public ConnectionHooks {
 public:
  bool session_file_named() override { return session_file; }
  bool reload_session_file() override {
    ++reloads;
    return reload_ok;
  }
  void clear_session_file_name() override {
    session_file = false;
    ++session_file_clears;
  }
  bool run_connect_dialog() override {
    ++dialogs;
    if (on_dialog) on_dialog();
    return dialog_ok;
  }
  void refresh_session_window() override { ++refreshes; }
  void save_profile_if_changed() override { ++profile_saves; }
  void close_main_window() override { ++window_closes; }
  void show_main_window() override { ++window_shows; }
  void start_first_record_timer(int ms) override { timer_starts.push_back(ms); }
  void kill_first_record_timer() override { ++timer_kills; }
  void play_command_line_macro() override { ++command_line_macros; }
  void dispatch_key(keyboard::KeyWord key) override { keys.push_back(key); }
  void line_mode_record_written() override { ++line_mode_records; }

  bool session_file = true;
  bool reload_ok = true;
  bool dialog_ok = false;
  std::function<void()> on_dialog;
  int reloads = 0, session_file_clears = 0, dialogs = 0, refreshes = 0, profile_saves = 0;
  int window_closes = 0, window_shows = 0, timer_kills = 0, command_line_macros = 0;
  int line_mode_records = 0;
  std::vector<int> timer_starts;
  std::vector<keyboard::KeyWord> keys;
};

using ByteVector = std::vector<std::uint8_t>;

inline ByteVector operator+(ByteVector a, const ByteVector& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline ByteVector ascii(std::string_view s) { return ByteVector(s.begin(), s.end()); }

// A data record as a host sends it: 0xFF doubled, IAC EOR at its end.
inline ByteVector framed(const ByteVector& record) {
  ByteVector out;
  for (const auto b : record) {
    out.push_back(b);
    if (b == 0xFF) out.push_back(0xFF);
  }
  out.push_back(0xFF);
  out.push_back(0xEF);
  return out;
}

class ConnectionTest : public ::testing::Test {
 protected:
  ConnectionTest() : trace(trace_path.string(), [] { return std::string("12:34:56"); }) {
    c.options.host = "10.0.0.1";
    c.options.connect_timeout = 30;
  }

  void connect() {
    c.connect_session(ConnectReason::Interactive);
    c.connect_completed(0);
  }
  // One chunk from the host, read at once.
  void feed(const ByteVector& bytes) {
    socket.inbound.push_back(bytes);
    c.readable();
  }
  // A stream from the host, read as the socket hands it out: readable events until all is read.
  void feed_all(const ByteVector& bytes) {
    socket.inbound.push_back(bytes);
    for (int guard = 0; !socket.inbound.empty() && guard < 10000; ++guard) c.readable();
  }
  std::vector<TraceRecord> trace_records() {
    std::ifstream f(trace_path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    TraceFile file;
    std::string error;
    EXPECT_TRUE(parse_trace(ss.str(), file, error)) << error;
    return file.records;
  }
  std::vector<ByteVector> traced(TraceType type) {
    std::vector<ByteVector> out;
    for (auto& r : trace_records()) {
      if (r.type == static_cast<std::uint8_t>(type)) out.push_back(r.data);
    }
    return out;
  }
  std::string row_text(int row) {
    std::string out;
    const int cols = s.ps.geometry.columns;
    for (int a = row * cols; a < (row + 1) * cols; ++a) {
      const auto ch = s.ps.planes.character[static_cast<std::size_t>(a)];
      out += ch == 0 ? ' ' : static_cast<char>(ch);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }

  const platform::testing::TempDir trace_dir{"pelko-net"};
  const std::filesystem::path trace_path = trace_dir / "session.trc";
  Trace trace;
  platform::testing::RecordingUi ui;
  platform::ManualClock clock;
  screen::Screen s{ui};
  datastream::RecordDispatcher d{s, clock};
  FakeSocket socket;
  RecordingHooks hooks;
  Connection c{s, d, socket, clock, trace, hooks};
};

// The plain TN3270 negotiation of a typical server, as one block of bytes.
inline ByteVector plain_negotiation() {
  return {0xFF, 0xFD, 0x18,                    // DO TERMINAL-TYPE
          0xFF, 0xFA, 0x18, 0x01, 0xFF, 0xF0,  // SB TERMINAL-TYPE SEND SE
          0xFF, 0xFD, 0x19, 0xFF, 0xFB, 0x19,  // DO EOR, WILL EOR
          0xFF, 0xFD, 0x00, 0xFF, 0xFB, 0x00}; // DO BINARY, WILL BINARY
}

}  // namespace pelko::net::testing
