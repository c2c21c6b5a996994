#pragma once
// The exact number of self-avoiding paths between the top-left and the
// bottom-right node of an R by C grid of nodes (moves to the four grid
// neighbours), by a frontier dynamic programme over the grid's cells, and the
// number of those paths that deadwalk's walk can produce.

#include <gmpxx.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "Samplers.h"

namespace exactcount {

// Which paths to count, and the largest grid, in nodes, that a count takes:
// those of the samplers' descriptions.
using samplers::MAX_GRID_NODES;
using samplers::PathSet;
// The default memory budget of a count: 4 GiB.
inline constexpr std::uint64_t DEFAULT_MAX_MEMORY = std::uint64_t{4} << 30;

struct CountLimits {
  std::uint64_t maxMemoryBytes = DEFAULT_MAX_MEMORY;  // the state tables never grow past this
  // The most states the count steps across cells, all cells together; past
  // it the count stops (WorkLimit). A measure of the work that, unlike the
  // clock, gives the same outcome on every run. 0: no limit.
  std::uint64_t maxStatesStepped = 0;
  const std::atomic<bool>* cancel = nullptr;          // set from outside: stop soon
  // Called now and then (at least once a cell) with the cells done of all and
  // the states in the frontier now; optional.
  std::function<void(int cellsDone, int cellsTotal, std::size_t states)> progress;
};

enum class CountOutcome { Done, WorkLimit, OverBudget, Cancelled };

struct CountRun {
  CountOutcome outcome;
  mpz_class count;          // the number of paths when the outcome is Done, else 0
  std::size_t widestStates; // the most frontier states held at once (so far)
  double seconds;           // the time the count took
};

// Returns the number of corner-to-corner paths of the set on a grid of the
// given rows and columns (both at least 1, rows * columns at most
// MAX_GRID_NODES; std::invalid_argument otherwise), or how the count stopped.
// A 1 by 1 grid has one path, the empty walk that starts on the target.
CountRun CountPaths(int rows, int cols, PathSet set, const CountLimits& limits);

}  // namespace exactcount
