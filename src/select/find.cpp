#include "select/find.h"

#include <algorithm>

namespace pelko::select {

namespace {

constexpr std::uint8_t folded(std::uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 'A');
  // The accented lower-case letters of Windows-1252 (but the division sign and y diaeresis).
  if (c >= 0xE0 && c != 0xF7 && c != 0xFF) return static_cast<std::uint8_t>(c - 0x20);
  return c;
}

constexpr bool letter_or_digit(std::uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

}  // namespace

void FindHistory::put_first(std::string_view text) {
  std::string entry(text.substr(0, kFindTextLength));
  const auto found = std::find(entries_.begin(), entries_.end(), entry);
  if (found != entries_.end()) {
    std::swap(*found, entries_[0]);
    return;
  }
  std::move_backward(entries_.begin(), entries_.end() - 1, entries_.end());
  entries_[0] = std::move(entry);
}

int mark_matches(screen::PresentationSpace& ps, std::string_view text, std::uint8_t options) {
  const screen::Geometry& g = ps.geometry;
  const auto n = static_cast<int>(text.size());
  if (n == 0 || n >= g.columns) return 0;
  const bool match_case = (options & find_option::kMatchCase) != 0;
  const bool whole_word = (options & find_option::kWholeWord) != 0;
  const auto& ch = ps.planes.character;
  const auto at = [](int a) { return static_cast<std::size_t>(a); };
  int matches = 0;
  for (int row = 0; row < g.rows; ++row) {
    const int row_start = row * g.columns;
    for (int column = 0; column + n <= g.columns; ++column) {
      const int start = row_start + column;
      bool same = true;
      for (int k = 0; k < n && same; ++k) {
        const std::uint8_t s = ch[at(start + k)];
        const auto t = static_cast<std::uint8_t>(text[static_cast<std::size_t>(k)]);
        same = match_case ? s == t : folded(s) == folded(t);
      }
      if (!same) continue;
      if (whole_word) {
        const bool before = column > 0 && letter_or_digit(ch[at(start - 1)]);
        const bool after = column + n < g.columns && letter_or_digit(ch[at(start + n)]);
        if (before || after) continue;
      }
      ++matches;
      for (int k = 0; k < n; ++k) {
        ps.planes.highlight[at(start + k)] |= kFindMark;
        ps.changed[at(start + k)] = 1;
      }
    }
  }
  return matches;
}

bool clear_marks(screen::PresentationSpace& ps) {
  bool any = false;
  for (int a = 0; a < ps.size(); ++a) {
    auto& h = ps.planes.highlight[static_cast<std::size_t>(a)];
    if ((h & kFindMark) == 0) continue;
    h = static_cast<std::uint8_t>(h & ~kFindMark);
    ps.changed[static_cast<std::size_t>(a)] = 1;
    any = true;
  }
  return any;
}

}  // namespace pelko::select
