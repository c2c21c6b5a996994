#pragma once
// Puts a walk on a chosen path of grid neighbours, so that a test can step it
// from a node with chosen neighbours visited.

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>

#include "DeadEndWalk.h"

namespace deadwalk {

// Returns whether the two nodes are neighbours on the 11 by 11 grid.
inline bool GridNeighbours(int a, int b) {
  const int rowDistance = std::abs(a / 11 - b / 11);
  const int columnDistance = std::abs(a % 11 - b % 11);
  return rowDistance + columnDistance == 1;
}

// Builds the grid and lays the walk along the nodes after node 0.
inline void LayPath(DeadEndWalk& walk, std::initializer_list<int> nodes) {
  walk.BuildGrid(11, 11);
  walk.StartWalk();
  int previous = 0;
  for (int node : nodes) {
    ASSERT_TRUE(GridNeighbours(previous, node)) << previous << " to " << node;
    walk.MoveOnTo(static_cast<std::int16_t>(node));
    previous = node;
  }
}

}  // namespace deadwalk
