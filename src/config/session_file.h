// Loading and saving the session profile. A session file is a 24-byte header followed by the
// profile record; files written by earlier versions are shorter, and their size tells which
// fields they lack, so a load fills those from the upgrade rules. The saved profile copy is the
// profile as it was last loaded or saved: an automatic save writes only when the two differ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/session_profile.h"
#include "platform/ini_store.h"
#include "platform/session_window.h"
#include "platform/ui.h"
#include "screen/geometry.h"

namespace pelko::config {

inline constexpr std::string_view kSessionHeader = "Pelko Session V1.00     ";
static_assert(kSessionHeader.size() == 24);
inline constexpr std::size_t kSessionFileSize = kSessionHeader.size() + kProfileSize;
// The first version's files: anything shorter was cut short, not written by an older version.
inline constexpr std::size_t kOldestSessionFileSize = 1936;

inline constexpr std::string_view kSessionErrorCaption = "Pelko Session File Error";
inline constexpr std::string_view kSaveErrorCaption = "File Save Error";

// The file name a load or save works on: the session file field, with ".ses" added when the name
// has no "." anywhere.
std::string session_work_name(std::string_view session_file);

// The session identity of a work name: its first eight bytes as two little-endian 32-bit values.
struct SessionIdentity {
  std::uint32_t first = 0;
  std::uint32_t second = 0;
};
SessionIdentity session_identity(std::string_view work_name);

// Fills the fields that a file of `file_size` bytes (header included) did not have, in the order
// of the versions that added them, then gives a zero default-mode size the 80 x 24 screen.
void apply_upgrade_rules(SessionProfile& profile, std::size_t file_size);

// The print layouts an upgraded file gets, in print-mode order.
PrintLayout default_print_layout(int print_mode);

// What a save needs to know of the window to record it for the default-mode screen.
struct WindowMetrics {
  screen::Geometry current_screen{24, 80};
  int cell_width = 0;
  int cell_height = 0;
};

enum class SaveMode { Always, IfChanged };

class SessionFile {
 public:
  SessionFile(platform::Ui& ui, platform::IniStore& ini, platform::SessionWindow& window)
      : ui_(&ui), ini_(&ini), window_(&window) {}

  SessionProfile profile{};
  // The `NoAutoSave` program setting: saves that are not explicit do nothing.
  bool no_auto_save = false;

  const SessionProfile& saved_copy() const { return saved_; }

  // Fills the profile from the file named in its session file field. A missing file, a wrong
  // header, a file shorter than the first version's or one that cannot be read is reported to
  // the user and leaves the profile as it was; a file of an older version is upgraded. Unlike a
  // save, a load is never skipped, so it takes no explicit flag.
  bool load();

  // Writes the profile to the file named in its session file field, whole or not at all (the old
  // file stays as it was after a failure, which is reported with the system's reason); on
  // success `LastSession` in the initialisation file names it. Automatic saves pass
  // explicit_save = false. A file that the last load of its name refused is not replaced while
  // it is there: that is reported and the save fails.
  bool save(SaveMode mode, bool explicit_save, const WindowMetrics& metrics);

 private:
  platform::Ui* ui_;
  platform::IniStore* ini_;
  platform::SessionWindow* window_;
  SessionProfile saved_{};
  std::string refused_;  // the file a load refused, as the same file's key under any name
};

}  // namespace pelko::config
