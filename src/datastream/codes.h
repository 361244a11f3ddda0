// The codes of the outbound 3270 data stream: commands (local and SNA codes), write control
// character bits, orders and the types of attribute pairs. Each table gives the mnemonic that the
// code, the trace decoder and the tests share.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pelko::datastream {

enum class Command : std::uint8_t {
  Write,
  EraseWrite,
  EraseWriteAlternate,
  ReadBuffer,
  ReadModified,
  ReadModifiedAll,
  EraseAllUnprotected,
  WriteStructuredField,
};

struct CommandCode {
  std::uint8_t local;
  std::uint8_t sna;
  Command command;
  std::string_view mnemonic;
};

inline constexpr std::array<CommandCode, 8> kCommands = {{
    {0x01, 0xF1, Command::Write, "W"},
    {0x05, 0xF5, Command::EraseWrite, "EW"},
    {0x0D, 0x7E, Command::EraseWriteAlternate, "EWA"},
    {0x02, 0xF2, Command::ReadBuffer, "RB"},
    {0x06, 0xF6, Command::ReadModified, "RM"},
    {0x0E, 0x6E, Command::ReadModifiedAll, "RMA"},
    {0x0F, 0x6F, Command::EraseAllUnprotected, "EAU"},
    {0x11, 0xF3, Command::WriteStructuredField, "WSF"},
}};

constexpr std::optional<Command> command_from_byte(std::uint8_t b) {
  for (const auto& c : kCommands) {
    if (c.local == b || c.sna == b) return c.command;
  }
  return std::nullopt;
}

namespace wcc {
inline constexpr std::uint8_t kResetModified = 0x01;
inline constexpr std::uint8_t kKeyboardRestore = 0x02;
inline constexpr std::uint8_t kSoundAlarm = 0x04;
}  // namespace wcc

enum class Order : std::uint8_t {
  PT_ProgramTab = 0x05,
  GE_GraphicEscape = 0x08,
  SBA_SetBufferAddress = 0x11,
  EUA_EraseUnprotectedToAddress = 0x12,
  IC_InsertCursor = 0x13,
  SF_StartField = 0x1D,
  SA_SetAttribute = 0x28,
  SFE_StartFieldExtended = 0x29,
  MF_ModifyField = 0x2C,
  RA_RepeatToAddress = 0x3C,
};

struct OrderInfo {
  Order order;
  std::string_view mnemonic;
};

inline constexpr std::array<OrderInfo, 10> kOrders = {{
    {Order::PT_ProgramTab, "PT"},
    {Order::GE_GraphicEscape, "GE"},
    {Order::SBA_SetBufferAddress, "SBA"},
    {Order::EUA_EraseUnprotectedToAddress, "EUA"},
    {Order::IC_InsertCursor, "IC"},
    {Order::SF_StartField, "SF"},
    {Order::SA_SetAttribute, "SA"},
    {Order::SFE_StartFieldExtended, "SFE"},
    {Order::MF_ModifyField, "MF"},
    {Order::RA_RepeatToAddress, "RA"},
}};

// Every byte of a write is checked against the orders, so the check is one table lookup.
inline constexpr std::array<bool, 256> kIsOrder = [] {
  std::array<bool, 256> t{};
  for (const auto& o : kOrders) t[static_cast<std::uint8_t>(o.order)] = true;
  return t;
}();

constexpr std::optional<Order> order_from_byte(std::uint8_t b) {
  if (!kIsOrder[b]) return std::nullopt;
  return static_cast<Order>(b);
}

// Types of the type/value pairs of SA, SFE and MF.
enum class AttributeType : std::uint8_t {
  AllReset = 0x00,
  Highlighting = 0x41,
  ForegroundColour = 0x42,
  CharacterSet = 0x43,
  FieldAttribute = 0xC0,
};

// Attention identifiers that matter to the write path.
namespace aid {
inline constexpr std::uint8_t kNone = 0x60;
inline constexpr std::uint8_t kPA3 = 0x6B;
inline constexpr std::uint8_t kPA1 = 0x6C;
inline constexpr std::uint8_t kClear = 0x6D;
inline constexpr std::uint8_t kPA2 = 0x6E;
inline constexpr std::uint8_t kSelector = 0x7E;  // a selector pen, read like the PA keys

// A Read Modified after these keys is answered with the AID and cursor only.
constexpr bool wants_short_read(std::uint8_t a) {
  return (a >= kPA3 && a <= kPA2) || a == kSelector;
}
}  // namespace aid

}  // namespace pelko::datastream
