#pragma once
// Floods over the open nodes by whole-word shifts: from the target, the set
// of nodes from which the target can still be reached; and, after the walk
// has entered a node that failed the ring test, the closing of the regions
// that the node has cut off, found by floods from its open neighbours.

#include <algorithm>
#include <array>

#include "GridGeometry.h"
#include "NodeSet.h"
#include "RingTest.h"

namespace gridwalks {

// Returns reached grown by one round of moves over open (reached must lie in
// open): up a row, left a column, up and left once more (away from the
// target, where most of the grid lies), then down a row and right a column,
// each move from all that the moves before it reached, so a round may carry
// it several nodes on. A move by one column starts only from nodes that do
// not lie in the column it would leave the row by. Up and Down move a set by
// a row.
template <int W, class Up, class Down>
NodeSet<W> GrowRoundBy(const GridGeometry& grid, const NodeSet<W>& reached, const NodeSet<W>& open, Up up, Down down) {
  const NodeSet<W> movesLeft = SetFromWords<W>(grid.leavesLeft);
  const NodeSet<W> movesRight = SetFromWords<W>(grid.leavesRight);
  NodeSet<W> grown = reached | (up(reached) & open);
  grown = grown | (LowerByOne(grown & movesLeft) & open);
  grown = grown | (up(grown) & open);
  grown = grown | (LowerByOne(grown & movesLeft) & open);
  grown = grown | (down(grown) & open);
  grown = grown | (HigherByOne(grown & movesRight) & open);
  return grown;
}

// Returns reached grown by one round of moves over open (see GrowRoundBy),
// working on the words that the round can reach alone: a region much
// smaller than the grid, as a cut-off one mostly is, costs little more than
// its own words. A round moves a node at most two rows and two columns
// towards lower numbers and one row and one column towards higher ones.
template <int W>
NodeSet<W> GrowRoundNear(const GridGeometry& grid, const NodeSet<W>& reached, const NodeSet<W>& open) {
  int low = 0;
  while (low < W - 1 && reached.word[static_cast<std::size_t>(low)] == 0) ++low;
  int high = W - 1;
  while (high > low && reached.word[static_cast<std::size_t>(high)] == 0) --high;
  const Shift row = grid.row;
  const int first = std::max(0, low - 2 * row.words - 4);
  const int last = std::min(W - 1, high + row.words + 2);
  const auto at = [](const NodeSet<W>& s, int i) { return i >= 0 && i < W ? s.word[static_cast<std::size_t>(i)] : 0; };
  NodeSet<W> grown = reached;
  NodeSet<W> moved;
  // Each move: moved := the move of grown over the range, then grown |= moved & open.
  const auto join = [&grown, &moved, &open, first, last]() {
    for (int i = first; i <= last; ++i) {
      const auto k = static_cast<std::size_t>(i);
      grown.word[k] |= moved.word[k] & open.word[k];
    }
  };
  const auto up = [&]() {
    for (int i = first; i <= last; ++i) {
      const std::uint64_t lowWord = at(grown, i + row.words), highWord = at(grown, i + row.words + 1);
      moved.word[static_cast<std::size_t>(i)] = (lowWord >> row.bits) | ((highWord << 1) << (63 - row.bits));
    }
    join();
  };
  const auto left = [&]() {
    for (int i = first; i <= last; ++i) {
      const auto k = static_cast<std::size_t>(i);
      const std::uint64_t next = i + 1 < W ? grown.word[k + 1] & grid.leavesLeft[k + 1] : 0;
      moved.word[k] = ((grown.word[k] & grid.leavesLeft[k]) >> 1) | (next << 63);
    }
    join();
  };
  const auto down = [&]() {
    for (int i = last; i >= first; --i) {
      const std::uint64_t highWord = at(grown, i - row.words), lowWord = at(grown, i - row.words - 1);
      moved.word[static_cast<std::size_t>(i)] = (highWord << row.bits) | ((lowWord >> 1) >> (63 - row.bits));
    }
    join();
  };
  const auto right = [&]() {
    for (int i = last; i >= first; --i) {
      const auto k = static_cast<std::size_t>(i);
      const std::uint64_t before = i > 0 ? grown.word[k - 1] & grid.leavesRight[k - 1] : 0;
      moved.word[k] = ((grown.word[k] & grid.leavesRight[k]) << 1) | (before >> 63);
    }
    join();
  };
  up();
  left();
  up();
  left();
  down();
  right();
  return grown;
}

// Returns reached grown by one round of moves over open (see GrowRoundBy).
template <int W>
NodeSet<W> GrowRound(const GridGeometry& grid, const NodeSet<W>& reached, const NodeSet<W>& open) {
  const Shift row = grid.row;
  const auto withinWord = [&] {
    return GrowRoundBy(
        grid, reached, open, [row](const NodeSet<W>& s) { return LowerWithinWord(s, row.bits); },
        [row](const NodeSet<W>& s) { return HigherWithinWord(s, row.bits); });
  };
  if constexpr (W >= 4) {
    return GrowRoundNear(grid, reached, open);
  } else if constexpr (W == 1) {
    return withinWord();
  } else {
    // Rows of fewer than 64 nodes move by shifts within a word and the next.
    if (row.words == 0) return withinWord();
    return GrowRoundBy(
        grid, reached, open, [row](const NodeSet<W>& s) { return Lower(s, row); },
        [row](const NodeSet<W>& s) { return Higher(s, row); });
  }
}

// Returns whether reached, grown into grown by one round, stayed as it was.
template <int W>
bool StoppedGrowing(const NodeSet<W>& reached, const NodeSet<W>& grown) {
  return SameWords(reached, grown, 0, W - 1);
}

// Returns the nodes that the flood from the target over open reaches: the
// target (which must be open) and every open node joined to it through open
// nodes.
template <int W>
NodeSet<W> FloodFromTarget(const GridGeometry& grid, const NodeSet<W>& open) {
  NodeSet<W> reached;
  Add(reached, grid.target);
  for (;;) {
    const NodeSet<W> grown = GrowRound(grid, reached, open);
    if (StoppedGrowing(reached, grown)) return reached;
    reached = grown;
  }
}

// Returns open without the nodes that a flood from seed over open reaches,
// if that flood does not reach the target; else open as it is.
template <int W>
NodeSet<W> CloseIfCutOff(const GridGeometry& grid, const NodeSet<W>& open, NodeSet<W> reached) {
  for (;;) {
    if (Holds(reached, grid.target)) return open;
    const NodeSet<W> grown = GrowRound(grid, reached, open);
    if (StoppedGrowing(reached, grown)) return Without(open, reached);
    reached = grown;
  }
}

// The walk has just entered node, and open, closed before (RingTest.h), has
// lost it. Returns open closed again: without every region that no longer
// reaches the target. Every such region holds an open neighbour of node, so
// floods from one open neighbour of each run of open places around it (at
// most three) find them. The floods grow side by side, one round each in
// turn, so that the work follows the smaller regions, which are the ones cut
// off: a flood that stops growing without the target is a region cut off
// and closes; one that reaches the target leaves every other seed to be
// flooded out, and closed unless it reaches the target too. When one seed
// is left unresolved, its region holds the target: the walk stood on node
// in a closed set, so one of its neighbours reaches the target without it.
template <int W>
NodeSet<W> CloseCutOff(const GridGeometry& grid, NodeSet<W> open, int node, unsigned placeBits) {
  const RunSeeds& seeds = RUN_SEEDS[placeBits];
  const Places& places = grid.places[static_cast<std::size_t>(node)];
  std::array<NodeSet<W>, MAX_RUNS> reached{};
  std::array<bool, MAX_RUNS> pending{};
  int unresolved = seeds.count;
  for (int i = 0; i < seeds.count; ++i) {
    Add(reached[static_cast<std::size_t>(i)], places[static_cast<std::size_t>(seeds.side[static_cast<std::size_t>(i)])]);
    pending[static_cast<std::size_t>(i)] = true;
  }
  while (unresolved > 1) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(seeds.count); ++i) {
      if (!pending[i]) continue;
      if (Holds(reached[i], grid.target)) {
        // Region i holds the target; every other seed is cut off unless it reaches the target as well.
        for (std::size_t j = 0; j < static_cast<std::size_t>(seeds.count); ++j)
          if (pending[j] && j != i && !Overlaps(reached[j], reached[i])) open = CloseIfCutOff(grid, open, reached[j]);
        return open;
      }
      const NodeSet<W> grown = GrowRound(grid, reached[i], open);
      if (StoppedGrowing(reached[i], grown)) {
        // Region i is all there is of it, and lacks the target: it is cut off,
        // and so is every seed in it.
        open = Without(open, grown);
        for (std::size_t j = 0; j < static_cast<std::size_t>(seeds.count); ++j) {
          if (pending[j] && Overlaps(reached[j], grown)) {
            pending[j] = false;
            --unresolved;
          }
        }
        if (unresolved <= 1) break;
      }
      reached[i] = grown;
    }
  }
  return open;
}

}  // namespace gridwalks
