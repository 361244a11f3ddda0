/*
 * Moves the connection's bytes straight to the socket or through a TLS engine, and words the
 * messages for certificate and handshake problems. After begin() the channel is Handshaking;
 * repeated receive() calls feed the engine until it reports Established, and the channel then
 * waits in Verifying until accept() makes it Secure or end() returns it to Plain. That state
 * decides what receive() and send() do. Decrypted bytes wait in plain_, with taken_ marking how
 * far they have been handed out, while out_ is scratch space for bytes bound for the host.
 */
#include "net/secure_channel.h"

#include <algorithm>
#include <cerrno>

#include "net/telnet.h"

namespace pelko::net {
namespace {

// The code a refused send reports; it is shown only in the send error message.
constexpr int kNotSecureYet = 10057;  // "not connected" on Windows, as the message expects
// Several TLS records at a time: a host that streams screens is decrypted in fewer calls.
constexpr std::size_t kRawRead = 64 * 1024;

}  // namespace

// True means only that the handshake is under way; its outcome comes later, through receive() and
// take_event(). Because end() drops a former engine first, a missing provider leaves engine_ null
// and the call fails instead of reusing the old session.
bool SecureChannel::begin(const platform::TlsClientSettings& settings) {
  end();
  failure_.clear();
  summary_ = {};
  any_byte_seen_ = false;
  if (provider_ != nullptr) engine_ = provider_->client(settings);
  if (engine_ == nullptr) {
    failure_ = "this program was built without TLS";
    return false;
  }
  state_ = ChannelState::Handshaking;
  out_.clear();
  if (engine_->start(out_) == platform::TlsProgress::Failed) {
    failure_ = engine_->failure();
    engine_.reset();
    state_ = ChannelState::Plain;
    return false;
  }
  if (!out_.empty() && socket_.send(out_) != 0) {
    failure_ = "the connection broke before the handshake";
    engine_.reset();
    state_ = ChannelState::Plain;
    return false;
  }
  return true;
}

// Does nothing outside Verifying, so a call that comes too early or twice has no effect. summary()
// stays empty until this point.
void SecureChannel::accept() {
  if (state_ != ChannelState::Verifying || engine_ == nullptr) return;
  state_ = ChannelState::Secure;
  summary_ = {engine_->protocol(), engine_->cipher()};
}

// The close notification has to be made while the engine still exists and the state is still
// Secure. A pending event and undelivered plain bytes are dropped, but failure_ stays, so the
// reason can still be read afterwards.
void SecureChannel::end() {
  if (engine_ != nullptr && state_ == ChannelState::Secure) {
    out_.clear();
    engine_->close(out_);
    if (!out_.empty()) socket_.send(out_);
  }
  engine_.reset();
  state_ = ChannelState::Plain;
  event_ = ChannelEvent::None;
  plain_.clear();
  taken_ = 0;
  summary_ = {};
}

// The engine is kept until end(), which sends no close notification because the state is not
// Secure.
void SecureChannel::fail(std::string why) {
  failure_ = std::move(why);
  event_ = ChannelEvent::Failed;
  // Nothing more is read or answered for a session that failed.
  state_ = ChannelState::Verifying;
}

platform::ReceiveResult SecureChannel::receive(std::span<std::uint8_t> into) {
  if (state_ == ChannelState::Plain || engine_ == nullptr) return socket_.receive(into);
  // Hands out as much as fits and remembers the rest: with 10 bytes waiting and room for 4,
  // successive calls give 4, 4 and 2, and the last one empties the buffer.
  const auto give = [&]() -> platform::ReceiveResult {
    const std::size_t n = std::min(into.size(), plain_.size() - taken_);
    std::copy_n(plain_.begin() + static_cast<std::ptrdiff_t>(taken_), n, into.begin());
    taken_ += n;
    if (taken_ == plain_.size()) {
      plain_.clear();
      taken_ = 0;
    }
    return {n, 0};
  };
  // The remainder goes out before the socket is read again, so plain_ is empty whenever a Secure
  // session feeds the engine.
  if (state_ == ChannelState::Secure && taken_ < plain_.size()) return give();
  // A session that waits for the verdict on its certificate reads nothing more.
  if (state_ == ChannelState::Verifying) return {};

  raw_.resize(kRawRead);
  const platform::ReceiveResult r = socket_.receive(raw_);
  // Errors and empty reads go to the caller unchanged; past this line got[0] exists.
  if (r.error != 0 || r.bytes == 0) return r;
  const std::span<const std::uint8_t> got(raw_.data(), std::min(r.bytes, raw_.size()));
  if (state_ == ChannelState::Handshaking && !any_byte_seen_ && got[0] == telnet::IAC) {
    // A TLS record never starts with 0xFF; a telnet command does.
    fail("the host answers in plain telnet, not in TLS");
    return {};
  }
  any_byte_seen_ = true;
  out_.clear();
  const platform::TlsProgress progress = engine_->feed(got, out_, plain_);
  // Sent before the progress is examined, so that what the engine produced goes out even when it
  // reports failure.
  if (!out_.empty()) socket_.send(out_);
  switch (progress) {
    case platform::TlsProgress::Handshaking:
      return {};
    case platform::TlsProgress::Established:
      // Plain bytes that arrived together with the end of the handshake stay in plain_ and are
      // given out only after accept().
      if (state_ == ChannelState::Handshaking) {
        state_ = ChannelState::Verifying;
        event_ = ChannelEvent::Established;
        return {};
      }
      return give();
    case platform::TlsProgress::Failed:
      fail(engine_->failure());
      return {};
    case platform::TlsProgress::Closed:
      // What came before the close notification still counts; the socket's close follows.
      if (state_ == ChannelState::Handshaking) {
        fail("the host ended the TLS session during the handshake");
        return {};
      }
      return give();
  }
  return {};
}

// A failed encryption returns the same code as a send before acceptance, and nothing reaches the
// socket.
int SecureChannel::send(std::span<const std::uint8_t> bytes) {
  if (state_ == ChannelState::Plain) return socket_.send(bytes);
  if (state_ != ChannelState::Secure || engine_ == nullptr) return kNotSecureYet;
  out_.clear();
  if (!engine_->encrypt(bytes, out_)) return kNotSecureYet;
  return socket_.send(out_);
}

// An empty result means there is no problem to show. Every other verdict gets its own text,
// followed by the fingerprint if there is one.
std::string certificate_problem_text(const platform::PeerCertificate& peer, std::string_view host) {
  using platform::CertificateVerdict;
  const std::string h(host);
  std::string text;
  switch (peer.verdict) {
    case CertificateVerdict::Trusted:
      return {};
    case CertificateVerdict::UntrustedIssuer:
      text = "The certificate of " + h + " is not trusted: its issuer \"" + peer.issuer +
             "\" is not a trusted certificate authority.\nIf this is your organisation's own "
             "authority, name its certificate file as TlsCaFile in pelko.ini.";
      break;
    case CertificateVerdict::NameMismatch:
      text = "The certificate presented is for \"" +
             (peer.names.empty() ? peer.subject : peer.names) + "\", not for \"" + h +
             "\".\nCheck the host name: connect by the name the certificate is for.";
      break;
    case CertificateVerdict::Expired:
      text = "The certificate of " + h + " expired on " + peer.date + ".";
      break;
    case CertificateVerdict::NotYetValid:
      text = "The certificate of " + h + " is not valid before " + peer.date +
             ".\nCheck this computer's clock.";
      break;
    case CertificateVerdict::OtherProblem:
      text = "The certificate of " + h + " cannot be accepted: " + peer.detail + ".";
      break;
  }
  if (!peer.fingerprint.empty()) {
    text += "\n\nSHA-256 fingerprint of this certificate:\n" +
            fingerprint_with_colons(peer.fingerprint);
  }
  return text;
}

std::string handshake_failure_text(std::string_view reason, std::string_view host, int port) {
  return "The secure connection to " + std::string(host) + " port " + std::to_string(port) +
         " failed: " + std::string(reason) + ".\nCheck that the host offers TLS on that port.";
}

// A colon goes before each even index except 0: "A1B2C3" becomes "A1:B2:C3".
std::string fingerprint_with_colons(std::string_view fingerprint) {
  std::string out;
  for (std::size_t i = 0; i < fingerprint.size(); ++i) {
    if (i > 0 && i % 2 == 0) out += ':';
    out += fingerprint[i];
  }
  return out;
}

// One character that is neither a hex digit, a colon nor a blank rejects the whole text.
std::string normal_fingerprint(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == ':' || c == ' ') continue;
    if (c >= '0' && c <= '9') {
      out += c;
    } else if (c >= 'a' && c <= 'f') {
      out += static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'F') {
      out += c;
    } else {
      return {};
    }
  }
  return out.size() == 64 ? out : std::string();
}

// Neighbouring separators, as in "a, b", yield an empty piece, which is dropped like any malformed
// entry. Duplicates are found after normalising, so the same fingerprint in another case or with
// colons is kept once.
std::vector<std::string> parse_fingerprint_list(std::string_view text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find_first_of(",; \t", at);
    const std::string one =
        normal_fingerprint(text.substr(at, end == std::string_view::npos ? end : end - at));
    if (!one.empty() && std::find(out.begin(), out.end(), one) == out.end()) out.push_back(one);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return out;
}

}  // namespace pelko::net
