#include "ExactCounts.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <cstdint>
#include <exception>
#include <tuple>

#include "PathCount.h"

namespace estimate {

namespace {

// A look-up beside a run keeps its tables small: within its work it needs far less.
constexpr std::uint64_t MAX_LOOKUP_MEMORY = std::uint64_t{256} << 20;
// The work a look-up may do, in states stepped across cells: about a second
// here (13x13 steps 17.8 million states in 0.7 s, 14x14 57 million in 2.5 s).
// A measure of work rather than a time, so that whether a summary shows the
// count depends on the grid alone, never on the jobs running beside it.
constexpr std::uint64_t MAX_LOOKUP_STATES_STEPPED = 32'000'000;

}  // namespace

bool LookupMayFinish(int rows, int cols) { return std::min(rows, cols) < MIN_SIDE_BEYOND_LOOKUP; }

std::optional<ExactCount> KnownExactCount(bool deadEnds, int rows, int cols, const std::atomic<bool>* cancel) {
  if (!LookupMayFinish(rows, cols)) return std::nullopt;
  static std::mutex mutex;
  static std::map<std::tuple<bool, int, int>, std::optional<ExactCount>> known;
  const std::lock_guard lock(mutex);
  const auto key = std::make_tuple(deadEnds, rows, cols);
  const auto found = known.find(key);
  if (found != known.end()) return found->second;
  exactcount::CountLimits limits;
  limits.maxStatesStepped = MAX_LOOKUP_STATES_STEPPED;
  limits.maxMemoryBytes = MAX_LOOKUP_MEMORY;
  limits.cancel = cancel;
  std::optional<ExactCount> count;
  try {
    const exactcount::CountRun run = exactcount::CountPaths(
        rows, cols, deadEnds ? exactcount::PathSet::DeadwalkReachable : exactcount::PathSet::AllPaths, limits);
    if (run.outcome == exactcount::CountOutcome::Cancelled) return std::nullopt;
    if (run.outcome == exactcount::CountOutcome::Done) count = ExactCount{run.count.get_str(), run.count.get_d()};
  } catch (const std::exception&) {
    // Without memory for the count, the summary goes without it.
  }
  known.emplace(key, count);
  return count;
}

}  // namespace estimate
