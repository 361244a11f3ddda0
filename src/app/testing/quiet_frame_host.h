// The OS side of a session frame for the frame's tests: the one session of its process, no
// shared files, and a first-record timer that never fires (the tests feed the host's records
// themselves). A test that watches a host call derives from it and overrides that call.
#pragma once

#include "app/session_frame.h"

namespace pelko::app::testing {

class QuietFrameHost : public FrameHost {
 public:
  int take_session_index(int) override { return 0; }
  int shared_file_count() override { return 0; }
  void start_first_record_timer(int) override {}
  void kill_first_record_timer() override {}
};

}  // namespace pelko::app::testing
