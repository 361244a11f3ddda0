// What the commands that run a live session do once the host has sent its first screen: type
// the --send scripts through the keyboard path, answer --stdin lines with "ok" or "error TEXT",
// print the screen (after every script with --print-each) and give the exit status.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "app/session.h"
#include "keyword/key_word.h"
#include "posix/command_line.h"
#include "posix/headless_ui.h"
#include "posix/native_session.h"
#include "posix/posix_socket.h"

namespace pelko::posix {

// How long the host must stay quiet after restoring the keyboard before its screen counts as
// complete: hosts that follow the unlocking record with more send them at once, so a little more
// than the gap between two records of one burst is enough, and every printed screen costs only
// that beyond the host's own answer.
inline constexpr std::chrono::milliseconds kDefaultSettle{5};
inline constexpr std::chrono::milliseconds kLongestSettle{60000};

struct DriveOptions {
  std::vector<std::vector<keyboard::KeyWord>> scripts;
  bool from_stdin = false;
  bool print_each = false;
  double timeout_seconds = 10;
  std::chrono::milliseconds settle = kDefaultSettle;
};

// --send, --stdin, --print-each, --timeout and --settle of `args`; false with a message for a
// bad one. Every script is checked here, before anything connects, so that a typing error sends
// nothing.
bool parse_drive_options(const Arguments& args, DriveOptions& out, std::string& error);

// Waits for the first screen (bounded by the timeout), then drives the session; the messages
// from `messages_shown` on are printed with the first screen. `command` prefixes the errors.
int drive_session(app::Session& session, HostSocket& socket, EventLoop& loop, HeadlessUi& ui,
                  const DriveOptions& options, std::string_view command,
                  std::size_t messages_shown = 0);

// Waits for the first screen (bounded by the timeout), then types the --send scripts and waits
// until the host's last screen is complete. kExitOk, or the exit status with the reason in
// `error`. For commands that go on with the session afterwards (`pelko transfer`).
int prepare_session(app::Session& session, HostSocket& socket, EventLoop& loop,
                    const DriveOptions& options, std::string& error);

}  // namespace pelko::posix
