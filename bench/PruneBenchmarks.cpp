// Prune in its two forms over the states of recorded walks: each walk is
// replayed from the start, with Prune before every node it entered. The fast
// form makes its local test as a node is entered, so the replay counts Enter
// with Prune. Replay alone enters the nodes in the reference form, which
// makes no test and does not prune: the cost of the replay itself.

#include <benchmark/benchmark.h>

#include "GridWalk.h"
#include "RecordedWalks.h"

namespace {

using pathwalk::GridWalk;
using pathwalk::PruneForm;

enum class Replay { PruneFast, PruneLiteral, ReplayAlone };

// Replays recorded walks at the bias given as a percentage; counts the prune calls.
void ReplayWalks(benchmark::State& state, Replay replay) {
  const double bias = static_cast<double>(state.range(0)) / 100;
  const auto walks = bench::RecordWalks(bias, 500);
  GridWalk walk;
  walk.SetPruneForm(replay == Replay::PruneFast ? PruneForm::Fast : PruneForm::Literal);
  std::size_t next = 0;
  std::int64_t prunes = 0;
  for (auto _ : state) {
    const bench::RecordedWalk& path = walks[next];
    next = (next + 1) % walks.size();
    walk.StartTrial();
    for (std::size_t k = 1; k < path.size(); ++k) {
      if (replay != Replay::ReplayAlone) walk.Prune();
      walk.Enter(path[k]);
    }
    prunes += static_cast<std::int64_t>(path.size()) - 1;
    benchmark::DoNotOptimize(walk.Available(60));
  }
  state.SetItemsProcessed(prunes);  // items per second: prune calls (or replayed nodes) per second
}

void BM_PruneFast(benchmark::State& state) { ReplayWalks(state, Replay::PruneFast); }
void BM_PruneLiteral(benchmark::State& state) { ReplayWalks(state, Replay::PruneLiteral); }
void BM_ReplayAlone(benchmark::State& state) { ReplayWalks(state, Replay::ReplayAlone); }

BENCHMARK(BM_PruneLiteral)->Arg(0)->Arg(50)->Arg(90);
BENCHMARK(BM_PruneFast)->Arg(0)->Arg(50)->Arg(90);
BENCHMARK(BM_ReplayAlone)->Arg(0)->Arg(50)->Arg(90);

}  // namespace
