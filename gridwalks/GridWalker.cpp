#include "GridWalker.h"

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

}  // namespace

GridWalker::GridWalker(WalkKind kind, int rows, int cols, double bias)
    : kind_(kind), bias_(CheckedBias(bias)), grid_(CheckedGeometry(rows, cols)), table_(BuildStepTable(grid_, kind, bias_)),
      windowMasks_(WindowMasks(grid_)) {
  if (kind_ != WalkKind::Pruned || !FitsPair(grid_)) return;
  pairs_ = true;
  pairGrid_ = MakePairGrid(grid_);
  constexpr double BEYOND = std::numeric_limits<double>::infinity();
  pairFactors_.push_back({1.0, 1.0, 1.0});
  for (const Weighing& w : table_.weighings) pairFactors_.push_back(w.factor);
  pairSteps_.reserve(table_.entries.size());
  for (const StepEntry& entry : table_.entries) {
    const bool drawn = entry.Kind() == StepEntry::DRAWN;
    // Nodes below 128; a step without a draw only ever takes its first slot.
    PairStep step{BEYOND, BEYOND, 0, 0};
    for (int k = 0; k < MAX_CHOICES; ++k) step.nodes |= static_cast<std::uint32_t>(entry.Choice(drawn ? k : 0)) << (8 * k);
    if (drawn) {
      step.firstBound = entry.firstBound;
      step.secondBound = entry.secondBound;
      step.weighing = static_cast<std::uint32_t>(entry.WeighingIndex() + 1);
    }
    pairSteps_.push_back(step);
  }
}

}  // namespace gridwalks
