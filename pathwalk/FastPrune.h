#pragma once
// The reachability pruning on 128-bit node sets: the same flood from the
// target as the layered reference form, done by whole-word shifts, and a local
// test on the node the walk entered last that tells when no flood is needed.
// GridWalk::Prune uses these; its flags come out exactly as the reference
// form leaves them.

#include <cstdint>

#include "NodeBits.h"

namespace pathwalk {

// Returns the nodes that the flood from the target over the open nodes
// reaches: the target itself and every open node joined to it through open
// nodes. The start node may be reached but is never spread from, as the
// reference form's scan begins at node 1.
NodeBits FloodFromTarget(NodeBits open);

// Returns whether the open grid neighbours of node all lie on one run of open
// cells of the ring of eight cells around it, so that they stay joined to one
// another without node.
bool JoinedAround(NodeBits open, std::int16_t node);

}  // namespace pathwalk
