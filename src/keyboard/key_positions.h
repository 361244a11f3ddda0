// The key positions: every physical key of the PC keyboard and every mouse button on the
// terminal has a fixed number 0..118. The keyboard table gives each position four key words,
// and the names are what the keyboard editor and the menu accelerators show.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pelko::keyboard {

inline constexpr int kKeyPositions = 119;

inline constexpr std::array<std::string_view, kKeyPositions> kKeyPositionNames = {
    "Escape", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Print", "ScrLock", "Pause",
    "`", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=",
    "BackSp", "Insert", "Home", "PageUp", "NumLock", "Num /", "Num *", "Num -",
    "Tab", "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[", "]", "\\",
    "Delete", "End", "PageDown", "Num-7", "Num-8", "Num-9", "Num +",
    "CapsLock", "A", "S", "D", "F", "G", "H", "J", "K", "L", ";", "'", "Enter", "Num-4",
    "Num-5", "Num-6",
    "Shift-L", "Z", "X", "C", "V", "B", "N", "M", ",", ".", "/", "Shift-R", "Up", "Num-1",
    "Num-2", "Num-3", "Enter-R",
    "Ctrl-L", "Alt-L", "Space", "Alt-R", "Ctrl-R", "Left", "Down", "Right", "Num-0", "Num-Dot",
    "Click-L", "Click-R", "Double-L", "Double-R",
    "Lock-7", "Lock-8", "Lock-9", "Lock-4", "Lock-5", "Lock-6", "Lock-1", "Lock-2", "Lock-3",
    "Lock-0", "Lock-Dot",
    "Click-M", "Double-M", "Local"};

// Positions the translation treats specially.
namespace position {
inline constexpr int kPrint = 13;
inline constexpr int kPause = 15;
inline constexpr int kNumLock = 33;
inline constexpr int kCapsLock = 58;
inline constexpr int kShiftLeft = 74;
inline constexpr int kShiftRight = 85;
inline constexpr int kClickMiddle = 116;
inline constexpr int kDoubleMiddle = 117;
inline constexpr int kLocal = 118;
}  // namespace position

// Shift states of the keyboard table.
enum class ShiftState : std::uint8_t { Normal = 0, Shift = 1, Ctrl = 2, Alt = 3 };
inline constexpr int kShiftStates = 4;

// The name of a position; empty outside 0..118.
constexpr std::string_view key_position_name(int position) {
  return position >= 0 && position < kKeyPositions
             ? kKeyPositionNames[static_cast<std::size_t>(position)]
             : std::string_view{};
}

// Exact match, as the names are written in the shipped keymap.
std::optional<int> find_key_position(std::string_view name);

// The keypad digit keys have a second position used while Num Lock is on: "Num-7" has "Lock-7".
// Any other position is its own twin.
constexpr int num_lock_twin(int position) {
  if (position >= 54 && position <= 56) return position + 51;
  if (position >= 71 && position <= 73) return position + 37;
  if (position >= 87 && position <= 89) return position + 24;
  if (position == 99 || position == 100) return position + 15;
  return position;
}
constexpr bool has_num_lock_twin(int position) { return num_lock_twin(position) != position; }

}  // namespace pelko::keyboard
