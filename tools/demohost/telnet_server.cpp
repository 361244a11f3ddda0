/*
 * Runs the host side of telnet for a 3270 session: it negotiates a mode, cuts the client's bytes
 * into records or text lines, and frames what the host sends. receive() drives a byte-wise state
 * machine that keeps its state between calls, so a command may be split over two reads.
 * Negotiation aims for TN3270E and falls back to plain telnet with terminal type, EOR and BINARY.
 * Either path ends by setting ready_ and calling on_3270_ready(); until then finished records are
 * dropped. Replies are appended to out_, and events go to the listener.
 */
#include "telnet_server.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace demohost {

namespace {

constexpr std::uint8_t kOurFunctions[] = {tel::F_BIND_IMAGE, tel::F_RESPONSES, tel::F_SYSREQ};

// Copies the half-open range [from, to), cut off at the end of b, with '?' for each byte outside
// printable ASCII: 41 07 42 gives "A?B". Client-supplied names pass through here before they are
// logged or compared.
std::string printable(const Bytes& b, std::size_t from, std::size_t to) {
  std::string s;
  for (std::size_t i = from; i < to && i < b.size(); ++i) {
    s += (b[i] >= 0x20 && b[i] < 0x7F) ? static_cast<char>(b[i]) : '?';
  }
  return s;
}

}  // namespace

// "IBM-DYNAMIC" has 11 characters, so it must be matched before the length test, which admits only
// 10 ("IBM-3278-2") or 12 ("IBM-3279-4-E"). Index 9 holds the model digit: "IBM-3278-5" passes,
// "IBM-3278-6" does not.
bool is_supported_device_type(const std::string& type) {
  if (type == "IBM-DYNAMIC") return true;
  // IBM-3278-2, IBM-3279-4-E, ...
  if (type.size() != 10 && type.size() != 12) return false;
  if (type.compare(0, 7, "IBM-327") != 0) return false;
  if (type[7] != '8' && type[7] != '9') return false;
  if (type[8] != '-' || type[9] < '2' || type[9] > '5') return false;
  return type.size() == 10 || type.compare(10, 2, "-E") == 0;
}

// Looser than is_supported_device_type(): only the prefix, the dash and the digit count.
// "IBM-3279-4-E" gives 4; "IBM-DYNAMIC" has 'M' at index 8 and falls through to model 2.
int model_of(const std::string& type) {
  if (type.size() >= 10 && type.compare(0, 4, "IBM-") == 0 && type[8] == '-' && type[9] >= '2' &&
      type[9] <= '5') {
    return type[9] - '0';
  }
  return 2;
}

TelnetServer::TelnetServer(Options options, Listener& listener)
    : options_(std::move(options)), listener_(listener) {}

bool TelnetServer::has_function(std::uint8_t f) const {
  return std::find(functions_.begin(), functions_.end(), f) != functions_.end();
}

// Sends at most one opening request. With start_tls the negotiation waits for tls_established();
// with nvt_first nothing is sent and begin_3270() is left to a later call.
void TelnetServer::start() {
  if (options_.start_tls) {
    send_command(tel::DO, tel::START_TLS);
    return;
  }
  if (options_.nvt_first) return;
  begin_3270();
}

// Reads and clears the flag. receive() consumes nothing more while it is set, so this has to be
// called before the stream can go on.
bool TelnetServer::take_tls_follows() {
  const bool r = tls_follows_;
  tls_follows_ = false;
  return r;
}

// The parser starts again in the Data state, because the bytes that follow belong to a new stream
// inside TLS.
void TelnetServer::tls_established() {
  in_ = InState::Data;
  if (options_.nvt_first) return;
  begin_3270();
}

void TelnetServer::begin_3270() {
  if (options_.allow_tn3270e) {
    send_command(tel::DO, tel::TN3270E);
  } else {
    negotiate_plain();
  }
}

// The fallback is one-way: once plain_started_ is set, a later WILL TN3270E is ignored. Clearing
// tn3270e_ also stops records from carrying the five-byte header in both directions.
void TelnetServer::negotiate_plain() {
  if (plain_started_) return;
  plain_started_ = true;
  tn3270e_ = false;
  send_command(tel::DO, tel::TERMINAL_TYPE);
}

void TelnetServer::send_command(std::uint8_t verb, std::uint8_t option) {
  out_.insert(out_.end(), {tel::IAC, verb, option});
}

// Only the body is escaped by doubling IAC; the framing bytes around it must stay single or the
// client would not see the end.
void TelnetServer::send_sb(const Bytes& body) {
  out_.push_back(tel::IAC);
  out_.push_back(tel::SB);
  for (auto b : body) {
    out_.push_back(b);
    if (b == tel::IAC) out_.push_back(tel::IAC);
  }
  out_.push_back(tel::IAC);
  out_.push_back(tel::SE);
}

// Reports the first reason only. refused_ also ends the loop in receive(), so no input is parsed
// after it.
void TelnetServer::refuse(const std::string& why) {
  if (refused_) return;
  refused_ = true;
  listener_.on_refused(why);
}

std::size_t TelnetServer::receive(const std::uint8_t* data, std::size_t length) {
  std::size_t i = 0;
  for (; i < length && !refused_; ++i) {
    // Tested before the byte is looked at, so the byte at i stays with the caller. If WILL
    // START_TLS fills the first 3 of 10 bytes, the result is 3.
    if (tls_follows_) return i;
    const std::uint8_t b = data[i];
    switch (in_) {
      case InState::Data:
        if (b == tel::IAC) {
          in_ = InState::Iac;
        } else if (ready_ || !line_mode_) {
          // The data up to the next IAC at once.
          const void* iac = std::memchr(data + i, tel::IAC, length - i);
          // n is at least 1 here, since the current byte is not an IAC.
          const std::uint8_t* end = iac != nullptr ? static_cast<const std::uint8_t*>(iac) : data + length;
          const auto n = static_cast<std::size_t>(end - (data + i));
          if (record_.size() + n <= std::size_t{1} << 20) record_.insert(record_.end(), data + i, end);
          // The loop's own ++i adds the last step: a run of 5 bytes starting at 10 leaves i at 14,
          // and the next pass begins at 15.
          i += n - 1;
        } else {
          handle_byte(b);
        }
        break;
      case InState::Iac:
        // Set before the branches, so a command without a branch of its own simply returns to
        // data; SB and the option verbs override it below.
        in_ = InState::Data;
        if (b == tel::IAC) {
          handle_byte(b);
        } else if (b == tel::EOR) {
          end_record();
        } else if (b == tel::SB) {
          sb_.clear();
          in_ = InState::Sb;
        } else if (b == 0xF4 || b == 0xF3) {  // IP, BRK
          listener_.on_attention();
        } else if (b >= tel::WILL && b <= tel::DONT) {
          verb_ = b;
          in_ = InState::Verb;
        }
        // Other two-byte commands (NOP, AYT, ...) carry nothing a 3270 session needs.
        break;
      case InState::Verb:
        in_ = InState::Data;
        handle_verb(verb_, b);
        break;
      case InState::Sb:
        if (b == tel::IAC) {
          // The IAC may start the closing SE or an escaped IAC, which the next byte decides. Bytes
          // past 512 are discarded but still scanned, so the end is found.
          in_ = InState::SbIac;
        } else if (sb_.size() < 512) {
          sb_.push_back(b);
        }
        break;
      case InState::SbIac:
        if (b == tel::SE) {
          in_ = InState::Data;
          handle_subneg();
        } else {
          if (b == tel::IAC && sb_.size() < 512) sb_.push_back(b);
          in_ = InState::Sb;
        }
        break;
    }
  }
  return i;
}

// Takes line-mode input and the escaped IAC of either mode. A line ends at CR, while LF and NUL
// are skipped, so CR LF and CR NUL each end one line. line_ is emptied before the callback, and
// characters past 256 are dropped.
void TelnetServer::handle_byte(std::uint8_t b) {
  if (line_mode_ && !ready_) {
    if (b == '\r') {
      std::string line;
      line.swap(line_);
      listener_.on_line(line);
    } else if (b != '\n' && b != 0 && line_.size() < 256) {
      line_ += static_cast<char>(b);
    }
    return;
  }
  // A record larger than any 3270 screen or transfer block is a runaway client.
  if (record_.size() < 1 << 20) record_.push_back(b);
}

void TelnetServer::end_record() {
  // The swap empties record_ on every path, so a dropped record leaves nothing behind for the next
  // one.
  Bytes record;
  record.swap(record_);
  // The next record is most likely as long as this one.
  record_.reserve(record.size());
  if (!ready_) {
    listener_.log("record received before negotiation finished; dropped");
    return;
  }
  Header h;
  if (tn3270e_) {
    if (record.size() < 5) {
      listener_.log("TN3270E record shorter than its header; dropped");
      return;
    }
    h.type = static_cast<DataType>(record[0]);
    h.request = record[1];
    h.response = record[2];
    // The sequence number is big-endian: bytes 01 02 give 258.
    h.sequence = static_cast<std::uint16_t>(record[3] << 8 | record[4]);
    record.erase(record.begin(), record.begin() + 5);
  }
  listener_.on_record(h, record);
}

void TelnetServer::handle_verb(std::uint8_t verb, std::uint8_t option) {
  using namespace tel;
  // Handled ahead of the switch so that START_TLS never reaches the general WILL and WONT answers.
  // tls_agreed_ lets only the first WILL count; a WONT before it ends the session, as there is no
  // unencrypted fallback.
  if (option == START_TLS && options_.start_tls) {
    if (verb == WILL && !tls_agreed_) {
      tls_agreed_ = true;
      send_sb({START_TLS, TLS_FOLLOWS});
      tls_follows_ = true;
    } else if (verb == WONT && !tls_agreed_) {
      refuse("client refuses START_TLS");
    }
    return;
  }
  switch (verb) {
    case WILL:
      if (option == TN3270E && options_.allow_tn3270e && !plain_started_) {
        // A repeated WILL must not ask for the device type again.
        if (tn3270e_) return;
        tn3270e_ = true;
        line_mode_ = false;
        send_sb({TN3270E, E_SEND, E_DEVICE_TYPE});
      } else if (option == TERMINAL_TYPE && plain_started_) {
        send_sb({TERMINAL_TYPE, TT_SEND});
      } else if (option == END_OF_RECORD && plain_started_) {
        client_will_eor_ = true;
        maybe_ready_plain();
      } else if (option == BINARY && plain_started_) {
        client_will_bin_ = true;
        maybe_ready_plain();
      } else if (option != TN3270E) {
        send_command(DONT, option);
      }
      break;
    case WONT:
      if (option == TN3270E) {
        // A WONT after a rejected device request means the client gave up on TN3270E, and the
        // session is refused. Without a rejection it only means the client lacks TN3270E, so plain
        // negotiation starts.
        if (tn3270e_ && lu_rejected_) {
          refuse("TN3270E device request rejected");
          return;
        }
        tn3270e_ = false;
        negotiate_plain();
      } else if (option == TERMINAL_TYPE && plain_started_ && terminal_type_.empty()) {
        refuse("client will not send a terminal type");
      } else if ((option == END_OF_RECORD || option == BINARY) && plain_started_ && !ready_) {
        refuse("client refuses 3270 mode (EOR and BINARY)");
      }
      break;
    case DO:
      if (option == END_OF_RECORD && plain_started_) {
        client_do_eor_ = true;
        maybe_ready_plain();
      } else if (option == BINARY && plain_started_) {
        client_do_bin_ = true;
        maybe_ready_plain();
      } else if (option == ECHO && !ready_) {
        send_command(WILL, ECHO);
      } else {
        send_command(WONT, option);
      }
      break;
    case DONT:
      break;
    default:
      break;
  }
}

// Plain mode needs EOR and BINARY agreed in both directions, so four answers, which may come in
// any order once the terminal type is known. The ready_ test keeps on_3270_ready() from firing
// twice.
void TelnetServer::maybe_ready_plain() {
  if (ready_ || terminal_type_.empty()) return;
  if (client_will_eor_ && client_do_eor_ && client_will_bin_ && client_do_bin_) {
    ready_ = true;
    line_mode_ = false;
    listener_.on_3270_ready();
  }
}

void TelnetServer::handle_subneg() {
  using namespace tel;
  if (sb_.empty()) return;
  if (sb_[0] == TERMINAL_TYPE) {
    // Only the first terminal type counts; a second one would otherwise send the four option
    // requests again.
    if (sb_.size() < 2 || sb_[1] != TT_IS || !plain_started_ || !terminal_type_.empty()) return;
    terminal_type_ = printable(sb_, 2, sb_.size());
    if (terminal_type_.empty()) {
      refuse("empty terminal type");
      return;
    }
    listener_.log("terminal type " + terminal_type_);
    send_command(WILL, END_OF_RECORD);
    send_command(DO, END_OF_RECORD);
    send_command(WILL, BINARY);
    send_command(DO, BINARY);
    return;
  }
  if (sb_[0] == TN3270E && tn3270e_) handle_tn3270e_subneg();
}

void TelnetServer::handle_tn3270e_subneg() {
  using namespace tel;
  if (sb_.size() < 3) return;
  const std::uint8_t cmd = sb_[1];
  const std::uint8_t sub = sb_[2];
  if (cmd == E_DEVICE_TYPE && sub == E_REQUEST) {
    // The type runs up to the CONNECT byte and the wanted LU name follows it. Without CONNECT, end
    // reaches the buffer's end and requested stays empty.
    std::size_t end = 3;
    while (end < sb_.size() && sb_[end] != E_CONNECT) ++end;
    const std::string type = printable(sb_, 3, end);
    std::string requested;
    if (end < sb_.size()) requested = printable(sb_, end + 1, sb_.size());
    listener_.log("TN3270E device request " + type +
                  (requested.empty() ? std::string() : " for LU " + requested));
    auto reject = [&](RejectReason reason) {
      // tn3270e_ stays set, so the client may send another device request. The flag is cleared
      // when one succeeds and otherwise decides what a WONT TN3270E means.
      lu_rejected_ = true;
      listener_.log("TN3270E device request rejected, reason " +
                    std::to_string(static_cast<int>(reason)));
      send_sb({TN3270E, E_DEVICE_TYPE, E_REJECT, E_REASON, static_cast<std::uint8_t>(reason)});
    };
    if (!is_supported_device_type(type)) {
      reject(RejectReason::UnsupportedType);
      return;
    }
    RejectReason reason = RejectReason::InvDeviceName;
    std::string lu = options_.assign_lu ? options_.assign_lu(requested, reason) : "LU000000";
    if (lu.empty()) {
      reject(reason);
      return;
    }
    lu_rejected_ = false;
    terminal_type_ = type;
    lu_name_ = lu;
    Bytes body{TN3270E, E_DEVICE_TYPE, E_IS};
    body.insert(body.end(), type.begin(), type.end());
    body.push_back(E_CONNECT);
    body.insert(body.end(), lu.begin(), lu.end());
    send_sb(body);
    return;
  }
  if (cmd == E_FUNCTIONS && (sub == E_REQUEST || sub == E_IS)) {
    if (lu_name_.empty()) return;  // functions before a device was agreed
    // The client's functions that the host supports, in the client's order and without duplicates.
    // It therefore equals asked only if every requested function is supported and listed once; any
    // other request gets a counter-proposal.
    Bytes agreed;
    for (std::size_t i = 3; i < sb_.size(); ++i) {
      const auto f = sb_[i];
      if (std::find(std::begin(kOurFunctions), std::end(kOurFunctions), f) !=
              std::end(kOurFunctions) &&
          std::find(agreed.begin(), agreed.end(), f) == agreed.end()) {
        agreed.push_back(f);
      }
    }
    const Bytes asked(sb_.begin() + 3, sb_.end());
    if (sub == E_REQUEST && agreed != asked) {
      // Counter-propose what we support; the client answers with IS.
      Bytes body{TN3270E, E_FUNCTIONS, E_REQUEST};
      body.insert(body.end(), agreed.begin(), agreed.end());
      send_sb(body);
      return;
    }
    if (sub == E_REQUEST) {
      Bytes body{TN3270E, E_FUNCTIONS, E_IS};
      body.insert(body.end(), agreed.begin(), agreed.end());
      send_sb(body);
    }
    // Reached by accepting a REQUEST or receiving an IS. Functions may be agreed again later, but
    // the listener is told of readiness only once.
    functions_ = agreed;
    if (!ready_) {
      ready_ = true;
      line_mode_ = false;
      listener_.on_3270_ready();
    }
  }
}

// Appends one framed record and returns the sequence number it was sent under. The number wraps
// from 65535 to 0 and advances only in TN3270E mode. Header bytes are escaped too: sequence 255
// goes out as 00 FF FF.
std::uint16_t TelnetServer::send_record(const Bytes& data, DataType type,
                                        std::uint8_t response_flag) {
  const std::uint16_t seq = sequence_;
  auto put = [&](std::uint8_t b) {
    out_.push_back(b);
    if (b == tel::IAC) out_.push_back(tel::IAC);
  };
  if (tn3270e_) {
    put(static_cast<std::uint8_t>(type));
    put(0);
    put(response_flag);
    put(static_cast<std::uint8_t>(seq >> 8));
    put(static_cast<std::uint8_t>(seq & 0xFF));
    sequence_ = static_cast<std::uint16_t>(sequence_ + 1);
  }
  // Runs without an IAC go over whole: transfer blocks are tens of kilobytes.
  auto at = data.begin();
  // Each pass copies up to the next IAC and writes that one doubled: 41 FF 42 becomes 41 FF FF 42.
  // The unescaped IAC EOR afterwards marks the record's end.
  while (at != data.end()) {
    const auto iac = std::find(at, data.end(), tel::IAC);
    out_.insert(out_.end(), at, iac);
    if (iac == data.end()) break;
    out_.insert(out_.end(), {tel::IAC, tel::IAC});
    at = iac + 1;
  }
  out_.push_back(tel::IAC);
  out_.push_back(tel::EOR);
  return seq;
}

// For text outside 3270 records, so no EOR follows. Callers pass a bare '\n', which becomes CR LF;
// a "\r\n" would go out with two CRs.
void TelnetServer::send_text(std::string_view text) {
  for (char c : text) {
    if (c == '\n') out_.push_back('\r');
    out_.push_back(static_cast<std::uint8_t>(c));
    if (static_cast<std::uint8_t>(c) == tel::IAC) out_.push_back(tel::IAC);
  }
}

}  // namespace demohost
