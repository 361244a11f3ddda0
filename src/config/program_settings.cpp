/*
 * Turns keys of the settings section into typed values and derives what the program needs from
 * them. The start-up settings come from one pass over kStartupKeys, which supplies the member,
 * default and text limit for each key; the resulting struct then feeds the terminal type table,
 * the copy buffer size and the speaker tones. The keys needed later have small functions of their
 * own that go straight to the store, sharing read_text for the length limit.
 */
#include "config/program_settings.h"

namespace pelko::config {
namespace {

std::string read_text(platform::IniStore& ini, std::string_view key, std::string_view def,
                      std::size_t limit) {
  std::string value = ini.get_string(kSettingsSection, key, def);
  // The cut comes after the lookup, so it applies to a default as well as to a stored value.
  if (value.size() > limit) value.resize(limit);
  return value;
}

}  // namespace

ProgramSettings read_program_settings(platform::IniStore& ini) {
  ProgramSettings s;
  for (const auto& k : kStartupKeys) {
    // Exactly one of the two member pointers is set in a table entry, so a null number means that
    // text is valid.
    if (k.number != nullptr) {
      s.*k.number = ini.get_int(kSettingsSection, k.key, k.number_default);
    } else {
      s.*k.text = read_text(ini, k.key, k.text_default, k.text_limit);
    }
  }
  return s;
}

void apply_terminal_type_names(const ProgramSettings& s, screen::TerminalTypeTable& table) {
  using screen::TerminalModel;
  table.set_name(TerminalModel::Mod2, s.term_type_2);
  table.set_name(TerminalModel::Mod3, s.term_type_3);
  table.set_name(TerminalModel::Mod4, s.term_type_4);
  table.set_name(TerminalModel::Mod5, s.term_type_5);
  table.set_name(TerminalModel::User, s.term_type_user);
}

std::size_t copy_buffer_bytes(const ProgramSettings& s) {
  const int units = s.copy_buffer_size < 1 ? 1 : s.copy_buffer_size;
  // The cast comes before the multiplication so that a large setting is not multiplied as an int.
  // A setting of 10 gives 10008 bytes.
  return static_cast<std::size_t>(units) * 1000 + 8;
}

std::string read_last_session(platform::IniStore& ini) {
  return read_text(ini, "LastSession", "standard.ses", 127);
}

bool write_last_session(platform::IniStore& ini, std::string_view session_file) {
  return ini.write_string(kSettingsSection, "LastSession", session_file);
}

std::string read_shutdown_macro(platform::IniStore& ini) {
  return read_text(ini, "ShutDownMacro", "", 12);
}

std::string read_force_font_size(platform::IniStore& ini) {
  return read_text(ini, "ForceFontSize", "", 19);
}

std::string read_icon_group_name(platform::IniStore& ini) {
  return read_text(ini, "IconGroupName", "Pelko TN3270", 63);
}

SoundAction sound_for(std::string_view text, const ProgramSettings& s) {
  if (text.empty()) return {};
  // Only a leading parenthesis marks a non-file entry; one further on, as in a directory or file
  // name, still gives a wave file.
  if (text.front() != '(') return {SoundAction::Kind::WaveFile, std::string(text), 0, 0};
  // The speaker tones are told apart by the first letter after "(pc speaker - ".
  if (text.size() < 15) return {};
  // The prefix fills indexes 0 to 13, so index 14 is the deciding letter. The words before it are
  // not compared.
  switch (text[14]) {
    case 'l':
      return {SoundAction::Kind::Tone, {}, s.beep_pitch_low, s.beep_duration_low};
    case 'm':
      return {SoundAction::Kind::Tone, {}, s.beep_pitch_medium, s.beep_duration_medium};
    case 'h':
      return {SoundAction::Kind::Tone, {}, s.beep_pitch_high, s.beep_duration_high};
    default:
      return {};
  }
}

std::string ini_file_location(std::string_view program_directory, bool exists_in_program_directory,
                              char separator) {
  if (!exists_in_program_directory) return std::string(kIniFileName);
  std::string path(program_directory);
  // An empty directory gets no separator, which would otherwise turn the bare name into a path
  // from the root.
  if (!path.empty() && path.back() != separator) path += separator;
  return path + std::string(kIniFileName);
}

}  // namespace pelko::config
