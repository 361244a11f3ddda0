/*
 * Runs the address checks and both splitting functions over tables of typed text, naming the text
 * in the message when a case fails.
 */
#include "net/host_address.h"

#include <gtest/gtest.h>

namespace pelko::net {
namespace {

TEST(HostAddress, NumericForms) {
  struct Case {
    const char* text;
    bool v4;
    bool v6;
  };
  // Near misses sit beside the valid forms: "0001.2.3.4" fails for its four digits although the
  // value is 1, "a:b" has one colon too few, and "::ffff:10.0.0" has a dotted tail of only three
  // parts.
  const Case cases[] = {
      {"10.0.0.1", true, false},     {"255.255.255.255", true, false}, {"256.0.0.1", false, false},
      {"1.2.3", false, false},       {"1.2.3.4.5", false, false},      {"1..2.3", false, false},
      {"0001.2.3.4", false, false},  {"host.example", false, false},   {"::1", false, true},
      {"fe80::1:2", false, true},    {"::ffff:10.0.0.1", false, true}, {"::ffff:10.0.0", false, false},
      {"a:b", false, false},         {"g::1", false, false},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(is_dotted_ipv4(k.text), k.v4) << k.text;
    EXPECT_EQ(is_ipv6_literal(k.text), k.v6) << k.text;
  }
}

TEST(HostAddress, SplitsHostAndPort) {
  struct Case {
    const char* text;
    const char* host;  // nullptr: refused
    int port;          // 0: none given
  };
  const Case cases[] = {
      {"host", "host", 0},       {"host:3270", "host", 3270}, {"[::1]:23", "::1", 23},
      {"[::1]", "::1", 0},       {"::1", "::1", 0},           {"host:", nullptr, 0},
      {"host:0", nullptr, 0},    {"host:65536", nullptr, 0},  {"host:x1", nullptr, 0},
      {":23", nullptr, 0},       {"[::1]x", nullptr, 0},      {"", nullptr, 0},
  };
  for (const auto& k : cases) {
    const auto r = split_host_port(k.text);
    // Refused cases must leave the loop here, since there is no result to read and a null host
    // cannot be compared with a string.
    if (k.host == nullptr) {
      EXPECT_FALSE(r) << k.text;
      continue;
    }
    ASSERT_TRUE(r) << k.text;
    EXPECT_EQ(r->host, k.host);
    // 0 can stand for "no port" because a typed port 0 is refused.
    EXPECT_EQ(r->port.value_or(0), k.port) << k.text;
  }
}

TEST(HostAddress, TlsPrefix) {
  struct Case {
    const char* text;
    const char* host;
    bool tls;
  };
  // "L:23" and "L:" come back with their prefix, while "l:host:2992" loses only the prefix and
  // keeps its port for split_host_port.
  const Case cases[] = {
      {"L:host", "host", true},         {"l:host:2992", "host:2992", true},
      {"L:[::1]:992", "[::1]:992", true}, {"L:23", "L:23", false},
      {"L:", "L:", false},              {"host", "host", false},
      {"Lhost:23", "Lhost:23", false},  {"M:host", "M:host", false},
  };
  for (const auto& k : cases) {
    const auto r = split_tls_prefix(k.text);
    EXPECT_EQ(r.host, k.host) << k.text;
    EXPECT_EQ(r.tls, k.tls) << k.text;
  }
}

}  // namespace
}  // namespace pelko::net
