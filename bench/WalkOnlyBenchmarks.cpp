// The walk of pathwalk without the cost of its pruning: recorded trials are
// walked again with the same RAN2 draws and the same step arithmetic, but
// with the available set before each step read from the recording instead
// of kept by the local test and the flood. Its trials per second are the
// limit that a faster pruning could approach; BM_PathwalkTrialFast is the
// real trial.

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "GridWalk.h"
#include "WalkTables.h"

namespace {

using pathwalk::GridWalk;
using pathwalk::NodeBits;
namespace tables = pathwalk::tables;

constexpr std::int32_t SEED = 4242;
constexpr int TRIALS = 2000;

// A recorded trial: the available set before each step, its nodes and its X.
struct RecordedTrial {
  std::vector<NodeBits> available;
  std::vector<std::int16_t> path;
  double x;
};

// Returns TRIALS trials of the reference form at the bias, from SEED.
std::vector<RecordedTrial> Record(double bias) {
  GridWalk walk;
  walk.SetPruneForm(pathwalk::PruneForm::Literal);
  walk.Generator().Seed(SEED);
  walk.SetBias(platform::Real::Of(bias));
  std::vector<RecordedTrial> trials(TRIALS);
  for (RecordedTrial& trial : trials) {
    walk.StartTrial();
    while (walk.CurrentNode() < pathwalk::TARGET_NODE) {
      walk.Prune();
      NodeBits available;
      for (std::int16_t node = 0; node <= pathwalk::TARGET_NODE; ++node)
        if (walk.Available(node)) available |= pathwalk::NodeBit(node);
      trial.available.push_back(available);
      walk.Step();
    }
    trial.path.assign(walk.Path(), walk.Path() + walk.PathLength() + 1);
    trial.x = walk.Weight().Value();
  }
  return trials;
}

// A step of the replay: the choices, the probabilities that divide X, and
// the least values behind the draw that choose slot 1 and slot 2.
struct ReplayStep {
  std::array<std::uint8_t, 3> nodes;
  bool draws;
  std::int32_t firstOne, firstTwo;
  std::array<double, 3> p;
};

// Returns the replay's steps by node and open sides, worked out by the step's arithmetic at the bias.
std::vector<ReplayStep> ReplaySteps(double bias) {
  std::vector<ReplayStep> steps;
  for (std::size_t node = 0; node <= pathwalk::TARGET_NODE; ++node) {
    for (std::size_t open = 0; open < 16; ++open) {
      const tables::StepChoices& choices = tables::STEP_CHOICES[node][open];
      ReplayStep step{choices.nodes, choices.kind < tables::PATTERNS, INT32_MAX, INT32_MAX, {1.0, 1.0, 1.0}};
      for (auto& m : step.nodes)
        if (m == tables::NONE) m = choices.nodes[0];
      if (step.draws) {
        const std::size_t n = choices.kind < 27 ? 2 : 3;
        std::size_t sides = choices.kind % 27;
        double w[3] = {0, 0, 0}, sum = 0;
        for (std::size_t k = 0; k < n; ++k, sides /= 3) w[k] = sides % 3 == 2 ? 1 + bias : sides % 3 == 0 ? 1 - bias : 1;
        for (std::size_t k = 0; k < n; ++k) sum = sum + w[k];
        for (std::size_t k = 0; k < 3; ++k) step.p[k] = w[k] / sum;
        step.firstOne = gridwalks::Ran2::FirstValueAtLeast(step.p[0]);
        step.firstTwo = gridwalks::Ran2::FirstValueAtLeast(step.p[0] + step.p[1]);
      }
      steps.push_back(step);
    }
  }
  return steps;
}

void BM_PathwalkWalkOnly(benchmark::State& state) {
  const double bias = static_cast<double>(state.range(0)) / 100;
  const std::vector<RecordedTrial> trials = Record(bias);
  const std::vector<ReplayStep> steps = ReplaySteps(bias);
  std::array<std::int16_t, pathwalk::TARGET_NODE + 2> path{};
  gridwalks::Ran2 ran2;
  ran2.Seed(SEED);
  std::size_t next = 0;
  for (auto _ : state) {
    const RecordedTrial& trial = trials[next];
    gridwalks::Ran2::Cursor draws = ran2.Hold();
    int node = pathwalk::START_NODE, length = 0;
    double x = 1;
    while (node != pathwalk::TARGET_NODE) {
      const NodeBits available = trial.available[static_cast<std::size_t>(length)];
      const ReplayStep& step = steps[static_cast<std::size_t>(node) * 16 + gridwalks::OpenSides(available, node)];
      const std::int32_t y = ran2.DrawValueIf(draws, step.draws);
      const auto k = static_cast<std::size_t>((y >= step.firstOne) + (y >= step.firstTwo));
      x = x / step.p[k];
      node = step.nodes[k];
      path[static_cast<std::size_t>(++length)] = static_cast<std::int16_t>(node);
    }
    ran2.Release(draws);
    if (x != trial.x) {
      state.SkipWithError("the replay left the recorded walk");
      break;
    }
    benchmark::DoNotOptimize(path);
    if (++next == trials.size()) {
      next = 0;
      ran2.Seed(SEED);
    }
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_PathwalkWalkOnly)->Arg(0)->Arg(50);

}  // namespace
