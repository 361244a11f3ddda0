/*
 * Turns the bytes of a key list file into lookups by key word and by name, and builds such bytes
 * from records. Loading hands the file's bytes to the parser, which copies the body into one block
 * and notes where its three sections lie. The lookups index that block and rely on the parser
 * having checked the section bounds. Names come back as views into the block, while whole records
 * are copied out. The builder writes the same offsets the parser reads, so a layout change must be
 * made on both sides.
 */
#include "keyboard/key_list.h"

#include <algorithm>
#include <fstream>

#include "keyboard/key_functions.h"

namespace pelko::keyboard {

namespace {

// A negative value reads as 0 and sets `negative`, which is not cleared here, so one flag can
// gather several reads. Bytes FF FF give -1, hence 0 with the flag set. The caller must make sure
// that `at + 1` is inside `b`.
std::size_t read_i16(std::span<const std::uint8_t> b, std::size_t at, bool* negative) {
  const auto v = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)));
  if (v < 0) *negative = true;
  return v < 0 ? 0 : static_cast<std::size_t>(v);
}

// Low byte first: 1129 is 0x0469 and is stored as 69 04.
void put_i16(std::vector<std::uint8_t>& out, std::size_t at, std::size_t v) {
  out[at] = static_cast<std::uint8_t>(v & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

// Writes no terminator itself: `out` must already be zero there. A 30-byte name field takes at
// most 29 characters, and longer text is cut.
void put_text(std::vector<std::uint8_t>& out, std::size_t at, std::string_view text,
              std::size_t field) {
  // The last byte of a field always stays the terminator.
  const std::size_t n = std::min(text.size(), field - 1);
  std::copy_n(text.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

std::optional<KeyList> KeyList::parse(std::span<const std::uint8_t> file, KeyListError* error) {
  auto fail = [error](KeyListError e) -> std::optional<KeyList> {
    if (error != nullptr) *error = e;
    return std::nullopt;
  };
  if (file.size() < kKeyListHeader.size() ||
      !std::equal(kKeyListHeader.begin(), kKeyListHeader.end(), file.begin(),
                  [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; })) {
    return fail(KeyListError::BadHeader);
  }
  if (file.size() < kKeyListHeaderSize + 2) return fail(KeyListError::Damaged);
  bool negative = false;
  const std::size_t length = read_i16(file, kKeyListHeaderSize, &negative);
  const auto body = file.subspan(kKeyListHeaderSize + 2);
  // The body header must fit, since bytes 0 to 8 are read below without another check. A body
  // longer than `length` is accepted and its tail dropped.
  if (negative || length < kKeyListBodyHeaderSize || length > body.size()) {
    return fail(KeyListError::Damaged);
  }

  KeyList list;
  list.body_.assign(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(length));
  const auto b = std::span<const std::uint8_t>(list.body_);
  Section* sections[] = {&list.action_, &list.edit_, &list.oper_};
  std::size_t offset = kKeyListBodyHeaderSize;
  for (std::size_t i = 0; i < 3; ++i) {
    Section& s = *sections[i];
    s.bytes = read_i16(b, 2 * i, &negative);
    s.count = b[6 + i];
    s.offset = offset;
    offset += s.bytes;
    // The flag needs its own test because a negative size was read as 0 and would pass the sums. A
    // section may have more bytes than its records fill, but not fewer.
    if (negative || offset > length || s.count * kKeyRecordSize > s.bytes) {
      return fail(KeyListError::Damaged);
    }
  }
  if (error != nullptr) *error = KeyListError::None;
  return list;
}

const KeyList::Section* KeyList::section(KeyKind kind) const {
  switch (kind) {
    case KeyKind::Action: return &action_;
    case KeyKind::Edit: return &edit_;
    case KeyKind::Oper: return &oper_;
    default: return nullptr;
  }
}

// The view points into `body_`, so it must not outlive the list. Without a NUL, find gives npos
// and the whole field is returned.
std::string_view KeyList::text_at(std::size_t offset, std::size_t size) const {
  const auto* p = reinterpret_cast<const char*>(body_.data() + offset);
  const std::string_view field(p, size);
  return field.substr(0, field.find('\0'));
}

std::string_view KeyList::function_name(KeyWord key) const {
  const Section* s = section(key.kind());
  if (s == nullptr) return {};
  // The code is used as the record's position, and the limit is the section's bytes, not its
  // count. In a 480-byte section code 2 ends exactly at 480, while code 3 would need 640 and gives
  // an empty name.
  const std::size_t at = static_cast<std::size_t>(key.code) * kKeyRecordSize;
  if (at + kKeyRecordSize > s->bytes) return {};
  return text_at(s->offset + at + 2, kKeyNameSize);
}

std::optional<KeyWord> KeyList::find_function(std::string_view name) const {
  if (name.empty()) return std::nullopt;
  for (const Section* part : {&action_, &edit_, &oper_}) {
    const Section& s = *part;
    const KeyKind kind = part == &action_ ? KeyKind::Action
                         : part == &edit_ ? KeyKind::Edit
                                          : KeyKind::Oper;
    for (std::size_t i = 0; i < s.count; ++i) {
      const std::size_t at = s.offset + i * kKeyRecordSize;
      if (names_equal(text_at(at + 2, kKeyNameSize), name)) {
        // The code comes from the record's own first byte, not from `i`; the two agree when the
        // records are in code order.
        return KeyWord::make(kind, body_[at]);
      }
    }
  }
  return std::nullopt;
}

std::string KeyList::description(KeyWord key, std::string_view macro_name) const {
  return key_description(key, key.kind() == KeyKind::Macro ? macro_name : function_name(key));
}

std::size_t KeyList::record_count(KeyKind kind) const {
  const Section* s = section(kind);
  return s == nullptr ? 0 : s->count;
}

std::optional<KeyListRecord> KeyList::record(KeyKind kind, std::size_t index) const {
  const Section* s = section(kind);
  if (s == nullptr || index >= s->count) return std::nullopt;
  const std::size_t at = s->offset + index * kKeyRecordSize;
  return KeyListRecord{body_[at], body_[at + 1], std::string(text_at(at + 2, kKeyNameSize)),
                       std::string(text_at(at + 2 + kKeyNameSize, kKeyDescriptionSize))};
}

std::vector<std::uint8_t> build_key_list(std::span<const KeyListRecord> action,
                                         std::span<const KeyListRecord> edit,
                                         std::span<const KeyListRecord> oper) {
  const std::span<const KeyListRecord> sections[] = {action, edit, oper};
  std::size_t body = kKeyListBodyHeaderSize;
  for (const auto& s : sections) {
    // Each count is stored in a single byte.
    if (s.size() > 255) return {};
    body += s.size() * kKeyRecordSize;
  }
  // The length is a signed i16, which leaves room for 204 records in all: 9 + 204 * 160 = 32649,
  // and one more would exceed 32767.
  if (body > 0x7FFF) return {};

  std::vector<std::uint8_t> out(kKeyListHeaderSize + 2 + body, 0);
  std::fill_n(out.begin(), kKeyListHeaderSize, std::uint8_t{' '});
  std::copy(kKeyListHeader.begin(), kKeyListHeader.end(), out.begin());
  put_i16(out, kKeyListHeaderSize, body);
  const std::size_t base = kKeyListHeaderSize + 2;
  // `at` runs on through all three sections, so they lie back to back as the parser expects.
  std::size_t at = base + kKeyListBodyHeaderSize;
  for (std::size_t i = 0; i < 3; ++i) {
    put_i16(out, base + 2 * i, sections[i].size() * kKeyRecordSize);
    out[base + 6 + i] = static_cast<std::uint8_t>(sections[i].size());
    for (const KeyListRecord& r : sections[i]) {
      out[at] = r.code;
      out[at + 1] = r.default_flags;
      put_text(out, at + 2, r.name, kKeyNameSize);
      put_text(out, at + 2 + kKeyNameSize, r.description, kKeyDescriptionSize);
      at += kKeyRecordSize;
    }
  }
  return out;
}

std::optional<KeyList> load_key_list(const std::string& path, platform::Ui& ui) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ui.message_box(kKeyListMissingText, kKeyListMissingCaption, platform::MessageIcon::Stop,
                   platform::MessageButtons::Ok);
    return std::nullopt;
  }
  // Far more than any key list needs; a larger file is not one.
  constexpr std::size_t kLimit = kKeyListHeaderSize + 2 + 0x8000;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kLimit);
  char c = 0;
  while (bytes.size() < kLimit && in.get(c)) bytes.push_back(static_cast<std::uint8_t>(c));
  // The reason for a refusal is not asked for, as a bad header and a damaged body give the same
  // message.
  auto list = KeyList::parse(bytes, nullptr);
  if (!list) {
    ui.message_box(kKeyListInvalidText, kKeyListInvalidCaption, platform::MessageIcon::Stop,
                   platform::MessageButtons::Ok);
  }
  return list;
}

}  // namespace pelko::keyboard
