// Pixel geometry shared by the display model: a character cell size and rectangles in the
// coordinates of the window they belong to. Rectangles are half open (right and bottom are the
// first pixel outside), as the window system invalidates and fills them.
#pragma once

#include <cstdint>

namespace pelko::display {

struct CellSize {
  int width = 8;
  int height = 15;
  friend constexpr bool operator==(CellSize, CellSize) = default;
};

struct Point {
  int x = 0;
  int y = 0;
  friend constexpr bool operator==(Point, Point) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  constexpr int width() const { return right - left; }
  constexpr int height() const { return bottom - top; }
  constexpr bool empty() const { return right <= left || bottom <= top; }
  friend constexpr bool operator==(Rect, Rect) = default;
};

// The top-left pixel of a cell in the terminal window.
constexpr Point cell_origin(int row, int column, CellSize cell) {
  return {column * cell.width, row * cell.height};
}

}  // namespace pelko::display
