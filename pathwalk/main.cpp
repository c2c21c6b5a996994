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

#include <CLI/CLI.hpp>

#include <cstdio>

#include "EstimateCommands.h"

namespace {
#ifdef PATHWALK_LITERAL_PRUNE
constexpr pathwalk::PruneForm PRUNE_FORM = pathwalk::PruneForm::Literal;
#else
constexpr pathwalk::PruneForm PRUNE_FORM = pathwalk::PruneForm::Fast;
#endif
}  // namespace

namespace {
// With arguments, runs the command-line modes (estimate, merge, count) and returns the exit status.
int RunModes(int argc, char** argv) {
  CLI::App program{"pathwalk: estimates the number of corner-to-corner self-avoiding paths of a grid", "pathwalk"};
  program.require_subcommand(1);
  const auto commands = estimate::AddEstimateCommands(program, gridwalks::WalkKind::Pruned);
  const exactcount::ModeCommand count = exactcount::AddCountCommand(program, exactcount::PathSet::AllPaths);
  try {
    program.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return program.exit(error);
    std::fprintf(stderr, "pathwalk: %s\nusage: pathwalk estimate --trials N [--bias B] [--grid RxC] [--seed S] [--jobs J] "
                 "[--json] [--trace FILE] [--shard K/N] | pathwalk merge FILE... [--json]\n%s\n", error.what(),
                 exactcount::CountUsage("pathwalk").c_str());
    return 2;
  }
  for (const auto& command : commands) {
    if (command.command->parsed()) return command.run();
  }
  return count.run();
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return RunModes(argc, argv);
  return platform::RunOnConsole([](platform::Console& console, platform::GraphicsScreen& graphics) {
    // The platform generator serves once, for RAN2's seed.
    const std::int32_t seed = platform::PlatformRandom(platform::ClockSeed()).Draw(32000);
    pathwalk::RunPathwalk(console, graphics, seed, PRUNE_FORM);
  });
}
