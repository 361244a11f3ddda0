// Loading and saving the tool bar's and the keypad's definition blocks: the profile's files
// (with "standard.bar" as the tool bar's fallback), a file the user picks, saving through the
// chooser, the one-time conversion of old files written back at once, and the editors' lists
// "tool.lst" and "toolword.lst". Every failure is a message box with the program's own text; a
// failed load leaves the block in use as it was.
//
// All calls come from the session thread; the chooser may run a nested message loop.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "keypad/button_block.h"
#include "platform/file_chooser.h"
#include "platform/ui.h"

namespace pelko::keypad {

inline constexpr std::string_view kStandardToolbarFile = "standard.bar";
inline constexpr std::string_view kStandardKeypadFile = "standard.pad";
inline constexpr std::string_view kDefaultToolbarFile = "bar.def";
inline constexpr std::string_view kDefaultKeypadFile = "pad.def";
inline constexpr std::string_view kToolListFile = "tool.lst";
inline constexpr std::string_view kToolWordListFile = "toolword.lst";

inline constexpr std::string_view kFileNotFoundCaption = "Pelko - file not found";
inline constexpr std::string_view kFileErrorCaption = "Pelko File Error";
inline constexpr std::string_view kInstallationErrorCaption = "Pelko Installation Error";
inline constexpr std::string_view kStandardToolbarMissingText =
    "File \"standard.bar\" was not found.\nYou may need to re-install Pelko.";
inline constexpr std::string_view kNoAlternateToolbarText =
    "Tool file \"%s\" was not found and\nStandard.bar could not be opened as an alternate.";
inline constexpr std::string_view kAlternateToolbarText =
    "Tool file \"%s\" was not found.\nStandard.bar will be used as an alternate.";
inline constexpr std::string_view kInvalidToolbarText =
    "%s is not a valid Pelko Toolfile for this version";
inline constexpr std::string_view kKeypadMissingText = "KeyPad file \"%s\" not found";
inline constexpr std::string_view kInvalidKeypadText =
    "%s is not a valid Pelko KeyPad file for this version";
inline constexpr std::string_view kToolListMissingText =
    "File \"%s\" was not found.\nYou may need to re-install Pelko.";
inline constexpr std::string_view kInvalidToolListText =
    "TOOL.LST is not a valid tool file for this version";
inline constexpr std::string_view kInvalidToolWordListText =
    "Tool list \"%s\" is not a valid tool file for this version";
inline constexpr std::string_view kSaveErrorText = "Error %d while saving %s";
inline constexpr std::string_view kSaveErrorCaption = "File Save Error";
inline constexpr std::string_view kLoadToolbarTitle = "Load a Toolbar File";
inline constexpr std::string_view kLoadKeypadTitle = "Load a KeyPad File";
inline constexpr std::string_view kSaveToolbarTitle = "Save Toolbar File";
inline constexpr std::string_view kSaveKeypadTitle = "Save KeyPad File";
inline constexpr std::string_view kToolbarFilter = "*.bar";
inline constexpr std::string_view kKeypadFilter = "*.pad";

// What the files need of the session profile: the two file names (EDITTOOLBAR, EDITKEYPAD) and
// saving the session file after the fallback replaced the tool bar's.
class BarProfile {
 public:
  virtual ~BarProfile() = default;
  virtual std::string toolbar_file() = 0;
  virtual void set_toolbar_file(std::string_view name) = 0;
  virtual std::string keypad_file() = 0;
  virtual void save_session() = 0;
};

class BarFiles {
 public:
  // Relative names are found in `directory`, the program's folder.
  BarFiles(std::filesystem::path directory, platform::Ui& ui, platform::FileChooser& chooser,
           BarProfile& profile);

  enum class Mode { Choose = 0, SaveAs = 1, Profile = 2 };
  // 1 on success, 0 on failure (a cancelled chooser included).
  int load_toolbar(Mode mode) { return run(BlockKind::Toolbar, mode); }
  int load_keypad(Mode mode) { return run(BlockKind::Keypad, mode); }

  // One named file into the block of its kind; false after the message. A file made before the
  // immediate bit existed is converted and written back (a file that cannot be written keeps
  // working from memory).
  bool load_file(BlockKind kind, const std::string& name);
  // The block of that kind, header and saved length, whole or not at all; false after the
  // message.
  bool save_file(BlockKind kind, const std::string& name);

  // "tool.lst" or "toolword.lst" of the program folder (the editors' offers); nullopt after the
  // message.
  std::optional<ButtonBlock> load_tool_list(std::string_view name);

  const ButtonBlock& toolbar() const { return toolbar_; }
  const ButtonBlock& keypad() const { return keypad_; }
  ButtonBlock& block(BlockKind kind) { return kind == BlockKind::Toolbar ? toolbar_ : keypad_; }

  std::filesystem::path resolve(std::string_view name) const;

 private:
  int run(BlockKind kind, Mode mode);
  bool load_profile_toolbar();
  bool load_profile_keypad();
  void message(std::string_view text, std::string_view caption);

  std::filesystem::path directory_;
  platform::Ui& ui_;
  platform::FileChooser& chooser_;
  BarProfile& profile_;
  ButtonBlock toolbar_;
  ButtonBlock keypad_;
};

// The header and the block of a file's bytes; nullopt when the header differs or the block is
// refused. The loaders and the fuzz target share it.
std::optional<ButtonBlock> parse_bar_file(BlockKind kind, std::span<const std::uint8_t> bytes,
                                          BlockError* error = nullptr);

}  // namespace pelko::keypad
