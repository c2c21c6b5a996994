// The count of a grid's paths: the limits on the grid, the grid of one node,
// the choice of key for the frontier, and the join of the residues, with
// more primes should the spare find the first ones too few.

#include "PathCount.h"

#include <numeric>
#include <optional>
#include <stdexcept>

#include "CellPlan.h"
#include "CountPrimes.h"
#include "FrontierCount.h"

namespace exactcount {

ResidueRun CountResidues(int rows, int cols, PathSet set, const std::vector<int>& primeIndices,
                         const CountLimits& limits) {
  if (rows < 1 || cols < 1 || rows > MAX_GRID_NODES || cols > MAX_GRID_NODES || rows * cols > MAX_GRID_NODES)
    throw std::invalid_argument("a grid of at least 1 by 1 and at most 1024 nodes");
  if (rows * cols == 1) {
    // The start is the target: the one path has no step.
    return ResidueRun{CountOutcome::Done, std::vector<std::uint64_t>(primeIndices.size(), 1), 1, 0, 0, 0, 0};
  }
  const CellPlan plan = PlanCells(rows, cols, set);
  if (plan.width + 1 <= KeyPlugs<std::uint64_t>()) return ResiduesOnPlan<std::uint64_t>(plan, primeIndices, limits);
  return ResiduesOnPlan<WideKey>(plan, primeIndices, limits);
}

CountRun CountPaths(int rows, int cols, PathSet set, const CountLimits& limits) {
  int dataPrimes = DataPrimesFor(rows, cols);
  std::vector<int> indices(static_cast<std::size_t>(dataPrimes) + 1);
  std::iota(indices.begin(), indices.end(), 0);
  ResidueRun residues = CountResidues(rows, cols, set, indices, limits);
  CountRun run{residues.outcome, 0, residues.widestStates, residues.seconds, residues.passes, dataPrimes + 1,
               residues.peakBytes, residues.mostPrimesAPass};
  while (run.outcome == CountOutcome::Done) {
    const std::optional<mpz_class> joined = JoinResidues(residues.residues, dataPrimes);
    if (joined) {
      run.count = *joined;
      break;
    }
    // The spare disagrees: the count passed the product of the primes.
    // It becomes one of them, and more primes and a new spare join.
    const int wider = dataPrimes + std::max(2, dataPrimes / 2);
    if (wider + 1 > MOST_PRIMES) throw std::logic_error("a path count outgrew the prime table");
    std::vector<int> more(static_cast<std::size_t>(wider - dataPrimes));
    std::iota(more.begin(), more.end(), dataPrimes + 1);
    const ResidueRun extra = CountResidues(rows, cols, set, more, limits);
    run.outcome = extra.outcome;
    run.passes += extra.passes;
    run.seconds += extra.seconds;
    run.peakBytes = std::max(run.peakBytes, extra.peakBytes);
    run.mostPrimesAPass = std::max(run.mostPrimesAPass, extra.mostPrimesAPass);
    residues.residues.insert(residues.residues.end(), extra.residues.begin(), extra.residues.end());
    dataPrimes = wider;
    run.primes = wider + 1;
  }
  if (run.outcome != CountOutcome::Done) run.count = 0;
  return run;
}

}  // namespace exactcount
