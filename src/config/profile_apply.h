// The values other subsystems take from the session profile and the program settings: the
// screen's geometry, model and colours, the User model's size, and the options of the write
// path. The owner of the profile runs these after a load and after a change.
#pragma once

#include "config/program_settings.h"
#include "config/session_profile.h"
#include "datastream/record_dispatcher.h"
#include "screen/presentation_space.h"

namespace pelko::config {

// Default-mode size (80 x 24 for zeros; never beyond what the planes hold), terminal model,
// colour items, and the User model's size in the terminal type table.
void apply_profile_to_screen(const SessionProfile& profile, screen::Screen& screen);

datastream::WriteOptions write_options_from(const SessionProfile& profile,
                                            const ProgramSettings& settings);

}  // namespace pelko::config
