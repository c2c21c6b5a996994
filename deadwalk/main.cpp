// deadwalk: estimates the number of corner-to-corner paths of the 11 by 11
// grid from random walks that may run into dead ends.

#include "DeadwalkProgram.h"
#include "PlatformRandom.h"
#include "ProgramRunner.h"

#include <CLI/CLI.hpp>

#include <cstdio>

#include "EstimateCommands.h"

namespace {
// With arguments, runs the estimate mode's subcommands and returns the exit status.
int RunEstimateMode(int argc, char** argv) {
  CLI::App program{"deadwalk: estimates the number of corner-to-corner paths its walk can reach", "deadwalk"};
  program.require_subcommand(1);
  const auto commands = estimate::AddEstimateCommands(program, gridwalks::WalkKind::DeadEnd);
  try {
    program.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return program.exit(error);
    std::fprintf(stderr, "deadwalk: %s\nusage: deadwalk estimate --trials N [--bias B] [--grid RxC] [--seed S] [--jobs J] "
                 "[--json] [--trace FILE] [--shard K/N] | deadwalk merge FILE... [--json]\n", error.what());
    return 2;
  }
  for (const auto& command : commands) {
    if (command.command->parsed()) return command.run();
  }
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return RunEstimateMode(argc, argv);
  return platform::RunOnConsole([](platform::Console& console, platform::GraphicsScreen& graphics) {
    // The platform's generator serves once, for the seed of RAN2.
    const std::int32_t seed = platform::PlatformRandom(platform::ClockSeed()).Draw(32000);
    deadwalk::RunDeadwalk(console, graphics, seed);
  });
}
