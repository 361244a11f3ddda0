// Turning a Windows key message into a key word: the national scan remap, the virtual-key code
// to key position table, the keypad and extended keys, the Num Lock twins, Caps Lock, the shift
// keys of the keyboard table with their pending word, and dead keys. The inputs are what the
// window has at hand: the virtual-key code, the key data word of the message and which shift and
// lock keys are down. Nothing here reads the system.
#pragma once

#include <cstdint>
#include <string>

#include "intl/country_tables.h"
#include "keyboard/field_editor.h"
#include "keyboard/keyboard_table.h"

namespace pelko::keyboard {

// Which shift and lock keys are down, as Windows reports them at the moment of the message.
struct KeyboardState {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool caps_lock = false;
  bool num_lock = false;
};

// Fields of the key data word (the message's lParam).
namespace key_data {
constexpr std::uint8_t scan_code(std::uint32_t d) { return static_cast<std::uint8_t>(d >> 16); }
constexpr bool extended(std::uint32_t d) { return (d & (1u << 24)) != 0; }
// The key was already down: an auto-repeated key-down.
constexpr bool repeated(std::uint32_t d) { return (d & (1u << 30)) != 0; }
}  // namespace key_data

// Virtual-key codes the translation and the window treat specially.
namespace vk {
inline constexpr std::uint8_t kClear = 0x0C;
inline constexpr std::uint8_t kEnter = 0x0D;
inline constexpr std::uint8_t kShift = 0x10;
inline constexpr std::uint8_t kControl = 0x11;
inline constexpr std::uint8_t kAlt = 0x12;
inline constexpr std::uint8_t kPause = 0x13;
inline constexpr std::uint8_t kNone = 0xFF;
// Codes given to the keypad keys and the right-hand keys, so that they have positions of their
// own in the scan-code table.
inline constexpr int kKeypadOffset = 160;
inline constexpr std::uint8_t kRightShift = 176;
inline constexpr std::uint8_t kRightShiftScanCode = 0x36;
}  // namespace vk

struct TranslateOptions {
  bool keytronics_keyboard = false;  // KeyTronicsKeyboard (program setting)
  bool toggle_shift_caps = false;    // TOGGLESHIFT/CAPS
};

enum class KeyTransition { Down, Up };

struct Translation {
  KeyWord key = KeyWord::make(Edit::NoFunction);
  int position = -1;  // -1: the key has no position
  int state = 0;      // the shift state the word was taken from
  // The position's normal word is a shift key: its release runs the pending word.
  bool shift_key = false;
  // The Print key, whose press Windows keeps to itself: its word runs on the release.
  bool run_on_release = false;
  // A Char word whose character comes from the Windows character message instead.
  bool deferred = false;
};

class KeyTranslator final : public TypingContext {
 public:
  KeyTranslator(const KeyboardTable& table, const intl::CountryTables& country);

  TranslateOptions options;

  Translation translate(KeyTransition transition, std::uint8_t virtual_key,
                        std::uint32_t key_data, const KeyboardState& state);

  // The word a shift key runs when it is released with no other key pressed in between.
  KeyWord pending() const { return pending_; }
  void clear_pending();
  // The state a held shift key of the table gives, 0 when none is held.
  int table_shift_state() const { return held_state_; }
  // The shift state a key pressed now gets: a held shift key of the table, else Alt, Ctrl or
  // Shift (the tool bar and keypad buttons use it too).
  int shift_state(const KeyboardState& state) const;
  // The virtual-key code of the last key-down, in two hexadecimal digits (KEYSCANCODE).
  const std::string& key_scan_code() const { return scan_code_text_; }

  bool shift_held() const override { return shift_; }
  bool dead_key_pending() const override { return dead_pending_; }

 private:
  int position_of(std::uint8_t virtual_key, std::uint32_t key_data, bool num_lock) const;
  void dead_key(KeyTransition transition, int position, int state, KeyWord& key);

  const KeyboardTable& table_;
  const intl::CountryTables& country_;
  KeyWord pending_ = KeyWord::make(Edit::NoFunction);
  int held_state_ = 0;
  int held_position_ = -1;
  bool shift_ = false;
  bool dead_pending_ = false;
  std::uint8_t dead_character_ = 0;
  std::string scan_code_text_ = "00";
};

}  // namespace pelko::keyboard
