// pathwalk: estimates the number of self-avoiding paths between opposite
// corners of an 11 by 11 grid by sampling pruned, biased random walks.
//
// Built with PATHWALK_LITERAL_PRUNE defined, the program prunes in the
// layered reference form instead: the same dialogue and the same results,
// only slower (the benchmarks compare the two).

#include "CountCommand.h"
#include "PathSampler.h"
#include "PlatformRandom.h"
#include "ProgramRunner.h"

namespace {
#ifdef PATHWALK_LITERAL_PRUNE
constexpr pathwalk::PruneForm PRUNE_FORM = pathwalk::PruneForm::Literal;
#else
constexpr pathwalk::PruneForm PRUNE_FORM = pathwalk::PruneForm::Fast;
#endif
}  // namespace

int main(int argc, char** argv) {
  // With arguments the program runs its count mode; without, the dialogue.
  if (argc > 1) return exactcount::RunCountCommandLine(argc, argv, exactcount::PathSet::AllPaths);
  return platform::RunOnConsole([](platform::Console& console, platform::GraphicsScreen& graphics) {
    // The platform generator serves once, for RAN2's seed.
    const std::int32_t seed = platform::PlatformRandom(platform::ClockSeed()).Draw(32000);
    pathwalk::RunPathwalk(console, graphics, seed, PRUNE_FORM);
  });
}
