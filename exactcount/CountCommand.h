#pragma once
// The count mode of pathwalk and deadwalk on the command line:
//
//   pathwalk count [--grid RxC] [--json] [--max-memory SIZE]
//   deadwalk count [--grid RxC] [--json] [--max-memory SIZE]
//
// --grid        rows x columns of nodes, both at least 1, at most 1024 nodes
//               (default 11x11)
// --json        one JSON object instead of the two lines of text
// --max-memory  the most the frontier tables may hold, in bytes or with the
//               suffix K, M, G or T (powers of 1024); default 4G
//
// Exit statuses: 0 counted; 2 bad options (CLI11 reports them through the
// parse); 3 the count outgrew the memory budget (a message on standard
// error names the grid and the budget); 130 ended by Ctrl-C.

#include <CLI/CLI.hpp>

#include <functional>

#include "PathCount.h"

namespace exactcount {

inline constexpr int EXIT_BAD_ARGUMENTS = 2;
inline constexpr int EXIT_OVER_BUDGET = 3;
inline constexpr int EXIT_INTERRUPTED = 130;

// A subcommand and what runs it once the command line has parsed it.
struct ModeCommand {
  CLI::App* command;
  std::function<int()> run;  // returns the exit status
};

// Registers the count subcommand on the program, counting the paths of the
// set (pathwalk: all paths; deadwalk: those its walk can produce). Bad
// option values throw CLI::ValidationError during the parse.
ModeCommand AddCountCommand(CLI::App& program, PathSet set);

// Returns the usage line of the count subcommand of the program.
std::string CountUsage(const std::string& program);

// Parses a command line that offers the count mode alone and runs it;
// returns the exit status. --help prints the help (status 0); a bad command
// line prints "<program>: <problem>" and the usage line on standard error
// (status 2).
int RunCountCommandLine(int argc, const char* const* argv, PathSet set);

}  // namespace exactcount
