// Find: every occurrence of a text on the screen is marked in the highlight plane (bit 0x80,
// which the painter shows reversed and which never goes to the host), with a history of the
// texts searched for and the three options of the find box.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/presentation_space.h"

namespace pelko::select {

inline constexpr std::uint8_t kFindMark = screen::highlight::kFindMark;

namespace find_option {
inline constexpr std::uint8_t kWholeWord = 0x01;
inline constexpr std::uint8_t kMatchCase = 0x02;
inline constexpr std::uint8_t kEveryScreen = 0x04;
}  // namespace find_option

inline constexpr std::size_t kFindHistory = 20;
inline constexpr std::size_t kFindTextLength = 40;

class FindHistory {
 public:
  // The text becomes the first entry: an entry already there swaps places with the first one,
  // a new one pushes the rest down and the last falls off.
  void put_first(std::string_view text);
  const std::string& current() const { return entries_[0]; }
  const std::array<std::string, kFindHistory>& entries() const { return entries_; }

 private:
  std::array<std::string, kFindHistory> entries_{};
};

// Marks every match and answers how many there were; the marked positions are flagged changed.
int mark_matches(screen::PresentationSpace& ps, std::string_view text, std::uint8_t options);
// Takes every mark off (flagging those positions changed); answers whether there was one.
bool clear_marks(screen::PresentationSpace& ps);

}  // namespace pelko::select
