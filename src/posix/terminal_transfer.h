// The transfer dialogs of the native `pelko` program, for the macros that `pelko start /M` and
// `pelko run` play. SendFile and ReceiveFile run as pelko32.exe's dialogs run them in macro mode:
// the transfer starts one second after the call, the session's events keep flowing while the
// macro waits inside the call, and the call returns once the host has confirmed the transfer
// and restored the keyboard, or at once when the transfer failed or was refused. There is no
// window: what the dialog's status line would end with is printed as "TITLE: TEXT" (the
// dialog's title, as the macros' message boxes are printed), the byte counts go to a progress
// line on a terminal, and every status text to transfer.log.
//
// There is nobody to press Cancel, so a host that stops sending in the middle of a transfer for
// as long as the command's timeout gets the cancel a user would give it. The dialogs the user
// fills in (the transfer keys) and their List button need a window; the names a list macro
// hands to XferAddStg are printed instead, and the transfer log's key prints where the log is.
#pragma once

#include <chrono>
#include <iosfwd>

#include "app/session_frame.h"
#include "app/subsystems.h"
#include "posix/transfer_driver.h"

namespace pelko::posix {

// The dialogs' titles, which head their printed lines.
inline constexpr std::string_view kUploadTitle = "Send File to Host";
inline constexpr std::string_view kDownloadTitle = "Receive File from Host";

class TerminalTransfers final : public app::TransferDialogs {
 public:
  // `out` takes the printed lines; `quiet_limit` is how long the host may be silent during a
  // transfer; `start_delay` the dialog's wait before it starts.
  TerminalTransfers(app::SessionFrame& frame, SessionPump& pump, std::ostream& out,
                    std::chrono::milliseconds quiet_limit,
                    std::chrono::milliseconds start_delay = std::chrono::seconds(1))
      : frame_(frame),
        pump_(pump),
        out_(out),
        quiet_limit_(quiet_limit),
        start_delay_(start_delay) {}

  // The transfer keys: their dialog needs a user to fill it in; cancelled, with a line that
  // says so.
  keyboard::OperHooks::Transfer run(transfer::Direction direction) override;
  // Single once the transfer was started (whatever its end), Cancelled when it was not.
  keyboard::OperHooks::Transfer run_for_macro(const transfer::TransferRequest& request) override;
  // "Host file: NAME".
  void add_host_file(std::string_view name) override;
  // "Transfer Log: PATH", the log's absolute path.
  void show_log() override;

 private:
  app::SessionFrame& frame_;
  SessionPump& pump_;
  std::ostream& out_;
  std::chrono::milliseconds quiet_limit_;
  std::chrono::milliseconds start_delay_;
  bool open_ = false;  // one dialog at a time, as in pelko32.exe
};

}  // namespace pelko::posix
