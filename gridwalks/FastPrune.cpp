// The fast pruning. GridWalk keeps its available flags of nodes 0 to 120 as a
// 128-bit set, and notes whether that set is closed: exactly the set that
// the flood from the target over it reaches. It is closed at the start of a
// trial (every node but the start is open, and the grid without a corner is
// joined) and after every Prune, and it stays closed when the walk enters a
// node that passes the local test of WindowRingTest.h. Any other change (entering
// the target, entering a node that fails the test, a flag set from outside)
// leaves it not known to be closed, and the next Prune floods.
//
// The flood reads the full grid neighbourhood of every node it spreads from,
// as the reference form does: it spreads from the target and from open nodes
// only, and Step compacts the slots of the nodes on the path alone.

#include "FastPrune.h"

#include "GridWalk.h"

namespace pathwalk {

void GridWalk::FastPrune() {
  if (closed_) return;
  // The flood's set is the target and the open nodes joined to it: exactly
  // those stay available, the cut-off ones close.
  availableBits_ = FloodFromTarget(availableBits_);
  closed_ = true;
}

}  // namespace pathwalk
