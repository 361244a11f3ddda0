// The variable store of a session and its system variables. The store belongs to the session,
// not to a macro: user variables keep their values from one macro to the next. The window
// title, the status line template and macros all read their names from it.
//
// A system variable holds no state of its own: each read asks SystemValues, which the session
// frame answers from the session (cursor, status, connection, profile); facts whose subsystem
// does not exist give their empty value.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "macro/errors.h"
#include "macro/value.h"

namespace pelko::macro {

// Which value a system variable computes (its system id).
// clang-format off
enum class SystemVariable : std::uint8_t {
  None = 0,
  FontSize = 1, TranTime, HostAddr, Socket, InputLen, TermModel, SessName, HostName, Port,
  WindowId, Status, CursorCol, CursorRow, CursorPos, Version, LocalName, LocalAddr, StartRow,
  StartCol, EndRow, EndCol, KeyScanCode, IpName, TnMode, LuName, DevName, ScreenHeight,
  ScreenWidth, SelectBoxActive, TpxSwap, PassedKey, XferHli, XferDsn, OnScreenRow, OnScreenCol,
  VersionDate = 36,
  // Beyond the language's own: the protocol and cipher of a TLS session, empty while plain.
  Security = 37,
};
// clang-format on

// A selection box in rows and columns from 0, corners in any order.
struct SelectionBox {
  int row1 = 0, column1 = 0, row2 = 0, column2 = 0;
};

// The session facts behind the system variables. Every answer has an empty default.
class SystemValues {
 public:
  virtual ~SystemValues() = default;
  // Cursor and screen size, rows and columns from 0.
  virtual int cursor_row() { return 0; }
  virtual int cursor_column() { return 0; }
  virtual int screen_rows() { return 24; }
  virtual int screen_columns() { return 80; }
  // The cursor must move there (already inside the screen) and the status line be refreshed.
  virtual void move_cursor(int /*row*/, int /*column*/) {}
  virtual int font_width() { return 0; }
  virtual int font_height() { return 0; }
  // Host response time of the last transaction in milliseconds.
  virtual long response_time_ms() { return 0; }
  virtual std::string host_address() { return {}; }
  virtual int socket_handle() { return 0; }
  virtual int input_length() { return 0; }
  virtual int terminal_model() { return 2; }
  virtual std::string session_name() { return {}; }
  virtual std::string host_name() { return {}; }
  virtual int port() { return 0; }
  virtual char session_letter() { return ' '; }
  virtual std::uint8_t status() { return 0; }
  virtual std::string local_name() { return {}; }
  virtual std::array<std::uint8_t, 4> local_address() { return {}; }
  virtual std::optional<SelectionBox> selection() { return std::nullopt; }
  virtual int key_scan_code() { return 0; }
  virtual std::string ip_name() { return {}; }
  virtual bool tn3270e() { return false; }
  virtual std::string lu_name() { return {}; }
  virtual std::string device_name() { return {}; }
  virtual std::string tpx_swap() { return {}; }
  virtual std::string security() { return {}; }
  virtual std::string xfer_hli() { return {}; }
  virtual std::string xfer_dsn() { return {}; }
};

inline constexpr std::size_t kMaxNameLength = 16;
inline constexpr std::size_t kRecordsPerBlock = 234;
inline constexpr std::size_t kMaxBlocks = 16;
inline constexpr std::size_t kMaxRecords = kRecordsPerBlock * kMaxBlocks;  // 3,744
inline constexpr std::size_t kSystemVariableCount = 40;

// Type byte flags of system variables.
inline constexpr std::uint8_t kComputedFlag = 0x40;
inline constexpr std::uint8_t kAssignableFlag = 0x20;

struct VariableRecord {
  std::array<char, kMaxNameLength + 2> name{};
  std::uint8_t name_length = 0;
  std::uint8_t type = 0;  // the value type in the low four bits, the flags above
  SystemVariable system = SystemVariable::None;
  Value value;

  std::string_view name_view() const { return {name.data(), name_length}; }
  bool computed() const { return (type & kComputedFlag) != 0; }
};

// A lookup answer: the record's index, or the error (10: not found, with `free_slot` where a new
// variable would go; 32: the store is full).
struct Lookup {
  int index = -1;
  MacroError error = MacroError::None;
};

class VariableStore {
 public:
  explicit VariableStore(SystemValues& system);
  VariableStore(const VariableStore&) = delete;
  VariableStore& operator=(const VariableStore&) = delete;

  // By name, any case.
  Lookup lookup(std::string_view name);
  // A new variable (type none) after a lookup answered 10: 28 for a name of more than 16
  // characters, 32 when the store is full.
  Lookup create(std::string_view name);
  bool defined(std::string_view name) const;
  std::size_t record_count() const { return count_; }

  // The record's value, computed first for a system variable.
  const Value& read(int index) {
    VariableRecord& r = record(index);
    if (r.computed()) compute(r);
    return r.value;
  }
  // The assignment rules: 29 for a read-only system variable, 3 for a number out of range; the
  // cursor variables move the cursor.
  MacroError assign(int index, const Value& value);
  std::string_view name_of(int index) const { return record(index).name_view(); }

  // Engine-owned state that system variables show.
  int onscreen_row = 0;     // from 1
  int onscreen_column = 0;  // from 1
  std::string passed_key;

 private:
  VariableRecord& record(int index) {
    const auto i = static_cast<std::size_t>(index);
    return (*blocks_[i / kRecordsPerBlock])[i % kRecordsPerBlock];
  }
  const VariableRecord& record(int index) const {
    const auto i = static_cast<std::size_t>(index);
    return (*blocks_[i / kRecordsPerBlock])[i % kRecordsPerBlock];
  }
  void compute(VariableRecord& r);
  void move_cursor_to(int row, int column);

  using Block = std::array<VariableRecord, kRecordsPerBlock>;
  SystemValues& system_;
  std::vector<std::unique_ptr<Block>> blocks_;
  std::size_t count_ = 0;
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> index_;
};

// "1.24" and the build date in the form of VERSIONDATE.
inline constexpr std::string_view kVersion = "1.24";
std::string version_date(std::string_view build_date);

// TRANTIME's text for a response time in milliseconds: 500 -> "0.5", 12300 -> "12.3".
std::string transaction_time_text(long milliseconds);

}  // namespace pelko::macro
