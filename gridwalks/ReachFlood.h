#pragma once
// The flood from the target over the open nodes, by whole-word shifts: the
// set of nodes from which the target can still be reached.

#include "GridGeometry.h"
#include "NodeSet.h"

namespace gridwalks {

// Returns the nodes that the flood from the target over open reaches: the
// target (which must be open) and every open node joined to it through open
// nodes.
template <int W>
NodeSet<W> FloodFromTarget(const GridGeometry& grid, const NodeSet<W>& open) {
  const NodeSet<W> movesLeft = SetFromWords<W>(grid.leavesLeft) & open;
  const NodeSet<W> movesRight = SetFromWords<W>(grid.leavesRight) & open;
  const Shift row = grid.row;
  NodeSet<W> reached;
  Add(reached, grid.target);
  // Each round moves the flood up a row, left a column, up and left once
  // more (away from the target, where most of the grid lies), then down a
  // row and right a column, each move from all that the moves before it
  // reached, so a round may carry it several nodes on; the rounds end when
  // one adds nothing. A move by one column starts only from nodes that do
  // not lie in the column it would leave the row by.
  for (;;) {
    NodeSet<W> grown = reached | (Lower(reached, row) & open);
    grown = grown | (LowerByOne(grown & movesLeft) & open);
    grown = grown | (Lower(grown, row) & open);
    grown = grown | (LowerByOne(grown & movesLeft) & open);
    grown = grown | (Higher(grown, row) & open);
    grown = grown | (HigherByOne(grown & movesRight) & open);
    if (grown == reached) return reached;
    reached = grown;
  }
}

}  // namespace gridwalks
