/*
 * Turns control events into changes of the host list, the profile in the host's session file and
 * selected_, an index into hosts_. The open method fills the controls and loads the last session;
 * from then on event dispatches by control id, and accept is where the choices are saved. While
 * the code writes to controls itself it sets showing_, so that the change reports this causes are
 * dropped, and ended_ does the same once the dialog closes. The combo box must keep the order of
 * hosts_, and the file list that of files_, because an index from one is used directly in the
 * other.
 */
#include "dialogs/session_dialog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <system_error>

#include "config/program_settings.h"
#include "config/session_profile.h"
#include "screen/terminal_types.h"

namespace pelko::dialogs {
namespace {

using namespace session_box;
using K = ControlKind;

// The radio buttons have consecutive ids, 308 to 312, and id minus kMod2 is also used as the
// screen::TerminalModel value and as the profile's model byte. The order of the buttons therefore
// has to follow that enumeration.
constexpr int kModelCount = 5;

// The group style on "Mod 2" starts a group that runs up to the next record carrying it, the width
// field, so the five radio buttons form one group of their own.
std::array<ControlRecord, 30> session_box_records = {{
    control(K::StaticText, 0, "Session File", 10, 8),
    control(K::Edit, kSessionFile, "", 10, 26, 180, 20),
    control(K::ListBox, kFileList, "", 10, 56, 180, 176),
    control(K::StaticText, 0, "Host Name", 212, 8),
    control(K::ComboBox, kHostName, "", 212, 26, 206, 160, kStyleComboDropDown),
    control(K::StaticText, 0, "Port", 212, 62),
    control(K::Edit, kPort, "", 246, 60, 50, 20),
    control(K::CheckBox, kTn3270e, "TN3270E ", 310, 61),
    control(K::StaticText, 0, "LU Name", 212, 92),
    control(K::Edit, kLuName, "", 270, 90, 80, 20),
    control(K::PushButton, kAlias, "Alias...", 358, 89, 60, 22),
    control(K::PushButton, kDelete, "Delete Host", 212, 118, 90, 22),
    control(K::GroupFrame, 0, "Terminal Model", 212, 154, 206, 78),
    control(K::RadioButton, kMod2, "Mod 2 ", 222, 166, 0, 0, kStyleGroup),
    control(K::RadioButton, kMod2 + 1, "Mod 3 ", 222, 186),
    control(K::RadioButton, kMod2 + 2, "Mod 4 ", 222, 206),
    control(K::RadioButton, kMod2 + 3, "Mod 5 ", 292, 166),
    control(K::RadioButton, kUser, "User ", 292, 186),
    control(K::Edit, kUserWidth, "", 292, 208, 34, 18, kStyleGroup),
    control(K::StaticText, 0, "x", 332, 210),
    control(K::Edit, kUserHeight, "", 344, 208, 28, 18),
    control(K::DefaultPushButton, kAccept, "Connect", 10, 252, 80, 26, kStyleGroup),
    control(K::PushButton, kCancel, "Cancel", 100, 252, 80, 26),
    control(K::PushButton, kHelp, "Help", 338, 252, 80, 26),
}};

std::array<ControlRecord, 5> alias_box_records = {{
    control(K::StaticText, 0, "IP name or address to connect to", 10, 8),
    control(K::Edit, kAliasField, "", 10, 28, 280, 20),
    control(K::DefaultPushButton, 1, "Ok", 130, 58, 76, 24),
    control(K::PushButton, 2, "Cancel", 214, 58, 76, 24),
}};

// Text limits of the fields, by id.
struct TextLimit {
  std::int16_t id;
  int characters;
};
// These limits bound only the length. Five characters still admit port 99999 and three admit a
// width of 300, so port_from_text and check_user_size have to check the values themselves.
constexpr std::array<TextLimit, 7> kLimits = {{{kPort, 5},
                                               {kSessionFile, 128},
                                               {kHostName, 63},
                                               {kUserWidth, 3},
                                               {kUserHeight, 2},
                                               {kLuName, 8},
                                               {kAliasField, 64}}};

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char above 127 can have.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Reads the leading digits and gives 0 for text that is empty, does not start with a number or
// overflows an int. So "12x" is 12 and "" is 0, which check_user_size then treats as too small.
int number_of(std::string_view text) {
  text = config::trim_blanks(text);
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && end != text.data() ? value : 0;
}

}  // namespace

std::span<ControlRecord> session_box_table() { return session_box_records; }
std::span<ControlRecord> alias_box_table() { return alias_box_records; }

// A directory that cannot be read gives an empty list, since the error code forms are used and
// nothing is thrown for it.
std::vector<std::string> session_files_in(const std::filesystem::path& directory) {
  std::vector<std::string> out;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end;
       it.increment(ec)) {
    // If the file type cannot be read, only this entry is skipped: increment resets ec before the
    // loop condition tests it again.
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    // The length test keeps out a file named just ".ses"; "A.SES" passes because the ending is
    // compared in lower case.
    if (name.size() > 4 && lower(name.substr(name.size() - 4)) == ".ses") out.push_back(name);
  }
  std::sort(out.begin(), out.end(),
            [](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
  return out;
}

// For example " NewOne " becomes "newone.ses", while "new.one" keeps its ending because it already
// has a dot. Blank text stays empty, which accept tests for.
std::string dialog_session_name(std::string_view typed) {
  std::string name = lower(config::trim_blanks(typed));
  if (!name.empty() && name.find('.') == std::string::npos) name += ".ses";
  return name;
}

namespace {

// Unlike dialog_session_name this keeps the case, because accept stores the last session in the
// spelling of the listed file, and open has to load it under that spelling.
std::string with_extension(std::string_view typed) {
  std::string name(config::trim_blanks(typed));
  if (!name.empty() && name.find('.') == std::string::npos) name += ".ses";
  return name;
}

}  // namespace

// The four references are kept for the dialog's whole life, so their objects must outlive it. No
// control is touched before open.
SessionDialog::SessionDialog(SessionDialogView& view, SessionDialogHost& host,
                             platform::IniStore& ini, platform::Ui& ui)
    : view_(view), host_(host), ini_(ini), ui_(ui) {}

void SessionDialog::open() {
  showing_ = true;
  for (const TextLimit& l : kLimits) {
    // The alias field is a control of the alias box, not of this dialog.
    if (l.id != kAliasField) view_.limit_text(l.id, l.characters);
  }
  files_ = host_.session_files();
  view_.set_items(kFileList, files_);
  const std::string last = with_extension(config::read_last_session(ini_));
  view_.set_text(kSessionFile, last);
  hosts_ = config::HostList::load(ini_, ui_);
  std::vector<std::string> names;
  for (const config::HostRecord& h : hosts_.hosts()) names.push_back(h.host_name);
  view_.set_items(kHostName, names);
  showing_ = false;
  // This comes after the host list and the combo items are set, because it looks the profile's
  // host up in hosts_ and selects it in the combo box by index. It sets and clears showing_
  // itself.
  load_and_show(last);
  view_.focus(kHostName);
}

// A file that cannot be loaded leaves the fields as they were; the loader has told the user.
void SessionDialog::load_and_show(const std::string& name) {
  config::SessionFile& file = host_.dialog_session_file();
  // The new name must be in the profile before load runs, so the old profile is copied whole first
  // and put back if loading fails.
  const config::SessionProfile before = file.profile;
  config::set_text(file.profile.session_file, name);
  if (!file.load()) {
    file.profile = before;
    return;
  }
  showing_ = true;
  show_model();
  show_host_of_profile();
  showing_ = false;
}

void SessionDialog::show_model() {
  const config::SessionProfile& p = host_.dialog_session_file().profile;
  const int model = static_cast<int>(screen::terminal_model_from_byte(p.terminal_model));
  for (int m = 0; m < kModelCount; ++m)
    view_.set_checked(static_cast<std::int16_t>(kMod2 + m), m == model);
  choose_model(model);
}

// A profile whose host is not in the list falls back to the first host; only an empty list leads
// to the placeholder.
void SessionDialog::show_host_of_profile() {
  const auto at = hosts_.find(config::text_of(host_.dialog_session_file().profile.host_name));
  show_host(at ? at : (hosts_.empty() ? std::nullopt : std::optional<std::size_t>(0)));
}

// Makes index the selected host and fills the host, port, TN3270E and LU fields from it; no index
// shows the placeholder with the defaults. The LU name can be edited only while TN3270E is on.
void SessionDialog::show_host(std::optional<std::size_t> index) {
  // The old flag is restored rather than cleared, because load_and_show calls this while it is
  // still filling fields of its own. If the flag were off here, the port and LU texts set below
  // could come back as edits.
  const bool was_showing = showing_;
  showing_ = true;
  selected_ = index;
  if (!index) {
    view_.select_item(kHostName, -1);
    view_.set_text(kHostName, config::kPlaceholderHost);
    view_.set_text(kPort, "23");
    view_.set_checked(kTn3270e, true);
    view_.set_text(kLuName, "");
    view_.enable(kLuName, false);
  } else {
    const config::HostRecord& h = hosts_[*index];
    view_.select_item(kHostName, static_cast<int>(*index));
    view_.set_text(kHostName, h.host_name);
    view_.set_text(kPort, std::to_string(h.port));
    view_.set_checked(kTn3270e, h.tn3270e);
    view_.set_text(kLuName, h.lu_name);
    view_.enable(kLuName, h.tn3270e);
  }
  showing_ = was_showing;
}

// True means only that the text was not refused. With the placeholder in an empty list it is true
// and selected_ is still empty, so callers test selected_ as well.
bool SessionDialog::take_typed_host() {
  const std::string typed = view_.text(kHostName);
  const std::string_view name = config::trim_blanks(typed);
  // The field loses the focus often without being edited; this keeps the selected host from being
  // offered to the list again.
  if (selected_ && hosts_[*selected_].host_name == name) return true;
  std::size_t at = 0;
  switch (hosts_.add(typed, ui_, &at)) {
    case config::HostList::Added::Yes:
      // The new item goes into the combo box before show_host, which selects it there by index.
      view_.add_item(kHostName, hosts_[at].host_name);
      show_host(at);
      return true;
    case config::HostList::Added::Ignored:
      // A name already in the list is chosen; an empty one or the placeholder changes nothing.
      if (hosts_.find(name)) show_host(at);
      return true;
    case config::HostList::Added::Full:
    case config::HostList::Added::Refused:
      view_.focus(kHostName);
      return false;
  }
  return false;
}

// Shows the size of a model: the fixed models take it from the terminal type table, and User takes
// the rows and columns last stored in the profile. The profile is not changed, so switching to Mod
// 4 (43 rows) and back to User brings the user's own size back.
void SessionDialog::choose_model(int model) {
  const config::SessionProfile& p = host_.dialog_session_file().profile;
  screen::Geometry size =
      screen::TerminalTypeTable().entry(static_cast<screen::TerminalModel>(model)).size;
  const bool user = model == static_cast<int>(screen::TerminalModel::User);
  if (user) size = {p.user_rows, p.user_columns};
  const bool was_showing = showing_;
  showing_ = true;
  view_.set_text(kUserWidth, std::to_string(size.columns));
  view_.set_text(kUserHeight, std::to_string(size.rows));
  view_.enable(kUserWidth, user);
  view_.enable(kUserHeight, user);
  showing_ = was_showing;
}

int SessionDialog::checked_model() {
  for (int m = 0; m < kModelCount; ++m) {
    if (view_.checked(static_cast<std::int16_t>(kMod2 + m))) return m;
  }
  return 0;
}

// Runs when a size field loses the focus. For the fixed models it returns at once, since their
// fields show a table size that must not overwrite the user's own size in the profile.
void SessionDialog::check_user_size(std::int16_t id) {
  if (checked_model() != static_cast<int>(screen::TerminalModel::User)) return;
  const bool width = id == kUserWidth;
  const int low = width ? 80 : 20;
  const int high = width ? 200 : 72;
  int value = number_of(view_.text(id));
  if (value < low || value > high) {
    ui_.message_box(width ? kScreenWidthText : kScreenHeightText,
                    width ? kScreenWidthCaption : kScreenHeightCaption,
                    platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
    // The value moves to the nearer bound: a width of 300 becomes 200, a height of 5 becomes 20,
    // and an empty width, read as 0, becomes 80. The highest bound, 200, fits the profile's
    // one-byte fields.
    value = value < low ? low : high;
    showing_ = true;
    view_.set_text(id, std::to_string(value));
    showing_ = false;
    view_.focus(id);
  }
  config::SessionProfile& p = host_.dialog_session_file().profile;
  (width ? p.user_columns : p.user_rows) = static_cast<std::uint8_t>(value);
}

void SessionDialog::event(std::int16_t id, ControlEvent what) {
  if (ended_ || showing_) return;
  switch (id) {
    case kFileList:
      if (what == ControlEvent::SelectionChanged) {
        // The index is valid for files_ because open filled the list from it; -1, for no
        // selection, is ignored.
        const int at = view_.selected_item(kFileList);
        if (at < 0 || static_cast<std::size_t>(at) >= files_.size()) return;
        const std::string name = files_[static_cast<std::size_t>(at)];
        showing_ = true;
        view_.set_text(kSessionFile, name);
        showing_ = false;
        load_and_show(name);
        host_.preview_session();
      } else if (what == ControlEvent::DoubleClicked) {
        // The name is taken from the session file field, so a double click relies on the selection
        // change having put it there.
        accept();
      }
      return;
    case kHostName:
      if (what == ControlEvent::SelectionChanged) {
        const int at = view_.selected_item(kHostName);
        if (at >= 0 && static_cast<std::size_t>(at) < hosts_.size()) {
          show_host(static_cast<std::size_t>(at));
        }
      } else if (what == ControlEvent::FocusLost) {
        take_typed_host();
      } else if (what == ControlEvent::DoubleClicked) {
        accept();
      }
      return;
    case kPort:
      if (what == ControlEvent::FocusGained) view_.select_all_text(kPort);
      if (what == ControlEvent::Changed && selected_) {
        // The port is stored at every keystroke, while the field keeps what was typed. A number
        // outside 1 to 65535 is stored as 23.
        hosts_[*selected_].port = config::port_from_text(view_.text(kPort));
      }
      return;
    case kTn3270e:
      if (what != ControlEvent::Clicked) return;
      if (selected_) hosts_[*selected_].tn3270e = view_.checked(kTn3270e);
      view_.enable(kLuName, view_.checked(kTn3270e));
      return;
    case kLuName:
      if (what == ControlEvent::Changed && selected_) {
        // The string is built within the same expression because trim_blanks returns a view into
        // the temporary text.
        hosts_[*selected_].lu_name = std::string(config::trim_blanks(view_.text(kLuName)))
                                         .substr(0, config::kMaxLuNameLength);
      }
      return;
    case kDelete:
      if (what != ControlEvent::Clicked || !selected_) return;
      // Both removals need the same index, and selected_ is out of date after them; show_host then
      // sets it to the first host or to none.
      view_.remove_item(kHostName, static_cast<int>(*selected_));
      hosts_.remove(*selected_);
      show_host(hosts_.empty() ? std::nullopt : std::optional<std::size_t>(0));
      return;
    case kAlias:
      // A host just typed is taken into the list first, so that the alias goes to it and not to
      // the host selected before.
      if (what != ControlEvent::Clicked || !take_typed_host() || !selected_) return;
      if (const auto alias = view_.ask_alias(hosts_[*selected_].ip_name)) {
        hosts_.set_alias(*selected_, *alias, ui_);
      }
      return;
    case kUserWidth:
    case kUserHeight:
      if (what == ControlEvent::FocusLost) check_user_size(id);
      return;
    case kAccept:
      if (what == ControlEvent::Clicked) accept();
      return;
    case kCancel:
      if (what == ControlEvent::Clicked) cancel();
      return;
    case kHelp:
      if (what == ControlEvent::Clicked) view_.open_help();
      return;
    default:
      // Ids 308 to 312 become models 0 to 4.
      if (id >= kMod2 && id <= kUser && what == ControlEvent::Clicked) choose_model(id - kMod2);
      return;
  }
}

// Checks the host and then the session name, putting the focus on the field at fault, and asks
// about a new file before anything is written. Each early return leaves ended_ unset, so the user
// can correct the input and accept again.
void SessionDialog::accept() {
  if (!take_typed_host()) return;
  if (!selected_) {
    ui_.message_box(kNoHostText, kNoHostCaption, platform::MessageIcon::Exclamation,
                    platform::MessageButtons::Ok);
    view_.focus(kHostName);
    return;
  }
  std::string name = dialog_session_name(view_.text(kSessionFile));
  if (name.empty()) {
    ui_.message_box(kNoSessionFileText, kNoSessionFileCaption, platform::MessageIcon::Exclamation,
                    platform::MessageButtons::Ok);
    view_.focus(kSessionFile);
    return;
  }
  host_.clear_screen();
  // A listed file keeps its own spelling, which a file system that tells cases apart needs.
  const auto listed_file = std::find_if(files_.begin(), files_.end(),
                                        [&](const std::string& f) { return lower(f) == name; });
  const bool listed = listed_file != files_.end();
  if (listed) name = *listed_file;
  bool shortcut = false;
  if (!listed) {
    const auto answer =
        ui_.message_box(config::message_with(kNewSessionFileText, name), kNewSessionFileCaption,
                        platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel);
    if (answer == platform::MessageAnswer::Cancel) return;
    shortcut = answer == platform::MessageAnswer::Yes;
  }
  config::write_last_session(ini_, name);
  config::SessionProfile& p = host_.dialog_session_file().profile;
  // The reference is taken after the message box, whose nested message loop could otherwise let
  // events change the list under it.
  const config::HostRecord& h = hosts_[*selected_];
  config::set_text(p.session_file, name);
  config::set_text(p.host_name, h.host_name);
  config::set_text(p.last_host_name, h.ip_name);
  p.port = h.port;
  p.tn3270e_requested = h.tn3270e ? 1 : 0;
  config::set_text(p.lu_name, h.lu_name);
  // The size of the User model is not read here; check_user_size stores it when a size field loses
  // the focus.
  p.terminal_model = static_cast<std::uint8_t>(checked_model());
  if (shortcut) host_.make_session_shortcut();
  hosts_.save(ini_);
  host_.save_chosen_session();
  // Set before the view closes, so that events sent by closing controls, such as a lost focus, are
  // ignored. It is never cleared, so each opening needs a new SessionDialog.
  ended_ = true;
  view_.end(true);
}

// Changes to the host list are dropped with the dialog, because hosts_.save is called only from
// accept.
void SessionDialog::cancel() {
  ended_ = true;
  view_.end(false);
}

}  // namespace pelko::dialogs
