#pragma once
// The grid as the frontier programme walks it: turned, if need be, so that
// its rows are the shorter side (the frontier spans one row), and for every
// cell in row-major order what the path may do there.
//
// Turning the grid over its main diagonal keeps the start (top-left) and the
// target (bottom-right) where they are, and maps paths to paths.

#include <cstdint>
#include <vector>

#include "PathCount.h"

namespace exactcount {

// What the path may do at a cell, as bits.
inline constexpr std::uint8_t CELL_START = 1;        // the path begins here: one edge
inline constexpr std::uint8_t CELL_TARGET = 2;       // the path ends here: one edge
inline constexpr std::uint8_t CELL_RIGHT = 4;        // an edge to the right neighbour may be used
inline constexpr std::uint8_t CELL_DOWN = 8;         // an edge to the neighbour below may be used
inline constexpr std::uint8_t CELL_NO_UP_LEFT = 16;  // the path may not pass from the upper to the left neighbour

struct CellPlan {
  int height = 0;  // rows walked, the longer side
  int width = 0;   // cells per row, the shorter side; the frontier has width + 1 plugs
  std::vector<std::uint8_t> cells;  // row-major, height * width
};

// Returns the plan of a rows by columns grid (both at least 1) for the path set.
CellPlan PlanCells(int rows, int columns, PathSet set);

}  // namespace exactcount
