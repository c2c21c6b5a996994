#pragma once
// The sums of a set of trials, exact and order-independent: adding the same
// trials in any order, or merging the sums of any split of them, gives the
// same bits. They hold everything the summary is computed from.

#include <cmath>
#include <cstdint>

#include "ExactSum.h"

namespace estimate {

struct RunSums {
  std::uint64_t trials = 0;
  std::uint64_t deadEnds = 0;        // trials that ended in a dead end (X = 0)
  std::uint64_t beyondRange = 0;     // trials whose X overflowed the double range (left out of the sums)
  double maxX = 0;
  ExactSum sumX;
  ExactSum sumX2;
  ExactSum sumXFree;    // X times the free nodes of the walk
  ExactSum sumXLength;  // X times the steps of the walk

  // Adds one trial.
  void Add(double x, int length, int freeNodes, bool deadEnd) {
    ++trials;
    if (deadEnd) {
      ++deadEnds;
      return;
    }
    if (!std::isfinite(x)) {
      ++beyondRange;
      return;
    }
    if (x > maxX) maxX = x;
    const SplitDouble split(x);
    sumX.Add(split);
    sumX2.AddSquare(split);
    sumXFree.AddProduct(split, static_cast<std::uint32_t>(freeNodes));
    sumXLength.AddProduct(split, static_cast<std::uint32_t>(length));
  }

  // Adds the trials of another set.
  void Merge(const RunSums& other) {
    trials += other.trials;
    deadEnds += other.deadEnds;
    beyondRange += other.beyondRange;
    if (other.maxX > maxX) maxX = other.maxX;
    sumX.Merge(other.sumX);
    sumX2.Merge(other.sumX2);
    sumXFree.Merge(other.sumXFree);
    sumXLength.Merge(other.sumXLength);
  }

  friend bool operator==(const RunSums&, const RunSums&) = default;
};

}  // namespace estimate
