// deadwalk: estimates the number of corner-to-corner paths of the 11 by 11
// grid from random walks that may run into dead ends.

#include <string>
#include <vector>

#include "CommandLine.h"
#include "CountCommand.h"
#include "DeadwalkProgram.h"
#include "EstimateCommands.h"
#include "PlatformRandom.h"
#include "ProgramRunner.h"

namespace {
// RAN2's seeds: the clock draw gives 0 to 31999, and so may --seed.
constexpr std::int32_t SEED_COUNT = 32000;

const std::string DESCRIPTION =
    "Estimates the number of corner-to-corner paths of an 11 by 11 grid from\n"
    "random walks tilted by a bias, and reports the share that ran into dead ends.";

const std::string FOOTER = std::string(
    "Questions, one answer a line:\n"
    "  the bias away from the target  a real number (-1 to 1 works best)\n"
    "  the trials of the next batch   0 to 2147483647 (0 ends the program)\n"
    "The program also ends at the end of input and on Ctrl-C.\n\n") + platform::EXIT_STATUS_HELP;
}  // namespace

int main(int argc, char** argv) {
  CLI::App app;
  platform::DescribeProgram(app, "deadwalk", DESCRIPTION, FOOTER);
  platform::SeedOptions seedOptions;
  platform::AddSeedOptions(app, seedOptions, SEED_COUNT - 1, "Seed RAN2 with N (0 to 31999), not from the clock");
  platform::ConsoleOptions consoleOptions;
  platform::AddNoWindowOption(app, consoleOptions);
  platform::AddDialogueOptions(app, consoleOptions);
  // The program's modes beside the dialogue: one platform::AddMode line each.
  std::vector<platform::ModeCommand> modes;
  platform::AddMode(modes, exactcount::AddCountCommand(app, exactcount::PathSet::DeadwalkReachable));
  platform::AddMode(modes, estimate::AddEstimateCommands(app, gridwalks::WalkKind::DeadEnd));

  if (const auto status = platform::ParseCommandLine(app, argc, argv)) return *status;
  if (const auto status = platform::RunChosenMode(modes)) return *status;
  // The platform's generator serves once, for the seed of RAN2.
  const auto seed = static_cast<std::int32_t>(platform::ChooseSeed(seedOptions, [] {
    return static_cast<std::uint64_t>(platform::PlatformRandom(platform::ClockSeed()).Draw(SEED_COUNT));
  }));
  return platform::RunOnConsole(
      [seed](platform::Console& console, platform::GraphicsScreen& graphics) {
        deadwalk::RunDeadwalk(console, graphics, seed);
      },
      consoleOptions);
}
