// Keyboard files through the loader. An accepted file must write back to the same table, and the
// country layout must come off again leaving exactly the table that was loaded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "keyboard/keyboard_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelko::keyboard;
  const auto table = parse_key_file(std::span(data, size));
  if (!table) return 0;
  if (table->macro_names.size() > kMaxKeyMacroNames) std::abort();
  const auto bytes = key_file_bytes(*table);
  if (bytes.size() != kKeyFileHeaderSize + kKeyEntriesBytes + 1 + 8 * table->macro_names.size()) {
    std::abort();
  }
  const auto again = parse_key_file(bytes);
  if (!again || !(*again == *table)) std::abort();

  // A layout over every position, twice over one of them, and one beyond the table.
  std::vector<pelko::intl::LayoutEntry> layout;
  for (int p = 0; p < kKeyPositions; ++p) {
    layout.push_back({static_cast<std::uint8_t>(p), {'a', 'B', '3'}, {}});
  }
  layout.push_back({54, {'x', 'y', 'z'}, {}});
  layout.push_back({200, {'q', 'q', 'q'}, {}});
  KeyboardTable work = *table;
  apply_layout(work, layout);
  // Every position now types a layout character in each state it did not assign itself.
  // (A keypad key marked with its Num Lock twin gives its characters to the twin.)
  for (int p = 0; p < kKeyPositions; ++p) {
    if ((table->word(p, 0).flags & KeyWord::kNumLockTwin) != 0 && has_num_lock_twin(p)) continue;
    for (int s = 0; s < kShiftStates; ++s) {
      const KeyWord w = work.word(p, s);
      if (!w.assigned() && w.kind() != KeyKind::Char) std::abort();
    }
  }
  undo_layout(work, layout);
  if (!(work == *table)) std::abort();
  return 0;
}
