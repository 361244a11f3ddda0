/*
 * Turns the display model's text runs, cursor and rulers into GDI calls. A paint selects the
 * palette, draws the text of the rows touched, then the ruler frame, and last the overlays that
 * focus and selection allow. That order matters, because the cursor is made from pixels already in
 * the device context and the rulers are combined with what lies beneath them. Colours go through
 * the logical palette, so rebuild_palette has to run before the first paint for the profile's
 * colours to show.
 */
#include "win32/terminal_painter.h"

#include <algorithm>
#include <array>

namespace pelko::win32 {

void invalidate(HWND window, const std::vector<display::Rect>& rects) {
  for (const display::Rect& r : rects) {
    const RECT rect = to_rect(r);
    InvalidateRect(window, &rect, FALSE);
  }
}

TerminalPainter::~TerminalPainter() {
  if (palette_ != nullptr) DeleteObject(palette_);
}

void TerminalPainter::rebuild_palette(const display::Palette& palette) {
  colours_ = palette;
  // This has the layout of LOGPALETTE, whose own array is declared with a single entry, with room
  // for the whole palette. That is why its address can be passed to CreatePalette.
  struct {
    WORD version;
    WORD count;
    std::array<PALETTEENTRY, display::kPaletteSize> entries;
  } logical{0x300, display::kPaletteSize, {}};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    logical.entries[i] = {palette[i].red, palette[i].green, palette[i].blue, 0};
  }
  HPALETTE next = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&logical));
  // The old palette is deleted only once its successor exists, so a failed creation leaves
  // palette_ usable.
  if (next == nullptr) return;
  if (palette_ != nullptr) DeleteObject(palette_);
  palette_ = next;
}

void TerminalPainter::select_palette(HDC dc) const {
  if (palette_ == nullptr) return;
  SelectPalette(dc, palette_, FALSE);
  RealizePalette(dc);
}

COLORREF TerminalPainter::colour(int index) const {
  // An index out of range takes the nearest entry instead of reading past the array: -1 gives
  // entry 0.
  const auto i = static_cast<std::size_t>(std::clamp(index, 0, display::kPaletteSize - 1));
  return palette_colour(colours_[i]);
}

// Both ways flip every bit of the rectangle, so a second call on the same pixels restores them.
void TerminalPainter::invert(HDC dc, const display::Rect& r, bool pattern_blit) {
  if (r.empty()) return;
  if (pattern_blit) {
    PatBlt(dc, r.left, r.top, r.width(), r.height(), DSTINVERT);
  } else {
    const RECT rect = to_rect(r);
    InvertRect(dc, &rect);
  }
}

void TerminalPainter::draw_text(HDC dc, const std::vector<display::TextCall>& calls,
                                const TerminalFonts& fonts, display::CellSize cell) const {
  // The font found in dc is kept here and put back after the loop. Otherwise one of the terminal's
  // fonts would stay selected and TerminalFonts::destroy could not delete it.
  HGDIOBJ old_font = SelectObject(dc, fonts.font(display::FontKind::Normal));
  SetBkMode(dc, OPAQUE);
  SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  // The fixed advance keeps a face with odd metrics from drifting off the cell grid.
  std::vector<INT> advances;
  for (const display::TextCall& call : calls) {
    SelectObject(dc, fonts.font(call.font));
    SetTextColor(dc, colour(call.text_colour));
    SetBkColor(dc, colour(call.background_colour));
    const int n = static_cast<int>(call.text.size());
    // Five characters in cells 8 pixels wide get five advances of 8 and an opaque rectangle 40
    // pixels wide. The rectangle is filled with the background colour even where a glyph is
    // narrower than its cell.
    advances.assign(call.text.size(), cell.width);
    const RECT cells{call.origin.x, call.origin.y, call.origin.x + n * cell.width,
                     call.origin.y + cell.height};
    ExtTextOutA(dc, call.origin.x, call.origin.y, ETO_OPAQUE, &cells, call.text.data(),
                static_cast<UINT>(n), advances.data());
  }
  SelectObject(dc, old_font);
}

// The two-colour cursor reads the drawn character back from dc, so the text must be there first.
// The other kinds simply invert the rectangle.
void TerminalPainter::draw_cursor(HDC dc, const display::DisplaySnapshot& s,
                                  const TerminalFonts& fonts, const TerminalPaintInputs& in) const {
  const display::CellSize cell = fonts.cell();
  const display::Rect r = display::cursor_rect(s, cell, in.cursor);
  if (r.empty()) return;
  const display::CursorPaint paint = display::cursor_paint(s, colours_, in.cursor);
  if (paint.drawing != display::CursorDrawing::TwoColour) {
    invert(dc, r, paint.drawing == display::CursorDrawing::PatternInvert);
    return;
  }
  // The cell's own background tells the character pixels from the rest; the text pass of the
  // cursor row says which colour that is (reverse and find marks included).
  const int columns = std::max(1, s.columns());
  // The cursor is a linear position: with 80 columns, 165 is row 2, column 5. The lower bound of 1
  // on columns prevents a division by zero.
  const int row = s.cursor / columns;
  const int column = s.cursor % columns;
  // The text options and frame tick are those of the paint itself, so the colours found here match
  // the pixels on the screen.
  const display::TextPass pass =
      display::build_text_pass(s, in.text, cell, in.frame_tick, {row, row + 1});
  // This holds when no run covers the cursor's column.
  std::uint8_t background = display::background_index(s.default_colour());
  for (const display::TextCall& call : pass.calls) {
    // A run starting at column 3 with 4 characters covers columns 3 to 6; its end is exclusive.
    if (call.column <= column && column < call.column + static_cast<int>(call.text.size())) {
      background = call.background_colour;
    }
  }
  HDC mono_dc = CreateCompatibleDC(dc);
  HBITMAP mono = CreateBitmap(r.width(), r.height(), 1, 1, nullptr);
  // Either object may have been created without the other, so each is released separately. The
  // cursor still shows, as an inversion.
  if (mono_dc == nullptr || mono == nullptr) {
    if (mono != nullptr) DeleteObject(mono);
    if (mono_dc != nullptr) DeleteDC(mono_dc);
    invert(dc, r, true);
    return;
  }
  HGDIOBJ old = SelectObject(mono_dc, mono);
  // The conversion to one bit compares with the background colour of the source, so it is set on
  // dc and not on mono_dc. It has to be the very colour draw_text used, or the whole cell would
  // count as character.
  const COLORREF old_bk = SetBkColor(dc, colour(background));
  const COLORREF old_text = GetTextColor(dc);
  // Colour to one bit: background pixels become 1, character pixels 0.
  BitBlt(mono_dc, 0, 0, r.width(), r.height(), dc, r.left, r.top, SRCCOPY);
  // One bit to colour: 1 takes the background colour of dc, 0 its text colour.
  SetBkColor(dc, palette_colour(paint.cursor));
  SetTextColor(dc, palette_colour(paint.character));
  BitBlt(dc, r.left, r.top, r.width(), r.height(), mono_dc, 0, 0, SRCCOPY);
  SetBkColor(dc, old_bk);
  SetTextColor(dc, old_text);
  // The bitmap must leave mono_dc before it can be deleted.
  SelectObject(mono_dc, old);
  DeleteObject(mono);
  DeleteDC(mono_dc);
}

// The exclusive-or pen means that drawing the same lines again takes them away. LineTo leaves out
// its end point, so the pixel at line->to is not drawn.
void TerminalPainter::draw_rulers(HDC dc, const display::DisplaySnapshot& s,
                                  display::CellSize cell,
                                  const display::CursorOptions& options) const {
  const display::Rulers rulers = display::ruler_lines(s, cell, options);
  const int old_rop = SetROP2(dc, R2_XORPEN);
  for (const auto& line : {rulers.horizontal, rulers.vertical}) {
    if (!line) continue;
    HPEN pen = CreatePen(PS_SOLID, 1, colour(line->colour));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, line->from.x, line->from.y, nullptr);
    LineTo(dc, line->to.x, line->to.y);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  SetROP2(dc, old_rop);
}

TerminalPaintResult TerminalPainter::paint(HDC dc, const RECT& clip, const TerminalFonts& fonts,
                                           const TerminalPaintInputs& in) const {
  TerminalPaintResult result;
  if (in.snapshot == nullptr) return result;
  const display::DisplaySnapshot& s = *in.snapshot;
  const display::CellSize cell = fonts.cell();
  // Without a cell size the row calculation below would divide by zero; the caller gets an empty
  // result.
  if (cell.width <= 0 || cell.height <= 0) return result;
  select_palette(dc);

  // Windows clips the output to the invalid area anyway; skipping the other rows saves building
  // their calls. A row's italic overhang reaches into the next, so the row above is included.
  const int first = std::max(0, static_cast<int>(clip.top) / cell.height - 1);
  // With rows 16 pixels high and a clip box from 40 to 70, first is 40 / 16 - 1 = 1 and end is (70
  // + 15) / 16 = 5, so rows 1 to 4 are drawn. Rounding up keeps the row that the lower edge cuts
  // through.
  const int end =
      std::min(s.rows(), (static_cast<int>(clip.bottom) + cell.height - 1) / cell.height);
  const display::TextPass pass =
      display::build_text_pass(s, in.text, cell, in.frame_tick, {first, end});
  draw_text(dc, pass.calls, fonts, cell);
  result.blinking_text = pass.has_blinking_text;
  // A clip box wholly below the last row puts end before first, which counts as no rows.
  result.rows = std::max(0, end - first);
  result.text_calls = static_cast<int>(pass.calls.size());

  const auto frame = display::ruler_fix_frame(s, cell, in.cursor);
  if (!frame.empty()) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour(0));
    HGDIOBJ old = SelectObject(dc, pen);
    for (const display::RulerLine& line : frame) {
      MoveToEx(dc, line.from.x, line.from.y, nullptr);
      LineTo(dc, line.to.x, line.to.y);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
  }

  const display::Overlays overlays =
      display::choose_overlays(in.has_focus, in.selection_exists, in.cursor);
  result.draw_selection = overlays.selection;
  if (overlays.cursor_and_rulers) {
    // The blink phase hides only the cursor, while the rulers stay. The cursor goes first because
    // a ruler crossing its cell would be read back as part of the character.
    if (in.cursor_shown) draw_cursor(dc, s, fonts, in);
    draw_rulers(dc, s, cell, in.cursor);
  }
  return result;
}

}  // namespace pelko::win32
