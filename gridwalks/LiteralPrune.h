#pragma once
// The reachability pruning as plain layered passes over 256-bit node sets: a
// flood from the target over the available nodes, one layer of equal distance
// per pass, after which every node the flood did not reach is closed. Kept in
// this simple form as the reference for any faster pruning.

#include <bitset>

#include "GridWalk.h"

namespace pathwalk {

// A set of node numbers 0 to 255.
using NodeSet = std::bitset<256>;

// Floods from the target over the walk's available nodes and makes exactly the
// reached ones available: the target and every node that can still reach it.
void LiteralPrune(GridWalk& walk);

}  // namespace pathwalk
