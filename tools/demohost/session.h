// One terminal session of the demo host: the telnet layer below, the applications above
// (logon, menu, data set list, browse, edit, READY, test screens), IND$FILE and the scripted
// mode. The server owns the socket and calls receive()/tick(); the session only appends to the
// telnet layer's output buffer.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "datasets.h"
#include "datastream.h"
#include "telnet_server.h"
#include "transfer.h"

namespace demohost {

enum class StartAt { Logon, Ready };

struct SessionConfig {
  StartAt start = StartAt::Logon;
  bool allow_tn3270e = true;
  bool nvt_login = false;         // ASCII login prompt before 3270 mode
  bool force_cut = false;         // IND$FILE in CUT mode even when the terminal offers DFT
  bool sscp_first = false;        // TN3270E: an SSCP-LU screen before the BIND
  bool start_tls = false;         // telnet START_TLS first; 3270 only inside TLS
  std::vector<Bytes> script;      // scripted mode: host records to play
  bool script_per_aid = false;    // one scripted record per inbound AID instead of all at once
  // Benchmark mode: one line per finished measurement (BENCH commands and every IND$FILE).
  std::function<void(const std::string&)> bench_log;
};

class Session : public TelnetServer::Listener {
 public:
  // log receives one line per event; inbound receives every inbound record as hex (may be null).
  Session(int id, const SessionConfig& config, const DataSets& datasets, LuAssigner assign_lu,
          std::function<void(const std::string&)> log,
          std::function<void(const std::string&)> inbound);

  void start();
  // The bytes taken: fewer than n when the client agreed to START_TLS (take_tls_follows()).
  std::size_t receive(const std::uint8_t* data, std::size_t n) { return telnet_.receive(data, n); }
  bool take_tls_follows() { return telnet_.take_tls_follows(); }
  // The handshake after START_TLS is done: the negotiation begins inside TLS.
  void tls_established();
  Bytes& output() { return telnet_.output(); }
  bool closing() const { return closing_; }
  const std::string& lu_name() const { return telnet_.lu_name(); }
  int id() const { return id_; }
  // A benchmark run streams its screens: the server asks for more whenever the socket has
  // taken everything, so the run never holds more than a batch in memory.
  bool wants_output() const { return bench_to_send_ > 0; }
  void pump();
  // Called about every 100 ms: gives up waiting for a query reply that does not come.
  void tick(std::chrono::steady_clock::time_point now);

  // TelnetServer::Listener
  void on_3270_ready() override;
  void on_record(const Header& header, const Bytes& data) override;
  void on_line(const std::string& line) override;
  void on_refused(const std::string& why) override;
  void on_attention() override;
  void log(const std::string& text) override;

 private:
  enum class Panel {
    None, Sscp, Logon, Menu, DsList, Browse, Edit, Ready, Test, Tpx, Bench, BenchEnter,
  };

  void send(const Bytes& record);
  void after_query();
  // IND$FILE asks the terminal what it can do before every transfer: a terminal that announces
  // structured-field transfer only while one is under way gets DFT, any other CUT.
  void begin_transfer(const TransferRequest& request);
  void handle_3270(const Bytes& data);
  void handle_panel(const Inbound& in);
  ScreenBuilder screen(std::uint8_t wcc = ds::WCC_RESTORE | ds::WCC_RESET_MDT);
  void frame(ScreenBuilder& s, const std::string& title, const std::string& right = {});

  void show_sscp();
  void show_logon(const std::string& message = {});
  void show_menu(const std::string& message = {});
  void show_dslist(const std::string& message = {});
  void show_browse();
  void show_edit(const std::string& message = {});
  void show_ready();
  void show_test();
  void show_tpx();
  void on_logon(const Inbound& in);
  void on_menu(const Inbound& in);
  void on_dslist(const Inbound& in);
  void on_browse(const Inbound& in);
  void on_edit(const Inbound& in);
  void on_ready(const Inbound& in);
  void ready_command(const std::string& command);
  void ready_print(const std::string& line);
  bool open_dataset(const std::string& name);
  void host_action(std::uint8_t kind, const std::string& text);
  void bench_command(const std::string& args);
  void bench_screens(int count);
  void bench_enter_screen();
  void bench_done(const std::string& test, long long count, long long bytes);
  void play_next_script();

  int id_;
  SessionConfig config_;
  const DataSets& datasets_;
  std::function<void(const std::string&)> log_;
  std::function<void(const std::string&)> inbound_log_;
  TelnetServer telnet_;
  bool closing_ = false;

  Capabilities caps_;
  bool waiting_query_ = false;
  std::chrono::steady_clock::time_point query_deadline_{};
  int rows_ = 24, cols_ = 80;
  bool alternate_ = false;
  std::set<std::uint16_t> awaiting_response_;
  bool sscp_ = false;

  Panel panel_ = Panel::None;
  std::string user_;
  // Input field addresses of the panel on screen.
  int f_user_ = 0, f_password_ = 0, f_command_ = 0, f_dsname_ = 0;
  std::vector<int> f_lines_;
  std::vector<std::string> ready_lines_;
  std::string dataset_;
  std::vector<std::string> records_;
  std::vector<std::string> dslist_;
  int top_ = 0;
  int pending_acks_ = 0;
  std::unique_ptr<Transfer> transfer_;
  std::optional<TransferRequest> transfer_query_;  // waiting for the query reply
  std::chrono::steady_clock::time_point transfer_query_deadline_{};
  std::size_t script_pos_ = 0;
  int bench_left_ = 0;      // answers still expected
  int bench_to_send_ = 0;   // screens not yet generated
  int bench_count_ = 0;
  long long bench_bytes_ = 0;
  std::chrono::steady_clock::time_point bench_start_{};
  std::chrono::steady_clock::time_point transfer_start_{};
};

}  // namespace demohost
