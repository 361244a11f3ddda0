/*
 * Maps each key message to a table position, picks one of that position's words by shift state,
 * then passes character words through dead-key composition. translate() drives the path and keeps
 * the held shift key, its pending word and a waiting dead character between calls. Messages must
 * therefore arrive in order, releases included, or a held state outlives its key.
 */
#include "keyboard/key_translator.h"

#include <algorithm>
#include <cstdio>

#include "keyboard/key_functions.h"

namespace pelko::keyboard {
namespace {

constexpr KeyWord kNoFunctionWord = KeyWord::make(Edit::NoFunction);

// Only a to z count, so Caps Lock leaves digits and accented codes such as 0xE4 alone.
constexpr bool is_lower_letter(KeyWord w) {
  return w.kind() == KeyKind::Char && w.code >= 'a' && w.code <= 'z';
}

// Without the extended flag these codes come from the keypad (Num Lock off).
constexpr bool is_keypad_cursor_code(int code) {
  return code == 12 || (code >= 33 && code <= 40) || code == 45 || code == 46;
}

}  // namespace

KeyTranslator::KeyTranslator(const KeyboardTable& table, const intl::CountryTables& country)
    : table_(table), country_(country) {}

void KeyTranslator::clear_pending() { pending_ = kNoFunctionWord; }

int KeyTranslator::position_of(std::uint8_t virtual_key, std::uint32_t data,
                               bool num_lock) const {
  int code = virtual_key;
  // The first match wins and its replacement is not remapped again; the keypad and right-hand
  // rules below see the remapped code.
  for (const intl::ScanRemap& r : country_.scan_remaps) {
    if (r.code == code) {
      code = r.replacement;
      break;
    }
  }
  if (!key_data::extended(data)) {
    // Home (36) without the extended flag becomes 196, the keypad 7 entry; with the flag it stays
    // 36.
    if (!options.keytronics_keyboard && is_keypad_cursor_code(code)) code += vk::kKeypadOffset;
  } else if (code == vk::kEnter || code == vk::kControl || code == vk::kAlt) {
    code += vk::kKeypadOffset;
  }
  if (code == vk::kShift && key_data::scan_code(data) == vk::kRightShiftScanCode) {
    code = vk::kRightShift;
  }
  // The keypad 5 key without Num Lock has no place of its own before the offset, so the table is
  // asked only for the final code.
  if (code < 0 || code >= static_cast<int>(country_.scan_codes.size())) return -1;
  const int p = country_.scan_codes[static_cast<std::size_t>(code)];
  if (p >= kKeyPositions) return -1;  // 0xFF, or a damaged country file
  return num_lock ? num_lock_twin(p) : p;
}

int KeyTranslator::shift_state(const KeyboardState& state) const {
  // A shift key held through the table outranks Alt, Ctrl and Shift.
  if (held_state_ != 0) return held_state_;
  if (state.alt) return 3;
  if (state.ctrl) return 2;
  if (state.shift) return 1;
  return 0;
}

Translation KeyTranslator::translate(KeyTransition transition, std::uint8_t virtual_key,
                                     std::uint32_t data, const KeyboardState& state) {
  const bool down = transition == KeyTransition::Down;
  if (down) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(virtual_key));
    scan_code_text_ = text;
    shift_ = state.shift;
  }

  Translation t;
  t.position = position_of(virtual_key, data, state.num_lock);
  if (t.position < 0) return t;

  int s = shift_state(state);
  const KeyWord normal = table_.word(t.position, 0);
  // The test looks at the normal word, but only states 0 and 1 change: Ctrl and Alt words ignore
  // Caps Lock.
  if (state.caps_lock && is_lower_letter(normal)) {
    if (s == 0) {
      s = 1;
    } else if (s == 1 && options.toggle_shift_caps) {
      s = 0;
    }
  }
  t.state = s;

  const KeyWord shifted = table_.word(t.position, 1);
  const bool press = down || t.position == position::kPrint;
  t.run_on_release = !down && t.position == position::kPrint;
  // The state 0 word alone decides whether the position is a shift key, whatever state is in
  // force.
  if (normal.kind() != KeyKind::ShiftKey) {
    t.key = table_.word(t.position, s);
    if (press) pending_ = kNoFunctionWord;
  } else if (shifted.repeat()) {
    // A shift key whose second word repeats is an ordinary key.
    t.key = shifted;
    if (press) pending_ = kNoFunctionWord;
  } else {
    t.shift_key = true;
    t.key = normal;
    if (down) {
      pending_ = shifted;
      // The clamp keeps the state a valid index into a position's words.
      held_state_ = std::clamp<int>(normal.code, 0, kShiftStates - 1);
      // Only the release of the key that set the state ends it; releasing another shift key leaves
      // it standing.
      held_position_ = t.position;
    } else if (t.position == held_position_) {
      held_state_ = 0;
      held_position_ = -1;
    }
  }

  t.deferred = options.toggle_shift_caps && t.key.kind() == KeyKind::Char && !t.key.assigned();
  // Windows composes the characters it delivers itself.
  if (press && !t.deferred) dead_key(transition, t.position, s, t.key);
  return t;
}

void KeyTranslator::dead_key(KeyTransition, int position, int state, KeyWord& key) {
  // Shift keys leave a waiting dead key alone, so a capital can still be composed.
  if (key.kind() == KeyKind::ShiftKey) return;
  if (key.kind() != KeyKind::Char) {
    dead_pending_ = false;
    return;
  }
  if (!dead_pending_) {
    for (const intl::DeadKeyEntry& e : country_.dead_keys) {
      if (e.position == position && e.shift_state == state && e.dead_character == key.code) {
        dead_pending_ = true;
        dead_character_ = key.code;
        return;
      }
    }
    return;
  }
  // The wait ends before the search, so a character without a match passes unchanged.
  dead_pending_ = false;
  for (const intl::DeadKeyEntry& e : country_.dead_keys) {
    // Entries are matched by dead character alone, and the search continues through later entries
    // that share it.
    if (e.dead_character != dead_character_) continue;
    const std::size_t n = std::min<std::size_t>(e.count, intl::kMaxDeadKeyCharacters);
    for (std::size_t i = 0; i < n; ++i) {
      if (e.base[i] == key.code) {
        key.code = e.composed[i];
        return;
      }
    }
  }
}

}  // namespace pelko::keyboard
