// The session profile: every option of one session in one fixed record. The record is written to
// and read from session files byte for byte, so this struct is a file format: every member sits
// at the offset the file gives it (checked below), integers are little-endian and there is no
// padding. Code reads options straight from the members; the option table (options.h) reaches
// them by keyword for macros and for `pelko session`.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace pelko::config {

// A zero-terminated 8-bit text padded with zeros; it holds at most N-1 characters.
template <std::size_t N>
using Text = std::array<char, N>;

// The text up to its terminating zero, never beyond the field (a damaged file may fill it).
template <std::size_t N>
std::string_view text_of(const Text<N>& field) {
  std::size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return {field.data(), n};
}

// Stores at most N-1 characters and zeros the rest, so the field always ends in a zero.
template <std::size_t N>
void set_text(Text<N>& field, std::string_view value) {
  field.fill('\0');
  const std::size_t n = value.size() < N - 1 ? value.size() : N - 1;
  for (std::size_t i = 0; i < n; ++i) field[i] = value[i];
}

// One palette entry as the window system's colour table holds it.
struct PaletteEntry {
  std::uint8_t blue;
  std::uint8_t green;
  std::uint8_t red;
  std::uint8_t zero;
};

// The fields of a file-transfer request remembered for the next transfer dialog.
struct TransferRequest {
  Text<60> host_file;
  Text<128> pc_file;
  Text<128> pc_directory;
  std::uint8_t data_type;  // 0 text, 1 binary
  std::uint8_t append;     // 0 replace, 1 append
  Text<60> member;
};

// One print layout: a font face name and the layout values the printing code interprets.
struct PrintLayout {
  Text<32> font;
  std::array<std::uint8_t, 19> values;
};

inline constexpr int kPrintModeCount = 6;  // Mod 2, Mod 3, Mod 4, Mod 5, User size, PC Print
inline constexpr int kColourItemTableSize = 32;

struct SessionProfile {
  std::array<PaletteEntry, 16> palette;
  std::uint16_t window_state;  // 0 normal, 2 maximized
  std::int16_t window_left;
  std::int16_t window_top;
  std::int16_t window_width;
  std::int16_t window_height;
  std::uint16_t port;
  std::int16_t connect_timeout;
  std::int16_t border_size;
  std::int16_t number_of_copy_buffers;
  std::array<std::uint8_t, 67> reserved_052;
  Text<128> session_file;
  Text<41> session_name;
  Text<65> host_name;
  Text<129> window_title;
  Text<129> status_line;
  Text<14> keyboard_file;
  Text<14> toolbar_file;
  Text<14> save_screen_file;
  std::uint8_t save_screen_append;
  Text<14> startup_macro;
  std::uint8_t show_window_on_update;
  std::uint8_t ask_before_closing;
  std::uint8_t show_tool_tips;
  std::uint8_t terminal_model;
  std::uint8_t keyclick_on_error;
  std::uint8_t alarm;
  std::uint8_t update_notification;
  std::uint8_t blinking_text;
  std::uint8_t auto_keyboard_unlock;
  std::uint8_t reset_insert_on_action_key;
  std::uint8_t toggle_insert_key;
  std::uint8_t row_column_on_status_line;
  std::uint8_t modify_column_in_ispf_edit;
  std::uint8_t prefix_input_with_spaces;
  std::uint8_t convert_nulls_to_blanks;
  std::uint8_t enable_auto_skip;
  std::uint8_t numeric_field_lock;
  std::uint8_t all_upper_case;
  std::uint8_t type_ahead;
  std::uint8_t legacy_backspace;
  std::uint8_t normal_cursor;
  std::uint8_t normal_cursor_size;
  std::uint8_t normal_cursor_blink;
  std::uint8_t insert_cursor;
  std::uint8_t insert_cursor_size;
  std::uint8_t insert_cursor_blink;
  std::uint8_t ruler;
  std::uint8_t locate_cursor;
  Text<32> font_name;
  std::array<std::uint8_t, 2> reserved_2f6;
  std::uint8_t size_window_to_font;
  std::uint8_t keep_font_constant_on_mode_switch;
  std::array<std::uint8_t, kColourItemTableSize> colour_foreground;
  std::array<std::uint8_t, kColourItemTableSize> colour_background;
  std::uint8_t cut_delete;
  std::uint8_t paste_mode;
  std::array<std::uint8_t, 2> reserved_33c;
  std::uint8_t mouse_move_before_selection;
  TransferRequest last_upload;
  TransferRequest last_download;
  std::uint8_t upload_host_system;  // 0 TSO, 1 CMS, 2 CICS
  Text<21> upload_program;
  Text<128> upload_parameters;
  std::uint8_t download_host_system;
  Text<21> download_program;
  Text<128> download_parameters;
  std::uint8_t use_alt_for_menu;
  std::uint8_t auto_reconnect;
  std::uint8_t brightness;  // 0 black, 128 as defined, 255 white
  Text<41> user_name;
  std::uint8_t show_attribute_positions;
  std::uint8_t move_cursor_on_activate;
  std::uint8_t skip_at_end_of_field;
  std::uint8_t toggle_shift_caps;
  std::uint8_t window_icon;  // bits 0..6 the icon number, bit 7 chosen by the user
  std::uint8_t tool_bar_hidden;
  std::uint8_t menu_bar_hidden;
  Text<32> screen_code_page;
  Text<32> pc_code_page;
  Text<32> keyboard_modifications;
  Text<14> keypad_file;
  std::uint8_t notify_user_on_insert_error;
  std::array<PrintLayout, kPrintModeCount> print_layouts;
  std::uint8_t reserved_933;
  std::int16_t debug_left;
  std::int16_t debug_top;
  std::int16_t debug_width;
  std::int16_t debug_height;
  Text<65> last_host_name;
  std::uint8_t tn3270e_requested;
  Text<10> lu_name;
  std::int16_t update_after_seconds;
  std::int16_t transfer_block_size;
  std::uint8_t user_columns;
  std::uint8_t user_rows;
  Text<65> host_list_command_1;
  Text<65> host_list_command_2;
  std::uint8_t cursor_colour;
  Text<65> host_list_command_3;
  Text<32> alarm_sound;
  Text<32> keyclick_sound;
  Text<32> update_sound;
  std::uint8_t move_cursor_to_end_on_paste;
  std::uint8_t keypad_shown;
  std::array<std::uint8_t, 4> keypad_setting;  // the setting byte, then 3 reserved bytes
  std::int32_t keypad_left;
  std::int32_t keypad_top;
  std::uint8_t print_setting;
  std::uint8_t normal_cursor_backspace;
  std::uint8_t insert_cursor_backspace;
  std::uint8_t transfer_setting;
  Text<45> transfer_text;
  Text<34> printer_name;
  std::uint8_t enable_drag_and_drop;
  std::uint8_t enable_auto_cut_copy;
  std::uint8_t dft_mode;
  std::uint8_t reserved_b16;
  std::uint8_t find_options;
  std::int32_t default_columns;
  std::int32_t default_rows;
};

inline constexpr std::size_t kProfileSize = 2848;

static_assert(std::endian::native == std::endian::little,
              "the profile is read and written in memory order, which the file fixes as little-endian");
static_assert(std::is_trivially_copyable_v<SessionProfile>);
static_assert(std::is_standard_layout_v<SessionProfile>);
static_assert(sizeof(TransferRequest) == 378);
static_assert(sizeof(PrintLayout) == 51);
static_assert(sizeof(SessionProfile) == kProfileSize);

#define PELKO_PROFILE_AT(member, offset) \
  static_assert(offsetof(SessionProfile, member) == (offset), #member)
PELKO_PROFILE_AT(palette, 0x000);
PELKO_PROFILE_AT(window_state, 0x040);
PELKO_PROFILE_AT(window_left, 0x042);
PELKO_PROFILE_AT(window_top, 0x044);
PELKO_PROFILE_AT(window_width, 0x046);
PELKO_PROFILE_AT(window_height, 0x048);
PELKO_PROFILE_AT(port, 0x04A);
PELKO_PROFILE_AT(connect_timeout, 0x04C);
PELKO_PROFILE_AT(border_size, 0x04E);
PELKO_PROFILE_AT(number_of_copy_buffers, 0x050);
PELKO_PROFILE_AT(reserved_052, 0x052);
PELKO_PROFILE_AT(session_file, 0x095);
PELKO_PROFILE_AT(session_name, 0x115);
PELKO_PROFILE_AT(host_name, 0x13E);
PELKO_PROFILE_AT(window_title, 0x17F);
PELKO_PROFILE_AT(status_line, 0x200);
PELKO_PROFILE_AT(keyboard_file, 0x281);
PELKO_PROFILE_AT(toolbar_file, 0x28F);
PELKO_PROFILE_AT(save_screen_file, 0x29D);
PELKO_PROFILE_AT(save_screen_append, 0x2AB);
PELKO_PROFILE_AT(startup_macro, 0x2AC);
PELKO_PROFILE_AT(show_window_on_update, 0x2BA);
PELKO_PROFILE_AT(ask_before_closing, 0x2BB);
PELKO_PROFILE_AT(show_tool_tips, 0x2BC);
PELKO_PROFILE_AT(terminal_model, 0x2BD);
PELKO_PROFILE_AT(keyclick_on_error, 0x2BE);
PELKO_PROFILE_AT(alarm, 0x2BF);
PELKO_PROFILE_AT(update_notification, 0x2C0);
PELKO_PROFILE_AT(blinking_text, 0x2C1);
PELKO_PROFILE_AT(auto_keyboard_unlock, 0x2C2);
PELKO_PROFILE_AT(reset_insert_on_action_key, 0x2C3);
PELKO_PROFILE_AT(toggle_insert_key, 0x2C4);
PELKO_PROFILE_AT(row_column_on_status_line, 0x2C5);
PELKO_PROFILE_AT(modify_column_in_ispf_edit, 0x2C6);
PELKO_PROFILE_AT(prefix_input_with_spaces, 0x2C7);
PELKO_PROFILE_AT(convert_nulls_to_blanks, 0x2C8);
PELKO_PROFILE_AT(enable_auto_skip, 0x2C9);
PELKO_PROFILE_AT(numeric_field_lock, 0x2CA);
PELKO_PROFILE_AT(all_upper_case, 0x2CB);
PELKO_PROFILE_AT(type_ahead, 0x2CC);
PELKO_PROFILE_AT(legacy_backspace, 0x2CD);
PELKO_PROFILE_AT(normal_cursor, 0x2CE);
PELKO_PROFILE_AT(normal_cursor_size, 0x2CF);
PELKO_PROFILE_AT(normal_cursor_blink, 0x2D0);
PELKO_PROFILE_AT(insert_cursor, 0x2D1);
PELKO_PROFILE_AT(insert_cursor_size, 0x2D2);
PELKO_PROFILE_AT(insert_cursor_blink, 0x2D3);
PELKO_PROFILE_AT(ruler, 0x2D4);
PELKO_PROFILE_AT(locate_cursor, 0x2D5);
PELKO_PROFILE_AT(font_name, 0x2D6);
PELKO_PROFILE_AT(reserved_2f6, 0x2F6);
PELKO_PROFILE_AT(size_window_to_font, 0x2F8);
PELKO_PROFILE_AT(keep_font_constant_on_mode_switch, 0x2F9);
PELKO_PROFILE_AT(colour_foreground, 0x2FA);
PELKO_PROFILE_AT(colour_background, 0x31A);
PELKO_PROFILE_AT(cut_delete, 0x33A);
PELKO_PROFILE_AT(paste_mode, 0x33B);
PELKO_PROFILE_AT(reserved_33c, 0x33C);
PELKO_PROFILE_AT(mouse_move_before_selection, 0x33E);
PELKO_PROFILE_AT(last_upload, 0x33F);
PELKO_PROFILE_AT(last_download, 0x4B9);
PELKO_PROFILE_AT(upload_host_system, 0x633);
PELKO_PROFILE_AT(upload_program, 0x634);
PELKO_PROFILE_AT(upload_parameters, 0x649);
PELKO_PROFILE_AT(download_host_system, 0x6C9);
PELKO_PROFILE_AT(download_program, 0x6CA);
PELKO_PROFILE_AT(download_parameters, 0x6DF);
PELKO_PROFILE_AT(use_alt_for_menu, 0x75F);
PELKO_PROFILE_AT(auto_reconnect, 0x760);
PELKO_PROFILE_AT(brightness, 0x761);
PELKO_PROFILE_AT(user_name, 0x762);
PELKO_PROFILE_AT(show_attribute_positions, 0x78B);
PELKO_PROFILE_AT(move_cursor_on_activate, 0x78C);
PELKO_PROFILE_AT(skip_at_end_of_field, 0x78D);
PELKO_PROFILE_AT(toggle_shift_caps, 0x78E);
PELKO_PROFILE_AT(window_icon, 0x78F);
PELKO_PROFILE_AT(tool_bar_hidden, 0x790);
PELKO_PROFILE_AT(menu_bar_hidden, 0x791);
PELKO_PROFILE_AT(screen_code_page, 0x792);
PELKO_PROFILE_AT(pc_code_page, 0x7B2);
PELKO_PROFILE_AT(keyboard_modifications, 0x7D2);
PELKO_PROFILE_AT(keypad_file, 0x7F2);
PELKO_PROFILE_AT(notify_user_on_insert_error, 0x800);
PELKO_PROFILE_AT(print_layouts, 0x801);
PELKO_PROFILE_AT(reserved_933, 0x933);
PELKO_PROFILE_AT(debug_left, 0x934);
PELKO_PROFILE_AT(debug_top, 0x936);
PELKO_PROFILE_AT(debug_width, 0x938);
PELKO_PROFILE_AT(debug_height, 0x93A);
PELKO_PROFILE_AT(last_host_name, 0x93C);
PELKO_PROFILE_AT(tn3270e_requested, 0x97D);
PELKO_PROFILE_AT(lu_name, 0x97E);
PELKO_PROFILE_AT(update_after_seconds, 0x988);
PELKO_PROFILE_AT(transfer_block_size, 0x98A);
PELKO_PROFILE_AT(user_columns, 0x98C);
PELKO_PROFILE_AT(user_rows, 0x98D);
PELKO_PROFILE_AT(host_list_command_1, 0x98E);
PELKO_PROFILE_AT(host_list_command_2, 0x9CF);
PELKO_PROFILE_AT(cursor_colour, 0xA10);
PELKO_PROFILE_AT(host_list_command_3, 0xA11);
PELKO_PROFILE_AT(alarm_sound, 0xA52);
PELKO_PROFILE_AT(keyclick_sound, 0xA72);
PELKO_PROFILE_AT(update_sound, 0xA92);
PELKO_PROFILE_AT(move_cursor_to_end_on_paste, 0xAB2);
PELKO_PROFILE_AT(keypad_shown, 0xAB3);
PELKO_PROFILE_AT(keypad_setting, 0xAB4);
PELKO_PROFILE_AT(keypad_left, 0xAB8);
PELKO_PROFILE_AT(keypad_top, 0xABC);
PELKO_PROFILE_AT(print_setting, 0xAC0);
PELKO_PROFILE_AT(normal_cursor_backspace, 0xAC1);
PELKO_PROFILE_AT(insert_cursor_backspace, 0xAC2);
PELKO_PROFILE_AT(transfer_setting, 0xAC3);
PELKO_PROFILE_AT(transfer_text, 0xAC4);
PELKO_PROFILE_AT(printer_name, 0xAF1);
PELKO_PROFILE_AT(enable_drag_and_drop, 0xB13);
PELKO_PROFILE_AT(enable_auto_cut_copy, 0xB14);
PELKO_PROFILE_AT(dft_mode, 0xB15);
PELKO_PROFILE_AT(reserved_b16, 0xB16);
PELKO_PROFILE_AT(find_options, 0xB17);
PELKO_PROFILE_AT(default_columns, 0xB18);
PELKO_PROFILE_AT(default_rows, 0xB1C);
#undef PELKO_PROFILE_AT

// Raw access for the option table and the file code: the record as the bytes of the file.
inline std::uint8_t* profile_bytes(SessionProfile& p) { return reinterpret_cast<std::uint8_t*>(&p); }
inline const std::uint8_t* profile_bytes(const SessionProfile& p) {
  return reinterpret_cast<const std::uint8_t*>(&p);
}

// Colour items: 0..15 the extended colours, then the field types, default colour, status bar,
// rules and border. The rest of the 32-entry tables is kept as read.
inline constexpr int kUsedColourItems = 25;
inline constexpr std::array<std::string_view, kColourItemTableSize> kColourItemNames = {
    "NeutralBlack",  "Blue",          "Red",           "Pink",
    "Green",         "Turquoise",     "Yellow",        "NeutralWhite",
    "Black",         "DeepBlue",      "Orange",        "Purple",
    "PaleGreen",     "PaleTurquoise", "Grey",          "White",
    "LowUnprotected", "HighUnprotected", "LowProtected", "HighProtected",
    "DefaultColor",  "StatusBar",     "HorizontalRule", "VerticalRule",
    "ScreenBorder",  "Unused25",      "Unused26",      "Unused27",
    "Unused28",      "Unused29",      "Unused30",      "Unused31"};

// A colour byte: background palette index × 16 + foreground palette index.
inline std::uint8_t colour_byte(const SessionProfile& p, int item) {
  const auto i = static_cast<std::size_t>(item) % kColourItemTableSize;
  return static_cast<std::uint8_t>(((p.colour_background[i] & 0x0F) << 4) |
                                   (p.colour_foreground[i] & 0x0F));
}

}  // namespace pelko::config
