// Arbitrary bytes as a session file: the loader must read at most the record, apply the upgrade
// rules for whatever size it sees, and leave a profile that the screen and the write path can
// take; option access and the description must work on whatever the file held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

#include "config/ini_file.h"
#include "config/options.h"
#include "config/profile_apply.h"
#include "config/profile_text.h"
#include "config/session_file.h"
#include "reused_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelko;
  static const std::string path = "/tmp/pelko_fuzz_session_" + std::to_string(getpid()) + ".ses";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Most inputs get the right header, so that the record and the upgrade rules are reached.
    if (size > 0 && (data[0] & 1) == 0) {
      out.write(config::kSessionHeader.data(),
                static_cast<std::streamsize>(config::kSessionHeader.size()));
      if (size > 1) out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    } else {
      out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
  }
  platform::NullUi ui;
  config::MemoryIniStore ini;
  platform::NullSessionWindow window;
  config::SessionFile f(ui, ini, window);
  config::set_text(f.profile.session_file, path);
  if (!f.load()) return 0;
  if (std::memcmp(&f.profile, &f.saved_copy(), config::kProfileSize) != 0) std::abort();
  if (f.profile.default_columns == 0 || f.profile.default_rows == 0) std::abort();

  screen::Screen& s = fuzz::reused_screen().fresh();
  config::apply_profile_to_screen(f.profile, s);
  s.erase_and_set_mode(screen::ScreenMode::Default);
  s.erase_and_set_mode(screen::ScreenMode::Alternate);
  if (s.ps.size() > screen::kMaxPositions) std::abort();
  const auto options = config::write_options_from(f.profile, config::ProgramSettings{});
  (void)options;

  for (const auto& o : config::kOptionTable) {
    config::OptionValue v = config::option_value(f.profile, o);
    config::NullChangeEffects none;
    // Values the file holds may be out of range; a set must refuse them without harm.
    config::set_option(f.profile, o.section, o.item, v, none);
  }
  const std::string text = config::describe_profile(f.profile);
  config::SessionProfile back{};
  config::DescriptionReader reader(back);
  config::DescriptionError error;
  reader.apply(text, error);
  return 0;
}
