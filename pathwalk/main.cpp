// pathwalk: estimates the number of self-avoiding paths between opposite
// corners of an 11 by 11 grid by sampling pruned, biased random walks.
//
// Built with PATHWALK_LITERAL_PRUNE defined, the program prunes in the
// layered reference form instead: the same dialogue and the same results,
// only slower (the benchmarks compare the two).

#include <string>
#include <vector>

#include "CommandLine.h"
#include "CountCommand.h"
#include "EstimateCommands.h"
#include "PathSampler.h"
#include "PlatformRandom.h"
#include "ProgramRunner.h"

namespace {
#ifdef PATHWALK_LITERAL_PRUNE
constexpr pathwalk::PruneForm PRUNE_FORM = pathwalk::PruneForm::Literal;
#else
constexpr pathwalk::PruneForm PRUNE_FORM = pathwalk::PruneForm::Fast;
#endif

// RAN2's seeds: the clock draw gives 0 to 31999, and so may --seed.
constexpr std::int32_t SEED_COUNT = 32000;

const std::string DESCRIPTION =
    "Estimates how many self-avoiding paths join opposite corners of an 11 by 11\n"
    "grid, from random walks tilted by a bias that never run into a dead end.";

const std::string FOOTER = std::string(
    "Questions, one answer a line:\n"
    "  the bias away from the target  a real number (below 1; -1 to 1 works best)\n"
    "  the trials of the next batch   0 to 2147483647 (0 ends the program)\n"
    "The program also ends at the end of input and on Ctrl-C.\n\n") + platform::EXIT_STATUS_HELP;
}  // namespace

int main(int argc, char** argv) {
  CLI::App app;
  platform::DescribeProgram(app, "pathwalk", DESCRIPTION, FOOTER);
  platform::SeedOptions seedOptions;
  platform::AddSeedOptions(app, seedOptions, SEED_COUNT - 1, "Seed RAN2 with N (0 to 31999), not from the clock");
  platform::ConsoleOptions consoleOptions;
  platform::AddNoWindowOption(app, consoleOptions);
  platform::AddDialogueOptions(app, consoleOptions);
  // The program's modes beside the dialogue: one platform::AddMode line each.
  std::vector<platform::ModeCommand> modes;
  platform::AddMode(modes, exactcount::AddCountCommand(app, exactcount::PathSet::AllPaths));
  platform::AddMode(modes, estimate::AddEstimateCommands(app, gridwalks::WalkKind::Pruned));

  if (const auto status = platform::ParseCommandLine(app, argc, argv)) return *status;
  if (const auto status = platform::RunChosenMode(modes)) return *status;
  // The platform generator serves once, for RAN2's seed.
  const auto seed = static_cast<std::int32_t>(platform::ChooseSeed(seedOptions, [] {
    return static_cast<std::uint64_t>(platform::PlatformRandom(platform::ClockSeed()).Draw(SEED_COUNT));
  }));
  return platform::RunOnConsole(
      [seed](platform::Console& console, platform::GraphicsScreen& graphics) {
        pathwalk::RunPathwalk(console, graphics, seed, PRUNE_FORM);
      },
      consoleOptions);
}
