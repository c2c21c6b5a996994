// The cells of the turned grid and the rule that keeps deadwalk's paths.

#include "CellPlan.h"

#include <algorithm>

namespace exactcount {

CellPlan PlanCells(int rows, int columns, PathSet set) {
  CellPlan plan;
  plan.height = std::max(rows, columns);
  plan.width = std::min(rows, columns);
  const int h = plan.height, w = plan.width;
  plan.cells.assign(static_cast<std::size_t>(h) * static_cast<std::size_t>(w), 0);
  const auto at = [&plan, w](int r, int c) -> std::uint8_t& {
    return plan.cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(w) + static_cast<std::size_t>(c)];
  };
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      if (c + 1 < w) at(r, c) |= CELL_RIGHT;
      if (r + 1 < h) at(r, c) |= CELL_DOWN;
    }
  }
  at(0, 0) |= CELL_START;
  at(h - 1, w - 1) |= CELL_TARGET;
  // deadwalk's walk steps from the node just above the target onto the
  // target whenever it gets there, so a path that enters that node from
  // above and leaves it to the left is out of its reach. (Leaving it
  // upwards, or entering it from the left and going on, cannot lie on a
  // corner-to-corner path at all.) The node has neighbours up and left only
  // when the grid has at least three rows and two columns. Turned over the
  // diagonal, the node becomes the one left of the target, and its
  // neighbours up and left swap roles, so the rule reads the same.
  if (set == PathSet::DeadwalkReachable && rows >= 3 && columns >= 2) {
    if (rows >= columns)
      at(h - 2, w - 1) |= CELL_NO_UP_LEFT;
    else
      at(h - 1, w - 2) |= CELL_NO_UP_LEFT;
  }
  return plan;
}

}  // namespace exactcount
