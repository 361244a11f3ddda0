// One screen for a whole fuzz run. A new screen per input costs more than most inputs do (its
// planes and the undo copy are 200 KB to clear, under the sanitizers too), so every input starts
// from the same screen put back into the state of a newly built one.
//
// Only the positions a screen can have used are cleared. The geometry changes only by erasing,
// which clears the larger of the old and the new size, and an erase switches only between the
// default and the alternate size; so nothing lies beyond the largest of those two and the current
// size. The undo copy is left as it is: a host write only writes it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "screen/presentation_space.h"

namespace pelko::fuzz {

class ReusedScreen {
 public:
  screen::Screen& fresh() {
    screen::Screen& s = screen_;
    screen::PresentationSpace& ps = s.ps;
    const int used = std::max({ps.size(), s.default_size().size(), s.alternate_size().size()});
    const auto n = static_cast<std::size_t>(std::clamp(used, 0, screen::kMaxPositions));
    auto& pl = ps.planes;
    for (screen::Plane* p : {&pl.character, &pl.field_attribute, &pl.colour, &pl.highlight,
                             &pl.charset, &pl.host_byte, &ps.changed}) {
      std::fill_n(p->begin(), n, std::uint8_t{0});
    }
    ps.geometry = {};
    ps.mode = screen::ScreenMode::None;
    ps.buffer_address = 0;
    ps.cursor = 0;
    ps.registers = {};
    ps.last_extended = {};
    ps.current_field_attribute = 0;
    ps.formatted = false;
    ps.unprotected_field_count = 0;
    ps.undo.cursor = 0;
    ps.undo.available = false;

    s.modes = {};
    s.options = {};
    s.terminal_types = {};
    s.terminal_type = s.terminal_types.entry(s.options.model).name;
    s.code_page = intl::builtin_us_screen_code_page();
    s.aid = screen::kNoAid;
    s.wcc = 0;
    s.lu_name.clear();
    s.insert_mode = false;
    // The status a new screen has. The one kept for Reset changes only when typing enters an
    // operator error, which no host data does.
    s.set_status(screen::Status::NotConnected);
    return s;
  }

  platform::NullUi& ui() { return ui_; }

 private:
  platform::NullUi ui_;
  screen::Screen screen_{ui_};
};

// Built on first use and never destroyed, so that no input pays for it and the exit does not
// run its destructor behind a failing input's back.
inline ReusedScreen& reused_screen() {
  static ReusedScreen* const s = new ReusedScreen;
  return *s;
}

}  // namespace pelko::fuzz
