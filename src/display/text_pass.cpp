/*
 * Turns a display snapshot into text runs and the draw calls for them. build_text_pass walks the
 * cells in reading order, carrying the current field's colour, highlight and visibility from one
 * attribute position to the next, and collects neighbouring cells of equal look into a run. Each
 * finished run goes through CallBuilder, which picks palette colours and a font and may split the
 * run into two calls to deal with italic overhang. Runs must reach the builder left to right, with
 * start_row before each row, because it remembers whether the last run was italic.
 */
#include "display/text_pass.h"

#include <algorithm>

#include "display/palette.h"

namespace pelko::display {

namespace {

namespace attr = screen::attr;
namespace hl = screen::highlight;

// What an attribute position hands on to the cells after it. The zero default stands for no field:
// visible text, with the colour left to the screen default.
struct FieldState {
  std::uint8_t colour = 0;
  std::uint8_t highlight = 0;
  bool non_display = false;
};

FieldState field_state_of(const DisplaySnapshot& s, int attribute_position) {
  const std::uint8_t a = s.at(s.field_attribute, attribute_position);
  return {s.at(s.colour, attribute_position), s.at(s.highlight, attribute_position),
          attr::is_non_display(a)};
}

// The field in force at the top of the screen: the last field of the screen wraps round to it.
FieldState initial_field_state(const DisplaySnapshot& s) {
  const int n = s.size();
  // An attribute at position 0 sets the state itself as soon as the walk starts, so the search
  // back is skipped.
  if (n == 0 || s.at(s.field_attribute, 0) != 0) return {};
  for (int a = n - 1; a > 0; --a) {
    if (s.at(s.field_attribute, a) != 0) return field_state_of(s, a);
  }
  return {};
}

FontKind font_for(const TextRun& run) {
  const bool graphic = run.charset == screen::kGraphicEscapeSet;
  const bool underlined = (run.highlight & hl::kUnderscore) != 0;
  if (graphic) return underlined ? FontKind::GraphicUnderlined : FontKind::Graphic;
  return underlined ? FontKind::Underlined : FontKind::Normal;
}

class CallBuilder {
 public:
  CallBuilder(const TextOptions& options, CellSize cell, std::vector<TextCall>& out)
      : options_(options), cell_(cell), out_(out) {}

  // Without this reset an italic run at the end of one row would turn a leading blank of the next
  // row into an italic one.
  void start_row() { previous_italic_ = false; }

  void add(const TextRun& run) {
    std::uint8_t colour = run.colour;
    const bool found = (run.highlight & kFindMark) != 0;
    if (found) colour = 7;
    std::uint8_t text = foreground_index(colour);
    std::uint8_t background = background_index(colour);
    // There is one swap even when both conditions hold, so a find mark on reversed text still
    // shows as 0 on 7.
    if (found || (run.highlight & hl::kReverse) != 0) std::swap(text, background);

    FontKind font = font_for(run);
    const bool italic = (run.highlight & hl::kBlink) != 0 &&
                        options_.blinking_text == BlinkingText::Italic &&
                        run.charset != screen::kGraphicEscapeSet;
    int column = run.column;
    // A copy, because the caller stores the run unchanged after this call, while the text drawn
    // may lose its first blank.
    std::string chars = run.text;
    if (italic) {
      // The italic face leans out of its cell; a blank in the upright face first clears what a
      // previous paint left there.
      emit(run.row, column, FontKind::Normal, text, background, " ");
      // Overrides what font_for chose, so a run that is both blinking and underscored is drawn in
      // plain italics.
      font = FontKind::Italic;
    } else if (previous_italic_ && !chars.empty() && chars.front() == ' ') {
      // The italic run before this one leaned into this cell: an italic blank covers it.
      emit(run.row, column, FontKind::Italic, text, background, " ");
      chars.erase(0, 1);
      ++column;
    }
    // A run of a single blank may have been used up by the italic blank, leaving nothing to draw.
    if (!chars.empty()) emit(run.row, column, font, text, background, std::move(chars));
    previous_italic_ = italic;
  }

 private:
  void emit(int row, int column, FontKind font, std::uint8_t text, std::uint8_t background,
            std::string chars) {
    Point origin = cell_origin(row, column, cell_);
    // Only the pixel origin moves; row and column keep naming the cell.
    if (options_.ruler_fix_shift) ++origin.x;
    out_.push_back({row, column, origin, font, text, background, std::move(chars)});
  }

  const TextOptions& options_;
  CellSize cell_;
  std::vector<TextCall>& out_;
  bool previous_italic_ = false;
};

}  // namespace

std::uint8_t to_upper_1252(std::uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 0x20);
  // Latin letters with accents; 0xF7 is the division sign and 0xDF (sharp s) has no capital.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<std::uint8_t>(c - 0x20);
  // These capitals do not lie 0x20 lower: 0x9A would become 0x7A, a z, and 0xFF would become 0xDF,
  // the sharp s.
  switch (c) {
    case 0x9A:
      return 0x8A;  // s caron
    case 0x9C:
      return 0x8C;  // oe
    case 0x9E:
      return 0x8E;  // z caron
    case 0xFF:
      return 0x9F;  // y diaeresis
    default:
      return c;
  }
}

TextPass build_text_pass(const DisplaySnapshot& s, const TextOptions& options, CellSize cell,
                         int frame_tick, RowRange rows) {
  TextPass pass;
  const int columns = s.columns();
  const int last_row = std::min(rows.end, s.rows());
  if (last_row <= rows.first) return pass;
  CallBuilder calls(options, cell, pass.calls);
  FieldState field = initial_field_state(s);

  // Starts at 0 even for a later range: with rows {2, 3}, rows 0 and 1 yield no runs but still
  // update the field.
  for (int row = 0; row < last_row; ++row) {
    const bool wanted = row >= rows.first;
    calls.start_row();
    TextRun run;
    bool open = false;
    const auto close = [&] {
      if (open) {
        // The builder must read the run before the move empties it, and the reset gives the next
        // run an empty text.
        calls.add(run);
        pass.runs.push_back(std::move(run));
        run = {};
      }
      open = false;
    };
    for (int column = 0; column < columns; ++column) {
      const int a = row * columns + column;
      const bool is_attribute = s.at(s.field_attribute, a) != 0;
      std::uint8_t hilite = 0;
      if (is_attribute) {
        field = field_state_of(s, a);
      } else {
        hilite = s.at(s.highlight, a);
        // A cell's own highlight replaces the field's as a whole, not bit by bit: an underscored
        // cell in a blinking field does not blink.
        if (hilite == 0) hilite = field.highlight;
      }
      const bool blinks = !is_attribute && (hilite & hl::kBlink) != 0 &&
                          options.blinking_text == BlinkingText::Blink;
      // Rows outside the range still count: the frame timer must know about all of them.
      if (blinks) pass.has_blinking_text = true;
      if (!wanted) continue;

      std::uint8_t colour = s.at(s.colour, a);
      // The cell's own colour comes first, then the field's, then the screen default; 0 means not
      // set.
      if (colour == 0) colour = field.colour;
      if (colour == 0) colour = s.default_colour();
      const std::uint8_t charset = s.at(s.charset, a);

      std::uint8_t ch = s.at(s.character, a);
      // Attribute positions are tested first, so even a non-display field can show its dot.
      if (is_attribute) {
        ch = options.show_attribute_positions ? '.' : ' ';
      } else if (field.non_display || ch < 0x20) {
        ch = ' ';
      }
      // Only the character changes, not the colour or highlight, so the run boundaries are the
      // same on each tick.
      if (blinks && frame_tick == 0) ch = ' ';
      // Graphic cells hold host codes, to which the Windows-1252 letter ranges do not apply.
      if (options.all_upper_case && charset != screen::kGraphicEscapeSet) ch = to_upper_1252(ch);

      if (open && (run.colour != colour || run.highlight != hilite || run.charset != charset)) {
        close();
      }
      if (!open) {
        run.row = row;
        run.column = column;
        run.colour = colour;
        run.highlight = hilite;
        run.charset = charset;
        open = true;
      }
      run.text.push_back(static_cast<char>(ch));
    }
    // Runs end with the row; for an unwanted row none is open and this does nothing.
    close();
  }
  return pass;
}

}  // namespace pelko::display
