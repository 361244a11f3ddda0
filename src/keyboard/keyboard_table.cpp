/*
 * Converts the keyboard table to and from file bytes, and lays national characters over it in a
 * way that can be reversed. Parsing checks the header, then the length, and brings both file
 * versions to the same 119 positions, so the rest of the code sees one shape; writing uses a
 * single version. Applying and undoing a layout share the save areas inside the layout entries. An
 * undo therefore needs the same list that was applied, with the assigned and twin bits of the
 * table unchanged in between.
 */
#include "keyboard/keyboard_table.h"

#include <algorithm>

#include "keyboard/key_functions.h"

namespace pelko::keyboard {
namespace {

// The repeat bit matters because key_down drops auto-repeats of words without it.
constexpr KeyWord repeated_char(char c) {
  KeyWord w = KeyWord::make(KeyKind::Char, static_cast<std::uint8_t>(c));
  w.flags |= KeyWord::kRepeat;
  return w;
}

// Offset of a word's flags byte; the code byte follows. Position 20 with Ctrl (state 2) gives 20 ×
// 8 + 2 × 2 = 164, so flags at 164 and code at 165.
std::size_t entry_offset(std::size_t position, std::size_t state) {
  return position * kKeyEntryBytes + state * 2;
}

// The position whose words a layout entry changes: a keypad key marked as having a Num Lock twin
// takes its characters on the twin, the key that types them.
int layout_position(const KeyboardTable& table, std::uint8_t entry_position) {
  const int p = entry_position;
  if (p >= kKeyPositions) return -1;
  // The mark is read from the normal word alone and decides for all four states. The range check
  // above has to come first, since an entry position can be as high as 255.
  if ((table.entries[static_cast<std::size_t>(p)][0].flags & KeyWord::kNumLockTwin) != 0) {
    return num_lock_twin(p);
  }
  return p;
}

}  // namespace

// In order, the entries for positions 116, 117 and 118, each as normal, Shift, Ctrl, Alt.
const std::array<KeyEntry, kKeyPositions - kV100Positions> kV100AddedEntries = {{
    {KeyWord::make(Oper::MoveCursorToMouse), KeyWord::make(Oper::MoveCursorToMouse),
     KeyWord::make(Oper::MoveCursorToMouse), KeyWord::make(Oper::MoveCursorToMouse)},
    {KeyWord::make(Edit::PasteJCL), KeyWord::make(Edit::PasteInsert),
     KeyWord::make(Edit::PasteRepeat), KeyWord::make(Edit::PasteJCL)},
    {repeated_char('<'), repeated_char('>'), repeated_char('<'), repeated_char('<')},
}};

KeyWord KeyboardTable::word(int position, int state) const {
  if (position < 0 || position >= kKeyPositions || state < 0 || state >= kShiftStates) {
    return KeyWord::make(Edit::NoFunction);
  }
  return entries[static_cast<std::size_t>(position)][static_cast<std::size_t>(state)];
}

std::string KeyboardTable::macro_name(std::size_t index) const {
  if (index >= macro_names.size()) return {};
  // The length is passed explicitly because the stored name has no terminator.
  return std::string(macro_names[index].data(), kMacroNameBytes);
}

std::vector<std::uint8_t> KeyboardTable::bytes() const {
  // The count has to fit in one byte, so names past the 255th are left out of both the count and
  // the data. Two names give 952 + 1 + 16 = 969 bytes, 255 names give 2993.
  const std::size_t n = std::min(macro_names.size(), kMaxKeyMacroNames);
  std::vector<std::uint8_t> out(kKeyEntriesBytes + 1 + n * kMacroNameBytes, 0);
  for (std::size_t p = 0; p < entries.size(); ++p) {
    for (std::size_t s = 0; s < kShiftStates; ++s) {
      out[entry_offset(p, s)] = entries[p][s].flags;
      out[entry_offset(p, s) + 1] = entries[p][s].code;
    }
  }
  out[kKeyEntriesBytes] = static_cast<std::uint8_t>(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::copy_n(macro_names[i].begin(), kMacroNameBytes,
                out.begin() + static_cast<std::ptrdiff_t>(kKeyEntriesBytes + 1 + i * kMacroNameBytes));
  }
  return out;
}

std::optional<KeyboardTable> parse_key_file(std::span<const std::uint8_t> file,
                                            KeyFileError* error) {
  const auto fail = [error](KeyFileError e) -> std::optional<KeyboardTable> {
    if (error) *error = e;
    return std::nullopt;
  };
  if (error) *error = KeyFileError::None;
  // The magic is tested before the full header length: under 15 bytes is BadHeader, while a
  // matching start with 15 to 23 bytes is Damaged.
  if (file.size() < kKeyFileMagic.size() ||
      !std::equal(kKeyFileMagic.begin(), kKeyFileMagic.end(), file.begin())) {
    return fail(KeyFileError::BadHeader);
  }
  if (file.size() < kKeyFileHeaderSize) return fail(KeyFileError::Damaged);
  const auto version = file.subspan(kKeyFileMagic.size(), kKeyFileVersion100.size());
  // Any version text other than "V1.00" is read as the full 119-position form.
  const bool v100 = std::equal(version.begin(), version.end(), kKeyFileVersion100.begin());

  // Anything past the largest table is not part of it.
  auto body = file.subspan(kKeyFileHeaderSize);
  if (body.size() > kKeyTableBytes) body = body.first(kKeyTableBytes);
  const std::size_t positions = v100 ? kV100Positions : kKeyPositions;
  // The count byte sits right after the entries: at 116 × 8 = 928 for version 1.00, otherwise at
  // 952.
  const std::size_t count_at = positions * kKeyEntryBytes;
  // A file cut before its count byte has lost keys; guessing them would be worse than refusing.
  if (body.size() <= count_at) return fail(KeyFileError::Damaged);

  KeyboardTable table;
  for (std::size_t p = 0; p < positions; ++p) {
    for (std::size_t s = 0; s < kShiftStates; ++s) {
      table.entries[p][s] = {body[entry_offset(p, s)], body[entry_offset(p, s) + 1]};
    }
  }
  if (v100) {
    std::copy(kV100AddedEntries.begin(), kV100AddedEntries.end(),
              table.entries.begin() + static_cast<std::ptrdiff_t>(kV100Positions));
  }
  const std::size_t claimed = body[count_at];
  // The division drops a name that is cut short. With 13 bytes after the count, 13 / 8 leaves one
  // name even if the count claims two. The length check above keeps the subtraction from wrapping.
  const std::size_t present = (body.size() - count_at - 1) / kMacroNameBytes;
  const std::size_t n = std::min(claimed, present);
  table.macro_names.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto from = body.subspan(count_at + 1 + i * kMacroNameBytes, kMacroNameBytes);
    std::transform(from.begin(), from.end(), table.macro_names[i].begin(),
                   [](std::uint8_t b) { return static_cast<char>(b); });
  }
  return table;
}

std::vector<std::uint8_t> key_file_bytes(const KeyboardTable& table) {
  std::vector<std::uint8_t> out(kKeyFileHeader.begin(), kKeyFileHeader.end());
  const auto body = table.bytes();
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

void apply_layout(KeyboardTable& table, std::span<intl::LayoutEntry> layout) {
  for (intl::LayoutEntry& e : layout) {
    const int p = layout_position(table, e.position);
    if (p < 0) continue;
    KeyEntry& entry = table.entries[static_cast<std::size_t>(p)];
    for (std::size_t s = 0; s < kShiftStates; ++s) {
      KeyWord& w = entry[s];
      // The save bytes of a skipped word are not written; undo_layout skips the same words, so it
      // does not read them.
      if (w.assigned()) continue;
      e.save[s * 2] = static_cast<std::uint8_t>(w.flags & KeyWord::kKindMask);
      e.save[s * 2 + 1] = w.code;
      // An entry has three characters for four states: normal, Shift, and a third that serves both
      // Ctrl and Alt.
      const std::uint8_t c = e.characters[std::min<std::size_t>(s, 2)];
      // Just the kind bits are replaced, so bits such as repeat survive and need no saving.
      w.flags = static_cast<std::uint8_t>((w.flags & static_cast<std::uint8_t>(~KeyWord::kKindMask)) |
                                          (static_cast<unsigned>(KeyKind::Char) << 1));
      w.code = c;
    }
  }
}

void undo_layout(KeyboardTable& table, std::span<const intl::LayoutEntry> layout) {
  // Backwards, so that a position named twice gets back what it had before the first entry.
  for (auto it = layout.rbegin(); it != layout.rend(); ++it) {
    // Say position 20 held Tab and is listed with 'a', then 'b'. The first entry saved Tab and the
    // second saved 'a', so going backwards restores 'a', then Tab; going forwards would end on
    // 'a'.
    const int p = layout_position(table, it->position);
    if (p < 0) continue;
    KeyEntry& entry = table.entries[static_cast<std::size_t>(p)];
    for (std::size_t s = 0; s < kShiftStates; ++s) {
      KeyWord& w = entry[s];
      if (w.assigned()) continue;
      w.flags = static_cast<std::uint8_t>((w.flags & static_cast<std::uint8_t>(~KeyWord::kKindMask)) |
                                          (it->save[s * 2] & KeyWord::kKindMask));
      w.code = it->save[s * 2 + 1];
    }
  }
}

// Exact, case-sensitive comparison; the index of the first match is the key position.
std::optional<int> find_key_position(std::string_view name) {
  for (std::size_t i = 0; i < kKeyPositionNames.size(); ++i) {
    if (kKeyPositionNames[i] == name) return static_cast<int>(i);
  }
  return std::nullopt;
}

}  // namespace pelko::keyboard
