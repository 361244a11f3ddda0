// Page layouts of printing: the six print layout records of the session profile (Mod 2 to Mod 5,
// User size and PC Print), which of them a screen takes, and the printing area a layout gives
// on a page. Each record holds margins for four cases (portrait or landscape, one or two
// screens per page) as percentages of the printable area.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/printer.h"
#include "screen/geometry.h"
#include "screen/terminal_types.h"

namespace pelko::print {

enum class PrintMode : std::uint8_t {
  Mod2 = 0,
  Mod3 = 1,
  Mod4 = 2,
  Mod5 = 3,
  User = 4,
  PcPrint = 5
};
inline constexpr int kPrintModes = 6;

// The 19 value bytes of a layout record.
namespace layout_byte {
inline constexpr int kOrientation = 1;  // 0 keep the printer's, 1 portrait, 2 landscape
inline constexpr int kTwoUp = 2;        // 1 two screens per page
inline constexpr int kLeft = 3;         // 3..6: left margin, one per case
inline constexpr int kTop = 7;          // 7..10
inline constexpr int kRight = 11;       // 11..14: right edge
inline constexpr int kBottom = 15;      // 15..18: bottom edge
}  // namespace layout_byte
inline constexpr int kLayoutValues = 19;
inline constexpr int kLayoutCases = 4;

struct PrintLayout {
  std::string font = "Courier New";
  std::array<std::uint8_t, kLayoutValues> values{};

  std::uint8_t orientation() const { return values[layout_byte::kOrientation]; }
  bool two_up() const { return values[layout_byte::kTwoUp] != 0; }
};

// The case of a printout: orientation - 1 + 2 for two screens a page.
int layout_case(platform::PageOrientation orientation, bool two_up);

// The printing area in device units.
struct Area {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(Area, Area) = default;
};

// The margins of a case on a printable area of width x height.
Area layout_area(const PrintLayout& layout, int case_index, int width, int height);

// Whether every case of the layout gives a printing area: each edge within 0..100 and the right
// and bottom edges beyond the left and top ones. A layout that does not is refused when set.
bool layout_gives_page(const PrintLayout& layout);

// The layout a screen prints with: by its rows (24 Mod 2, 32 Mod 3, 43 Mod 4, 27 Mod 5), the
// User layout for a User model screen that differs from the default size in both rows and
// columns, and Mod 2 for any other size.
PrintMode screen_print_mode(screen::Geometry screen, screen::TerminalModel model,
                            screen::Geometry default_size);

}  // namespace pelko::print
