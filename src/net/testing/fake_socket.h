// A socket for tests: hands out the chunks the test queued, keeps what was sent, and answers each
// step as the test says.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/socket.h"

namespace pelko::net::testing {

class FakeSocket : public platform::Socket {
 public:
  int start_library() override {
    ++starts;
    return start_error;
  }
  void cleanup_library() override { ++cleanups; }
  int start_lookup(std::string_view host) override {
    lookups.emplace_back(host);
    return lookup_start_error;
  }
  void cancel_lookup() override { ++lookup_cancels; }
  platform::OpenResult open_and_connect(std::string_view address, int port) override {
    opened.push_back({std::string(address), port});
    return open_result;
  }
  void watch_reads() override { watching = true; }
  platform::ReceiveResult receive(std::span<std::uint8_t> into) override {
    if (receive_error != 0) return {0, receive_error};
    if (inbound.empty()) return {};
    auto& chunk = inbound.front();
    const std::size_t n = std::min(chunk.size(), into.size());
    std::memcpy(into.data(), chunk.data(), n);
    chunk.erase(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    if (chunk.empty()) inbound.pop_front();
    return {n, 0};
  }
  int send(std::span<const std::uint8_t> bytes) override {
    sent.emplace_back(bytes.begin(), bytes.end());
    wire.insert(wire.end(), bytes.begin(), bytes.end());
    if (!host_reads) unsent_bytes += bytes.size();
    return send_error;
  }
  std::size_t unsent() const override { return unsent_bytes; }
  void close() override {
    ++closes;
    watching = false;
    unsent_bytes = 0;  // what was kept goes with the socket
  }
  std::uint32_t handle_value() const override { return 0x1234; }
  platform::LocalHost local_host() override { return {"pc", "10.0.0.9"}; }

  struct Open {
    std::string address;
    int port;
  };
  int start_error = 0;
  int lookup_start_error = 0;
  platform::OpenResult open_result;
  int receive_error = 0;
  int send_error = 0;
  // While the host does not read, everything sent stays unsent.
  bool host_reads = true;
  std::size_t unsent_bytes = 0;
  std::deque<std::vector<std::uint8_t>> inbound;
  std::vector<std::vector<std::uint8_t>> sent;
  std::vector<std::uint8_t> wire;  // everything sent, in order
  std::vector<std::string> lookups;
  std::vector<Open> opened;
  int starts = 0;
  int cleanups = 0;
  int lookup_cancels = 0;
  int closes = 0;
  bool watching = false;
};

}  // namespace pelko::net::testing
