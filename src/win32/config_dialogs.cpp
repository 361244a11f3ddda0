#include "win32/config_dialogs.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <array>
#include <vector>

#include "config/session_profile.h"
#include "dialogs/control_table.h"
#include "dialogs/session_dialog.h"
#include "win32/control_dialog.h"
#include "win32/win32_text.h"

namespace pelko::win32 {
namespace {

using dialogs::ControlEvent;
using dialogs::ControlKind;
using K = dialogs::ControlKind;

std::wstring text_of_window(HWND w) {
  const int n = GetWindowTextLengthW(w);
  std::wstring text(static_cast<std::size_t>(n > 0 ? n : 0) + 1, L'\0');
  const int got = GetWindowTextW(w, text.data(), n + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}

bool is_combo(const ControlDialog& d, std::int16_t id) {
  const dialogs::ControlRecord* r = dialogs::find_record(d.table(), id);
  return r != nullptr && r->kind == ControlKind::ComboBox;
}

// The controls of a control-table dialog by id, as the portable dialog rules address them.
class ControlsView : public dialogs::SessionDialogView {
 public:
  explicit ControlsView(ControlDialog& dialog) : d_(dialog) {}

  void set_text(std::int16_t id, std::string_view text) override {
    SetWindowTextW(d_.control(id), widen(text).c_str());
  }
  std::string text(std::int16_t id) override { return narrow(text_of_window(d_.control(id))); }
  void set_checked(std::int16_t id, bool checked) override { d_.check(id, checked); }
  bool checked(std::int16_t id) override { return d_.checked(id); }
  void enable(std::int16_t id, bool enabled) override { d_.enable(id, enabled); }
  void focus(std::int16_t id) override {
    // After the message that lost it has been handled.
    PostMessageW(d_.handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(d_.control(id)), TRUE);
    // Typing replaces what the field shows.
    if (is_combo(d_, id)) PostMessageW(d_.control(id), CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
  }
  void select_all_text(std::int16_t id) override { PostMessageW(d_.control(id), EM_SETSEL, 0, -1); }
  void limit_text(std::int16_t id, int characters) override {
    SendMessageW(d_.control(id), is_combo(d_, id) ? CB_LIMITTEXT : EM_LIMITTEXT,
                 static_cast<WPARAM>(characters), 0);
  }
  void set_items(std::int16_t id, const std::vector<std::string>& items) override {
    const bool combo = is_combo(d_, id);
    SendMessageW(d_.control(id), combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
    for (const std::string& item : items) add_item(id, item);
  }
  void add_item(std::int16_t id, std::string_view item) override {
    const std::wstring wide = widen(item);
    SendMessageW(d_.control(id), is_combo(d_, id) ? CB_ADDSTRING : LB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(wide.c_str()));
  }
  void remove_item(std::int16_t id, int index) override {
    SendMessageW(d_.control(id), is_combo(d_, id) ? CB_DELETESTRING : LB_DELETESTRING,
                 static_cast<WPARAM>(index), 0);
  }
  void select_item(std::int16_t id, int index) override {
    SendMessageW(d_.control(id), is_combo(d_, id) ? CB_SETCURSEL : LB_SETCURSEL,
                 static_cast<WPARAM>(index), 0);
  }
  int selected_item(std::int16_t id) override {
    const LRESULT at =
        SendMessageW(d_.control(id), is_combo(d_, id) ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    return at < 0 ? -1 : static_cast<int>(at);
  }
  std::optional<std::string> ask_alias(std::string_view) override { return std::nullopt; }
  void open_help() override {}
  void end(bool accepted) override { d_.end(accepted ? IDOK : IDCANCEL); }

 protected:
  ControlDialog& d_;
};

class SessionBoxView final : public ControlsView {
 public:
  SessionBoxView(ControlDialog& dialog,
                 std::function<std::optional<std::string>(std::string_view)> alias,
                 std::function<void()> help)
      : ControlsView(dialog), alias_(std::move(alias)), help_(std::move(help)) {}
  std::optional<std::string> ask_alias(std::string_view ip_name) override {
    return alias_(ip_name);
  }
  void open_help() override { help_(); }

 private:
  std::function<std::optional<std::string>(std::string_view)> alias_;
  std::function<void()> help_;
};

// The file chooser "GetFileName".
constexpr std::int16_t kChooserName = 500;
constexpr std::int16_t kChooserList = 501;
constexpr std::int16_t kChooserCreateIcon = 502;
constexpr std::int16_t kChooserOk = 503;
constexpr std::int16_t kChooserCancel = 504;
constexpr int kChooserWidth = 300;
constexpr int kChooserHeight = 250;

std::array<dialogs::ControlRecord, 8> chooser_records = {{
    dialogs::control(K::StaticText, 0, "File Name", 10, 8),
    dialogs::control(K::Edit, kChooserName, "", 10, 26, 190, 20),
    dialogs::control(K::ListBox, kChooserList, "", 10, 56, 190, 150),
    dialogs::control(K::CheckBox, kChooserCreateIcon, "Create Icon ", 10, 218),
    dialogs::control(K::DefaultPushButton, kChooserOk, "Ok", 214, 24, 76, 24),
    dialogs::control(K::PushButton, kChooserCancel, "Cancel", 214, 54, 76, 24),
}};

// True when a file can be made in the folder (the common programs folder may refuse the user).
bool folder_writable(const std::string& folder) {
  const std::wstring wide = widen(folder);
  if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return false;
  }
  const std::wstring probe = wide + L"\\pko$test.tmp";
  HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

std::string special_folder(int csidl) {
  std::array<wchar_t, MAX_PATH> path{};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path.data()))) {
    return {};
  }
  return narrow(path.data());
}

bool save_link(const dialogs::ShortcutPlan& plan) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    return false;
  }
  link->SetPath(widen(plan.target).c_str());
  link->SetArguments(widen(plan.arguments).c_str());
  link->SetWorkingDirectory(widen(plan.working_directory).c_str());
  link->SetDescription(widen(plan.description).c_str());
  link->SetIconLocation(widen(plan.target).c_str(), plan.icon);
  IPersistFile* file = nullptr;
  bool saved = false;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    saved = SUCCEEDED(file->Save(widen(plan.file).c_str(), TRUE));
    file->Release();
  }
  link->Release();
  return saved;
}

}  // namespace

ControlDialog::ColourOfItem Win32ConfigurationDialogs::colours() const {
  return [this](std::uint8_t item) {
    const config::SessionProfile& p = frame_.profile();
    const auto index =
        static_cast<std::size_t>(p.colour_foreground[item % config::kColourItemTableSize] & 0x0F);
    const config::PaletteEntry e = p.palette[index];
    return RGB(e.red, e.green, e.blue);
  };
}

bool Win32ConfigurationDialogs::connect() {
  std::optional<dialogs::SessionDialog> rules;
  ControlDialog* box = nullptr;
  ControlDialog dialog(instance_, font_, dialogs::session_box_table(),
                       dialogs::session_box::kAccept, dialogs::session_box::kCancel,
                       {[&] {
                          open_dialog_ = box->handle();
                          rules->open();
                        },
                        [&](std::int16_t id, ControlEvent what) { rules->event(id, what); },
                        {}},
                       colours());
  box = &dialog;
  SessionBoxView view(
      dialog, [&](std::string_view ip_name) { return ask_alias(box->handle(), ip_name); },
      [&] { open_help_keyword(box->handle(), program_directory_, L"connect"); });
  rules.emplace(view, frame_.session_dialog_host(), ini_, ui_);
  const HWND before = open_dialog_;
  const INT_PTR result = dialog.run(owner_, L"SessionBox", widen(dialogs::kSessionBoxTitle),
                                    dialogs::kSessionBoxWidth, dialogs::kSessionBoxHeight);
  open_dialog_ = before;
  return result == IDOK;
}

std::optional<std::string> Win32ConfigurationDialogs::ask_alias(HWND owner,
                                                                std::string_view ip_name) {
  std::optional<std::string> answer;
  ControlDialog* self = nullptr;
  ControlDialog dialog(instance_, font_, dialogs::alias_box_table(), 1, 2,
                       {[&] {
                          const HWND field = self->control(dialogs::kAliasField);
                          SendMessageW(field, EM_LIMITTEXT, dialogs::kAliasFieldLength, 0);
                          SetWindowTextW(field, widen(ip_name).c_str());
                          SendMessageW(field, EM_SETSEL, 0, -1);
                          SetFocus(field);
                        },
                        [&](std::int16_t id, ControlEvent what) {
                          if (what != ControlEvent::Clicked) return;
                          if (id == 1)
                            answer = narrow(text_of_window(self->control(dialogs::kAliasField)));
                          if (id == 1 || id == 2) self->end(id);
                        },
                        {}},
                       colours());
  self = &dialog;
  dialog.run(owner, L"AliasBox", widen(dialogs::kAliasBoxTitle), dialogs::kAliasBoxWidth,
             dialogs::kAliasBoxHeight);
  return answer;
}

std::optional<Win32ConfigurationDialogs::Chosen> Win32ConfigurationDialogs::choose_file(
    std::string_view filter, std::string_view title, std::string_view initial,
    bool with_create_icon) {
  std::optional<Chosen> chosen;
  std::vector<std::string> files;
  ControlDialog* self = nullptr;
  const auto take = [&] {
    Chosen c;
    c.name = std::string(config::trim_blanks(narrow(text_of_window(self->control(kChooserName)))));
    c.create_icon = self->checked(kChooserCreateIcon);
    if (c.name.empty()) return;
    chosen = c;
    self->end(IDOK);
  };
  ControlDialog dialog(
      instance_, font_, chooser_records, kChooserOk, kChooserCancel,
      {[&] {
         const HWND list = self->control(kChooserList);
         // The filter is a pattern of the one extension the chooser offers ("*.ses").
         const std::string extension(filter.substr(
             filter.find('.') == std::string_view::npos ? filter.size() : filter.find('.')));
         for (const std::string& f : dialogs::session_files_in(program_directory_)) {
           if (extension == ".ses") files.push_back(f);
         }
         for (const std::string& f : files) {
           SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(f).c_str()));
         }
         const HWND name = self->control(kChooserName);
         SetWindowTextW(name, widen(initial).c_str());
         SendMessageW(name, EM_LIMITTEXT, 127, 0);
         SendMessageW(name, EM_SETSEL, 0, -1);
         SetFocus(name);
         self->show(kChooserCreateIcon, with_create_icon);
       },
       [&](std::int16_t id, ControlEvent what) {
         if (id == kChooserList &&
             (what == ControlEvent::SelectionChanged || what == ControlEvent::DoubleClicked)) {
           const LRESULT at = SendMessageW(self->control(kChooserList), LB_GETCURSEL, 0, 0);
           if (at >= 0 && static_cast<std::size_t>(at) < files.size()) {
             SetWindowTextW(self->control(kChooserName),
                            widen(files[static_cast<std::size_t>(at)]).c_str());
           }
           if (what == ControlEvent::DoubleClicked) take();
         } else if (id == kChooserOk && what == ControlEvent::Clicked) {
           take();
         } else if (id == kChooserCancel && what == ControlEvent::Clicked) {
           self->end(IDCANCEL);
         }
       },
       {}},
      colours());
  self = &dialog;
  dialog.run(open_dialog_ != nullptr ? open_dialog_ : owner_, L"GetFileName", widen(title),
             kChooserWidth, kChooserHeight);
  return chosen;
}

void Win32ConfigurationDialogs::save_session_as() {
  const auto chosen = choose_file("*.ses", "Save Session File As...",
                                  config::text_of(frame_.profile().session_file), true);
  if (!chosen) return;
  frame_.save_session_as_named(chosen->name, chosen->create_icon);
}

dialogs::IconChoice Win32ConfigurationDialogs::change_icon(bool shortcut) {
  using namespace dialogs::icon_box;
  dialogs::IconChoice choice;
  int selected = frame_.profile().window_icon & 0x7F;
  if (selected >= dialogs::kIconCount) selected = 0;
  dialogs::place_selection_frame(selected);
  bool capturing = false;
  ControlDialog* self = nullptr;
  const auto frame_rect = [] {
    const dialogs::ControlRecord& f = dialogs::selection_frame();
    return RECT{f.x - 1, f.y - 1, f.x + f.width + 1, f.y + f.height + 1};
  };
  const auto select = [&](int icon) {
    if (icon == selected) return;
    self->repaint(frame_rect());
    selected = icon;
    dialogs::place_selection_frame(icon);
    self->repaint(frame_rect());
    self->enable(kUseColour, icon < dialogs::kColouredIcons);
  };
  ControlDialog dialog(instance_, font_, dialogs::icon_box_table(), kOk, kCancel,
                       {[&] {
                          self->show(kToFolder, shortcut);
                          self->show(kToDesktop, shortcut);
                          self->check(kUseColour, true);
                          self->check(kToFolder, true);
                          self->enable(kUseColour, selected < dialogs::kColouredIcons);
                          SetFocus(self->control(kOk));
                        },
                        [&](std::int16_t id, ControlEvent what) {
                          if (what != ControlEvent::Clicked) return;
                          if (id == kOk) {
                            choice.icon = selected;
                            choice.use_colour = self->checked(kUseColour) &&
                                                IsWindowEnabled(self->control(kUseColour));
                            choice.to_desktop = self->checked(kToDesktop);
                            self->end(IDOK);
                          } else if (id == kCancel) {
                            choice = {};
                            self->end(IDCANCEL);
                          } else if (id == kHelp) {
                            open_help_keyword(self->handle(), program_directory_,
                                              widen(dialogs::kIconHelpKeyword).c_str());
                          }
                        },
                        [&](UINT msg, int x, int y) {
                          if (msg == WM_LBUTTONDOWN) {
                            SetCapture(self->handle());
                            capturing = true;
                          } else if (msg == WM_LBUTTONUP) {
                            if (capturing) ReleaseCapture();
                            capturing = false;
                            return true;
                          } else if (!capturing) {
                            return false;
                          }
                          if (const auto hit = dialogs::icon_at(x, y)) select(*hit);
                          return true;
                        }},
                       colours());
  self = &dialog;
  dialog.run(open_dialog_ != nullptr ? open_dialog_ : owner_, L"ChangeIconBox",
             widen(dialogs::kIconBoxTitle), kWidth, kHeight);
  return choice;
}

void Win32ConfigurationDialogs::make_session_shortcut() {
  const dialogs::IconChoice choice = change_icon(true);
  if (choice.icon == dialogs::kIconCancelled) return;
  frame_.apply_icon(choice.icon, choice.use_colour);
  place_shortcut(choice);
}

void Win32ConfigurationDialogs::place_shortcut(const dialogs::IconChoice& choice) {
  const HRESULT com = CoInitialize(nullptr);
  const dialogs::ShortcutFolders folders{special_folder(CSIDL_DESKTOPDIRECTORY),
                                         special_folder(CSIDL_COMMON_PROGRAMS),
                                         special_folder(CSIDL_PROGRAMS)};
  const std::string session(config::text_of(frame_.profile().session_file));
  auto plan = dialogs::shortcut_plan(folders, choice.to_desktop, false, program_directory_, session,
                                     choice.icon);
  // The common folder belongs to all users: one who may not write there gets the link among
  // their own programs.
  if (plan && !choice.to_desktop && !folder_writable(plan->folder)) {
    plan = dialogs::shortcut_plan(folders, false, true, program_directory_, session, choice.icon);
    if (plan && !folder_writable(plan->folder)) plan.reset();
  }
  if (plan && save_link(*plan) && plan->open_folder) {
    ShellExecuteW(owner_, L"open", widen(plan->folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
  if (SUCCEEDED(com)) CoUninitialize();
}

}  // namespace pelko::win32
