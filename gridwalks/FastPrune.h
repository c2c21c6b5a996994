#pragma once
// The reachability pruning on 128-bit node sets: the same flood from the
// target as the layered reference form, done by whole-word shifts.
// GridWalk::Prune uses it when the local test of WindowRingTest.h cannot show that
// nothing was cut off; its flags come out exactly as the reference form
// leaves them.

#include <bit>

#include "GridBits.h"

namespace pathwalk {

// Returns the nodes that the flood from the target over the open nodes
// reaches: the target itself and every open node joined to it through open
// nodes. The start node may be reached but is never spread from, as the
// reference form's scan begins at node 1. Inline: the walk's hot loop calls it.
inline gridwalks::NodeBits FloodFromTarget(gridwalks::NodeBits open) {
  using gridwalks::FIRST_COLUMN_BITS;
  using gridwalks::Holds;
  using gridwalks::LAST_COLUMN_BITS;
  using gridwalks::NodeBit;
  using gridwalks::NodeBits;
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

// Returns the set grown by one step up, down, left and right within open.
inline gridwalks::NodeBits Spread(gridwalks::NodeBits set, gridwalks::NodeBits open) {
  const gridwalks::NodeBits moved = set.Lower<11>() | set.Higher<11>() | (set & ~gridwalks::FIRST_COLUMN_BITS).Lower<1>() |
                                 (set & ~gridwalks::LAST_COLUMN_BITS).Higher<1>();
  return set | (moved & open);
}

// Returns what FloodFromTarget(open) returns, for a walk that has just
// entered node and left open without it, where open with node was closed
// (exactly what the flood over it reached) and holds neither the start nor
// node. seeds holds one open neighbour of node for each run of open ring
// places about it (RunSeedsInWindow), at least two.
//
// Every open node then lies in the target's part of open or in the part of
// a seed (it was joined to the target, if through node then through one of
// node's neighbours, which share a part with their run's seed), and the
// target's part holds a seed (node was joined to the target through a
// neighbour). Most cuts close a pocket of one or two nodes, so each seed's
// part is first spread a few steps: a part that stops growing without the
// target is cut off and closes; one that stops growing with it is all that
// stays open; and once a single seed is left unresolved, the others having
// closed, its part is the target's. Only a cut that none of this settles
// floods from the target.
inline gridwalks::NodeBits CloseAfterSplit(gridwalks::NodeBits open, int node, unsigned seeds) {
  using gridwalks::NodeBits;
  constexpr int TARGET = 120;
  constexpr int POCKET_STEPS = 3;  // a part of up to three steps from its seed is found without the flood
  const struct {
    unsigned side;
    int offset;
  } SEED_SIDES[] = {{gridwalks::SIDE_ABOVE, -11}, {gridwalks::SIDE_RIGHT, 1}, {gridwalks::SIDE_BELOW, 11}, {gridwalks::SIDE_LEFT, -1}};
  int unresolved = std::popcount(seeds);
  for (const auto& seed : SEED_SIDES) {
    if (!(seeds & seed.side)) continue;
    NodeBits part = gridwalks::NodeBit(node + seed.offset);
    for (int step = 0; step < POCKET_STEPS; ++step) {
      const NodeBits grown = Spread(part, open);
      if (grown == part) {
        if (gridwalks::Holds(part, TARGET)) return part;
        open &= ~part;
        if (--unresolved <= 1) return open;
        break;
      }
      part = grown;
    }
  }
  return FloodFromTarget(open);
}

}  // namespace pathwalk
