// The main window's painting: the border around the children, the terminal and status line
// through their painters, the frame timer's blinking, and the invalidations the core asks for.
#include <algorithm>

#include "config/session_profile.h"
#include "display/palette.h"
#include "display/snapshot.h"
#include "display/text_pass.h"
#include "win32/main_window.h"
#include "win32/main_window_parts.h"

namespace pelko::win32 {

using namespace main_window;

namespace {

// Any nonzero shape counts as vertical, so only 0 gives the horizontal cursor. Size and blink go
// through unchanged.
display::CursorStyle cursor_style(std::uint8_t shape, std::uint8_t size, std::uint8_t blink) {
  return {shape != 0 ? display::CursorShape::Vertical : display::CursorShape::Horizontal, size,
          blink};
}

}  // namespace

// Fills what the children leave free with the screen border's background colour. The visible
// children are cut out of the clip region first, so the fill does not paint over them and make
// them flicker.
void MainWindow::on_paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  RECT client;
  GetClientRect(hwnd_, &client);
  for (HWND child : {tool_.handle(), terminal_.handle(), status_.handle()}) {
    // A hidden child draws nothing itself, so its rectangle has to stay in the clip region and get
    // the border colour.
    if (child == nullptr || !IsWindowVisible(child)) continue;
    RECT cr;
    GetWindowRect(child, &cr);
    // GetWindowRect answers in screen coordinates, while ExcludeClipRect wants this window's. The
    // RECT is converted as two points, its upper left and lower right corner.
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&cr), 2);
    ExcludeClipRect(dc, cr.left, cr.top, cr.right, cr.bottom);
  }
  // Without a frame there is no session to ask for the colour, so a paint that comes that early
  // uses the default Rgb.
  const display::Rgb border =
      frame_ != nullptr
          ? display::resolve_colour_byte(
                painter_.palette(),
                frame_->session().screen.colour_item(display::kColourItemScreenBorder))
                .background
          : display::Rgb{};
  painter_.select_palette(dc);
  HBRUSH brush = CreateSolidBrush(palette_colour(border));
  // If the brush could not be made, the stock black brush fills instead. Only the brush created
  // here is deleted below.
  FillRect(dc, &client,
           brush != nullptr ? brush : static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  if (brush != nullptr) DeleteObject(brush);
  EndPaint(hwnd_, &ps);
  // The flag is set before the call, so a paint that arrives while first_paint runs does not start
  // it a second time. It comes after EndPaint, when the window's DC has been given back.
  if (initialised_ && !first_paint_done_) {
    first_paint_done_ = true;
    frame_->first_paint();
  }
}

// Timer messages are dropped unless the window is running, so the cases below may use frame_
// without a test of their own.
void MainWindow::on_timer(WPARAM id) {
  if (!running()) return;
  if (id == kFrameTimer) {
    // The frame's tick goes first, and blink_tick then gets the counter as it stands after it.
    frame_->frame_tick();
    blink_tick(frame_->ticker().counter());
  } else if (id == kStartupTimer) {
    frame_->session().connection.first_record_timer_fired();
  } else if (id == kLocatorTimer) {
    locator_tick();
  } else if (id == kMacroTimer) {
    KillTimer(hwnd_, kMacroTimer);  // macro waits belong to the macro engine, which is not here
  }
}

// Handles two separate kinds of blinking: first the blinking characters, then the cursor. Both
// only invalidate; the drawing is done by paint_terminal with the tick and the phase it finds
// then.
void MainWindow::blink_tick(int tick) {
  if (terminal_.handle() == nullptr || terminal_fonts_.cell().width <= 0) return;
  const display::CellSize cell = terminal_fonts_.cell();
  // Blinking characters are blanked on tick 0 and come back on tick 1; only their rows repaint.
  if (screen_blinks_ && (tick == 0 || tick == 1)) {
    // This pass covers the whole screen, unlike a paint, which is why its result may also clear
    // screen_blinks_ below.
    const display::DisplaySnapshot snapshot = display::take_snapshot(frame_->session().screen);
    const display::TextPass pass = display::build_text_pass(snapshot, text_options(), cell, tick);
    RECT client;
    GetClientRect(terminal_.handle(), &client);
    // Several blinking runs that follow each other in one row need only one invalidation. -1
    // matches no row, so the first blinking run always counts.
    int last_row = -1;
    for (const display::TextRun& run : pass.runs) {
      if ((run.highlight & screen::highlight::kBlink) == 0 || run.row == last_row) continue;
      last_row = run.row;
      // The strip is one cell high and as wide as the terminal: with a cell height of 16, row 3
      // covers y 48 up to 64.
      const RECT row{0, run.row * cell.height, client.right, (run.row + 1) * cell.height};
      InvalidateRect(terminal_.handle(), &row, FALSE);
    }
    // Once no blinking text is left, later ticks skip the snapshot and the pass until a paint
    // meets blinking text and sets the flag again.
    screen_blinks_ = pass.has_blinking_text;
  }
  // The cursor does not blink while a selection is shown in its place.
  if (!has_focus_ || frame_->selection().shown()) return;
  // The blink value can differ between the normal and the insert cursor, so the style is picked by
  // the current insert mode.
  const display::CursorOptions options = cursor_options();
  if (!display::cursor_blink_toggles(options.style(frame_->session().screen.insert_mode).blink, tick)) {
    return;
  }
  // The phase turns here and nowhere else in this function, so without focus or under a selection
  // it stays as it was. The repaint of the cursor's rectangle then shows the new phase.
  cursor_blink_shown_ = !cursor_blink_shown_;
  const display::DisplaySnapshot snapshot = display::take_snapshot(frame_->session().screen);
  const display::Rect r = display::cursor_rect(snapshot, cell, options);
  if (!r.empty()) invalidate(terminal_.handle(), {r});
}

// Reads the profile and the settings afresh on each call, so a changed option works from the next
// tick or paint. Blinking, painting and redraw_cursor all take their options here, which keeps the
// invalidated rectangle in step with the cursor that is drawn.
display::CursorOptions MainWindow::cursor_options() const {
  const config::SessionProfile& p = frame_->profile();
  const config::ProgramSettings& settings = frame_->settings();
  display::CursorOptions options;
  options.normal = cursor_style(p.normal_cursor, p.normal_cursor_size, p.normal_cursor_blink);
  options.insert = cursor_style(p.insert_cursor, p.insert_cursor_size, p.insert_cursor_blink);
  options.cursor_colour = p.cursor_colour;
  options.ruler = p.ruler;
  options.test_ruler_fix = settings.test_ruler_fix != 0;
  options.patblt_cursor = settings.patblt_cursor != 0;
  options.always_show_crosshairs = settings.always_show_crosshairs != 0;
  return options;
}

display::TextOptions MainWindow::text_options() const {
  const config::SessionProfile& p = frame_->profile();
  display::TextOptions options;
  options.all_upper_case = p.all_upper_case != 0;
  // Values above 2 are cut to 2 before the cast, so a profile holding 7 gives the same mode as 2.
  options.blinking_text = static_cast<display::BlinkingText>(std::min<int>(p.blinking_text, 2));
  options.show_attribute_positions = p.show_attribute_positions != 0;
  // The shift needs both the setting and a ruler in the profile. The layout's request tests the
  // same pair; change both together, or cells are measured one way and drawn another.
  options.ruler_fix_shift = frame_->settings().test_ruler_fix != 0 && p.ruler != 0;
  return options;
}

// Paints the terminal from a snapshot taken now, so it shows the screen at paint time and not at
// the time of the invalidation. Before there is a frame and a cell, the clip is just filled black.
void MainWindow::paint_terminal(HDC dc, const RECT& clip) {
  if (frame_ == nullptr || terminal_fonts_.cell().width <= 0) {
    FillRect(dc, &clip, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return;
  }
  const display::DisplaySnapshot snapshot = display::take_snapshot(frame_->session().screen);
  TerminalPaintInputs in;
  // Only the address is handed over, so the snapshot has to live until the painter and the cursor
  // tracker are done with it.
  in.snapshot = &snapshot;
  in.text = text_options();
  in.cursor = cursor_options();
  in.frame_tick = frame_->ticker().counter();
  in.has_focus = has_focus_;
  in.selection_exists = frame_->selection().shown();
  // A cursor that never blinks must not stay hidden in the phase it had before the change.
  in.cursor_shown =
      cursor_blink_shown_ || in.cursor.style(frame_->session().screen.insert_mode).blink == 0;
  painter_.select_palette(dc);
  // A paint looks no further down than its clip; the frame timer's full pass is the one that
  // finds the blinking gone.
  const TerminalPaintResult painted = painter_.paint(dc, clip, terminal_fonts_, in);
  if (painted.blinking_text) screen_blinks_ = true;
  // The selection inverts what is already there, so it has to come after the painter has drawn the
  // cells.
  if (painted.draw_selection) draw_selection(dc);
  // Where this paint put the cursor, so that the next move also repaints the cell it leaves.
  cursor_tracker_.update(display::cursor_op::kShow, snapshot, terminal_fonts_.cell(), in.cursor);
}

// Before there is a frame and a cell, the bar is plain button face. That brush belongs to the
// system and is not deleted.
void MainWindow::paint_status(HDC dc, const RECT& client) {
  if (frame_ == nullptr || terminal_fonts_.cell().width <= 0) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    return;
  }
  const screen::Screen& screen = frame_->session().screen;
  const std::string face(config::text_of(frame_->profile().font_name));
  win32::paint_status(
      dc, client,
      {status_line_.text(), screen.ps.geometry.columns, terminal_fonts_.cell(),
       layout_.terminal.left, face, terminal_fonts_.font(display::FontKind::Normal),
       display::resolve_colour_byte(painter_.palette(),
                                    screen.colour_item(display::kColourItemStatusBar)),
       terminal_fonts_.status_font()});
}

// Brings the status text up to date and invalidates only the rectangles that changed.
void MainWindow::redraw_status_line() {
  if (!running() || status_.handle() == nullptr) return;
  app::StatusExtras extras;
  extras.shift_state = frame_->translator().table_shift_state();
  // The cell and the terminal's left edge are the ones paint_status uses, so the rectangles lie
  // where the text is drawn. The text's top comes from the height left over: a bar of 22 with a
  // cell of 16 passes 6.
  const std::vector<display::Rect> changed =
      status_line_.redraw(frame_->status_inputs(extras), frame_->status_expander(),
                          terminal_fonts_.cell(), layout_.terminal.left,
                          display::status_text_top(layout_.status.height() -
                                                   terminal_fonts_.cell().height));
  // With nothing changed, the window text is not set again either.
  if (changed.empty()) return;
  invalidate(status_.handle(), changed);
  // The text is also the status window's own, for screen readers and other programs that read
  // windows: byte for character, the status symbols included.
  const std::string& text = status_line_.text();
  // One wide character for each byte. The cast through unsigned char matters where char is signed:
  // byte 0xE9 becomes 0x00E9, and not 0xFFE9.
  std::wstring wide(text.size(), L' ');
  std::transform(text.begin(), text.end(), wide.begin(),
                 [](char c) { return static_cast<wchar_t>(static_cast<unsigned char>(c)); });
  SetWindowTextW(status_.handle(), wide.c_str());
}

// Asks the tracker for hide and show in one update, so the old cell and the new one are
// invalidated together. The tracker knows the old cell from its last update, here or in
// paint_terminal.
void MainWindow::redraw_cursor() {
  if (frame_ == nullptr || terminal_.handle() == nullptr || terminal_fonts_.cell().width <= 0) {
    return;
  }
  const display::DisplaySnapshot snapshot = display::take_snapshot(frame_->session().screen);
  invalidate(terminal_.handle(),
             cursor_tracker_.update(display::cursor_op::kHide | display::cursor_op::kShow, snapshot,
                                    terminal_fonts_.cell(), cursor_options()));
  // The status line shows where the cursor is.
  if (frame_->profile().row_column_on_status_line != 0) redraw_status_line();
}

// Only marks the changed rows for repainting; paint_terminal reads their contents later from its
// own snapshot.
void MainWindow::invalidate_rows(std::span<const std::uint8_t> rows) {
  if (frame_ == nullptr || terminal_.handle() == nullptr) return;
  invalidate(terminal_.handle(),
             display::changed_row_rects(rows, frame_->session().screen.ps.geometry.columns,
                                        terminal_fonts_.cell()));
}

}  // namespace pelko::win32
