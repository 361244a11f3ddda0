// pelko32.exe's configuration dialogs that the session frame asks for: the connect dialog
// ("SessionBox" with its "AliasBox"), Save Session As with its chooser and Create Icon box, and
// the change-icon dialog that applies an icon and places a shortcut to the session file. The
// rules are the portable ones (dialogs/); this file shows them in control-table dialogs and
// makes the shell link.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "app/session_frame.h"
#include "app/subsystems.h"
#include "dialogs/session_icons.h"
#include "platform/ini_store.h"
#include "platform/ui.h"
#include "win32/control_dialog.h"

namespace pelko::win32 {

class Win32ConfigurationDialogs final : public app::ConfigurationDialogs {
 public:
  Win32ConfigurationDialogs(HINSTANCE instance, HWND owner, HFONT font, app::SessionFrame& frame,
                            platform::IniStore& ini, platform::Ui& ui,
                            std::string program_directory)
      : instance_(instance),
        owner_(owner),
        font_(font),
        frame_(frame),
        ini_(ini),
        ui_(ui),
        program_directory_(std::move(program_directory)) {}

  bool connect() override;
  void save_session_as() override;
  void make_session_shortcut() override;

  // The change-icon dialog on the profile's icon; with `shortcut` it offers where to place the
  // shortcut. icon 99 when cancelled.
  dialogs::IconChoice change_icon(bool shortcut);

 private:
  std::optional<std::string> ask_alias(HWND owner, std::string_view ip_name);
  struct Chosen {
    std::string name;
    bool create_icon = false;
  };
  // The file chooser "GetFileName": a name typed or picked from the files matching `filter`.
  std::optional<Chosen> choose_file(std::string_view filter, std::string_view title,
                                    std::string_view initial, bool with_create_icon);
  void place_shortcut(const dialogs::IconChoice& choice);
  // The colours of the profile's colour items, for texts of the tables that name one.
  ControlDialog::ColourOfItem colours() const;

  HINSTANCE instance_;
  HWND owner_;
  HFONT font_;
  app::SessionFrame& frame_;
  platform::IniStore& ini_;
  platform::Ui& ui_;
  std::string program_directory_;
  HWND open_dialog_ = nullptr;  // the dialog that owns the next box
};

}  // namespace pelko::win32
