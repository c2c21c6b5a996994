// On the dialogue's own 11 by 11 grid, the walker weighs every step as the
// dialogue's walks do: walks of the dialogue's engines (pathwalk's pruned
// walk, deadwalk's walk with dead ends), driven by their own generator, are
// followed by the walker through its draws, and at every state where the
// dialogue draws the walker offers the same choices in the same order with
// the same probabilities.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeadEndWalk.h"
#include "GridWalk.h"
#include "GridWalker.h"
#include "Ran2.h"
#include "Real.h"
#include "WalkProbe.h"

namespace {

using gridwalks::GridWalker;
using gridwalks::WalkKind;

constexpr int SIDE = 11;
constexpr int TARGET = SIDE * SIDE - 1;

// One step of a dialogue walk that drew: the choices in slot order, their
// probabilities (for deadwalk only that of the choice taken, read off X) and
// the node taken.
struct DrawnStep {
  std::vector<int> choices;
  std::vector<double> probabilities;  // empty where unknown
  int taken = 0;
  double takenProbability = 0;
};

struct DialogueWalk {
  std::vector<int> path;
  std::vector<DrawnStep> drawn;  // by the path index of the node the step entered (others empty)
  bool deadEnd = false;
  double x = 0;
};

DialogueWalk PathwalkWalk(double bias, int seed) {
  pathwalk::GridWalk walk;
  walk.SetBias(platform::Real::Of(bias));
  walk.Generator().Seed(seed);
  walk.StartTrial();
  DialogueWalk result;
  result.path.push_back(0);
  result.drawn.emplace_back();
  while (walk.CurrentNode() < TARGET) {
    walk.Prune();
    const std::int16_t from = walk.CurrentNode();
    const double before = walk.Weight().Value();
    walk.Step();
    DrawnStep step;
    if (walk.ChoiceCount() > 1 && walk.Neighbour(from, 0) != TARGET) {
      for (int k = 0; k < walk.ChoiceCount(); ++k) {
        step.choices.push_back(walk.Neighbour(from, k));
        step.probabilities.push_back(walk.Probability(k).Value());
      }
      step.taken = walk.CurrentNode();
      step.takenProbability = before / walk.Weight().Value();
    }
    result.path.push_back(walk.CurrentNode());
    result.drawn.push_back(step);
  }
  result.x = walk.Weight().Value();
  return result;
}

DialogueWalk DeadwalkWalk(double bias, int seed) {
  gridwalks::Ran2 ran2;
  ran2.Seed(seed);
  deadwalk::DeadEndWalk walk(ran2);
  walk.SetBias(platform::Real::Of(bias));
  walk.BuildGrid(SIDE, SIDE);
  walk.StartWalk();
  DialogueWalk result;
  result.path.push_back(0);
  result.drawn.emplace_back();
  for (;;) {
    const std::int16_t from = walk.CurrentNode();
    const double before = walk.X().Value();
    walk.Step();
    if (walk.DeadEnd()) break;
    DrawnStep step;
    if (walk.ChoiceCount() > 1 && walk.Slot(from, 0) != TARGET) {
      for (int k = 0; k < walk.ChoiceCount(); ++k) step.choices.push_back(walk.Slot(from, k));
      step.taken = walk.CurrentNode();
      step.takenProbability = before / walk.X().Value();
    }
    result.path.push_back(walk.CurrentNode());
    result.drawn.push_back(step);
    if (walk.AtTarget()) break;
  }
  result.deadEnd = walk.DeadEnd();
  result.x = result.deadEnd ? 0 : walk.X().Value();
  return result;
}

struct DialogueCase {
  WalkKind kind;
  double bias;
};

class DialogueAgreement : public testing::TestWithParam<DialogueCase> {};

TEST_P(DialogueAgreement, WalkerWeighsEveryStepAsTheDialogueDoes) {
  const DialogueCase c = GetParam();
  const GridWalker walker(c.kind, SIDE, SIDE, c.bias);
  for (const int seed : {5, 1977, 31999}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const DialogueWalk dialogue = c.kind == WalkKind::Pruned ? PathwalkWalk(c.bias, seed) : DeadwalkWalk(c.bias, seed);
    std::vector<double> draws;
    std::size_t drawnSteps = 0;
    for (const DrawnStep& step : dialogue.drawn) drawnSteps += !step.choices.empty();
    for (;;) {
      const probe::Probed walk = probe::RunScripted(walker, draws);
      if (walk.nodesAtDraw.size() <= draws.size()) {
        // The walker needs no further draw: it has followed the dialogue's walk to its end.
        EXPECT_EQ(walk.path, dialogue.path);
        EXPECT_EQ(walk.outcome.deadEnd, dialogue.deadEnd);
        EXPECT_NEAR(walk.outcome.x, dialogue.x, 1e-12 * dialogue.x);
        EXPECT_EQ(draws.size(), drawnSteps);
        break;
      }
      const std::size_t entered = walk.nodesAtDraw[draws.size()];  // the path index of the node this draw picks
      ASSERT_LT(entered, dialogue.path.size());
      ASSERT_EQ(std::vector<int>(walk.path.begin(), walk.path.begin() + static_cast<std::ptrdiff_t>(entered)),
                std::vector<int>(dialogue.path.begin(), dialogue.path.begin() + static_cast<std::ptrdiff_t>(entered)));
      const DrawnStep& step = dialogue.drawn[entered];
      ASSERT_FALSE(step.choices.empty()) << "the walker draws where the dialogue does not, at path index " << entered;
      const std::vector<probe::Interval> intervals = probe::NextDrawIntervals(walker, draws);
      ASSERT_EQ(intervals.size(), step.choices.size());
      bool taken = false;
      for (std::size_t k = 0; k < intervals.size(); ++k) {
        const double width = intervals[k].hi - intervals[k].lo;
        EXPECT_EQ(intervals[k].node, step.choices[k]);
        if (!step.probabilities.empty()) {
          EXPECT_NEAR(width, step.probabilities[k], 1e-14);
        }
        if (intervals[k].node == step.taken) {
          EXPECT_NEAR(width, step.takenProbability, 1e-12);
          draws.push_back(intervals[k].lo);
          taken = true;
        }
      }
      ASSERT_TRUE(taken);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Biases, DialogueAgreement,
                         testing::Values(DialogueCase{WalkKind::Pruned, -0.5}, DialogueCase{WalkKind::Pruned, 0.0},
                                         DialogueCase{WalkKind::Pruned, 0.3}, DialogueCase{WalkKind::Pruned, 0.9},
                                         DialogueCase{WalkKind::DeadEnd, -0.5}, DialogueCase{WalkKind::DeadEnd, 0.0},
                                         DialogueCase{WalkKind::DeadEnd, 0.3}, DialogueCase{WalkKind::DeadEnd, 0.9}),
                         [](const testing::TestParamInfo<DialogueCase>& param) {
                           const int percent = static_cast<int>(param.param.bias * 100);
                           return std::string(param.param.kind == WalkKind::Pruned ? "Pruned" : "DeadEnd") +
                                  (percent < 0 ? "Minus" : "") + std::to_string(percent < 0 ? -percent : percent);
                         });

}  // namespace
