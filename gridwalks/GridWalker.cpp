#include "GridWalker.h"

#include <stdexcept>
#include <string>

namespace gridwalks {

namespace {

// Returns the geometry of the grid, or throws when it lies outside the limits.
GridGeometry CheckedGeometry(int rows, int cols) {
  if (rows < MIN_SIDE || cols < MIN_SIDE || static_cast<long long>(rows) * cols > MAX_NODES)
    throw std::invalid_argument("grid " + std::to_string(rows) + "x" + std::to_string(cols) +
                                ": rows and columns must be at least 2, with at most 1024 nodes");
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
      windowMasks_(WindowMasks(grid_)) {}

}  // namespace gridwalks
