/*
 * Answers a macro's file transfer requests with printed lines in place of dialogs. A macro's
 * request pumps session events through the start delay, is checked for usable names, and goes to
 * drive_transfer, whose end decides both the printed text and the result the macro gets. The open
 * flag spans that whole wait. A transfer key is cancelled at once with an explanation.
 */
#include "posix/terminal_transfer.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include "posix/terminal_macro_desktop.h"
#include "transfer/file_transfer.h"

namespace pelko::posix {
namespace {

using keyboard::OperHooks;
using transfer::Direction;

std::string_view title_of(Direction direction) {
  return direction == Direction::Upload ? kUploadTitle : kDownloadTitle;
}

// Each line at once: a user or a script may be watching standard output while the macro goes on.
void say(std::string_view title, std::string_view text, std::ostream& out) {
  print_box(title, text, out);
  out.flush();
}

std::string_view without_final_line_end(std::string_view text) {
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  return text;
}

}  // namespace

OperHooks::Transfer TerminalTransfers::run(Direction direction) {
  say(title_of(direction),
      "this dialog needs a window; a macro names the files with SendFile or ReceiveFile", out_);
  return OperHooks::Transfer::Cancelled;
}

OperHooks::Transfer TerminalTransfers::run_for_macro(const transfer::TransferRequest& request) {
  // The pump calls below run session events; a request made while one is still inside them is
  // cancelled without a printed line.
  if (open_) return OperHooks::Transfer::Cancelled;
  open_ = true;
  // Clears open_ on every return path; otherwise one refused request would block all later ones.
  struct Close {
    bool& open;
    ~Close() { open = false; }
  } close{open_};
  const std::string_view title = title_of(request.direction);

  // The dialog starts its transfer a second after it opens; the host's records go on meanwhile.
  pump_.run_until(std::chrono::steady_clock::now() + start_delay_, [] { return false; });
  if (request.host_file.empty() || request.pc_file.empty()) {
    say(title, "Both the host file and the PC file must be named", out_);
    return OperHooks::Transfer::Cancelled;
  }
  // Only the name being read is searched for *: the PC file of an upload, the host file of a
  // download.
  const std::string& source =
      request.direction == Direction::Upload ? request.pc_file : request.host_file;
  if (source.find('*') != std::string::npos) {
    say(title,
        "a name with * asks for a multiple transfer, which needs the dialog; a macro "
        "transfers each file with its own SendFile or ReceiveFile",
        out_);
    return OperHooks::Transfer::Cancelled;
  }

  TransferBounds bounds;
  // With a quiet limit and no deadline set here, a long transfer may run on while the host keeps
  // sending.
  bounds.quiet_limit = quiet_limit_;
  bounds.until_keyboard_restored = true;
  const DrivenTransfer driven = drive_transfer(frame_, pump_, request, bounds);
  const transfer::FileTransfer& transfer = frame_.transfer();
  switch (driven.end) {
    case DrivenTransfer::End::NotStarted:
      say(title, driven.reason, out_);
      return OperHooks::Transfer::Cancelled;
    case DrivenTransfer::End::Ended:
      say(title, transfer.final_text(), out_);
      break;
    case DrivenTransfer::End::ScreenAnswer:
    case DrivenTransfer::End::TimedOut:
      // A screen answer's reason ends with a line end, which would leave a blank line before the
      // final text.
      say(title, std::string(without_final_line_end(driven.reason)) + "\n" + transfer.final_text(),
          out_);
      break;
  }
  return OperHooks::Transfer::Single;
}

void TerminalTransfers::add_host_file(std::string_view name) {
  // The name was read from the host's screen: nothing in it may act on the terminal.
  std::string shown(name);
  for (char& c : shown) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and be blanked
    // too. ESC [2J prints as a space and [2J.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  say("Host file", shown, out_);
}

void TerminalTransfers::show_log() {
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(frame_.transfer().log.path(), ec);
  say("Transfer Log", (ec ? frame_.transfer().log.path() : path).string(), out_);
}

}  // namespace pelko::posix
