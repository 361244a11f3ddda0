/*
 * Takes apart typed host text by scanning characters, with no lookup and no state. A TLS prefix
 * must come off first: given "L:host", split_host_port would read "host" as a port and refuse it.
 * split_tls_prefix returns a view, so the caller's text must outlive it; split_host_port copies
 * the host.
 */
#include "net/host_address.h"

#include <algorithm>
#include <cctype>

namespace pelko::net {
namespace {

std::optional<int> parse_port(std::string_view text) {
  // At most five digits keep the sum within 99999, so the int cannot overflow before the range
  // check. Leading zeros pass: "00023" gives 23.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int port = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + (c - '0');
  }
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

}  // namespace

SecureHost split_tls_prefix(std::string_view text) {
  // The size test keeps both index reads in bounds and leaves a bare "L:" whole.
  if (text.size() < 3 || (text[0] != 'L' && text[0] != 'l') || text[1] != ':') return {text, false};
  const std::string_view rest = text.substr(2);
  if (std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return {text, false};
  }
  return {rest, true};
}

bool is_dotted_ipv4(std::string_view host) {
  int parts = 0;
  std::size_t i = 0;
  while (true) {
    std::size_t digits = 0;
    int value = 0;
    // Stops after a fourth digit, enough for the refusal below, so value stays at 9999 or less.
    while (i < host.size() && host[i] >= '0' && host[i] <= '9' && digits < 4) {
      value = value * 10 + (host[i] - '0');
      ++i;
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) return false;
    ++parts;
    if (i == host.size()) return parts == 4;
    if (host[i] != '.' || parts == 4) return false;
    ++i;
  }
}

bool is_ipv6_literal(std::string_view host) {
  if (std::count(host.begin(), host.end(), ':') < 2) return false;
  const auto last_colon = host.rfind(':');
  const auto tail = host.substr(last_colon + 1);
  const bool v4_tail = tail.find('.') != std::string_view::npos;
  if (v4_tail && !is_dotted_ipv4(tail)) return false;
  const auto head = v4_tail ? host.substr(0, last_colon + 1) : host;
  return std::all_of(head.begin(), head.end(), [](char c) {
    return c == ':' || std::isxdigit(static_cast<unsigned char>(c)) != 0;
  });
}

std::optional<HostAndPort> split_host_port(std::string_view text) {
  HostAndPort out;
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string_view::npos || close == 1) return std::nullopt;
    out.host = std::string(text.substr(1, close - 1));
    const auto rest = text.substr(close + 1);
    if (rest.empty()) return out;
    if (rest.front() != ':') return std::nullopt;
    out.port = parse_port(rest.substr(1));
    if (!out.port) return std::nullopt;
    return out;
  }
  // With two or more colons the whole text becomes the host, without a port.
  const auto colons = std::count(text.begin(), text.end(), ':');
  if (colons == 1) {
    const auto colon = text.find(':');
    out.host = std::string(text.substr(0, colon));
    out.port = parse_port(text.substr(colon + 1));
    if (out.host.empty() || !out.port) return std::nullopt;
    return out;
  }
  if (text.empty()) return std::nullopt;
  out.host = std::string(text);
  return out;
}

}  // namespace pelko::net
