#pragma once
// The shape of an R by C grid as the walks see it: node = row * C + column,
// the start node 0 in the top-left corner and the target R * C - 1 in the
// bottom-right one; the masks and the row shift of the flood; and, for every
// node, the eight places around it.

#include <array>
#include <cstdint>
#include <vector>

#include "NodeSet.h"

namespace gridwalks {

inline constexpr int MIN_SIDE = 2;
inline constexpr int MAX_NODES = 64 * MAX_WORDS;

// The places around a node, in this order: the four grid neighbours above,
// left, right and below (the sides of a step table's index, bits 0 to 3),
// then the corners above left, above right, below left and below right.
// A place beyond the grid's edge holds the node itself: the node that the
// walk stands on is never open, so such a place reads as closed.
enum Place : int { ABOVE, LEFT, RIGHT, BELOW, ABOVE_LEFT, ABOVE_RIGHT, BELOW_LEFT, BELOW_RIGHT, PLACES };
inline constexpr int SIDES = 4;
using Places = std::array<std::int16_t, PLACES>;

struct GridGeometry {
  int rows = 0;
  int columns = 0;
  int nodes = 0;
  int target = 0;
  int words = 0;    // the words of a node set: the least power of two that holds the nodes
  Shift row;        // a shift by one row
  std::array<std::uint64_t, MAX_WORDS> allNodes{};
  std::array<std::uint64_t, MAX_WORDS> leavesLeft{};   // every node but those of the first column
  std::array<std::uint64_t, MAX_WORDS> leavesRight{};  // every node but those of the last column
  std::vector<Places> places;                           // per node

  // Returns the row and the column of a node.
  int Row(int node) const { return node / columns; }
  int Column(int node) const { return node % columns; }
  // Returns the distance of a node from the target in grid steps.
  int Distance(int node) const { return (rows - 1 - Row(node)) + (columns - 1 - Column(node)); }
};

// Returns the geometry of a grid of rows by columns (2 <= rows, columns; rows * columns <= MAX_NODES).
GridGeometry MakeGeometry(int rows, int columns);

}  // namespace gridwalks
