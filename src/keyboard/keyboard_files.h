// Loading and saving the keyboard table: the profile's keyboard file with "standard.key" as the
// fallback, a file the user picks, and saving with the country layout undone. Every failure is a
// message box with the program's own text; a failed load leaves the table as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "intl/country_tables.h"
#include "keyboard/keyboard_table.h"
#include "platform/file_chooser.h"
#include "platform/ui.h"

namespace pelko::keyboard {

inline constexpr std::string_view kStandardKeyFile = "standard.key";
inline constexpr std::string_view kDefaultKeyFile = "key.def";

inline constexpr std::string_view kFileNotFoundCaption = "Pelko - file not found";
inline constexpr std::string_view kStandardKeyMissingText =
    "File \"standard.key\" was not found.\nYou may need to re-install Pelko.";
inline constexpr std::string_view kNoAlternateText =
    "Key file \"%s\" was not found and\nStandard.key could not be opened as an alternate.";
inline constexpr std::string_view kAlternateText =
    "Key file \"%s\" was not found.\nStandard.key will be used as an alternate.";
inline constexpr std::string_view kInvalidKeyFileText = "%s is not a valid Pelko keyfile";
inline constexpr std::string_view kFileErrorCaption = "Pelko File Error";
inline constexpr std::string_view kSaveErrorText = "Error %d while saving %s";
inline constexpr std::string_view kSaveErrorCaption = "File Save Error";
inline constexpr std::string_view kLoadChooserTitle = "Load a Keyboard File";
inline constexpr std::string_view kSaveChooserTitle = "Save Keyboard File";
inline constexpr std::string_view kKeyFileFilter = "*.key";

// What the keyboard files need of the session: the profile's keyboard file (EDITKEYBOARD) and
// saving the session file after the fallback replaced it.
class KeyboardProfile {
 public:
  virtual ~KeyboardProfile() = default;
  virtual std::string keyboard_file() = 0;
  virtual void set_keyboard_file(std::string_view name) = 0;
  virtual void save_session() = 0;
};

class KeyboardFiles {
 public:
  // Relative names are found in `directory`, the program's folder. The table and the layout are
  // the session's; the layout's save areas are written by every load.
  KeyboardFiles(std::filesystem::path directory, KeyboardTable& table,
                std::span<intl::LayoutEntry> layout, platform::Ui& ui,
                platform::FileChooser& chooser, KeyboardProfile& profile);

  // The layout the table follows; a new country selection brings a new list.
  void set_layout(std::span<intl::LayoutEntry> layout) { layout_ = layout; }

  enum class Mode { Choose = 0, SaveAs = 1, Profile = 2 };
  // 1 on success, 0 on failure (a cancelled chooser included).
  int load_keyboard(Mode mode);

  // One named file into the table (steps 2 to 5 of a load); false after the message.
  bool load_file(const std::string& name);
  // The table, layout undone, to a file, whole or not at all; false after the message, which
  // gives the system's reason.
  bool save_file(const std::string& name);

  std::filesystem::path resolve(std::string_view name) const;

 private:
  bool load_profile_file();

  std::filesystem::path directory_;
  KeyboardTable& table_;
  std::span<intl::LayoutEntry> layout_;
  platform::Ui& ui_;
  platform::FileChooser& chooser_;
  KeyboardProfile& profile_;
};

// A message text with its one "%s" or "%d" and "%s" filled in.
std::string format_message(std::string_view pattern, std::string_view name);
std::string format_message(std::string_view pattern, int number, std::string_view name);

}  // namespace pelko::keyboard
