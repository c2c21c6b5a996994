// Whole walks of the gridwalks walker: the pruned walk and the walk with dead
// ends on grids from 11 by 11 to 32 by 32, at the bias given as a
// percentage, drawing from a counter-based Philox stream (four uniforms per
// call, keyed by a seed and counted by trial), from the estimate mode's own
// stream (TrialUniforms: one Philox-2x64-10 call per trial seeding a small
// generator) or, to show the walk's own cost, from a plain 64-bit mixing
// generator.

#include <benchmark/benchmark.h>

#include <Random123/philox.h>

#include <cstdint>

#include "GridWalker.h"
#include "PlatformRandom.h"
#include "TrialUniforms.h"

namespace {

using gridwalks::GridWalker;
using gridwalks::WalkKind;

// Returns a uniform double in [0, 1) from the 53 high bits of a word.
double ToUniform(std::uint64_t bits) { return static_cast<double>(bits >> 11) * 0x1p-53; }

// Uniforms from Philox4x64 keyed by a seed, its counter the trial and the block of draws.
class PhiloxUniforms {
 public:
  explicit PhiloxUniforms(std::uint64_t seed) : key_{{seed, 0x9E3779B97F4A7C15ULL}} {}
  void StartTrial(std::uint64_t trial) {
    counter_ = {{trial, 0, 0, 0}};
    left_ = 0;
  }
  double operator()() {
    if (left_ == 0) {
      block_ = generator_(counter_, key_);
      ++counter_.v[1];
      left_ = 4;
    }
    return ToUniform(block_.v[--left_]);
  }

 private:
  r123::Philox4x64 generator_;
  r123::Philox4x64::key_type key_;
  r123::Philox4x64::ctr_type counter_{};
  r123::Philox4x64::ctr_type block_{};
  int left_ = 0;
};

// Uniforms from the splitmix64 sequence.
class MixUniforms {
 public:
  double operator()() {
    return ToUniform(platform::Mix64(state_ += 0x9E3779B97F4A7C15ULL));
  }

 private:
  std::uint64_t state_ = 42;
};

// Arguments: walk kind (0 pruned, 1 dead end), rows, columns, bias in percent.
GridWalker MakeWalker(const benchmark::State& state) {
  return GridWalker(state.range(0) == 0 ? WalkKind::Pruned : WalkKind::DeadEnd, static_cast<int>(state.range(1)),
                    static_cast<int>(state.range(2)), static_cast<double>(state.range(3)) / 100);
}

void BM_GridWalkPhilox(benchmark::State& state) {
  const GridWalker walker = MakeWalker(state);
  PhiloxUniforms uniforms(42);
  std::uint64_t trial = 0;
  for (auto _ : state) {
    uniforms.StartTrial(trial++);
    benchmark::DoNotOptimize(walker.Run(uniforms));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_GridWalkEstimateDraws(benchmark::State& state) {
  const GridWalker walker = MakeWalker(state);
  std::uint64_t trial = 0;
  for (auto _ : state) {
    estimate::TrialUniforms uniforms(1, trial++);
    benchmark::DoNotOptimize(walker.Run(uniforms));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_GridWalkMix(benchmark::State& state) {
  const GridWalker walker = MakeWalker(state);
  MixUniforms uniforms;
  for (auto _ : state) benchmark::DoNotOptimize(walker.Run(uniforms));
  state.SetItemsProcessed(state.iterations());
}

void GridCases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"kind", "rows", "cols", "bias"});
  for (const int kind : {0, 1}) {
    b->Args({kind, 11, 11, 0});
    b->Args({kind, 11, 11, 50});
    b->Args({kind, 7, 31, 0});
    b->Args({kind, 32, 32, 0});
    b->Args({kind, 32, 32, 50});
  }
}

BENCHMARK(BM_GridWalkPhilox)->Apply(GridCases);
BENCHMARK(BM_GridWalkEstimateDraws)->Apply(GridCases);
BENCHMARK(BM_GridWalkMix)->Apply(GridCases);

}  // namespace
