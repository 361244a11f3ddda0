// The option table: every session option that macros and `pelko session` reach by keyword, with
// its type, limit, change effect and the profile field it addresses. One master list drives get,
// set and the text description of a profile; the order of the sections and of the items in them
// is the order in which they are searched and shown.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "config/session_profile.h"
#include "platform/ui.h"

namespace pelko::config {

enum class OptionType : std::uint8_t { Text, Bool, Byte, Word };

enum class ChangeEffect : std::uint8_t {
  None,
  ReconnectNotice,
  StatusLine,
  Repaint,
  WindowResize,
  KeyboardReload,
  ToolbarReload,
  KeypadReload,
};

struct OptionItem {
  std::string_view section;
  std::string_view item;
  OptionType type;
  int limit;           // Text: longest accepted value; Byte and Word: largest number
  std::size_t offset;  // of the field in the profile
  std::size_t width;   // bytes of the field (Text: including the terminating zero)
  ChangeEffect effect;
};

inline constexpr std::array<std::string_view, 8> kOptionSections = {
    "GENERAL", "DISPLAY", "CURSOR", "FONT", "COLORS", "CUT/PASTE", "PRINT", "MISC"};

namespace detail {
template <typename M>
constexpr std::size_t width_of(M SessionProfile::*) {
  return sizeof(M);
}
}  // namespace detail

#define PELKO_OPTION(section, item, type, limit, member, effect)                      \
  OptionItem {                                                                         \
    section, item, OptionType::type, limit, offsetof(SessionProfile, member),          \
        detail::width_of(&SessionProfile::member), ChangeEffect::effect                \
  }

inline constexpr std::array kOptionTable = {
    PELKO_OPTION("GENERAL", "SESSIONFILE", Text, 127, session_file, ReconnectNotice),
    PELKO_OPTION("GENERAL", "SESSIONNAME", Text, 40, session_name, None),
    PELKO_OPTION("GENERAL", "HOSTNAME", Text, 64, host_name, ReconnectNotice),
    PELKO_OPTION("GENERAL", "WINDOWTITLE", Text, 128, window_title, None),
    PELKO_OPTION("GENERAL", "STATUSLINE", Text, 128, status_line, StatusLine),
    PELKO_OPTION("GENERAL", "FILENAME", Text, 12, save_screen_file, None),
    PELKO_OPTION("GENERAL", "FILEFORSAVESCREENTODISK", Byte, 1, save_screen_append, None),
    PELKO_OPTION("GENERAL", "EDITKEYBOARD", Text, 12, keyboard_file, KeyboardReload),
    PELKO_OPTION("GENERAL", "EDITTOOLBAR", Text, 12, toolbar_file, ToolbarReload),
    PELKO_OPTION("GENERAL", "EDITKEYPAD", Text, 12, keypad_file, KeypadReload),
    PELKO_OPTION("GENERAL", "CONNECTTIMEOUT", Word, 231, connect_timeout, None),
    PELKO_OPTION("GENERAL", "STARTUPMACRO", Text, 12, startup_macro, None),
    PELKO_OPTION("GENERAL", "SHOWWINDOWONUPDATE", Bool, 1, show_window_on_update, None),
    PELKO_OPTION("GENERAL", "ASKBEFORECLOSING", Bool, 1, ask_before_closing, None),
    PELKO_OPTION("GENERAL", "SHOWTOOLTIPS", Bool, 1, show_tool_tips, None),
    PELKO_OPTION("GENERAL", "AUTORECONNECT", Bool, 1, auto_reconnect, None),
    PELKO_OPTION("GENERAL", "USEALTFORMENU", Bool, 1, use_alt_for_menu, None),
    PELKO_OPTION("DISPLAY", "TERMINALMODEL", Byte, 4, terminal_model, ReconnectNotice),
    PELKO_OPTION("DISPLAY", "KEYCLICKONERROR", Bool, 1, keyclick_on_error, None),
    PELKO_OPTION("DISPLAY", "ALARM", Bool, 1, alarm, None),
    PELKO_OPTION("DISPLAY", "UPDATENOTIFICATION", Bool, 1, update_notification, None),
    PELKO_OPTION("DISPLAY", "AFTER", Word, 99, update_after_seconds, None),
    PELKO_OPTION("DISPLAY", "BLINKINGTEXT", Byte, 2, blinking_text, Repaint),
    PELKO_OPTION("DISPLAY", "AUTOKEYBOARDUNLOCK", Bool, 1, auto_keyboard_unlock, None),
    PELKO_OPTION("DISPLAY", "RESETINSERTONACTIONKEY", Bool, 1, reset_insert_on_action_key, None),
    PELKO_OPTION("DISPLAY", "TOGGLEINSERTKEY", Bool, 1, toggle_insert_key, None),
    PELKO_OPTION("DISPLAY", "ROW/COLONSTATUSLINE", Bool, 1, row_column_on_status_line, StatusLine),
    PELKO_OPTION("DISPLAY", "MODIFYCOLINISPFEDIT", Bool, 1, modify_column_in_ispf_edit, StatusLine),
    PELKO_OPTION("DISPLAY", "PREFIXINPUTWITHSPACES", Bool, 1, prefix_input_with_spaces, None),
    PELKO_OPTION("DISPLAY", "CONVERTNULLSTOBLANKS", Bool, 1, convert_nulls_to_blanks, None),
    PELKO_OPTION("DISPLAY", "ENABLEAUTOSKIP", Bool, 1, enable_auto_skip, None),
    PELKO_OPTION("DISPLAY", "SKIPATENDOFFIELD", Bool, 1, skip_at_end_of_field, None),
    PELKO_OPTION("DISPLAY", "MOVECURSORONACTIVATE", Bool, 1, move_cursor_on_activate, None),
    PELKO_OPTION("DISPLAY", "ALLUPPERCASE", Bool, 1, all_upper_case, Repaint),
    PELKO_OPTION("DISPLAY", "TYPEAHEAD", Bool, 1, type_ahead, None),
    PELKO_OPTION("DISPLAY", "NUMERICFIELDLOCK", Bool, 1, numeric_field_lock, None),
    PELKO_OPTION("DISPLAY", "TOGGLESHIFT/CAPS", Bool, 1, toggle_shift_caps, None),
    PELKO_OPTION("CURSOR", "NORMALCURSOR", Byte, 1, normal_cursor, Repaint),
    PELKO_OPTION("CURSOR", "NORMALCURSORSIZE", Byte, 6, normal_cursor_size, Repaint),
    PELKO_OPTION("CURSOR", "NORMALCURSORBLINK", Byte, 2, normal_cursor_blink, Repaint),
    PELKO_OPTION("CURSOR", "NORMALCURSORBACKSPACE", Byte, 2, normal_cursor_backspace, Repaint),
    PELKO_OPTION("CURSOR", "INSERTCURSOR", Byte, 1, insert_cursor, Repaint),
    PELKO_OPTION("CURSOR", "INSERTCURSORSIZE", Byte, 6, insert_cursor_size, Repaint),
    PELKO_OPTION("CURSOR", "INSERTCURSORBLINK", Byte, 2, insert_cursor_blink, Repaint),
    PELKO_OPTION("CURSOR", "INSERTCURSORBACKSPACE", Byte, 2, insert_cursor_backspace, Repaint),
    PELKO_OPTION("CURSOR", "RULER", Byte, 3, ruler, Repaint),
    PELKO_OPTION("CURSOR", "LOCATECURSOR", Byte, 1, locate_cursor, None),
    PELKO_OPTION("CURSOR", "CURSORCOLOR", Byte, 4, cursor_colour, Repaint),
    PELKO_OPTION("FONT", "FONTNAME", Text, 31, font_name, WindowResize),
    PELKO_OPTION("FONT", "SIZEWINDOWTOFONT", Bool, 1, size_window_to_font, WindowResize),
    PELKO_OPTION("FONT", "KEEPFONTCONSTANTONMODESWITCH", Bool, 1,
                 keep_font_constant_on_mode_switch, WindowResize),
    PELKO_OPTION("FONT", "BORDERSIZE", Word, 99, border_size, WindowResize),
    PELKO_OPTION("CUT/PASTE", "CUT/DELETE", Byte, 1, cut_delete, None),
    PELKO_OPTION("CUT/PASTE", "NUMBEROFCOPYBUFFERS", Word, 9, number_of_copy_buffers, None),
    PELKO_OPTION("CUT/PASTE", "MOUSEMOVEBEFORESELECTION", Byte, 9, mouse_move_before_selection,
                 None),
    PELKO_OPTION("CUT/PASTE", "PASTE", Byte, 2, paste_mode, None),
    PELKO_OPTION("CUT/PASTE", "NOTIFYUSERONINSERTERROR", Bool, 1, notify_user_on_insert_error,
                 None),
    PELKO_OPTION("CUT/PASTE", "MOVECURSORTOENDONPASTE", Bool, 1, move_cursor_to_end_on_paste,
                 None),
    PELKO_OPTION("CUT/PASTE", "ENABLEDRAGANDDROP", Bool, 1, enable_drag_and_drop, None),
    PELKO_OPTION("CUT/PASTE", "ENABLEAUTOCUT/COPY", Bool, 1, enable_auto_cut_copy, None),
    PELKO_OPTION("PRINT", "USERNAME", Text, 40, user_name, None),
    PELKO_OPTION("MISC", "UPPROGRAM", Text, 20, upload_program, None),
    PELKO_OPTION("MISC", "UPADDITIONALPARAMETERS", Text, 127, upload_parameters, None),
    PELKO_OPTION("MISC", "DOWNPROGRAM", Text, 20, download_program, None),
    PELKO_OPTION("MISC", "DOWNADDITIONALPARAMETERS", Text, 127, download_parameters, None),
    PELKO_OPTION("MISC", "TRANSFERBLOCKSIZE", Word, 32000, transfer_block_size, None),
};
#undef PELKO_OPTION

namespace detail {
constexpr bool option_table_is_sound() {
  for (const auto& o : kOptionTable) {
    if (o.item.size() > 31) return false;
    switch (o.type) {
      case OptionType::Text:
        if (o.limit < 0 || static_cast<std::size_t>(o.limit) + 1 > o.width) return false;
        break;
      case OptionType::Bool:
      case OptionType::Byte:
        if (o.width != 1 || o.limit > 255) return false;
        break;
      case OptionType::Word:
        if (o.width != 2 || o.limit > 32767) return false;
        break;
    }
    if (o.offset + o.width > kProfileSize) return false;
  }
  return true;
}
}  // namespace detail
// Every text limit leaves room for the terminating zero and every number fits its field.
static_assert(detail::option_table_is_sound());

// A value as macros hand it over: a number or a text.
using OptionValue = std::variant<long, std::string>;

enum class OptionResult : std::uint8_t {
  Ok,
  UnknownSection,
  UnknownItem,
  WrongKind,
  TooLong,
  OutOfRange,
};
std::string_view option_result_text(OptionResult result);

// The item of a section and item keyword (compared in upper case), or nullptr.
const OptionItem* find_option(std::string_view section, std::string_view item,
                              OptionResult* why = nullptr);

// Text items come back as text, all others as numbers.
OptionResult get_option(const SessionProfile& profile, std::string_view section,
                        std::string_view item, OptionValue& out);
OptionValue option_value(const SessionProfile& profile, const OptionItem& item);

// What runs after a successful set. Each front end implements the parts it has; the null
// version does nothing, for tools and tests that change a profile without a window.
class ChangeEffects {
 public:
  virtual ~ChangeEffects() = default;
  // Tells the user a reconnect is needed, then starts the session change in reconnect mode.
  virtual void reconnect_notice() = 0;
  virtual void redraw_status_line() = 0;
  // The terminal window is invalidated without erasing.
  virtual void repaint_terminal() = 0;
  // Fonts and window size are recomputed from the profile's window state and rectangle.
  virtual void refit_window() = 0;
  virtual void reload_keyboard() = 0;
  // The toolbar file is loaded again and the toolbar window repainted.
  virtual void reload_toolbar() = 0;
  virtual void reload_keypad() = 0;
};

class NullChangeEffects : public ChangeEffects {
 public:
  void reconnect_notice() override {}
  void redraw_status_line() override {}
  void repaint_terminal() override {}
  void refit_window() override {}
  void reload_keyboard() override {}
  void reload_toolbar() override {}
  void reload_keypad() override {}
};

inline constexpr std::string_view kReconnectNoticeText =
    "A Reconnect is necessary to put your changes into effect.";
inline constexpr std::string_view kReconnectNoticeCaption = "Pelko Connection/Session Change";

// The session change the reconnect notice starts, and the reloads that belong to other
// subsystems; a front end supplies the ones it has.
class SessionReloads {
 public:
  virtual ~SessionReloads() = default;
  virtual void start_reconnect() {}
  virtual void refit_window() {}
  virtual void reload_keyboard() {}
  virtual void reload_toolbar() {}
  virtual void reload_keypad() {}
};

// The change effects of a session with a window: the notice and the invalidations go through the
// user interface, the rest to the session's reload hooks.
class UiChangeEffects : public ChangeEffects {
 public:
  UiChangeEffects(platform::Ui& ui, SessionReloads& reloads) : ui_(&ui), reloads_(&reloads) {}
  void reconnect_notice() override;
  void redraw_status_line() override { ui_->redraw_status(); }
  void repaint_terminal() override { ui_->invalidate_screen(); }
  void refit_window() override { reloads_->refit_window(); }
  void reload_keyboard() override { reloads_->reload_keyboard(); }
  void reload_toolbar() override { reloads_->reload_toolbar(); }
  void reload_keypad() override { reloads_->reload_keypad(); }

 private:
  platform::Ui* ui_;
  SessionReloads* reloads_;
};

void run_change_effect(ChangeEffect effect, ChangeEffects& effects);

// Validates and stores one option; on success runs its change effect. A refused value leaves the
// field unchanged and runs nothing.
OptionResult set_option(SessionProfile& profile, std::string_view section, std::string_view item,
                        const OptionValue& value, ChangeEffects& effects);

}  // namespace pelko::config
