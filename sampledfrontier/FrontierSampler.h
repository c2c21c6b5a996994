#pragma once
// One run of the sampled frontier programme: the exact count's frontier
// programme, whose set of states is cut down at random to about K after every
// cell that leaves more than K, without bias (the fixed-size resampling of
// Fearnhead and Clifford). Each state gets the priority
//   v = count * exp(-ALPHA * plugs in use),
// since states with many open path ends rarely finish; τ solves
// sum min(1, v / τ) = K; a state with v >= τ is kept as it is, any other with
// probability v / τ by systematic sampling (one uniform for the cell), its
// count then divided by that probability. The expected result of a run is the
// exact count of the path set; when no cell leaves more than K states, a run
// is the exact count, in double.
//
// Memory: about 4 * K states of two words each (three with a frontier of more
// than 32 plugs), whatever the grid's height.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "CellPlan.h"
#include "FrontierKey.h"
#include "PathCount.h"

namespace sampledfrontier {

// The weight that the plugs in use take off a state's priority, per plug.
inline constexpr double ALPHA = 0.3;
// The largest number of states a run may keep (about 130 MB of tables).
inline constexpr int MAX_KEEP = 1'000'000;

// Returns the uniform in [0, 1) for thinning the states after the given cell.
using CellUniform = std::function<double(int cell)>;

struct SampledRun {
  double paths = 0;     // the run's estimate of the count; +inf beyond the double range
  int thinnedCells = 0;  // the cells after which states were dropped
  std::size_t widestStates = 0;  // the most states held after a cell, before thinning
};

// Returns the threshold τ with sum min(1, v / τ) = keep over the priorities
// v, more than `keep` of them, whose `keep` largest come first (in any
// order) and are the only ones that may reach τ. Where the others weigh
// nothing beside those (zero, or below their rounding), it is the least
// positive of the `keep` largest, so that all of those stay; +inf only when
// every priority is 0.
double ThinningThreshold(const std::vector<double>& priorities, std::size_t keep);

// Returns one run on the plan keeping `keep` (at least 1) states, its
// states packed in keys of the given type, which must hold the plan's width
// plus one plugs.
template <typename Key>
SampledRun SampleOnPlan(const exactcount::CellPlan& plan, int keep, const CellUniform& cellUniform);

extern template SampledRun SampleOnPlan<std::uint64_t>(const exactcount::CellPlan&, int, const CellUniform&);
extern template SampledRun SampleOnPlan<exactcount::WideKey>(const exactcount::CellPlan&, int, const CellUniform&);

// The sampler of one grid and path set, for runs on many threads at once.
class FrontierSampler {
 public:
  // A sampler of the paths of the set on a grid of rows by cols nodes, keeping
  // `keep` states; throws std::invalid_argument unless 2 <= rows, cols,
  // rows * cols <= exactcount::MAX_GRID_NODES and 1 <= keep <= MAX_KEEP.
  FrontierSampler(exactcount::PathSet set, int rows, int cols, int keep);

  // Returns one run whose thinning draws come from cellUniform, with the
  // narrowest keys that hold the frontier.
  SampledRun Run(const CellUniform& cellUniform) const;

  int Keep() const { return keep_; }
  int Cells() const { return static_cast<int>(plan_.cells.size()); }

 private:
  exactcount::CellPlan plan_;
  int keep_;
};

}  // namespace sampledfrontier
