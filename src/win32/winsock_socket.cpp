/*
 * Runs one host connection over non-blocking Winsock, with window messages in place of waiting.
 * start_library comes first; then a name lookup or a connect is started, and handle_message
 * reports its result to the connection. After the connect, watch_reads switches the socket to
 * read, write and close notifications. send and flush share unsent_, which holds bytes only while
 * a socket is open, and close drops both together.
 */
#include "win32/winsock_socket.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace pelko::win32 {
namespace {

// Writes from `bytes` what the system takes now, advancing `done`; 0, or the error that broke
// the connection.
int write_some(SOCKET s, std::span<const std::uint8_t> bytes, std::size_t& done) {
  constexpr std::size_t kMaxCall = 1 << 30;
  // Goes on after a partial send until all is taken or the system answers WSAEWOULDBLOCK: only
  // after that answer does Winsock post another FD_WRITE, so stopping earlier could leave kept
  // bytes without a wake-up.
  while (done < bytes.size()) {
    const int n = ::send(s, reinterpret_cast<const char*>(bytes.data() + done),
                         static_cast<int>(std::min(bytes.size() - done, kMaxCall)), 0);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) return 0;
    const int e = WSAGetLastError();
    return e == WSAEWOULDBLOCK ? 0 : e;
  }
  return 0;
}

std::string numeric_host(const sockaddr* address, int length) {
  char text[NI_MAXHOST] = {};
  if (getnameinfo(address, static_cast<socklen_t>(length), text, sizeof text, nullptr, 0,
                  NI_NUMERICHOST) != 0) {
    return {};
  }
  return text;
}

}  // namespace

WinsockSocket::~WinsockSocket() { cleanup_library(); }

int WinsockSocket::start_library() {
  WSADATA data;
  // Version 2.2 rather than 1.1: getaddrinfo, and so IPv6 addresses, need it.
  const int e = WSAStartup(MAKEWORD(2, 2), &data);
  if (e != 0) return e;
  started_ = true;
  return 0;
}

void WinsockSocket::cleanup_library() {
  // The lookup and the socket need the library, so both end before WSACleanup. A second call finds
  // nothing left to do, which lets the destructor follow an explicit cleanup.
  cancel_lookup();
  close();
  if (started_) WSACleanup();
  started_ = false;
}

int WinsockSocket::start_lookup(std::string_view host) {
  const std::string name(host);
  lookup_buffer_.fill(0);
  // Winsock fills the buffer after this call has returned, so it has to be a member that outlives
  // the request.
  lookup_ = WSAAsyncGetHostByName(window_, kLookupMessage, name.c_str(), lookup_buffer_.data(),
                                  static_cast<int>(lookup_buffer_.size()));
  return lookup_ == nullptr ? WSAGetLastError() : 0;
}

void WinsockSocket::cancel_lookup() {
  if (lookup_ != nullptr) WSACancelAsyncRequest(lookup_);
  lookup_ = nullptr;
}

platform::OpenResult WinsockSocket::open_and_connect(std::string_view address, int port) {
  close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // Numeric addresses only, IPv4 or IPv6: getaddrinfo then never asks a name server and cannot
  // hold up the window's thread. A host name fails here and has to go through start_lookup first.
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* result = nullptr;
  const std::string host(address);
  const std::string service = std::to_string(port);
  if (const int e = getaddrinfo(host.c_str(), service.c_str(), &hints, &result); e != 0) {
    return {platform::OpenStep::Connect, e};
  }
  socket_ = ::socket(result->ai_family, SOCK_STREAM, IPPROTO_TCP);
  if (socket_ == INVALID_SOCKET) {
    const int e = WSAGetLastError();
    freeaddrinfo(result);
    return {platform::OpenStep::CreateSocket, e};
  }
  // Urgent data stays in the normal stream, where receive() reads it in its place.
  const BOOL inline_oob = TRUE;
  setsockopt(socket_, SOL_SOCKET, SO_OOBINLINE, reinterpret_cast<const char*>(&inline_oob),
             sizeof inline_oob);
  // Has to come before connect: it also makes the socket non-blocking, so connect returns at once
  // and its result arrives as kConnectMessage.
  if (WSAAsyncSelect(socket_, window_, kConnectMessage, FD_CONNECT) == SOCKET_ERROR) {
    const int e = WSAGetLastError();
    freeaddrinfo(result);
    return {platform::OpenStep::RequestNotification, e};
  }
  const int rc = ::connect(socket_, result->ai_addr, static_cast<int>(result->ai_addrlen));
  const int e = rc == SOCKET_ERROR ? WSAGetLastError() : 0;
  freeaddrinfo(result);
  // WSAEWOULDBLOCK is the normal answer here: the connect is under way.
  if (e != 0 && e != WSAEWOULDBLOCK) return {platform::OpenStep::Connect, e};
  return {};
}

void WinsockSocket::watch_reads() {
  if (socket_ != INVALID_SOCKET) {
    // Replaces the FD_CONNECT request, as a socket has one message and event set at a time. Data
    // that arrived before this call is still announced.
    WSAAsyncSelect(socket_, window_, kSocketMessage, FD_READ | FD_WRITE | FD_CLOSE);
  }
}

platform::ReceiveResult WinsockSocket::receive(std::span<std::uint8_t> into) {
  if (socket_ == INVALID_SOCKET) return {};
  const int n = recv(socket_, reinterpret_cast<char*>(into.data()), static_cast<int>(into.size()),
                     0);
  if (n > 0) return {static_cast<std::size_t>(n), 0};
  // The host's orderly close looks the same to the caller as nothing to read; FD_CLOSE reports it.
  if (n == 0) return {};
  const int e = WSAGetLastError();
  if (e == WSAEWOULDBLOCK) return {};
  return {0, e};
}

int WinsockSocket::send(std::span<const std::uint8_t> bytes) {
  if (socket_ == INVALID_SOCKET) return WSAENOTCONN;
  // Behind bytes already waiting for FD_WRITE, so that the order on the wire stays the order of
  // the calls.
  if (!unsent_.empty()) {
    unsent_.insert(unsent_.end(), bytes.begin(), bytes.end());
    return 0;
  }
  std::size_t done = 0;
  if (const int e = write_some(socket_, bytes, done); e != 0) return e;
  // If the system took 3000 of 5000 bytes, the last 2000 are kept; if it took all, unsent_ stays
  // empty and the next send writes directly.
  unsent_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(done), bytes.end());
  return 0;
}

int WinsockSocket::flush() {
  std::size_t done = 0;
  const int e = write_some(socket_, unsent_, done);
  unsent_.erase(unsent_.begin(), unsent_.begin() + static_cast<std::ptrdiff_t>(done));
  // The connection is broken, so the rest can no longer be sent.
  if (e != 0) unsent_.clear();
  return e;
}

void WinsockSocket::close() {
  if (socket_ == INVALID_SOCKET) return;
  // Stops new notifications, but those already posted still arrive; handle_message drops such a
  // kSocketMessage because its socket no longer matches.
  WSAAsyncSelect(socket_, window_, 0, 0);
  shutdown(socket_, SD_RECEIVE);
  closesocket(socket_);
  socket_ = INVALID_SOCKET;
  unsent_.clear();
}

std::uint32_t WinsockSocket::handle_value() const {
  // SOCKET is 64 bits wide in a 64-bit build, so only the low half is given; with no socket open
  // that is 0xFFFFFFFF.
  return static_cast<std::uint32_t>(socket_ & 0xFFFFFFFFu);
}

platform::LocalHost WinsockSocket::local_host() {
  platform::LocalHost local;
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) == 0) local.name = name;
  sockaddr_storage address{};
  int length = sizeof address;
  if (socket_ != INVALID_SOCKET &&
      getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    local.address = numeric_host(reinterpret_cast<sockaddr*>(&address), length);
  }
  return local;
}

bool WinsockSocket::handle_message(UINT message, WPARAM wparam, LPARAM lparam,
                                   net::Connection& connection) {
  switch (message) {
    case kConnectMessage:
      connection.connect_completed(WSAGETSELECTERROR(lparam));
      return true;
    case kSocketMessage:
      // A notification for a socket that has since been closed is stale.
      if (static_cast<SOCKET>(wparam) != socket_) return true;
      if (WSAGETSELECTEVENT(lparam) == FD_READ) connection.readable();
      // A broken connection ends as a close would; its own FD_CLOSE then finds the socket gone.
      if (WSAGETSELECTEVENT(lparam) == FD_WRITE && !unsent_.empty()) {
        if (const int e = flush(); e != 0) connection.closed(e);
      }
      if (WSAGETSELECTEVENT(lparam) == FD_CLOSE) connection.closed(WSAGETSELECTERROR(lparam));
      return true;
    case kLookupMessage: {
      // The request is over, so cancel_lookup must not cancel its handle any more.
      lookup_ = nullptr;
      const int error = WSAGETASYNCERROR(lparam);
      std::string address;
      const auto* host = reinterpret_cast<const hostent*>(lookup_buffer_.data());
      if (error == 0 && host->h_addr_list != nullptr && host->h_addr_list[0] != nullptr &&
          host->h_length == 4) {
        const auto* b = reinterpret_cast<const unsigned char*>(host->h_addr_list[0]);
        char text[16];
        std::snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
        address = text;
      }
      // A lookup that succeeded without a usable IPv4 address is reported as WSANO_DATA, so code 0
      // always comes with an address.
      connection.lookup_finished(error != 0 || !address.empty() ? error : WSANO_DATA, address);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace pelko::win32
