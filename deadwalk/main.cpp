// deadwalk: estimates the number of corner-to-corner paths of the 11 by 11
// grid from random walks that may run into dead ends.

#include "CountCommand.h"
#include "DeadwalkProgram.h"
#include "PlatformRandom.h"
#include "ProgramRunner.h"

#include <CLI/CLI.hpp>

#include <cstdio>

#include "EstimateCommands.h"

namespace {
// With arguments, runs the command-line modes (estimate, merge, count) and returns the exit status.
int RunModes(int argc, char** argv) {
  CLI::App program{"deadwalk: estimates the number of corner-to-corner paths its walk can reach", "deadwalk"};
  program.require_subcommand(1);
  const auto commands = estimate::AddEstimateCommands(program, gridwalks::WalkKind::DeadEnd);
  const exactcount::ModeCommand count = exactcount::AddCountCommand(program, exactcount::PathSet::DeadwalkReachable);
  try {
    program.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return program.exit(error);
    std::fprintf(stderr, "deadwalk: %s\nusage: deadwalk estimate --trials N [--bias B] [--grid RxC] [--seed S] [--jobs J] "
                 "[--json] [--trace FILE] [--shard K/N] | deadwalk merge FILE... [--json]\n%s\n", error.what(),
                 exactcount::CountUsage("deadwalk").c_str());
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
    // The platform's generator serves once, for the seed of RAN2.
    const std::int32_t seed = platform::PlatformRandom(platform::ClockSeed()).Draw(32000);
    deadwalk::RunDeadwalk(console, graphics, seed);
  });
}
