#pragma once
// The exact number of self-avoiding paths between the top-left and the
// bottom-right node of an R by C grid of nodes (moves to the four grid
// neighbours), by a frontier dynamic programme over the grid's cells, and the
// number of those paths that deadwalk's walk can produce.
//
// The programme holds each state's count as residues modulo several primes
// (CountPrimes.h) and joins them at the end; the residues of a few primes at
// a time make a pass, and as many passes run as the memory budget asks for.
// Each cell's states are stepped on as many threads as the limits allow.

#include <gmpxx.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "Samplers.h"

namespace exactcount {

// Which paths to count, and the largest grid, in nodes, that a count takes:
// those of the samplers' descriptions.
using samplers::MAX_GRID_NODES;
using samplers::PathSet;
// The default memory budget of a count: 4 GiB.
inline constexpr std::uint64_t DEFAULT_MAX_MEMORY = std::uint64_t{4} << 30;

// Where a count is, for a progress line.
struct CountProgress {
  int cellsDone;          // of the present pass
  int cellsTotal;
  std::size_t states;     // in the frontier now
  std::uint64_t bytesHeld;  // by the frontier's arrays now
  int pass;               // 1 and up
  int passes;             // planned so far
};

struct CountLimits {
  std::uint64_t maxMemoryBytes = DEFAULT_MAX_MEMORY;  // the state arrays never grow past this
  // The most states the count steps across cells, all cells and passes
  // together; past it the count stops (WorkLimit). A measure of the work
  // that, unlike the clock, gives the same outcome on every run. 0: no limit.
  std::uint64_t maxStatesStepped = 0;
  const std::atomic<bool>* cancel = nullptr;          // set from outside: stop soon
  int jobs = 1;           // threads stepping a cell's states (small frontiers take one)
  int primesPerPass = 0;  // the most primes one pass holds residues of; 0: as many as fit the budget
  // Frontiers stepped on one thread go straight into one table where small
  // enough; false: every frontier is filed by partition and merged, as on
  // several threads, which on one thread takes the same blocks every run.
  bool directSteps = true;
  // Called after every cell (on the calling thread); optional.
  std::function<void(const CountProgress&)> progress;
};

enum class CountOutcome {
  Done,
  WorkLimit,
  OverBudget,     // the memory budget refused, even with one prime a pass
  SystemRefused,  // the system refused memory within the budget, even with one prime a pass
  Cancelled,
};

struct CountRun {
  CountOutcome outcome;
  mpz_class count;           // the number of paths when the outcome is Done, else 0
  std::size_t widestStates;  // the most frontier states held at once (so far)
  double seconds;            // the time the count took
  int passes = 1;            // the passes run (each over the residues of a few primes)
  int primes = 0;            // the primes the count was held modulo, the spare among them
  std::uint64_t peakBytes = 0;  // the most bytes the frontier's arrays held at once
  int mostPrimesAPass = 0;      // the most primes a pass held residues of
};

// Returns the number of corner-to-corner paths of the set on a grid of the
// given rows and columns (both at least 1, rows * columns at most
// MAX_GRID_NODES; std::invalid_argument otherwise), or how the count stopped.
// A 1 by 1 grid has one path, the empty walk that starts on the target.
CountRun CountPaths(int rows, int cols, PathSet set, const CountLimits& limits);

// The count's residues modulo some of the primes.
struct ResidueRun {
  CountOutcome outcome;
  std::vector<std::uint64_t> residues;  // one per prime asked for, in that order, when Done
  std::size_t widestStates = 0;
  double seconds = 0;
  int passes = 0;
  std::uint64_t peakBytes = 0;
  int mostPrimesAPass = 0;  // the most primes a pass held residues of
};

// Returns the residues of the count of paths of the grid modulo the primes
// of CountPrimes() at the given indices, or how the count stopped; the grid
// as for CountPaths.
ResidueRun CountResidues(int rows, int cols, PathSet set, const std::vector<int>& primeIndices,
                         const CountLimits& limits);

}  // namespace exactcount
