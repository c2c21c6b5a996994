// The fast pruning. GridWalk keeps its available flags of nodes 0 to 120 as a
// 128-bit set, and notes whether that set is closed: exactly the set that
// the flood from the target over it reaches. It is closed at the start of a
// trial (every node but the start is open, and the grid without a corner is
// joined) and after every Prune, and it stays closed when the walk enters a
// node that passes the local test of RingTest.h. Any other change (entering
// the target, entering a node that fails the test, a flag set from outside)
// leaves it not known to be closed, and the next Prune floods.
//
// The flood reads the full grid neighbourhood of every node it spreads from,
// as the reference form does: it spreads from the target and from open nodes
// only, and Step compacts the slots of the nodes on the path alone.

#include "FastPrune.h"

#include "GridWalk.h"

namespace pathwalk {

using common::FIRST_COLUMN_BITS;
using common::LAST_COLUMN_BITS;

NodeBits FloodFromTarget(NodeBits open) {
  // The start node never spreads: flood without it, and add it at the end
  // when a node next to it was reached.
  const NodeBits free = open & ~NodeBit(START_NODE);
  // Sources that may move one column right or left without passing a row's end.
  const NodeBits movesRight = ~LAST_COLUMN_BITS;
  const NodeBits movesLeft = ~FIRST_COLUMN_BITS;
  NodeBits reached = NodeBit(TARGET_NODE);
  // Each round moves the flood up a row, left a column, up and left once
  // more (the ways away from the target, where most of the grid lies), then
  // down a row and right a column, each move from all that the moves before
  // it reached, so a round may carry it several nodes on; the rounds end
  // when one adds nothing.
  for (;;) {
    NodeBits grown = reached | (reached.Lower<11>() & free);
    grown |= (grown & movesLeft).Lower<1>() & free;
    grown |= grown.Lower<11>() & free;
    grown |= (grown & movesLeft).Lower<1>() & free;
    grown |= grown.Higher<11>() & free;
    grown |= (grown & movesRight).Higher<1>() & free;
    if (grown == reached) break;
    reached = grown;
  }
  if (Holds(open, START_NODE) && (Holds(reached, 1) || Holds(reached, 11))) reached |= NodeBit(START_NODE);
  return reached;
}

void GridWalk::FastPrune() {
  if (closed_) return;
  // The flood's set is the target and the open nodes joined to it: exactly
  // those stay available, the cut-off ones close.
  availableBits_ = FloodFromTarget(availableBits_);
  closed_ = true;
}

}  // namespace pathwalk
