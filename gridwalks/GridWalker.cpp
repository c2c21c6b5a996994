#include "GridWalker.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace gridwalks {

namespace {

// Returns the geometry of the grid, or throws when it lies outside the limits.
GridGeometry CheckedGeometry(int rows, int cols) {
  if (rows < MIN_SIDE || cols < MIN_SIDE || static_cast<long long>(rows) * cols > MAX_NODES)
    throw std::invalid_argument("grid " + std::to_string(rows) + "x" + std::to_string(cols) +
                                ": rows and columns must be at least 2, with at most " + std::to_string(MAX_NODES) + " nodes");
  return MakeGeometry(rows, cols);
}

// Returns the bias, or throws unless it lies strictly between -1 and 1.
double CheckedBias(double bias) {
  if (!(bias > -1 && bias < 1)) throw std::invalid_argument("bias must lie strictly between -1 and 1");
  return bias;
}

// Returns the engine's steps of a walk from its step table: kind 0 moves on,
// kind i + 1 draws by weighing i. The dead-end walk's "u past a bound" is
// u > bound, which for doubles is u >= the next double above the bound, so
// both walks' steps pick by the engine's one rule.
// The bounds go in as their OrderKeys, as UniformThresholds compares them.
template <int NODE_BITS>
std::vector<EngineStep<std::uint64_t, NODE_BITS>> EngineSteps(const StepTable& table, WalkKind kind) {
  using Step = EngineStep<std::uint64_t, NODE_BITS>;
  constexpr double BEYOND = std::numeric_limits<double>::infinity();
  const auto bound = [kind](double b) { return OrderKey(kind == WalkKind::DeadEnd ? std::nextafter(b, BEYOND) : b); };
  std::vector<Step> steps;
  steps.reserve(table.entries.size());
  for (const StepEntry& entry : table.entries) {
    const std::array<int, MAX_CHOICES> nodes = {entry.Choice(0), entry.Choice(1), entry.Choice(2)};
    switch (entry.Kind()) {
      case StepEntry::DEAD_END: steps.push_back(MakeStep<std::uint64_t, NODE_BITS>(nodes, 1, STUCK, 0, 0)); break;
      case StepEntry::CROWDED: steps.push_back(MakeStep<std::uint64_t, NODE_BITS>(nodes, 1, CROWDED, 0, 0)); break;
      case StepEntry::FORCED: steps.push_back(MakeStep<std::uint64_t, NODE_BITS>(nodes, 1, MOVE_ON, 0, 0)); break;
      case StepEntry::DRAWN:
        steps.push_back(MakeStep<std::uint64_t, NODE_BITS>(nodes, std::isinf(entry.secondBound) ? 2 : 3, static_cast<std::uint8_t>(entry.WeighingIndex() + 1),
                                               bound(entry.firstBound), bound(entry.secondBound)));
        break;
    }
  }
  return steps;
}

}  // namespace

GridWalker::GridWalker(WalkKind kind, int rows, int cols, double bias)
    : kind_(kind), bias_(CheckedBias(bias)), grid_(CheckedGeometry(rows, cols)), windowMasks_(WindowMasks(grid_)) {
  const StepTable table = BuildStepTable(grid_, kind_, bias_);
  factors_.push_back({1.0, 1.0, 1.0});
  for (const Weighing& w : table.weighings) factors_.push_back(w.factor);
  pairs_ = FitsPair(grid_);
  if (pairs_) {
    pairGrid_ = MakePairGrid(grid_);
    smallSteps_ = EngineSteps<8>(table, kind_);
  } else {
    wideSteps_ = EngineSteps<16>(table, kind_);
  }
}

}  // namespace gridwalks
