// The TCP socket of the host connection as the portable core sees it. The Win32 front end
// implements it with asynchronous Winsock calls whose notifications arrive as window messages;
// the native front end with a non-blocking socket watched by poll(). Neither calls back into the
// core from inside these methods: the results of a lookup, a connect and incoming data arrive
// later as events (net::Connection::lookup_finished, connect_completed, readable, closed), so the
// core is never re-entered while it is in the middle of a call here.
//
// Error codes are the platform's own numbers (WSAGetLastError on Windows, errno elsewhere); the
// core only shows them in its messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pelko::platform {

// Which step of opening the connection failed, each with its own message.
enum class OpenStep : std::uint8_t { Done, CreateSocket, RequestNotification, Connect };

struct OpenResult {
  OpenStep failed = OpenStep::Done;
  int code = 0;
};

struct ReceiveResult {
  std::size_t bytes = 0;  // 0 with error 0: nothing to read now
  int error = 0;
};

struct LocalHost {
  std::string name;
  std::string address;
};

class Socket {
 public:
  virtual ~Socket() = default;

  // Starts the socket library for one connection attempt; 0 or an error code.
  virtual int start_library() = 0;
  // Releases what start_library took, closing any socket still open. Harmless when not started.
  virtual void cleanup_library() = 0;

  // Starts resolving a host name; lookup_finished follows as an event. 0 or an error code when
  // the lookup cannot even start.
  virtual int start_lookup(std::string_view host) = 0;
  virtual void cancel_lookup() = 0;

  // Creates a stream socket for a numeric address (IPv4 dotted or IPv6), asks for out-of-band
  // data inline and for a connect notification, and starts a non-blocking connect. A connect
  // that is still in progress is success; connect_completed follows as an event.
  virtual OpenResult open_and_connect(std::string_view address, int port) = 0;
  // After the connect notification: from now on readable and closed events are wanted.
  virtual void watch_reads() = 0;

  // Reads what has arrived, at most into.size() bytes, without waiting.
  virtual ReceiveResult receive(std::span<std::uint8_t> into) = 0;
  // Sends the bytes, in order after those sent before, without waiting: what the system cannot
  // take now is kept and written when the socket becomes writable. 0, or an error code when the
  // connection is broken.
  virtual int send(std::span<const std::uint8_t> bytes) = 0;
  // The bytes send() has kept because the system could not take them yet. The connection ends
  // a session whose host lets them pile up.
  virtual std::size_t unsent() const { return 0; }
  // Switches notifications off, shuts the receiving side down and closes the socket.
  virtual void close() = 0;

  // A number for the trace that identifies the socket (the handle on Windows, the descriptor
  // elsewhere).
  virtual std::uint32_t handle_value() const = 0;
  // The PC's own host name and address, read when the connection completes.
  virtual LocalHost local_host() = 0;
};

// A socket with no network behind it (a replayed trace, the stream of a benchmark or a fuzz
// run): it opens at once and never closes by itself; a subclass says what the host sends and
// takes what the PC sends.
class OfflineSocket : public Socket {
 public:
  int start_library() override { return 0; }
  void cleanup_library() override {}
  int start_lookup(std::string_view) override { return 0; }
  void cancel_lookup() override {}
  OpenResult open_and_connect(std::string_view, int) override { return {}; }
  void watch_reads() override {}
  void close() override {}
  std::uint32_t handle_value() const override { return 1; }
  LocalHost local_host() override { return {}; }
};

}  // namespace pelko::platform
