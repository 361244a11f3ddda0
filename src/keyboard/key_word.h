// The key word: the two-byte unit that names one key function, stored in keyboard, keypad and
// toolbar files and handed to the dispatcher. The first byte carries flags and the kind, the
// second the code within the kind.
#pragma once

#include <cstdint>

namespace pelko::keyboard {

enum class KeyKind : std::uint8_t {
  Action = 0,
  Edit = 1,
  Char = 2,
  Oper = 3,
  Macro = 4,
  ShiftKey = 15,
};

struct KeyWord {
  std::uint8_t flags = 0;  // bit 0 immediate, bits 1..4 kind, 5 assigned, 6 repeat, 7 Num Lock twin
  std::uint8_t code = 0;

  static constexpr std::uint8_t kImmediate = 0x01;
  static constexpr std::uint8_t kKindMask = 0x1E;

  static constexpr KeyWord make(KeyKind kind, std::uint8_t code, bool immediate = false) {
    return {static_cast<std::uint8_t>((static_cast<unsigned>(kind) << 1) |
                                      (immediate ? kImmediate : 0u)),
            code};
  }
  constexpr KeyKind kind() const { return static_cast<KeyKind>((flags & kKindMask) >> 1); }
  constexpr bool immediate() const { return (flags & kImmediate) != 0; }
  // Action keys send an AID to the host; they end a drain of the type-ahead queue.
  constexpr bool is_action() const { return (flags & kKindMask) == 0; }
  friend constexpr bool operator==(KeyWord, KeyWord) = default;
};

}  // namespace pelko::keyboard
