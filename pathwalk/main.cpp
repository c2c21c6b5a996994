// pathwalk: estimates the number of self-avoiding paths between opposite
// corners of an 11 by 11 grid by sampling pruned, biased random walks.

#include "PathSampler.h"
#include "PlatformRandom.h"
#include "ProgramRunner.h"

int main() {
  return platform::RunOnConsole([](platform::Console& console, platform::GraphicsScreen& graphics) {
    // The platform generator serves once, for RAN2's seed.
    const std::int32_t seed = platform::PlatformRandom(platform::ClockSeed()).Draw(32000);
    pathwalk::RunPathwalk(console, graphics, seed);
  });
}
