#pragma once
// Floods over the open nodes by whole-word shifts: from the target, the set
// of nodes from which the target can still be reached; and, after the walk
// has entered a node that failed the ring test, the closing of the regions
// that the node has cut off, found by floods from its open neighbours.

#include <array>

#include "GridGeometry.h"
#include "NodeSet.h"
#include "RingTest.h"

namespace gridwalks {

// Returns reached grown by one round of moves over open (reached must lie in
// open): up a row, left a column, up and left once more (away from the
// target, where most of the grid lies), then down a row and right a column,
// each move from all that the moves before it reached, so a round may carry
// it several nodes on. A move by one column starts only from nodes that do
// not lie in the column it would leave the row by.
template <int W>
NodeSet<W> GrowRound(const GridGeometry& grid, const NodeSet<W>& reached, const NodeSet<W>& open) {
  const NodeSet<W> movesLeft = SetFromWords<W>(grid.leavesLeft);
  const NodeSet<W> movesRight = SetFromWords<W>(grid.leavesRight);
  const Shift row = grid.row;
  NodeSet<W> grown = reached | (Lower(reached, row) & open);
  grown = grown | (LowerByOne(grown & movesLeft) & open);
  grown = grown | (Lower(grown, row) & open);
  grown = grown | (LowerByOne(grown & movesLeft) & open);
  grown = grown | (Higher(grown, row) & open);
  grown = grown | (HigherByOne(grown & movesRight) & open);
  return grown;
}

// Returns the nodes that the flood from the target over open reaches: the
// target (which must be open) and every open node joined to it through open
// nodes.
template <int W>
NodeSet<W> FloodFromTarget(const GridGeometry& grid, const NodeSet<W>& open) {
  NodeSet<W> reached;
  Add(reached, grid.target);
  for (;;) {
    const NodeSet<W> grown = GrowRound(grid, reached, open);
    if (grown == reached) return reached;
    reached = grown;
  }
}

// Returns open without the nodes that a flood from seed over open reaches,
// if that flood does not reach the target; else open as it is.
template <int W>
NodeSet<W> CloseIfCutOff(const GridGeometry& grid, const NodeSet<W>& open, NodeSet<W> reached) {
  for (;;) {
    if (Holds(reached, grid.target)) return open;
    const NodeSet<W> grown = GrowRound(grid, reached, open);
    if (grown == reached) return Without(open, reached);
    reached = grown;
  }
}

// The walk has just entered node, and open, closed before (RingTest.h), has
// lost it. Returns open closed again: without every region that no longer
// reaches the target. Every such region holds an open neighbour of node, so
// floods from one open neighbour of each run of open cells around it (at
// most three) find them. The floods grow side by side, one round each in
// turn, so that the work follows the smaller regions, which are the ones cut
// off: a flood that stops growing without the target is a region cut off
// and closes; one that reaches the target leaves every other seed to be
// flooded out, and closed unless it reaches the target too. When one seed
// is left unresolved, its region holds the target: the walk stood on node
// in a closed set, so one of its neighbours reaches the target without it.
template <int W>
NodeSet<W> CloseCutOff(const GridGeometry& grid, NodeSet<W> open, int node, unsigned cellBits) {
  const RunSeeds& seeds = RUN_SEEDS[cellBits];
  const Cells& cells = grid.cells[static_cast<std::size_t>(node)];
  std::array<NodeSet<W>, MAX_RUNS> reached{};
  std::array<bool, MAX_RUNS> pending{};
  int unresolved = seeds.count;
  for (int i = 0; i < seeds.count; ++i) {
    Add(reached[static_cast<std::size_t>(i)], cells[static_cast<std::size_t>(seeds.side[static_cast<std::size_t>(i)])]);
    pending[static_cast<std::size_t>(i)] = true;
  }
  while (unresolved > 1) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(seeds.count); ++i) {
      if (!pending[i]) continue;
      if (Holds(reached[i], grid.target)) {
        // Region i holds the target; every other seed is cut off unless it reaches the target as well.
        for (std::size_t j = 0; j < static_cast<std::size_t>(seeds.count); ++j)
          if (pending[j] && j != i && !Overlaps(reached[j], reached[i])) open = CloseIfCutOff(grid, open, reached[j]);
        return open;
      }
      const NodeSet<W> grown = GrowRound(grid, reached[i], open);
      if (grown == reached[i]) {
        // Region i is all there is of it, and lacks the target: it is cut off,
        // and so is every seed in it.
        open = Without(open, grown);
        for (std::size_t j = 0; j < static_cast<std::size_t>(seeds.count); ++j) {
          if (pending[j] && Overlaps(reached[j], grown)) {
            pending[j] = false;
            --unresolved;
          }
        }
        if (unresolved <= 1) break;
      }
      reached[i] = grown;
    }
  }
  return open;
}

}  // namespace gridwalks
