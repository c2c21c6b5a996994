// The step rule at chosen states, seen through the draws: which choices the
// next draw has, in slot order, and with what probabilities.

#include <gtest/gtest.h>

#include <vector>

#include "GridWalker.h"
#include "WalkProbe.h"

namespace {

using gridwalks::GridWalker;
using gridwalks::WalkKind;

struct StepCase {
  const char* what;
  WalkKind kind;
  int rows, cols;
  std::vector<int> path;  // from the start node to the node that draws
  double bias;
  std::vector<int> choices;          // in slot order
  std::vector<double> probabilities;
};

TEST(StepRule, ChoicesAndProbabilitiesAtChosenStates) {
  const StepCase cases[] = {
      {"first step, both away", WalkKind::Pruned, 4, 4, {0}, 0.7, {1, 4}, {0.5, 0.5}},
      {"first step, dead-end slot order", WalkKind::DeadEnd, 4, 4, {0}, -0.7, {4, 1}, {0.5, 0.5}},
      {"one away, one towards", WalkKind::Pruned, 4, 4, {0, 1, 2, 6, 5}, 0.5, {4, 9}, {0.75, 0.25}},
      {"two away, one towards", WalkKind::Pruned, 5, 5, {0, 1, 2, 3, 8, 13, 12}, 0.5, {7, 11, 17}, {1.5 / 3.5, 1.5 / 3.5, 0.5 / 3.5}},
      {"one away, two towards", WalkKind::Pruned, 4, 4, {0, 4, 5}, 0.5, {1, 6, 9}, {0.6, 0.2, 0.2}},
      {"bias towards the target", WalkKind::Pruned, 4, 4, {0, 4, 5}, -0.5, {1, 6, 9}, {0.5 / 3.5, 1.5 / 3.5, 1.5 / 3.5}},
      {"both towards", WalkKind::Pruned, 4, 4, {0, 1}, 0.9, {2, 5}, {0.5, 0.5}},
      {"dead end: below, above, right", WalkKind::DeadEnd, 5, 5, {0, 1, 2, 3, 8, 13, 12}, 0.5, {17, 7, 11}, {0.5 / 3.5, 1.5 / 3.5, 1.5 / 3.5}},
      {"dead end: left of the target, node above open", WalkKind::DeadEnd, 4, 4, {0, 4, 8, 12, 13, 14}, 0.3, {10, 15}, {0.65, 0.35}},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    const GridWalker walker(c.kind, c.rows, c.cols, c.bias);
    const std::vector<probe::Interval> intervals = probe::NextDrawIntervals(walker, probe::Steer(walker, c.path));
    ASSERT_EQ(intervals.size(), c.choices.size());
    for (std::size_t k = 0; k < intervals.size(); ++k) {
      EXPECT_EQ(intervals[k].node, c.choices[k]);
      EXPECT_NEAR(intervals[k].hi - intervals[k].lo, c.probabilities[k], 1e-15);
    }
  }
}

// Steps that take no draw: a single choice, and the dead-end walk's step from
// the node above the target, whatever else is open.
TEST(StepRule, ForcedStepsTakeNoDraw) {
  struct Case {
    const char* what;
    WalkKind kind;
    int rows, cols;
    std::vector<int> path;  // ends where the last draw sends the walk
    std::vector<int> rest;  // what follows without a draw
  };
  const Case cases[] = {
      {"above the target with its left neighbour open", WalkKind::DeadEnd, 4, 4, {0, 1, 2, 3, 7, 11}, {15}},
      {"a corner cut off by the path", WalkKind::Pruned, 4, 4, {0, 1, 2, 6, 7}, {11}},
      {"a single choice along the edge", WalkKind::Pruned, 3, 3, {0, 3, 6}, {7}},
      {"a single choice in the dead-end walk", WalkKind::DeadEnd, 4, 4, {0, 1, 2, 3}, {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GridWalker walker(c.kind, c.rows, c.cols, 0.4);
    std::vector<double> draws = probe::Steer(walker, std::vector<int>(c.path.begin(), c.path.end() - 1));
    for (const probe::Interval& interval : probe::NextDrawIntervals(walker, draws))
      if (interval.node == c.path.back()) draws.push_back(interval.lo);
    const probe::Probed walk = probe::RunScripted(walker, draws);
    std::vector<int> expected = c.path;
    expected.insert(expected.end(), c.rest.begin(), c.rest.end());
    ASSERT_GE(walk.path.size(), expected.size());
    EXPECT_EQ(std::vector<int>(walk.path.begin(), walk.path.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    // The draw after those that led to the path's end comes, if at all, only once the walk stands on the last forced node.
    if (walk.nodesAtDraw.size() > draws.size()) {
      EXPECT_GE(walk.nodesAtDraw[draws.size()], expected.size()) << "a forced step drew";
    }
  }
}

}  // namespace
