// The estimator on the real walks: fixed seeds, exact counts to compare with,
// bounds of a few standard errors.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "BlockRunner.h"
#include "EstimateSummary.h"
#include "ExactCounts.h"
#include "GridWalker.h"

namespace estimate {
namespace {

using gridwalks::GridWalker;
using gridwalks::WalkKind;

// Returns the sums of a run of the walk.
RunSums RunWalk(WalkKind kind, int rows, int cols, double bias, std::uint64_t trials, std::uint64_t seed, int jobs,
                std::uint64_t shardIndex = 0, std::uint64_t shardCount = 1) {
  const std::atomic<bool> stop{false};
  RunSetup setup;
  setup.seed = seed;
  setup.plan = BlockPlan{trials, shardIndex, shardCount};
  setup.jobs = jobs;
  return RunBlocks(GridWalker(kind, rows, cols, bias), setup, stop, nullptr).sums;
}

// Returns the number of corner-to-corner paths in the grid that deadwalk's walk can take: its
// moves are down anywhere, up off the first and the last column, right anywhere, left off the
// first and the last row, and the node above the target steps onto it. Depth-first, dropping a
// walk whose node can no longer reach the target by such moves over free nodes.
std::uint64_t DeadwalkReachablePaths(int rows, int cols) {
  const int nodes = rows * cols;
  const int target = nodes - 1;
  std::vector<std::vector<int>> moves(static_cast<std::size_t>(nodes));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      std::vector<int>& out = moves[static_cast<std::size_t>(r * cols + c)];
      if (r == rows - 2 && c == cols - 1) {
        out = {target};
        continue;
      }
      if (r + 1 < rows) out.push_back((r + 1) * cols + c);
      if (r >= 1 && c >= 1 && c <= cols - 2) out.push_back((r - 1) * cols + c);
      if (c + 1 < cols) out.push_back(r * cols + c + 1);
      if (r >= 1 && r <= rows - 2 && c >= 1) out.push_back(r * cols + c - 1);
    }
  }
  std::vector<char> visited(static_cast<std::size_t>(nodes), 0);
  std::vector<char> seen(static_cast<std::size_t>(nodes));
  std::vector<int> queue;
  // Returns true when the target is reachable from node over unvisited nodes.
  const auto reaches = [&](int node) {
    std::fill(seen.begin(), seen.end(), 0);
    queue.assign(1, node);
    seen[static_cast<std::size_t>(node)] = 1;
    for (std::size_t i = 0; i < queue.size(); ++i) {
      for (const int next : moves[static_cast<std::size_t>(queue[i])]) {
        if (next == target) return true;
        if (visited[static_cast<std::size_t>(next)] || seen[static_cast<std::size_t>(next)]) continue;
        seen[static_cast<std::size_t>(next)] = 1;
        queue.push_back(next);
      }
    }
    return false;
  };
  std::uint64_t paths = 0;
  // Counts the paths that go on from node.
  const auto walk = [&](const auto& self, int node) -> void {
    if (node == target) {
      ++paths;
      return;
    }
    if (!reaches(node)) return;
    visited[static_cast<std::size_t>(node)] = 1;
    for (const int next : moves[static_cast<std::size_t>(node)]) {
      if (!visited[static_cast<std::size_t>(next)]) self(self, next);
    }
    visited[static_cast<std::size_t>(node)] = 0;
  };
  walk(walk, 0);
  return paths;
}

TEST(WalkEstimateTest, TheDeadwalkReferenceCountsOfSmallGrids) {
  // A 2 by C grid has 2^(C-1) paths (at each of the C - 1 inner column edges a path stays in
  // its row or crosses to the other), none of them using a move the walk leaves out.
  EXPECT_EQ(DeadwalkReachablePaths(2, 2), 2U);
  EXPECT_EQ(DeadwalkReachablePaths(2, 6), 32U);
  EXPECT_EQ(DeadwalkReachablePaths(3, 3), 12U - 2U);  // of 12, the 2 that go left from the node above the target
  EXPECT_LT(DeadwalkReachablePaths(5, 5), 8512U);
  // The exact counter agrees, on the grids of the statistical tests and on a narrow one.
  for (const auto& [rows, cols] : {std::pair{5, 5}, {6, 6}, {4, 7}}) {
    const std::optional<ExactCount> exact = KnownExactCount(true, rows, cols);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->decimal, std::to_string(DeadwalkReachablePaths(rows, cols))) << rows << "x" << cols;
  }
  EXPECT_EQ(KnownExactCount(false, 6, 6)->decimal, "1262816");
}

// A look-up is not tried where it is known in advance to pass its work bound, and a stop cuts it
// short without keeping the missing count as the grid's.
TEST(ExactCountLookup, SkipsWhatCannotFinishAndStopsWhenAsked) {
  const struct {
    int rows, cols;
    bool mayFinish;
  } grids[] = {{13, 13, true}, {6, 30, true}, {1, 1024, true}, {13, 40, true},
               {14, 14, false}, {33, 31, false}, {14, 73, false}, {32, 32, false}};
  for (const auto& g : grids) EXPECT_EQ(LookupMayFinish(g.rows, g.cols), g.mayFinish) << g.rows << "x" << g.cols;
  EXPECT_FALSE(KnownExactCount(false, 33, 31).has_value());
  const std::atomic<bool> stopped{true};
  EXPECT_FALSE(KnownExactCount(false, 7, 9, &stopped).has_value());
  const std::optional<ExactCount> count = KnownExactCount(false, 7, 9);
  ASSERT_TRUE(count.has_value());
  EXPECT_EQ(count->decimal, KnownExactCount(false, 9, 7)->decimal);  // the grid turned over
}

struct CountCase {
  WalkKind kind;
  int side;
  double bias;
  std::uint64_t exact;
};

// Returns the case's name: walk, grid and bias, as "Pruned6x6BiasMinus0_3".
std::string CaseName(const ::testing::TestParamInfo<CountCase>& info) {
  const CountCase& c = info.param;
  std::string bias = std::to_string(c.bias);
  bias.erase(bias.find_last_not_of('0') + 1);
  if (bias.back() == '.') bias.pop_back();
  for (char& ch : bias) {
    if (ch == '.') ch = '_';
  }
  if (bias[0] == '-') bias.replace(0, 1, "Minus");
  return std::string(c.kind == WalkKind::Pruned ? "Pruned" : "DeadEnd") + std::to_string(c.side) + "x" +
         std::to_string(c.side) + "Bias" + bias;
}

void PrintTo(const CountCase& c, std::ostream* out) { *out << CaseName({c, 0}) << " exact " << c.exact; }

class MillionTrialsTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(MillionTrialsTest, LandWithinFourStandardErrorsOfTheExactCount) {
  const CountCase& c = GetParam();
  const RunSums sums = RunWalk(c.kind, c.side, c.side, c.bias, 1000000, 20261222, 8);
  const auto [estimate, standardError] = EstimateOf(sums);
  ASSERT_TRUE(estimate && standardError);
  const double exact = static_cast<double>(c.exact);
  EXPECT_LT(std::abs(*estimate - exact), 4 * *standardError)
      << *estimate << " +- " << *standardError << " vs " << exact;
  EXPECT_LT(*standardError, 0.05 * exact);  // the bound means something
  EXPECT_EQ(sums.deadEnds == 0, c.kind == WalkKind::Pruned);
}

INSTANTIATE_TEST_SUITE_P(Grids, MillionTrialsTest,
                         ::testing::Values(CountCase{WalkKind::Pruned, 5, 0, 8512},
                                           CountCase{WalkKind::Pruned, 6, 0, 1262816},
                                           CountCase{WalkKind::Pruned, 6, 0.4, 1262816},
                                           CountCase{WalkKind::DeadEnd, 5, 0, DeadwalkReachablePaths(5, 5)},
                                           CountCase{WalkKind::DeadEnd, 6, -0.3, DeadwalkReachablePaths(6, 6)}),
                         CaseName);

TEST(WalkEstimateTest, OneJobEightJobsAndFourShardsGiveTheSameBitsOnTheRealWalks) {
  for (const WalkKind kind : {WalkKind::Pruned, WalkKind::DeadEnd}) {
    const std::uint64_t trials = 4 * BLOCK_TRIALS + 777;
    const RunSums one = RunWalk(kind, 4, 7, 0.3, trials, 5, 1);
    EXPECT_EQ(RunWalk(kind, 4, 7, 0.3, trials, 5, 8), one);
    RunSums merged;
    for (std::uint64_t k = 0; k < 4; ++k) merged.Merge(RunWalk(kind, 4, 7, 0.3, trials, 5, 2, k, 4));
    EXPECT_EQ(merged, one);
  }
}

TEST(WalkEstimateTest, ARunsSumsAreEachTrialsWalkAddedInTurn) {
  // deadwalk's 11 by 11 walks run two at a time and end out of their order; a traced run walks
  // its first block in order for the sums at 2^k trials. Either way the sums are those of each
  // trial walked alone on its own uniforms and added in the order of the trials.
  for (const WalkKind kind : {WalkKind::DeadEnd, WalkKind::Pruned}) {
    const GridWalker walker(kind, 11, 11, 0.2);
    const std::uint64_t trials = BLOCK_TRIALS + 3001;
    RunSums expected = RunSums::ForRun(trials);
    for (std::uint64_t i = 0; i < trials; ++i) {
      TrialUniforms uniforms(77, i);
      const gridwalks::TrialOutcome outcome = walker.Run(uniforms);
      expected.Add(outcome.x, outcome.length, outcome.freeNodes, outcome.deadEnd);
    }
    const std::atomic<bool> stop{false};
    RunSetup setup;
    setup.seed = 77;
    setup.plan = BlockPlan{trials, 0, 1};
    EXPECT_EQ(RunBlocks(walker, setup, stop, nullptr).sums, expected);
    setup.traced = true;
    const RunResult traced = RunBlocks(walker, setup, stop, nullptr);
    EXPECT_EQ(traced.sums, expected);
    ASSERT_FALSE(traced.trace.empty());
    EXPECT_EQ(traced.trace.back(), expected);
  }
}

TEST(WalkEstimateTest, AHeavyTailedRunIsMarkedUnreliableAndACalmOneReliable) {
  // 7x7 towards the target (bias -0.5): the largest X have a tail index near 1 and one trial
  // carries several percent of the sum; at bias 0.2 the tail is light (k near 0.2).
  // Half a million trials in all: a small part of the million-trial cases above.
  constexpr std::uint64_t trials = 100000;
  const struct {
    WalkKind kind;
    double bias;
    bool reliable;
  } cases[] = {
      {WalkKind::Pruned, -0.5, false},
      {WalkKind::DeadEnd, -0.5, false},
      {WalkKind::Pruned, 0.2, true},
      {WalkKind::DeadEnd, 0.2, true},
  };
  RunParameters parameters;
  parameters.rows = parameters.cols = 7;
  parameters.trials = trials;
  for (const auto& c : cases) {
    parameters.bias = c.bias;
    const Summary s = Summarize(parameters, RunWalk(c.kind, 7, 7, c.bias, trials, 31, 4), false, 1, std::nullopt);
    const WeightDiagnostics& d = s.diagnostics;
    ASSERT_TRUE(d.paretoK && d.maxXShare) << c.bias;
    EXPECT_EQ(d.Reliable(), c.reliable) << "bias " << c.bias << ": k " << *d.paretoK << ", share " << *d.maxXShare;
    EXPECT_EQ(*d.paretoK > PARETO_K_LIMIT, !c.reliable) << c.bias << ": k " << *d.paretoK;
    EXPECT_GT(*s.ci95Low, 0);
    if (c.kind != WalkKind::Pruned || c.reliable) continue;
    // One job gives the same figures to the last bit.
    const Summary alone = Summarize(parameters, RunWalk(c.kind, 7, 7, c.bias, trials, 31, 1), false, 1, std::nullopt);
    EXPECT_EQ(alone.diagnostics.paretoK, d.paretoK);
    EXPECT_EQ(alone.diagnostics.maxXShare, d.maxXShare);
  }
}

}  // namespace
}  // namespace estimate
