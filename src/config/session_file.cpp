/*
 * Turns a session file into a profile in memory and back. A load derives the work name from the
 * profile's own file field, checks header and record in a scratch copy, and then replaces the
 * profile and lets the upgrade rules fill it in by file size. A save derives the same name, so
 * both meet on one file. Two pieces of state link them: the last loaded or saved profile, which
 * lets an unchanged save do nothing, and the key of a refused file, which holds back saves over
 * it.
 */
#include "config/session_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/file_writer.h"

namespace pelko::config {
namespace {

constexpr std::array<std::array<std::uint8_t, 19>, kPrintModeCount> kDefaultLayoutValues = {{
    {0x00, 0x01, 0x00, 0x00, 0x06, 0x03, 0x04, 0x09, 0x08, 0x03, 0x0f, 0x64, 0x62, 0x61, 0x64,
     0x3d, 0x5e, 0x64, 0x54},
    {0x00, 0x01, 0x00, 0x00, 0x06, 0x06, 0x03, 0x09, 0x0a, 0x03, 0x0f, 0x64, 0x62, 0x5f, 0x64,
     0x41, 0x5e, 0x64, 0x54},
    {0x00, 0x01, 0x00, 0x00, 0x06, 0x0a, 0x03, 0x09, 0x05, 0x03, 0x0c, 0x64, 0x62, 0x5b, 0x64,
     0x4f, 0x60, 0x64, 0x5a},
    {0x00, 0x02, 0x00, 0x00, 0x04, 0x02, 0x03, 0x09, 0x08, 0x03, 0x16, 0x64, 0x64, 0x62, 0x64,
     0x3f, 0x5d, 0x64, 0x4e},
    {0x00, 0x02, 0x00, 0x02, 0x04, 0x00, 0x04, 0x04, 0x08, 0x02, 0x01, 0x62, 0x64, 0x64, 0x64,
     0x64, 0x5d, 0x64, 0x62},
    {0x00, 0x00, 0x00, 0x02, 0x06, 0x00, 0x04, 0x02, 0x0a, 0x02, 0x01, 0x62, 0x62, 0x64, 0x64,
     0x64, 0x5d, 0x64, 0x62},
}};
constexpr int kPcPrintMode = 5;

// The same file under whatever name a load or a save gets for it.
std::string file_key(const std::string& work) {
  // weakly_canonical accepts a path that does not exist yet, so a relative and an absolute name of
  // one file give one key even before it is created. On an error the name itself is the key.
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::weakly_canonical(work, ec);
  return ec ? work : p.string();
}

// Needs 24 readable bytes, so load checks the count it read before it calls this.
bool is_header(const char* bytes) {
  return std::memcmp(bytes, kSessionHeader.data(), kSessionHeader.size()) == 0;
}

}  // namespace

std::string session_work_name(std::string_view session_file) {
  // Applying this to its own result changes nothing: load stores the work name in the profile, and
  // a later save arrives at the same file.
  std::string name(session_file);
  if (name.find('.') == std::string::npos) name += ".ses";
  return name;
}

SessionIdentity session_identity(std::string_view work_name) {
  std::array<std::uint8_t, 8> bytes{};
  for (std::size_t i = 0; i < bytes.size() && i < work_name.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(work_name[i]);
  }
  // Each byte is widened to 32 bits before its shift, since it would otherwise be promoted to
  // signed int, where a shift by 24 can reach the sign bit. "prod.ses" gives 0x646f7270 and
  // 0x7365732e.
  const auto long_at = [&](std::size_t i) {
    return static_cast<std::uint32_t>(bytes[i]) | static_cast<std::uint32_t>(bytes[i + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[i + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[i + 3]) << 24;
  };
  return {long_at(0), long_at(4)};
}

PrintLayout default_print_layout(int print_mode) {
  PrintLayout layout{};
  set_text(layout.font, "Courier New");
  // The remainder keeps the index inside the table for a negative or too large mode as well.
  layout.values = kDefaultLayoutValues[static_cast<std::size_t>(print_mode) % kPrintModeCount];
  return layout;
}

// The size tests are not exclusive: an old file passes through the rule of each later version, and
// where two rules set one field the later one wins. The profile must already hold the file's
// bytes, because some rules read them.
void apply_upgrade_rules(SessionProfile& p, std::size_t s) {
  if (s <= 1936) {
    p.auto_reconnect = 1;
    // A file this old also meets the rule for sizes below 2416, which then sets 128.
    p.brightness = 255;
    set_text(p.startup_macro, "(none)");
  }
  if (s <= 1938) {
    set_text(p.user_name, "");
    p.show_attribute_positions = 0;
  }
  if (s < 1959) {
    p.skip_at_end_of_field = 1;
    p.move_cursor_on_activate = 1;
    p.toggle_shift_caps = 1;
  }
  if (s < 1962) {
    p.window_icon = 0;
    p.tool_bar_hidden = 0;
    p.menu_bar_hidden = 0;
  }
  if (s < 2416) {
    set_text(p.pc_code_page, "DOS (US 437)");
    set_text(p.screen_code_page, "United States");
    set_text(p.keyboard_modifications, "United States");
    set_text(p.keypad_file, "standard.pad");
    p.brightness = 128;
    p.notify_user_on_insert_error = 1;
    for (int mode = 0; mode < kPrintModeCount; ++mode) {
      p.print_layouts[static_cast<std::size_t>(mode)] = default_print_layout(mode);
    }
    p.debug_left = 10;
    p.debug_top = 10;
    p.debug_width = 200;
    p.debug_height = 300;
    p.reserved_933 = 0;
    p.last_host_name = p.host_name;
    p.tn3270e_requested = 0;
    set_text(p.lu_name, "");
    p.update_after_seconds = 0;
    p.transfer_block_size = 2500;
    p.user_columns = 127;
    p.user_rows = 56;
  }
  // Exact sizes, not a range: a file of 2417 bytes is left as read.
  if (s == 2416 || s == 2418) {
    // These versions had five print layouts: everything after them sits one layout (less the
    // byte that became reserved) too early, and the fifth layout belongs in the PC Print slot.
    std::uint8_t* bytes = profile_bytes(p);
    // The tail goes first, since the layout copied next fills 0x900 to 0x932 and would overwrite
    // its start. Source (0x901 to 0x95A) and target (0x933 to 0x98C) overlap, hence memmove. The
    // copy from 0x8CD must in turn come before the default is written there.
    std::memmove(bytes + 0x933, bytes + 0x901, 90);
    std::memcpy(bytes + 0x900, bytes + 0x8CD, sizeof(PrintLayout));
    const PrintLayout pc_print = default_print_layout(kPcPrintMode);
    std::memcpy(bytes + 0x8CD, &pc_print, sizeof(PrintLayout));
    p.user_columns = 127;
    p.user_rows = 56;
    p.transfer_block_size = 2500;
  }
  if (s < 2764) {
    set_text(p.host_list_command_1, "listcat");
    set_text(p.host_list_command_2, "listds");
    set_text(p.host_list_command_3, "list");
    p.cursor_colour = 0;
    set_text(p.alarm_sound, "beep1.wav");
    set_text(p.keyclick_sound, "click4.wav");
    set_text(p.update_sound, "beep4.wav");
    p.move_cursor_to_end_on_paste = 0;
    p.keypad_shown = 0;
    p.keypad_setting[0] = 0;
    p.keypad_left = 100;
    p.keypad_top = 100;
    p.print_setting = 0;
  }
  if (s < 2828) {
    // One old flag decides two newer settings. When it is set, transfer_setting keeps its value;
    // when it is zero, that is cleared too.
    if (p.legacy_backspace != 0) {
      p.normal_cursor_backspace = 2;
      p.insert_cursor_backspace = 2;
    } else {
      p.normal_cursor_backspace = 0;
      p.insert_cursor_backspace = 0;
      p.transfer_setting = 0;
    }
    set_text(p.transfer_text, "");
  }
  if (s < 2860) {
    set_text(p.printer_name, "<default>");
    p.enable_drag_and_drop = 1;
    p.enable_auto_cut_copy = 0;
    p.dft_mode = 1;
  }
  if (s < 2864) {
    p.enable_auto_skip = 0;
    p.find_options = 0;
  }
  // Not tied to a size: a zero in a current file is replaced as well, separately for columns and
  // rows.
  if (p.default_columns == 0) p.default_columns = 80;
  if (p.default_rows == 0) p.default_rows = 24;
}

bool SessionFile::load() {
  const std::string_view field = text_of(profile.session_file);
  if (field.empty()) return false;
  const std::string work = session_work_name(field);
  const SessionIdentity id = session_identity(work);
  // Set before the file is opened, so the window gets the identity even when the load then fails.
  window_->set_session_identity(id.first, id.second);

  // A file that is there but fails to load is remembered, so that no save replaces it unasked.
  const auto refuse = [&](const std::string& text) {
    refused_ = file_key(work);
    ui_->message_box(text, kSessionErrorCaption, platform::MessageIcon::Exclamation,
                     platform::MessageButtons::Ok);
    return false;
  };
  std::ifstream in(work, std::ios::binary);
  if (!in) {
    std::error_code ec;
    // A status error such as denied access gives a type other than not_found, so that file is
    // refused. A missing file is not, and a save may create it.
    if (std::filesystem::status(work, ec).type() != std::filesystem::file_type::not_found) {
      return refuse(work + " could not be read; it is left as it is");
    }
    ui_->message_box("Session file " + work + " was not found", kSessionErrorCaption,
                     platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
    return false;
  }
  std::array<char, kSessionHeader.size()> header{};
  in.read(header.data(), static_cast<std::streamsize>(header.size()));
  if (in.bad()) return refuse(work + " could not be read; it is left as it is");
  if (in.gcount() != static_cast<std::streamsize>(header.size()) || !is_header(header.data())) {
    return refuse(work + " is not a valid session file for this version");
  }
  // Bytes the file lacks keep their values in memory; the upgrade rules fill those that matter.
  // Nothing is taken into the profile before the file has proved whole.
  SessionProfile read_profile = profile;
  // The end of a short file sets the fail bit but not bad(), so older files get through and
  // gcount() tells how much they held. A longer file counts as kSessionFileSize, since no more
  // than the record is read.
  in.read(reinterpret_cast<char*>(profile_bytes(read_profile)),
          static_cast<std::streamsize>(kProfileSize));
  if (in.bad()) return refuse(work + " could not be read; it is left as it is");
  const std::size_t size =
      static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)) + kSessionHeader.size();
  in.close();
  if (size < kOldestSessionFileSize) {
    return refuse(work + " is too short to be a session file (" + std::to_string(size) +
                  " bytes): it may have been cut short, and it is left as it is");
  }

  // The order matters: the name opened replaces the one stored in the file, the upgrade works on
  // the file's bytes, and the saved copy comes last so that an upgraded profile does not count as
  // changed.
  profile = read_profile;
  set_text(profile.session_file, work);
  apply_upgrade_rules(profile, size);
  saved_ = profile;
  if (refused_ == file_key(work)) refused_.clear();
  return true;
}

bool SessionFile::save(SaveMode mode, bool explicit_save, const WindowMetrics& metrics) {
  const std::string_view field = text_of(profile.session_file);
  if (field.empty()) return false;
  if (!explicit_save && no_auto_save) return true;
  const std::string work = session_work_name(field);
  const SessionIdentity id = session_identity(work);
  window_->set_session_identity(id.first, id.second);

  if (mode == SaveMode::IfChanged &&
      std::memcmp(profile_bytes(profile), profile_bytes(saved_), kProfileSize) == 0) {
    return true;
  }
  // Taken before the outcome is known: after a failed or refused save, further IfChanged saves
  // return true without a new message until the profile changes. It also precedes the window
  // adjustment, so it holds the size on screen.
  saved_ = profile;

  // A file that a load refused may be the user's only copy of the session: no save replaces it
  // unasked, whether the save comes from a lost focus or from the end of the session. Once it is
  // gone (moved away, or deleted) the session is saved there again.
  if (!refused_.empty() && refused_ == file_key(work)) {
    std::error_code ec;
    // When the check itself fails, the file is taken to be there.
    if (std::filesystem::exists(work, ec) || ec) {
      ui_->message_box(work + " was not saved: the file there could not be loaded and would be "
                              "lost. Move it away to save this session there.",
                       kSaveErrorCaption, platform::MessageIcon::Exclamation,
                       platform::MessageButtons::Ok);
      return false;
    }
    refused_.clear();
  }

  // The file records the window for the default-mode screen, so that the next start, which
  // shows the default size, gets a window that fits it.
  const std::int16_t shown_width = profile.window_width;
  const std::int16_t shown_height = profile.window_height;
  if (metrics.current_screen.rows != profile.default_rows && profile.window_state == 0 &&
      profile.keep_font_constant_on_mode_switch != 0) {
    // With 24 default rows, a 27 x 132 screen and cells 8 wide and 16 high, a 1200 x 600 window is
    // saved as 784 x 552: three rows off the height and 132 - 80 = 52 columns off the width.
    profile.window_height = static_cast<std::int16_t>(
        profile.window_height - (metrics.current_screen.rows - 24) * metrics.cell_height);
    if (metrics.current_screen.columns == 132) {
      profile.window_width =
          static_cast<std::int16_t>(profile.window_width - 52 * metrics.cell_width);
    }
  }

  std::vector<std::uint8_t> bytes(kSessionFileSize);
  std::memcpy(bytes.data(), kSessionHeader.data(), kSessionHeader.size());
  std::memcpy(bytes.data() + kSessionHeader.size(), profile_bytes(profile), kProfileSize);
  platform::FileWriteError error;
  const bool ok = platform::write_file_atomically(work, bytes, error);
  if (!ok) {
    ui_->message_box("Error " + std::to_string(error.code) + " while saving " + work + ": " +
                         error.text,
                     kSaveErrorCaption, platform::MessageIcon::Exclamation,
                     platform::MessageButtons::Ok);
  }
  // This is the field as it stands, not the work name: "prod" is stored without the extension,
  // which a load adds again.
  if (ok) ini_->write_string("Pelko", "LastSession", text_of(profile.session_file));

  // Put back whether or not the write succeeded; the record was copied while the adjusted size was
  // in place.
  profile.window_width = shown_width;
  profile.window_height = shown_height;
  return ok;
}

}  // namespace pelko::config
