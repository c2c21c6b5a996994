// deadwalk: estimates the number of corner-to-corner paths of the 11 by 11
// grid from random walks that may run into dead ends.

#include "CountCommand.h"
#include "DeadwalkProgram.h"
#include "PlatformRandom.h"
#include "ProgramRunner.h"

int main(int argc, char** argv) {
  // With arguments the program runs its count mode; without, the dialogue.
  if (argc > 1) return exactcount::RunCountCommandLine(argc, argv, exactcount::PathSet::DeadwalkReachable);
  return platform::RunOnConsole([](platform::Console& console, platform::GraphicsScreen& graphics) {
    // The platform's generator serves once, for the seed of RAN2.
    const std::int32_t seed = platform::PlatformRandom(platform::ClockSeed()).Draw(32000);
    deadwalk::RunDeadwalk(console, graphics, seed);
  });
}
