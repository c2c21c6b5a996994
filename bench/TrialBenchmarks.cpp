// Whole trials: one pathwalk trial with either prune form, and one deadwalk
// trial, each at the bias given as a percentage. No output is written.

#include <benchmark/benchmark.h>

#include "Console.h"
#include "DeadwalkProgram.h"
#include "Graphics.h"
#include "PathSampler.h"

namespace {

// A console and a picture that the trials never use.
struct Silent {
  platform::ScriptInput input{""};
  platform::StringOutput output;
  platform::Console console{input, output, false};
  platform::RecordingGraphics graphics;
};

void PathwalkTrials(benchmark::State& state, pathwalk::PruneForm form) {
  Silent silent;
  pathwalk::PathSampler sampler(silent.console, silent.graphics, 4242, form);
  sampler.Walk().SetBias(platform::Real::Of(static_cast<double>(state.range(0)) / 100));
  for (auto _ : state) benchmark::DoNotOptimize(sampler.RunTrial());
  state.SetItemsProcessed(state.iterations());
}

void BM_PathwalkTrialFast(benchmark::State& state) { PathwalkTrials(state, pathwalk::PruneForm::Fast); }
void BM_PathwalkTrialLiteral(benchmark::State& state) { PathwalkTrials(state, pathwalk::PruneForm::Literal); }

void BM_DeadwalkTrial(benchmark::State& state) {
  Silent silent;
  deadwalk::DeadwalkProgram program(silent.console, silent.graphics, 4242);
  program.SetBias(platform::Real::Of(static_cast<double>(state.range(0)) / 100));
  for (auto _ : state) {
    program.RunTrial();
    benchmark::DoNotOptimize(program.Walk().X());
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_PathwalkTrialLiteral)->Arg(0)->Arg(50);
BENCHMARK(BM_PathwalkTrialFast)->Arg(0)->Arg(50);
BENCHMARK(BM_DeadwalkTrial)->Arg(0)->Arg(50);

}  // namespace
