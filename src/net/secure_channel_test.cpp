/*
 * Drives a connection through TLS, either from the first byte for a host written with "L:" or
 * after telnet's START_TLS, with a toy engine in place of a real one. Bytes queued on the fake
 * socket pass through readable() into the engine, the decrypted telnet reaches the usual
 * negotiation, and the replies land encrypted in the socket's record of what was sent. Tests clear
 * that record between steps and mostly compare it whole, so a stray byte in the clear fails them.
 * The order is connect, server finished, then encrypted telnet. The last test checks fingerprint
 * texts without a connection.
 */
#include "net/secure_channel.h"

#include <gtest/gtest.h>

#include "net/testing/connection_fixture.h"
#include "net/testing/fake_tls.h"

namespace pelko::net::testing {
namespace {

using platform::CertificateVerdict;
using platform::MessageAnswer;
using platform::MessageButtons;

constexpr std::uint8_t kStartTls = 46;
const ByteVector kDoStartTls = {0xFF, 0xFD, kStartTls};
// IAC SB START_TLS FOLLOWS IAC SE. Both sides send these same six bytes, so the constant serves as
// host input and as expected reply.
const ByteVector kFollows = {0xFF, 0xFA, kStartTls, 0x01, 0xFF, 0xF0};
const ByteVector kDoTerminalType = {0xFF, 0xFD, 0x18};
const ByteVector kWillTerminalType = {0xFF, 0xFB, 0x18};

class TrustingHooks : public RecordingHooks {
 public:
  bool trust_certificate(std::string_view fingerprint) override {
    // Makes an own string from the view, so tests can compare it after the call has returned.
    trusted.emplace_back(fingerprint);
    return keeps;
  }
  bool keeps = true;
  std::vector<std::string> trusted;
};

class SecureConnectionTest : public ConnectionTest {
 protected:
  SecureConnectionTest() { secure.set_tls_provider(&tls); }
  void connect_secure(const std::string& host) {
    secure.options.host = host;
    secure.connect_session(ConnectReason::Interactive);
    secure.connect_completed(0);
  }
  void feed_secure(const ByteVector& bytes) {
    socket.inbound.push_back(bytes);
    secure.readable();
  }
  // The engine provider and the hooks are declared before the connection that is given their
  // addresses, so they are destroyed after it.
  FakeTlsProvider tls;
  TrustingHooks trusting;
  // Shares screen, socket, clock and trace with the fixture's own connection, but has its own
  // hooks. What either connection sends ends up in the same wire record.
  Connection secure{s, d, socket, clock, trace, trusting};
};

TEST_F(SecureConnectionTest, ImplicitTlsCarriesTheSameTelnetBytesEncrypted) {
  ASSERT_TRUE(trace.start());
  connect_secure("L:10.0.0.1");
  ASSERT_EQ(socket.opened.size(), 1u);
  // The host text names no port, so 992 is the default that "L:" brings; the prefix itself must
  // not reach the TLS host name.
  EXPECT_EQ(socket.opened[0].port, 992);
  ASSERT_EQ(tls.settings.size(), 1u);
  EXPECT_EQ(tls.settings[0].host_name, "10.0.0.1");
  // Only the client hello: nothing of the session before the certificate is accepted.
  EXPECT_EQ(socket.wire, kClientHello);
  EXPECT_EQ(secure.channel_state(), ChannelState::Handshaking);

  feed_secure(kServerFinished);
  EXPECT_EQ(secure.security().text(), "TLSv1.3 TLS_AES_128_GCM_SHA256");
  EXPECT_TRUE(ui.messages.empty());
  socket.wire.clear();
  // XOR 5A turns FF FD 18 into A5 A7 42. Input for this helper must not end in 4F: that becomes
  // 15, which the fake engine takes as the close notification when it is the last byte of a chunk.
  feed_secure(fake_encrypt(kDoTerminalType));
  EXPECT_EQ(s.status(), screen::Status::Connected);
  EXPECT_EQ(socket.wire, fake_encrypt(kWillTerminalType));

  // The trace holds the telnet bytes as a plain session's would, and the session's protocol.
  EXPECT_EQ(traced(TraceType::Raw), std::vector<ByteVector>{kDoTerminalType});
  EXPECT_EQ(traced(TraceType::Sent), std::vector<ByteVector>{kWillTerminalType});
  const auto texts = traced(TraceType::Text);
  ASSERT_EQ(texts.size(), 1u);
  const std::string text(texts[0].begin(), texts[0].end());
  // rfind from position 0 is a prefix test, so the rest of the certificate description may change
  // freely.
  EXPECT_EQ(text.rfind("TLS TLSv1.3 TLS_AES_128_GCM_SHA256, certificate \"host.example\"", 0), 0u)
      << text;

  // A user's disconnect sends the close notification; the session is plain again.
  secure.release();
  EXPECT_EQ(socket.wire.back(), 0x15);
  EXPECT_TRUE(secure.security().empty());
}

TEST_F(SecureConnectionTest, CertificateRefusalsSayWhyAndSendNothing) {
  struct Case {
    CertificateVerdict verdict;
    const char* expected;
  };
  const Case cases[] = {
      {CertificateVerdict::UntrustedIssuer,
       "The certificate of host.example is not trusted: its issuer \"Test Root CA\" is not a "
       "trusted certificate authority."},
      {CertificateVerdict::NameMismatch,
       "The certificate presented is for \"other.example\", not for \"host.example\"."},
      {CertificateVerdict::Expired,
       "The certificate of host.example expired on 2020-01-01 00:00 UTC."},
      {CertificateVerdict::NotYetValid,
       "The certificate of host.example is not valid before 2020-01-01 00:00 UTC."},
      {CertificateVerdict::OtherProblem,
       "The certificate of host.example cannot be accepted: revoked."},
  };
  for (const auto& k : cases) {
    ui.messages.clear();
    socket.wire.clear();
    // The provider copies the peer into each engine it creates, so the certificate has to be set
    // up before connecting; a later change would not reach the running handshake.
    tls.peer.verdict = k.verdict;
    tls.peer.names = k.verdict == CertificateVerdict::NameMismatch ? "other.example" : "";
    tls.peer.date = "2020-01-01 00:00 UTC";
    tls.peer.detail = "revoked";
    ui.answer = MessageAnswer::No;
    connect_secure("L:host.example:2992");
    // A host given by name needs a lookup first, so the connect notification is repeated here
    // after the address is known. The numeric hosts in the other tests skip this step.
    secure.lookup_finished(0, "192.0.2.7");
    secure.connect_completed(0);
    feed_secure(kServerFinished);
    ASSERT_EQ(ui.messages.size(), 1u);
    const auto& m = ui.messages[0];
    EXPECT_EQ(m.caption, "Pelko Secure Connection Error");
    EXPECT_EQ(m.buttons, MessageButtons::YesNo);
    EXPECT_NE(m.text.find(k.expected), std::string::npos) << m.text;
    EXPECT_NE(m.text.find("AA:AA:AA"), std::string::npos) << m.text;
    // Neither telnet bytes nor a close notification may follow the hello once the user has
    // answered No.
    EXPECT_EQ(socket.wire, kClientHello);
    EXPECT_EQ(s.status(), screen::Status::NotConnected);
    EXPECT_FALSE(secure.connected());
    EXPECT_TRUE(trusting.trusted.empty());
  }
}

TEST_F(SecureConnectionTest, TrustingTheCertificateKeepsItAndConnects) {
  tls.peer.verdict = CertificateVerdict::UntrustedIssuer;
  tls.peer.fingerprint = std::string(64, 'B');
  ui.answer = MessageAnswer::Yes;
  trusting.session_file = true;
  connect_secure("L:10.0.0.1");
  feed_secure(kServerFinished);
  ASSERT_EQ(trusting.trusted, std::vector<std::string>{std::string(64, 'B')});
  // The reconnect is under way; this time the certificate is the user's choice.
  ASSERT_EQ(socket.opened.size(), 2u);
  // The Yes answer has already opened the second socket, so the test only reports it connected and
  // does not start a session itself.
  secure.connect_completed(0);
  ui.messages.clear();
  feed_secure(kServerFinished);
  // The provider still reports an untrusted issuer, so silence here shows that the kept
  // fingerprint overrides the verdict.
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(secure.channel_state(), ChannelState::Secure);
  EXPECT_EQ(secure.options.trusted_certificates.size(), 1u);
}

TEST_F(SecureConnectionTest, PlainTelnetOnTheTlsPortAndHandshakeFailures) {
  struct Case {
    ByteVector from_host;
    bool close_instead;
    const char* reason;
  };
  // The fake engine would say "unexpected message" for the first row too, so the telnet wording
  // has to come from the connection noticing the leading FF. The second row passes on the engine's
  // own text.
  const Case cases[] = {
      {{0xFF, 0xFD, 0x28}, false, "the host answers in plain telnet, not in TLS"},
      {{0x15, 0x02}, false, "unexpected message"},
      {{}, true, "the host closed the connection during the handshake"},
  };
  // Switched on so that an unwanted reconnect would show up as an extra opened socket in the count
  // below.
  secure.options.auto_reconnect = true;
  for (const auto& k : cases) {
    ui.messages.clear();
    socket.wire.clear();
    const auto opened = socket.opened.size();
    connect_secure("L:10.0.0.1");
    if (k.close_instead) {
      secure.closed(0);
    } else {
      feed_secure(k.from_host);
    }
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].buttons, MessageButtons::Ok);
    EXPECT_NE(ui.messages[0].text.find("The secure connection to 10.0.0.1 port 992 failed: " +
                                       std::string(k.reason)),
              std::string::npos)
        << ui.messages[0].text;
    EXPECT_EQ(socket.wire, kClientHello);
    EXPECT_EQ(s.status(), screen::Status::NotConnected);
    // No automatic reconnect into the same refusal; the user can connect again.
    EXPECT_EQ(socket.opened.size(), opened + 1);
  }
}

TEST_F(SecureConnectionTest, StartTlsRestartsNegotiationInsideTls) {
  secure.options.host = "10.0.0.1";
  connect_secure("10.0.0.1");
  feed_secure(kDoStartTls);
  EXPECT_EQ(socket.wire, ByteVector({0xFF, 0xFB, kStartTls}) + kFollows);
  socket.wire.clear();
  // FOLLOWS: the handshake, and no byte after it is read in the clear.
  feed_secure(kFollows + ByteVector{0x41});
  EXPECT_EQ(socket.wire, kClientHello);
  // The trailing 41 must be dropped and not handed to the engine: the fake fails on a first chunk
  // shorter than two bytes, and the state would no longer be Handshaking.
  EXPECT_EQ(secure.channel_state(), ChannelState::Handshaking);
  EXPECT_EQ(s.status(), screen::Status::Connecting);
  // The handshake runs under the connect timeout, so a silent host cannot hold the session in
  // Connecting forever.
  EXPECT_EQ(secure.countdown(), 30);
  feed_secure(kServerFinished);
  ASSERT_EQ(secure.channel_state(), ChannelState::Secure);
  socket.wire.clear();
  // A second DO START_TLS inside TLS is refused; the plain negotiation works as before.
  feed_secure(fake_encrypt(kDoStartTls + kDoTerminalType));
  // Both replies keep the order of the requests: WONT START_TLS (FF FC 2E), then WILL
  // TERMINAL-TYPE.
  EXPECT_EQ(socket.wire, fake_encrypt(ByteVector{0xFF, 0xFC, kStartTls} + kWillTerminalType));
  EXPECT_EQ(s.status(), screen::Status::Connected);
}

TEST_F(SecureConnectionTest, AHandshakeThatStallsEndsWithTheTimeout) {
  secure.options.connect_timeout = 2;
  connect_secure("10.0.0.1");
  feed_secure(kDoStartTls);
  feed_secure(kFollows);
  // With a limit of 2, the second tick ends the attempt; the host never sends its finished
  // message.
  secure.tick_cycle();
  secure.tick_cycle();
  EXPECT_EQ(s.status(), screen::Status::NotConnected);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Timeout while connecting to 10.0.0.1");
}

TEST_F(SecureConnectionTest, StartTlsIsRefusedWithoutTlsAndOverImplicitTls) {
  connect();  // the fixture's connection has no TLS provider
  feed(kDoStartTls);
  EXPECT_EQ(socket.wire, ByteVector({0xFF, 0xFC, kStartTls}));
  socket.wire.clear();
  connect_secure("L:10.0.0.1");
  feed_secure(kServerFinished);
  socket.wire.clear();
  feed_secure(fake_encrypt(kDoStartTls));
  EXPECT_EQ(socket.wire, fake_encrypt({0xFF, 0xFC, kStartTls}));
  // A FOLLOWS that was never agreed to starts nothing.
  socket.wire.clear();
  feed_secure(fake_encrypt(kFollows));
  EXPECT_TRUE(socket.wire.empty());
  // The single entry is the implicit TLS client. Neither the refused requests nor the stray
  // FOLLOWS asked the provider for another engine.
  EXPECT_EQ(tls.settings.size(), 1u);
}

TEST_F(SecureConnectionTest, NoTlsInTheBuildIsARefusalToo) {
  // No set_tls_provider() call, so an "L:" host must fail with a message instead of falling back
  // to plain telnet; the empty wire proves that nothing was sent.
  Connection bare{s, d, socket, clock, trace, trusting};
  bare.options.host = "L:10.0.0.1";
  bare.connect_session(ConnectReason::Interactive);
  bare.connect_completed(0);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("built without TLS"), std::string::npos);
  EXPECT_TRUE(socket.wire.empty());
  EXPECT_EQ(s.status(), screen::Status::NotConnected);
}

TEST(Fingerprints, NormalFormAndLists) {
  const std::string fp(64, 'A');
  // The normal form is 64 upper-case hex digits without colons, so differently written copies of
  // one fingerprint compare equal.
  EXPECT_EQ(normal_fingerprint(fingerprint_with_colons(std::string(64, 'a'))), fp);
  // Valid hex of the wrong length gives an empty text, and so does the right length with a non-hex
  // digit such as G.
  EXPECT_EQ(normal_fingerprint("AB"), "");
  EXPECT_EQ(normal_fingerprint(std::string(64, 'G')), "");
  // Commas, semicolons and spaces all separate entries. Order is kept, while the repeated
  // fingerprint and the unusable "junk" are dropped, so four entries become two.
  EXPECT_EQ(parse_fingerprint_list(fp + ", " + std::string(64, 'b') + ";" + fp + " junk"),
            (std::vector<std::string>{fp, std::string(64, 'B')}));
  // Adding colons does not require the full 64 digits; it groups whatever it gets in pairs.
  EXPECT_EQ(fingerprint_with_colons("ABCDEF"), "AB:CD:EF");
}

}  // namespace
}  // namespace pelko::net::testing
