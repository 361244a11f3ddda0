// The definition block of the tool bar and of the keypad, as their files hold it: a flags byte,
// the button count, the offset of the macro name table, the button records one after another
// (each with its four key words and a 16-colour face picture) and the macro names. This file
// reads a block (every record, count and offset checked against the bytes there are), writes it
// back, gives the buttons as values, turns a face into pixels, and carries out the one-time
// conversion of the immediate bits of files made before that bit existed.
//
// Nothing here reads files or draws: bar_files.h loads and saves, the windows of the front end
// draw what face_pixels() gives.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keyword/key_word.h"

namespace pelko::keypad {

enum class BlockKind { Toolbar, Keypad };

inline constexpr std::size_t kHeaderSize = 24;
inline constexpr std::string_view kToolbarHeader = "Pelko Toolbar V1.00     ";
inline constexpr std::string_view kKeypadHeader = "Pelko KeyPad V1.00      ";
static_assert(kToolbarHeader.size() == kHeaderSize && kKeypadHeader.size() == kHeaderSize);
constexpr std::string_view header_of(BlockKind kind) {
  return kind == BlockKind::Toolbar ? kToolbarHeader : kKeypadHeader;
}

// The most a block holds, in memory and in a file after the header.
inline constexpr std::size_t kBlockBytes = 32760;

// Offsets within the block and within a button record.
inline constexpr std::size_t kBlockFlags = 0;
inline constexpr std::size_t kBlockButtonCount = 1;
inline constexpr std::size_t kBlockNameTable = 2;
inline constexpr std::size_t kFirstRecord = 4;
inline constexpr std::size_t kRecordState = 0;
inline constexpr std::size_t kRecordLeft = 2;
inline constexpr std::size_t kRecordTop = 4;
inline constexpr std::size_t kRecordLength = 6;
inline constexpr std::size_t kRecordWords = 8;
inline constexpr std::size_t kRecordFace = 16;   // the bitmap info header
inline constexpr std::size_t kFaceHeaderBytes = 40;
inline constexpr std::size_t kFaceColours = 16;
inline constexpr std::size_t kRecordPixels = kRecordFace + kFaceHeaderBytes + 4 * kFaceColours;
static_assert(kRecordPixels == 120);
inline constexpr std::size_t kMacroNameBytes = 8;

// Flags byte: bit 0 the immediate bits are converted; for the keypad bit 7 "Leave Pad on Screen"
// and bit 6 "Show Tool Tips".
inline constexpr std::uint8_t kConvertedFlag = 0x01;
inline constexpr std::uint8_t kLeaveOnScreenFlag = 0x80;
inline constexpr std::uint8_t kShowTipsFlag = 0x40;

// A button's state field: this bit hides it (neither drawn nor hit).
inline constexpr std::int16_t kHiddenState = 4;

// Faces wider or taller than this are not buttons of a bar or keypad (the keypad editor's edit
// area scrolls over 400 × 300 pixels).
inline constexpr int kMaxFaceSide = 512;

// One button as the windows use it.
struct Button {
  std::size_t offset = 0;  // of its record in the block
  std::int16_t state = 0;
  std::int16_t left = 0;
  std::int16_t top = 0;
  std::int16_t length = 0;
  std::array<keyboard::KeyWord, 4> words{};  // normal, Shift, Ctrl, Alt
  int width = 0;   // of the face
  int height = 0;
  bool hidden() const { return (state & kHiddenState) != 0; }
  friend bool operator==(const Button&, const Button&) = default;
};

// What is wrong with a block that is refused.
enum class BlockError {
  None,
  Header,             // the file's 24 bytes are not the header of its kind
  TooShort,           // not even the count and the name table offset
  RecordLength,       // a record shorter than its fixed part, or past the name table or the block
  FaceSize,           // a face of no size, or one beyond kMaxFaceSide
  FaceFormat,         // a face that is not one plane of 4 bits, uncompressed
  PixelsPastRecord,   // the face's pixels do not fit in its record
  NameTable,          // the name table offset or its names past the block
};
std::string_view describe(BlockError error);

// A block that was checked whole: every use below stays inside it.
class ButtonBlock {
 public:
  ButtonBlock() = default;

  // The block as read from a file after the header (at most kBlockBytes are looked at). Refused,
  // with the reason in `error`, unless every record and the name table lie inside the bytes.
  static std::optional<ButtonBlock> parse(std::span<const std::uint8_t> bytes,
                                          BlockError* error = nullptr);

  std::uint8_t flags() const { return bytes_.empty() ? 0 : bytes_[kBlockFlags]; }
  void set_flags(std::uint8_t flags);
  const std::vector<Button>& buttons() const { return buttons_; }
  // The 8-character name at `index` of the macro name table, blanks and NULs at its end dropped;
  // empty for an index beyond the table.
  std::string macro_name(std::uint8_t index) const;
  std::size_t macro_count() const { return macro_count_; }
  // The bytes of a button's record (its face included).
  std::span<const std::uint8_t> record(const Button& button) const;

  // The block as a file saves it: everything up to the end of the macro name table.
  std::span<const std::uint8_t> saved_bytes() const;
  // Header and block: the whole file.
  std::vector<std::uint8_t> file_bytes(BlockKind kind) const;

  // Sets the immediate bits of files made before they existed (see convert_immediate_bit) in
  // every word of every button, and the flag that says so. False when the block was converted
  // already and nothing changed.
  bool convert_immediate_bits();

  friend bool operator==(const ButtonBlock& a, const ButtonBlock& b) {
    return a.saved_bytes().size() == b.saved_bytes().size() &&
           std::equal(a.saved_bytes().begin(), a.saved_bytes().end(), b.saved_bytes().begin());
  }

 private:
  std::vector<std::uint8_t> bytes_;  // exactly the saved bytes
  std::vector<Button> buttons_;
  std::size_t macro_count_ = 0;
};

// A key word of an unconverted file as it is today: Attn and SysReq, the Edit functions that act
// on the screen alone, and the Oper functions gain the immediate bit; MoveCursorToMouseEnter
// loses it.
keyboard::KeyWord convert_immediate_bit(keyboard::KeyWord word);

// The pixels of a face, top row first, 0x00RRGGBB each; the picture's magenta (0xFF00FF) shows
// `face_colour`.
inline constexpr std::uint32_t kTransparentColour = 0xFF00FF;
std::vector<std::uint32_t> face_pixels(const ButtonBlock& block, const Button& button,
                                       std::uint32_t face_colour);

// Bytes per row of a 4-bit picture `width` pixels wide (rows are padded to 4 bytes).
constexpr std::size_t face_row_bytes(int width) {
  return ((static_cast<std::size_t>(width) * 4 + 31) / 32) * 4;
}

// Builds blocks: the data generator and the tests make their buttons with it. Faces are given as
// palette indices, top row first; the palette is the 16 colours of face_palette().
struct NewButton {
  std::int16_t state = 0;
  std::int16_t left = 0;
  std::int16_t top = 0;
  std::array<keyboard::KeyWord, 4> words{};
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width × height palette indices, top row first
};
const std::array<std::uint32_t, 16>& face_palette();
// The palette index of magenta, the colour that lets the face show through.
inline constexpr std::uint8_t kTransparentIndex = 13;
// The record bytes of one button (picture stored bottom row first, as bitmaps are).
std::vector<std::uint8_t> button_record(const NewButton& button);
// A block of these records and names; nullopt when it would not fit kBlockBytes or has more than
// 255 buttons or names.
std::optional<ButtonBlock> make_block(std::uint8_t flags,
                                      std::span<const std::vector<std::uint8_t>> records,
                                      std::span<const std::string> macro_names);

// Little-endian fields of the files.
constexpr std::int16_t read_i16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int16_t>(b[at] | (b[at + 1] << 8));
}
constexpr std::int32_t read_i32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[at]) |
                                   (static_cast<std::uint32_t>(b[at + 1]) << 8) |
                                   (static_cast<std::uint32_t>(b[at + 2]) << 16) |
                                   (static_cast<std::uint32_t>(b[at + 3]) << 24));
}

}  // namespace pelko::keypad
