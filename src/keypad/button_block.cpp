/*
 * Turns the bytes of a tool bar or keypad definition into checked button values and back.
 * ButtonBlock::parse is the gate: it checks the name table first, then walks the records up to it,
 * and the accessors, the conversion and face_pixels rely on the offsets it accepted. In the other
 * direction button_record lays out one button and make_block joins records and names, then sends
 * the result through parse, so built and loaded blocks meet the same rules. A block holds its raw
 * bytes and the decoded buttons side by side, and a change to a key word has to reach both.
 */
#include "keypad/button_block.h"

#include <algorithm>

#include "keyword/function_codes.h"

namespace pelko::keypad {

using keyboard::KeyKind;
using keyboard::KeyWord;

namespace {

// Stores the low byte first, to match read_i16. A field that would pass the end of the buffer is
// dropped silently, and bits above the low 16 are lost.
void write_i16(std::vector<std::uint8_t>& b, std::size_t at, int value) {
  if (at + 2 > b.size()) return;
  b[at] = static_cast<std::uint8_t>(value & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void write_i32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t value) {
  if (at + 4 > b.size()) return;
  // Going through unsigned makes the shifts below plain byte extraction for negative values too.
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The Edit functions that work on the screen alone and so run even while the keyboard is locked.
constexpr std::array<std::uint8_t, 19> kImmediateEditCodes = {
    0x02, 0x03, 0x15, 0x18, 0x19, 0x1A, 0x1B, 0x2A, 0x2B, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x3A, 0x3B, 0x3C};

// Lets a check report its reason and return in one statement; callers that do not want the reason
// pass null.
std::optional<ButtonBlock> refuse(BlockError* out, BlockError error) {
  if (out != nullptr) *out = error;
  return std::nullopt;
}

}  // namespace

// The switch has no default, so a compiler can warn when a new enumerator lacks its text; the
// return after it serves values outside the enumeration. parse itself does not report Header, as
// it gets the bytes after the header.
std::string_view describe(BlockError error) {
  switch (error) {
    case BlockError::None: return "no error";
    case BlockError::Header: return "the file's header is not the one of its kind";
    case BlockError::TooShort: return "the block is too short";
    case BlockError::RecordLength: return "a button record's length is wrong";
    case BlockError::FaceSize: return "a button face has a wrong size";
    case BlockError::FaceFormat: return "a button face is not a 16-colour picture";
    case BlockError::PixelsPastRecord: return "a button face is larger than its record";
    case BlockError::NameTable: return "the macro name table lies outside the block";
  }
  return "unknown error";
}

std::optional<ButtonBlock> ButtonBlock::parse(std::span<const std::uint8_t> bytes,
                                              BlockError* error) {
  if (error != nullptr) *error = BlockError::None;
  // Bytes beyond the limit are ignored, not refused. The limit also keeps each offset inside the
  // block within the positive range of a signed 16-bit field.
  if (bytes.size() > kBlockBytes) bytes = bytes.first(kBlockBytes);
  // The smallest block is the 4 fixed bytes and the name count, with no buttons and no names.
  if (bytes.size() < kFirstRecord + 1) return refuse(error, BlockError::TooShort);
  const std::size_t count = bytes[kBlockButtonCount];
  const int names_at = read_i16(bytes, kBlockNameTable);
  // The offset is read as signed, so 0x8000 and above come out negative and must be caught before
  // the cast. An offset equal to the size is refused too, since the name count is read from that
  // very byte.
  if (names_at < static_cast<int>(kFirstRecord) ||
      static_cast<std::size_t>(names_at) >= bytes.size()) {
    return refuse(error, BlockError::NameTable);
  }
  const auto table = static_cast<std::size_t>(names_at);
  const std::size_t names = bytes[table];
  // A table at 124 with 3 names ends at 124 + 1 + 24 = 149.
  const std::size_t end = table + 1 + kMacroNameBytes * names;
  if (end > bytes.size()) return refuse(error, BlockError::NameTable);

  ButtonBlock block;
  block.buttons_.reserve(count);
  std::size_t at = kFirstRecord;
  for (std::size_t i = 0; i < count; ++i) {
    // A record must end before the name table: a length of zero or less would never move on,
    // and one past the table would read names (or whatever follows) as pixels.
    if (at + kRecordPixels > table) return refuse(error, BlockError::RecordLength);
    // The check above guarantees the 120 fixed bytes of the record, so this read and the ones
    // below down to the colour table stay in range.
    const int length = read_i16(bytes, at + kRecordLength);
    if (length < static_cast<int>(kRecordPixels) ||
        at + static_cast<std::size_t>(length) > table) {
      return refuse(error, BlockError::RecordLength);
    }
    const std::size_t face = at + kRecordFace;
    const std::int32_t width = read_i32(bytes, face + 4);
    const std::int32_t height = read_i32(bytes, face + 8);
    // Has to come before the row size is worked out, which casts the width to unsigned; a negative
    // one would turn into a huge number.
    if (width <= 0 || height <= 0 || width > kMaxFaceSide || height > kMaxFaceSide) {
      return refuse(error, BlockError::FaceSize);
    }
    const int planes = read_i16(bytes, face + 12);
    const int bits = read_i16(bytes, face + 14);
    const std::int32_t compression = read_i32(bytes, face + 16);
    if (planes != 1 || bits != 4 || compression != 0) return refuse(error, BlockError::FaceFormat);
    // A 20 by 17 face takes 12 bytes a row, 80 bits padded up to 96, so 204 bytes and a record of
    // at least 324. A longer record is accepted.
    const std::size_t pixels = face_row_bytes(width) * static_cast<std::size_t>(height);
    if (pixels > static_cast<std::size_t>(length) - kRecordPixels) {
      return refuse(error, BlockError::PixelsPastRecord);
    }
    Button b;
    b.offset = at;
    b.state = read_i16(bytes, at + kRecordState);
    b.left = read_i16(bytes, at + kRecordLeft);
    b.top = read_i16(bytes, at + kRecordTop);
    b.length = static_cast<std::int16_t>(length);
    for (std::size_t w = 0; w < 4; ++w) {
      // A key word is stored as its flags byte followed by its code byte.
      b.words[w] = KeyWord{bytes[at + kRecordWords + 2 * w], bytes[at + kRecordWords + 2 * w + 1]};
    }
    b.width = width;
    b.height = height;
    block.buttons_.push_back(b);
    at += static_cast<std::size_t>(length);
  }
  // Whatever follows the name table is dropped here and will not be saved again. Bytes between the
  // last record and the table are kept, because the stored table offset counts them.
  block.bytes_.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end));
  block.macro_count_ = names;
  return block;
}

void ButtonBlock::set_flags(std::uint8_t flags) {
  // A default-constructed block has no bytes, so there is no flags byte to set.
  if (!bytes_.empty()) bytes_[kBlockFlags] = flags;
}

std::string ButtonBlock::macro_name(std::uint8_t index) const {
  if (index >= macro_count_) return {};
  const auto table = static_cast<std::size_t>(read_i16(bytes_, kBlockNameTable));
  const std::size_t at = table + 1 + kMacroNameBytes * index;
  std::string name(reinterpret_cast<const char*>(bytes_.data() + at), kMacroNameBytes);
  // The cut at the first NUL comes before the blanks are trimmed, so blanks in front of a NUL go
  // as well. Blanks inside a name stay.
  if (const auto nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

std::span<const std::uint8_t> ButtonBlock::record(const Button& button) const {
  // With a negative length the sum can wrap round to a small number and pass the first test; the
  // second then refuses it. A button taken from another block is checked for range only, so it may
  // yield bytes that are not its record.
  if (button.offset + static_cast<std::size_t>(button.length) > bytes_.size() ||
      button.length <= 0) {
    return {};
  }
  return std::span(bytes_).subspan(button.offset, static_cast<std::size_t>(button.length));
}

std::span<const std::uint8_t> ButtonBlock::saved_bytes() const { return bytes_; }

// The block does not remember its kind, so the caller's choice alone decides which header the file
// gets.
std::vector<std::uint8_t> ButtonBlock::file_bytes(BlockKind kind) const {
  const std::string_view header = header_of(kind);
  std::vector<std::uint8_t> out(header.begin(), header.end());
  out.insert(out.end(), bytes_.begin(), bytes_.end());
  return out;
}

// Words of the other kinds, macros among them, come back unchanged, and so do Action words apart
// from the two named here.
KeyWord convert_immediate_bit(KeyWord word) {
  switch (word.kind()) {
    case KeyKind::Action:
      if (word.is(keyboard::Action::Attn) || word.is(keyboard::Action::SysReq)) {
        word.flags |= KeyWord::kImmediate;
      }
      break;
    case KeyKind::Edit:
      if (std::find(kImmediateEditCodes.begin(), kImmediateEditCodes.end(), word.code) !=
          kImmediateEditCodes.end()) {
        word.flags |= KeyWord::kImmediate;
      }
      break;
    case KeyKind::Oper:
      if (word.is(keyboard::Oper::MoveCursorToMouseEnter)) {
        // The complement is computed as an int, hence the cast back to a byte.
        word.flags &= static_cast<std::uint8_t>(~KeyWord::kImmediate);
      } else {
        word.flags |= KeyWord::kImmediate;
      }
      break;
    default:
      break;
  }
  return word;
}

bool ButtonBlock::convert_immediate_bits() {
  // The flag guards against a second run, which would overwrite immediate bits that were set or
  // cleared since the conversion.
  if (bytes_.empty() || (bytes_[kBlockFlags] & kConvertedFlag) != 0) return false;
  for (Button& b : buttons_) {
    for (std::size_t w = 0; w < 4; ++w) {
      b.words[w] = convert_immediate_bit(b.words[w]);
      // The raw bytes are what gets saved, so the new flags go there as well as into the decoded
      // button. The code byte does not change and is left alone.
      bytes_[b.offset + kRecordWords + 2 * w] = b.words[w].flags;
    }
  }
  // Set even when the block has no buttons, so that the call still returns true once and false
  // afterwards.
  bytes_[kBlockFlags] |= kConvertedFlag;
  return true;
}

std::vector<std::uint32_t> face_pixels(const ButtonBlock& block, const Button& button,
                                       std::uint32_t face_colour) {
  const auto record = block.record(button);
  if (record.empty()) return {};
  std::array<std::uint32_t, kFaceColours> colours{};
  for (std::size_t i = 0; i < kFaceColours; ++i) {
    const std::size_t at = kRecordFace + kFaceHeaderBytes + 4 * i;  // blue, green, red, 0
    colours[i] = (static_cast<std::uint32_t>(record[at + 2]) << 16) |
                 (static_cast<std::uint32_t>(record[at + 1]) << 8) | record[at];
    // The swap is made in the colour table, so each index whose entry is magenta shows the face
    // colour, whatever its number.
    if (colours[i] == kTransparentColour) colours[i] = face_colour;
  }
  const auto w = static_cast<std::size_t>(button.width);
  const auto h = static_cast<std::size_t>(button.height);
  const std::size_t row_bytes = face_row_bytes(button.width);
  std::vector<std::uint32_t> out(w * h);
  for (std::size_t y = 0; y < h; ++y) {
    // Bitmaps keep their bottom row first.
    const std::size_t row = kRecordPixels + (h - 1 - y) * row_bytes;
    for (std::size_t x = 0; x < w; ++x) {
      const std::uint8_t pair = record[row + x / 2];
      // Two pixels share a byte, the left one in the high half: x = 5 is the low half of byte 2.
      const std::uint8_t index = (x % 2 == 0) ? (pair >> 4) : (pair & 0x0F);
      out[y * w + x] = colours[index];
    }
  }
  return out;
}

// The order is fixed by kTransparentIndex, which must go on pointing at 0xFF00FF, entry 13.
const std::array<std::uint32_t, 16>& face_palette() {
  static constexpr std::array<std::uint32_t, 16> kPalette = {
      0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
      0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  return kPalette;
}

// Writes the layout that parse reads but does not check the face's size; make_block refuses a
// record that breaks the limits.
std::vector<std::uint8_t> button_record(const NewButton& button) {
  const std::size_t row_bytes = face_row_bytes(button.width);
  const std::size_t pixel_bytes = row_bytes * static_cast<std::size_t>(std::max(button.height, 0));
  // The zero fill is needed later: the compression field is not written and must read as 0, and
  // the pixels are merged in with OR.
  std::vector<std::uint8_t> r(kRecordPixels + pixel_bytes, 0);
  write_i16(r, kRecordState, button.state);
  write_i16(r, kRecordLeft, button.left);
  write_i16(r, kRecordTop, button.top);
  write_i16(r, kRecordLength, static_cast<int>(r.size()));
  for (std::size_t w = 0; w < 4; ++w) {
    r[kRecordWords + 2 * w] = button.words[w].flags;
    r[kRecordWords + 2 * w + 1] = button.words[w].code;
  }
  write_i32(r, kRecordFace, static_cast<std::int32_t>(kFaceHeaderBytes));
  write_i32(r, kRecordFace + 4, button.width);
  write_i32(r, kRecordFace + 8, button.height);
  // One plane of 4 bits is the one format parse accepts.
  write_i16(r, kRecordFace + 12, 1);
  write_i16(r, kRecordFace + 14, 4);
  write_i32(r, kRecordFace + 20, static_cast<std::int32_t>(pixel_bytes));
  write_i32(r, kRecordFace + 32, 16);
  const auto& palette = face_palette();
  for (std::size_t i = 0; i < kFaceColours; ++i) {
    const std::size_t at = kRecordFace + kFaceHeaderBytes + 4 * i;
    r[at] = static_cast<std::uint8_t>(palette[i] & 0xFF);
    r[at + 1] = static_cast<std::uint8_t>((palette[i] >> 8) & 0xFF);
    r[at + 2] = static_cast<std::uint8_t>((palette[i] >> 16) & 0xFF);
  }
  const auto w = static_cast<std::size_t>(std::max(button.width, 0));
  const auto h = static_cast<std::size_t>(std::max(button.height, 0));
  for (std::size_t y = 0; y < h; ++y) {
    const std::size_t row = kRecordPixels + (h - 1 - y) * row_bytes;
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t i = y * w + x;
      // Missing pixels become transparent, so an empty list gives a face that is all background.
      // The mask keeps a larger index from spilling into the neighbouring pixel's half of the
      // byte.
      const std::uint8_t index = i < button.pixels.size() ? (button.pixels[i] & 0x0F) : kTransparentIndex;
      r[row + x / 2] |= (x % 2 == 0) ? static_cast<std::uint8_t>(index << 4) : index;
    }
  }
  return r;
}

std::optional<ButtonBlock> make_block(std::uint8_t flags,
                                      std::span<const std::vector<std::uint8_t>> records,
                                      std::span<const std::string> macro_names) {
  // Both counts are stored in a single byte.
  if (records.size() > 255 || macro_names.size() > 255) return std::nullopt;
  std::vector<std::uint8_t> b(kFirstRecord, 0);
  b[kBlockFlags] = flags;
  b[kBlockButtonCount] = static_cast<std::uint8_t>(records.size());
  // Records are found again by their own length fields, so each vector must be exactly as long as
  // its field says.
  for (const auto& r : records) b.insert(b.end(), r.begin(), r.end());
  const std::size_t table = b.size();
  // Checked before the offset is written, which therefore fits its signed 16-bit field.
  if (table + 1 + kMacroNameBytes * macro_names.size() > kBlockBytes) return std::nullopt;
  write_i16(b, kBlockNameTable, static_cast<int>(table));
  b.push_back(static_cast<std::uint8_t>(macro_names.size()));
  for (const std::string& name : macro_names) {
    // Longer names are cut without notice. "LOGON" gets three blanks, which macro_name takes off
    // again.
    std::string padded = name.substr(0, kMacroNameBytes);
    padded.resize(kMacroNameBytes, ' ');
    b.insert(b.end(), padded.begin(), padded.end());
  }
  // Parsing fills in the button list and turns a malformed record into nullopt.
  return ButtonBlock::parse(b);
}

}  // namespace pelko::keypad
