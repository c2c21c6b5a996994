#pragma once
// The two samplers, pathwalk and deadwalk, each described once: its name, the
// walk it takes, the paths that walk can reach, the seeds of its dialogue and
// the texts of its help. The program's main, the count mode and the estimate
// mode all read the description, so nothing else tells the two apart by name.

#include <cstdint>
#include <string_view>

namespace samplers {

// How a walk treats the free regions it cuts off.
enum class WalkKind {
  Pruned,   // closes every free region cut off from the target before each step (pathwalk)
  DeadEnd,  // leaves them open, so a walk may run into a dead end (deadwalk)
};

// Which corner-to-corner paths a sampler's walk can take, and so which the
// count mode counts.
enum class PathSet {
  AllPaths,           // every corner-to-corner self-avoiding path
  DeadwalkReachable,  // those that deadwalk's walk can produce
};

// The largest grid, in nodes, that the count and estimate modes take.
inline constexpr int MAX_GRID_NODES = 1024;

struct Sampler {
  std::string_view name;  // the program's name, also in summaries and shard files
  WalkKind walk;
  PathSet paths;
  std::int32_t seedCount;         // the dialogue's RAN2 seeds: 0 to seedCount - 1
  std::string_view seedHelp;      // the help line of --seed
  std::string_view description;   // the two lines under the help's usage line
  std::string_view questions;     // the help's list of the dialogue's questions
  std::string_view countHelp;     // the one line of the count mode in the help
  std::string_view estimateHelp;  // the one line of the estimate mode in the help
};

// RAN2's seeds: the clock draw gives 0 to 31999, and so may --seed.
inline constexpr std::int32_t RAN2_SEED_COUNT = 32000;

inline constexpr Sampler PATHWALK{
    "pathwalk",
    WalkKind::Pruned,
    PathSet::AllPaths,
    RAN2_SEED_COUNT,
    "Seed RAN2 with N (0 to 31999), not from the clock",
    "Estimates how many self-avoiding paths join opposite corners of an 11 by 11\n"
    "grid, from random walks tilted by a bias that never run into a dead end.",
    "Questions, one answer a line:\n"
    "  the bias away from the target  a real number (below 1; -1 to 1 works best)\n"
    "  the trials of the next batch   0 to 2147483647 (0 ends the program)\n"
    "The program also ends at the end of input and on Ctrl-C.\n\n",
    "Print the exact number of corner-to-corner paths of a grid",
    "Estimate the number of paths, with an error bar",
};

inline constexpr Sampler DEADWALK{
    "deadwalk",
    WalkKind::DeadEnd,
    PathSet::DeadwalkReachable,
    RAN2_SEED_COUNT,
    "Seed RAN2 with N (0 to 31999), not from the clock",
    "Estimates the number of corner-to-corner paths of an 11 by 11 grid from\n"
    "random walks tilted by a bias, and reports the share that ran into dead ends.",
    "Questions, one answer a line:\n"
    "  the bias away from the target  a real number (-1 to 1 works best)\n"
    "  the trials of the next batch   0 to 2147483647 (0 ends the program)\n"
    "The program also ends at the end of input and on Ctrl-C.\n\n",
    "Print the exact number of paths deadwalk's walk can reach",
    "Estimate the paths the walk can reach, with an error bar",
};

// Returns the sampler of that name, or nullptr when no sampler has it.
constexpr const Sampler* SamplerNamed(std::string_view name) {
  if (name == PATHWALK.name) return &PATHWALK;
  if (name == DEADWALK.name) return &DEADWALK;
  return nullptr;
}

}  // namespace samplers
