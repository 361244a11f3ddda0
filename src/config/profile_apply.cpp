/*
 * Copies values from the session profile and the program settings into the screen and into a new
 * set of write options. The default screen size is bounded on the way, flags become true for any
 * nonzero byte, and sounds are copied into strings so that the options do not point into the
 * profile.
 */
#include "config/profile_apply.h"

#include <algorithm>

namespace pelko::config {

void apply_profile_to_screen(const SessionProfile& p, screen::Screen& screen) {
  screen::Geometry size{p.default_rows, p.default_columns};
  // Rows and columns are replaced one at a time: 0 rows with 132 columns gives 24 x 132 before the
  // upper bounds apply. Negative values take the defaults too.
  if (size.rows <= 0) size.rows = 24;
  if (size.columns <= 0) size.columns = 80;
  // A damaged file must not give a screen larger than the planes.
  size.rows = std::min(size.rows, screen::kMaxRows);
  size.columns = std::min(size.columns, screen::kMaxColumns);
  screen.options.default_size = size;
  screen.options.model = screen::terminal_model_from_byte(p.terminal_model);
  for (int i = 0; i < static_cast<int>(screen.options.colour_items.size()); ++i) {
    screen.options.colour_items[static_cast<std::size_t>(i)] = colour_byte(p, i);
  }
  screen.terminal_types.set_user_size({p.user_rows, p.user_columns});
}

datastream::WriteOptions write_options_from(const SessionProfile& p, const ProgramSettings& s) {
  datastream::WriteOptions o;
  o.show_window_on_update = p.show_window_on_update != 0;
  o.alarm = p.alarm != 0;
  o.alarm_sound = std::string(text_of(p.alarm_sound));
  o.update_notification = p.update_notification != 0;
  o.update_after_seconds = p.update_after_seconds;
  o.update_sound = std::string(text_of(p.update_sound));
  o.convert_nulls_to_blanks = p.convert_nulls_to_blanks != 0;
  o.cmd_chaining = s.cmd_chaining != 0;
  o.always_update_transaction_time = s.always_update_tran_time != 0;
  return o;
}

}  // namespace pelko::config
