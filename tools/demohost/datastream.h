// The host's half of the 3270 data stream: a builder for outbound records (commands, orders,
// text in EBCDIC) and parsers for what terminals send back (Read Modified answers, query replies).
// Only the address codec and the code page come from the emulator's core; everything that
// interprets a record is the host's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "telnet_server.h"

namespace demohost {

namespace ds {
inline constexpr std::uint8_t CMD_W = 0xF1, CMD_EW = 0xF5, CMD_EWA = 0x7E, CMD_RB = 0xF2,
                              CMD_RM = 0xF6, CMD_EAU = 0x6F, CMD_WSF = 0xF3;
inline constexpr std::uint8_t PT = 0x05, GE = 0x08, SBA = 0x11, EUA = 0x12, IC = 0x13, SF = 0x1D,
                              SA = 0x28, SFE = 0x29, MF = 0x2C, RA = 0x3C;
inline constexpr std::uint8_t WCC_RESET_MDT = 0x01, WCC_RESTORE = 0x02, WCC_ALARM = 0x04;
// Field attribute bits.
inline constexpr std::uint8_t FA_PROTECT = 0x20, FA_NUMERIC = 0x10, FA_INTENSE = 0x08,
                              FA_NONDISPLAY = 0x0C, FA_MDT = 0x01;
// Extended attribute types and colours.
inline constexpr std::uint8_t XA_HIGHLIGHT = 0x41, XA_FOREGROUND = 0x42, XA_CHARSET = 0x43,
                              XA_BACKGROUND = 0x45, XA_3270 = 0xC0;
inline constexpr std::uint8_t COLOR_BLUE = 0xF1, COLOR_RED = 0xF2, COLOR_PINK = 0xF3,
                              COLOR_GREEN = 0xF4, COLOR_TURQUOISE = 0xF5, COLOR_YELLOW = 0xF6,
                              COLOR_WHITE = 0xF7;
inline constexpr std::uint8_t HL_DEFAULT = 0x00, HL_NORMAL = 0xF0, HL_BLINK = 0xF1,
                              HL_REVERSE = 0xF2, HL_UNDERSCORE = 0xF4;
}  // namespace ds

enum class Aid : std::uint8_t {
  None = 0x60, Enter = 0x7D, Clear = 0x6D, PA1 = 0x6C, PA2 = 0x6E, PA3 = 0x6B, SysReq = 0xF0,
  StructuredField = 0x88,
  PF1 = 0xF1, PF2 = 0xF2, PF3 = 0xF3, PF4 = 0xF4, PF5 = 0xF5, PF6 = 0xF6, PF7 = 0xF7, PF8 = 0xF8,
  PF9 = 0xF9, PF10 = 0x7A, PF11 = 0x7B, PF12 = 0x7C,
};
// 1..24 for a PF key, 0 otherwise.
int pf_number(std::uint8_t aid);

// ASCII (Windows-1252) <-> EBCDIC 037 through the core's built-in table.
std::uint8_t to_ebcdic(char c);
char from_ebcdic(std::uint8_t b);
Bytes ebcdic(std::string_view text);
std::string ascii(const Bytes& data, std::size_t from = 0, std::size_t to = SIZE_MAX);

// Field attribute byte as it travels: the 6 attribute bits in a graphic host byte.
std::uint8_t attribute_byte(std::uint8_t bits);

class ScreenBuilder {
 public:
  ScreenBuilder(int rows, int columns) : rows_(rows), columns_(columns) {}

  ScreenBuilder& command(std::uint8_t cmd, std::uint8_t wcc);
  ScreenBuilder& sba(int row, int column);
  ScreenBuilder& sba_address(int address);
  ScreenBuilder& sf(std::uint8_t attribute_bits);
  // Start Field Extended with a field attribute and optional colour and highlight (0 = none).
  ScreenBuilder& sfe(std::uint8_t attribute_bits, std::uint8_t color = 0,
                     std::uint8_t highlight = 0);
  ScreenBuilder& sa(std::uint8_t type, std::uint8_t value);
  ScreenBuilder& text(std::string_view s);
  ScreenBuilder& ge(std::uint8_t graphic);
  ScreenBuilder& ic();
  ScreenBuilder& pt();
  ScreenBuilder& ra(int to_address, std::uint8_t ebcdic_char, bool graphic_escape = false);
  ScreenBuilder& eua(int to_address);
  ScreenBuilder& raw(std::uint8_t b);
  // Field with a label: protected label text, then an input field of the given width ending
  // with a protected stopper attribute. Returns the address of the first input position.
  int input(int row, int column, int width, std::uint8_t attribute_bits = 0,
            std::string_view initial = {});

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int size() const { return rows_ * columns_; }
  int address(int row, int column) const { return row * columns_ + column; }
  const Bytes& bytes() const { return out_; }
  Bytes take() { return std::move(out_); }

 private:
  void put_address(int address);
  int rows_;
  int columns_;
  Bytes out_;
};

// One modified field of a Read Modified answer: the address of its first data position and its
// text translated to ASCII.
struct InField {
  int address = 0;
  std::string text;
};

struct Inbound {
  std::uint8_t aid = 0;
  int cursor = 0;
  std::vector<InField> fields;
  // Text of an unformatted screen (no SBA in the answer).
  std::string unformatted;
  // The text typed in the field whose data begins at address, or "" when it was not sent.
  const InField* field_at(int address) const;
};

// Parses a Read Modified answer. screen_size selects nothing (addresses carry their own form)
// but bounds them; nullopt for a record too short or with an address outside the screen.
std::optional<Inbound> parse_inbound(const Bytes& record, int screen_size);

// What a terminal said about itself in its query replies.
struct Capabilities {
  bool replied = false;
  int rows = 24, columns = 80;          // usable area (the alternate size)
  int default_rows = 24, default_columns = 80;
  bool color = false;
  bool highlight = false;
  bool dft = false;                      // Distributed Data Management reply present
  int ddm_inbound = 0, ddm_outbound = 0; // DDM buffer limits
  std::vector<std::uint8_t> codes;       // the query codes answered, in order
};
// Parses a 0x88 record of query replies; returns false when the record is not one.
bool parse_query_replies(const Bytes& record, Capabilities& caps);

// Hex dump and parse of records, as used by the scripted mode and the inbound log.
std::string to_hex(const Bytes& data);
// Accepts pairs of hex digits with optional blanks; nullopt on anything else.
std::optional<Bytes> from_hex(std::string_view text);

}  // namespace demohost
