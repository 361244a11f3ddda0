/*
 * Turns plain session values into the fixed-length status text, and into pixel rectangles for the
 * parts that changed. A redraw lays the symbols, status word, template, indicators and position
 * onto a blank line in that order, so a later write covers an earlier one. It then compares the
 * result with the remembered text and converts each differing run of columns into a rectangle. The
 * remembered text is the one state kept between redraws. The layout function and the redraw both
 * put column 0 half a cell right of the terminal edge and must stay in step.
 */
#include "display/status_line.h"

#include <algorithm>
#include <cstdio>

namespace pelko::display {

namespace {

// Indexed by the numeric value of screen::Status, so the entries must keep the order of that
// enumeration.
constexpr std::array<std::string_view, 16> kStatusTexts = {
    "Disconnect",    "Start",       "Session",  "Connecting", "Connected", " ",
    "\x85 \x83\x84", "\x85 SYSTEM", "\x86\x87", "\x88\x89",   "$ Ready",   "$ Data ",
    "$ Message",     "$ Done",      "Rejected", "Ispf Exit",
};

constexpr std::size_t kStatusTextMax = 20;

// Characters aimed outside the text are dropped one by one, so callers may compute columns from a
// narrow screen without checking them. The string is borrowed and must already be
// kStatusTextLength long, because nothing here extends it.
class Line {
 public:
  explicit Line(std::string& s) : s_(s) {}
  void put(int column, char c) {
    if (column >= 0 && column < kStatusTextLength) s_[static_cast<std::size_t>(column)] = c;
  }
  void put(int column, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) put(column + static_cast<int>(i), text[i]);
  }

 private:
  std::string& s_;
};

}  // namespace

std::string status_code_text(const StatusInputs& in) {
  char buffer[32];
  switch (in.status) {
    case screen::Status::Connecting:
      // The first steps of the countdown pass without a number: most connections are made by
      // then, and a number that flickers past says nothing.
      if (in.connect_countdown < in.connect_timeout - 2) {
        std::snprintf(buffer, sizeof buffer, "Connect %d", in.connect_countdown);
        return buffer;
      }
      // Falls through to the fixed word: with a timeout of 20, the counts 20, 19 and 18 show
      // "Connecting" and 17 is the first number shown.
      break;
    case screen::Status::NotConnected:
      if (in.reconnect_wait) {
        std::snprintf(buffer, sizeof buffer, "Retry %d", *in.reconnect_wait);
        return buffer;
      }
      break;
    case screen::Status::TrData:
      if (in.transfer_bytes) {
        std::snprintf(buffer, sizeof buffer, "$ %ld", *in.transfer_bytes);
        return buffer;
      }
      break;
    default:
      break;
  }
  // A value beyond the table gives an empty string; a negative one becomes huge in the cast and
  // ends the same way.
  const auto i = static_cast<std::size_t>(in.status);
  return i < kStatusTexts.size() ? std::string(kStatusTexts[i]) : std::string();
}

std::string build_status_text(const StatusInputs& in, TemplateExpander& expander) {
  std::string text(kStatusTextLength, ' ');
  Line line(text);
  const int n = std::clamp(in.columns, 0, kStatusTextLength);

  line.put(0, in.screen_capture ? 'C' : glyph::kReady);
  line.put(1, screen::is_connected(in.status) ? glyph::kConnected : ' ');
  line.put(2, glyph::kSystem);

  std::string code = status_code_text(in);
  if (code.size() > kStatusTextMax) code.resize(kStatusTextMax);
  line.put(5, code);

  // The template field runs from column 16 to n - 14, and the macro indicator later overwrites
  // that last cell. On 80 columns it has 51 cells, so "TSO" starts at 16 + 24 = 40. At 29 columns
  // or fewer the expander is not called.
  const int field = n - 29;
  if (field > 0) {
    std::string t = expander.expand(in.status_template);
    if (t.size() > static_cast<std::size_t>(field)) t.resize(static_cast<std::size_t>(field));
    line.put(16 + (field - static_cast<int>(t.size())) / 2, t);
  }

  // The indicators sit at fixed distances from the right end of the screen, so that they stay
  // in place whatever the template and the status word hold.
  if (n >= 14) {
    if (in.insert_mode) line.put(n - 9, '^');
    line.put(n - 10, in.caps_lock ? 'A' : 'a');
    line.put(n - 11, in.num_lock ? 'N' : ' ');
    static constexpr char kShift[] = {' ', glyph::kShift1, glyph::kShift2, glyph::kShift3};
    line.put(n - 12, in.shift_state >= 1 && in.shift_state <= 3 ? kShift[in.shift_state] : ' ');
    if (in.copy_buffer && *in.copy_buffer >= 0 && *in.copy_buffer <= 9) {
      line.put(n - 13, static_cast<char>('0' + *in.copy_buffer));
    }
    line.put(n - 14, in.macro_indicator);
  }

  if (in.show_position) {
    const std::string_view pos = std::string_view(in.position_text).substr(0, 19);
    // Ends at n - 2, leaving the last column blank: on 80 columns "24,80" fills 74 to 78.
    line.put(n - 1 - static_cast<int>(pos.size()), pos);
  }
  return text;
}

std::vector<ColumnRun> changed_columns(std::string_view before, std::string_view after) {
  std::vector<ColumnRun> runs;
  const std::size_t n = std::max(before.size(), after.size());
  const auto at = [](std::string_view s, std::size_t i) { return i < s.size() ? s[i] : ' '; };
  std::size_t i = 0;
  while (i < n) {
    if (at(before, i) == at(after, i)) {
      ++i;
      continue;
    }
    const std::size_t first = i;
    while (i < n && at(before, i) != at(after, i)) ++i;
    runs.push_back({static_cast<int>(first), static_cast<int>(i)});
  }
  return runs;
}

StatusLayout status_layout(int window_width, int window_height, CellSize cell, int terminal_left,
                           int columns, std::string_view font_face) {
  StatusLayout l;
  const int top = status_text_top(window_height - cell.height);
  l.text_origin = {cell.width / 2 + terminal_left, top};
  // Five pixels in from the window's sides, but never over the first or the last character.
  const int text_end = l.text_origin.x + std::max(0, columns - 1) * cell.width;
  const int left = std::clamp(l.text_origin.x - 1, 0, 5);
  // The lower bound cannot exceed the upper one, as std::clamp requires. With a 660-pixel window,
  // 8-pixel cells and text from 14, 80 columns end at 646 and the frame's right side lands on 655.
  const int right = std::clamp(text_end + 1, window_width - 5, std::max(window_width, 0));
  l.frame = {left, top - 1, right, top + cell.height + 1};
  l.inner = {left + 1, top, right - 1, top + cell.height};
  l.own_font = !font_face.starts_with("Pelko ");
  return l;
}

std::vector<Rect> StatusLine::redraw(const StatusInputs& in, TemplateExpander& expander,
                                     CellSize cell, int terminal_left, int text_top) {
  std::string next = build_status_text(in, expander);
  std::vector<Rect> out;
  const int x0 = terminal_left + cell.width / 2;
  for (const ColumnRun r : changed_columns(text_, next)) {
    out.push_back({x0 + r.first * cell.width, text_top, x0 + r.end * cell.width,
                   text_top + cell.height});
  }
  text_ = std::move(next);
  return out;
}

}  // namespace pelko::display
