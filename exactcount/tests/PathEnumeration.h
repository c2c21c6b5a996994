#pragma once
// Counts corner-to-corner paths by trying every walk, depth first: the slow,
// obvious way, to check the frontier programme against.

#include <cstdint>

namespace exactcount::testing {

// Returns the number of self-avoiding paths from the top-left to the
// bottom-right node of a rows by columns grid of nodes.
std::uint64_t EnumerateAllPaths(int rows, int columns);

// Returns the number of distinct complete paths that deadwalk's walk can
// produce on a rows by columns grid (rows * columns at most 64): every walk
// along deadwalk's own neighbour table that, at each node, takes the target
// when the first unvisited slot holds it and otherwise tries each unvisited
// neighbour in turn.
std::uint64_t EnumerateDeadwalkPaths(int rows, int columns);

}  // namespace exactcount::testing
