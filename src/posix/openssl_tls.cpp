/*
 * Runs the client side of TLS on memory buffers, with no socket of its own: the caller passes in
 * the host's bytes and sends whatever is added to to_host. start() sets up OpenSSL and produces
 * the first handshake bytes; feed() carries the handshake on and later yields decrypted data;
 * encrypt() and close() act only once the handshake is complete. A certificate problem does not
 * stop the handshake: the verify callback notes the first one, and judge() turns it into the
 * verdict in peer(), which the caller has to check before it sends data.
 */
#include "posix/openssl_tls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <string>

#include "net/host_address.h"

namespace pelko::posix {
namespace {

using platform::CertificateVerdict;
using platform::TlsProgress;

// A common name that cannot be converted to UTF-8 also falls through to the whole name, which is
// cut to fit the 512-byte buffer.
std::string name_text(const X509_NAME* name) {
  if (name == nullptr) return {};
  // The common name reads best; a name without one is given whole.
  const int at = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
  if (at >= 0) {
    const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at));
    unsigned char* utf8 = nullptr;
    const int n = ASN1_STRING_to_UTF8(&utf8, data);
    if (n >= 0) {
      std::string out(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(n));
      OPENSSL_free(utf8);
      return out;
    }
  }
  std::array<char, 512> text{};
  X509_NAME_oneline(name, text.data(), static_cast<int>(text.size()));
  return text.data();
}

std::string time_text(const ASN1_TIME* t) {
  std::tm tm{};
  if (t == nullptr || ASN1_TIME_to_tm(t, &tm) != 1) return "an unknown date";
  std::array<char, 32> text{};
  std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M UTC", &tm);
  return text.data();
}

// Lists the DNS names and IP addresses among the subject alternative names, joined by commas;
// entries of other kinds leave `one` empty and are skipped. If nothing is left, the subject's name
// stands in.
std::string names_of(X509* cert) {
  std::string out;
  auto* names =
      static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
  if (names != nullptr) {
    for (int i = 0; i < sk_GENERAL_NAME_num(names); ++i) {
      const GENERAL_NAME* g = sk_GENERAL_NAME_value(names, i);
      std::string one;
      if (g->type == GEN_DNS) {
        const ASN1_STRING* s = g->d.dNSName;
        one.assign(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                   static_cast<std::size_t>(ASN1_STRING_length(s)));
      } else if (g->type == GEN_IPADD) {
        const ASN1_OCTET_STRING* s = g->d.iPAddress;
        const unsigned char* b = ASN1_STRING_get0_data(s);
        if (ASN1_STRING_length(s) == 4) {
          one = std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) +
                "." + std::to_string(b[3]);
        } else {
          one = "an IPv6 address";
        }
      }
      if (!one.empty()) out += (out.empty() ? "" : ", ") + one;
    }
    GENERAL_NAMES_free(names);
  }
  return out.empty() ? name_text(X509_get_subject_name(cert)) : out;
}

std::string last_error_text() {
  // The newest entry is the one reported. The queue is then emptied, because SSL_get_error also
  // looks at it and an old entry would spoil the result of a later call.
  const unsigned long e = ERR_peek_last_error();
  ERR_clear_error();
  if (e == 0) return "the handshake did not complete";
  // The usual causes in words a user can act on; the library's own words otherwise.
  if (ERR_GET_LIB(e) == ERR_LIB_SSL) {
    switch (ERR_GET_REASON(e)) {
      case SSL_R_TLSV1_ALERT_PROTOCOL_VERSION:
      case SSL_R_UNSUPPORTED_PROTOCOL:
        return "the host offers no TLS version this program accepts (1.2 or later)";
      case SSL_R_SSLV3_ALERT_HANDSHAKE_FAILURE:
      case SSL_R_NO_SHARED_CIPHER:
        return "the host refused the handshake (no cipher in common, or it wants a client "
               "certificate)";
      case SSL_R_WRONG_VERSION_NUMBER:
      case SSL_R_PACKET_LENGTH_TOO_LONG:
        return "the host's answer is not TLS";
      default:
        break;
    }
  }
  const char* reason = ERR_reason_error_string(e);
  return reason != nullptr ? reason : "error " + std::to_string(e);
}

// What the chain check found first, as the verify callback sees it.
struct FirstProblem {
  // X509_V_OK stands for nothing recorded yet: record_problem writes only while it is set, and
  // judge() turns it into Trusted.
  int error = X509_V_OK;
  int depth = 0;
  std::string issuer;
  std::string date;
};

// The slot under which each SSL object keeps the pointer to its engine's FirstProblem. It is
// shared by all engines and requested by the first start().
int g_problem_index = -1;

int record_problem(int ok, X509_STORE_CTX* store) {
  if (ok == 1) return 1;
  SSL* ssl =
      static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  auto* problem = static_cast<FirstProblem*>(SSL_get_ex_data(ssl, g_problem_index));
  // Later problems are dropped: if a chain fails first for its issuer and then for its dates, only
  // the issuer problem reaches the verdict.
  if (problem != nullptr && problem->error == X509_V_OK) {
    problem->error = X509_STORE_CTX_get_error(store);
    problem->depth = X509_STORE_CTX_get_error_depth(store);
    X509* cert = X509_STORE_CTX_get_current_cert(store);
    if (cert != nullptr) {
      problem->issuer = name_text(X509_get_issuer_name(cert));
      problem->date =
          time_text(problem->error == X509_V_ERR_CERT_NOT_YET_VALID ? X509_get0_notBefore(cert)
                                                                    : X509_get0_notAfter(cert));
    }
  }
  // The handshake goes on so that the certificate can be shown and, if the user wants, trusted;
  // the connection sends nothing until it has judged it.
  return 1;
}

// The SSL object holds the address of problem_, so an engine must stay where it was built; the
// deleted copy operations rule out moving too.
class OpenSslEngine final : public platform::TlsEngine {
 public:
  explicit OpenSslEngine(const platform::TlsClientSettings& settings) : settings_(settings) {}
  ~OpenSslEngine() override {
    if (ssl_ != nullptr) SSL_free(ssl_);  // frees the two memory BIOs with it
    if (ctx_ != nullptr) SSL_CTX_free(ctx_);
  }
  OpenSslEngine(const OpenSslEngine&) = delete;
  OpenSslEngine& operator=(const OpenSslEngine&) = delete;

  TlsProgress start(std::vector<std::uint8_t>& to_host) override {
    if (g_problem_index < 0) {
      g_problem_index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    }
    ctx_ = SSL_CTX_new(TLS_client_method());
    if (ctx_ == nullptr) return failed(last_error_text());
    SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
    // The system's certificates and those of the CA file go into the same store, so a chain may
    // end in either.
    SSL_CTX_set_default_verify_paths(ctx_);
    if (!settings_.ca_file.empty() &&
        SSL_CTX_load_verify_locations(ctx_, settings_.ca_file.c_str(), nullptr) != 1) {
      ERR_clear_error();
      return failed("the CA file " + settings_.ca_file + " cannot be read as PEM certificates");
    }
    SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, record_problem);
    ssl_ = SSL_new(ctx_);
    if (ssl_ == nullptr) return failed(last_error_text());
    SSL_set_ex_data(ssl_, g_problem_index, &problem_);
    in_ = BIO_new(BIO_s_mem());
    out_ = BIO_new(BIO_s_mem());
    // ssl_ owns both BIOs from here on; in_ and out_ stay as plain pointers for feed() and
    // drain().
    SSL_set_bio(ssl_, in_, out_);
    const std::string& host = settings_.host_name;
    // An address is checked against the certificate's IP entries and is not sent as a server name,
    // which may hold only a DNS name. Any other host is both sent and checked as a name.
    if (net::is_dotted_ipv4(host) || net::is_ipv6_literal(host)) {
      X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), host.c_str());
    } else {
      // The macro form of this call casts in the C way.
      SSL_ctrl(ssl_, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
               const_cast<char*>(host.c_str()));
      SSL_set1_host(ssl_, host.c_str());
    }
    SSL_set_connect_state(ssl_);
    return step(to_host, nullptr);
  }

  TlsProgress feed(std::span<const std::uint8_t> from_host, std::vector<std::uint8_t>& to_host,
                   std::vector<std::uint8_t>& plain) override {
    if (ssl_ == nullptr) return failed("the session is closed");
    if (!from_host.empty()) BIO_write(in_, from_host.data(), static_cast<int>(from_host.size()));
    return step(to_host, &plain);
  }

  bool encrypt(std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& to_host) override {
    if (ssl_ == nullptr || !established_) return false;
    std::size_t done = 0;
    while (done < plain.size()) {
      std::size_t n = 0;
      if (SSL_write_ex(ssl_, plain.data() + done, plain.size() - done, &n) != 1) {
        ERR_clear_error();
        return false;
      }
      done += n;
    }
    drain(to_host);
    return true;
  }

  void close(std::vector<std::uint8_t>& to_host) override {
    if (ssl_ == nullptr || !established_) return;
    // Called once, this only writes the closing alert; the host's own alert is not waited for.
    SSL_shutdown(ssl_);
    ERR_clear_error();
    drain(to_host);
  }

  platform::PeerCertificate peer() const override { return peer_; }
  std::string protocol() const override { return ssl_ != nullptr ? SSL_get_version(ssl_) : ""; }
  std::string cipher() const override { return ssl_ != nullptr ? SSL_get_cipher_name(ssl_) : ""; }
  std::string failure() const override { return failure_; }

 private:
  TlsProgress failed(std::string why) {
    failure_ = std::move(why);
    return TlsProgress::Failed;
  }

  // Straight into the caller's buffer: a round trip of small records should cost no copies and
  // no clearing of buffers it does not use.
  void drain(std::vector<std::uint8_t>& to_host) {
    // Appends behind what the caller already holds: with 5 bytes there and 300 pending, the buffer
    // grows to 305 and the read starts at 5. The unused end is trimmed after a short read.
    for (std::size_t n = BIO_ctrl_pending(out_); n > 0; n = BIO_ctrl_pending(out_)) {
      const std::size_t at = to_host.size();
      to_host.resize(at + n);
      const int got = BIO_read(out_, to_host.data() + at, static_cast<int>(n));
      to_host.resize(at + static_cast<std::size_t>(got > 0 ? got : 0));
      if (got <= 0) break;
    }
  }

  TlsProgress step(std::vector<std::uint8_t>& to_host, std::vector<std::uint8_t>* plain) {
    if (!established_) {
      const int r = SSL_do_handshake(ssl_);
      // Done before the result is looked at: a handshake that waits for the host may have a
      // message to send first, and a failed one may have an alert.
      drain(to_host);
      if (r != 1) {
        const int e = SSL_get_error(ssl_, r);
        if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return TlsProgress::Handshaking;
        return failed(last_error_text());
      }
      established_ = true;
      // Must run once only, as judge() appends to the fingerprint; established_ is never reset, so
      // later calls skip this block.
      judge();
    }
    // Only start() passes null. When the handshake ends inside feed(), reading goes on at once,
    // since the same bytes may already hold data.
    if (plain != nullptr) {
      scratch_.resize(kReadChunk);
      for (;;) {
        std::size_t n = 0;
        if (SSL_read_ex(ssl_, scratch_.data(), scratch_.size(), &n) == 1) {
          plain->insert(plain->end(), scratch_.begin(), scratch_.begin() + static_cast<long>(n));
          // Nothing left to decrypt: a read that can only fail is the dearest call of a round
          // trip.
          if (SSL_pending(ssl_) == 0 && BIO_ctrl_pending(in_) == 0) {
            drain(to_host);
            break;
          }
          // Bytes still in in_ may be just part of a record; the next read then asks for more, and
          // the part is kept until the next feed().
          continue;
        }
        // Has to come before ERR_clear_error, which empties the queue that SSL_get_error consults.
        const int e = SSL_get_error(ssl_, 0);
        drain(to_host);  // a key update may need an answer
        ERR_clear_error();
        // `plain` may already hold data decrypted in earlier rounds of this loop, so the caller
        // has to take it on Closed too.
        if (e == SSL_ERROR_ZERO_RETURN) return TlsProgress::Closed;
        if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) break;
        return failed("the host's data could not be decrypted");
      }
    }
    return TlsProgress::Established;
  }

  void judge() {
    // The call adds a reference, so the certificate has to be freed; the texts taken from it below
    // are copies and outlive it.
    X509* cert = SSL_get1_peer_certificate(ssl_);
    if (cert == nullptr) {
      peer_.verdict = CertificateVerdict::OtherProblem;
      peer_.detail = "the host sent no certificate";
      return;
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    X509_digest(cert, EVP_sha256(), digest.data(), &length);
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (unsigned int i = 0; i < length; ++i) {
      // High half first: byte 0xA7 gives A7, and the 32 bytes of SHA-256 give 64 digits without
      // separators.
      peer_.fingerprint += kHex[digest[i] >> 4];
      peer_.fingerprint += kHex[digest[i] & 15];
    }
    peer_.subject = name_text(X509_get_subject_name(cert));
    peer_.issuer = name_text(X509_get_issuer_name(cert));
    peer_.names = names_of(cert);
    X509_free(cert);
    switch (problem_.error) {
      case X509_V_OK:
        peer_.verdict = CertificateVerdict::Trusted;
        break;
      case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
      case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
      case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
      case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
      case X509_V_ERR_CERT_UNTRUSTED:
      case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        peer_.verdict = CertificateVerdict::UntrustedIssuer;
        // Replaces the issuer of the host's certificate by that of the certificate where the check
        // failed: if the signer R of an intermediate is not found, R is named.
        peer_.issuer = problem_.issuer;
        break;
      case X509_V_ERR_HOSTNAME_MISMATCH:
      case X509_V_ERR_IP_ADDRESS_MISMATCH:
        peer_.verdict = CertificateVerdict::NameMismatch;
        break;
      case X509_V_ERR_CERT_HAS_EXPIRED:
        peer_.verdict = CertificateVerdict::Expired;
        peer_.date = problem_.date;
        break;
      case X509_V_ERR_CERT_NOT_YET_VALID:
        peer_.verdict = CertificateVerdict::NotYetValid;
        peer_.date = problem_.date;
        break;
      default:
        peer_.verdict = CertificateVerdict::OtherProblem;
        peer_.detail = X509_verify_cert_error_string(problem_.error);
        if (problem_.depth > 0) peer_.detail += " (in the certificate of " + problem_.issuer + ")";
    }
  }

  static constexpr std::size_t kReadChunk = 16384;  // one TLS record's plain bytes
  platform::TlsClientSettings settings_;
  std::vector<std::uint8_t> scratch_;
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
  BIO* in_ = nullptr;
  BIO* out_ = nullptr;
  bool established_ = false;
  FirstProblem problem_;
  platform::PeerCertificate peer_;
  std::string failure_;
};

}  // namespace

// The settings are copied into the engine, and no handshake byte is made until its start().
std::unique_ptr<platform::TlsEngine> OpenSslProvider::client(
    const platform::TlsClientSettings& settings) {
  return std::make_unique<OpenSslEngine>(settings);
}

}  // namespace pelko::posix
