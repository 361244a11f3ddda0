/*
 * Keeps one writable table of dialog controls and reads icon positions back from it, so hit
 * testing and the selection frame follow the icon records themselves. A press becomes an icon
 * number in icon_at, and that number then moves the frame or changes the profile. Separately, a
 * session path is reduced to a file name and built into a shortcut plan, which is only data: no
 * file is created here.
 */
#include "dialogs/session_icons.h"


namespace pelko::dialogs {
namespace {

using namespace icon_box;
using K = ControlKind;

constexpr int kScreenBorderItem = 24;
constexpr int kIconSize = 32;

// Eight icons fill the first row and the rest the second, 40 pixels apart: icon 9 gets (50, 70)
// and the label pelko09. The two digits overwrite the zeros in the name.
constexpr ControlRecord icon_record(int n) {
  const int x = n < 8 ? 10 + 40 * n : 10 + 40 * (n - 8);
  const int y = n < 8 ? 30 : 70;
  char name[] = "pelko00";
  name[5] = static_cast<char>('0' + n / 10);
  name[6] = static_cast<char>('0' + n % 10);
  return control(K::Icon, static_cast<std::int16_t>(n), name, static_cast<std::int16_t>(x),
                 static_cast<std::int16_t>(y), kIconSize, kIconSize);
}

// The selection frame is the fifth record; the icons follow it.
constexpr std::size_t kFrameRecord = 4;
// icon_place adds the icon number to this index, so the icon records must stay together and in
// order, and both indexes must follow any record inserted before them.
constexpr std::size_t kFirstIconRecord = 5;

std::array<ControlRecord, 21> icon_box_records = {{
    control(K::DefaultPushButton, kOk, "Ok", 350, 10, 70, 22),
    control(K::PushButton, kCancel, "Cancel", 350, 34, 70, 22),
    control(K::PushButton, kHelp, "Help", 350, 58, 70, 22),
    control(K::StaticText, 0, "Select an icon for this session", 10, 6),
    control(K::Rectangle, 0, "", 8, 28, 37, 37, kShapeOutlineOnly | 1, 0x000000),
    icon_record(0),
    icon_record(1),
    icon_record(2),
    icon_record(3),
    icon_record(4),
    icon_record(5),
    icon_record(6),
    icon_record(7),
    icon_record(8),
    icon_record(9),
    icon_record(10),
    icon_record(11),
    control(K::CheckBox, kUseColour, "Use icon color for screen border ", 10, 114),
    control(K::RadioButton, kToFolder, "Add icon to Pelko folder", 220, 94, 0, 0, 0x00020000),
    control(K::RadioButton, kToDesktop, "Add icon to Desktop", 220, 112),
}};

bool refused_in_file_names(char c) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed and would count as
  // control characters.
  const auto u = static_cast<unsigned char>(c);
  if (u < 0x20) return true;
  for (char bad : std::string_view("<>:\"/\\|?*")) {
    if (c == bad) return true;
  }
  return false;
}

std::string joined(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && out.back() != '\\' && out.back() != '/') out += '\\';
  out += name;
  return out;
}

}  // namespace

std::span<ControlRecord> icon_box_table() { return icon_box_records; }
ControlRecord& selection_frame() { return icon_box_records[kFrameRecord]; }

IconPlace icon_place(int icon) {
  // The remainder folds numbers past the last icon back into the table: kIconCancelled, 99, reads
  // the place of icon 3.
  const ControlRecord& r =
      icon_box_records[kFirstIconRecord + static_cast<std::size_t>(icon % kIconCount)];
  return {r.x, r.y};
}

void place_selection_frame(int icon) {
  const IconPlace at = icon_place(icon);
  selection_frame().x = static_cast<std::int16_t>(at.x - 2);
  selection_frame().y = static_cast<std::int16_t>(at.y - 2);
}

std::optional<int> icon_at(int x, int y) {
  for (int n = 0; n < kIconCount; ++n) {
    const IconPlace at = icon_place(n);
    // The comparisons are strict, so icon 0 answers to x 6..46 and y 28..64. Neighbours in a row
    // share one column, here x = 46, and the lower number wins because it is tried first.
    if (x > at.x - 5 && x < at.x + kIconSize + 5 && y > at.y - 3 && y < at.y + kIconSize + 3) {
      return n;
    }
  }
  return std::nullopt;
}

bool apply_icon_to_profile(config::SessionProfile& p, int icon, bool use_colour) {
  // An icon out of range leaves the profile untouched, whereas the later false returns come after
  // the icon number has been stored.
  if (icon < 0 || icon >= kIconCount) return false;
  p.window_icon = static_cast<std::uint8_t>(0x80 | icon);
  if (icon >= kColouredIcons || !use_colour) return false;
  const int index = p.colour_foreground[kScreenBorderItem] & 0x0F;
  // The first eight entries are the host's base colours.
  if (index <= 7) return false;
  const IconColour c = kIconColours[static_cast<std::size_t>(icon)];
  // The palette entry takes blue first, the reverse of the order in IconColour.
  p.palette[static_cast<std::size_t>(index)] = {c.blue, c.green, c.red, 0};
  return true;
}

// The trim at the end must follow the filter, since dropping a character can expose a dot: "a.?"
// becomes "a." and then "a". A path ending in a separator gives an empty name.
std::string shortcut_session_name(std::string_view session_file) {
  const auto slash = session_file.find_last_of("\\/:");
  if (slash != std::string_view::npos) session_file.remove_prefix(slash + 1);
  std::string out;
  for (char c : session_file) {
    if (!refused_in_file_names(c)) out += c;
  }
  // A name may not end in a dot or a blank.
  while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
  return out;
}

std::string quoted_argument(std::string_view session_file) {
  std::string out = "\"";
  for (char c : session_file) {
    if (c != '"') out += c;
  }
  return out + '"';
}

std::optional<ShortcutPlan> shortcut_plan(const ShortcutFolders& folders, bool to_desktop,
                                          bool use_user_programs,
                                          std::string_view program_directory,
                                          std::string_view session_file, int icon) {
  const std::string name = shortcut_session_name(session_file);
  // Tested before the prefix and the extension are added, because the file name could not be empty
  // afterwards.
  if (name.empty()) return std::nullopt;
  const std::string file_name = std::string(kShortcutGroup) + " " + name + ".lnk";
  ShortcutPlan plan;
  if (to_desktop) {
    if (folders.desktop.empty()) return std::nullopt;
    plan.folder = folders.desktop;
  } else {
    const std::string& programs = use_user_programs || folders.common_programs.empty()
                                      ? folders.user_programs
                                      : folders.common_programs;
    if (programs.empty()) return std::nullopt;
    plan.folder = joined(programs, kShortcutGroup);
    plan.open_folder = true;
  }
  plan.file = joined(plan.folder, file_name);
  plan.target = joined(program_directory, "pelko32.exe");
  plan.arguments = quoted_argument(session_file);
  plan.working_directory = std::string(program_directory);
  plan.description = std::string(kShortcutGroup);
  plan.icon = icon;
  return plan;
}

}  // namespace pelko::dialogs
