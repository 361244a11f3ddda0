// A session of the native `pelko` program: the session frame with the POSIX socket, the poll()
// loop and, for `pelko start`, a session letter among the running native sessions. It has no
// window, so the frame's window steps do nothing; timers are the event loop's.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/command_line.h"
#include "app/session_frame.h"
#include "config/ini_file.h"
#include "platform/clipboard.h"
#include "platform/ini_store.h"
#include "platform/macro_desktop.h"
#include "posix/headless_ui.h"
#include "posix/openssl_tls.h"
#include "posix/posix_socket.h"
#include "posix/session_letters.h"
#include "posix/transfer_driver.h"

namespace pelko::posix {

// Where pelko.ini is: the program directory's file when it exists there; otherwise the place the
// bare name stands for on this system, $XDG_CONFIG_HOME/pelko/pelko.ini (~/.config without the
// variable), whose directory is made when it is missing.
std::string native_ini_path(const std::string& program_directory);

// The session's socket, noting when host data last arrived: the session driver takes a screen as
// complete once the keyboard is restored and the host has then been quiet for a moment.
class HostSocket final : public PosixSocket {
 public:
  platform::ReceiveResult receive(std::span<std::uint8_t> into) override {
    const platform::ReceiveResult r = PosixSocket::receive(into);
    if (r.bytes > 0) last_arrival_ = std::chrono::steady_clock::now();
    return r;
  }
  std::chrono::steady_clock::time_point last_arrival() const { return last_arrival_; }

 private:
  std::chrono::steady_clock::time_point last_arrival_{};
};

class NativeSession final : public app::FrameHost, public SessionPump {
 public:
  // `pelko start`: pelko32.exe's start-up in `program_directory`, with a letter from the lock
  // files in `letters_directory`. Relative session file names are read from the current
  // directory, which the caller makes the program directory, as the Windows program does.
  NativeSession(HeadlessUi& ui, app::CommandLine command_line, std::string program_directory,
                std::string letters_directory, platform::MacroDesktop* desktop = nullptr);
  // `pelko connect`: no start-up, no letter, no pelko.ini; the caller opens a session file.
  NativeSession(HeadlessUi& ui, std::string program_directory);
  ~NativeSession() override;
  NativeSession(const NativeSession&) = delete;
  NativeSession& operator=(const NativeSession&) = delete;

  // The start-up steps in their order. A letter directory that cannot be used is a Fatal result
  // with its reason in `error`.
  app::StartupResult start(std::string& error);
  // Saves the session file, closes the connection and frees the letter.
  void end();

  app::SessionFrame& frame() { return *frame_; }
  app::Session& session() { return frame_->session(); }
  HostSocket& socket() { return socket_; }
  platform::IniStore& ini() { return *ini_; }
  EventLoop& loop() { return *loop_; }
  char letter() const { return frame_->letter(); }

  // FrameHost
  int take_session_index(int window_state) override;
  int shared_file_count() override;
  void start_first_record_timer(int milliseconds) override;
  void kill_first_record_timer() override;
  void set_session_identity(std::uint32_t first, std::uint32_t second) override;
  // The clipboard within the process: macros' clipboard handles and copy and paste share it.
  platform::Clipboard* clipboard() override { return &clipboard_; }

  // SessionPump: the event loop, for a transfer that a command or a macro waits for.
  void run_until(std::chrono::steady_clock::time_point deadline,
                 const std::function<bool()>& done) override {
    loop_->run(deadline, done);
  }
  std::chrono::steady_clock::time_point last_arrival() const override {
    return socket_.last_arrival();
  }

 private:
  HeadlessUi& ui_;
  SteadyClock clock_;
  HostSocket socket_;
  OpenSslProvider tls_;
  std::unique_ptr<platform::IniStore> ini_;
  std::optional<SessionLetters> letters_;
  config::SessionIdentity identity_{};
  platform::ProcessClipboard clipboard_;
  std::unique_ptr<app::SessionFrame> frame_;
  std::unique_ptr<EventLoop> loop_;
  bool ended_ = false;
};

}  // namespace pelko::posix
