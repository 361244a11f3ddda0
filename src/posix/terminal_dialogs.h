// The connect dialog of `pelko start` without a host: the host list of pelko.ini offered on the
// terminal as a numbered choice. The answer goes through the same session dialog as
// pelko32.exe's, so that accepting it keeps the host in the list, writes LastSession and saves
// the session file in the same way.
#pragma once

#include <iosfwd>

#include "app/session_frame.h"
#include "app/subsystems.h"
#include "platform/ini_store.h"
#include "posix/headless_ui.h"

namespace pelko::posix {

class TerminalDialogs final : public app::ConfigurationDialogs {
 public:
  // Questions are written to `out` and answered by a line of `in`.
  TerminalDialogs(std::istream& in, std::ostream& out, app::SessionFrame& frame,
                  platform::IniStore& ini, HeadlessUi& ui)
      : in_(in), out_(out), frame_(frame), ini_(ini), ui_(ui) {}

  // The hosts, numbered from 1, then a number, a host name, or an empty line (or the end of the
  // input) to cancel.
  bool connect() override;

 private:
  std::istream& in_;
  std::ostream& out_;
  app::SessionFrame& frame_;
  platform::IniStore& ini_;
  HeadlessUi& ui_;
  // The messages shown so far have been written out.
  void write_new_messages();
  std::size_t messages_written_ = 0;
};

}  // namespace pelko::posix
