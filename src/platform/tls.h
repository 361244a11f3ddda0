// TLS for the host connection as the portable core sees it: an engine that turns bytes from the
// socket into plain bytes and plain bytes into bytes for the socket, with the handshake and the
// check of the host's certificate in between. It never touches the socket itself: the connection
// reads and writes the socket and hands the engine what it read, so the receive loop, the
// negotiation and the trace above it stay as they are over plain TCP. The native front end
// implements it with OpenSSL, the Windows front end with Schannel.
//
// The engine checks the certificate the platform's way (the system's trusted roots, a CA file of
// the user's, the host name) and reports what it found; whether the session goes on is the
// core's decision, which alone knows the certificates the user has chosen to trust.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pelko::platform {

// What the check of the host's certificate found; the first problem when there are several.
enum class CertificateVerdict : std::uint8_t {
  Trusted,
  UntrustedIssuer,  // no chain to a trusted root (self-signed, private CA not named, ...)
  NameMismatch,     // a good certificate for another name
  Expired,
  NotYetValid,
  OtherProblem,  // revoked, wrong use, bad signature: `detail` says which
};

struct PeerCertificate {
  CertificateVerdict verdict = CertificateVerdict::OtherProblem;
  std::string subject;  // the certificate's own name (its common name, or the whole name)
  std::string issuer;   // the name of whoever issued the certificate the problem is with
  std::string names;    // the host names it is for, comma-separated
  std::string date;     // Expired / NotYetValid: the date that decides, as "YYYY-MM-DD HH:MM UTC"
  std::string detail;   // OtherProblem: the platform's words
  // SHA-256 of the certificate as sent, 64 upper-case hexadecimal digits.
  std::string fingerprint;
};

struct TlsClientSettings {
  std::string host_name;  // what the certificate must be for: the name the user typed
  std::string ca_file;    // PEM file of further trusted roots; empty: the system's only
};

enum class TlsProgress : std::uint8_t {
  Handshaking,  // more bytes from the host are needed
  Established,  // the handshake is done; peer() and the protocol are known
  Failed,       // the handshake failed; failure() says why
  Closed,       // the host ended the TLS session (close notify)
};

class TlsEngine {
 public:
  virtual ~TlsEngine() = default;

  // Starts the handshake; what is to go to the host (the client hello) is appended to `to_host`.
  // Failed when the engine cannot even start (failure() then says why).
  virtual TlsProgress start(std::vector<std::uint8_t>& to_host) = 0;
  // Bytes read from the socket. Handshake answers go to `to_host`; once established, the host's
  // plain bytes are appended to `plain`. Returns where the session stands.
  virtual TlsProgress feed(std::span<const std::uint8_t> from_host,
                           std::vector<std::uint8_t>& to_host,
                           std::vector<std::uint8_t>& plain) = 0;
  // Plain bytes for the host, encrypted onto `to_host`; false when the session cannot send.
  virtual bool encrypt(std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& to_host) = 0;
  // The close notification for the host, when the session was established.
  virtual void close(std::vector<std::uint8_t>& to_host) = 0;

  // After Established (and after a Failed that came from the certificate check on platforms
  // that check during the handshake).
  virtual PeerCertificate peer() const = 0;
  virtual std::string protocol() const = 0;  // "TLSv1.3"
  virtual std::string cipher() const = 0;    // "TLS_AES_256_GCM_SHA384"
  virtual std::string failure() const = 0;
};

class TlsProvider {
 public:
  virtual ~TlsProvider() = default;
  // A client engine for one connection; nullptr when this build has no TLS.
  virtual std::unique_ptr<TlsEngine> client(const TlsClientSettings& settings) = 0;
};

class NullTlsProvider : public TlsProvider {
 public:
  std::unique_ptr<TlsEngine> client(const TlsClientSettings&) override { return nullptr; }
};

}  // namespace pelko::platform
