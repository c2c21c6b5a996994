// The reachability pruning: the examples worked out by hand, and pruning in the
// states of real walks against a flood over grid coordinates.

#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <vector>

#include "GridWalk.h"
#include "LiteralPrune.h"
#include "WindowRingTest.h"
#include "PrunedWalkModel.h"

namespace {

using pathwalk::GridWalk;
using platform::Real;

void PlaceWalk(GridWalk& walk, const std::vector<int>& prefix) {
  walk.StartTrial();
  for (std::size_t k = 1; k < prefix.size(); ++k) walk.Enter(static_cast<std::int16_t>(prefix[k]));
}

// Expects exactly the nodes of 0 to 120 that are neither on the path nor in closed to be available.
void ExpectAvailableExcept(const GridWalk& walk, const std::vector<int>& path, const std::set<int>& closed) {
  const std::set<int> onPath(path.begin(), path.end());
  for (std::int16_t node = 0; node <= 120; ++node)
    EXPECT_EQ(walk.Available(node), !onPath.contains(node) && !closed.contains(node)) << "node " << node;
  EXPECT_FALSE(walk.Available(-1));
}

TEST(PathwalkPrune, NothingIsCutOffAtTheFirstStep) {
  GridWalk walk;
  walk.StartTrial();
  pathwalk::LiteralPrune(walk);
  ExpectAvailableExcept(walk, {0}, {});
}

TEST(PathwalkPrune, TheCornerBehindTheWalkIsClosed) {
  const std::vector<int> path = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 21};
  GridWalk walk;
  PlaceWalk(walk, path);
  walk.Prune();
  ExpectAvailableExcept(walk, path, {10});
  walk.Step();
  EXPECT_EQ(walk.CurrentNode(), 32);
  EXPECT_EQ(walk.Weight(), Real::FromInt(1));
}

TEST(PathwalkPrune, AWholeEnclosedRegionGoesInOneCall) {
  const std::vector<int> path = {0, 1, 2, 3, 14, 25, 36, 35, 34, 33};
  GridWalk walk;
  PlaceWalk(walk, path);
  walk.Prune();
  ExpectAvailableExcept(walk, path, {11, 12, 13, 22, 23, 24});
  walk.Step();
  EXPECT_EQ(walk.CurrentNode(), 44);
  EXPECT_EQ(walk.Weight(), Real::FromInt(1));
}

// Before every step of many walks: after pruning, exactly the nodes that can
// reach the target around the walk's nodes are available, the target among them.
TEST(PathwalkPrune, MatchesAFloodOverGridCoordinatesThroughWholeWalks) {
  for (double bias : {0.0, 0.6, -0.6}) {
    for (std::int32_t seed = 0; seed < 60; ++seed) {
      GridWalk walk;
      walk.Generator().Seed(seed * 523);
      walk.SetBias(Real::Of(bias));
      walk.StartTrial();
      pathwalk_testing::NodeFlags taken{};
      taken[0] = true;
      while (walk.CurrentNode() < 120) {
        walk.Prune();
        const pathwalk_testing::NodeFlags open = pathwalk_testing::ReachableFromTarget(taken);
        for (std::int16_t node = 0; node <= 120; ++node)
          ASSERT_EQ(walk.Available(node), open[static_cast<std::size_t>(node)])
              << "bias " << bias << " seed " << seed << " node " << node << " at step " << walk.PathLength();
        ASSERT_TRUE(walk.Available(120));
        ASSERT_FALSE(walk.Available(-1));
        walk.Step();
        taken[static_cast<std::size_t>(walk.CurrentNode())] = true;
      }
    }
  }
}

}  // namespace

namespace {

// The seeds of the runs about a node: one open neighbour for each run of
// open ring cells, so that the neighbours are joined exactly when there is
// at most one.
TEST(PathwalkRingTest, RunSeedsAreOpenNeighboursOneForEachRun) {
  const struct {
    unsigned side;
    int windowBit;
  } SIDES[] = {{gridwalks::SIDE_ABOVE, 1}, {gridwalks::SIDE_LEFT, 3}, {gridwalks::SIDE_RIGHT, 5}, {gridwalks::SIDE_BELOW, 7}};
  for (unsigned window = 0; window < 512; ++window) {
    const unsigned seeds = pathwalk::ring::RUN_SEEDS[window];
    EXPECT_EQ(std::popcount(seeds) <= 1, pathwalk::ring::JOINED_WINDOWS[window]) << "window " << window;
    int openNeighbours = 0;
    for (const auto& side : SIDES) {
      const bool open = (window >> side.windowBit) & 1;
      openNeighbours += open;
      if (seeds & side.side) {
        EXPECT_TRUE(open) << "window " << window;
      }
    }
    EXPECT_EQ(seeds == 0, openNeighbours == 0) << "window " << window;
  }
  // Above and right joined through the corner between them, below apart: two runs.
  EXPECT_EQ(pathwalk::ring::RUN_SEEDS[(1u << 1) | (1u << 2) | (1u << 5) | (1u << 7)], gridwalks::SIDE_ABOVE | gridwalks::SIDE_BELOW);
}

}  // namespace
