/*
 * Runs the server side of TLS over two memory buffers per connection, so no call here touches a
 * socket. TlsLink::feed() puts the client's bytes into in_, advances the handshake or decrypts,
 * and drain() moves whatever OpenSSL left in out_ to the caller's wire buffer. send() takes the
 * opposite path through the same SSL object. TlsServer::load() has to succeed before link() is
 * called, because each link is built from ctx_.
 */
#include "tls_server.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <array>

namespace demohost {
namespace {

// Reports the oldest queued error and clears the rest, since SSL_get_error() also looks at this
// queue and a stale entry would distort a later result.
std::string openssl_error() {
  const unsigned long e = ERR_get_error();
  ERR_clear_error();
  if (e == 0) return "unknown TLS error";
  std::array<char, 256> text{};
  ERR_error_string_n(e, text.data(), text.size());
  return text.data();
}

}  // namespace

// Frees in_ and out_ as well: SSL_set_bio() gave them to the SSL object.
TlsLink::~TlsLink() { SSL_free(ssl_); }

void TlsLink::drain(TlsBytes& wire) {
  for (std::size_t n = BIO_ctrl_pending(out_); n > 0; n = BIO_ctrl_pending(out_)) {
    const std::size_t at = wire.size();
    wire.resize(at + n);
    const int got = BIO_read(out_, wire.data() + at, static_cast<int>(n));
    wire.resize(at + static_cast<std::size_t>(got > 0 ? got : 0));
    if (got <= 0) break;
  }
}

bool TlsLink::feed(const std::uint8_t* data, std::size_t n, TlsBytes& plain, TlsBytes& wire,
                   std::string& error) {
  if (n > 0) BIO_write(in_, data, static_cast<int>(n));
  if (!established_) {
    const int r = SSL_do_handshake(ssl_);
    // Drained before the result is checked, so handshake replies, and an alert on failure, reach
    // the client.
    drain(wire);
    if (r != 1) {
      const int e = SSL_get_error(ssl_, r);
      if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return true;
      error = "TLS handshake failed: " + openssl_error();
      return false;
    }
    established_ = true;
    // established_ must already be set here, or send() would put these bytes back into held_.
    if (!held_.empty()) {
      TlsBytes held;
      held.swap(held_);
      send(held, wire);
    }
  }
  // 16384 bytes is the largest plaintext of one TLS record. The bytes that finished the handshake
  // may also carry data, so a new session reads on at once.
  scratch_.resize(16384);
  for (;;) {
    std::size_t got = 0;
    if (SSL_read_ex(ssl_, scratch_.data(), scratch_.size(), &got) == 1) {
      plain.insert(plain.end(), scratch_.begin(), scratch_.begin() + static_cast<long>(got));
      // Stops only when neither decrypted nor raw bytes remain; a partial record goes round again
      // and ends in WANT_READ.
      if (SSL_pending(ssl_) == 0 && BIO_ctrl_pending(in_) == 0) {
        drain(wire);
        return true;
      }
      continue;
    }
    const int e = SSL_get_error(ssl_, 0);
    drain(wire);
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return true;
    if (e == SSL_ERROR_ZERO_RETURN) {
      error = "client closed the TLS session";
      return false;
    }
    error = "TLS error: " + openssl_error();
    return false;
  }
}

void TlsLink::send(const TlsBytes& plain, TlsBytes& wire) {
  if (plain.empty()) return;
  if (!established_) {
    held_.insert(held_.end(), plain.begin(), plain.end());
    return;
  }
  std::size_t done = 0;
  while (done < plain.size()) {
    std::size_t n = 0;
    if (SSL_write_ex(ssl_, plain.data() + done, plain.size() - done, &n) != 1) {
      ERR_clear_error();
      break;
    }
    done += n;
  }
  drain(wire);
}

bool TlsLink::take_established() {
  if (!established_ || announced_) return false;
  announced_ = true;
  return true;
}

std::string TlsLink::describe() const {
  return std::string(SSL_get_version(ssl_)) + " " + SSL_get_cipher_name(ssl_);
}

bool TlsServer::load(const std::string& cert_file, const std::string& key_file,
                     std::string& error) {
  ctx_ = SSL_CTX_new(TLS_server_method());
  if (ctx_ == nullptr) {
    error = openssl_error();
    return false;
  }
  SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
  if (SSL_CTX_use_certificate_chain_file(ctx_, cert_file.c_str()) != 1) {
    error = "cannot use the certificate " + cert_file + ": " + openssl_error();
    return false;
  }
  // The check compares the key with the certificate loaded above, so that order matters.
  if (SSL_CTX_use_PrivateKey_file(ctx_, key_file.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(ctx_) != 1) {
    error = "cannot use the key " + key_file + ": " + openssl_error();
    return false;
  }
  return true;
}

TlsServer::~TlsServer() {
  if (ctx_ != nullptr) SSL_CTX_free(ctx_);
}

// SSL_new() takes its own reference to the context, so a link may outlive the TlsServer.
std::unique_ptr<TlsLink> TlsServer::link() {
  SSL* ssl = SSL_new(ctx_);
  BIO* in = BIO_new(BIO_s_mem());
  BIO* out = BIO_new(BIO_s_mem());
  SSL_set_bio(ssl, in, out);
  SSL_set_accept_state(ssl);
  return std::make_unique<TlsLink>(ssl, in, out);
}

}  // namespace demohost
