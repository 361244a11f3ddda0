// The host connection's socket on Windows: asynchronous Winsock whose notifications arrive as
// window messages to the session's main window: 2001 when the connect completes, 2002 when data
// can be read, more can be sent or the connection closed, 2003 when a host-name lookup has
// finished. The main window owns one WinsockSocket and passes those three messages to
// handle_message, which turns them into the connection's events. Sends never wait: what the
// system cannot take at once is kept and written when FD_WRITE says there is room again.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <array>
#include <vector>

#include "net/connection.h"
#include "platform/socket.h"

namespace pelko::win32 {

inline constexpr UINT kConnectMessage = 2001;
inline constexpr UINT kSocketMessage = 2002;
inline constexpr UINT kLookupMessage = 2003;

class WinsockSocket : public platform::Socket {
 public:
  explicit WinsockSocket(HWND window) : window_(window) {}
  ~WinsockSocket() override;
  WinsockSocket(const WinsockSocket&) = delete;
  WinsockSocket& operator=(const WinsockSocket&) = delete;

  int start_library() override;
  void cleanup_library() override;
  int start_lookup(std::string_view host) override;
  void cancel_lookup() override;
  platform::OpenResult open_and_connect(std::string_view address, int port) override;
  void watch_reads() override;
  platform::ReceiveResult receive(std::span<std::uint8_t> into) override;
  int send(std::span<const std::uint8_t> bytes) override;
  std::size_t unsent() const override { return unsent_.size(); }
  void close() override;
  std::uint32_t handle_value() const override;
  platform::LocalHost local_host() override;

  // Messages 2001, 2002 and 2003 for the connection; false for any other message.
  bool handle_message(UINT message, WPARAM wparam, LPARAM lparam, net::Connection& connection);

 private:
  // Writes what send() kept, as far as the system takes it; 0 or the error that broke the
  // connection.
  int flush();

  HWND window_;
  SOCKET socket_ = INVALID_SOCKET;
  // Bytes the system could not take yet (the last send ended in WSAEWOULDBLOCK, so FD_WRITE
  // follows when there is room).
  std::vector<std::uint8_t> unsent_;
  bool started_ = false;
  HANDLE lookup_ = nullptr;
  // The lookup result: a hostent and the data it points at.
  alignas(8) std::array<char, MAXGETHOSTSTRUCT> lookup_buffer_{};
};

}  // namespace pelko::win32
