/*
 * Runs the client side of a TLS session on Windows' Schannel without touching a socket: the caller
 * passes in the bytes received and sends on whatever is appended to to_host. start must come first
 * and produces the opening message; feed then drives the handshake and, once it is done, decrypts,
 * while encrypt works only on an established session. Both directions share one security context,
 * and input that is not yet a whole message waits in in_. When the handshake ends, the certificate
 * is judged here instead of by Schannel. The verdict is only recorded for peer() and does not stop
 * the session, so the caller has to act on it.
 */
#include "win32/schannel_tls.h"

#define SECURITY_WIN32
#include <winsock2.h>
#include <windows.h>
#include <bcrypt.h>
#include <schannel.h>
#include <security.h>
#include <sspi.h>
#include <wincrypt.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "net/host_address.h"
#include "win32/win32_text.h"

namespace pelko::win32 {
namespace {

using platform::CertificateVerdict;
using platform::TlsProgress;

// Used for each call that drives the context. ISC_REQ_ALLOCATE_MEMORY lets Schannel allocate the
// outgoing tokens, which take_token must then free; manual validation leaves the certificate to
// judge.
constexpr DWORD kRequest = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT |
                           ISC_REQ_CONFIDENTIALITY | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM |
                           ISC_REQ_MANUAL_CRED_VALIDATION;

// The code is kept next to the system's text, as in "... (0x80090308)", and stands alone when the
// system has no text for it.
std::string status_text(SECURITY_STATUS status) {
  std::string text = system_error_text(static_cast<DWORD>(status));
  std::array<char, 16> code{};
  std::snprintf(code.data(), code.size(), "0x%08lX", static_cast<unsigned long>(status));
  return text.empty() ? std::string("Schannel error ") + code.data()
                      : text + " (" + code.data() + ")";
}

// With flags 0 this is the subject's name, with CERT_NAME_ISSUER_FLAG the issuer's. A name longer
// than the buffer is cut at 511 characters.
std::string cert_name(PCCERT_CONTEXT cert, DWORD flags) {
  std::array<wchar_t, 512> name{};
  CertGetNameStringW(cert, CERT_NAME_SIMPLE_DISPLAY_TYPE, flags, nullptr, name.data(),
                     static_cast<DWORD>(name.size()));
  return narrow(name.data(), CP_UTF8);
}

// Stays in UTC, as certificates state their validity, and drops the seconds.
std::string file_time_text(const FILETIME& time) {
  SYSTEMTIME st{};
  FileTimeToSystemTime(&time, &st);
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%04u-%02u-%02u %02u:%02u UTC", st.wYear, st.wMonth,
                st.wDay, st.wHour, st.wMinute);
  return text.data();
}

// The DNS names and IPv4 addresses the certificate is for; its common name when it has none.
std::string names_of(PCCERT_CONTEXT cert) {
  std::string out;
  const CERT_EXTENSION* ext = CertFindExtension(
      szOID_SUBJECT_ALT_NAME2, cert->pCertInfo->cExtension, cert->pCertInfo->rgExtension);
  CERT_ALT_NAME_INFO* info = nullptr;
  DWORD size = 0;
  // CRYPT_DECODE_ALLOC_FLAG makes the call allocate info itself, which is why LocalFree follows.
  // If decoding fails, out stays empty and the common name is used.
  if (ext != nullptr &&
      CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, ext->Value.pbData,
                          ext->Value.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &info, &size)) {
    for (DWORD i = 0; i < info->cAltEntry; ++i) {
      const CERT_ALT_NAME_ENTRY& e = info->rgAltEntry[i];
      std::string one;
      // Other kinds of entry, IPv6 addresses with their 16 bytes among them, leave one empty and
      // are skipped. A certificate with nothing but such entries is therefore shown by its common
      // name.
      if (e.dwAltNameChoice == CERT_ALT_NAME_DNS_NAME) {
        one = narrow(e.pwszDNSName, CP_UTF8);
      } else if (e.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS && e.IPAddress.cbData == 4) {
        const BYTE* b = e.IPAddress.pbData;
        one = std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
              std::to_string(b[3]);
      }
      if (!one.empty()) out += (out.empty() ? "" : ", ") + one;
    }
    LocalFree(info);
  }
  return out.empty() ? cert_name(cert, 0) : out;
}

// Gives 64 capital hex digits without separators, or an empty string when any step of the hashing
// fails.
std::string sha256_hex(const BYTE* data, DWORD size) {
  BCRYPT_ALG_HANDLE alg = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  std::array<UCHAR, 32> digest{};
  std::string out;
  if (BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) return out;
  if (BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, 0) == 0 &&
      BCryptHashData(hash, const_cast<PUCHAR>(data), size, 0) == 0 &&
      BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0) == 0) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const UCHAR b : digest) {
      // High half first: the byte 0xAF becomes "A" and then "F".
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  // The hash object belongs to the provider, so it goes before the provider is closed.
  if (hash != nullptr) BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(alg, 0);
  return out;
}

// The certificates of a PEM file in a memory store; nullptr when none can be read.
HCERTSTORE load_pem_store(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "the CA file " + path + " cannot be read";
    return nullptr;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  // From here the store must either be closed or be returned, in which case the caller owns it;
  // the engine closes it in its destructor.
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
  int added = 0;
  constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
  constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
  for (std::size_t at = text.find(kBegin); at != std::string::npos;
       at = text.find(kBegin, at + 1)) {
    const std::size_t end = text.find(kEnd, at);
    // A last block without its end line is ignored; the certificates read before it still count.
    if (end == std::string::npos) break;
    const std::string block = text.substr(at, end + kEnd.size() - at);
    DWORD size = 0;
    // Asked without a buffer, the call only reports the size needed; the second call decodes. A
    // block that is not valid base64 is passed over and does not spoil the rest of the file.
    if (!CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()),
                              CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
      continue;
    }
    std::vector<BYTE> der(size);
    // A certificate that appears twice is stored once, but the second one still counts as added,
    // since CERT_STORE_ADD_USE_EXISTING treats it as a success.
    if (CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()),
                             CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr) &&
        CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size,
                                         CERT_STORE_ADD_USE_EXISTING, nullptr)) {
      ++added;
    }
  }
  // An empty store would later look like a CA file that vouches for nobody, so it is reported now
  // as an error in the setting.
  if (added == 0) {
    CertCloseStore(store, 0);
    error = "the CA file " + path + " holds no PEM certificate";
    return nullptr;
  }
  return store;
}

// Looks for exactly this certificate, not for one with the same name. A null store, meaning that
// no CA file is set, has none.
bool store_has(HCERTSTORE store, PCCERT_CONTEXT cert) {
  if (store == nullptr) return false;
  PCCERT_CONTEXT found =
      CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, cert, nullptr);
  if (found == nullptr) return false;
  // The search returns a reference of its own, which has to be given back even though only its
  // existence matters.
  CertFreeCertificateContext(found);
  return true;
}

// Owns a credentials handle, a context and possibly a certificate store, so it cannot be copied:
// two copies would free the same handles.
class SchannelEngine final : public platform::TlsEngine {
 public:
  explicit SchannelEngine(const platform::TlsClientSettings& settings)
      : settings_(settings), target_(widen(settings.host_name, CP_UTF8)) {}
  // The two flags tell which handles exist, so an engine whose start failed halfway frees only
  // what it obtained. The context goes before the credentials it was made from.
  ~SchannelEngine() override {
    if (have_context_) DeleteSecurityContext(&context_);
    if (have_credentials_) FreeCredentialsHandle(&credentials_);
    if (ca_store_ != nullptr) CertCloseStore(ca_store_, 0);
  }
  SchannelEngine(const SchannelEngine&) = delete;
  SchannelEngine& operator=(const SchannelEngine&) = delete;

  TlsProgress start(std::vector<std::uint8_t>& to_host) override {
    // Read before anything is sent, so that a wrong path ends the attempt without contacting the
    // host. judge needs the store later.
    if (!settings_.ca_file.empty()) {
      std::string error;
      ca_store_ = load_pem_store(settings_.ca_file, error);
      if (ca_store_ == nullptr) return failed(error);
    }
    SCHANNEL_CRED cred{};
    cred.dwVersion = SCHANNEL_CRED_VERSION;
    // The certificate is judged here after the handshake, so that the user can be shown it.
    cred.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
    TimeStamp expiry{};
    const SECURITY_STATUS s =
        AcquireCredentialsHandleW(nullptr, const_cast<wchar_t*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND,
                                  nullptr, &cred, nullptr, nullptr, &credentials_, &expiry);
    if (s != SEC_E_OK) return failed("Schannel is not available: " + status_text(s));
    have_credentials_ = true;
    // The first round has no input; its output is the opening message for the host.
    return handshake(to_host, true);
  }

  // Bytes arrive in pieces that need not match TLS messages, so they are collected in in_ and
  // taken out as whole messages are completed.
  TlsProgress feed(std::span<const std::uint8_t> from_host, std::vector<std::uint8_t>& to_host,
                   std::vector<std::uint8_t>& plain) override {
    in_.insert(in_.end(), from_host.begin(), from_host.end());
    if (!established_) {
      const TlsProgress p = handshake(to_host, false);
      if (p != TlsProgress::Established) return p;
    }
    // Also reached in the call that finishes the handshake, as the same bytes may already carry
    // the host's first data; no further feed might come to fetch it.
    return decrypt(to_host, plain);
  }

  // Cuts the data into messages of at most cbMaximumMessage bytes: with a limit of 16384, 40000
  // bytes go out as 16384, 16384 and 7232. Empty input succeeds and adds nothing. After a failure,
  // to_host may already hold the earlier messages.
  bool encrypt(std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& to_host) override {
    // Without the stream sizes no message can be framed.
    if (!established_ || sizes_.cbMaximumMessage == 0) return false;
    std::size_t done = 0;
    while (done < plain.size()) {
      const std::size_t n = std::min<std::size_t>(plain.size() - done, sizes_.cbMaximumMessage);
      // Header, data and trailer lie one after another in one buffer, and EncryptMessage encrypts
      // the data in place, so the result can be sent as one run of bytes.
      std::vector<std::uint8_t> message(sizes_.cbHeader + n + sizes_.cbTrailer);
      std::copy_n(plain.begin() + static_cast<std::ptrdiff_t>(done), n,
                  message.begin() + sizes_.cbHeader);
      std::array<SecBuffer, 4> b{};
      b[0] = {sizes_.cbHeader, SECBUFFER_STREAM_HEADER, message.data()};
      b[1] = {static_cast<ULONG>(n), SECBUFFER_DATA, message.data() + sizes_.cbHeader};
      b[2] = {sizes_.cbTrailer, SECBUFFER_STREAM_TRAILER, message.data() + sizes_.cbHeader + n};
      b[3] = {0, SECBUFFER_EMPTY, nullptr};
      SecBufferDesc desc{SECBUFFER_VERSION, 4, b.data()};
      if (EncryptMessage(&context_, 0, &desc, 0) != SEC_E_OK) return false;
      // The trailer may come out shorter than the room reserved for it, so the sizes the call
      // returned decide how much is sent.
      const std::size_t total = b[0].cbBuffer + b[1].cbBuffer + b[2].cbBuffer;
      to_host.insert(to_host.end(), message.begin(),
                     message.begin() + static_cast<std::ptrdiff_t>(total));
      done += n;
    }
    return true;
  }

  // Only prepares the closing message; the caller still has to send it. Before the handshake is
  // done, or after an earlier successful close, it does nothing.
  void close(std::vector<std::uint8_t>& to_host) override {
    if (!established_) return;
    DWORD type = SCHANNEL_SHUTDOWN;
    SecBuffer token{sizeof type, SECBUFFER_TOKEN, &type};
    SecBufferDesc token_desc{SECBUFFER_VERSION, 1, &token};
    // The control token just marks the context as closing. The message for the host comes from the
    // InitializeSecurityContextW call after it.
    if (ApplyControlToken(&context_, &token_desc) != SEC_E_OK) return;
    SecBuffer out{0, SECBUFFER_TOKEN, nullptr};
    SecBufferDesc out_desc{SECBUFFER_VERSION, 1, &out};
    DWORD attributes = 0;
    TimeStamp expiry{};
    InitializeSecurityContextW(&credentials_, &context_, target_.data(), kRequest, 0, 0, nullptr, 0,
                               nullptr, &out_desc, &attributes, &expiry);
    take_token(out, to_host);
    established_ = false;
  }

  platform::PeerCertificate peer() const override { return peer_; }
  std::string protocol() const override { return protocol_; }
  std::string cipher() const override { return cipher_; }
  std::string failure() const override { return failure_; }

 private:
  TlsProgress failed(std::string why) {
    failure_ = std::move(why);
    return TlsProgress::Failed;
  }

  // Copies the token before freeing it, and clears the pointer so that it cannot be freed twice. A
  // call that produced no output leaves the pointer null, and nothing is added.
  static void take_token(SecBuffer& token, std::vector<std::uint8_t>& to_host) {
    if (token.pvBuffer == nullptr) return;
    const auto* p = static_cast<const std::uint8_t*>(token.pvBuffer);
    to_host.insert(to_host.end(), p, p + token.cbBuffer);
    FreeContextBuffer(token.pvBuffer);
    token.pvBuffer = nullptr;
  }

  // Loops because one delivery can hold several handshake messages. It leaves when the input is
  // used up, when a message is incomplete, on failure or when the session stands.
  TlsProgress handshake(std::vector<std::uint8_t>& to_host, bool first) {
    for (;;) {
      if (!first && in_.empty()) return TlsProgress::Handshaking;
      std::array<SecBuffer, 2> in{};
      in[0] = {static_cast<ULONG>(in_.size()), SECBUFFER_TOKEN, in_.data()};
      // Left empty for Schannel, which marks it SECBUFFER_EXTRA when bytes remain after the
      // message it used.
      in[1] = {0, SECBUFFER_EMPTY, nullptr};
      SecBufferDesc in_desc{SECBUFFER_VERSION, 2, in.data()};
      SecBuffer out{0, SECBUFFER_TOKEN, nullptr};
      SecBufferDesc out_desc{SECBUFFER_VERSION, 1, &out};
      DWORD attributes = 0;
      TimeStamp expiry{};
      // The first call passes no context and receives a new one; the later calls pass that one
      // back together with the host's bytes.
      const SECURITY_STATUS s =
          InitializeSecurityContextW(&credentials_, first ? nullptr : &context_, target_.data(),
                                     kRequest, 0, 0, first ? nullptr : &in_desc, 0,
                                     first ? &context_ : nullptr, &out_desc, &attributes, &expiry);
      if (first) have_context_ = s == SEC_I_CONTINUE_NEEDED || s == SEC_E_OK;
      // Done before the status is looked at, so that output is passed on and freed on every path,
      // failures included.
      take_token(out, to_host);
      // in_ stays as it is; the next feed appends the missing bytes and the whole message is
      // offered again.
      if (s == SEC_E_INCOMPLETE_MESSAGE) return TlsProgress::Handshaking;
      if (s != SEC_E_OK && s != SEC_I_CONTINUE_NEEDED && s != SEC_I_INCOMPLETE_CREDENTIALS) {
        return failed(status_text(s));
      }
      if (!first) {
        // What the call did not use is the start of the next message.
        if (in[1].BufferType == SECBUFFER_EXTRA && in[1].cbBuffer > 0) {
          // The unused bytes are the last ones: with 500 bytes in in_ and 120 reported as extra,
          // the first 380 are removed.
          in_.erase(in_.begin(), in_.end() - static_cast<std::ptrdiff_t>(in[1].cbBuffer));
        } else {
          in_.clear();
        }
      }
      first = false;
      if (s == SEC_E_OK) {
        established_ = true;
        // encrypt needs these sizes. If the query fails they stay zero, and encrypt refuses to
        // work.
        QueryContextAttributesW(&context_, SECPKG_ATTR_STREAM_SIZES, &sizes_);
        describe();
        judge();
        return TlsProgress::Established;
      }
    }
  }

  // Takes one message per round and appends its contents to plain. Established means that the
  // session goes on, even when no data came out.
  TlsProgress decrypt(std::vector<std::uint8_t>& to_host, std::vector<std::uint8_t>& plain) {
    while (!in_.empty()) {
      std::array<SecBuffer, 4> b{};
      b[0] = {static_cast<ULONG>(in_.size()), SECBUFFER_DATA, in_.data()};
      SecBufferDesc desc{SECBUFFER_VERSION, 4, b.data()};
      const SECURITY_STATUS s = DecryptMessage(&context_, &desc, 0, nullptr);
      // The start of a message stays in in_ until feed brings the rest.
      if (s == SEC_E_INCOMPLETE_MESSAGE) break;
      // The host has ended the session in the regular way, which is told apart from a failure.
      if (s == SEC_I_CONTEXT_EXPIRED) return TlsProgress::Closed;
      if (s != SEC_E_OK && s != SEC_I_RENEGOTIATE) return failed(status_text(s));
      // Decryption happens in place and the buffers found below point into in_, so the remainder
      // is copied out before in_ is replaced. Without a remainder in_ becomes empty and the loop
      // ends.
      std::vector<std::uint8_t> extra;
      for (const SecBuffer& x : b) {
        if (x.BufferType == SECBUFFER_DATA && x.pvBuffer != nullptr) {
          const auto* p = static_cast<const std::uint8_t*>(x.pvBuffer);
          plain.insert(plain.end(), p, p + x.cbBuffer);
        } else if (x.BufferType == SECBUFFER_EXTRA && x.pvBuffer != nullptr) {
          const auto* p = static_cast<const std::uint8_t*>(x.pvBuffer);
          extra.assign(p, p + x.cbBuffer);
        }
      }
      in_ = std::move(extra);
      if (s == SEC_I_RENEGOTIATE) {
        // A post-handshake message (a TLS 1.3 ticket or key update) for the context.
        established_ = false;
        const TlsProgress p = handshake(to_host, false);
        // handshake answers Handshaking when it has used up its input, which is no reason to stop
        // here; only a failure is passed on.
        if (p == TlsProgress::Failed) return p;
        established_ = true;
      }
    }
    return TlsProgress::Established;
  }

  void describe() {
    // Gives a plain description such as "AES-256 (256 bits)", which stands only if the suite name
    // cannot be had below.
    SecPkgContext_ConnectionInfo info{};
    if (QueryContextAttributesW(&context_, SECPKG_ATTR_CONNECTION_INFO, &info) == SEC_E_OK) {
      switch (info.dwProtocol) {
        case SP_PROT_TLS1_3_CLIENT:
          protocol_ = "TLSv1.3";
          break;
        case SP_PROT_TLS1_2_CLIENT:
          protocol_ = "TLSv1.2";
          break;
        case SP_PROT_TLS1_1_CLIENT:
          protocol_ = "TLSv1.1";
          break;
        case SP_PROT_TLS1_0_CLIENT:
          protocol_ = "TLSv1";
          break;
        default:
          protocol_ = "TLS";
      }
      switch (info.aiCipher) {
        case CALG_AES_128:
          cipher_ = "AES-128";
          break;
        case CALG_AES_256:
          cipher_ = "AES-256";
          break;
        default:
          cipher_ = "cipher " + std::to_string(info.aiCipher);
      }
      cipher_ += " (" + std::to_string(info.dwCipherStrength) + " bits)";
    }
    SecPkgContext_CipherInfo suite{};
    suite.dwVersion = SECPKGCONTEXT_CIPHERINFO_V1;
    if (QueryContextAttributesW(&context_, SECPKG_ATTR_CIPHER_INFO, &suite) == SEC_E_OK &&
        suite.szCipherSuite[0] != 0) {
      cipher_ = narrow(suite.szCipherSuite, CP_UTF8);
      // Some implementations name a part they do not know "<unknown>" (Wine the hash of GCM
      // suites); the rest still says what the session uses.
      constexpr std::string_view kUnknown = "_<unknown>";
      // Everything from the marker on is dropped, so a name ending in "_GCM_<unknown>" ends in
      // "_GCM".
      if (const auto at = cipher_.find(kUnknown); at != std::string::npos) cipher_.erase(at);
    }
    if (protocol_.empty()) protocol_ = "TLS";
  }

  // Fills peer_ from the host's certificate. It returns nothing: handshake reports Established
  // whatever the verdict is.
  void judge() {
    PCCERT_CONTEXT cert = nullptr;
    if (QueryContextAttributesW(&context_, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &cert) != SEC_E_OK ||
        cert == nullptr) {
      peer_.verdict = CertificateVerdict::OtherProblem;
      peer_.detail = "the host sent no certificate";
      return;
    }
    // Fingerprint and names are taken before any check, so they can be shown for a certificate
    // that is then refused.
    peer_.fingerprint = sha256_hex(cert->pbCertEncoded, cert->cbCertEncoded);
    peer_.subject = cert_name(cert, 0);
    peer_.issuer = cert_name(cert, CERT_NAME_ISSUER_FLAG);
    peer_.names = names_of(cert);

    // The intermediates the host sent and the user's CA file help build the chain.
    HCERTSTORE extra = CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr);
    if (cert->hCertStore != nullptr) CertAddStoreToCollection(extra, cert->hCertStore, 0, 0);
    if (ca_store_ != nullptr) CertAddStoreToCollection(extra, ca_store_, 0, 0);
    // Asks for a chain that allows server authentication; a certificate meant for something else
    // gets CERT_TRUST_IS_NOT_VALID_FOR_USAGE, which chain_verdict reports.
    LPSTR usage[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH)};
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof para;
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = usage;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    if (!CertGetCertificateChain(nullptr, cert, nullptr, extra, &para, 0, nullptr, &chain)) {
      peer_.verdict = CertificateVerdict::OtherProblem;
      peer_.detail = "its chain cannot be built: " + system_error_text(GetLastError());
      CertCloseStore(extra, 0);
      CertFreeCertificateContext(cert);
      return;
    }
    peer_.verdict = chain_verdict(chain);
    // The name is compared only once the chain has passed, as there is room for one verdict: a
    // certificate that is both expired and for another host is reported as expired.
    if (peer_.verdict == CertificateVerdict::Trusted) peer_.verdict = name_verdict(chain);
    CertFreeCertificateChain(chain);
    CertCloseStore(extra, 0);
    CertFreeCertificateContext(cert);
  }

  // Turns the chain's error bits into one verdict. The order of the tests decides which is told
  // when several apply: dates first, then the issuer, then the rest.
  CertificateVerdict chain_verdict(PCCERT_CHAIN_CONTEXT chain) {
    if (chain->cChain == 0 || chain->rgpChain[0]->cElement == 0) {
      peer_.detail = "its chain is empty";
      return CertificateVerdict::OtherProblem;
    }
    const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
    // Element 0 is the host's certificate and the last one is where the chain ends: the root, or
    // the highest certificate that could be found.
    const CERT_CHAIN_ELEMENT* top = simple->rgpElement[simple->cElement - 1];
    DWORD errors = chain->TrustStatus.dwErrorStatus;
    // A root from the user's CA file is as trusted as one from the system's store.
    if ((errors & CERT_TRUST_IS_UNTRUSTED_ROOT) != 0 && store_has(ca_store_, top->pCertContext)) {
      // Clears this one bit and no other. A chain that stops below a root carries
      // CERT_TRUST_IS_PARTIAL_CHAIN instead, so an intermediate in the CA file does not make it
      // trusted.
      errors &= ~static_cast<DWORD>(CERT_TRUST_IS_UNTRUSTED_ROOT);
    }
    // Revocation cannot be looked up for a private CA; an unknown status is not a failure.
    errors &= ~static_cast<DWORD>(CERT_TRUST_REVOCATION_STATUS_UNKNOWN |
                                  CERT_TRUST_IS_OFFLINE_REVOCATION);
    if (errors == CERT_TRUST_NO_ERROR) return CertificateVerdict::Trusted;
    if ((errors & CERT_TRUST_IS_NOT_TIME_VALID) != 0) {
      FILETIME now{};
      GetSystemTimeAsFileTime(&now);
      // Starts at the host's certificate and takes the first one with a date problem, so the date
      // shown may be that of an intermediate or a root.
      for (DWORD i = 0; i < simple->cElement; ++i) {
        const CERT_CHAIN_ELEMENT* e = simple->rgpElement[i];
        if ((e->TrustStatus.dwErrorStatus & CERT_TRUST_IS_NOT_TIME_VALID) == 0) continue;
        const CERT_INFO* info = e->pCertContext->pCertInfo;
        if (CompareFileTime(&now, &info->NotBefore) < 0) {
          peer_.date = file_time_text(info->NotBefore);
          return CertificateVerdict::NotYetValid;
        }
        peer_.date = file_time_text(info->NotAfter);
        return CertificateVerdict::Expired;
      }
      // Reached when no single certificate carries the bit although the chain does; the host's own
      // end date is shown then.
      peer_.date = file_time_text(simple->rgpElement[0]->pCertContext->pCertInfo->NotAfter);
      return CertificateVerdict::Expired;
    }
    if ((errors & (CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN)) != 0) {
      // Replaces the direct issuer set by judge with the issuer at the top of the chain, the one
      // that is unknown or not trusted.
      peer_.issuer = cert_name(top->pCertContext, CERT_NAME_ISSUER_FLAG);
      return CertificateVerdict::UntrustedIssuer;
    }
    if ((errors & CERT_TRUST_IS_REVOKED) != 0) {
      peer_.detail = "it has been revoked";
    } else if ((errors & CERT_TRUST_IS_NOT_VALID_FOR_USAGE) != 0) {
      peer_.detail = "it is not meant for a server";
    } else if ((errors & CERT_TRUST_IS_NOT_SIGNATURE_VALID) != 0) {
      peer_.detail = "its signature is not valid";
    } else {
      std::array<char, 16> code{};
      std::snprintf(code.data(), code.size(), "0x%08lX", static_cast<unsigned long>(errors));
      peer_.detail = std::string("its chain has the problems ") + code.data();
    }
    return CertificateVerdict::OtherProblem;
  }

  // The host name, checked by the system's SSL policy with every other check left out (the
  // chain was judged above, with the user's CA file).
  CertificateVerdict name_verdict(PCCERT_CHAIN_CONTEXT chain) {
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    // The SECURITY_FLAG_IGNORE_* values of the Internet headers, which this file does not need.
    constexpr DWORD kIgnoreRevocation = 0x80, kIgnoreUnknownCa = 0x100, kIgnoreWrongUsage = 0x200,
                    kIgnoreDateInvalid = 0x2000;
    // The bits add up to 0x2380. The name check has no bit here and so stays in force.
    ssl.fdwChecks = kIgnoreUnknownCa | kIgnoreDateInvalid | kIgnoreRevocation | kIgnoreWrongUsage;
    ssl.pwszServerName = target_.data();
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.dwFlags = CERT_CHAIN_POLICY_ALLOW_UNKNOWN_CA_FLAG;
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    // The return value only says whether the check could be run; its outcome is in status.dwError.
    if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status)) {
      peer_.detail = "its host name cannot be checked";
      return CertificateVerdict::OtherProblem;
    }
    if (status.dwError == static_cast<DWORD>(CERT_E_CN_NO_MATCH)) {
      return CertificateVerdict::NameMismatch;
    }
    // An untrusted root or an expired date may still be reported here, but chain_verdict has
    // already decided on both, so they do not count again.
    if (status.dwError != 0 && status.dwError != static_cast<DWORD>(CERT_E_UNTRUSTEDROOT) &&
        status.dwError != static_cast<DWORD>(CERT_E_EXPIRED)) {
      peer_.detail = system_error_text(status.dwError);
      return CertificateVerdict::OtherProblem;
    }
    return CertificateVerdict::Trusted;
  }

  platform::TlsClientSettings settings_;
  // The host name in the wide form the system calls take. It goes into the handshake and is also
  // what the certificate's names are compared with.
  std::wstring target_;
  CredHandle credentials_{};
  CtxtHandle context_{};
  bool have_credentials_ = false;
  bool have_context_ = false;
  bool established_ = false;
  SecPkgContext_StreamSizes sizes_{};
  HCERTSTORE ca_store_ = nullptr;
  // Bytes from the host not yet used: part of a message, or several messages waiting for their
  // turn.
  std::vector<std::uint8_t> in_;
  platform::PeerCertificate peer_;
  std::string protocol_;
  std::string cipher_;
  std::string failure_;
};

}  // namespace

// Makes no Schannel call yet. A missing CA file or unavailable credentials show up in start, as
// Failed with the reason in failure().
std::unique_ptr<platform::TlsEngine> SchannelProvider::client(
    const platform::TlsClientSettings& settings) {
  return std::make_unique<SchannelEngine>(settings);
}

}  // namespace pelko::win32
