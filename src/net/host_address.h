// Host names as users type them: a name, a dotted IPv4 address, an IPv6 address, and any of these
// with a port ("host:port", "[v6]:port"). A bare IPv6 address has several colons and no port.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelko::net {

struct HostAndPort {
  std::string host;
  std::optional<int> port;  // only when the text named one
};

// An empty host, an empty or non-numeric port, or a port outside 1..65535 give nullopt.
std::optional<HostAndPort> split_host_port(std::string_view text);

// "L:HOST[:PORT]" asks for TLS from the first byte. A host that is itself called "L" keeps its
// port form: "L:23" is that host on port 23, not TLS to a host named "23".
inline constexpr int kTlsPort = 992;
struct SecureHost {
  std::string_view host;  // the text after the prefix, or all of it
  bool tls = false;
};
SecureHost split_tls_prefix(std::string_view text);

// Four decimal numbers 0..255 separated by dots.
bool is_dotted_ipv4(std::string_view host);
// Hexadecimal groups and colons (optionally ending in a dotted IPv4 part): no lookup needed.
bool is_ipv6_literal(std::string_view host);

}  // namespace pelko::net
