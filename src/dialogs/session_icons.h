// Session icons and shortcuts: the change-icon dialog's table and rules (which icon a press hits,
// what applying an icon changes in the profile) and the shortcut to a session file that the
// dialog places in the program's Start-menu folder or on the desktop.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "config/session_profile.h"
#include "dialogs/control_table.h"

namespace pelko::dialogs {

inline constexpr int kIconCount = 12;
// The icons with a colour for the screen border.
inline constexpr int kColouredIcons = 8;
inline constexpr int kIconCancelled = 99;

namespace icon_box {
inline constexpr std::int16_t kOk = 1000;
inline constexpr std::int16_t kCancel = 1001;
inline constexpr std::int16_t kHelp = 1002;
inline constexpr std::int16_t kUseColour = 2001;
inline constexpr std::int16_t kToFolder = 2002;
inline constexpr std::int16_t kToDesktop = 2003;
inline constexpr int kWidth = 434;
inline constexpr int kHeight = 170;
}  // namespace icon_box

inline constexpr std::string_view kIconBoxTitle = "Change Icon";
inline constexpr std::string_view kIconHelpKeyword = "change icon";

struct IconColour {
  std::uint8_t red, green, blue;
};
inline constexpr std::array<IconColour, kColouredIcons> kIconColours = {{{0x40, 0x40, 0x40},
                                                                         {0x80, 0x00, 0x00},
                                                                         {0x80, 0x80, 0x00},
                                                                         {0x00, 0x80, 0x00},
                                                                         {0x00, 0x80, 0x80},
                                                                         {0x00, 0x00, 0x80},
                                                                         {0x80, 0x00, 0x80},
                                                                         {0x00, 0x00, 0x00}}};

// The table of the dialog; record `selection_frame_record()` is the frame around the selection.
std::span<ControlRecord> icon_box_table();
ControlRecord& selection_frame();
// Where icon n is drawn.
struct IconPlace {
  int x, y;
};
IconPlace icon_place(int icon);
// The frame lies 2 pixels left of and above the icon.
void place_selection_frame(int icon);
// The icon a press or move at (x, y) hits: within 5 pixels left and right and 3 above and below.
std::optional<int> icon_at(int x, int y);

// What the dialog gives its caller.
struct IconChoice {
  int icon = kIconCancelled;
  bool use_colour = false;
  bool to_desktop = false;
};

// Applying icon n: the profile's icon number becomes n with the chosen bit; with use_colour the
// border's palette entry takes the icon's colour, but only an entry above 7 and only for the
// coloured icons. True when the palette changed.
bool apply_icon_to_profile(config::SessionProfile& profile, int icon, bool use_colour);

// The shortcut to a session file.
struct ShortcutFolders {
  std::string desktop;
  std::string common_programs;  // empty when not found
  std::string user_programs;
};
struct ShortcutPlan {
  std::string folder;  // made when missing; opened afterwards unless on the desktop
  std::string file;    // the .lnk file in it
  std::string target;
  std::string arguments;
  std::string working_directory;
  std::string description;
  int icon = 0;
  bool open_folder = false;
};
inline constexpr std::string_view kShortcutGroup = "Pelko tn3270";
// The session file as a shortcut name: its base name, without the characters file names cannot
// hold.
std::string shortcut_session_name(std::string_view session_file);
// The session file as the one argument of the program: quoted, so that a name with blanks
// stays one argument.
std::string quoted_argument(std::string_view session_file);
// Where the shortcut goes: on the desktop, or in the group folder of the common programs, or of
// the user's own programs when there is no common one (`use_user_programs`). Nothing when the
// folder needed is not known.
std::optional<ShortcutPlan> shortcut_plan(const ShortcutFolders& folders, bool to_desktop,
                                          bool use_user_programs,
                                          std::string_view program_directory,
                                          std::string_view session_file, int icon);

}  // namespace pelko::dialogs
