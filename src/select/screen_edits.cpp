#include "select/screen_edits.h"

#include <algorithm>

#include "screen/fields.h"
#include "screen/cell_text.h"

namespace pelko::select {

namespace {

using screen::kNoField;
namespace attr = screen::attr;

std::size_t at(int address) { return static_cast<std::size_t>(address); }

bool unprotected(const screen::PresentationSpace& ps, int fa) {
  return fa == kNoField || !attr::is_protected(ps.attribute_at(fa));
}

void mark_modified(screen::PresentationSpace& ps, int fa) {
  if (fa != kNoField) ps.planes.field_attribute[at(fa)] |= attr::kModified;
}

// One input position takes a character in its field's colour.
void put(screen::PresentationSpace& ps, int address, int fa, std::uint8_t c) {
  auto& pl = ps.planes;
  pl.character[at(address)] = c;
  pl.colour[at(address)] = fa != kNoField ? pl.colour[at(fa)] : 0;
  pl.highlight[at(address)] = 0;
  pl.charset[at(address)] = 0;
  ps.changed[at(address)] = 1;
}

// Nulls before typed input on its row become blanks, as typing does with PREFIXINPUTWITHSPACES.
void prefix_with_spaces(screen::PresentationSpace& ps, int address) {
  const screen::Geometry& g = ps.geometry;
  for (int p = address - 1; p >= 0 && g.to_row_column(p).column < g.to_row_column(address).column;
       --p) {
    if (ps.is_attribute(p) || ps.planes.character[at(p)] != 0) break;
    ps.planes.character[at(p)] = ' ';
    ps.changed[at(p)] = 1;
  }
}

int row_end(const screen::Geometry& g, int address) {
  return (g.to_row_column(address).row + 1) * g.columns;
}

// One past the last position of the input area that starts at address on its row: the next
// attribute, or the end of the row.
int end_on_row(const screen::PresentationSpace& ps, int address) {
  const int end = row_end(ps.geometry, address);
  for (int p = address + 1; p < end; ++p) {
    if (ps.is_attribute(p)) return p;
  }
  return end;
}

}  // namespace

bool host_can_take(const screen::Screen& screen, std::uint8_t c) {
  if (c == kUnrepresentable) return false;
  return c < 0x20 || c == '\t' || screen.pc_to_host(c) != 0;
}

std::string box_text(screen::PresentationSpace& ps, Box box, bool fields) {
  const Box b = clamped(box, ps.geometry);
  const int columns = ps.geometry.columns;
  std::string out;
  for (int row = b.top; row <= b.bottom; ++row) {
    const int first = row * columns + b.left;
    const int fa = screen::find_field_attribute(ps, first);
    std::uint8_t attribute = fa != kNoField ? ps.attribute_at(fa) : 0;
    for (int column = b.left; column <= b.right; ++column) {
      const int a = row * columns + column;
      if (ps.is_attribute(a)) {
        attribute = ps.attribute_at(a);
        if (fields && column != b.left && column != b.right) {
          out += '\t';
          continue;
        }
      }
      out += static_cast<char>(screen::cell_to_text(ps.planes, a, attribute));
    }
    out += "\r\n";
  }
  if (out.size() >= 2) out.resize(out.size() - 2);
  return out;
}

void erase_box(screen::PresentationSpace& ps, Box box, bool blanks) {
  const Box b = clamped(box, ps.geometry);
  const int columns = ps.geometry.columns;
  for (int row = b.top; row <= b.bottom; ++row) {
    int fa = screen::find_field_attribute(ps, row * columns + b.left);
    for (int column = b.left; column <= b.right; ++column) {
      const int a = row * columns + column;
      if (ps.is_attribute(a)) {
        fa = a;
        continue;
      }
      if (!unprotected(ps, fa)) continue;
      put(ps, a, fa, blanks ? ' ' : 0);
      mark_modified(ps, fa);
    }
  }
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += "\r\n";
    out += lines[i];
  }
  return out;
}

namespace {

std::string join_from(const std::vector<std::string_view>& lines, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (i > from) out += "\r\n";
    out += lines[i];
  }
  return out;
}

// One text line along one row from `start`; true when something was written.
bool overlay_line(screen::Screen& screen, int start, std::string_view line,
                  const PasteOptions& options, bool& refused) {
  screen::PresentationSpace& ps = screen.ps;
  const int end = row_end(ps.geometry, start);
  int fa = screen::find_field_attribute(ps, start);
  bool wrote = false;
  int p = start;
  for (std::size_t i = 0; i < line.size() && p < end; ++i) {
    const auto c = static_cast<std::uint8_t>(line[i]);
    if (ps.is_attribute(p)) {
      fa = p++;
      continue;
    }
    if (!unprotected(ps, fa)) {
      ++p;
      continue;
    }
    if (!host_can_take(screen, c)) {
      refused = true;
      ++p;
      continue;
    }
    if (options.prefix_input_with_spaces) prefix_with_spaces(ps, p);
    if (c == '\t') {
      do {
        put(ps, p++, fa, ' ');
      } while (p < end && p % 8 != 0 && !ps.is_attribute(p));
    } else {
      put(ps, p++, fa, c < 0x20 ? ' ' : c);
    }
    mark_modified(ps, fa);
    wrote = true;
  }
  return wrote;
}

}  // namespace

Placed paste_overlay(screen::Screen& screen, std::string_view text, int max_lines,
                     const PasteOptions& options) {
  screen::PresentationSpace& ps = screen.ps;
  const screen::Geometry& g = ps.geometry;
  if (!g.contains(ps.cursor)) ps.cursor = 0;
  const auto lines = split_lines(text);
  const screen::RowColumn origin = ps.cursor_row_column();
  Placed placed;
  std::size_t processed = 0;
  std::size_t after_last_written = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (max_lines > 0 && static_cast<int>(i) >= max_lines) break;
    const int row = origin.row + static_cast<int>(i);
    if (row >= g.rows) break;
    if (overlay_line(screen, row * g.columns + origin.column, lines[i], options, placed.refused)) {
      placed.wrote = true;
      after_last_written = i + 1;
    }
    processed = i + 1;
  }
  if (processed < lines.size()) {
    placed.rest_left = true;
    placed.rest = join_from(lines, after_last_written > 0 ? after_last_written : processed);
  }
  if (lines.size() == 1 && options.move_cursor_to_end) {
    const int column = origin.column + static_cast<int>(lines[0].size());
    if (column < g.columns) ps.cursor = origin.row * g.columns + column;
  }
  return placed;
}

InsertRoom measure(std::string_view text) {
  InsertRoom room;
  for (const std::string_view line : split_lines(text)) {
    ++room.lines;
    room.width = std::max(room.width, static_cast<int>(line.size()));
  }
  return room;
}

namespace {

template <typename Row>
void for_insert_rows(screen::PresentationSpace& ps, InsertRoom room, Row&& row) {
  const screen::Geometry& g = ps.geometry;
  const screen::RowColumn origin = ps.cursor_row_column();
  for (int i = 0; i < room.lines && origin.row + i < g.rows; ++i) {
    const int start = (origin.row + i) * g.columns + origin.column;
    if (ps.is_attribute(start)) continue;
    if (!unprotected(ps, screen::find_field_attribute(ps, start))) continue;
    row(start, end_on_row(ps, start));
  }
}

}  // namespace

bool insert_loses_data(screen::PresentationSpace& ps, InsertRoom room) {
  bool loses = false;
  for_insert_rows(ps, room, [&](int start, int end) {
    int blanks = 0;
    for (int p = end - 1; p >= start; --p) {
      const std::uint8_t c = ps.planes.character[at(p)];
      if (c != 0 && c != ' ') break;
      ++blanks;
    }
    if (blanks < room.width) loses = true;
  });
  return loses;
}

void make_insert_room(screen::PresentationSpace& ps, InsertRoom room) {
  auto& pl = ps.planes;
  for_insert_rows(ps, room, [&](int start, int end) {
    for (int p = end - 1; p >= start; --p) {
      const int from = p - room.width;
      const bool moved = from >= start;
      pl.character[at(p)] = moved ? pl.character[at(from)] : 0;
      pl.colour[at(p)] = moved ? pl.colour[at(from)] : 0;
      pl.highlight[at(p)] = moved ? pl.highlight[at(from)] : 0;
      pl.charset[at(p)] = moved ? pl.charset[at(from)] : 0;
      ps.changed[at(p)] = 1;
    }
  });
}

Placed paste_fields(screen::Screen& screen, std::string_view text, const PasteOptions& options) {
  screen::PresentationSpace& ps = screen.ps;
  const screen::Geometry& g = ps.geometry;
  if (!ps.formatted) return paste_overlay(screen, text, 0, options);
  if (!g.contains(ps.cursor)) ps.cursor = 0;
  int fa = screen::find_field_attribute(ps, ps.cursor);
  if (fa == kNoField) return paste_overlay(screen, text, 0, options);
  if (!unprotected(ps, fa)) {
    const int next = screen::next_unprotected_field(ps, ps.cursor);
    fa = screen::find_field_attribute(ps, next);
    if (fa == kNoField || !unprotected(ps, fa)) return {};  // no input field at all
    ps.cursor = next;
  }
  const auto lines = split_lines(text);
  const int first_field = fa;
  Placed placed;
  std::size_t i = 0;
  while (i < lines.size()) {
    const std::string_view line = lines[i++];
    int p = g.next(fa);
    bool wrote = false;
    for (std::size_t k = 0; k < line.size() && !ps.is_attribute(p); ++k) {
      const auto c = static_cast<std::uint8_t>(line[k]);
      if (!host_can_take(screen, c)) {
        placed.refused = true;
      } else {
        put(ps, p, fa, c < 0x20 ? ' ' : c);
        wrote = true;
      }
      p = g.next(p);
      if (p == g.next(fa)) break;  // a field that fills the whole screen
    }
    if (wrote) {
      mark_modified(ps, fa);
      placed.wrote = true;
    }
    const int next_input = screen::next_unprotected_field(ps, g.next(fa));
    const int next_fa = screen::find_field_attribute(ps, next_input);
    if (next_fa == kNoField || next_fa == first_field || !unprotected(ps, next_fa)) break;
    fa = next_fa;
  }
  if (i < lines.size()) {
    placed.rest_left = true;
    placed.rest = join_from(lines, i);
  }
  return placed;
}

std::vector<std::string> break_lines(std::string_view text, int width, bool flow) {
  std::vector<std::string> source;
  if (flow) {
    std::string paragraph;
    for (const char c : text) {
      const char d = c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
      if (d == ' ' && (paragraph.empty() || paragraph.back() == ' ')) continue;
      paragraph += d;
    }
    while (!paragraph.empty() && paragraph.back() == ' ') paragraph.pop_back();
    source.push_back(std::move(paragraph));
  } else {
    for (const std::string_view line : split_lines(text)) source.emplace_back(line);
  }
  std::vector<std::string> out;
  if (width <= 0) return out;
  const auto w = static_cast<std::size_t>(width);
  for (std::string line : source) {
    while (line.size() > w) {
      std::size_t cut = w;
      for (std::size_t k = w; k-- > 0;) {
        if (line[k] == ' ' || line[k] == ',') {
          cut = k + 1;
          break;
        }
      }
      std::string piece = line.substr(0, cut);
      while (!piece.empty() && piece.back() == ' ') piece.pop_back();
      out.push_back(std::move(piece));
      line.erase(0, cut);
      const std::size_t lead = line.find_first_not_of(' ');
      line.erase(0, lead == std::string::npos ? line.size() : lead);
    }
    out.push_back(std::move(line));
  }
  return out;
}

bool replace_part(screen::Screen& screen, int first, int last, std::string_view line) {
  screen::PresentationSpace& ps = screen.ps;
  const screen::Geometry& g = ps.geometry;
  if (!g.contains(first) || !g.contains(last) || last < first) return false;
  const int fa = screen::find_field_attribute(ps, first);
  if (!unprotected(ps, fa)) return false;
  bool refused = false;
  int end = first;
  while (end < g.size() && !ps.is_attribute(end)) ++end;
  // The new text, then what followed the part, over the rest of the field; nulls at its end.
  std::string content;
  for (const char c : line) {
    if (host_can_take(screen, static_cast<std::uint8_t>(c))) {
      content += static_cast<char>(static_cast<std::uint8_t>(c) < 0x20 ? ' ' : c);
    } else {
      refused = true;
    }
  }
  for (int p = last + 1; p < end; ++p) content += static_cast<char>(ps.planes.character[at(p)]);
  for (int p = first; p < end; ++p) {
    const auto k = static_cast<std::size_t>(p - first);
    put(ps, p, fa, k < content.size() ? static_cast<std::uint8_t>(content[k]) : 0);
  }
  mark_modified(ps, fa);
  return refused;
}

}  // namespace pelko::select
