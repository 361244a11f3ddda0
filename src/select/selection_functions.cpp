/*
 * Carries out the copy, paste, select, find and mouse functions on one selection box held in box_
 * and shown_. run() sends a function to its handler: copies go from box_text() into a row of
 * buffers and the clipboard, while most pastes fetch text through paste_source(), choose a way in
 * place() and end in finish_paste(). Text is in PC characters inside and UTF-8 on the clipboard,
 * so it is converted on the way in and out. The mouse handlers shape the same box, and a drag
 * sends copy and paste keys through the dispatcher. While dragging_ is set, those keys use work_
 * and leave the buffers, the clipboard and the paste series alone.
 */
#include "select/selection_functions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "screen/fields.h"
#include "screen/screen_text.h"

namespace pelko::select {

using keyboard::Edit;
using keyboard::KeyWord;

namespace {

// Cut belongs here because copy() takes the text first and erases the box afterwards.
bool is_copy(Edit f) {
  return f == Edit::Copy || f == Edit::Cut || f == Edit::CopyFields || f == Edit::CopyAppend ||
         f == Edit::CopyAppendNoCR;
}

bool is_paste(Edit f) {
  switch (f) {
    case Edit::Paste:
    case Edit::PasteOverlay:
    case Edit::PasteInsert:
    case Edit::PasteField:
    case Edit::PasteRepeat:
    case Edit::PasteContinue:
    case Edit::PasteWindow:
    case Edit::PasteFlow:
    case Edit::PasteJCL:
    case Edit::PasteByTyping:
      return true;
    default:
      return false;
  }
}

// The functions that act at the cell under the mouse pointer when a mouse key runs them.
bool acts_at_mouse(Edit f) {
  // PasteJCL is also a paste; run() first moves the cursor to the mouse and then goes on to paste
  // at that place.
  switch (f) {
    case Edit::SelectField:
    case Edit::SelectLine:
    case Edit::SelectWord:
    case Edit::SelectJCL:
    case Edit::SelectText:
    case Edit::PasteJCL:
    case Edit::SelectLocation1:
    case Edit::SelectLocation2:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Line ends and tabs bypass the character table, so the layout of the text survives the
// conversion.
std::string utf8_from_pc(std::string_view pc) {
  std::string out;
  out.reserve(pc.size());
  for (const char c : pc) {
    if (c == '\r' || c == '\n' || c == '\t') {
      out += c;
    } else {
      out += screen::pc_char_to_utf8(static_cast<std::uint8_t>(c));
    }
  }
  return out;
}

// Gives one byte per character. A character without a PC equivalent becomes kUnrepresentable
// instead of vanishing, so that the paste can report it as refused: "a", a Chinese character and
// "b" become three bytes with 0x7F in the middle.
std::string pc_from_utf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    const auto c = screen::next_utf8_code_point(utf8, at);
    if (!c) {
      ++at;  // a damaged sequence stands for one character that cannot be shown
      out += static_cast<char>(kUnrepresentable);
      continue;
    }
    if (*c == U'\r' || *c == U'\n' || *c == U'\t') {
      out += static_cast<char>(*c);
    } else if (const auto pc = screen::pc_char_of(*c)) {
      out += static_cast<char>(*pc);
    } else if (*c >= 0x20) {
      out += static_cast<char>(kUnrepresentable);
    }
    // Other control characters carry nothing to paste.
  }
  return out;
}

// The find options are kept by address: the caller's byte must outlive this object, and find()
// writes the user's choice back into it.
SelectionFunctions::SelectionFunctions(screen::Screen& screen, keyboard::KeyDispatcher& keys,
                                       std::uint8_t& find_options)
    : screen_(screen), keys_(keys), find_options_(&find_options) {}

SelectionFunctions::~SelectionFunctions() = default;

// Null selects the object's own clipboard and window, so the methods here use both pointers
// without testing them.
void SelectionFunctions::attach(platform::Clipboard* clipboard, SelectionWindow* window) {
  clipboard_ = clipboard != nullptr ? clipboard : &own_clipboard_;
  window_ = window != nullptr ? window : &no_window_;
}

// No digit is given outside a paste series (0) or for its first paste (1); it starts with the
// second buffer.
std::optional<int> SelectionFunctions::copy_buffer_digit() const {
  if (paste_count_ < 2) return std::nullopt;
  return paste_count_;
}

// --- the box

void SelectionFunctions::show(Box b) {
  // A box drawn with the mouse keeps the cursor of its press.
  if (!shown_ && !selecting_) cursor_before_ = screen_.ps.cursor;
  // The box is cut to the screen, and both box_ and shown_ are set before the window is told, so
  // that it finds the new state if it asks.
  box_ = clamped(b, screen_.ps.geometry);
  shown_ = true;
  window_->selection_changed();
  screen_.ui().redraw_status();
}

// Answers whether a box was shown. box_ itself keeps its value, which a later PasteContinue into a
// window relies on.
bool SelectionFunctions::take_down(bool restore_cursor) {
  // A press that has not shown its box yet keeps the cursor it will restore.
  if (!shown_) return false;
  const std::optional<int> before = cursor_before_;
  cursor_before_.reset();
  shown_ = false;
  // The screen size may have changed since the selection began, so a remembered cursor that no
  // longer fits is dropped.
  if (restore_cursor && before && screen_.ps.geometry.contains(*before)) {
    screen_.ps.cursor = *before;
    screen_.ui().redraw_cursor();
  }
  window_->selection_changed();
  screen_.ui().redraw_status();
  return true;
}

// Ends a press that is still selecting and gives the mouse back; a box already shown stays up.
void SelectionFunctions::end_captured_selection_drag() {
  // The mouse's own keys (the left click that follows the press) leave the press going.
  if (!selecting_ || dragging_ || mouse_key_) return;
  selecting_ = false;
  window_->capture_mouse(false);
}

void SelectionFunctions::move_cursor_to_mouse() {
  const auto cell = window_->mouse_cell();
  if (!cell) return;
  screen_.ps.cursor = screen_.ps.geometry.from_row_column(*cell);
}

// Only a function run by a mouse key moves the cursor, and a position supplied by a macro takes
// precedence over the pointer.
void SelectionFunctions::cursor_to_mouse_for_key() {
  if (mouse_key_ && !position_from_macro()) move_cursor_to_mouse();
}

// What host code 0x5B looks like on this screen, for select_jcl() to look for. It differs between
// code pages; without translation the byte stands for itself, which is '['.
std::uint8_t SelectionFunctions::dollar() const {
  if (screen_.modes.no_translation) return '[';
  return screen_.code_page.host_to_pc[0x5B];
}

// --- dispatching

void SelectionFunctions::run(Edit function, bool had_selection) {
  // This must come first, since the functions below read the cursor as their starting point.
  if (acts_at_mouse(function)) cursor_to_mouse_for_key();
  if (is_copy(function)) {
    if (had_selection) copy(function);
    return;
  }
  if (is_paste(function)) {
    paste(function, had_selection);
    return;
  }
  switch (function) {
    case Edit::Delete:
      erase_box(screen_.ps, box_, options.cut_blanks);
      take_down(false);
      repaint();
      return;
    case Edit::SelectAll:
    case Edit::SelectField:
    case Edit::SelectLine:
    case Edit::SelectWord:
    case Edit::SelectText:
    case Edit::SelectJCL:
    case Edit::SelectLocation1:
    case Edit::SelectLocation2:
      shape(function);
      return;
    case Edit::SelectUp:
    case Edit::SelectDown:
    case Edit::SelectLeft:
    case Edit::SelectRight:
      extend(function);
      return;
    case Edit::ClearCopyBuffers:
      clear_copy_buffers();
      return;
    case Edit::EditMenu:
      edit_menu();
      return;
    case Edit::Find:
    case Edit::FindRepeat:
    case Edit::FindClear:
      find(function);
      return;
    default:
      return;
  }
}

// --- shapes

void SelectionFunctions::shape(Edit function) {
  screen::PresentationSpace& ps = screen_.ps;
  const screen::Geometry& g = ps.geometry;
  // The address must lie on the screen before the shapes calculate with it.
  if (!g.contains(ps.cursor)) ps.cursor = 0;
  const int cursor = ps.cursor;
  switch (function) {
    case Edit::SelectAll: show(select_all(g)); break;
    case Edit::SelectLine: show(select_line(g, cursor)); break;
    case Edit::SelectWord: show(select_word(ps, cursor)); break;
    case Edit::SelectField: show(select_field(ps, cursor)); break;
    case Edit::SelectText: show(select_text(ps, cursor)); break;
    case Edit::SelectJCL: show(select_jcl(ps, cursor, dollar()).box); break;
    case Edit::SelectLocation1:
      // The first location only sets a corner and shows nothing. The second makes the box from
      // that corner to the cursor, in whatever order the two lie.
      anchor_ = ps.cursor_row_column();
      break;
    case Edit::SelectLocation2: {
      const screen::RowColumn rc = ps.cursor_row_column();
      show({anchor_.column, anchor_.row, rc.column, rc.row});
      break;
    }
    default: break;
  }
}

void SelectionFunctions::extend(Edit function) {
  screen::PresentationSpace& ps = screen_.ps;
  const screen::Geometry& g = ps.geometry;
  if (!g.contains(ps.cursor)) ps.cursor = 0;
  // Without a box the first key only selects the cell under the cursor; the next ones change its
  // size.
  if (!shown_) {
    const screen::RowColumn rc = ps.cursor_row_column();
    anchor_ = rc;
    show({rc.column, rc.row, rc.column, rc.row});
    return;
  }
  const Box b = ordered(box_);
  screen::RowColumn moving{b.bottom, b.right};
  // The fixed corner is the other one of the box.
  const screen::RowColumn fixed{b.top, b.left};
  switch (function) {
    case Edit::SelectUp: moving.row = std::max(0, moving.row - 1); break;
    case Edit::SelectDown: moving.row = std::min(g.rows - 1, moving.row + 1); break;
    case Edit::SelectLeft: moving.column = std::max(0, moving.column - 1); break;
    case Edit::SelectRight: moving.column = std::min(g.columns - 1, moving.column + 1); break;
    default: break;
  }
  ps.cursor = g.from_row_column(moving);
  screen_.ui().redraw_cursor();
  show({fixed.column, fixed.row, moving.column, moving.row});
}

// --- copy

std::string SelectionFunctions::clipboard_text() {
  const auto text = clipboard_->text();
  // A clipboard without text counts as empty, so an append then yields just the new box.
  return text ? pc_from_utf8(*text) : std::string();
}

// buffers_[0] holds the newest text and higher indexes hold older ones. Text over the limit is
// cut, with a message; a PC character is one byte, so the cut cannot split one.
void SelectionFunctions::copy(Edit function) {
  const std::size_t limit = options.buffer_limit;
  const auto count = static_cast<std::size_t>(std::clamp(options.copy_buffers, 1, 9));
  // The option may have changed since the last copy. Fewer buffers drop the oldest texts, more
  // buffers add empty ones at the end.
  if (buffers_.size() != count) buffers_.resize(count);

  const bool append = function == Edit::CopyAppend || function == Edit::CopyAppendNoCR;
  // An append directly after CopyFields also puts tabs for the attributes, so both pieces have the
  // same form.
  const bool fields =
      function == Edit::CopyFields || (append && last_copy_ == Edit::CopyFields);
  std::string text;
  if (append) {
    // The append extends what is on the clipboard, not buffers_[0], so text from another program
    // can be extended too.
    text = clipboard_text();
    if (text.size() > limit) text.resize(limit);
    // box_text() ends without a line end, so one is added here unless the text already has it.
    // Appending "cd" to "ab" gives "ab\r\ncd", or "abcd" with CopyAppendNoCR.
    if (function == Edit::CopyAppend && !text.empty() && text.back() != '\n') text += "\r\n";
  }
  text += box_text(screen_.ps, box_, fields);
  if (text.size() > limit) {
    text.resize(limit);
    char message[160];
    std::snprintf(message, sizeof message,
                  "Copy Buffer is full (%zu bytes max)\nThe last CopyAppend has been truncated",
                  limit);
    screen_.ui().message_box(message, kCopyFullCaption, platform::MessageIcon::Information,
                             platform::MessageButtons::Ok);
  }

  // A drag copies again at each step, so its text goes to work_; otherwise one drag would push out
  // the older buffers and replace the clipboard.
  if (dragging_) {
    work_ = std::move(text);
  } else {
    // Runs from the end so that no text is overwritten before it has moved: A, B, C become new, A,
    // B, and C is lost.
    for (std::size_t k = buffers_.size() - 1; k > 0; --k) buffers_[k] = std::move(buffers_[k - 1]);
    buffers_[0] = std::move(text);
    clipboard_->set_text(utf8_from_pc(buffers_[0]));
  }
  // The erasing waits until the text is stored. The cursor is left where it is.
  if (function == Edit::Cut) {
    erase_box(screen_.ps, box_, options.cut_blanks);
    take_down(false);
    repaint();
  }
  last_copy_ = function;
}

// The buffers are emptied but keep their number. Without paste_pointer_, PasteContinue does
// nothing and leaves the menu.
void SelectionFunctions::clear_copy_buffers() {
  for (std::string& b : buffers_) b.clear();
  work_.clear();
  clipboard_->clear();
  paste_pointer_.reset();
  screen_.ui().redraw_status();
}

// --- paste

void SelectionFunctions::reset_paste_state() {
  // The next paste starts a new series from the clipboard, and the next PasteJCL no longer undoes
  // the previous one.
  first_paste_ = true;
  if (paste_count_ != 0) screen_.ui().redraw_status();
  paste_count_ = 0;
  pre_jcl_.reset();
}

// Keeps a full copy of the planes, which is what allows a paste to be taken back. The generation
// recorded with it lets restore() notice that the host has written since.
void SelectionFunctions::save(std::unique_ptr<SavedScreen>& slot) {
  if (!slot) slot = std::make_unique<SavedScreen>();
  slot->planes = screen_.ps.planes;
  slot->cursor = screen_.ps.cursor;
  slot->geometry = screen_.ps.geometry;
  slot->generation = screen_.generation;
}

// Puts the saved screen back and keeps the slot, so one saved state can serve many times. If the
// host has written or the size has changed, the slot is dropped and the screen stays untouched.
bool SelectionFunctions::restore(std::unique_ptr<SavedScreen>& slot) {
  if (!slot) return false;
  if (slot->generation != screen_.generation || slot->geometry != screen_.ps.geometry) {
    slot.reset();
    return false;
  }
  screen_.ps.planes = slot->planes;
  screen_.ps.cursor = slot->cursor;
  // The planes were replaced as a whole, so what is counted from them has to be brought up to
  // date.
  screen_.ps.recount_fields();
  screen_.ui().invalidate_screen();
  screen_.ui().redraw_cursor();
  return true;
}

PasteOptions SelectionFunctions::paste_options() const {
  return {options.prefix_input_with_spaces, options.move_cursor_to_end};
}

// Chooses the text for the next paste of a series. Repeated pastes replace each other with ever
// older buffers: with three filled buffers the first uses the clipboard, the second buffers_[1],
// the third buffers_[2], and the fourth is at 3 % 3 + 1 = 1 again, the clipboard.
std::optional<std::string> SelectionFunctions::paste_source() {
  const auto count = std::clamp(options.copy_buffers, 1, 9);
  if (buffers_.size() != static_cast<std::size_t>(count)) {
    buffers_.resize(static_cast<std::size_t>(count));
  }
  // The host has written since the series began: its screen is the one to paste on, and the
  // series starts again.
  if (!first_paste_ && (!pre_paste_ || pre_paste_->generation != screen_.generation)) {
    first_paste_ = true;
  }
  if (first_paste_) {
    // Saved before anything is placed, because each later paste of the series goes back to this
    // state.
    save(pre_paste_);
    paste_count_ = 1;
    first_paste_ = false;
  } else {
    paste_count_ = paste_count_ % count + 1;
    // Takes the previous paste off the screen and puts the cursor back where the series began, so
    // the next text lands in the same place.
    restore(pre_paste_);
  }
  screen_.ui().redraw_status();

  std::string text;
  if (paste_count_ > 1 && !buffers_[static_cast<std::size_t>(paste_count_ - 1)].empty()) {
    text = buffers_[static_cast<std::size_t>(paste_count_ - 1)];
  } else if (paste_count_ > 1) {
    // An empty buffer ends the round early: the count goes back to 1 and the newest text is used.
    paste_count_ = 1;
    text = buffers_[0];
  } else {
    const auto on_clipboard = clipboard_->text();
    if (!on_clipboard) return std::nullopt;
    text = pc_from_utf8(*on_clipboard);
    if (text.size() > options.buffer_limit) {
      char message[120];
      std::snprintf(message, sizeof message,
                    "Warning: PasteContinue will be truncated to %zu characters",
                    options.buffer_limit);
      screen_.ui().message_box(message, kLargeClipboardCaption,
                               platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
      text.resize(options.buffer_limit);
    }
    // Overwrites the newest buffer instead of moving the others down, so text from another program
    // takes part in the series without pushing out an older copy.
    buffers_[0] = text;
  }
  if (text.empty()) return std::nullopt;
  return text;
}

// The order of the tests matters: a drag and PasteContinue leave before paste_source(), so neither
// advances the series nor takes back the previous paste.
void SelectionFunctions::paste(Edit function, bool had_selection) {
  const bool window_mode = function == Edit::PasteWindow || function == Edit::PasteFlow;
  if (had_selection && !window_mode) return;  // the key only took the selection down
  if (screen_.modes.line_mode) return;
  if (!screen_.ps.geometry.contains(screen_.ps.cursor)) screen_.ps.cursor = 0;

  if (dragging_) {
    // A drag-and-drop pastes the dragged text, outside any series.
    if (!work_.empty()) place(function, work_);
    return;
  }
  if (function == Edit::PasteContinue) {
    if (!paste_pointer_ || !last_paste_) return;
    // Copied because finish_paste() replaces or clears paste_pointer_ while the text passed down
    // is still referred to.
    const std::string rest = *paste_pointer_;
    if (*last_paste_ == Edit::PasteWindow || *last_paste_ == Edit::PasteFlow) {
      // The rest was already made into one paragraph if it came from PasteFlow, so it is only
      // broken to width here. The box is box_ as it stands.
      place_in_window(rest, false, true);
    } else {
      place(*last_paste_, rest);
    }
    return;
  }
  if (window_mode && !had_selection) {
    screen_.ui().message_box(kNeedWindowText, kNeedWindowCaption,
                             platform::MessageIcon::Information, platform::MessageButtons::Ok);
    return;
  }
  if (function == Edit::PasteJCL) {
    // A repeated PasteJCL replaces the previous one (unless the host has written since).
    restore(pre_jcl_);
  }
  const auto text = paste_source();
  if (!text) return;
  switch (function) {
    case Edit::PasteWindow:
    case Edit::PasteFlow:
      last_paste_ = function;
      place_in_window(*text, function == Edit::PasteFlow, true);
      break;
    case Edit::PasteJCL:
      paste_jcl(*text);
      break;
    case Edit::PasteByTyping:
      paste_by_typing(*text);
      break;
    default:
      place(function, *text);
      break;
  }
}

// Turns Paste into insert or overlay: paste_mode 1 inserts, 2 follows the keyboard's insert mode,
// and other values overlay.
void SelectionFunctions::place(Edit mode, const std::string& text) {
  if (mode == Edit::Paste || mode == Edit::PasteJCL) {
    const bool insert = options.paste_mode == 1 || (options.paste_mode == 2 && screen_.insert_mode);
    mode = insert ? Edit::PasteInsert : Edit::PasteOverlay;
  }
  screen::PresentationSpace& ps = screen_.ps;
  switch (mode) {
    case Edit::PasteInsert: {
      const InsertRoom room = measure(text);
      // Asked before any room is made, so a Cancel leaves the rows unmoved. A drag does not ask,
      // since it pastes again at each step of the mouse.
      if (!dragging_ && options.notify_insert_error && insert_loses_data(ps, room) &&
          screen_.ui().message_box(kInsertLossText, kInsertLossCaption,
                                   platform::MessageIcon::Exclamation,
                                   platform::MessageButtons::OkCancel) !=
              platform::MessageAnswer::Ok) {
        return;
      }
      make_insert_room(ps, room);
      if (!dragging_ && options.paste_by_typing) {
        // The moved characters must be painted before the typing starts, because this way does not
        // pass through finish_paste().
        repaint();
        paste_by_typing(text);
        return;
      }
      // Recorded as an insert, so a PasteContinue makes room for the remaining lines as well.
      finish_paste(paste_overlay(screen_, text, 0, paste_options()), Edit::PasteInsert);
      return;
    }
    case Edit::PasteField:
      finish_paste(paste_fields(screen_, text, paste_options()), Edit::PasteField);
      return;
    // Overlays the whole text at the cursor's column on each row down to the last. With two lines,
    // the second is written one row down and then overlaid by the first line of the next pass.
    case Edit::PasteRepeat: {
      const int cursor = ps.cursor;
      const screen::RowColumn origin = ps.cursor_row_column();
      Placed all;
      for (int row = origin.row; row < ps.geometry.rows; ++row) {
        ps.cursor = row * ps.geometry.columns + origin.column;
        const Placed placed = paste_overlay(screen_, text, 0, paste_options());
        all.refused = all.refused || placed.refused;
      }
      // The loop used the cursor as its place to write. Lines that ran off the bottom are not
      // kept, so nothing is left to continue.
      ps.cursor = cursor;
      finish_paste(all, Edit::PasteOverlay);
      return;
    }
    default:
      if (!dragging_ && options.paste_by_typing) {
        paste_by_typing(text);
        return;
      }
      finish_paste(paste_overlay(screen_, text, 0, paste_options()), Edit::PasteOverlay);
      return;
  }
}

// Breaks the text to the box's width, places as many lines as it has rows and keeps the others for
// PasteContinue. In a box of 10 columns and 2 rows, "alpha beta, gamma" places "alpha" and "beta,"
// and leaves "gamma".
void SelectionFunctions::place_in_window(const std::string& text, bool flow, bool erase) {
  screen::PresentationSpace& ps = screen_.ps;
  const Box b = clamped(box_, ps.geometry);
  if (erase) erase_box(ps, b, options.cut_blanks);
  std::vector<std::string> lines = break_lines(text, box_columns(b), flow);
  const auto rows = static_cast<std::size_t>(box_rows(b));
  std::vector<std::string> rest;
  // The surplus lines are moved out before the resize below would drop them.
  for (std::size_t k = rows; k < lines.size(); ++k) rest.push_back(std::move(lines[k]));
  if (lines.size() > rows) lines.resize(rows);
  ps.cursor = b.top * ps.geometry.columns + b.left;
  Placed placed = paste_overlay(screen_, join_lines(lines), static_cast<int>(rows), paste_options());
  // Replaces what paste_overlay() answered, since what counts here is the lines that did not fit
  // the box.
  placed.rest_left = !rest.empty();
  placed.rest = join_lines(rest);
  finish_paste(placed, flow ? Edit::PasteFlow : Edit::PasteWindow);
}

void SelectionFunctions::paste_jcl(const std::string& text) {
  screen::PresentationSpace& ps = screen_.ps;
  // Saved before the replacement, so that an immediately repeated PasteJCL can take it back in
  // paste().
  save(pre_jcl_);
  const JclChoice choice = select_jcl(ps, ps.cursor, dollar());
  // With no smaller part found at the cursor, this is an ordinary paste.
  if (choice.kind == JclChoice::Kind::Field) {
    place(Edit::Paste, text);
    return;
  }
  const auto lines = split_lines(text);
  // Only the first line replaces the part; it is a view into `text`, which outlives it. Replacing
  // OLD in DSN=OLD,DISP=SHR by NEWER moves the rest of the field and gives DSN=NEWER,DISP=SHR.
  const std::string_view line = lines.empty() ? std::string_view() : lines.front();
  Placed placed;
  placed.refused = replace_part(screen_, choice.start, choice.end, line);
  finish_paste(placed, Edit::PasteOverlay);
  paste_pointer_.reset();
}

// Sends the text as keys, so it is subject to whatever typing is. CR is skipped because LF alone
// gives the NewLine: "a\r\nb" is sent as a, NewLine, b. Other control characters become blanks.
void SelectionFunctions::paste_by_typing(const std::string& text) {
  for (const char ch : text) {
    const auto c = static_cast<std::uint8_t>(ch);
    if (c == '\r') continue;
    if (c == '\t') {
      keys_.dispatch(KeyWord::make(Edit::Tab, true), false);
    } else if (c == '\n') {
      keys_.dispatch(KeyWord::make(Edit::NewLine, true), false);
    } else {
      keys_.dispatch(KeyWord::make(keyboard::KeyKind::Char, c < 0x20 ? ' ' : c, true), false);
    }
  }
}

// Common end of the pastes that write directly to the screen. A drag leaves last_paste_ and
// paste_pointer_ alone, so a rest from an earlier paste can still be continued.
void SelectionFunctions::finish_paste(const Placed& placed, Edit mode) {
  if (!dragging_) {
    last_paste_ = mode;
    if (placed.rest_left) {
      paste_pointer_ = placed.rest;
    } else {
      paste_pointer_.reset();
    }
  }
  screen_.ps.recount_fields();
  repaint();
  screen_.ui().redraw_cursor();
  screen_.ui().redraw_status();
  // Comes last so that the status it sets is the one that stays.
  if (placed.refused) refused_input();
}

// A character the host cannot be sent stops the keyboard as a typed one does.
void SelectionFunctions::refused_input() {
  if (options.keyclick_on_error) screen_.ui().play_sound(options.keyclick_sound);
  // NotConnected must not be hidden behind the Protected status.
  if (screen_.status() == screen::Status::NotConnected) return;
  screen_.set_status(screen::Status::Protected);
  screen_.ui().redraw_status();
}

// --- find

void SelectionFunctions::find(Edit function) {
  screen::PresentationSpace& ps = screen_.ps;
  switch (function) {
    case Edit::Find: {
      const auto request = window_->find_box(history_, *find_options_);
      // Old marks go even when the box is left without a request, so marks from two searches never
      // mix.
      clear_marks(ps);
      active_find_ = 0;
      if (request) {
        *find_options_ = static_cast<std::uint8_t>(request->options & 0x07);
        const std::string text = pc_from_utf8(request->text);
        // The text enters the history even if no search was asked for, so a later FindRepeat can
        // use it.
        if (!text.empty()) history_.put_first(text);
        if (request->find && !text.empty()) {
          mark_matches(ps, history_.current(), *find_options_);
          active_find_ = *find_options_;
        }
      }
      break;
    }
    case Edit::FindRepeat:
      mark_matches(ps, history_.current(), *find_options_);
      break;
    case Edit::FindClear:
      clear_marks(ps);
      active_find_ = 0;
      break;
    default:
      return;
  }
  screen_.repaint_changed(screen::Screen::ChangeSource::Typing);
}

// --- the context menu

std::vector<EditMenuItem> SelectionFunctions::edit_menu_items() {
  // Cut, Copy and Delete need a box. Paste is the opposite: with a box shown, paste() would do
  // nothing.
  const bool selection = shown_;
  std::vector<EditMenuItem> items = {
      {"Undo", KeyWord::make(Edit::Undo, true), true},
      {},
      {"Cut", KeyWord::make(Edit::Cut, true), selection},
      {"Copy", KeyWord::make(Edit::Copy, true), selection},
      {"Paste", KeyWord::make(Edit::Paste, true), !selection},
      {"Delete", KeyWord::make(Edit::Delete, true), selection},
      {},
  };
  bool extra = false;
  if (selection) {
    const auto text = clipboard_->text();
    if (text && !text->empty()) {
      items.push_back({"Copy Append", KeyWord::make(Edit::CopyAppend, true), true});
      extra = true;
    }
  }
  if (paste_pointer_) {
    items.push_back({"Paste Continue", KeyWord::make(Edit::PasteContinue, true), true});
    extra = true;
  }
  if (extra) items.push_back({});
  items.push_back({"Select All", KeyWord::make(Edit::SelectAll, true), !selection});
  return items;
}

void SelectionFunctions::edit_menu() {
  const auto chosen = window_->edit_menu(edit_menu_items());
  // The choice goes through the dispatcher like a key instead of being run here directly.
  if (chosen) keys_.dispatch(*chosen, true);
}

// --- the mouse

bool SelectionFunctions::left_down(screen::RowColumn cell) {
  // Answers false only when the press picks up the shown box for a drag. Other presses answer
  // true, including those outside the screen or in line mode, which change nothing.
  if (screen_.modes.line_mode) return true;
  screen::PresentationSpace& ps = screen_.ps;
  const screen::Geometry& g = ps.geometry;
  if (cell.row < 0 || cell.row >= g.rows || cell.column < 0 || cell.column >= g.columns) {
    return true;
  }
  if (shown_) {
    ps.cursor = g.from_row_column(cell);
    screen_.ui().redraw_cursor();
    if (options.drag_and_drop && box_contains(box_, cell)) {
      const Box b = ordered(box_);
      drag_origin_ = b;
      // Remembers which cell of the box was grabbed, so that it does not jump under the pointer. A
      // box at row 3, column 10 grabbed at row 4, column 15 gives {1, 5}; with the mouse at row 8,
      // column 25 its corner goes to row 7, column 20.
      grab_offset_ = {cell.row - b.top, cell.column - b.left};
      // The box counts as already being at its origin, so movement that leaves it there starts no
      // copy and paste.
      last_target_ = screen::RowColumn{b.top, b.left};
      save(pre_drag_);
      dragging_ = true;
      window_->capture_mouse(true);
      return false;
    }
    take_down(false);
  }
  ps.cursor = g.from_row_column(cell);
  screen_.ui().redraw_cursor();
  cursor_before_ = ps.cursor;
  anchor_ = cell;
  // A box of one cell is prepared but not shown; a click without movement therefore selects
  // nothing.
  box_ = {cell.column, cell.row, cell.column, cell.row};
  selecting_ = true;
  window_->capture_mouse(true);
  return true;
}

void SelectionFunctions::mouse_move(screen::RowColumn cell) {
  const screen::Geometry& g = screen_.ps.geometry;
  // With the mouse captured, positions outside the screen can arrive; they count as the nearest
  // edge cell.
  cell.row = std::clamp(cell.row, 0, g.rows - 1);
  cell.column = std::clamp(cell.column, 0, g.columns - 1);
  if (dragging_) {
    const int rows = box_rows(drag_origin_);
    const int columns = box_columns(drag_origin_);
    // Limits the corner so that the whole box stays on the screen: 3 rows on a screen of 24 can
    // start at row 21 at most.
    const screen::RowColumn target{std::clamp(cell.row - grab_offset_.row, 0, g.rows - rows),
                                   std::clamp(cell.column - grab_offset_.column, 0,
                                              g.columns - columns)};
    if (last_target_ && *last_target_ == target) return;
    drag_to(target);
    return;
  }
  if (!selecting_) return;
  screen::PresentationSpace& ps = screen_.ps;
  const int address = g.from_row_column(cell);
  if (ps.cursor != address) {
    ps.cursor = address;
    screen_.ui().redraw_cursor();
  }
  if (!shown_) {
    const int n = options.mouse_move_before_selection;
    // The box appears once the mouse is n cells from the press in either direction. With n = 2 a
    // slip of one cell still counts as a click; after the box is shown the limit no longer
    // applies.
    if (std::abs(cell.row - anchor_.row) < n && std::abs(cell.column - anchor_.column) < n) return;
  }
  const Box next{anchor_.column, anchor_.row, cell.column, cell.row};
  if (shown_ && ordered(next) == ordered(box_)) return;
  const std::optional<int> before = cursor_before_;
  show(next);
  cursor_before_ = before;
}

// Each step starts again from the screen saved at the press: restore, copy or cut at the origin,
// paste at the target. Nothing of the previous step is left, and text under the path comes back.
void SelectionFunctions::drag_to(screen::RowColumn target) {
  screen::PresentationSpace& ps = screen_.ps;
  const screen::Geometry& g = ps.geometry;
  if (!restore(pre_drag_)) {
    // The host wrote a new screen under the drag: nothing of the old one may be dropped on it.
    dragging_ = false;
    selecting_ = false;
    window_->capture_mouse(false);
    take_down(false);
    return;
  }
  // Read at each step, so pressing or releasing Ctrl or Shift during the drag changes the outcome.
  const Modifiers m = window_->modifiers();
  // The selection at its place, so that Copy or Cut takes it.
  box_ = drag_origin_;
  shown_ = true;
  keys_.dispatch(KeyWord::make(m.ctrl ? Edit::Cut : Edit::Copy, true), true);
  ps.cursor = g.from_row_column(target);
  keys_.dispatch(KeyWord::make(m.shift ? Edit::PasteInsert : Edit::PasteOverlay, true), true);
  last_target_ = target;
  // A Cut has taken the box down, and show() would then record the drop position as the cursor to
  // restore; the earlier value, possibly none, is put back.
  const std::optional<int> before = cursor_before_;
  show({target.column, target.row, target.column + box_columns(drag_origin_) - 1,
        target.row + box_rows(drag_origin_) - 1});
  cursor_before_ = before;
  screen_.ui().redraw_cursor();
}

// Repeats the last step at the same place with the modifier keys as they are now.
void SelectionFunctions::refresh_drag() {
  if (!dragging_ || !last_target_) return;
  drag_to(*last_target_);
}

void SelectionFunctions::left_up() {
  const bool was_dragging = dragging_;
  const bool was_selecting = selecting_;
  selecting_ = false;
  dragging_ = false;
  if (was_dragging || was_selecting) window_->capture_mouse(false);
  if (was_dragging) {
    // The screen stays as the last step left it; dropping the saved copy makes the move final.
    pre_drag_.reset();
    last_target_.reset();
    take_down(false);
    return;
  }
  // A plain click showed no box, so there is no cursor to go back to.
  if (!shown_) cursor_before_.reset();
  if (!was_selecting || !shown_) return;
  if (options.auto_copy) {
    const Modifiers m = window_->modifiers();
    keys_.dispatch(KeyWord::make(m.ctrl ? Edit::Cut : Edit::Copy, true), true);
    return;
  }
  keyboard::MacroHooks& macro = *keys_.hooks().macro;
  if (macro.recording()) {
    // The selection is recorded as two opposite corners, counted from 1. Pressed at row 5, column
    // 10 and drawn to row 2, column 14 (from 0), it records 6, 11 and then 3, 15.
    const Box b = ordered(box_);
    macro.record_key(KeyWord::make(Edit::SelectLocation1), anchor_.row + 1, anchor_.column + 1);
    const screen::RowColumn other{anchor_.row == b.top ? b.bottom : b.top,
                                  anchor_.column == b.left ? b.right : b.left};
    macro.record_key(KeyWord::make(Edit::SelectLocation2), other.row + 1, other.column + 1);
  }
}

}  // namespace pelko::select
