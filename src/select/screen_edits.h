// What copy and paste do to the presentation space: the text of a box, erasing a box's input
// positions, and the ways of placing text (over the screen, inserted, field by field, and
// broken into a box's width). Only unprotected positions change; every field that takes text
// gets its modified data tag; changed positions are marked for the painter.
//
// Text here is in PC characters (Windows-1252) with CR LF between lines, as the copy buffers hold
// it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/presentation_space.h"
#include "select/shapes.h"

namespace pelko::select {

// A character the clipboard had that no PC character shows (put there by the conversion from
// UTF-8); refused by every paste.
inline constexpr std::uint8_t kUnrepresentable = 0x7F;

// The text of the box, row by row, non-display fields and nulls as blanks. With `fields`, a tab
// stands for every attribute position inside the box (not in its first or last column).
std::string box_text(screen::PresentationSpace& ps, Box box, bool fields);

// Every input position of the box becomes a null (or a blank) in its field's colour; the fields
// touched get their modified data tags.
void erase_box(screen::PresentationSpace& ps, Box box, bool blanks);

std::vector<std::string_view> split_lines(std::string_view text);
std::string join_lines(const std::vector<std::string>& lines);

struct PasteOptions {
  bool prefix_input_with_spaces = false;  // PREFIXINPUTWITHSPACES
  bool move_cursor_to_end = false;        // MOVECURSORTOENDONPASTE
};

struct Placed {
  bool rest_left = false;  // the text was not used up
  std::string rest;        // the lines not placed
  bool refused = false;    // some character could not go to the host
  bool wrote = false;
};

// Overlay: from the cursor, one text line per screen row, at most `max_lines` lines (0: all).
Placed paste_overlay(screen::Screen& screen, std::string_view text, int max_lines,
                     const PasteOptions& options);

// The room PasteInsert makes: n rows from the cursor, the width of the longest line. Answers
// whether some row loses characters at its right end.
struct InsertRoom {
  int lines = 0;
  int width = 0;
};
InsertRoom measure(std::string_view text);
bool insert_loses_data(screen::PresentationSpace& ps, InsertRoom room);
void make_insert_room(screen::PresentationSpace& ps, InsertRoom room);

// Field by field from the cursor's field (or the next input field after a protected one).
Placed paste_fields(screen::Screen& screen, std::string_view text, const PasteOptions& options);

// Lines of at most `width` characters: a line that does not fit breaks after its last blank or
// comma within the width, a longer word is cut. With `flow` the text is one paragraph first.
std::vector<std::string> break_lines(std::string_view text, int width, bool flow);

// PasteJCL's replacement of a part of a field (first..last) by `line`: the rest of the field
// moves to make room, nulls fill its end. True when some character could not go to the host.
bool replace_part(screen::Screen& screen, int first, int last, std::string_view line);

// Whether the host can be sent this PC character.
bool host_can_take(const screen::Screen& screen, std::uint8_t c);

}  // namespace pelko::select
