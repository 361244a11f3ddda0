// The two files that keep what the host last sent, for the user and for support: the debug
// screen (".dbg"), which can be loaded later to rebuild that screen without a connection, and the
// assembler dump "pelko.asm", the record as data statements.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelko::diagnostics {

// Every debug screen begins with these 24 bytes; a file that differs in any of them, the
// trailing blanks included, is not one of ours.
inline constexpr std::string_view kDebugScreenIdentification = "Pelko Debug V1.00       ";
static_assert(kDebugScreenIdentification.size() == 24);

inline constexpr std::string_view kDebugScreenPattern = "*.dbg";
inline constexpr std::string_view kDebugScreenExtension = ".dbg";
inline constexpr std::string_view kAssemblerDumpFile = "pelko.asm";

// The file's bytes for a record: the identification, the little-endian length n of the block
// (the record and the two bytes that ended it in the receive buffer, the telnet end of record),
// and the block. A record too long for the 2-byte length keeps its first 65533 bytes.
std::vector<std::uint8_t> debug_screen_file(std::span<const std::uint8_t> record);

enum class DebugScreenFault : std::uint8_t {
  None,
  NotADebugScreen,  // the identification differs
  Damaged,          // a length below 2 or past the end of the file
};

struct DebugScreen {
  DebugScreenFault fault = DebugScreenFault::None;
  std::vector<std::uint8_t> record;  // the block less its last two bytes (INPUTLEN of them)
};

DebugScreen read_debug_screen(std::span<const std::uint8_t> file);

// "STRING   DS    0F", then one DC line for every 16 bytes of the record, CR LF after each.
std::string assembler_dump(std::span<const std::uint8_t> record);

}  // namespace pelko::diagnostics
