#pragma once
// The count mode of pathwalk and deadwalk on the command line:
//
//   pathwalk count [--grid RxC] [--json] [--max-memory SIZE] [--jobs J] [--shard K/N]
//   pathwalk count merge [--json] FILE...
// (and the same for deadwalk)
//
// --grid        rows x columns of nodes, both at least 1, at most 1024 nodes
//               (default 11x11)
// --json        one JSON object instead of the two lines of text
// --max-memory  the most the frontier tables may hold, in bytes or with the
//               suffix K, M, G or T (powers of 1024); default 4G
// --jobs        threads (default: the cores); the count is the same for any
// --shard       count only shard K of N (from 0) of the count's primes and
//               write their residues as a shard file's line (CountShard.h)
// merge         join the shard files of one count and write the count as
//               count does
//
// Exit statuses: 0 counted; 2 bad options (CLI11 reports them through the
// parse), or shard files that are malformed or do not belong together; 3 the count outgrew the memory budget or the system refused
// memory within it (a message on standard error names the grid, the budget
// and which refused); 130 ended by Ctrl-C, 143 by SIGTERM.

#include <CLI/CLI.hpp>

#include "CommandLine.h"

#include "PathCount.h"
#include "Samplers.h"

namespace exactcount {

inline constexpr int EXIT_BAD_SHARDS = 2;
inline constexpr int EXIT_OVER_BUDGET = 3;
inline constexpr int EXIT_INTERRUPTED = 130;  // 128 + SIGINT
inline constexpr int EXIT_TERMINATED = 143;   // 128 + SIGTERM

// Registers the count subcommand on the sampler's program, counting the
// paths its walk can take (pathwalk: all paths; deadwalk: those its walk can
// produce). Bad option values throw CLI::ValidationError during the parse.
platform::ModeCommand AddCountCommand(CLI::App& program, const samplers::Sampler& sampler);

}  // namespace exactcount
