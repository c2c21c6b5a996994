// The word-shift floods and the ring test against the plain flood of
// WalkReference.h, on the states of many walks (winding ones at a high bias
// among them) and on random sets of open nodes, on grids up to 1024 nodes.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "GridGeometry.h"
#include "PairFlood.h"
#include "ReachFlood.h"
#include "RingTest.h"
#include "WalkReference.h"

namespace {

using gridwalks::GridGeometry;
using gridwalks::NodeSet;
using gridwalks::WalkKind;

template <int W>
NodeSet<W> ToSet(const reference::Flags& open) {
  NodeSet<W> set;
  for (std::size_t i = 0; i < open.size(); ++i)
    if (open[i]) gridwalks::Add(set, static_cast<int>(i));
  return set;
}

template <int W>
reference::Flags ToFlags(const NodeSet<W>& set, int nodes) {
  reference::Flags flags(static_cast<std::size_t>(nodes));
  for (int i = 0; i < nodes; ++i) flags[static_cast<std::size_t>(i)] = gridwalks::Holds(set, i);
  return flags;
}

// Returns the set as a NodeBits (W of 1 or 2).
template <int W>
gridwalks::NodeBits ToPair(const NodeSet<W>& set) {
  static_assert(W <= 2);
  if constexpr (W == 1)
    return {set.word[0], 0};
  else
    return {set.word[0], set.word[1]};
}

// Replays walks of the pruned walk node by node. At every state: the flood
// from the target agrees with the plain flood; when the ring test passes on
// entering a node, the plain flood closes nothing; when it fails,
// CloseCutOff leaves exactly what the plain flood leaves, and so does
// PairCloseCutOff on a grid whose sets fit two words (NodeBits), its width
// read at run time or, 11 columns wide, fixed at compile time.
template <int W>
void CheckWalkStates(const GridGeometry& grid, double bias, int walks, int& floods) {
  const reference::Grid plain(grid.rows, grid.columns);
  const auto& neighbours = plain.pruned;
  reference::Uniform uniform(99);
  for (int w = 0; w < walks; ++w) {
    const reference::Walk walk = reference::RunWalk(WalkKind::Pruned, plain, bias, uniform);
    reference::Flags open(static_cast<std::size_t>(grid.nodes), 1);
    open[0] = 0;
    for (std::size_t k = 1; k + 1 < walk.path.size(); ++k) {
      const int node = walk.path[k];
      open[static_cast<std::size_t>(node)] = 0;
      const reference::Flags closed = reference::Flood(neighbours, open);
      const NodeSet<W> set = ToSet<W>(open);
      ASSERT_EQ(ToFlags(gridwalks::FloodFromTarget(grid, set), grid.nodes), closed) << "step " << k;
      const unsigned around = gridwalks::PlaceBits(set, grid.places[static_cast<std::size_t>(node)]);
      if (gridwalks::JoinedAround(around)) {
        ASSERT_EQ(closed, open) << "the ring test passed, but entering node " << node << " cut something off";
      } else {
        ++floods;
        ASSERT_EQ(ToFlags(gridwalks::CloseCutOff(grid, set, node, around), grid.nodes), closed) << "step " << k;
        if constexpr (W <= 2) {
          if (gridwalks::FitsPair(grid)) {
            const gridwalks::PairGrid pairGrid = gridwalks::MakePairGrid(grid);
            const gridwalks::NodeBits pairs = gridwalks::PairCloseCutOff(pairGrid, ToPair(set), node, around);
            ASSERT_TRUE(pairs == ToPair(ToSet<W>(closed))) << "step " << k;
            // With the width fixed at compile time, on grids as wide as the dialogues'.
            if (grid.columns == gridwalks::ROW_BITS) {
              const gridwalks::NodeBits fixed =
                  gridwalks::PairCloseCutOff<gridwalks::ROW_BITS>(pairGrid, ToPair(set), node, around);
              ASSERT_TRUE(fixed == ToPair(ToSet<W>(closed))) << "step " << k;
            }
          }
        }
      }
      open = closed;
    }
  }
}

// Random open sets (the target always open) of several densities: the flood
// from the target agrees with the plain flood.
template <int W>
void CheckRandomSets(const GridGeometry& grid, int sets) {
  const auto neighbours = reference::Neighbours(WalkKind::Pruned, grid.rows, grid.columns);
  std::mt19937_64 engine(7);
  for (int s = 0; s < sets; ++s) {
    std::bernoulli_distribution isOpen(0.45 + 0.1 * (s % 5));
    reference::Flags open(static_cast<std::size_t>(grid.nodes));
    for (std::size_t i = 0; i < open.size(); ++i) open[i] = isOpen(engine);
    open.back() = 1;
    ASSERT_EQ(ToFlags(gridwalks::FloodFromTarget(grid, ToSet<W>(open)), grid.nodes), reference::Flood(neighbours, open));
  }
}

template <int W>
void CheckGrid(const GridGeometry& grid, int& floods) {
  // Large grids: one winding walk.
  const bool large = grid.nodes > 300;
  for (const double bias : {0.9, 0.0, 0.5, -0.5}) {
    if (large && bias != 0.9) continue;
    SCOPED_TRACE(testing::Message() << grid.rows << "x" << grid.columns << " bias " << bias);
    CheckWalkStates<W>(grid, bias, large ? 1 : 6, floods);
    CheckRandomSets<W>(grid, 10);
  }
}

struct PruneCase {
  int rows, cols;
};

class PruneAgreement : public testing::TestWithParam<PruneCase> {};

TEST_P(PruneAgreement, FloodsAndRingTestAgreeWithThePlainFlood) {
  const GridGeometry grid = gridwalks::MakeGeometry(GetParam().rows, GetParam().cols);
  int floods = 0;
  switch (grid.words) {
    case 1: CheckGrid<1>(grid, floods); break;
    case 2: CheckGrid<2>(grid, floods); break;
    case 4: CheckGrid<4>(grid, floods); break;
    case 8: CheckGrid<8>(grid, floods); break;
    default: CheckGrid<16>(grid, floods); break;
  }
  // Walks that cut nothing off would leave CloseCutOff untried.
  if (grid.nodes >= 25) {
    EXPECT_GT(floods, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, PruneAgreement,
                         testing::Values(PruneCase{2, 2}, PruneCase{2, 9}, PruneCase{9, 2}, PruneCase{3, 3}, PruneCase{5, 5},
                                         PruneCase{11, 11}, PruneCase{8, 16}, PruneCase{7, 31}, PruneCase{31, 7},
                                         PruneCase{16, 64}, PruneCase{2, 512}, PruneCase{512, 2}, PruneCase{32, 32},
                                         PruneCase{4, 100}),
                         [](const testing::TestParamInfo<PruneCase>& param) {
                           return std::to_string(param.param.rows) + "x" + std::to_string(param.param.cols);
                         });

}  // namespace
