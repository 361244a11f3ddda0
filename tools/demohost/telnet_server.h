// The server side of one telnet connection: it leads the negotiation into TN3270E (RFC 2355) or
// plain TN3270 (TERMINAL-TYPE, END-OF-RECORD, BINARY), frames records in both directions and
// carries the 5-byte TN3270E header. It knows nothing of screens; the session above it gets whole
// records through the Listener and hands outbound records to send_record().
//
// Written independently of the emulator's own negotiation code on purpose: the two meet only on
// the wire, so a misreading of the protocol on one side shows up as a failure on the other.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace demohost {

using Bytes = std::vector<std::uint8_t>;

namespace tel {
inline constexpr std::uint8_t IAC = 0xFF, DONT = 0xFE, DO = 0xFD, WONT = 0xFC, WILL = 0xFB,
                              SB = 0xFA, SE = 0xF0, EOR = 0xEF;
inline constexpr std::uint8_t BINARY = 0, ECHO = 1, SGA = 3, TERMINAL_TYPE = 24,
                              END_OF_RECORD = 25, TN3270E = 40, START_TLS = 46;
inline constexpr std::uint8_t TLS_FOLLOWS = 1;
inline constexpr std::uint8_t TT_IS = 0, TT_SEND = 1;
// TN3270E sub-commands and functions.
inline constexpr std::uint8_t E_CONNECT = 1, E_DEVICE_TYPE = 2, E_FUNCTIONS = 3, E_IS = 4,
                              E_REASON = 5, E_REJECT = 6, E_REQUEST = 7, E_SEND = 8;
inline constexpr std::uint8_t F_BIND_IMAGE = 0, F_RESPONSES = 2, F_SYSREQ = 4;
}  // namespace tel

// TN3270E data types (header byte 0).
enum class DataType : std::uint8_t {
  Data3270 = 0, ScsData = 1, Response = 2, BindImage = 3, Unbind = 4, NvtData = 5, Request = 6,
  SscpLuData = 7, PrintEoj = 8,
};

// REJECT reason codes the server gives.
enum class RejectReason : std::uint8_t {
  ConnPartner = 0, DeviceInUse = 1, InvTypeForm = 2, InvDeviceName = 3, UnsupportedType = 4,
  TypeNameError = 5,
};

struct Header {
  DataType type = DataType::Data3270;
  std::uint8_t request = 0;
  std::uint8_t response = 0;
  std::uint16_t sequence = 0;
};

// Decides which LU a TN3270E client gets. Returns the LU name, or sets reason and returns "".
// requested is empty when the client sent no CONNECT.
using LuAssigner = std::function<std::string(const std::string& requested, RejectReason& reason)>;

class TelnetServer {
 public:
  class Listener {
   public:
    virtual ~Listener() = default;
    // Negotiation has finished: records may be sent. tn3270e tells the framing in use.
    virtual void on_3270_ready() = 0;
    // A complete record (IAC doubling undone, header removed and passed separately).
    virtual void on_record(const Header& header, const Bytes& data) = 0;
    // A line typed while the connection is still in NVT line mode (CR LF or CR NUL removed).
    virtual void on_line(const std::string& line) = 0;
    // The server refused the client; the connection should be closed after the output is flushed.
    virtual void on_refused(const std::string& why) = 0;
    // Telnet Interrupt Process or Break: the terminal's attention key.
    virtual void on_attention() = 0;
    virtual void log(const std::string& text) = 0;
  };

  struct Options {
    bool allow_tn3270e = true;
    // Start with an ASCII login prompt before 3270 negotiation (the caller sends the prompt).
    bool nvt_first = false;
    LuAssigner assign_lu;
    // Ask for TLS first (telnet START_TLS) and negotiate 3270 only inside it; a client that
    // will not is refused.
    bool start_tls = false;
  };

  TelnetServer(Options options, Listener& listener);

  // The opening offer; call once after accepting the connection (unless nvt_first is set, when
  // begin_3270() starts the negotiation later).
  void start();
  // Leave NVT line mode and negotiate 3270.
  void begin_3270();
  // Returns how many bytes were taken: all of them, unless the client agreed to START_TLS, when
  // the rest is TLS (tls_follows() then says so) and belongs to the caller's TLS layer.
  std::size_t receive(const std::uint8_t* data, std::size_t length);
  // True once, after our FOLLOWS went into the output: what follows it on the wire is TLS.
  bool take_tls_follows();
  // The TLS handshake is done: the negotiation starts inside it.
  void tls_established();

  // Frames a record: header in TN3270E mode, 0xFF doubled, IAC EOR. Returns the sequence number
  // that went into the header.
  std::uint16_t send_record(const Bytes& data, DataType type = DataType::Data3270,
                            std::uint8_t response_flag = 0);
  // Raw NVT text (line mode only); LF becomes CR LF.
  void send_text(std::string_view text);

  Bytes& output() { return out_; }

  bool tn3270e() const { return tn3270e_; }
  bool ready() const { return ready_; }
  const std::string& terminal_type() const { return terminal_type_; }
  const std::string& lu_name() const { return lu_name_; }
  bool has_function(std::uint8_t f) const;

 private:
  enum class InState : std::uint8_t { Data, Iac, Verb, Sb, SbIac };

  void handle_verb(std::uint8_t verb, std::uint8_t option);
  void handle_subneg();
  void handle_tn3270e_subneg();
  void handle_byte(std::uint8_t b);
  void end_record();
  void send_command(std::uint8_t verb, std::uint8_t option);
  void send_sb(const Bytes& body);
  void maybe_ready_plain();
  void negotiate_plain();
  void refuse(const std::string& why);

  Options options_;
  Listener& listener_;
  Bytes out_;
  Bytes record_;
  Bytes sb_;
  InState in_ = InState::Data;
  std::uint8_t verb_ = 0;
  bool line_mode_ = true;
  bool tn3270e_ = false;
  bool plain_started_ = false;
  bool ready_ = false;
  bool refused_ = false;
  bool tls_follows_ = false;
  bool tls_agreed_ = false;
  bool lu_rejected_ = false;
  // Plain 3270 agreement: each side's half of EOR and BINARY, and the terminal type.
  bool client_will_eor_ = false, client_do_eor_ = false;
  bool client_will_bin_ = false, client_do_bin_ = false;
  std::string terminal_type_;
  std::string lu_name_;
  std::vector<std::uint8_t> functions_;
  std::uint16_t sequence_ = 0;
  std::string line_;
};

// The TN3270E device types a display server accepts: IBM-3278-n or IBM-3279-n (n 2..5, "-E"
// allowed) and IBM-DYNAMIC.
bool is_supported_device_type(const std::string& type);
// The model number in a terminal type name (2 when none can be read).
int model_of(const std::string& type);

}  // namespace demohost
