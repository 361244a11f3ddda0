// The key word: the two-byte unit that names one key function, stored in keyboard, keypad and
// toolbar files and handed to the dispatcher. The first byte carries flags and the kind, the
// second the code within the kind.
//
// The keyboard produces and carries out key words; the data stream and the connection hand some
// to it. They all share this header (and the function codes it includes) without linking each
// other; the names stay in the keyboard's namespace, where the words belong.
#pragma once

#include <cstdint>

#include "keyword/function_codes.h"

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
  // Assigned with a state button of the keyboard editor: the country layout leaves it alone.
  static constexpr std::uint8_t kAssigned = 0x20;
  static constexpr std::uint8_t kRepeat = 0x40;
  // Only on the normal-state word of a keypad key of the keyboard table.
  static constexpr std::uint8_t kNumLockTwin = 0x80;

  static constexpr KeyWord make(KeyKind kind, std::uint8_t code, bool immediate = false) {
    return {static_cast<std::uint8_t>((static_cast<unsigned>(kind) << 1) |
                                      (immediate ? kImmediate : 0u)),
            code};
  }
  static constexpr KeyWord make(Action function, bool immediate = false) {
    return make(KeyKind::Action, code_of(function), immediate);
  }
  static constexpr KeyWord make(Edit function, bool immediate = false) {
    return make(KeyKind::Edit, code_of(function), immediate);
  }
  static constexpr KeyWord make(Oper function, bool immediate = false) {
    return make(KeyKind::Oper, code_of(function), immediate);
  }
  // A kind number outside the enumerators (5..14) is kept as it is; such words do nothing.
  constexpr KeyKind kind() const { return static_cast<KeyKind>((flags & kKindMask) >> 1); }
  constexpr unsigned kind_number() const { return (flags & kKindMask) >> 1u; }
  constexpr bool immediate() const { return (flags & kImmediate) != 0; }
  constexpr bool repeat() const { return (flags & kRepeat) != 0; }
  constexpr bool assigned() const { return (flags & kAssigned) != 0; }
  // The first byte as other parts see it: 0 plain Action, 2 Edit, 4 Char, 6 Oper, 8 Macro, odd
  // ones the same with the immediate bit.
  constexpr std::uint8_t group() const { return flags; }
  // Action keys send an AID to the host; they end a drain of the type-ahead queue.
  constexpr bool is_action() const { return (flags & kKindMask) == 0; }
  constexpr bool is(KeyKind k, std::uint8_t c) const { return kind() == k && code == c; }
  constexpr bool is(Action function) const { return is(KeyKind::Action, code_of(function)); }
  constexpr bool is(Edit function) const { return is(KeyKind::Edit, code_of(function)); }
  constexpr bool is(Oper function) const { return is(KeyKind::Oper, code_of(function)); }
  friend constexpr bool operator==(KeyWord, KeyWord) = default;
};

}  // namespace pelko::keyboard
