// The selection rectangle and the shapes the Select functions give it: the whole screen, a word,
// a line, a field, the text of a field, and the JCL-aware choice with its operand scan (which
// PasteJCL also uses as its target). Every shape is worked out from the presentation space
// around one position and never reaches outside the current screen.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "screen/presentation_space.h"

namespace pelko::select {

// Corners in columns and rows from 0; functions that use it order them first.
struct Box {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend constexpr bool operator==(Box, Box) = default;
};

constexpr Box ordered(Box b) {
  if (b.left > b.right) std::swap(b.left, b.right);
  if (b.top > b.bottom) std::swap(b.top, b.bottom);
  return b;
}
// The box within the screen, ordered.
Box clamped(Box b, screen::Geometry g);
constexpr int box_rows(Box b) { return ordered(b).bottom - ordered(b).top + 1; }
constexpr int box_columns(Box b) { return ordered(b).right - ordered(b).left + 1; }
constexpr bool box_contains(Box b, screen::RowColumn rc) {
  const Box o = ordered(b);
  return rc.row >= o.top && rc.row <= o.bottom && rc.column >= o.left && rc.column <= o.right;
}

// The box from one position to another (on the row of `from` when `to` lies on a later row:
// a choice that ran off its row ends at the row's last column).
Box span_box(const screen::Geometry& g, int from, int to);

Box select_all(const screen::Geometry& g);
Box select_line(const screen::Geometry& g, int cursor);
Box select_word(const screen::PresentationSpace& ps, int cursor);
Box select_field(screen::PresentationSpace& ps, int cursor);
Box select_text(screen::PresentationSpace& ps, int cursor);

// What SelectJCL chose: a part of the field (a word, an operand, a bracketed or quoted text, a
// dotted name or a run of special characters), or the field or its text as a whole.
struct JclChoice {
  enum class Kind { Part, Field };
  Kind kind = Kind::Field;
  Box box;
  int start = 0;  // first and last position of a Part
  int end = 0;
};

// Letters and digits as the macro language counts them, and CR: the characters of JCL names.
// `dollar` is the PC character the code page takes to host 0x5B.
bool is_name_character(std::uint8_t c, std::uint8_t dollar);

JclChoice select_jcl(screen::PresentationSpace& ps, int cursor, std::uint8_t dollar);

// The operand scan over positions first..limit (range_start is where the row's part of the
// field begins): up to three stop characters; `inside` when the scan starts within a bracket or a
// quote. Answers the last position of the operand, never before range_start.
int operand_scan(const screen::PresentationSpace& ps, int first, int limit, int range_start,
                 std::string_view stops, bool inside);

}  // namespace pelko::select
