/*
 * Turns a session profile into lines of NAME = VALUE and reads such lines back into a profile.
 * describe_profile writes the option table first and then the named fields, which cover profile
 * data that has no option keyword. DescriptionReader takes a text apart line by line: a name with
 * a space in it goes to find_option and set_option, any other name to the named fields and
 * parse_field. format_field and parse_field are a pair, as are quote_text and unquote, so a change
 * to one side of the format needs the same change on the other. The reader also notes which names
 * it has seen, and missing reports the rest.
 */
#include "config/profile_text.h"

#include <charconv>
#include <cstring>
#include <limits>

#include "config/options.h"

namespace pelko::config {
namespace {

// A field is recorded by byte offset and size, so one formatter and one parser can serve members
// of different types.
#define PELKO_FIELD(name, kind, member) \
  NamedField { name, FieldKind::kind, offsetof(SessionProfile, member), sizeof(SessionProfile::member) }
// The offset of the request within the profile and that of the member within the request are
// added, which lets the upload and the download share one set of member names.
#define PELKO_SUBFIELD(name, kind, member, sub)                                           \
  NamedField {                                                                             \
    name, FieldKind::kind, offsetof(SessionProfile, member) + offsetof(TransferRequest, sub), \
        sizeof(TransferRequest::sub)                                                         \
  }

// The order of the pushes is the order in which describe_profile writes the fields and missing
// lists them. The joined names are static because the entries just view their text, which has to
// outlive this call.
std::vector<NamedField> build_named_fields() {
  static constexpr std::array<std::string_view, 16> kPalette = {
      "Palette0",  "Palette1",  "Palette2",  "Palette3", "Palette4",  "Palette5",
      "Palette6",  "Palette7",  "Palette8",  "Palette9", "Palette10", "Palette11",
      "Palette12", "Palette13", "Palette14", "Palette15"};
  static constexpr std::array<std::string_view, kPrintModeCount> kPrintModes = {
      "Mod2", "Mod3", "Mod4", "Mod5", "User", "PcPrint"};
  static const std::array<std::string, kPrintModeCount * 2> print_names = [] {
    std::array<std::string, kPrintModeCount * 2> n;
    for (std::size_t i = 0; i < kPrintModeCount; ++i) {
      // Each print mode takes two neighbouring slots: mode 1, Mod3, has its font name in n[2] and
      // its values name in n[3]. The loop over the layouts below relies on the same numbering.
      n[2 * i] = "PrintLayout" + std::string(kPrintModes[i]) + "Font";
      n[2 * i + 1] = "PrintLayout" + std::string(kPrintModes[i]) + "Values";
    }
    return n;
  }();
  static const std::array<std::string, kColourItemTableSize> colour_names = [] {
    std::array<std::string, kColourItemTableSize> n;
    for (std::size_t i = 0; i < n.size(); ++i) n[i] = "Colour" + std::string(kColourItemNames[i]);
    return n;
  }();

  std::vector<NamedField> f;
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    // The offset is counted from the start of the profile, so the palette has to be its first
    // member.
    f.push_back({kPalette[i], FieldKind::Rgb, i * sizeof(PaletteEntry), sizeof(PaletteEntry)});
  }
  f.push_back(PELKO_FIELD("WindowState", U16, window_state));
  f.push_back(PELKO_FIELD("WindowLeft", I16, window_left));
  f.push_back(PELKO_FIELD("WindowTop", I16, window_top));
  f.push_back(PELKO_FIELD("WindowWidth", I16, window_width));
  f.push_back(PELKO_FIELD("WindowHeight", I16, window_height));
  f.push_back(PELKO_FIELD("Port", U16, port));
  f.push_back(PELKO_FIELD("Reserved052", Hex, reserved_052));
  f.push_back(PELKO_FIELD("LegacyBackspace", U8, legacy_backspace));
  f.push_back(PELKO_FIELD("Reserved2F6", Hex, reserved_2f6));
  for (std::size_t i = 0; i < kColourItemTableSize; ++i) {
    // For a ColourPair the offset is the index into the two colour arrays, not a byte position,
    // because foreground and background are stored apart. format_field and parse_field use it that
    // way and ignore the width.
    f.push_back({colour_names[i], FieldKind::ColourPair, i, 2});
  }
  f.push_back(PELKO_FIELD("Reserved33C", Hex, reserved_33c));
  f.push_back(PELKO_SUBFIELD("UploadHostFile", Text, last_upload, host_file));
  f.push_back(PELKO_SUBFIELD("UploadPcFile", Text, last_upload, pc_file));
  f.push_back(PELKO_SUBFIELD("UploadPcDirectory", Text, last_upload, pc_directory));
  f.push_back(PELKO_SUBFIELD("UploadDataType", U8, last_upload, data_type));
  f.push_back(PELKO_SUBFIELD("UploadAppend", U8, last_upload, append));
  f.push_back(PELKO_SUBFIELD("UploadMember", Text, last_upload, member));
  f.push_back(PELKO_SUBFIELD("DownloadHostFile", Text, last_download, host_file));
  f.push_back(PELKO_SUBFIELD("DownloadPcFile", Text, last_download, pc_file));
  f.push_back(PELKO_SUBFIELD("DownloadPcDirectory", Text, last_download, pc_directory));
  f.push_back(PELKO_SUBFIELD("DownloadDataType", U8, last_download, data_type));
  f.push_back(PELKO_SUBFIELD("DownloadAppend", U8, last_download, append));
  f.push_back(PELKO_SUBFIELD("DownloadMember", Text, last_download, member));
  f.push_back(PELKO_FIELD("UploadHostSystem", U8, upload_host_system));
  f.push_back(PELKO_FIELD("DownloadHostSystem", U8, download_host_system));
  f.push_back(PELKO_FIELD("Brightness", U8, brightness));
  f.push_back(PELKO_FIELD("ShowAttributePositions", U8, show_attribute_positions));
  f.push_back(PELKO_FIELD("WindowIcon", U8, window_icon));
  f.push_back(PELKO_FIELD("ToolBarHidden", U8, tool_bar_hidden));
  f.push_back(PELKO_FIELD("MenuBarHidden", U8, menu_bar_hidden));
  f.push_back(PELKO_FIELD("ScreenCodePage", Text, screen_code_page));
  f.push_back(PELKO_FIELD("PcCodePage", Text, pc_code_page));
  f.push_back(PELKO_FIELD("KeyboardModifications", Text, keyboard_modifications));
  for (std::size_t i = 0; i < kPrintModeCount; ++i) {
    // The layouts lie one after another in an array, so layout i starts i whole layouts after the
    // first.
    const std::size_t at = offsetof(SessionProfile, print_layouts) + i * sizeof(PrintLayout);
    f.push_back({print_names[2 * i], FieldKind::Text, at + offsetof(PrintLayout, font),
                 sizeof(PrintLayout::font)});
    f.push_back({print_names[2 * i + 1], FieldKind::Hex, at + offsetof(PrintLayout, values),
                 sizeof(PrintLayout::values)});
  }
  f.push_back(PELKO_FIELD("Reserved933", U8, reserved_933));
  f.push_back(PELKO_FIELD("DebugLeft", I16, debug_left));
  f.push_back(PELKO_FIELD("DebugTop", I16, debug_top));
  f.push_back(PELKO_FIELD("DebugWidth", I16, debug_width));
  f.push_back(PELKO_FIELD("DebugHeight", I16, debug_height));
  f.push_back(PELKO_FIELD("LastHostName", Text, last_host_name));
  f.push_back(PELKO_FIELD("Tn3270eRequested", U8, tn3270e_requested));
  f.push_back(PELKO_FIELD("LuName", Text, lu_name));
  f.push_back(PELKO_FIELD("UserColumns", U8, user_columns));
  f.push_back(PELKO_FIELD("UserRows", U8, user_rows));
  f.push_back(PELKO_FIELD("HostListCommand1", Text, host_list_command_1));
  f.push_back(PELKO_FIELD("HostListCommand2", Text, host_list_command_2));
  f.push_back(PELKO_FIELD("HostListCommand3", Text, host_list_command_3));
  f.push_back(PELKO_FIELD("AlarmSound", Text, alarm_sound));
  f.push_back(PELKO_FIELD("KeyclickSound", Text, keyclick_sound));
  f.push_back(PELKO_FIELD("UpdateSound", Text, update_sound));
  f.push_back(PELKO_FIELD("KeypadShown", U8, keypad_shown));
  f.push_back(PELKO_FIELD("KeypadSetting", Hex, keypad_setting));
  f.push_back(PELKO_FIELD("KeypadLeft", I32, keypad_left));
  f.push_back(PELKO_FIELD("KeypadTop", I32, keypad_top));
  f.push_back(PELKO_FIELD("PrintSetting", U8, print_setting));
  f.push_back(PELKO_FIELD("TransferSetting", U8, transfer_setting));
  f.push_back(PELKO_FIELD("TransferText", Text, transfer_text));
  f.push_back(PELKO_FIELD("PrinterName", Text, printer_name));
  f.push_back(PELKO_FIELD("DftMode", U8, dft_mode));
  f.push_back(PELKO_FIELD("ReservedB16", U8, reserved_b16));
  f.push_back(PELKO_FIELD("FindOptions", U8, find_options));
  f.push_back(PELKO_FIELD("DefaultColumns", I32, default_columns));
  f.push_back(PELKO_FIELD("DefaultRows", I32, default_rows));
  return f;
}
#undef PELKO_FIELD
#undef PELKO_SUBFIELD

constexpr char kHexDigits[] = "0123456789abcdef";

// The high half comes first, and leading zeros are kept: 10 gives 0a. The parsers depend on the
// fixed two digits.
std::string hex_byte(std::uint8_t b) { return {kHexDigits[b >> 4], kHexDigits[b & 0x0F]}; }

// Copies the value out instead of casting the pointer, because a field may lie at an offset that
// is not aligned for T. The bytes are taken in the machine's own order.
template <typename T>
T read_at(const SessionProfile& p, std::size_t offset) {
  T v{};
  std::memcpy(&v, profile_bytes(p) + offset, sizeof v);
  return v;
}

template <typename T>
void write_at(SessionProfile& p, std::size_t offset, T v) {
  std::memcpy(profile_bytes(p) + offset, &v, sizeof v);
}

std::string format_field(const SessionProfile& p, const NamedField& f) {
  const std::uint8_t* at = profile_bytes(p) + f.offset;
  switch (f.kind) {
    case FieldKind::U8:
      return std::to_string(at[0]);
    case FieldKind::U16:
      return std::to_string(read_at<std::uint16_t>(p, f.offset));
    case FieldKind::I16:
      return std::to_string(read_at<std::int16_t>(p, f.offset));
    case FieldKind::I32:
      return std::to_string(read_at<std::int32_t>(p, f.offset));
    case FieldKind::Text: {
      // A text that fills its whole field has no terminating zero, so the width ends the search.
      std::size_t n = 0;
      while (n < f.width && at[n] != 0) ++n;
      return quote_text({reinterpret_cast<const char*>(at), n});
    }
    case FieldKind::Hex: {
      std::string out;
      for (std::size_t i = 0; i < f.width; ++i) {
        if (i != 0) out += ' ';
        out += hex_byte(at[i]);
      }
      return out;
    }
    case FieldKind::Rgb: {
      std::string out = "#";
      // The bytes are stored blue, green, red and written the other way round: 30 20 10 00 in
      // hexadecimal becomes #102030.
      for (const int i : {2, 1, 0}) out += hex_byte(at[i]);
      // The fourth byte is written just when it is not zero. The parser takes a missing one as
      // zero, so leaving it out loses nothing.
      if (at[3] != 0) out += hex_byte(at[3]);
      return out;
    }
    case FieldKind::ColourPair:
      return std::to_string(p.colour_foreground[f.offset]) + " " +
             std::to_string(p.colour_background[f.offset]);
  }
  return {};
}

// The carriage return is included so that lines ending in CR LF, which apply splits at the LF,
// read the same as plain ones.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes quote_text. The value must start and end with a double quote, and a quote inside must be
// escaped. On false, out may hold the part decoded so far, so callers use it after true alone.
bool unquote(std::string_view v, std::string& out) {
  if (v.size() < 2 || v.front() != '"' || v.back() != '"') return false;
  v = v.substr(1, v.size() - 2);
  out.clear();
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '"') return false;
    if (v[i] != '\\') {
      out += v[i];
      continue;
    }
    // A backslash as the last character inside the quotes has nothing to escape. This also refuses
    // a text whose closing quote was itself meant as an escaped one.
    if (++i >= v.size()) return false;
    if (v[i] == '"' || v[i] == '\\') {
      out += v[i];
    } else if (v[i] == 'x' && i + 2 < v.size() && hex_value(v[i + 1]) >= 0 &&
               hex_value(v[i + 2]) >= 0) {
      // The escape takes exactly two digits: \x41 is 4 * 16 + 1 = 65, the letter A. The two digits
      // are skipped here and the x by the loop itself.
      out += static_cast<char>(hex_value(v[i + 1]) * 16 + hex_value(v[i + 2]));
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

// The whole text has to be a decimal number. from_chars accepts a minus sign but no plus sign or
// leading space, and 12a fails because the conversion stops before the end.
bool parse_long(std::string_view v, long& out) {
  if (v.empty()) return false;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  return ec == std::errc{} && end == v.data() + v.size();
}

// Reads exactly count pairs of digits with blanks between them. With a count of 3, 01 02 fails at
// the final comparison and a fourth pair fails inside the loop.
bool parse_hex_bytes(std::string_view v, std::size_t count, std::uint8_t* out) {
  std::size_t n = 0;
  while (true) {
    v = trim(v);
    if (v.empty()) break;
    // n is compared with count before the store, so out is not written past its end. The last test
    // refuses pairs run together, such as 0a1b.
    if (n == count || v.size() < 2 || hex_value(v[0]) < 0 || hex_value(v[1]) < 0 ||
        (v.size() > 2 && v[2] != ' ')) {
      return false;
    }
    out[n++] = static_cast<std::uint8_t>(hex_value(v[0]) * 16 + hex_value(v[1]));
    v.remove_prefix(2);
  }
  return n == count;
}

// Reads what format_field writes for the same kind. On false, reason holds a short text without
// the field's name, which apply_line adds.
bool parse_field(SessionProfile& p, const NamedField& f, std::string_view v, std::string& reason) {
  std::uint8_t* at = profile_bytes(p) + f.offset;
  long n = 0;
  // Leaves the parsed number in n. Each caller passes the range of its target type, so the casts
  // after it cannot lose bits.
  const auto number_in = [&](long lo, long hi) {
    if (!parse_long(v, n)) {
      reason = "expected a number";
      return false;
    }
    if (n < lo || n > hi) {
      reason = "number out of range";
      return false;
    }
    return true;
  };
  switch (f.kind) {
    case FieldKind::U8:
      if (!number_in(0, 255)) return false;
      at[0] = static_cast<std::uint8_t>(n);
      return true;
    case FieldKind::U16:
      if (!number_in(0, 65535)) return false;
      write_at(p, f.offset, static_cast<std::uint16_t>(n));
      return true;
    case FieldKind::I16:
      if (!number_in(-32768, 32767)) return false;
      write_at(p, f.offset, static_cast<std::int16_t>(n));
      return true;
    case FieldKind::I32:
      // Where long has 32 bits this range test cannot fail. A larger number is then already
      // refused by parse_long and reported as not a number.
      if (!number_in(std::numeric_limits<std::int32_t>::min(),
                     std::numeric_limits<std::int32_t>::max())) {
        return false;
      }
      write_at(p, f.offset, static_cast<std::int32_t>(n));
      return true;
    case FieldKind::Text: {
      std::string text;
      if (!unquote(v, text)) {
        reason = "expected a text in double quotes";
        return false;
      }
      // The width includes the terminating zero: a field of 13 bytes takes 12 characters. A zero
      // written as \x00 is refused because format_field would stop reading there.
      if (text.size() + 1 > f.width || text.find('\0') != std::string::npos) {
        reason = "text too long";
        return false;
      }
      // Clearing the whole field first removes the tail of a longer old text and supplies the
      // terminator.
      std::memset(at, 0, f.width);
      std::memcpy(at, text.data(), text.size());
      return true;
    }
    case FieldKind::Hex:
      if (!parse_hex_bytes(v, f.width, at)) {
        reason = "expected " + std::to_string(f.width) + " hexadecimal bytes";
        return false;
      }
      return true;
    case FieldKind::Rgb: {
      // Starts as zeros, so the short form with six digits sets the fourth byte to zero.
      std::array<std::uint8_t, 4> rgbx{};
      bool ok = (v.size() == 7 || v.size() == 9) && v[0] == '#';
      // The two accepted lengths leave 6 or 8 digits after the sign, so v[i + 1] is within the
      // text. The pairs at i = 1, 3, 5 and 7 land in rgbx[0] to rgbx[3].
      for (std::size_t i = 1; ok && i < v.size(); i += 2) {
        ok = hex_value(v[i]) >= 0 && hex_value(v[i + 1]) >= 0;
        if (ok) {
          rgbx[(i - 1) / 2] = static_cast<std::uint8_t>(hex_value(v[i]) * 16 + hex_value(v[i + 1]));
        }
      }
      if (!ok) {
        reason = "expected #rrggbb";
        return false;
      }
      // Red and blue change places because the profile stores blue first. The store waits until
      // all digits have passed, so a bad colour leaves the old one in place.
      at[0] = rgbx[2];
      at[1] = rgbx[1];
      at[2] = rgbx[0];
      at[3] = rgbx[3];
      return true;
    }
    case FieldKind::ColourPair: {
      // The text is split at the first space, and trim removes further ones: 7 0 gives foreground
      // 7 and background 0. Both numbers are checked before either array is changed.
      const auto space = v.find(' ');
      long fg = 0;
      long bg = 0;
      if (space == std::string_view::npos || !parse_long(trim(v.substr(0, space)), fg) ||
          !parse_long(trim(v.substr(space + 1)), bg) || fg < 0 || fg > 15 || bg < 0 || bg > 15) {
        reason = "expected a foreground and a background palette index, 0 to 15";
        return false;
      }
      p.colour_foreground[f.offset] = static_cast<std::uint8_t>(fg);
      p.colour_background[f.offset] = static_cast<std::uint8_t>(bg);
      return true;
    }
  }
  return false;
}

}  // namespace

// The list is built on the first call and then shared. Since it does not change afterwards,
// positions in it can serve as indexes into fields_given_.
const std::vector<NamedField>& named_fields() {
  static const std::vector<NamedField> fields = build_named_fields();
  return fields;
}

// The result is printable ASCII on a single line. A line feed becomes \x0a, which matters because
// apply splits its input at line feeds before it looks at quotes.
std::string quote_text(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u >= 0x7F) {
      out += "\\x" + hex_byte(u);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Option names are written as section and item with a space between, field names as one word.
// apply_line tells the two apart by that space.
std::string describe_profile(const SessionProfile& profile) {
  std::string out;
  for (const auto& o : kOptionTable) {
    const OptionValue v = option_value(profile, o);
    out += std::string(o.section) + " " + std::string(o.item) + " = ";
    out += std::holds_alternative<long>(v) ? std::to_string(std::get<long>(v))
                                           : quote_text(std::get<std::string>(v));
    out += '\n';
  }
  for (const auto& f : named_fields()) {
    out += std::string(f.name) + " = " + format_field(profile, f) + '\n';
  }
  return out;
}

// The flags run parallel to the option table and to named_fields. The reader keeps a pointer to
// the profile, which must outlive it.
DescriptionReader::DescriptionReader(SessionProfile& profile)
    : profile_(&profile),
      options_given_(kOptionTable.size(), false),
      fields_given_(named_fields().size(), false) {}

// Splits at the first equals sign, so a later one inside a quoted text stays part of the value.
// The profile is changed directly, one line at a time.
bool DescriptionReader::apply_line(std::string_view line, std::string& reason) {
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) {
    reason = "expected NAME = VALUE";
    return false;
  }
  const std::string_view name = trim(line.substr(0, eq));
  const std::string_view value = trim(line.substr(eq + 1));
  const auto space = name.find(' ');
  if (space != std::string_view::npos) {
    OptionResult why = OptionResult::Ok;
    const OptionItem* o = find_option(name.substr(0, space), trim(name.substr(space + 1)), &why);
    if (o == nullptr) {
      reason = std::string(option_result_text(why)) + " '" + std::string(name) + "'";
      return false;
    }
    OptionValue v;
    long n = 0;
    std::string text;
    // The quoted form is tried first and decides the kind: "12" in quotes is a text, 12 without
    // them a number. set_option then judges whether the item accepts that kind.
    if (unquote(value, text)) {
      v = text;
    } else if (parse_long(value, n)) {
      v = n;
    } else {
      reason = "expected a number or a text in double quotes";
      return false;
    }
    // Loading a description should store values without reconnecting or repainting, so the effects
    // are the ones that do nothing.
    NullChangeEffects none;
    const OptionResult r = set_option(*profile_, o->section, o->item, v, none);
    if (r != OptionResult::Ok) {
      reason = std::string(option_result_text(r)) + " for " + std::string(name);
      return false;
    }
    // find_option returns the address of an element of kOptionTable, so the difference of the
    // pointers is its index.
    options_given_[static_cast<std::size_t>(o - kOptionTable.data())] = true;
    return true;
  }
  const auto& fields = named_fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Field names must match in case, unlike the option keywords above.
    if (fields[i].name != name) continue;
    if (!parse_field(*profile_, fields[i], value, reason)) {
      reason += " for " + std::string(name);
      return false;
    }
    fields_given_[i] = true;
    return true;
  }
  reason = "unknown field '" + std::string(name) + "'";
  return false;
}

// Stops at the first line that fails, and the lines before it stay applied. A name given twice is
// stored twice, so the later value stands.
bool DescriptionReader::apply(std::string_view text, DescriptionError& error) {
  int number = 0;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    // Without a line feed nl is npos, and substr then takes the rest, so the last line need not
    // end in one.
    const std::string_view line = trim(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    // Blank lines and comments are counted too, which keeps the reported number equal to the line
    // in the text, starting at 1.
    ++number;
    // The sign marks a comment at the start of a line only, so a colour such as #102030 after the
    // equals sign is not affected.
    if (line.empty() || line.front() == '#') continue;
    std::string reason;
    if (!apply_line(line, reason)) {
      error = {number, reason};
      return false;
    }
  }
  return true;
}

// Lists options and then fields, spelled as describe_profile writes them. The flags are not reset
// between calls of apply, so a description may be read in several pieces before this is asked.
std::vector<std::string> DescriptionReader::missing() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < kOptionTable.size(); ++i) {
    if (!options_given_[i]) {
      out.push_back(std::string(kOptionTable[i].section) + " " + std::string(kOptionTable[i].item));
    }
  }
  for (std::size_t i = 0; i < fields_given_.size(); ++i) {
    if (!fields_given_[i]) out.emplace_back(named_fields()[i].name);
  }
  return out;
}

}  // namespace pelko::config
