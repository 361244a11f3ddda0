/*
 * Answers the host's telnet commands and TN3270E headers and keeps the session modes in step with
 * what was agreed. process_telnet_command measures one command, passes it to option_command or
 * subnegotiation and traces it; the answers gather in replies_ and are not sent here. The response
 * to a TN3270E header goes straight to the sender instead. Order counts, because a DO for TN3270E
 * sets the flag that decides how later subnegotiations are read.
 */
#include "net/negotiation.h"

#include <algorithm>

namespace pelko::net {
namespace {

using telnet::IAC;

// Where the subnegotiation that starts at bytes[0] ends (just past its IAC SE), or 0 while its
// IAC SE has not arrived. A doubled IAC inside is data; a lone IAC before another byte is kept
// as content and looked at by the handler.
std::size_t subnegotiation_length(std::span<const std::uint8_t> bytes) {
  // Index 2 skips IAC SB. FF FA 18 01 FF F0 gives 6, as IAC SE is found at index 4. An IAC in the
  // last position cannot be judged without its next byte, so the result stays 0.
  std::size_t i = 2;
  while (i + 1 < bytes.size()) {
    if (bytes[i] != IAC) {
      ++i;
    } else if (bytes[i + 1] == telnet::SE) {
      return i + 2;
    } else {
      i += bytes[i + 1] == IAC ? std::size_t{2} : std::size_t{1};
    }
  }
  return 0;
}

// This form of std::equal compares lengths too, so a message that merely starts with b does not
// match.
bool equals(std::span<const std::uint8_t> a, std::initializer_list<std::uint8_t> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

Negotiator::Negotiator(screen::Screen& screen, Trace& trace, DirectSender& sender)
    : screen_(screen), trace_(trace), sender_(sender) {
  replies_.reserve(256);
}

void Negotiator::reset() {
  screen_.modes.line_mode = true;
  screen_.modes.tn3270e = false;
  screen_.modes.sscp_lu = false;
  screen_.modes.no_translation = false;
  screen_.modes.last_data_type = static_cast<std::uint8_t>(DataType::Data3270);
  screen_.lu_name.clear();
  remote_echo_ = false;
  start_tls_agreed_ = false;
  start_tls_ = false;
  sequence = 0;
  // Answers still waiting belong to the previous connection and must not reach the next one.
  replies_.clear();
  reject_.reset();
}

void Negotiator::reply(std::initializer_list<std::uint8_t> bytes) {
  replies_.insert(replies_.end(), bytes.begin(), bytes.end());
}

void Negotiator::reply_bytes(std::span<const std::uint8_t> bytes) {
  replies_.insert(replies_.end(), bytes.begin(), bytes.end());
}

void Negotiator::refresh_terminal_type() {
  screen_.terminal_type = screen_.terminal_types.entry(screen_.options.model).name;
}

// Returns the bytes consumed, or 0 while the command is incomplete. In that case nothing has been
// answered or traced, so the same bytes can be passed again once more have arrived. bytes[0] is
// taken to be the IAC without a check.
std::size_t Negotiator::process_telnet_command(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 2) return 0;
  const std::uint8_t verb = bytes[1];
  std::size_t length = 2;
  if (verb >= telnet::WILL && verb <= telnet::DONT) {
    if (bytes.size() < 3) return 0;
    length = option_command(verb, bytes[2]);
  } else if (verb == telnet::SB) {
    length = subnegotiation_length(bytes);
    if (length == 0) return 0;
    // Takes off IAC SB in front and IAC SE behind: FF FA 18 01 FF F0 leaves 18 01. The shortest
    // complete command has length 4, so the subtraction cannot wrap. Doubled IACs in the content
    // stay doubled.
    subnegotiation(bytes.subspan(2, length - 4));
  }
  // Every other two-byte command (EOR, SE, NOP, AYT, GA, ...) is consumed and not acted upon;
  // the receive loop has already ended the record at an EOR.
  trace_.write(TraceType::Command, bytes.first(length));
  return length;
}

std::size_t Negotiator::option_command(std::uint8_t verb, std::uint8_t opt) {
  auto& modes = screen_.modes;
  switch (verb) {
    case telnet::WILL:
      switch (opt) {
        case option::BINARY:
        case option::SUPPRESS_GO_AHEAD:
        case option::TERMINAL_TYPE:
          reply({IAC, telnet::DO, opt});
          break;
        case option::ECHO:
          reply({IAC, telnet::DO, opt});
          remote_echo_ = true;
          break;
        case option::END_OF_RECORD:
          reply({IAC, telnet::DO, opt});
          modes.line_mode = false;
          remote_echo_ = true;
          break;
        case option::TN3270E:
          // Follows the flag that the host's DO has set; a WILL with no such agreement before it
          // is refused.
          reply({IAC, modes.tn3270e ? telnet::DO : telnet::DONT, opt});
          break;
        default:
          reply({IAC, telnet::DONT, opt});
      }
      break;
    case telnet::WONT:
      if (opt == option::ECHO) screen_.erase_and_set_mode(screen::ScreenMode::Default);
      break;
    case telnet::DO:
      switch (opt) {
        case option::BINARY:
        case option::TERMINAL_TYPE:
          reply({IAC, telnet::WILL, opt});
          break;
        case option::END_OF_RECORD:
          reply({IAC, telnet::WILL, opt});
          modes.line_mode = false;
          modes.no_translation = false;
          break;
        case option::TN3270E:
          modes.tn3270e = settings.tn3270e_requested;
          reply({IAC, modes.tn3270e ? telnet::WILL : telnet::WONT, opt});
          modes.line_mode = false;
          break;
        case option::NO_TRANSLATION:
          reply({IAC, telnet::WILL, opt});
          modes.no_translation = true;
          break;
        case option::START_TLS:
          // Agreed together with our own FOLLOWS; the handshake begins at the server's.
          if (start_tls_allowed && !start_tls_agreed_) {
            start_tls_agreed_ = true;
            reply({IAC, telnet::WILL, opt, IAC, telnet::SB, opt, kStartTlsFollows, IAC,
                   telnet::SE});
          } else if (!start_tls_agreed_) {
            reply({IAC, telnet::WONT, opt});
          }
          break;
        default:
          reply({IAC, telnet::WONT, opt});
      }
      break;
    case telnet::DONT:
      if (opt == option::TN3270E) {
        reply({IAC, telnet::WONT, opt});
        modes.tn3270e = false;
      }
      break;
    default:
      break;
  }
  return 3;
}

void Negotiator::subnegotiation(std::span<const std::uint8_t> content) {
  if (content.empty()) return;
  // Comes before the mode test, so TLS can start whether or not TN3270E is agreed.
  if (content[0] == option::START_TLS) {
    if (start_tls_agreed_ && content.size() == 2 && content[1] == kStartTlsFollows) {
      // Uses up the agreement, so a second FOLLOWS is ignored unless another DO has been agreed.
      start_tls_agreed_ = false;
      start_tls_ = true;
    }
    return;
  }
  // Without TN3270E only a TERMINAL_TYPE SEND is answered; with it that request is ignored, and
  // the type name travels in the TN3270E exchange.
  if (!screen_.modes.tn3270e) {
    if (content[0] != option::TERMINAL_TYPE || content.size() < 2 ||
        content[1] != kTerminalTypeSend) {
      return;
    }
    refresh_terminal_type();
    reply({IAC, telnet::SB, option::TERMINAL_TYPE, kTerminalTypeIs});
    const auto& name = screen_.terminal_type;
    replies_.insert(replies_.end(), name.begin(), name.end());
    reply({IAC, telnet::SE});
    return;
  }
  if (content[0] == option::TN3270E) tn3270e_subnegotiation(content.subspan(1));
}

// c starts after the option byte. The exchange runs from the host's SEND DEVICE_TYPE to our
// REQUEST with the type name, then from its DEVICE_TYPE IS to our FUNCTIONS REQUEST.
void Negotiator::tn3270e_subnegotiation(std::span<const std::uint8_t> c) {
  using namespace tn3270e;
  if (equals(c, {SEND, DEVICE_TYPE})) {
    refresh_terminal_type();
    reply({IAC, telnet::SB, option::TN3270E, DEVICE_TYPE, REQUEST});
    const auto& name = screen_.terminal_type;
    replies_.insert(replies_.end(), name.begin(), name.end());
    if (!settings.lu_name_requested.empty()) {
      reply({CONNECT});
      const auto& lu = settings.lu_name_requested;
      replies_.insert(replies_.end(), lu.begin(), lu.end());
    }
    reply({IAC, telnet::SE});
    return;
  }
  if (c.size() >= 2 && c[0] == DEVICE_TYPE && c[1] == IS) {
    const auto rest = c.subspan(2);
    const auto& name = screen_.terminal_type;
    // The server must confirm our name exactly: the same bytes, then CONNECT or the end.
    const std::size_t n = name.size();
    // The length test comes first because std::equal reads n bytes of rest. With a 10-byte name,
    // rest[10] must be CONNECT and the device name starts at rest[11].
    if (rest.size() < n || !std::equal(name.begin(), name.end(), rest.begin()) ||
        (rest.size() > n && rest[n] != CONNECT)) {
      return;
    }
    if (rest.size() > n) {
      const auto device = rest.subspan(n + 1);
      const auto iac = std::find(device.begin(), device.end(), IAC);
      screen_.lu_name.assign(device.begin(), iac);
      // A stray IAC inside the device name: the server is confused; stay silent.
      if (iac != device.end()) return;
    }
    reply({IAC, telnet::SB, option::TN3270E, FUNCTIONS, REQUEST, BIND_IMAGE, RESPONSES, SYSREQ,
           IAC, telnet::SE});
    return;
  }
  if (c.size() >= 2 && c[0] == FUNCTIONS) {
    if (c[1] == IS && equals(c.subspan(2), {BIND_IMAGE, RESPONSES, SYSREQ})) return;
    if (c[1] == REQUEST) {
      // Accepts whatever list the host asks for by sending it back as it came. IACs doubled in it
      // are still doubled, so they must not be doubled again.
      reply({IAC, telnet::SB, option::TN3270E, FUNCTIONS, IS});
      reply_bytes(c.subspan(2));
      reply({IAC, telnet::SE});
    }
    return;
  }
  if (c.size() >= 4 && c[0] == DEVICE_TYPE && c[1] == REJECT && c[2] == REASON) {
    screen_.set_status(screen::Status::Rejected);
    reply({IAC, telnet::WONT, option::TN3270E});
    // Later subnegotiations now take the plain path, where the host can still ask for the terminal
    // type.
    screen_.modes.tn3270e = false;
    reject_ = c[3];
  }
}

void Negotiator::process_tn3270e_header(
    std::span<const std::uint8_t, tn3270e::kHeaderSize> header) {
  if (header[2] == tn3270e::kAlwaysResponse) {
    // Ten bytes is the longest case: sequence FF FF becomes FF FF FF FF, after three leading bytes
    // and before the closing 00 FF EF. Sequence 00 01 needs only eight.
    std::array<std::uint8_t, 10> response{};
    std::size_t n = 0;
    response[n++] = static_cast<std::uint8_t>(DataType::Response);
    response[n++] = 0;
    response[n++] = 0;
    for (const std::size_t i : {3u, 4u}) {
      response[n++] = header[i];
      if (header[i] == IAC) response[n++] = IAC;
    }
    response[n++] = 0;  // positive response
    response[n++] = IAC;
    response[n++] = telnet::EOR;
    sender_.send_direct(std::span(response).first(n), TraceType::Sent);
  }
  auto& modes = screen_.modes;
  // Cleared for each header, so a record of any other type ends the SSCP-LU state.
  modes.sscp_lu = false;
  const auto type = static_cast<DataType>(header[0]);
  if (type == DataType::Unbind) {
    screen_.erase_and_set_mode(screen::ScreenMode::Default);
  } else if (type == DataType::SscpLuData) {
    modes.sscp_lu = true;
    screen_.set_status(screen::Status::Unlocked);
    modes.line_mode = false;
    // Erases only on the change to SSCP-LU data: types 0, 7, 7 erase once, at the first 7. The
    // comparison needs the previous record's type, so last_data_type is updated last.
    if (modes.last_data_type != static_cast<std::uint8_t>(DataType::SscpLuData)) {
      screen_.erase_and_set_mode(screen::ScreenMode::Default);
    }
  }
  modes.last_data_type = header[0];
}

}  // namespace pelko::net
