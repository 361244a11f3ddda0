// The host connection of one session: making it (name lookup, socket, connect), the receive loop
// that splits incoming bytes into telnet commands and data records, the end of a connection
// (host close, errors) and what follows it (automatic reconnect, closing the window), the connect
// countdown and keep-alive of the tick cycle, and the way out: every record to the host is framed
// and sent here.
//
// Everything is driven by events that the front end delivers from the socket and the timers; the
// core never waits. The front end may deliver an event while the core is showing a message box
// (a nested message loop): events that arrive while a received chunk is being scanned are held
// and handled when the scan is done, and an operation that starts a new connection abandons the
// scan of the old one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datastream/record_dispatcher.h"
#include "datastream/record_sender.h"
#include "keyword/key_word.h"
#include "net/negotiation.h"
#include "net/trace.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "screen/presentation_space.h"

namespace pelko::net {

// The values the connection reads from the session profile and the program settings; the owner
// of the profile refreshes them after a change.
struct ConnectionOptions {
  std::string host;          // the host last connected to; "host:port" and "[v6]:port" allowed
  int port = 23;             // used when the host text names none
  bool tn3270e = false;      // TN3270E requested
  std::string lu_name;       // LU name requested (TN3270E only)
  int connect_timeout = 30;  // tick cycles, CONNECTTIMEOUT
  bool auto_reconnect = false;
  int keep_alive_time = 0;   // tick cycles between keep-alives; 0 is off (KeepAliveTime)
  bool close_on_disconnect = false;
  bool no_macro_on_reconnect = false;
};

// What a connection asks of the rest of the session. All calls come from the session thread; the
// dialog and the window may run nested message loops.
class ConnectionHooks {
 public:
  virtual ~ConnectionHooks() = default;
  // Whether the profile names a session file, and reloading it before a connect (false stops the
  // connect).
  virtual bool session_file_named() = 0;
  virtual bool reload_session_file() = 0;
  // So that the next connect offers the connect dialog.
  virtual void clear_session_file_name() = 0;
  // The connect dialog; OK has put the chosen host into the connection options.
  virtual bool run_connect_dialog() = 0;
  // Palette, title, icon and the LastSession setting for the (possibly new) profile.
  virtual void refresh_session_window() = 0;
  virtual void save_profile_if_changed() = 0;
  virtual void close_main_window() = 0;
  virtual void show_main_window() = 0;
  // Timer 5: one second after the first data record of a connection.
  virtual void start_first_record_timer(int milliseconds) = 0;
  virtual void kill_first_record_timer() = 0;
  virtual void play_command_line_macro() = 0;
  virtual void dispatch_key(keyboard::KeyWord key) = 0;
  // A line-mode record was written: a macro waiting for a condition checks it now.
  virtual void line_mode_record_written() = 0;
};

// No session file, no dialog (Cancel), nothing else.
class NullConnectionHooks : public ConnectionHooks {
 public:
  bool session_file_named() override { return true; }
  bool reload_session_file() override { return true; }
  void clear_session_file_name() override {}
  bool run_connect_dialog() override { return false; }
  void refresh_session_window() override {}
  void save_profile_if_changed() override {}
  void close_main_window() override {}
  void show_main_window() override {}
  void start_first_record_timer(int) override {}
  void kill_first_record_timer() override {}
  void play_command_line_macro() override {}
  void dispatch_key(keyboard::KeyWord) override {}
  void line_mode_record_written() override {}
};

enum class ConnectReason : std::uint8_t { Interactive = 1, Reconnect = 2 };

// The longest record the host may send, counted after undoubling (its TN3270E header included):
// records are undoubled as they arrive, so one of 0xFF bytes, twice as long on the wire, fits.
inline constexpr std::size_t kMaxRecordSize = 65536;
// A record at the limit, and after it the start of a telnet command or its end of record.
inline constexpr std::size_t kReceiveBufferSize = kMaxRecordSize + 64;
inline constexpr std::size_t kReadSize = 8000;
inline constexpr int kFirstRecordTimerMs = 1000;
// Automatic reconnects: a session shorter than this counts as failed at once, and each reconnect
// after such a session waits twice as long as the one before, from the first wait up to the
// longest.
inline constexpr std::uint32_t kSessionThatLastsMs = 30'000;
inline constexpr std::uint32_t kFirstReconnectWaitMs = 1'000;
inline constexpr std::uint32_t kLongestReconnectWaitMs = 60'000;
// Bytes the socket may hold for a host that does not read them before the session gives up on it.
inline constexpr std::size_t kMaxUnsentBytes = std::size_t{1} << 20;
inline constexpr keyboard::KeyWord kRunStartupMacro =
    keyboard::KeyWord::make(keyboard::Oper::RunStartupMacro, true);

// In place: every pair 0xFF 0xFF becomes one 0xFF. Returns the new length.
std::size_t undouble(std::span<std::uint8_t> record);

class Connection final : public datastream::RecordSender, private DirectSender {
 public:
  Connection(screen::Screen& screen, datastream::RecordDispatcher& dispatcher,
             platform::Socket& socket, platform::Clock& clock, Trace& trace,
             ConnectionHooks& hooks);

  ConnectionOptions options;

  // Start-up, the connect key function, Retry after an error and automatic reconnect.
  void connect_session(ConnectReason reason);
  // false when the attempt could not even start; message() then holds the text.
  bool start_connection(std::string_view host);
  const std::string& message() const { return message_; }

  // Events from the front end.
  void lookup_finished(int error, std::string_view address);
  void connect_completed(int error);
  void readable();
  void closed(int error);
  void tick_cycle();
  void first_record_timer_fired();

  // Framed records to the host.
  void send_record(std::span<const std::uint8_t> record) override;
  void send_record_with_time(std::span<const std::uint8_t> record) override;
  // Attention, system request and abort output: IAC IP, IAC BRK, IAC AO.
  void send_telnet_command(std::uint8_t command);
  // Bytes as they stand (line-mode input, telnet commands), traced as sent.
  void send_unframed(std::span<const std::uint8_t> bytes) { send_direct(bytes, TraceType::Sent); }
  // Line-mode input shown on the screen as the line-mode writer shows host text.
  void show_line_mode(std::span<const std::uint8_t> bytes) { write_line_mode(bytes); }
  // The user disconnects: the socket and its library are released, a reconnect that waits is
  // called off; the status is the caller's.
  void release() {
    reconnect_wait_.reset();
    drop_socket();
  }

  bool connected() const { return connected_; }
  ConnectReason reason() const { return reason_; }
  int countdown() const { return countdown_; }
  // While an automatic reconnect waits: the seconds left, for the status line.
  std::optional<int> reconnect_wait_seconds() const;
  const std::string& host_address() const { return host_address_; }
  const platform::LocalHost& local_host() const { return local_; }
  const std::vector<std::uint8_t>& last_sent_record() const { return last_sent_; }
  // The last record received, as the screen got it (TN3270E header removed): the block that
  // debug screens keep and INPUTLEN counts.
  const std::vector<std::uint8_t>& last_received_record() const { return last_received_; }
  Negotiator& negotiator() { return negotiator_; }
  const Negotiator& negotiator() const { return negotiator_; }

 private:
  void send_direct(std::span<const std::uint8_t> bytes, TraceType trace_type) override;
  void receive_chunk();
  void scan();
  void append_to_record(std::size_t from, std::size_t count);
  void finish_record();
  void keep_unprocessed(std::size_t stop);
  void send_pending_replies();
  void error_path(const std::string& text);
  void drop_socket();
  void reset_receive_state();
  void handle_close(int error);
  void end_connection(bool with_error, std::string_view message);
  void reconnect(std::uint32_t session_ms);
  void check_unsent();
  void ask_after_reject(std::uint8_t reason);
  void write_line_mode(std::span<const std::uint8_t> data);
  void line_feed();

  screen::Screen& screen_;
  datastream::RecordDispatcher& dispatcher_;
  platform::Socket& socket_;
  platform::Clock& clock_;
  Trace& trace_;
  ConnectionHooks& hooks_;
  Negotiator negotiator_;

  ConnectReason reason_ = ConnectReason::Interactive;
  std::string message_;
  std::string host_address_;
  int port_ = 23;
  platform::LocalHost local_;
  bool library_started_ = false;
  bool socket_open_ = false;
  bool lookup_pending_ = false;
  bool connected_ = false;
  int countdown_ = 0;
  int keep_alive_counter_ = 0;
  std::uint32_t connected_at_ms_ = 0;
  // Sessions in a row that ended before they lasted; the wait before the next reconnect grows
  // with them.
  int short_sessions_ = 0;
  struct ReconnectWait {
    std::uint32_t since_ms;
    std::uint32_t wait_ms;
  };
  std::optional<ReconnectWait> reconnect_wait_;
  bool first_record_timer_armed_ = false;

  // The record in progress, undoubled and without the telnet commands inside it, at
  // [record_start_, record_end_); then the received bytes not yet scanned, from scan_ to end_.
  std::array<std::uint8_t, kReceiveBufferSize> buffer_{};
  std::size_t scan_ = 0;
  std::size_t end_ = 0;
  std::size_t record_start_ = 0;
  std::size_t record_end_ = 0;
  bool in_record_ = false;
  // The record in progress outgrew the limit; its remaining bytes are skipped to its end.
  bool discarding_record_ = false;
  // A subnegotiation outgrew the buffer; bytes are skipped to its IAC SE.
  bool skipping_subnegotiation_ = false;

  // Re-entry while a chunk is scanned (see the file comment).
  bool scanning_ = false;
  bool read_again_ = false;
  bool close_pending_ = false;
  int close_error_ = 0;
  // The host stopped reading during the scan; the session ends once the scan is done.
  bool stalled_ = false;
  std::uint32_t generation_ = 0;

  std::vector<std::uint8_t> frame_;
  std::vector<std::uint8_t> last_sent_;
  std::vector<std::uint8_t> last_received_;
};

}  // namespace pelko::net
