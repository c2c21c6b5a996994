// The count of a grid's paths: the limits on the grid, the grid of one node,
// and the choice of key for the frontier.

#include "PathCount.h"

#include <stdexcept>

#include "CellPlan.h"
#include "FrontierCount.h"

namespace exactcount {

CountRun CountPaths(int rows, int cols, PathSet set, const CountLimits& limits) {
  if (rows < 1 || cols < 1 || rows > MAX_GRID_NODES || cols > MAX_GRID_NODES || rows * cols > MAX_GRID_NODES)
    throw std::invalid_argument("a grid of at least 1 by 1 and at most 1024 nodes");
  if (rows * cols == 1) {
    // The start is the target: the one path has no step.
    return CountRun{CountOutcome::Done, 1, 1, 0};
  }
  const CellPlan plan = PlanCells(rows, cols, set);
  if (plan.width + 1 <= KeyPlugs<std::uint64_t>()) return CountOnPlan<std::uint64_t>(plan, limits);
  return CountOnPlan<WideKey>(plan, limits);
}

}  // namespace exactcount
