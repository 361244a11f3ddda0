/*
 * Turns a window size, a font's cell sizes and the profile's settings into the rectangles of the
 * main window. lay_out drives the work: it takes the space left by frame, toolbar and status line,
 * has choose_cell pick a size, applies the fallback and any forced size, and then either centres
 * the terminal in the window or sizes the window around it. border_rects works on the finished
 * layout, and step_font moves through the same list of sizes on its own. An entry of 0 x 0 stands
 * for a font without a usable size, and the functions here have to allow for it.
 */
#include "display/font_layout.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace pelko::display {

namespace {

struct Space {
  int width = 0;   // W': client width
  int height = 0;  // H': height for the terminal rows and the status line's cell
  int toolbar = 0;
  int nonclient_height = 0;
  int status_extra = 0;
  int border = 0;
};

// The height left over must hold the terminal rows plus one cell for the status line. With the
// default frame at 96 dpi, a 1024 x 768 window leaves 1016 x 689. The border is scaled here but
// not subtracted.
Space available(const LayoutRequest& r) {
  Space s;
  s.toolbar = r.toolbar_hidden ? 0 : for_dpi(kToolbarHeight, r.dpi);
  s.status_extra = for_dpi(kStatusExtra, r.dpi);
  s.border = for_dpi(r.border, r.dpi);
  s.nonclient_height = r.menu_hidden ? r.frame.height_without_menu : r.frame.height;
  s.width = r.window.width() - r.frame.width;
  s.height = r.window.height() - s.toolbar - s.nonclient_height - s.status_extra;
  return s;
}

bool follows_window(const LayoutRequest& r) {
  return r.state == static_cast<int>(WindowState::Maximized) || !r.size_window_to_font;
}

bool has_size(CellSize c) { return c.width > 0 && c.height > 0; }

}  // namespace

// A font that is not fixed pitch, or one past the limit, adds nothing, and the count comes back
// unchanged.
std::size_t FontSizeList::add(bool fixed_pitch, bool raster, int width, int height) {
  if (!fixed_pitch || sizes_.size() >= kMaxFontSizes) return sizes_.size();
  // The list holds the sizes as bytes; a raster font beyond that is not a terminal font.
  const bool fits = width > 0 && width <= 255 && height > 0 && height <= 255;
  sizes_.push_back(raster && fits ? CellSize{width, height} : CellSize{0, 0});
  return sizes_.size();
}

std::optional<CellSize> parse_force_font_size(std::string_view s) {
  const auto x = s.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const auto number = [](std::string_view part) -> int {
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    int v = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
    // The whole part must be a number, so "10x20x3" is refused at its second half. Zero serves as
    // the failure value for both halves.
    if (ec != std::errc() || end != part.data() + part.size() || part.empty()) return 0;
    // A cell is stored in bytes; anything larger than that is a mistake, not a size.
    return v > 0 && v <= 255 ? v : 0;
  };
  const int w = number(s.substr(0, x));
  const int h = number(s.substr(x + 1));
  if (w == 0 || h == 0) return std::nullopt;
  return CellSize{w, h};
}

std::optional<std::size_t> choose_cell(const LayoutRequest& r, const std::vector<CellSize>& sizes) {
  if (sizes.empty()) return std::nullopt;
  const Space space = available(r);
  // 64-bit operands keep the products and squared distances below from overflowing int.
  const std::int64_t columns = r.columns;
  const std::int64_t rows_and_status = r.rows + 1;
  std::optional<std::size_t> best;
  if (follows_window(r)) {
    // Starting at -1 lets an entry without a size win when no real cell fits; lay_out then
    // replaces it with the fallback cell.
    std::int64_t best_area = -1;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      const CellSize c = sizes[i];
      if (c.width * columns > space.width || c.height * rows_and_status > space.height) continue;
      const std::int64_t area = std::int64_t{c.width} * c.height;
      if (area >= best_area) {  // the later of equal sizes wins
        best_area = area;
        best = i;
      }
    }
  } else {
    std::int64_t best_distance = 0;
    const std::int64_t border2 = 2 * std::int64_t{space.border};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      const CellSize c = sizes[i];
      // The window will be resized to this outer size, so a cell that would push it beyond the
      // screen is passed over.
      const std::int64_t outer_w = c.width * columns + border2 + r.frame.width;
      const std::int64_t outer_h = c.height * rows_and_status + border2 + space.toolbar +
                                   space.nonclient_height + space.status_extra;
      if (outer_w > r.screen.width || outer_h > r.screen.height) continue;
      const std::int64_t dx = r.window.width() - border2 - c.width * columns;
      const std::int64_t dy = space.height - border2 - c.height * rows_and_status;
      const std::int64_t distance = dx * dx + dy * dy;
      if (!best || distance < best_distance) {  // the first of equal distances wins
        best_distance = distance;
        best = i;
      }
    }
  }
  // When nothing fits, the first entry is used, so only an empty list gives no result.
  return best ? best : std::optional<std::size_t>{0};
}

std::optional<Layout> lay_out(const LayoutRequest& r, const std::vector<CellSize>& sizes) {
  const bool keep = r.state == static_cast<int>(WindowState::KeepCell);
  if (r.state != static_cast<int>(WindowState::Normal) &&
      r.state != static_cast<int>(WindowState::Maximized) && !keep) {
    return std::nullopt;
  }
  Layout l;
  // KeepCell is a request, not a lasting state: it is stored as Normal, which also makes
  // store_size true below.
  l.stored_state = keep ? 0 : r.state;
  const Space space = available(r);

  CellSize cell = r.current_cell;
  if (!keep) {
    const auto chosen = choose_cell(r, sizes);
    cell = chosen ? sizes[*chosen] : CellSize{0, 0};
  }
  if (!has_size(cell)) {
    cell = kFallbackCell;
    l.fallback_face = true;
  }
  // A forced size comes last and overrides the chosen, kept or fallback cell, but fallback_face
  // stays as it was set.
  if (const auto forced = parse_force_font_size(r.force_font_size)) cell = *forced;
  l.cell = cell;

  const int area_w = cell.width * r.columns;
  const int area_h = cell.height * r.rows;
  int left = 0;
  int top = 0;
  l.window = r.window;
  if (follows_window(r)) {
    // Centres the terminal between toolbar and status line. In the 1024 x 768 window, 80 x 24
    // cells of 12 x 27 give left 28 and top 5 + 2 + 28 = 35, with 7 pixels free above and below.
    // If the text is too large, the clamps hold the top left corner and it runs over on the right
    // and at the bottom.
    left = std::max(0, (space.width - area_w) / 2);
    top = std::max(space.toolbar, ((space.height - space.status_extra - cell.height) - area_h) / 2 +
                                      space.status_extra / 2 + space.toolbar);
  } else {
    left = space.border;
    top = space.border + space.toolbar;
    // The top left corner stays put. Cells of 8 x 15 at 80 x 24 without a border make a window of
    // 648 x 454.
    l.window.right = l.window.left + area_w + 2 * space.border + r.frame.width;
    l.window.bottom = l.window.top + area_h + 2 * space.border + space.toolbar + cell.height +
                      space.status_extra + space.nonclient_height;
    l.resized = l.window != r.window;
  }
  l.store_size = l.stored_state == static_cast<int>(WindowState::Normal);

  // Measured from l.window, not the request, so this must follow the resizing above.
  const int client_w = l.window.width() - r.frame.width;
  const int client_h = l.window.height() - space.nonclient_height;
  const int fix = r.test_ruler_fix ? 1 : 0;
  l.toolbar = {0, 0, client_w, space.toolbar};
  l.terminal = {left, top, left + area_w + fix, top + area_h + fix};
  l.status = {0, client_h - (cell.height + space.status_extra), client_w, client_h};
  return l;
}

// Growing takes the first match from the front of the list and shrinking the first from the back,
// so the result is the nearest size only if the list ascends. The shrinking steps need has_size,
// as an entry of 0 x 0 would otherwise count as smaller.
std::optional<CellSize> step_font(const std::vector<CellSize>& sizes, CellSize cur, FontStep step) {
  const auto forwards = [&](auto pred) -> std::optional<CellSize> {
    for (const CellSize c : sizes) {
      if (pred(c)) return c;
    }
    return std::nullopt;
  };
  const auto backwards = [&](auto pred) -> std::optional<CellSize> {
    for (auto it = sizes.rbegin(); it != sizes.rend(); ++it) {
      if (pred(*it)) return *it;
    }
    return std::nullopt;
  };
  switch (step) {
    case FontStep::Smaller:
      return backwards(
          [&](CellSize c) { return has_size(c) && c.width < cur.width && c.height < cur.height; });
    case FontStep::Larger:
      return forwards([&](CellSize c) { return c.width > cur.width && c.height > cur.height; });
    case FontStep::Narrower:
      return backwards(
          [&](CellSize c) { return has_size(c) && c.height == cur.height && c.width < cur.width; });
    case FontStep::Wider:
      return forwards([&](CellSize c) { return c.height == cur.height && c.width > cur.width; });
    case FontStep::Shorter:
      return backwards(
          [&](CellSize c) { return has_size(c) && c.width == cur.width && c.height < cur.height; });
    case FontStep::Taller:
      return forwards([&](CellSize c) { return c.width == cur.width && c.height > cur.height; });
  }
  return std::nullopt;
}

// The top and bottom strips span the full width and the side strips only the terminal's height, so
// corners are not painted twice. The clamps keep the strips off the toolbar and status line when
// the terminal is larger than the space between them.
std::vector<Rect> border_rects(const Layout& l) {
  const int top = l.toolbar.bottom;
  const int bottom = l.status.top;
  const int right = l.status.right;
  const Rect& t = l.terminal;
  const Rect candidates[] = {
      {0, top, right, std::min(t.top, bottom)},
      {0, std::max(t.bottom, top), right, bottom},
      {0, std::max(t.top, top), std::min(t.left, right), std::min(t.bottom, bottom)},
      {std::max(t.right, 0), std::max(t.top, top), right, std::min(t.bottom, bottom)},
  };
  std::vector<Rect> out;
  for (const Rect& r : candidates) {
    if (!r.empty()) out.push_back(r);
  }
  return out;
}

}  // namespace pelko::display
