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
// reference form's scan begins at node 1.
common::NodeBits FloodFromTarget(common::NodeBits open);

}  // namespace pathwalk
