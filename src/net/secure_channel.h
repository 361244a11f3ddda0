// The connection's way to the socket, plain or through TLS. While plain it passes reads and
// writes straight to the socket; once a handshake has begun (at connect for "L:" hosts, or when
// the server's START_TLS says it follows) every byte read goes through the TLS engine first and
// every byte written is encrypted, so that the receive loop, the negotiation and the trace above
// see the same telnet bytes as over plain TCP and nothing else. During the handshake nothing of
// the session is sent at all: a send is refused until the host's certificate has been accepted.
//
// Handshake progress shows as an event (take_event) after a receive; the connection decides on
// the certificate and calls accept() or end().
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/socket.h"
#include "platform/tls.h"

namespace pelko::net {

enum class ChannelState : std::uint8_t { Plain, Handshaking, Verifying, Secure };
enum class ChannelEvent : std::uint8_t { None, Established, Failed };

// What the trace and the session's SECURITY variable show for an established session.
struct SecuritySummary {
  std::string protocol;
  std::string cipher;
  bool empty() const { return protocol.empty(); }
  std::string text() const { return empty() ? std::string() : protocol + " " + cipher; }
};

class SecureChannel {
 public:
  explicit SecureChannel(platform::Socket& socket) : socket_(socket) {}

  void set_provider(platform::TlsProvider* provider) { provider_ = provider; }
  bool available() const { return provider_ != nullptr; }

  // Starts the handshake on the connected socket. false when it cannot start; failure() says why.
  bool begin(const platform::TlsClientSettings& settings);
  // The certificate has been accepted: the session's bytes may flow.
  void accept();
  // Back to plain, with the close notification when the session was established. The socket
  // itself is the connection's to close.
  void end();

  // As Socket::receive: the host's plain bytes. During the handshake it takes the host's bytes
  // and answers them, returning none; a buffered remainder is given first.
  platform::ReceiveResult receive(std::span<std::uint8_t> into);
  // As Socket::send. Refused (an error code, nothing sent) until the certificate is accepted.
  int send(std::span<const std::uint8_t> bytes);
  std::size_t unsent() const { return socket_.unsent(); }
  // Plain bytes the engine produced that receive() has not given out yet.
  bool has_buffered() const { return taken_ < plain_.size() && state_ == ChannelState::Secure; }

  ChannelEvent take_event() {
    const ChannelEvent e = event_;
    event_ = ChannelEvent::None;
    return e;
  }
  ChannelState state() const { return state_; }
  const std::string& failure() const { return failure_; }
  // The engine of the session under way; nullptr while plain.
  const platform::TlsEngine* engine() const { return engine_.get(); }
  const SecuritySummary& summary() const { return summary_; }

 private:
  void fail(std::string why);

  platform::Socket& socket_;
  platform::TlsProvider* provider_ = nullptr;
  std::unique_ptr<platform::TlsEngine> engine_;
  ChannelState state_ = ChannelState::Plain;
  ChannelEvent event_ = ChannelEvent::None;
  bool any_byte_seen_ = false;
  std::string failure_;
  SecuritySummary summary_;
  std::vector<std::uint8_t> raw_;
  std::vector<std::uint8_t> out_;
  std::vector<std::uint8_t> plain_;
  std::size_t taken_ = 0;
};

// The messages a refused secure connection shows, for the host name the user typed.
std::string certificate_problem_text(const platform::PeerCertificate& peer, std::string_view host);
std::string handshake_failure_text(std::string_view reason, std::string_view host, int port);
// "AB:CD:..." for a 64-digit fingerprint.
std::string fingerprint_with_colons(std::string_view fingerprint);
// A fingerprint as a user may write it (any case, with or without colons or blanks), as the
// engines give it: 64 upper-case digits. Empty when it is not one.
std::string normal_fingerprint(std::string_view text);
// The fingerprints of a setting value: separated by commas, semicolons or blanks.
std::vector<std::string> parse_fingerprint_list(std::string_view text);

inline constexpr std::string_view kSecureErrorCaption = "Pelko Secure Connection Error";

}  // namespace pelko::net
