#pragma once
// The subcommands of the estimate mode, for pathwalk and deadwalk alike:
//   estimate --trials N [--bias B] [--grid RxC] [--seed S] [--jobs J] [--json]
//            [--trace FILE.csv] [--shard K/N]
//   merge FILE...  [--json]
// Every argument is checked while parsing, so a bad one takes the command
// line's one exit-2 path; the run functions return the exit status: 0 done,
// 2 shards that do not belong together, 74 a write error, 130 or 143 after a
// stop by SIGINT or SIGTERM.

#include <CLI/CLI.hpp>

#include <vector>

#include "CommandLine.h"
#include "Samplers.h"

namespace estimate {

// Adds the subcommands "estimate" and "merge" of the sampler's walk to its program and returns
// them, each with the function that runs it once parsed.
std::vector<platform::ModeCommand> AddEstimateCommands(CLI::App& program, const samplers::Sampler& sampler);

}  // namespace estimate
