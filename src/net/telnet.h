// The telnet and TN3270E vocabulary: command bytes, options, TN3270E sub-commands and data types,
// and the texts shown when a server refuses the requested device.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pelko::net {

namespace telnet {
// Introduces every command. A data byte of the same value is sent twice to tell it apart.
inline constexpr std::uint8_t IAC = 0xFF;
// DO and DONT concern the receiver's side of an option, WILL and WONT the sender's. A DO is thus
// answered with WILL or WONT, and a WILL with DO or DONT.
inline constexpr std::uint8_t DONT = 0xFE;
inline constexpr std::uint8_t DO = 0xFD;
inline constexpr std::uint8_t WONT = 0xFC;
inline constexpr std::uint8_t WILL = 0xFB;
inline constexpr std::uint8_t SB = 0xFA;
inline constexpr std::uint8_t GA = 0xF9;
inline constexpr std::uint8_t AYT = 0xF6;
inline constexpr std::uint8_t AO = 0xF5;
inline constexpr std::uint8_t IP = 0xF4;
inline constexpr std::uint8_t BRK = 0xF3;
inline constexpr std::uint8_t NOP = 0xF1;
inline constexpr std::uint8_t SE = 0xF0;
// The command that ends a record after an IAC, distinct from the option END_OF_RECORD (25) that
// negotiates its use.
inline constexpr std::uint8_t EOR = 0xEF;
}  // namespace telnet

namespace option {
inline constexpr std::uint8_t BINARY = 0;
inline constexpr std::uint8_t ECHO = 1;
inline constexpr std::uint8_t SUPPRESS_GO_AHEAD = 3;
inline constexpr std::uint8_t TERMINAL_TYPE = 24;
inline constexpr std::uint8_t END_OF_RECORD = 25;
inline constexpr std::uint8_t TN3270E = 40;
// A server that sends DO for this option wants host bytes shown without translation.
inline constexpr std::uint8_t NO_TRANSLATION = 102;
// The server asks to continue the session inside TLS.
inline constexpr std::uint8_t START_TLS = 46;
}  // namespace option

// START_TLS sub-command: the TLS handshake follows this subnegotiation.
inline constexpr std::uint8_t kStartTlsFollows = 1;

// TERMINAL-TYPE sub-commands.
inline constexpr std::uint8_t kTerminalTypeIs = 0;
inline constexpr std::uint8_t kTerminalTypeSend = 1;

namespace tn3270e {
inline constexpr std::uint8_t CONNECT = 1;
inline constexpr std::uint8_t DEVICE_TYPE = 2;
inline constexpr std::uint8_t FUNCTIONS = 3;
inline constexpr std::uint8_t IS = 4;
inline constexpr std::uint8_t REASON = 5;
inline constexpr std::uint8_t REJECT = 6;
inline constexpr std::uint8_t REQUEST = 7;
inline constexpr std::uint8_t SEND = 8;

// Function codes have a number range of their own: 2 is RESPONSES in a function list but
// DEVICE_TYPE as a sub-command.
inline constexpr std::uint8_t BIND_IMAGE = 0;
inline constexpr std::uint8_t RESPONSES = 2;
inline constexpr std::uint8_t SYSREQ = 4;

// Data type, request flag, response flag and a two-byte sequence number, high byte first, counted
// before any 0xFF is doubled.
inline constexpr std::size_t kHeaderSize = 5;
inline constexpr std::uint8_t kAlwaysResponse = 2;
}  // namespace tn3270e

// The first header byte. The values are those on the wire and must not be renumbered.
enum class DataType : std::uint8_t {
  Data3270 = 0,
  ScsData = 1,
  Response = 2,
  BindImage = 3,
  Unbind = 4,
  NvtData = 5,
  Request = 6,
  SscpLuData = 7,
  PrintEoj = 8,
};

struct RejectReason {
  std::uint8_t code;
  std::string_view text;
};

// Looked up by code, so the order is free, but the size must match the list: too small does not
// compile, too large adds entries with code 0 and no text.
inline constexpr std::array<RejectReason, 6> kRejectReasons = {{
    {0, "Device name requested is the partner to some other terminal."},
    {1, "Device is already associated with another telnet session."},
    {2, "The device type is neither a printer or a terminal."},
    {3, "The device is not known to the server."},
    {4, "The server does not support the requested device type."},
    {5, "The requested device name is incompatible with the requested device type.\n"
        "(LUNAME specification may be invalid)"},
}};
inline constexpr std::string_view kUnknownRejectText =
    "Unknown error occurred while attempting connection";

// Codes outside the table, such as 6 or 0xFF, give the general text, so the result is never empty.
constexpr std::string_view reject_text(std::uint8_t code) {
  for (const auto& r : kRejectReasons) {
    if (r.code == code) return r.text;
  }
  return kUnknownRejectText;
}

}  // namespace pelko::net
