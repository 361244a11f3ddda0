// A TLS engine for tests that speaks a toy protocol a test can write by hand: the client hello is
// 16 43 ("C"), the server's finished 16 53 ("S"), a lone 15 is the close notification, and once
// established every byte travels XOR 5A, so a test sees at once whether a byte went out in the
// clear. The certificate it reports is the test's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/tls.h"

namespace pelko::net::testing {

inline constexpr std::uint8_t kFakeKey = 0x5A;
inline const std::vector<std::uint8_t> kClientHello = {0x16, 0x43};
inline const std::vector<std::uint8_t> kServerFinished = {0x16, 0x53};

inline std::vector<std::uint8_t> fake_encrypt(std::vector<std::uint8_t> bytes) {
  for (auto& b : bytes) b ^= kFakeKey;
  return bytes;
}

class FakeTlsEngine : public platform::TlsEngine {
 public:
  explicit FakeTlsEngine(platform::PeerCertificate peer) : peer_(std::move(peer)) {}
  platform::TlsProgress start(std::vector<std::uint8_t>& to_host) override {
    to_host.insert(to_host.end(), kClientHello.begin(), kClientHello.end());
    return platform::TlsProgress::Handshaking;
  }
  platform::TlsProgress feed(std::span<const std::uint8_t> from_host,
                             std::vector<std::uint8_t>& to_host,
                             std::vector<std::uint8_t>& plain) override {
    (void)to_host;
    std::size_t i = 0;
    if (!established_) {
      if (from_host.size() < 2 || from_host[0] != 0x16 || from_host[1] != 0x53) {
        failure_ = "unexpected message";
        return platform::TlsProgress::Failed;
      }
      established_ = true;
      i = 2;
    }
    for (; i < from_host.size(); ++i) {
      if (from_host[i] == 0x15 && i + 1 == from_host.size()) return platform::TlsProgress::Closed;
      plain.push_back(static_cast<std::uint8_t>(from_host[i] ^ kFakeKey));
    }
    return platform::TlsProgress::Established;
  }
  bool encrypt(std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& to_host) override {
    for (const auto b : plain) to_host.push_back(static_cast<std::uint8_t>(b ^ kFakeKey));
    return true;
  }
  void close(std::vector<std::uint8_t>& to_host) override { to_host.push_back(0x15); }
  platform::PeerCertificate peer() const override { return peer_; }
  std::string protocol() const override { return "TLSv1.3"; }
  std::string cipher() const override { return "TLS_AES_128_GCM_SHA256"; }
  std::string failure() const override { return failure_; }

 private:
  platform::PeerCertificate peer_;
  bool established_ = false;
  std::string failure_;
};

class FakeTlsProvider : public platform::TlsProvider {
 public:
  std::unique_ptr<platform::TlsEngine> client(const platform::TlsClientSettings& s) override {
    settings.push_back(s);
    return std::make_unique<FakeTlsEngine>(peer);
  }
  platform::PeerCertificate peer{platform::CertificateVerdict::Trusted,
                                 "host.example",
                                 "Test Root CA",
                                 "host.example",
                                 "",
                                 "",
                                 std::string(64, 'A')};
  std::vector<platform::TlsClientSettings> settings;
};

}  // namespace pelko::net::testing
