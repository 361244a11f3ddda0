/*
 * Turns one screen position into the rectangle a selection should cover. The simple shapes are
 * bounded by the cursor's row, blanks or field attributes; select_text narrows the box of
 * select_field, and select_jcl chooses between a word, an operand, a run of special characters and
 * the whole field. For that it first narrows the row to the cursor's field, then calls
 * operand_scan with stop characters that depend on what stands before the word. No state is kept
 * between calls, and cursor must be a position on the screen.
 */
#include "select/shapes.h"

#include <algorithm>
#include <string>

#include "screen/fields.h"

namespace pelko::select {

namespace {

std::size_t at(int address) { return static_cast<std::size_t>(address); }

constexpr bool is_quote(std::uint8_t c) { return c == '"' || c == '\''; }

struct Range {
  int first = 0;
  int last = 0;
};

// The cursor's row narrowed to the cursor's field.
Range field_range_on_row(const screen::PresentationSpace& ps, int cursor) {
  const screen::Geometry& g = ps.geometry;
  const int row_start = g.to_row_column(cursor).row * g.columns;
  const int row_last = row_start + g.columns - 1;
  // Both ends stay at the row's edges when no attribute is met. The cursor must not be an
  // attribute itself: the backward loop begins there, so first would come out as cursor + 1.
  Range r{row_start, row_last};
  for (int p = cursor; p >= row_start; --p) {
    if (ps.is_attribute(p)) {
      r.first = p + 1;
      break;
    }
  }
  for (int p = cursor + 1; p <= row_last; ++p) {
    if (ps.is_attribute(p)) {
      r.last = p - 1;
      break;
    }
  }
  return r;
}

}  // namespace

// Ordering comes first because clamping keeps order, so left cannot end up beyond right. A box
// wholly outside collapses onto the nearest edge. std::clamp needs at least one row and one
// column.
Box clamped(Box b, screen::Geometry g) {
  b = ordered(b);
  b.left = std::clamp(b.left, 0, g.columns - 1);
  b.right = std::clamp(b.right, 0, g.columns - 1);
  b.top = std::clamp(b.top, 0, g.rows - 1);
  b.bottom = std::clamp(b.bottom, 0, g.rows - 1);
  return b;
}

Box span_box(const screen::Geometry& g, int from, int to) {
  const screen::RowColumn a = g.to_row_column(from);
  screen::RowColumn b = g.to_row_column(std::clamp(to, 0, g.size() - 1));
  // select_jcl may pass one position beyond the row to take in a closing bracket. With 80 columns,
  // 70 to 80 would otherwise end at column 0 of the next row; it ends at column 79 instead.
  if (to >= g.size() || b.row > a.row) b = {a.row, g.columns - 1};
  return {a.column, a.row, b.column, b.row};
}

Box select_all(const screen::Geometry& g) { return {0, 0, g.columns - 1, g.rows - 1}; }

Box select_line(const screen::Geometry& g, int cursor) {
  const int row = g.to_row_column(cursor).row;
  return {0, row, g.columns - 1, row};
}

Box select_word(const screen::PresentationSpace& ps, int cursor) {
  const screen::Geometry& g = ps.geometry;
  const auto& ch = ps.planes.character;
  const screen::RowColumn rc = g.to_row_column(cursor);
  if (ch[at(cursor)] <= 0x20) return {rc.column, rc.row, rc.column, rc.row};
  const int row_start = rc.row * g.columns;
  int first = cursor;
  while (first > row_start && ch[at(first - 1)] > 0x20) --first;
  int last = cursor;
  while (last < row_start + g.columns - 1 && ch[at(last + 1)] > 0x20) ++last;
  return {first - row_start, rc.row, last - row_start, rc.row};
}

Box select_field(screen::PresentationSpace& ps, int cursor) {
  const screen::Geometry& g = ps.geometry;
  if (!ps.formatted) return select_line(g, cursor);
  const int fa = screen::find_field_attribute(ps, cursor);
  if (fa == screen::kNoField) return select_line(g, cursor);
  const screen::RowColumn rc = g.to_row_column(cursor);
  const int row_start = rc.row * g.columns;
  // A field that began on an earlier row (or wrapped round from the end of the screen) is taken
  // from the start of the cursor's row.
  const int first = fa >= row_start && fa <= cursor ? fa + 1 : row_start;
  int next = -1;
  for (int p = std::max(cursor, fa) + 1; p < g.size(); ++p) {
    if (ps.is_attribute(p)) {
      next = p;
      break;
    }
  }
  const int last = next < 0 ? g.size() - 1 : next - 1;
  if (last < first) {
    // The attribute is followed straight by another: the empty field is its own position.
    return {rc.column, rc.row, rc.column, rc.row};
  }
  const screen::RowColumn a = g.to_row_column(std::min(first, g.size() - 1));
  const screen::RowColumn b = g.to_row_column(last);
  return {a.column, a.row, b.column, b.row};
}

Box select_text(screen::PresentationSpace& ps, int cursor) {
  Box b = select_field(ps, cursor);
  const screen::Geometry& g = ps.geometry;
  const auto& ch = ps.planes.character;
  const int row_start = b.top * g.columns;
  // Only the box's first row is searched, to its last column if the field goes on below. Without
  // text there, the box of select_field is kept.
  const int last_column = b.bottom == b.top ? b.right : g.columns - 1;
  int first = -1;
  int last = -1;
  for (int c = b.left; c <= last_column; ++c) {
    if (ch[at(row_start + c)] > 0x20 && !ps.is_attribute(row_start + c)) {
      if (first < 0) first = c;
      last = c;
    }
  }
  if (first >= 0) {
    b.left = first;
    b.right = last;
  }
  return b;
}

bool is_name_character(std::uint8_t c, std::uint8_t dollar) {
  if (c >= '0' && c <= '9') return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 192) return true;
  return c == '_' || c == '#' || c == '@' || c == '%' || c == dollar || c == '\r';
}

int operand_scan(const screen::PresentationSpace& ps, int first, int limit, int range_start,
                 std::string_view stops_in, bool inside) {
  const auto& ch = ps.planes.character;
  std::string stops(stops_in.substr(0, 3));
  if (stops.empty()) return first;
  int depth = 0;
  // While the depth is above 0, open tells what raised it: within a quote brackets are plain text,
  // and within a bracket quotes are.
  std::uint8_t open = static_cast<std::uint8_t>(stops[0]);
  if (inside) {
    depth = 1;
    if (stops[0] == ')') open = '(';
  }
  for (int p = first; p <= limit; ++p) {
    const std::uint8_t c = ch[at(p)];
    if (is_quote(c)) {
      if (depth == 0) {
        open = c;
        depth = 1;
      } else if (c == open) {
        --depth;
      }
    } else if (c == '(') {
      if (depth == 0) {
        open = '(';
        depth = 1;
        // An opened bracket takes ')' out of the stops, which is why it must be passed third. In
        // SYS1.PROCLIB(IEFBR14), the ')' then only brings the depth back to 0 and the comma ends
        // the operand.
        if (stops.size() > 2) stops.resize(2);
      } else if (open == '(') {
        ++depth;
      }
    } else if (c == ')') {
      if (open == '(') --depth;
    }
    // One ')' more than was opened: the scan gives up and answers its start, which leaves
    // select_jcl with the word alone.
    if (depth < 0) return first;
    const bool ends = c == 0 || (depth == 0 && stops.find(static_cast<char>(c)) != std::string::npos);
    if (ends) {
      // A null inside an open quote or bracket ends the operand two positions back; that must
      // not reach before the part of the field the scan belongs to.
      const int end = c == 0 && depth > 0 ? p - 2 : p - 1;
      return std::max(end, range_start);
    }
  }
  return limit;
}

JclChoice select_jcl(screen::PresentationSpace& ps, int cursor, std::uint8_t dollar) {
  const screen::Geometry& g = ps.geometry;
  const auto& ch = ps.planes.character;
  JclChoice choice;
  const std::uint8_t c = ch[at(cursor)];
  if (ps.is_attribute(cursor) || c <= 0x20) {
    choice.box = select_field(ps, cursor);
    return choice;
  }
  const Range range = field_range_on_row(ps, cursor);
  const auto name = [&](int p) { return is_name_character(ch[at(p)], dollar); };
  const auto part = [&](int start, int end) {
    choice.kind = JclChoice::Kind::Part;
    choice.start = start;
    choice.end = end;
    choice.box = span_box(g, start, end);
    return choice;
  };

  if (name(cursor)) {
    int ws = cursor;
    while (ws > range.first && name(ws - 1)) --ws;
    int we = cursor;
    while (we < range.last && name(we + 1)) ++we;
    // In its right half a word is taken alone, in its left half with the operand that follows. For
    // SYS1 (we - ws) / 2 is 1, so offsets 0 and 1 take the operand, 2 and 3 the word.
    if (cursor - ws > (we - ws) / 2) return part(ws, we);
    const std::uint8_t before = ws > range.first ? ch[at(ws - 1)] : 0;
    int end = 0;
    if (before == '(') {
      end = operand_scan(ps, we, range.last, range.first, ")", true);
    } else if (is_quote(before)) {
      const char q[] = {static_cast<char>(before), '\0'};
      end = operand_scan(ps, we, range.last, range.first, std::string_view(q, 1), true);
    } else {
      end = operand_scan(ps, we, range.last, range.first, " ,)", false);
    }
    // A null right after a one-letter word in a bracket makes the scan answer the position before
    // the word, so the end is held at ws.
    return part(ws, std::max(end, ws));
  }

  // A special character under the cursor.
  if (ch[at(range.first)] == '/' && (cursor == range.first || cursor == range.first + 1)) {
    choice.box = select_text(ps, cursor);
    return choice;
  }
  if (c == '(' || is_quote(c)) {
    const char q[] = {static_cast<char>(c == '(' ? ')' : c), '\0'};
    const int end = operand_scan(ps, cursor, range.last, range.first, std::string_view(q, 1), false);
    // The scan stops before the closing mark, so end + 1 takes it in. After a null it answers two
    // positions back, and end + 1 is the last character: for (AB with the null at 3, end is 1 and
    // 2 is chosen.
    if (end <= cursor) return part(cursor, cursor);
    return part(cursor, end + 1);
  }
  if (cursor == range.first || ch[at(cursor - 1)] == ' ') {
    const Box w = select_word(ps, cursor);
    const int row_start = w.top * g.columns;
    // A word is a part of the field, bounded by the field's range on the row.
    return part(std::max(row_start + w.left, range.first), std::min(row_start + w.right, range.last));
  }
  const bool special_before = cursor > range.first && !name(cursor - 1);
  const bool special_after = cursor < range.last && !name(cursor + 1);
  if (special_before || special_after) {
    int s = cursor;
    while (s > range.first && ch[at(s - 1)] > 0x20 && !name(s - 1)) --s;
    int e = cursor;
    while (e < range.last && ch[at(e + 1)] > 0x20 && !name(e + 1)) ++e;
    return part(s, e);
  }
  // One special character between names, such as the dot of a data set name.
  int s = cursor;
  while (s > range.first && (name(s - 1) || ch[at(s - 1)] == c)) --s;
  // To the right the range's last position is taken without being examined.
  int e = cursor;
  while (e < range.last && (e + 1 == range.last || name(e + 1) || ch[at(e + 1)] == c)) ++e;
  return part(s, e);
}

}  // namespace pelko::select
