#include "win32/status_painter.h"

#include <algorithm>
#include <string>
#include <vector>

#include "display/status_line.h"
#include "win32/terminal_fonts.h"
#include "win32/terminal_painter.h"

namespace pelko::win32 {

void paint_status(HDC dc, const RECT& client, const StatusPaintInputs& in) {
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  const display::StatusLayout layout =
      display::status_layout(width, height, in.cell, in.terminal_left, in.columns, in.font_face);

  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  HBRUSH background = CreateSolidBrush(palette_colour(in.colours.background));
  const RECT inner = to_rect(layout.inner);
  FillRect(dc, &inner, background);
  DeleteObject(background);
  const RECT top_line{client.left, client.top, client.right, client.top + 1};
  FillRect(dc, &top_line, GetSysColorBrush(COLOR_BTNHIGHLIGHT));

  HFONT own = nullptr;
  HFONT font = in.terminal_font;
  // Of the program's faces only the thick one carries the symbols, so the terminal's font serves
  // only when it is that face.
  if (layout.own_font || font == nullptr || in.font_face != display::kStatusFontFace) {
    font = in.status_font;
    if (font == nullptr) {
      const std::wstring face(display::kStatusFontFace.begin(), display::kStatusFontFace.end());
      own = create_cell_font(face, in.cell);
      font = own;
    }
  }
  HGDIOBJ old_font = SelectObject(dc, font != nullptr ? static_cast<HGDIOBJ>(font)
                                                      : GetStockObject(ANSI_FIXED_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, palette_colour(in.colours.foreground));
  SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  const std::size_t shown = std::min(in.text.size(), static_cast<std::size_t>(
                                                         std::max(0, in.columns - 1)));
  std::vector<INT> advances(shown, in.cell.width);
  ExtTextOutA(dc, layout.text_origin.x, layout.text_origin.y, 0, nullptr, in.text.data(),
              static_cast<UINT>(shown), advances.data());
  SelectObject(dc, old_font);
  if (own != nullptr) DeleteObject(own);

  RECT frame = to_rect(layout.frame);
  DrawEdge(dc, &frame, BDR_SUNKENOUTER, BF_RECT);
}

}  // namespace pelko::win32
