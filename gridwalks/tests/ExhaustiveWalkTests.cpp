// Every walk on small grids, with its probability measured from the draws
// that lead to it: each path to the target must carry X = 1 / probability,
// so that the mean of X is the number of paths the walk can take, and the
// paths must be exactly those that brute force finds.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "GridWalker.h"
#include "WalkProbe.h"
#include "WalkReference.h"

namespace {

using gridwalks::GridWalker;
using gridwalks::WalkKind;

struct Grid {
  int rows, cols;
};

// Counts the corner-to-corner paths of the full grid that move from node
// `from` straight to node `to`.
long long PathsWithMove(int rows, int cols, int from, int to) {
  const auto slots = reference::Neighbours(WalkKind::Pruned, rows, cols);
  const int target = rows * cols - 1;
  std::vector<bool> visited(static_cast<std::size_t>(rows * cols), false);
  std::function<long long(int, bool)> count = [&](int node, bool moved) -> long long {
    if (node == target) return moved ? 1 : 0;
    long long total = 0;
    for (const int m : slots[static_cast<std::size_t>(node)]) {
      if (visited[static_cast<std::size_t>(m)]) continue;
      visited[static_cast<std::size_t>(m)] = true;
      total += count(m, moved || (node == from && m == to));
      visited[static_cast<std::size_t>(m)] = false;
    }
    return total;
  };
  visited[0] = true;
  return count(0, false);
}

TEST(BruteForceCounts, MatchTheKnownCounts) {
  EXPECT_EQ(reference::AllPaths(2, 2), 2);
  EXPECT_EQ(reference::AllPaths(3, 3), 12);
  EXPECT_EQ(reference::AllPaths(4, 4), 184);
  EXPECT_EQ(reference::AllPaths(5, 5), 8512);
  EXPECT_EQ(reference::AllPaths(3, 4), 38);
  EXPECT_EQ(reference::AllPaths(3, 5), 125);
  EXPECT_EQ(reference::AllPaths(5, 3), 125);
  for (int n = 2; n <= 9; ++n) {
    // A ladder of two rows or two columns: at each rung the path crosses or not.
    EXPECT_EQ(reference::AllPaths(2, n), 1LL << (n - 1));
    EXPECT_EQ(reference::AllPaths(n, 2), 1LL << (n - 1));
    // The dead-end walk reaches all of the two-row ladder's paths, but on the
    // two-column one the node above the target never steps left, losing the
    // 2^(n-3) paths that come down the right column to it and turn there.
    EXPECT_EQ(reference::DeadEndPaths(2, n), 1LL << (n - 1));
    if (n >= 3) {
      EXPECT_EQ(reference::DeadEndPaths(n, 2), 3LL << (n - 3));
    }
  }
}

// The moves that the dead-end grid leaves out lose no path: what the walk
// cannot reach are exactly the paths that step left from the node above the
// target.
TEST(BruteForceCounts, DeadEndWalkLosesOnlyTheTurnLeftAboveTheTarget) {
  for (const Grid g : {Grid{2, 2}, Grid{2, 5}, Grid{5, 2}, Grid{3, 3}, Grid{4, 4}, Grid{3, 5}, Grid{5, 3}, Grid{4, 5}, Grid{5, 5}}) {
    const int above = g.rows * g.cols - 1 - g.cols;
    EXPECT_EQ(reference::DeadEndPaths(g.rows, g.cols),
              reference::AllPaths(g.rows, g.cols) - PathsWithMove(g.rows, g.cols, above, above - 1))
        << g.rows << "x" << g.cols;
  }
}

struct ExhaustiveCase {
  Grid grid;
  WalkKind kind;
};

class ExhaustiveWalks : public testing::TestWithParam<ExhaustiveCase> {};

TEST_P(ExhaustiveWalks, EveryPathCarriesTheReciprocalOfItsProbability) {
  {
    const Grid g = GetParam().grid;
    const WalkKind kind = GetParam().kind;
    const int nodes = g.rows * g.cols, target = nodes - 1;
    const auto deadEndSlots = reference::Neighbours(WalkKind::DeadEnd, g.rows, g.cols);
    {
      const long long paths = kind == WalkKind::Pruned ? reference::AllPaths(g.rows, g.cols) : reference::DeadEndPaths(g.rows, g.cols);
      for (const double bias : {-0.9, -0.5, 0.0, 0.3, 0.5, 0.9}) {
        SCOPED_TRACE(testing::Message() << "bias " << bias);
        const GridWalker walker(kind, g.rows, g.cols, bias);
        std::set<std::vector<int>> complete;
        long long walksToTarget = 0;
        double sumX = 0, total = 0;
        probe::EnumerateWalks(walker, [&](const probe::Probed& walk, double probability) {
          const auto& path = walk.path;
          const auto& outcome = walk.outcome;
          total += probability;
          ASSERT_EQ(path.front(), 0);
          ASSERT_EQ(outcome.length + 1, static_cast<int>(path.size()));
          ASSERT_EQ(outcome.freeNodes, nodes - 1 - outcome.length);
          ASSERT_EQ(std::set<int>(path.begin(), path.end()).size(), path.size()) << "the path crosses itself";
          for (std::size_t k = 1; k < path.size(); ++k) {
            const int a = path[k - 1], b = path[k];
            ASSERT_EQ(std::abs(a / g.cols - b / g.cols) + std::abs(a % g.cols - b % g.cols), 1) << "not a grid step";
          }
          if (outcome.deadEnd) {
            ASSERT_EQ(kind, WalkKind::DeadEnd) << "the pruned walk ran into a dead end";
            ASSERT_EQ(outcome.x, 0.0);
            ASSERT_NE(path.back(), target);
            for (const int m : deadEndSlots[static_cast<std::size_t>(path.back())])
              ASSERT_NE(std::find(path.begin(), path.end(), m), path.end()) << "a dead end with a free neighbour";
            return;
          }
          ASSERT_EQ(path.back(), target);
          EXPECT_NEAR(probability * outcome.x, 1.0, 1e-12);
          sumX += probability * outcome.x;
          ++walksToTarget;
          complete.insert(path);
        });
        EXPECT_NEAR(total, 1.0, 1e-12);
        EXPECT_EQ(static_cast<long long>(complete.size()), paths);
        EXPECT_EQ(walksToTarget, paths) << "a path reached by more than one walk";
        EXPECT_NEAR(sumX, static_cast<double>(paths), 1e-12 * static_cast<double>(paths));
      }
    }
  }
}

// Returns every grid of the exhaustive tests with both walks.
std::vector<ExhaustiveCase> ExhaustiveCases() {
  std::vector<ExhaustiveCase> cases;
  for (const Grid g : {Grid{2, 2}, Grid{2, 3}, Grid{2, 6}, Grid{3, 2}, Grid{6, 2}, Grid{3, 3}, Grid{4, 4}, Grid{3, 5}, Grid{5, 3}})
    for (const WalkKind kind : {WalkKind::Pruned, WalkKind::DeadEnd}) cases.push_back({g, kind});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Grids, ExhaustiveWalks, testing::ValuesIn(ExhaustiveCases()),
                         [](const testing::TestParamInfo<ExhaustiveCase>& param) {
                           return std::to_string(param.param.grid.rows) + "x" + std::to_string(param.param.grid.cols) +
                                  (param.param.kind == WalkKind::Pruned ? "Pruned" : "DeadEnd");
                         });

}  // namespace
