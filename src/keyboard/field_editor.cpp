#include "keyboard/field_editor.h"

#include "keyboard/key_functions.h"
#include "screen/fields.h"

namespace pelko::keyboard {

using screen::MarkResult;
using screen::Status;

namespace {

// Nulls, blanks and the control glyphs separate words.
constexpr bool is_word_character(std::uint8_t c) { return c > 0x20; }
// Narrower than "not a word character": a control glyph such as 0x1E separates words, yet it is
// content that insert mode may not push out of the field.
constexpr bool is_blank_or_null(std::uint8_t c) { return c == 0x00 || c == 0x20; }

// Folds only a to z; accented letters of the code page pass through unchanged.
constexpr std::uint8_t upper(std::uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

// No range check: a negative address would turn into a huge index, so callers pass only addresses
// inside the screen.
std::size_t at(int address) { return static_cast<std::size_t>(address); }

}  // namespace

ScreenFieldEditor::ScreenFieldEditor(screen::Screen& screen, SelectionHooks& selection,
                                     EventMacros& macros, const TypingContext& typing)
    : screen_(screen), ps_(screen.ps), selection_(selection), macros_(&macros), typing_(typing) {}

void ScreenFieldEditor::edit(Edit function) {
  const screen::Geometry& g = ps_.geometry;
  if (!g.contains(ps_.cursor)) ps_.cursor = 0;
  const int cursor = ps_.cursor;
  switch (function) {
    case Edit::Backspace: backspace(); break;
    case Edit::Backtab: move_cursor(screen::previous_unprotected_field(ps_, cursor)); break;
    case Edit::Delete:
      // A refused Delete is silent: no status change and no click, unlike refused typing.
      if (screen::mark_field_modified(ps_, screen_.modes.sscp_lu) != MarkResult::Refused) {
        delete_character(cursor);
        repaint();
      }
      break;
    case Edit::DeleteWord: delete_word(); break;
    case Edit::Down: move_cursor(g.row_down(cursor)); break;
    // The fast moves are two single steps, each wrapping by itself: on 3 rows of 10, position 15
    // goes to 25 and then to 5.
    case Edit::FastDown: move_cursor(g.row_down(g.row_down(cursor))); break;
    case Edit::Dup: type(kDupCharacter, true); break;
    case Edit::EndOfField: end_of_field(); break;
    case Edit::EraseEOF: erase_eof(); break;
    case Edit::EraseInput:
      screen::erase_all_unprotected(screen_);
      repaint();
      home();
      break;
    case Edit::FieldMark: type(kFieldMarkCharacter, false); break;
    case Edit::Home: home(); break;
    case Edit::Left: move_cursor(g.previous(cursor)); break;
    case Edit::FastLeft: move_cursor(g.previous(g.previous(cursor))); break;
    case Edit::NewLine: new_line(); break;
    case Edit::Right: move_cursor(g.next(cursor)); break;
    case Edit::FastRight: move_cursor(g.next(g.next(cursor))); break;
    case Edit::Tab: move_cursor(screen::next_unprotected_field(ps_, cursor)); break;
    case Edit::Up: move_cursor(g.row_up(cursor)); break;
    case Edit::FastUp: move_cursor(g.row_up(g.row_up(cursor))); break;
    case Edit::WordLeft: word_left(); break;
    case Edit::WordRight: word_right(); break;
    case Edit::LastInputLine:
      // From the top row the upward search wraps to the bottom row first, which makes the lowest
      // input line the first one found.
      ps_.cursor = 0;
      previous_input_line();
      break;
    case Edit::PreviousInputLine: previous_input_line(); break;
    case Edit::LineInputField: line_input_field(); break;
    default: break;
  }
}

void ScreenFieldEditor::move_cursor(int address) {
  ps_.cursor = ps_.geometry.contains(address) ? address : 0;
  screen_.ui().redraw_cursor();
}

// Without a governing attribute, as on an unformatted screen, the position counts as unprotected.
bool ScreenFieldEditor::in_protected_field(int address) {
  const int fa = screen::find_field_attribute(ps_, address);
  return fa != screen::kNoField && screen::attr::is_protected(ps_.attribute_at(fa));
}

// Does not wrap, and the result is at least address + 1, so field_end(address) - 1 is a valid last
// position even for a one-character field.
int ScreenFieldEditor::field_end(int address) const {
  int p = address + 1;
  while (p < ps_.size() && !ps_.is_attribute(p)) ++p;
  return p;
}

void ScreenFieldEditor::keyclick() {
  if (options.keyclick_on_error) screen_.ui().play_sound(options.keyclick_sound);
}

void ScreenFieldEditor::operator_error(Status code) {
  keyclick();
  // A session that is not connected has no keyboard to lock; an error code would outlive the
  // connection and let Reset show an unlocked keyboard.
  if (screen_.status() != Status::NotConnected) screen_.set_status(code);
  screen_.ui().redraw_status();
}

void ScreenFieldEditor::type_character(std::uint8_t c) { type(c, false); }

// A result of 0 from pc_to_host means that no host byte exists, so the null itself has to be let
// through before the lookup.
bool ScreenFieldEditor::host_can_take(std::uint8_t c) const {
  return c == 0 || screen_.pc_to_host(c) != 0;
}

// True when the input may go ahead; false when it was refused for good.
bool ScreenFieldEditor::refuse_or_retry(bool& protect_tried) {
  keyclick();
  if (screen_.status() == Status::NotConnected) return false;
  if (!protect_tried && macros_->ready(EventMacro::Protect)) {
    protect_tried = true;
    macros_->play(EventMacro::Protect, {});
    // The macro may have moved the cursor into a field that takes the character.
    if (!ps_.geometry.contains(ps_.cursor)) ps_.cursor = 0;
    if (screen::mark_field_modified(ps_, screen_.modes.sscp_lu) != MarkResult::Refused) {
      return true;
    }
    return refuse_or_retry(protect_tried);
  }
  screen_.set_status(Status::Protected);
  screen_.ui().redraw_status();
  return false;
}

void ScreenFieldEditor::type(std::uint8_t c, bool dup) {
  // The numeric check below looks at the byte as typed; the folded one is what gets checked
  // against the code page and stored.
  const std::uint8_t typed = c;
  if (options.all_upper_case && options.all_upper_case_input) c = upper(c);
  selection_.take_down_selection();
  selection_.stop_selection_flash();
  if (!ps_.geometry.contains(ps_.cursor)) ps_.cursor = 0;

  // A character the code page cannot carry would reach the host as a null inside the field and
  // vanish there; the terminal refuses it as an invalid character instead. Moving the cursor
  // cannot help, so the protect.ext macro gets no chance.
  if (!host_can_take(c)) {
    operator_error(Status::Protected);
    return;
  }

  bool refused = false;
  if (options.numeric_field_lock && !typing_.shift_held() &&
      kNumericLockSet.find(static_cast<char>(typed)) == std::string_view::npos) {
    const int fa = screen::find_field_attribute(ps_, ps_.cursor);
    if (fa != screen::kNoField) {
      const std::uint8_t a = ps_.attribute_at(fa);
      // Only unprotected numeric fields are decided here; a protected one is left to
      // mark_field_modified. 'A' without Shift is refused, while 'A' with Shift or ',' passes.
      refused = (a & screen::attr::kNumeric) != 0 && !screen::attr::is_protected(a);
    }
  }
  // Skipped after a numeric refusal, so that the refused key does not set the field's modified
  // tag.
  if (!refused) {
    refused = screen::mark_field_modified(ps_, screen_.modes.sscp_lu) == MarkResult::Refused;
  }
  if (refused) {
    bool protect_tried = false;
    if (!refuse_or_retry(protect_tried)) return;
  }

  const bool insert = screen_.insert_mode;
  // Has to come before the spaces and the write: insert_room() returns false before shifting
  // anything, so an overflow leaves every character in place.
  if (insert && !insert_room()) {
    operator_error(Status::InsertOverflow);
    return;
  }
  prefix_with_spaces();

  // Read only now, because the protect macro may have moved the cursor.
  const int cursor = ps_.cursor;
  ps_.planes.character[at(cursor)] = c;
  ps_.planes.colour[at(cursor)] = 0;
  ps_.planes.highlight[at(cursor)] = 0;
  ps_.planes.charset[at(cursor)] = 0;
  ps_.changed[at(cursor)] = 1;

  const screen::Geometry& g = ps_.geometry;
  // Insert mode ends here without auto skip or end-of-field skip, so the cursor may come to rest
  // on the next attribute.
  if (insert) {
    if (!typing_.dead_key_pending()) ps_.cursor = g.next(cursor);
    repaint();
    screen_.ui().redraw_cursor();
    if (dup) move_cursor(screen::next_unprotected_field(ps_, ps_.cursor));
    return;
  }

  repaint();
  if (!typing_.dead_key_pending()) ps_.cursor = g.next(cursor);
  if (!dup) {
    const std::uint8_t a = ps_.attribute_at(ps_.cursor);
    // All bits of kSkip must be set; a field that is merely protected does not match. With
    // attributes at 4 (skip) and 7 (unprotected), typing at 3 ends at 8; with a merely protected 4
    // the cursor stays at 4.
    const bool skip_attribute =
        a != 0 && (a & screen::attr::kSkip) == screen::attr::kSkip;
    if ((options.enable_auto_skip && skip_attribute) ||
        (options.auto_skip_all_fields && a != 0)) {
      ps_.cursor = screen::next_unprotected_field(ps_, ps_.cursor);
    }
  }
  skip_at_end_of_field();
  screen_.ui().redraw_cursor();
  if (dup) move_cursor(screen::next_unprotected_field(ps_, ps_.cursor));
}

// Moves the rest of the field one position right, opening the cursor position for type() to
// overwrite. Only the last position decides: nulls further left do not count as room. With "ABCD"
// and a null at 1 to 5 and the cursor at 1, A to D move to 2 to 5.
bool ScreenFieldEditor::insert_room() {
  const int cursor = ps_.cursor;
  const int last = field_end(cursor) - 1;
  auto& ch = ps_.planes.character;
  if (!is_blank_or_null(ch[at(last)])) return false;
  // Runs from the end backwards so that each position is copied before it is overwritten.
  for (int p = last; p > cursor; --p) {
    ch[at(p)] = ch[at(p - 1)];
    ps_.planes.colour[at(p)] = ps_.planes.colour[at(p - 1)];
    ps_.planes.highlight[at(p)] = ps_.planes.highlight[at(p - 1)];
    ps_.planes.charset[at(p)] = ps_.planes.charset[at(p - 1)];
    ps_.changed[at(p)] = 1;
  }
  return true;
}

void ScreenFieldEditor::prefix_with_spaces() {
  if (!options.prefix_input_with_spaces) return;
  const screen::Geometry& g = ps_.geometry;
  const int cursor = ps_.cursor;
  if (g.to_row_column(cursor).column == 0) return;
  auto& ch = ps_.planes.character;
  // Stops at the first non-null and never fills column 0: with 20 columns and the cursor at 30,
  // positions 21 to 29 become blanks and 20 stays null.
  for (int p = cursor - 1; g.to_row_column(p).column > 0 && ch[at(p)] == 0; --p) {
    ch[at(p)] = 0x20;
    ps_.changed[at(p)] = 1;
  }
}

void ScreenFieldEditor::skip_at_end_of_field() {
  if (!options.skip_at_end_of_field || !ps_.is_attribute(ps_.cursor)) return;
  // Passes over a run of protected attributes to the first position behind it, which may itself be
  // protected. An unprotected attribute ends the run at once. The walk does not wrap, so a run
  // reaching the end of the screen leaves the cursor alone.
  for (int p = ps_.cursor; p < ps_.size(); ++p) {
    if (!ps_.is_attribute(p)) {
      ps_.cursor = p;
      return;
    }
    if (!screen::attr::is_protected(ps_.attribute_at(p))) {
      if (p + 1 < ps_.size()) ps_.cursor = p + 1;
      return;
    }
  }
}

// Closes the gap within the field and puts a null at its end. It neither checks protection, sets
// the modified tag nor repaints; callers do that, which lets delete_word() call it repeatedly and
// repaint once.
void ScreenFieldEditor::delete_character(int address) {
  const screen::Geometry& g = ps_.geometry;
  if (!g.contains(address) || ps_.is_attribute(address)) return;
  auto& planes = ps_.planes;
  const int last = field_end(address) - 1;
  for (int p = address; p < last; ++p) {
    planes.character[at(p)] = planes.character[at(p + 1)];
    planes.colour[at(p)] = planes.colour[at(p + 1)];
    planes.highlight[at(p)] = planes.highlight[at(p + 1)];
    planes.charset[at(p)] = planes.charset[at(p + 1)];
    ps_.changed[at(p)] = 1;
  }
  planes.character[at(last)] = 0;
  ps_.changed[at(last)] = 1;
}

// Mode 0 only moves, mode 1 deletes and closes the gap, mode 2 leaves a blank, and other values do
// nothing. With "ABCD" from 1 and the cursor at 3, mode 1 gives "ACD" and mode 2 gives "A CD".
void ScreenFieldEditor::backspace() {
  const int mode =
      screen_.insert_mode ? options.insert_cursor_backspace : options.normal_cursor_backspace;
  const int left = ps_.geometry.previous(ps_.cursor);
  if (mode == 0) {
    move_cursor(left);
    return;
  }
  if (mode != 1 && mode != 2) return;
  if (ps_.is_attribute(left) || in_protected_field(left)) {
    // The cursor went onto the attribute or into the protected field and comes straight back.
    operator_error(Status::Protected);
    return;
  }
  // The cursor moves first so that the field of the erased position is the one marked.
  ps_.cursor = left;
  if (mode == 1) {
    if (screen::mark_field_modified(ps_, screen_.modes.sscp_lu) != MarkResult::Refused) {
      delete_character(left);
    }
  } else {
    if (ps_.formatted) screen::mark_field_modified(ps_, screen_.modes.sscp_lu);
    ps_.planes.character[at(left)] = 0x20;
    ps_.changed[at(left)] = 1;
  }
  repaint();
  screen_.ui().redraw_cursor();
}

void ScreenFieldEditor::delete_word() {
  if (screen::mark_field_modified(ps_, screen_.modes.sscp_lu) == MarkResult::Refused) return;
  const screen::Geometry& g = ps_.geometry;
  const auto& ch = ps_.planes.character;
  int p = ps_.cursor;
  // Walks to the separator before the word. On a separator it does not move, so start is the
  // position after the cursor. The count stops the wrapping walk on a screen full of word
  // characters.
  for (int n = 0; n < g.size() && is_word_character(ch[at(p)]); ++n) p = g.previous(p);
  const int start = g.next(p);
  // The word never reaches past its field, so deleting at its start at most empties the field.
  if (ps_.is_attribute(start)) return;
  // start stays fixed because each deletion pulls the next character into it; the extra deletion
  // afterwards takes one separator.
  for (int n = 0; n < g.size() && is_word_character(ch[at(start)]); ++n) {
    delete_character(start);
  }
  delete_character(start);
  repaint();
}

void ScreenFieldEditor::erase_eof() {
  if (screen::mark_field_modified(ps_, screen_.modes.sscp_lu) == MarkResult::Refused) return;
  if (ps_.formatted && screen::attr::is_protected(ps_.current_field_attribute)) return;
  const int end = field_end(ps_.cursor);
  for (int p = ps_.cursor; p < end; ++p) {
    ps_.planes.character[at(p)] = 0;
    ps_.planes.colour[at(p)] = 0;
    ps_.planes.highlight[at(p)] = 0;
    ps_.planes.charset[at(p)] = 0;
    ps_.changed[at(p)] = 1;
  }
  repaint();
}

void ScreenFieldEditor::home() {
  // Searching from the last position wraps at once, giving the first input field from the top.
  move_cursor(screen::next_unprotected_field(ps_, ps_.size() - 1));
}

void ScreenFieldEditor::new_line() {
  const screen::Geometry& g = ps_.geometry;
  const int row_start = g.to_row_column(ps_.cursor).row * g.columns;
  int p = g.row_down(row_start);
  if (ps_.is_attribute(p)) p = screen::next_unprotected_field(ps_, p);
  // Example with 10 columns: from 4 the target is 10; if that lies in a protected field and the
  // next input field starts at 14, the cursor goes to 14.
  if (in_protected_field(p)) p = screen::next_unprotected_field(ps_, p);
  move_cursor(p);
}

bool ScreenFieldEditor::line_input_field() {
  const screen::Geometry& g = ps_.geometry;
  const int row = g.to_row_column(ps_.cursor).row;
  int p = row * g.columns;
  if (ps_.is_attribute(p) || in_protected_field(p)) p = screen::next_unprotected_field(ps_, p);
  // The search may have run on to another row; then the cursor stays untouched and the result is
  // false.
  if (g.to_row_column(p).row != row) return false;
  move_cursor(p);
  return true;
}

void ScreenFieldEditor::previous_input_line() {
  const screen::Geometry& g = ps_.geometry;
  if (!ps_.formatted) {
    move_cursor(g.row_up(g.to_row_column(ps_.cursor).row * g.columns));
    return;
  }
  const int before = ps_.cursor;
  line_input_field();
  // The row's own input field lay left of the cursor, and reaching it is the whole move. Otherwise
  // the climb starts, wrapping past the top.
  if (ps_.cursor < before) return;
  int r = g.to_row_column(ps_.cursor).row * g.columns;
  // As many steps as there are rows end on the starting row, so the search stops even without any
  // input field.
  for (int n = 0; n < g.rows; ++n) {
    r = g.row_up(r);
    if (!ps_.is_attribute(r) && !in_protected_field(r)) {
      move_cursor(r);
      return;
    }
    const int q = screen::next_unprotected_field(ps_, r);
    if (g.to_row_column(q).row == g.to_row_column(r).row) {
      move_cursor(q);
      return;
    }
  }
  screen_.ui().redraw_cursor();
}

void ScreenFieldEditor::end_of_field() {
  const screen::Geometry& g = ps_.geometry;
  const auto& ch = ps_.planes.character;
  if (!ps_.formatted) {
    int p = g.size() - 1;
    while (p > 0 && !is_word_character(ch[at(p)])) --p;
    move_cursor(is_word_character(ch[at(p)]) ? g.next(p) : 0);
    return;
  }
  if (in_protected_field(ps_.cursor)) ps_.cursor = screen::next_unprotected_field(ps_, ps_.cursor);
  const int fa = screen::find_field_attribute(ps_, ps_.cursor);
  // The ending attribute, wrapping: a field may run on at the top of the screen.
  int e = g.next(ps_.cursor);
  for (int n = 0; n < g.size() && !ps_.is_attribute(e); ++n) e = g.next(e);
  int p = g.previous(e);
  // Stopping at fa keeps an empty field from running into the one before; the cursor then lands on
  // its first position.
  for (int n = 0; n < g.size() && p != fa && !is_word_character(ch[at(p)]); ++n) {
    p = g.previous(p);
  }
  const int q = g.next(p);
  // A full field has no free position, so its last one is used: with attributes at 0 and 5, "AB"
  // gives 3 and "ABCD" gives 4.
  move_cursor(ps_.is_attribute(q) ? g.previous(q) : q);
}

// Skips separators, then the word, and steps back onto its first character. Both walks wrap, and
// meeting the cursor again leaves it where it is.
void ScreenFieldEditor::word_left() {
  const screen::Geometry& g = ps_.geometry;
  const auto& ch = ps_.planes.character;
  const int cursor = ps_.cursor;
  int p = g.previous(cursor);
  while (p != cursor && !is_word_character(ch[at(p)])) p = g.previous(p);
  while (p != cursor && is_word_character(ch[at(p)])) p = g.previous(p);
  if (p == cursor) return;
  move_cursor(g.next(p));
}

void ScreenFieldEditor::word_right() {
  const screen::Geometry& g = ps_.geometry;
  const auto& ch = ps_.planes.character;
  const int cursor = ps_.cursor;
  int p = cursor;
  // Leaves the current word first, so the search below finds the next one, wrapping from the last
  // word to the first.
  if (is_word_character(ch[at(p)])) {
    do {
      p = g.next(p);
    } while (p != cursor && is_word_character(ch[at(p)]));
  }
  while (is_word_character(ch[at(p)]) == false) {
    p = g.next(p);
    if (p == cursor) return;
  }
  move_cursor(p);
}

}  // namespace pelko::keyboard
