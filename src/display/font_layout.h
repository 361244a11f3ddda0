// Choosing the character cell size and laying out the main window: toolbar on top, status line at
// the bottom, the terminal area between them inside the screen border. Either the font follows
// the window (the largest cell that fits) or the window follows the font (SIZEWINDOWTOFONT). The
// front end enumerates the fonts and applies the result; the arithmetic is all here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/pixels.h"

namespace pelko::display {

inline constexpr std::size_t kMaxFontSizes = 500;
inline constexpr int kToolbarHeight = 28;  // at 96 dpi, as every pixel number of the layout
inline constexpr int kBaseDpi = 96;
inline constexpr int kStatusExtra = 4;  // the status window is this much taller than a cell
inline constexpr CellSize kFallbackCell{8, 15};
inline constexpr std::string_view kFallbackFace = "Fixedsys";
inline constexpr std::string_view kGraphicFontFace = "Pelko GE Fonts";

// The cell sizes of one face in the order the system enumerates them. Fonts that are fixed pitch
// but not raster take an entry without a size, so that the face still counts as available.
class FontSizeList {
 public:
  void clear() { sizes_.clear(); }
  // Called for every font the enumeration reports; returns the number of entries.
  std::size_t add(bool fixed_pitch, bool raster, int width, int height);
  const std::vector<CellSize>& sizes() const { return sizes_; }
  std::size_t size() const { return sizes_.size(); }

 private:
  std::vector<CellSize> sizes_;
};

// `ForceFontSize`: "10x20" forces a cell 10 wide and 20 high; anything else, or a zero, is
// ignored.
std::optional<CellSize> parse_force_font_size(std::string_view setting);

enum class WindowState : int { Normal = 0, Maximized = 2, KeepCell = 98 };

// A length of the layout given for 96 dpi, at the monitor's dpi (rounded to the nearest pixel).
// Cells are never scaled: they are the fonts' own pixels, and a high-DPI screen simply chooses
// larger ones.
constexpr int for_dpi(int pixels, int dpi) {
  return dpi <= 0 ? pixels : (pixels * dpi + kBaseDpi / 2) / kBaseDpi;
}

// The parts of the outer window that are not client area. The rule of the layout only fixes what
// is added; the front end passes the real system metrics, at the window's dpi.
struct FrameMetrics {
  int width = 8;                 // both side frames
  int height = 47;               // caption, menu bar and frames
  int height_without_menu = 28;  // caption and frames
};

struct LayoutRequest {
  int state = 0;  // WindowState, or any other value for minimised
  Rect window;    // outer rectangle, screen pixels
  int columns = 80;
  int rows = 24;
  int border = 0;  // BORDERSIZE, at 96 dpi
  int dpi = kBaseDpi;  // of the window's monitor: scales the tool bar, status line and border
  bool toolbar_hidden = false;
  bool menu_hidden = false;
  bool size_window_to_font = false;  // SIZEWINDOWTOFONT
  bool test_ruler_fix = false;       // `TestRulerFix`
  CellSize screen{1024, 768};        // the screen the window must fit on
  CellSize current_cell;             // kept for state 98
  std::string_view force_font_size;  // `ForceFontSize`
  FrameMetrics frame;
};

struct Layout {
  CellSize cell;
  bool fallback_face = false;  // the profile face becomes "Fixedsys"
  Rect toolbar;                // client coordinates
  Rect terminal;
  Rect status;
  Rect window;              // the outer rectangle after the layout
  bool resized = false;     // the outer window must be moved to `window`
  int stored_state = 0;     // window state for the profile
  bool store_size = false;  // the outer width and height go into the profile
};

// Returns nullopt for a minimised window, which is left as it is.
std::optional<Layout> lay_out(const LayoutRequest& request, const std::vector<CellSize>& sizes);

// The cell chosen for the window (step 2 and 3 of the layout); index into sizes or nullopt.
std::optional<std::size_t> choose_cell(const LayoutRequest& request,
                                       const std::vector<CellSize>& sizes);

enum class FontStep : int {
  Smaller = 0,
  Larger = 1,
  Narrower = 2,
  Wider = 3,
  Shorter = 4,
  Taller = 5
};

std::optional<CellSize> step_font(const std::vector<CellSize>& sizes, CellSize current,
                                  FontStep step);

// The four border rectangles of the client area around the terminal, between toolbar and status
// line, painted in the background of the Screen Border colour item. Empty ones are left out.
std::vector<Rect> border_rects(const Layout& layout);

}  // namespace pelko::display
