// Program settings: the keys of section "Pelko" in the initialisation file that belong to the
// installation rather than to a session. Most are read once at start-up, in the order of the
// table below; a few are read or written at the moment they are needed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ini_store.h"
#include "screen/terminal_types.h"

namespace pelko::config {

inline constexpr std::string_view kSettingsSection = "Pelko";
inline constexpr std::string_view kIniFileName = "pelko.ini";

struct ProgramSettings {
  int copy_buffer_size = 64;  // units of 1000 bytes
  int attention_method = 0;
  int attention_reset = 0;
  int record_wait = 20;
  int patblt_cursor = 1;
  int hostname_focus = 0;
  int no_reset_clock = 0;
  int no_macro_on_reconnect = 0;
  int beep_pitch_low = 500;
  int beep_duration_low = 300;
  int beep_pitch_medium = 1000;
  int beep_duration_medium = 300;
  int beep_pitch_high = 1500;
  int beep_duration_high = 300;
  int font_already_loaded = 0;
  int keep_alive_time = 0;
  int close_on_disconnect = 0;
  int reply_codepage = 0;
  int key_tronics_keyboard = 0;
  int test_ruler_fix = 0;
  int paste_by_typing = 0;
  int auto_skip_all_fields = 0;
  int always_update_tran_time = 0;
  std::string term_type_2 = "IBM-3278-2-E";
  std::string term_type_3 = "IBM-3278-3-E";
  std::string term_type_4 = "IBM-3278-4-E";
  std::string term_type_5 = "IBM-3278-5-E";
  std::string term_type_user = "IBM-3278-2-E";
  std::string wheel_up = "Key(\"PF7\")";
  std::string wheel_down = "Key(\"PF8\")";
  int no_auto_save = 0;
  int cmd_chaining = 0;
  int always_show_crosshairs = 0;
  int allow_default_size_change = 0;
  int all_upper_case_input = 0;
  // What a macro the host sends does: "Ask" the user each time (showing the macro), "Allow"
  // or "Refuse". Macros can start programs, so anyone who controls the host or the line to it
  // could otherwise run them.
  std::string remote_execution = "Ask";
};

// One start-up key: a number with its default, or a text with its default and its longest value.
struct SettingKey {
  std::string_view key;
  int ProgramSettings::*number;
  std::string ProgramSettings::*text;
  int number_default;
  std::string_view text_default;
  std::size_t text_limit;
};

namespace detail {
constexpr SettingKey number_key(std::string_view key, int ProgramSettings::*m, int def) {
  return {key, m, nullptr, def, {}, 0};
}
constexpr SettingKey text_key(std::string_view key, std::string ProgramSettings::*m,
                              std::string_view def, std::size_t limit) {
  return {key, nullptr, m, 0, def, limit};
}
}  // namespace detail

// The start-up keys in the order they are read.
inline constexpr std::array kStartupKeys = {
    detail::number_key("CopyBufferSize", &ProgramSettings::copy_buffer_size, 64),
    detail::number_key("AttentionMethod", &ProgramSettings::attention_method, 0),
    detail::number_key("AttentionReset", &ProgramSettings::attention_reset, 0),
    detail::number_key("RecordWait", &ProgramSettings::record_wait, 20),
    detail::number_key("PatbltCursor", &ProgramSettings::patblt_cursor, 1),
    detail::number_key("HostnameFocus", &ProgramSettings::hostname_focus, 0),
    detail::number_key("NoResetClock", &ProgramSettings::no_reset_clock, 0),
    detail::number_key("NoMacroOnReconnect", &ProgramSettings::no_macro_on_reconnect, 0),
    detail::number_key("BeepPitchLow", &ProgramSettings::beep_pitch_low, 500),
    detail::number_key("BeepDurationLow", &ProgramSettings::beep_duration_low, 300),
    detail::number_key("BeepPitchMedium", &ProgramSettings::beep_pitch_medium, 1000),
    detail::number_key("BeepDurationMedium", &ProgramSettings::beep_duration_medium, 300),
    detail::number_key("BeepPitchHigh", &ProgramSettings::beep_pitch_high, 1500),
    detail::number_key("BeepDurationHigh", &ProgramSettings::beep_duration_high, 300),
    detail::number_key("FontAlreadyLoaded", &ProgramSettings::font_already_loaded, 0),
    detail::number_key("KeepAliveTime", &ProgramSettings::keep_alive_time, 0),
    detail::number_key("CloseOnDisconnect", &ProgramSettings::close_on_disconnect, 0),
    detail::number_key("ReplyCodepage", &ProgramSettings::reply_codepage, 0),
    detail::number_key("KeyTronicsKeyboard", &ProgramSettings::key_tronics_keyboard, 0),
    detail::number_key("TestRulerFix", &ProgramSettings::test_ruler_fix, 0),
    detail::number_key("PasteByTyping", &ProgramSettings::paste_by_typing, 0),
    detail::number_key("AutoSkipAllFields", &ProgramSettings::auto_skip_all_fields, 0),
    detail::number_key("AlwaysUpdateTranTime", &ProgramSettings::always_update_tran_time, 0),
    detail::text_key("TermType2", &ProgramSettings::term_type_2, "IBM-3278-2-E", 19),
    detail::text_key("TermType3", &ProgramSettings::term_type_3, "IBM-3278-3-E", 19),
    detail::text_key("TermType4", &ProgramSettings::term_type_4, "IBM-3278-4-E", 19),
    detail::text_key("TermType5", &ProgramSettings::term_type_5, "IBM-3278-5-E", 19),
    detail::text_key("TermTypeUser", &ProgramSettings::term_type_user, "IBM-3278-2-E", 19),
    detail::text_key("WheelUp", &ProgramSettings::wheel_up, "Key(\"PF7\")", 63),
    detail::text_key("WheelDown", &ProgramSettings::wheel_down, "Key(\"PF8\")", 63),
    detail::number_key("NoAutoSave", &ProgramSettings::no_auto_save, 0),
    detail::number_key("CmdChaining", &ProgramSettings::cmd_chaining, 0),
    detail::number_key("AlwaysShowCrosshairs", &ProgramSettings::always_show_crosshairs, 0),
    detail::number_key("AllowDefaultSizeChange", &ProgramSettings::allow_default_size_change, 0),
    detail::number_key("AllUpperCaseInput", &ProgramSettings::all_upper_case_input, 0),
    detail::text_key("RemoteExecution", &ProgramSettings::remote_execution, "Ask", 15),
};

// Reads every start-up key in order; a missing file, key or number gives the default.
ProgramSettings read_program_settings(platform::IniStore& ini);

// The five terminal type names, upper-cased, into the terminal type table. The User model's size
// comes from the session profile (see profile_apply.h).
void apply_terminal_type_names(const ProgramSettings& settings, screen::TerminalTypeTable& table);

// Bytes of one copy buffer: CopyBufferSize thousands and 8 more. A size below 1 counts as 1, so
// that a damaged setting cannot ask for an empty or negative buffer.
std::size_t copy_buffer_bytes(const ProgramSettings& settings);

// Keys read or written at the moment of use.
std::string read_last_session(platform::IniStore& ini);
bool write_last_session(platform::IniStore& ini, std::string_view session_file);
std::string read_shutdown_macro(platform::IniStore& ini);
std::string read_force_font_size(platform::IniStore& ini);
std::string read_icon_group_name(platform::IniStore& ini);

// What a sound setting of the profile plays: a wave file, a speaker tone or nothing.
struct SoundAction {
  enum class Kind : std::uint8_t { None, WaveFile, Tone };
  Kind kind = Kind::None;
  std::string wave_file;
  int frequency_hz = 0;
  int duration_ms = 0;
  friend bool operator==(const SoundAction&, const SoundAction&) = default;
};
SoundAction sound_for(std::string_view sound_text, const ProgramSettings& settings);

inline constexpr std::array<std::string_view, 3> kSpeakerSoundNames = {
    "(pc speaker - low)", "(pc speaker - medium)", "(pc speaker - high)"};

// Where the initialisation file is: the program directory's "pelko.ini" when that file exists,
// otherwise the bare name, which the store resolves in its own default place.
std::string ini_file_location(std::string_view program_directory, bool exists_in_program_directory,
                              char separator = '\\');

}  // namespace pelko::config
