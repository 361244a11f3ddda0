/*
 * Keeps macro variables in numbered records, the built-in system variables first and the created
 * ones after them. Names are upper-cased before they reach the index, so case doesn't matter;
 * lookup and create turn a name into the record number that assign takes. compute refreshes a
 * system variable's record from system_, while assign stores a value and, for the cursor
 * variables, moves the cursor too. count_ is both the number of records in use and the next free
 * number. Rows and columns count from 1 in the macro and from 0 in system_.
 */
#include "macro/variables.h"

#include <cstdio>

#include "macro/lexer.h"

namespace pelko::macro {
namespace {

struct SystemEntry {
  std::string_view name;
  // The low four bits are a ValueType (3 number, 4 text) and the high bits are flags, which assign
  // keeps when the value type changes.
  std::uint8_t type;
  SystemVariable id;
};

constexpr std::uint8_t kNumberConstant = 0x03;
constexpr std::uint8_t kComputedNumber = 0x43;
constexpr std::uint8_t kComputedText = 0x44;
constexpr std::uint8_t kAssignableNumber = 0x63;
constexpr std::uint8_t kAssignableText = 0x64;

using enum SystemVariable;
// clang-format off
constexpr std::array<SystemEntry, kSystemVariableCount> kSystemVariables = {{
    {"TRUE", kNumberConstant, None},
    {"FALSE", kNumberConstant, None},
    {"TRACEMESSAGE", kNumberConstant, None},
    {"FONTSIZE", kComputedText, FontSize},
    {"TRANTIME", kComputedText, TranTime},
    {"HOSTADDR", kComputedText, HostAddr},
    {"SOCKET", kComputedNumber, Socket},
    {"INPUTLEN", kComputedText, InputLen},
    {"TERMMODEL", kComputedText, TermModel},
    {"SESSNAME", kComputedText, SessName},
    {"HOSTNAME", kComputedText, HostName},
    {"PORT", kComputedNumber, Port},
    {"WINDOWID", kComputedText, WindowId},
    {"STATUS", kComputedText, Status},
    {"CURSORCOL", kAssignableNumber, CursorCol},
    {"CURSORROW", kAssignableNumber, CursorRow},
    {"CURSORPOS", kAssignableText, CursorPos},
    {"VERSION", kComputedText, Version},
    {"LOCALNAME", kComputedText, LocalName},
    {"LOCALADDR", kComputedText, LocalAddr},
    {"STARTROW", kComputedNumber, StartRow},
    {"STARTCOL", kComputedNumber, StartCol},
    {"ENDROW", kComputedNumber, EndRow},
    {"ENDCOL", kComputedNumber, EndCol},
    {"KEYSCANCODE", kComputedText, KeyScanCode},
    {"IPNAME", kComputedText, IpName},
    {"TNMODE", kComputedText, TnMode},
    {"LUNAME", kComputedText, LuName},
    {"DEVNAME", kComputedText, DevName},
    {"SCREENHEIGHT", kComputedNumber, ScreenHeight},
    {"SCREENWIDTH", kComputedNumber, ScreenWidth},
    {"SELECTBOXACTIVE", kComputedNumber, SelectBoxActive},
    {"TPXSWAP", kComputedText, TpxSwap},
    {"PASSEDKEY", kComputedText, PassedKey},
    {"XFERHLI", kComputedText, XferHli},
    {"XFERDSN", kComputedText, XferDsn},
    {"ONSCREENROW", kComputedNumber, OnScreenRow},
    {"ONSCREENCOL", kComputedNumber, OnScreenCol},
    {"VERSIONDATE", kComputedText, VersionDate},
    {"SECURITY", kComputedText, Security},
}};
// clang-format on

// STATUS names by status code; the codes past 12 have none in the language and show what the
// status line calls them.
// clang-format off
constexpr std::array<std::string_view, 16> kStatusNames = {
    "NOTCONNECTED", "START",   "SESSION",   "CONNECTING", "CONNECTED", "UNLOCKED",
    "LOCKED",       "SYSLOCK", "PROTECTED", "INSERTOVERFLOW", "TR_READY", "TR_DATA",
    "TR_MESSAGE",   "DONE",    "REJECTED",  "ISPFEXIT"};
// clang-format on

// Upper-cased into `out`; false for a name that no record can hold.
bool upper_name(std::string_view name, std::array<char, kMaxTokenLength + 1>& out,
                std::size_t& length) {
  // The length check also protects `out`, which callers size from kMaxTokenLength. On false, `out`
  // and `length` are left as they were.
  if (name.empty() || name.size() > kMaxTokenLength) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // Only ASCII letters change, whatever the locale; other bytes are compared as written.
    out[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  length = name.size();
  return true;
}

// `format` must take exactly one long. The buffer has room for any 64-bit value in the formats
// used below.
std::string format_int(const char* format, long value) {
  std::array<char, 32> buffer{};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(buffer.data(), buffer.size(), format, value);
#pragma GCC diagnostic pop
  return buffer.data();
}

}  // namespace

std::string version_date(std::string_view build_date) {
  // The build stamp writes a one-digit day with two blanks ("Jan  5 2004").
  std::string out(build_date);
  // Dropping one blank turns "Jan  5 2004" into "Jan 5 2004"; in "Jan 15 2004" position 4 holds a
  // digit, so nothing is removed.
  if (out.size() > 4 && out[3] == ' ' && out[4] == ' ') out.erase(4, 1);
  return out;
}

// Seconds with one decimal, cut rather than rounded: 1,290 ms is 12 tenths and gives "1.2".
std::string transaction_time_text(long milliseconds) {
  if (milliseconds < 0) milliseconds = 0;
  // Below one second the tenths are padded to two digits, so that a digit is left before the
  // point: 250 ms gives "02" and then "0.2", and 0 ms gives "0.0". From 1,000 ms on there are at
  // least two digits anyway.
  const std::string digits = format_int(milliseconds < 1000 ? "%02ld" : "%ld", milliseconds / 100);
  // A point before the last digit.
  std::string out(digits.data(), digits.size() - 1);
  out += '.';
  out += digits.back();
  return out;
}

VariableStore::VariableStore(SystemValues& system) : system_(system) {
  blocks_.reserve(kMaxBlocks);
  blocks_.push_back(std::make_unique<Block>());
  // The loop adds no block, so the whole table has to fit in the first one. A system variable's
  // record number is its position in the table.
  for (const auto& e : kSystemVariables) {
    VariableRecord& r = record(static_cast<int>(count_));
    r.name_length = static_cast<std::uint8_t>(e.name.size());
    e.name.copy(r.name.data(), e.name.size());
    r.type = e.type;
    r.system = e.id;
    // Constants get their value once, here, because compute does nothing for the id None. FALSE is
    // 0; the other constants are 1.
    if (e.type == kNumberConstant) {
      r.value.set_number(e.name == "FALSE" ? 0 : 1);
    }
    index_.emplace(std::string(e.name), static_cast<int>(count_));
    ++count_;
  }
}

// Never creates a record. An empty or overlong name counts as not found.
Lookup VariableStore::lookup(std::string_view name) {
  std::array<char, kMaxTokenLength + 1> upper{};
  std::size_t length = 0;
  if (upper_name(name, upper, length)) {
    const auto it = index_.find(std::string_view(upper.data(), length));
    if (it != index_.end()) return {it->second, MacroError::None};
  }
  // With a full table a missing name reports the overflow instead, since it could not be created
  // either.
  if (count_ >= kMaxRecords) return {-1, MacroError::VariableTableOverflow};
  return {-1, MacroError::VariableNotFound};
}

bool VariableStore::defined(std::string_view name) const {
  std::array<char, kMaxTokenLength + 1> upper{};
  std::size_t length = 0;
  // The order matters: `upper` and `length` are meaningful only once upper_name has returned true.
  return upper_name(name, upper, length) &&
         index_.find(std::string_view(upper.data(), length)) != index_.end();
}

Lookup VariableStore::create(std::string_view name) {
  if (name.size() > kMaxNameLength) return {-1, MacroError::VariableNameTooLong};
  // Tested before the search, so with a full table even an existing name gets this error here,
  // while lookup still finds it.
  if (count_ >= kMaxRecords) return {-1, MacroError::VariableTableOverflow};
  std::array<char, kMaxTokenLength + 1> upper{};
  std::size_t length = 0;
  if (!upper_name(name, upper, length)) return {-1, MacroError::VariableNotFound};
  const std::string_view key(upper.data(), length);
  // An existing name, in any case, gives back its record with the value untouched: "abc" and "ABC"
  // are the same variable.
  if (const auto it = index_.find(key); it != index_.end()) return {it->second, MacroError::None};
  // A block is allocated only when the search for a free record reaches its slot.
  if (count_ / kRecordsPerBlock >= blocks_.size()) blocks_.push_back(std::make_unique<Block>());
  const int index = static_cast<int>(count_);
  VariableRecord& r = record(index);
  r.name_length = static_cast<std::uint8_t>(length);
  key.copy(r.name.data(), length);
  // Type 0 means no value yet; the first assign puts the value type into the low bits.
  r.type = 0;
  r.value.clear();
  // The index needs its own copy of the name, as `key` only views the local buffer.
  index_.emplace(std::string(key), index);
  ++count_;
  return {index, MacroError::None};
}

// Writes the current value into the record and leaves its type byte alone. Each system variable in
// the table needs a case here that sets the kind of value its type declares, even where a text
// holds digits, as with INPUTLEN.
void VariableStore::compute(VariableRecord& r) {
  Value& v = r.value;
  // set_text copies the characters, so the temporary strings passed below may die right after the
  // call. Anything past 255 characters is cut.
  const auto text = [&v](std::string_view s) { v.set_text(s); };
  const auto number = [&v](long n) { v.set_number(static_cast<std::int32_t>(n)); };
  switch (r.system) {
    // Constants and other records without a system id keep the value they hold.
    case None:
      break;
    case FontSize:
      text(std::to_string(system_.font_width()) + "x" + std::to_string(system_.font_height()));
      break;
    case TranTime:
      text(transaction_time_text(system_.response_time_ms()));
      break;
    case HostAddr:
      text(system_.host_address());
      break;
    case Socket:
      number(system_.socket_handle());
      break;
    case InputLen:
      text(std::to_string(system_.input_length()));
      break;
    case TermModel:
      text(std::to_string(system_.terminal_model()));
      break;
    case SessName:
      text(system_.session_name());
      break;
    case HostName:
      text(system_.host_name());
      break;
    case Port:
      number(system_.port());
      break;
    case WindowId:
      text(std::string(1, system_.session_letter()));
      break;
    case Status: {
      const std::uint8_t code = system_.status();
      // The bounds check covers codes of 16 and more, which would read past the name table.
      text(code < kStatusNames.size() ? kStatusNames[code] : std::string_view("UNKNOWN"));
      break;
    }
    case CursorCol:
      number(system_.cursor_column() + 1);
      break;
    case CursorRow:
      number(system_.cursor_row() + 1);
      break;
    case CursorPos:
      // Row first, then column, the same form that assign takes apart: row 4 and column 9 inside
      // give "5,10".
      text(std::to_string(system_.cursor_row() + 1) + "," +
           std::to_string(system_.cursor_column() + 1));
      break;
    case Version:
      text(kVersion);
      break;
    case LocalName:
      text(system_.local_name());
      break;
    case LocalAddr: {
      const auto a = system_.local_address();
      text(std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
           std::to_string(a[3]));
      break;
    }
    case StartRow:
    case StartCol:
    case EndRow:
    case EndCol: {
      // The corners are ordered first, so that the start is not below or right of the end.
      const auto box = system_.selection();
      // A copy, so the swaps don't disturb the selection itself. Without a selection it is a
      // placeholder whose corners are not used.
      SelectionBox b = box.value_or(SelectionBox{});
      if (b.row1 > b.row2) std::swap(b.row1, b.row2);
      if (b.column1 > b.column2) std::swap(b.column1, b.column2);
      const int value = r.system == StartRow   ? b.row1
                        : r.system == StartCol ? b.column1
                        : r.system == EndRow   ? b.row2
                                               : b.column2;
      // 0 means no selection, which can't be confused with the first row or column, as that reads
      // 1. Rows 7 and 3 give STARTROW 4 and ENDROW 8.
      number(box ? value + 1 : 0);
      break;
    }
    case KeyScanCode:
      // The mask keeps the low byte, so the text is always two upper-case hex digits: 5 gives
      // "05".
      text(format_int("%02lX", system_.key_scan_code() & 0xFF));
      break;
    case IpName:
      text(system_.ip_name());
      break;
    case TnMode:
      text(system_.tn3270e() ? "TN3270E" : "TN3270");
      break;
    case LuName:
      text(system_.lu_name());
      break;
    case DevName:
      text(system_.device_name());
      break;
    case ScreenHeight:
      number(system_.screen_rows());
      break;
    case ScreenWidth:
      number(system_.screen_columns());
      break;
    case SelectBoxActive:
      number(system_.selection() ? 1 : 0);
      break;
    case TpxSwap:
      text(system_.tpx_swap());
      break;
    case Security:
      text(system_.security());
      break;
    case PassedKey:
      text(passed_key);
      break;
    case XferHli:
      text(system_.xfer_hli());
      break;
    case XferDsn:
      text(system_.xfer_dsn());
      break;
    case OnScreenRow:
      // Passed on as stored, without the +1 that the cursor variables get.
      number(onscreen_row);
      break;
    case OnScreenCol:
      number(onscreen_column);
      break;
    case VersionDate:
      // __DATE__ is the day this source was compiled, so building only other sources leaves it
      // unchanged.
      text(version_date(__DATE__));
      break;
  }
}

// Takes positions counted from 0. A coordinate off the screen goes to 0 rather than to the nearest
// edge, each on its own: on 24 by 80, row 30 and column 10 become row 0 and column 10.
void VariableStore::move_cursor_to(int row, int column) {
  if (row < 0 || row >= system_.screen_rows()) row = 0;
  if (column < 0 || column >= system_.screen_columns()) column = 0;
  system_.move_cursor(row, column);
}

MacroError VariableStore::assign(int index, const Value& value) {
  VariableRecord& r = record(index);
  // Refused before anything else happens, so a read-only variable keeps its value and type.
  if (r.computed() && (r.type & kAssignableFlag) == 0) return MacroError::ReadOnlySystemVariable;
  if (r.system == CursorCol) {
    // The row is read back so that only the column changes. A text carries the number 0, which
    // becomes -1 here and ends up in the first column.
    move_cursor_to(system_.cursor_row(), value.number - 1);
  } else if (r.system == CursorRow) {
    move_cursor_to(value.number - 1, system_.cursor_column());
  } else if (r.system == CursorPos) {
    const std::string_view s = value.type == ValueType::Text ? value.view() : std::string_view();
    // Without a comma, or with a number as the value, the cursor stays put and no error is raised;
    // the value is still stored below. "5,10" moves to row 4, column 9.
    if (const auto comma = s.find(','); comma != std::string_view::npos) {
      move_cursor_to(convert_number(s.substr(0, comma), true) - 1,
                     convert_number(s.substr(comma + 1), true) - 1);
    }
  }
  // The flags stay and only the value type is replaced: 0x63 given a text becomes 0x64, still
  // computed and assignable.
  r.type = static_cast<std::uint8_t>((r.type & 0xF0) | static_cast<std::uint8_t>(value.type));
  if (value.type == ValueType::Number) {
    // set_number accepts any 32-bit number, so the language's limit is enforced here: 99,999,999
    // passes and 100,000,000 fails.
    if (!in_number_range(value.number)) return MacroError::NumericOverflow;
    r.value.set_number(value.number);
  } else if (value.type == ValueType::Text) {
    r.value.set_text(value.view());
  } else {
    r.value.clear();
  }
  return MacroError::None;
}

}  // namespace pelko::macro
