#pragma once
// The pruned walk's open set on a small grid, as two 64-bit words that stay
// in registers: grids of at most 128 nodes whose rows hold at most 30
// nodes, so that the three rows of the window about a node (2 C + 3 bits)
// come out of the set in one 64-bit read. Here too the window, the ring
// test (RingTest.h) and the closing of the regions cut off, but the closing
// grows regions from the seeds of the runs about the node instead of
// flooding from the target: most cuts close a pocket of one or two nodes,
// and a region cut off is mostly far smaller than the target's.

#include <array>
#include <cstdint>

#include "GridBits.h"
#include "GridGeometry.h"
#include "NodeWindow.h"
#include "RingTest.h"

namespace gridwalks {

inline constexpr int PAIR_MAX_NODES = 128;
inline constexpr int PAIR_MAX_COLUMNS = 30;

// The grid as the two-word sets see it.
struct PairGrid {
  int columns = 0;
  int target = 0;
  NodeBits all;          // every node
  NodeBits leavesLeft;   // every node but those of the first column
  NodeBits leavesRight;  // every node but those of the last column
};

// Returns whether the grid's walks can keep their sets in two words (NodeBits).
inline bool FitsPair(const GridGeometry& grid) { return grid.nodes <= PAIR_MAX_NODES && grid.columns <= PAIR_MAX_COLUMNS; }

// Returns the grid's sets as pairs (the grid must fit, FitsPair).
inline PairGrid MakePairGrid(const GridGeometry& grid) {
  const auto pair = [](const std::array<std::uint64_t, MAX_WORDS>& words) { return NodeBits{words[0], words[1]}; };
  return {grid.columns, grid.target, pair(grid.allNodes), pair(grid.leavesLeft), pair(grid.leavesRight)};
}

// Returns the 64 bits of the set from node `first` on (first from -63 to
// 127), nodes below 0 and beyond 127 as 0: the set as one 128-bit word
// shifted down by first if it is not negative, then up by -first if it is,
// both without a branch.
inline std::uint64_t BitsFrom(NodeBits set, int first) {
  const __uint128_t whole = (static_cast<__uint128_t>(set.high) << 64) | set.low;
  const int down = first > 0 ? first : 0;
  const int up = down - first;
  return static_cast<std::uint64_t>(whole >> down) << up;
}

// Returns the 3 by 3 window about node in NodeWindow.h's bit order, places
// beyond the grid's top and bottom as 0; those beyond its left and right
// edges are for the caller to mask.
inline unsigned WindowAbout(NodeBits set, int node, int columns) {
  const std::uint64_t rows = BitsFrom(set, node - columns - 1);
  return static_cast<unsigned>((rows & 7) | ((rows >> columns) & 7) << 3 | ((rows >> (2 * columns)) & 7) << 6);
}

// The grid's width as the two-word walk reads it: COLUMNS when it is fixed
// at compile time (above 0: every shift by a row is then by a constant), else
// the PairGrid's, read at run time.
template <int COLUMNS>
constexpr int PairColumns(const PairGrid& grid) {
  if constexpr (COLUMNS > 0) return COLUMNS;
  return grid.columns;
}

// Returns set grown by one step up, down, left and right within open, on a
// grid of COLUMNS columns (0: the grid's own, at run time).
template <int COLUMNS = 0>
inline NodeBits Spread(const PairGrid& grid, NodeBits set, NodeBits open) {
  const int columns = PairColumns<COLUMNS>(grid);
  const NodeBits moved =
      Lower(set, columns) | Higher(set, columns) | Lower(set & grid.leavesLeft, 1) | Higher(set & grid.leavesRight, 1);
  return set | (moved & open);
}

// The walk has just entered node, failing the ring test with the open places
// placeBits (PlaceBits) about it, and open, closed before (RingTest.h), has
// lost it. Returns open closed again: without every region that no longer
// reaches the target.
//
// Every region of open holds a seed (an open neighbour of each run of open
// places about node, from RUN_SEEDS): it held a node joined to the target
// through node, so through one of node's open neighbours, which shares a
// region with its run's seed. The target's region is one of them. So the
// regions of the seeds grow side by side, a step at a time, and the work
// follows the smallest, mostly a pocket of a node or two: a region that
// stops growing without the target is cut off and closes; one that stops
// growing with it is all that stays open; once a single seed is left
// unresolved, the others having closed, its region is the target's. COLUMNS
// as for Spread.
template <int COLUMNS = 0>
inline NodeBits PairCloseCutOff(const PairGrid& grid, NodeBits open, int node, unsigned placeBits) {
  const RunSeeds& seeds = RUN_SEEDS[placeBits];
  const int columns = PairColumns<COLUMNS>(grid);
  const std::array<int, SIDES> offsets = {-columns, -1, 1, columns};  // in Place order
  const auto seedSet = [&](int i) { return NodeBit(node + offsets[seeds.side[static_cast<std::size_t>(i)]]); };
  if (seeds.count == 2) {
    // The common cut in two: the first region to stop settles both.
    NodeBits first = seedSet(0), second = seedSet(1);
    for (;;) {
      const NodeBits grownFirst = Spread<COLUMNS>(grid, first, open), grownSecond = Spread<COLUMNS>(grid, second, open);
      const bool firstDone = grownFirst == first, secondDone = grownSecond == second;
      if (firstDone || secondDone) {
        const NodeBits done = firstDone ? first : second;
        return Holds(done, grid.target) ? done : Without(open, done);
      }
      first = grownFirst;
      second = grownSecond;
    }
  }
  std::array<NodeBits, MAX_RUNS> regions;
  int unresolved = seeds.count;
  for (int i = 0; i < unresolved; ++i) regions[static_cast<std::size_t>(i)] = seedSet(i);
  while (unresolved > 1) {
    for (int i = 0; i < unresolved; ++i) {
      NodeBits& region = regions[static_cast<std::size_t>(i)];
      const NodeBits grown = Spread<COLUMNS>(grid, region, open);
      if (grown == region) {
        if (Holds(region, grid.target)) return region;
        open = Without(open, region);
        region = regions[static_cast<std::size_t>(--unresolved)];
        --i;
      } else {
        region = grown;
      }
    }
  }
  return open;
}

}  // namespace gridwalks
