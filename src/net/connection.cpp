#include "net/connection.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "net/host_address.h"

namespace pelko::net {
namespace {

using telnet::IAC;
using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

constexpr std::string_view kTitleRetry = "Pelko Connection Error";
constexpr std::string_view kTitleTimeout = "Pelko Connection Error 1";
constexpr std::string_view kTitleOpen = "Pelko Connection Error 2";
constexpr std::string_view kTitleReject = "Pelko Connection Error 3";
constexpr std::string_view kTitleSend = "Send Error";
constexpr std::string_view kHostNotReading =
    "The host has stopped reading what is sent to it.\nThe connection has been closed.";

__attribute__((format(printf, 1, 2))) std::string format(const char* pattern, ...) {
  std::array<char, 512> text{};
  va_list args;
  va_start(args, pattern);
  const int n = std::vsnprintf(text.data(), text.size(), pattern, args);
  va_end(args);
  return std::string(text.data(), n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n),
                                                                     text.size() - 1));
}

}  // namespace

std::size_t undouble(std::span<std::uint8_t> record) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < record.size(); ++i) {
    record[out++] = record[i];
    if (record[i] == IAC && i + 1 < record.size() && record[i + 1] == IAC) ++i;
  }
  return out;
}

Connection::Connection(screen::Screen& screen, datastream::RecordDispatcher& dispatcher,
                       platform::Socket& socket, platform::Clock& clock, Trace& trace,
                       ConnectionHooks& hooks)
    : screen_(screen),
      dispatcher_(dispatcher),
      socket_(socket),
      clock_(clock),
      trace_(trace),
      hooks_(hooks),
      negotiator_(screen, trace, *this) {
  // A record at the limit with every byte doubled, its header and the end of record.
  frame_.reserve(2 * kMaxRecordSize + 16);
}

void Connection::connect_session(ConnectReason reason) {
  reason_ = reason;
  // The user's own connect starts afresh.
  if (reason == ConnectReason::Interactive) short_sessions_ = 0;
  auto& ui = screen_.ui();
  bool ask = true;
  if (hooks_.session_file_named()) {
    if (!hooks_.reload_session_file()) return;
    first_record_timer_armed_ = false;
    if (start_connection(options.host)) {
      ask = false;
    } else {
      screen_.set_status(screen::Status::NotConnected);
      ask = ui.message_box(message_, kTitleRetry, MessageIcon::None,
                           MessageButtons::RetryCancel) == MessageAnswer::Retry;
    }
  } else {
    first_record_timer_armed_ = false;
  }
  while (ask) {
    if (screen_.status() == screen::Status::NotConnected) screen_.set_status(screen::Status::Start);
    if (!hooks_.run_connect_dialog()) return;
    if (start_connection(options.host)) break;
    screen_.set_status(screen::Status::NotConnected);
    if (ui.message_box(message_, kTitleRetry, MessageIcon::None, MessageButtons::RetryCancel) !=
        MessageAnswer::Retry) {
      break;
    }
  }
  hooks_.refresh_session_window();
}

bool Connection::start_connection(std::string_view host) {
  reconnect_wait_.reset();
  countdown_ = options.connect_timeout;
  negotiator_.settings = {options.tn3270e, options.lu_name};
  screen_.set_status(screen::Status::Connecting);
  ++generation_;
  reset_receive_state();
  drop_socket();

  if (const int e = socket_.start_library(); e != 0) {
    message_ = format(
        "Connection startup error, code=%d\nThe IP connection may not be active,\nor the host "
        "was not found",
        e);
    return false;
  }
  library_started_ = true;

  std::string name(host);
  port_ = options.port;
  if (const auto split = split_host_port(host)) {
    name = split->host;
    if (split->port) port_ = *split->port;
  }
  if (is_dotted_ipv4(name) || is_ipv6_literal(name)) {
    host_address_ = name;
    lookup_pending_ = false;
    lookup_finished(0, name);
    return true;
  }
  if (const int e = socket_.start_lookup(name); e != 0) {
    message_ = format(
        "Error getting host name, code=%d\nThe IP connection may not be active,\nor the host was "
        "not found",
        e);
    drop_socket();
    return false;
  }
  lookup_pending_ = true;
  return true;
}

void Connection::drop_socket() {
  if (lookup_pending_) socket_.cancel_lookup();
  lookup_pending_ = false;
  if (socket_open_) socket_.close();
  socket_open_ = false;
  if (library_started_) socket_.cleanup_library();
  library_started_ = false;
  connected_ = false;
}

void Connection::error_path(const std::string& text) {
  screen_.set_status(screen::Status::NotConnected);
  // Cleaned up before asking: the message box runs a nested message loop.
  drop_socket();
  screen_.ui().message_box(text, kTitleOpen, MessageIcon::Exclamation, MessageButtons::Ok);
}

void Connection::lookup_finished(int error, std::string_view address) {
  // A lookup that ends after the attempt was given up (timeout, a new connect) is stale.
  if (screen_.status() != screen::Status::Connecting) {
    if (lookup_pending_) drop_socket();
    return;
  }
  if (lookup_pending_) {
    lookup_pending_ = false;
    if (error != 0) {
      error_path(format(
          "Error connecting to host, code=%d\nThe IP connection may not be active,\nor the host "
          "cannot be found",
          error));
      return;
    }
    host_address_ = std::string(address);
  }
  const auto r = socket_.open_and_connect(host_address_, port_);
  socket_open_ = r.failed != platform::OpenStep::CreateSocket;
  switch (r.failed) {
    case platform::OpenStep::Done:
      return;
    case platform::OpenStep::CreateSocket:
      error_path(format("Error obtaining socket, code=%d", r.code));
      return;
    case platform::OpenStep::RequestNotification:
      error_path(format("Error setting Windows interrupt, code=%d", r.code));
      return;
    case platform::OpenStep::Connect:
      error_path(format("Error connecting to host, code=%d", r.code));
      return;
  }
}

void Connection::reset_receive_state() {
  scan_ = 0;
  end_ = 0;
  record_start_ = 0;
  record_end_ = 0;
  in_record_ = false;
  discarding_record_ = false;
  skipping_subnegotiation_ = false;
  negotiator_.clear_replies();
}

void Connection::connect_completed(int error) {
  // A connect that failed later is ended by the countdown, with the timeout message.
  if (error != 0 || !socket_open_ || screen_.status() != screen::Status::Connecting) return;
  local_ = socket_.local_host();
  screen_.erase_and_set_mode(screen::ScreenMode::Default);
  socket_.watch_reads();
  ++generation_;
  reset_receive_state();
  negotiator_.reset();
  connected_ = true;
  connected_at_ms_ = clock_.now_ms();
  keep_alive_counter_ = 0;
  dispatcher_.response.send_time_ms = clock_.now_ms();
  dispatcher_.response.send_time_recorded = true;
  dispatcher_.response.last_ms = 0;
  dispatcher_.response.aid_sent = false;
}

void Connection::readable() {
  if (scanning_) {
    read_again_ = true;
    return;
  }
  scanning_ = true;
  do {
    read_again_ = false;
    if (socket_open_) receive_chunk();
  } while (read_again_ && !close_pending_ && !stalled_);
  scanning_ = false;
  if (stalled_) {
    stalled_ = false;
    close_pending_ = false;
    end_connection(true, kHostNotReading);
    return;
  }
  if (close_pending_) {
    close_pending_ = false;
    handle_close(close_error_);
    return;
  }
  if (const auto reject = negotiator_.take_reject()) ask_after_reject(*reject);
}

void Connection::receive_chunk() {
  if (screen_.status() == screen::Status::Connecting) {
    screen_.set_status(screen::Status::Connected);
  }
  // What the last scan kept is at the start of the buffer; a read takes the room after it, which
  // keep_unprocessed never lets run out.
  const std::size_t room = std::min(kReadSize, buffer_.size() - end_);
  const auto r = socket_.receive(std::span(buffer_).subspan(end_, room));
  if (r.error != 0) {
    trace_.write_text(TraceType::Text, format("Receive error %d", r.error));
    return;
  }
  if (r.bytes == 0) return;
  const std::size_t received = std::min(r.bytes, room);
  trace_.write(TraceType::Raw, std::span(buffer_).subspan(end_, received));
  negotiator_.clear_replies();
  end_ += received;
  scan();
}

void Connection::scan() {
  const std::uint32_t generation = generation_;
  std::size_t i = scan_;
  while (skipping_subnegotiation_ && i < end_) {
    if (buffer_[i] != IAC) {
      ++i;
    } else if (i + 1 == end_) {
      break;
    } else {
      if (buffer_[i + 1] == telnet::SE) skipping_subnegotiation_ = false;
      i += 2;
    }
  }
  if (skipping_subnegotiation_) {
    keep_unprocessed(i);
    return;
  }
  while (i < end_) {
    if (buffer_[i] == IAC) {
      // A lone IAC at the end may yet be IAC IAC or the start of a command: wait for more.
      if (i + 1 == end_) break;
      const std::uint8_t verb = buffer_[i + 1];
      if (verb != IAC) {
        // Only the end of record ends a record; a command inside one is answered and the record
        // goes on. In line mode, where each chunk is a record of its own, a command ends the text
        // before it, so that what it does (WONT ECHO erases) comes in its place in the stream.
        if (in_record_ && (verb == telnet::EOR || screen_.modes.line_mode)) {
          finish_record();
          if (generation != generation_) return;
        }
        const std::size_t used =
            negotiator_.process_telnet_command(std::span(buffer_).subspan(i, end_ - i));
        if (generation != generation_) return;
        // Not complete yet: kept, and looked at again when more bytes arrive.
        if (used == 0) break;
        i += used;
        continue;
      }
    }
    send_pending_replies();
    if (generation != generation_) return;
    if (!in_record_) {
      record_start_ = i;
      record_end_ = i;
      in_record_ = true;
      if (!first_record_timer_armed_) {
        first_record_timer_armed_ = true;
        hooks_.start_first_record_timer(kFirstRecordTimerMs);
      }
    }
    // Data up to the next telnet command; IAC IAC is one 0xFF of the record.
    while (i < end_) {
      // memchr: the one scan that touches every byte received, so it takes the library's
      // vectorised search.
      const auto* from = buffer_.data() + i;
      const void* found = std::memchr(from, IAC, end_ - i);
      const std::size_t run =
          found ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - from) : end_ - i;
      append_to_record(i, run);
      i += run;
      if (i + 1 >= end_ || buffer_[i + 1] != IAC) break;
      append_to_record(i, 1);
      i += 2;
    }
  }
  // Without end-of-record every chunk is one record. It ends where the chunk's data ends, so
  // that a telnet command cut by the chunk boundary is kept and completed, not split.
  if (screen_.modes.line_mode && in_record_) {
    finish_record();
    if (generation != generation_) return;
  }
  send_pending_replies();
  if (generation != generation_) return;
  keep_unprocessed(i);
}

// The record is undoubled as it is collected: its bytes move down over the second byte of each
// IAC IAC and over the commands inside it, never past the bytes still to be scanned.
void Connection::append_to_record(std::size_t from, std::size_t count) {
  if (discarding_record_ || count == 0) return;
  if (record_end_ - record_start_ + count > kMaxRecordSize) {
    trace_.write_text(TraceType::Text, "Record longer than the receive buffer, dropped");
    discarding_record_ = true;
    record_end_ = record_start_;
    return;
  }
  if (record_end_ != from) std::memmove(buffer_.data() + record_end_, buffer_.data() + from, count);
  record_end_ += count;
}

void Connection::keep_unprocessed(std::size_t stop) {
  // The record so far, then the bytes from `stop` on (a lone IAC, a command not yet complete),
  // go to the start of the buffer.
  const std::size_t record = in_record_ ? record_end_ - record_start_ : 0;
  if (record > 0 && record_start_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + record_start_, record);
  }
  const std::size_t tail = end_ - stop;
  if (tail > 0 && stop != record) {
    std::memmove(buffer_.data() + record, buffer_.data() + stop, tail);
  }
  record_start_ = 0;
  record_end_ = record;
  scan_ = record;
  end_ = record + tail;
  if (end_ < buffer_.size()) return;

  // No room for another read. The record stays below its limit, so what fills the buffer is a
  // command that cannot be completed inside it (a subnegotiation): skip it to its IAC SE, but
  // keep a lone IAC at the end, which still decides how the next bytes are read.
  trace_.write_text(TraceType::Text, "Telnet command longer than the receive buffer, dropped");
  std::size_t trailing = 0;
  while (trailing < tail && buffer_[end_ - 1 - trailing] == IAC) ++trailing;
  skipping_subnegotiation_ = true;
  end_ = record;
  if (trailing % 2 == 1) buffer_[end_++] = IAC;
}

void Connection::finish_record() {
  in_record_ = false;
  if (discarding_record_) {
    discarding_record_ = false;
    return;
  }
  std::span<const std::uint8_t> data =
      std::span(buffer_).subspan(record_start_, record_end_ - record_start_);
  bool deliver = true;
  if (screen_.modes.tn3270e) {
    if (data.size() >= tn3270e::kHeaderSize) {
      const std::uint32_t generation = generation_;
      negotiator_.process_tn3270e_header(data.first<tn3270e::kHeaderSize>());
      // Its response may have found a host that no longer reads.
      if (generation != generation_) return;
      data = data.subspan(tn3270e::kHeaderSize);
    }
    // A record that is only a header (or less) carries no data for the screen.
    deliver = !data.empty();
  }
  if (deliver) {
    last_received_.assign(data.begin(), data.end());
    if (screen_.modes.line_mode) {
      write_line_mode(data);
      hooks_.line_mode_record_written();
    } else {
      dispatcher_.receive_record(data);
    }
  }
  trace_.write(TraceType::Received, data);
  screen_.repaint_changed(screen::Screen::ChangeSource::Host);
}

void Connection::send_pending_replies() {
  if (!negotiator_.reply_pending()) return;
  send_direct(negotiator_.replies(), TraceType::Sent);
  negotiator_.clear_replies();
}

void Connection::send_direct(std::span<const std::uint8_t> bytes, TraceType trace_type) {
  socket_.send(bytes);
  trace_.write(trace_type, bytes);
  check_unsent();
}

// Sends never wait, so a host that takes nothing would have its answers pile up without end
// (every query it sends is answered): past the limit the session gives up on it.
void Connection::check_unsent() {
  if (!socket_open_) return;
  const std::size_t unsent = socket_.unsent();
  if (unsent <= kMaxUnsentBytes) return;
  trace_.write_text(TraceType::Text, "Host not reading, " + std::to_string(unsent) +
                                         " bytes unsent: connection closed");
  // The socket goes at once with what it holds, and the chunk being scanned is abandoned, so
  // that nothing more is answered into it; the rest waits until the scan has unwound.
  ++generation_;
  drop_socket();
  reset_receive_state();
  if (scanning_) {
    stalled_ = true;
    return;
  }
  end_connection(true, kHostNotReading);
}

void Connection::closed(int error) {
  if (scanning_) {
    close_pending_ = true;
    close_error_ = error;
    return;
  }
  handle_close(error);
}

void Connection::handle_close(int error) {
  constexpr std::uint32_t kCloseEvent = 32;
  const std::uint32_t event_word = (static_cast<std::uint32_t>(error & 0xFFFF) << 16) | kCloseEvent;
  trace_.write_text(TraceType::Text,
                    format("FD_CLOSE w=%08X l=%08X", socket_.handle_value(), event_word));
  end_connection(error != 0, {});
}

// The host closed, or the session gave up on it (`message` then says why).
void Connection::end_connection(bool with_error, std::string_view message) {
  const std::uint32_t session_ms = connected_ ? clock_.now_ms() - connected_at_ms_ : 0;
  ++generation_;
  drop_socket();
  reset_receive_state();
  screen_.erase_and_set_mode(screen::ScreenMode::Default);
  if (screen_.status() == screen::Status::Rejected) {
    screen_.ui().redraw_status();
    return;
  }
  screen_.set_status(screen::Status::NotConnected);
  if (!message.empty()) {
    screen_.ui().message_box(message, kTitleSend, MessageIcon::Exclamation, MessageButtons::Ok);
  }
  hooks_.save_profile_if_changed();
  if (options.auto_reconnect) {
    reconnect(session_ms);
  } else if (options.close_on_disconnect && !with_error) {
    hooks_.close_main_window();
  }
}

// A host that accepts and closes at once must not be called again as fast as the network
// allows. Whether a session lasted is a matter of time only: a host that sends a screen and
// closes would otherwise be called in a loop just the same.
void Connection::reconnect(std::uint32_t session_ms) {
  if (session_ms >= kSessionThatLastsMs) short_sessions_ = 0;
  const int before = short_sessions_;
  short_sessions_ = std::min(short_sessions_ + 1, 32);
  if (before == 0) {
    connect_session(ConnectReason::Reconnect);
    return;
  }
  std::uint32_t wait = kFirstReconnectWaitMs;
  for (int i = 1; i < before && wait < kLongestReconnectWaitMs; ++i) wait *= 2;
  reconnect_wait_ = ReconnectWait{clock_.now_ms(), std::min(wait, kLongestReconnectWaitMs)};
  screen_.ui().redraw_status();
}

void Connection::ask_after_reject(std::uint8_t reason) {
  const auto answer = screen_.ui().message_box(reject_text(reason), kTitleReject,
                                               MessageIcon::Exclamation,
                                               MessageButtons::RetryCancel);
  if (answer != MessageAnswer::Retry) return;
  screen_.set_status(screen::Status::NotConnected);
  hooks_.clear_session_file_name();
  connect_session(ConnectReason::Interactive);
}

void Connection::tick_cycle() {
  if (screen_.status() == screen::Status::Connecting) {
    --countdown_;
    screen_.ui().redraw_status();
    if (countdown_ <= 0) {
      screen_.set_status(screen::Status::NotConnected);
      // The attempt is over: a connect that completes later must not revive it.
      ++generation_;
      drop_socket();
      screen_.erase_and_set_mode(screen::ScreenMode::Default);
      if (reason_ == ConnectReason::Interactive) {
        const auto answer = screen_.ui().message_box(
            format("Timeout while connecting to %s", options.host.c_str()), kTitleTimeout,
            MessageIcon::None, MessageButtons::RetryCancel);
        if (answer == MessageAnswer::Retry) {
          hooks_.clear_session_file_name();
          connect_session(ConnectReason::Interactive);
        } else {
          hooks_.show_main_window();
        }
      }
    }
  }
  if (options.keep_alive_time != 0 && screen::is_connected(screen_.status())) {
    if (++keep_alive_counter_ >= options.keep_alive_time) {
      keep_alive_counter_ = 0;
      constexpr std::array<std::uint8_t, 2> kNop = {IAC, telnet::NOP};
      send_direct(kNop, TraceType::Command);
    }
  }
  if (reconnect_wait_) {
    if (clock_.now_ms() - reconnect_wait_->since_ms >= reconnect_wait_->wait_ms) {
      reconnect_wait_.reset();
      connect_session(ConnectReason::Reconnect);
    } else {
      screen_.ui().redraw_status();  // the seconds left
    }
  }
}

std::optional<int> Connection::reconnect_wait_seconds() const {
  if (!reconnect_wait_) return std::nullopt;
  const std::uint32_t waited = clock_.now_ms() - reconnect_wait_->since_ms;
  const std::uint32_t left =
      waited < reconnect_wait_->wait_ms ? reconnect_wait_->wait_ms - waited : 0;
  return static_cast<int>((left + 999) / 1000);
}

void Connection::first_record_timer_fired() {
  hooks_.kill_first_record_timer();
  hooks_.play_command_line_macro();
  if (options.no_macro_on_reconnect && reason_ == ConnectReason::Reconnect) return;
  hooks_.dispatch_key(kRunStartupMacro);
}

void Connection::send_record(std::span<const std::uint8_t> record) {
  last_sent_.assign(record.begin(), record.end());
  frame_.clear();
  // A record that starts with IAC is a telnet command and goes out as it is; a TN3270E header in
  // front of it would turn it into a data record on the server's side.
  const bool command = !record.empty() && record[0] == IAC;
  auto put = [this](std::uint8_t b) {
    frame_.push_back(b);
    if (b == IAC) frame_.push_back(IAC);
  };
  if (command) {
    frame_.insert(frame_.end(), record.begin(), record.end());
  } else {
    if (screen_.modes.tn3270e) {
      // Never the type of what the host sent last (a BIND-IMAGE, an UNBIND): ours is 3270 data,
      // or SSCP-LU data while the host talks to us as the SSCP.
      const DataType type = screen_.modes.sscp_lu ? DataType::SscpLuData : DataType::Data3270;
      const std::uint16_t seq = negotiator_.sequence++;
      put(static_cast<std::uint8_t>(type));
      put(0);
      put(0);
      put(static_cast<std::uint8_t>(seq >> 8));
      put(static_cast<std::uint8_t>(seq & 0xFF));
    }
    for (const std::uint8_t b : record) put(b);
    frame_.push_back(IAC);
    frame_.push_back(telnet::EOR);
  }
  const int e = socket_.send(frame_);
  trace_.write(TraceType::Sent, frame_);
  if (e != 0 && connected_) {
    screen_.ui().message_box(
        format("Error sending data to host, code=%d\nYou may have to reconnect", e), kTitleSend,
        MessageIcon::Exclamation, MessageButtons::Ok);
  }
  check_unsent();
}

void Connection::send_record_with_time(std::span<const std::uint8_t> record) {
  send_record(record);
  dispatcher_.response.send_time_ms = clock_.now_ms();
  dispatcher_.response.send_time_recorded = true;
}

void Connection::send_telnet_command(std::uint8_t command) {
  const std::array<std::uint8_t, 2> bytes = {IAC, command};
  send_direct(bytes, TraceType::Sent);
}

void Connection::line_feed() {
  auto& ps = screen_.ps;
  const int columns = ps.geometry.columns;
  const int last_row_start = (ps.geometry.rows - 1) * columns;
  if (ps.cursor < last_row_start) {
    ps.cursor += columns;
    return;
  }
  auto& ch = ps.planes.character;
  std::copy(ch.begin() + columns, ch.begin() + ps.size(), ch.begin());
  std::fill(ch.begin() + last_row_start, ch.begin() + ps.size(), std::uint8_t{0});
  screen_.ui().invalidate_screen();
}

void Connection::write_line_mode(std::span<const std::uint8_t> data) {
  auto& ps = screen_.ps;
  const auto& g = ps.geometry;
  for (const std::uint8_t b : data) {
    switch (b) {
      case 0x07:
        screen_.ui().play_sound(dispatcher_.options.update_sound);
        break;
      case 0x08:
        ps.cursor = g.previous(ps.cursor);
        break;
      case 0x0D:
        ps.cursor -= ps.cursor % g.columns;
        break;
      case 0x0A:
        line_feed();
        break;
      default:
        if (b < 0x20) break;
        {
          const auto at = static_cast<std::size_t>(ps.cursor);
          ps.planes.character[at] = b;
          ps.planes.colour[at] = 0;
          ps.changed[at] = 1;
        }
        ps.cursor = g.next(ps.cursor);
        if (ps.cursor == 0) {
          ps.cursor = (g.rows - 1) * g.columns;
          line_feed();
        }
    }
  }
  screen_.set_status(screen::Status::Unlocked);
  screen_.repaint_changed(screen::Screen::ChangeSource::Host);
  screen_.ui().redraw_cursor();
}

}  // namespace pelko::net
