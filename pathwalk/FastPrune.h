#pragma once
// The reachability pruning on 128-bit node sets: the same flood from the
// target as the layered reference form, done by whole-word shifts.
// GridWalk::Prune uses it when the local test of RingTest.h cannot show that
// nothing was cut off; its flags come out exactly as the reference form
// leaves them.

#include "GridBits.h"

namespace pathwalk {

// Returns the nodes that the flood from the target over the open nodes
// reaches: the target itself and every open node joined to it through open
// nodes. The start node may be reached but is never spread from, as the
// reference form's scan begins at node 1. Inline: the walk's hot loop calls it.
inline common::NodeBits FloodFromTarget(common::NodeBits open) {
  using common::FIRST_COLUMN_BITS;
  using common::Holds;
  using common::LAST_COLUMN_BITS;
  using common::NodeBit;
  using common::NodeBits;
  constexpr int START = 0, TARGET = 120;
  // The start node never spreads: flood without it, and add it at the end
  // when a node next to it was reached.
  const NodeBits free = open & ~NodeBit(START);
  // Sources that may move one column right or left without passing a row's end.
  const NodeBits movesRight = ~LAST_COLUMN_BITS;
  const NodeBits movesLeft = ~FIRST_COLUMN_BITS;
  NodeBits reached = NodeBit(TARGET);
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
  if (Holds(open, START) && (Holds(reached, 1) || Holds(reached, 11))) reached |= NodeBit(START);
  return reached;
}

}  // namespace pathwalk
