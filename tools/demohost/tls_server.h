// TLS for the demo host, with OpenSSL on memory buffers so that the server's poll() loop keeps
// reading and writing its sockets as before: a TlsLink takes the bytes a client sent and gives
// back the plain bytes and the bytes to send, and encrypts what the session writes. Output the
// session writes before the handshake is done is held and sent once it is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ssl_st;
struct ssl_ctx_st;
struct bio_st;

namespace demohost {

using TlsBytes = std::vector<std::uint8_t>;

class TlsLink {
 public:
  TlsLink(ssl_st* ssl, bio_st* in, bio_st* out) : ssl_(ssl), in_(in), out_(out) {}
  ~TlsLink();
  TlsLink(const TlsLink&) = delete;
  TlsLink& operator=(const TlsLink&) = delete;

  // Bytes from the client. false when the session must end (error says why).
  bool feed(const std::uint8_t* data, std::size_t n, TlsBytes& plain, TlsBytes& wire,
            std::string& error);
  // Plain bytes for the client, encrypted onto wire (held while the handshake runs).
  void send(const TlsBytes& plain, TlsBytes& wire);
  // True once, when the handshake has just finished.
  bool take_established();
  bool established() const { return established_; }
  // "TLSv1.3 TLS_AES_256_GCM_SHA384"
  std::string describe() const;

 private:
  void drain(TlsBytes& wire);

  ssl_st* ssl_;
  bio_st* in_;
  bio_st* out_;
  bool established_ = false;
  bool announced_ = false;
  TlsBytes held_;
  TlsBytes scratch_;  // one record's plain bytes, kept so that no read clears a buffer
};

class TlsServer {
 public:
  // false and a message when the certificate or key cannot be used.
  bool load(const std::string& cert_file, const std::string& key_file, std::string& error);
  ~TlsServer();
  std::unique_ptr<TlsLink> link();

 private:
  ssl_ctx_st* ctx_ = nullptr;
};

}  // namespace demohost
