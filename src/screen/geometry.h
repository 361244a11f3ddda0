// Screen geometry and address arithmetic. A position and a buffer address are the same thing:
// row × columns + column, counted from 0, and every step wraps around the current size.
#pragma once

#include <cstdint>

namespace pelko::screen {

// Every plane has room for the largest screen allowed, 200 columns by 72 rows.
inline constexpr int kMaxPositions = 15000;
inline constexpr int kMaxColumns = 200;
inline constexpr int kMaxRows = 72;

struct RowColumn {
  int row = 0;
  int column = 0;
  friend bool operator==(RowColumn, RowColumn) = default;
};

struct Geometry {
  int rows = 24;
  int columns = 80;

  constexpr int size() const { return rows * columns; }
  constexpr bool contains(int address) const { return address >= 0 && address < size(); }

  constexpr int next(int address) const { return address + 1 >= size() ? 0 : address + 1; }
  constexpr int previous(int address) const { return address <= 0 ? size() - 1 : address - 1; }
  constexpr int row_down(int address) const {
    const int a = address + columns;
    return a >= size() ? a - size() : a;
  }
  constexpr int row_up(int address) const {
    const int a = address - columns;
    return a < 0 ? a + size() : a;
  }
  constexpr RowColumn to_row_column(int address) const {
    const int row = address / columns;
    return {row, address - row * columns};
  }
  // A row or column outside the screen counts as 0, as the cursor-setting paths expect.
  constexpr int from_row_column(RowColumn rc) const {
    const int row = rc.row >= 0 && rc.row < rows ? rc.row : 0;
    const int column = rc.column >= 0 && rc.column < columns ? rc.column : 0;
    return row * columns + column;
  }
  friend constexpr bool operator==(Geometry, Geometry) = default;
};

}  // namespace pelko::screen
