// The session dialog ("SessionBox"): the user picks or names a session file, picks or types a
// host from the host list, chooses the terminal model and may edit the port, TN3270E, the LU
// name, the host's alias and the User model's size. Choosing a file loads it at once and lets the
// window preview it; accepting writes the host list and the session file.
//
// The dialog's rules live here; the window system shows the controls of its control table and
// reports their events by id (SessionDialogView), and the session does what only it can
// (SessionDialogHost). Both may run nested message loops (message boxes, the alias box).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/host_list.h"
#include "config/session_file.h"
#include "dialogs/control_table.h"
#include "platform/ini_store.h"
#include "platform/ui.h"

namespace pelko::dialogs {

// Control ids of the session dialog.
namespace session_box {
inline constexpr std::int16_t kAccept = 300;
inline constexpr std::int16_t kCancel = 301;
inline constexpr std::int16_t kHelp = 302;
inline constexpr std::int16_t kDelete = 304;
inline constexpr std::int16_t kPort = 305;
inline constexpr std::int16_t kSessionFile = 306;
inline constexpr std::int16_t kHostName = 307;
inline constexpr std::int16_t kMod2 = 308;  // ..312: Mod 2, Mod 3, Mod 4, Mod 5, User
inline constexpr std::int16_t kUser = 312;
inline constexpr std::int16_t kUserWidth = 313;
inline constexpr std::int16_t kUserHeight = 314;
inline constexpr std::int16_t kTn3270e = 315;
inline constexpr std::int16_t kLuName = 316;
inline constexpr std::int16_t kAlias = 317;
inline constexpr std::int16_t kFileList = 325;
}  // namespace session_box

// The alias box's one field.
inline constexpr std::int16_t kAliasField = 400;
inline constexpr std::size_t kAliasFieldLength = 64;

inline constexpr std::string_view kSessionBoxTitle = "Connect to Host";
inline constexpr std::string_view kAliasBoxTitle = "Host Alias";
inline constexpr std::string_view kNewSessionFileCaption = "New Session File";
inline constexpr std::string_view kNewSessionFileText =
    "Session file %s does not exist but will be created.\n\nDo you want to add an icon for this "
    "session\nto the Pelko tn3270 program folder?\n";
inline constexpr std::string_view kScreenWidthText =
    "Screen size must be 80 to 200 characters wide";
inline constexpr std::string_view kScreenWidthCaption = "Screen Width Error";
inline constexpr std::string_view kScreenHeightText = "Screen size must be 20 to 72 lines high";
inline constexpr std::string_view kScreenHeightCaption = "Screen Height Error";
inline constexpr std::string_view kNoHostText = "Type or choose the name of a host to connect to.";
inline constexpr std::string_view kNoHostCaption = "No host name";
inline constexpr std::string_view kNoSessionFileText = "Type or choose the name of a session file.";
inline constexpr std::string_view kNoSessionFileCaption = "No session file";

// Combo box and edit styles of the table (the window system's own bits).
inline constexpr std::uint32_t kStyleGroup = 0x00020000;
inline constexpr std::uint32_t kStyleComboDropDown = 0x0002 | 0x0040;  // drop-down, auto scroll

// The tables, with their window fields; one dialog of each kind is open at a time.
std::span<ControlRecord> session_box_table();
std::span<ControlRecord> alias_box_table();

// The client size of the two dialogs.
inline constexpr int kSessionBoxWidth = 430;
inline constexpr int kSessionBoxHeight = 290;
inline constexpr int kAliasBoxWidth = 300;
inline constexpr int kAliasBoxHeight = 90;

enum class ControlEvent {
  Clicked,
  Changed,
  FocusGained,
  FocusLost,
  SelectionChanged,
  DoubleClicked
};

// The controls of the open dialog, by id.
class SessionDialogView {
 public:
  virtual ~SessionDialogView() = default;
  virtual void set_text(std::int16_t id, std::string_view text) = 0;
  virtual std::string text(std::int16_t id) = 0;
  virtual void set_checked(std::int16_t id, bool checked) = 0;
  virtual bool checked(std::int16_t id) = 0;
  virtual void enable(std::int16_t id, bool enabled) = 0;
  virtual void focus(std::int16_t id) = 0;
  virtual void select_all_text(std::int16_t id) = 0;
  virtual void limit_text(std::int16_t id, int characters) = 0;
  // The items of the combo box or the list box.
  virtual void set_items(std::int16_t id, const std::vector<std::string>& items) = 0;
  virtual void add_item(std::int16_t id, std::string_view item) = 0;
  virtual void remove_item(std::int16_t id, int index) = 0;
  virtual void select_item(std::int16_t id, int index) = 0;  // -1 selects none
  virtual int selected_item(std::int16_t id) = 0;            // -1 when none
  // The alias box, opened on a host's IP name; nothing when cancelled.
  virtual std::optional<std::string> ask_alias(std::string_view ip_name) = 0;
  virtual void open_help() = 0;
  virtual void end(bool accepted) = 0;
};

// What the session does for the dialog.
class SessionDialogHost {
 public:
  virtual ~SessionDialogHost() = default;
  virtual config::SessionFile& dialog_session_file() = 0;
  // The "*.ses" files of the program directory, sorted.
  virtual std::vector<std::string> session_files() = 0;
  // The session file just loaded is applied to the window at once.
  virtual void preview_session() = 0;
  virtual void clear_screen() = 0;
  // Always, explicit.
  virtual bool save_chosen_session() = 0;
  // The change-icon dialog, which places a shortcut to the session file.
  virtual void make_session_shortcut() = 0;
};

// The "*.ses" files of a directory, compared without case, sorted.
std::vector<std::string> session_files_in(const std::filesystem::path& directory);
// The name a typed session file is accepted as: lower case, ".ses" added when it has no "."; a
// file of the list that matches it without regard to case keeps its own spelling.
std::string dialog_session_name(std::string_view typed);

class SessionDialog {
 public:
  SessionDialog(SessionDialogView& view, SessionDialogHost& host, platform::IniStore& ini,
                platform::Ui& ui);

  // The dialog's controls exist: fill them.
  void open();
  void event(std::int16_t id, ControlEvent what);

  const config::HostList& hosts() const { return hosts_; }
  std::optional<std::size_t> selected_host() const { return selected_; }

 private:
  void load_and_show(const std::string& name);
  void show_model();
  void show_host_of_profile();
  void show_host(std::optional<std::size_t> index);
  // The host field's text becomes a host of the list (leaving the field, accepting); false when
  // it was refused.
  bool take_typed_host();
  void choose_model(int model);
  void check_user_size(std::int16_t id);
  void accept();
  void cancel();
  int checked_model();

  SessionDialogView& view_;
  SessionDialogHost& host_;
  platform::IniStore& ini_;
  platform::Ui& ui_;
  config::HostList hosts_;
  std::vector<std::string> files_;
  std::optional<std::size_t> selected_;
  bool showing_ = false;  // fields set by the dialog itself report changes too
  bool ended_ = false;
};

}  // namespace pelko::dialogs
