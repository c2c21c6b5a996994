#pragma once
// The sums of a set of trials, exact and order-independent: adding the same
// trials in any order, or merging the sums of any split of them, gives the
// same bits. They hold everything the summary is computed from.

#include <cmath>
#include <cstdint>

#include "ExactSum.h"
#include "LargestWeights.h"
#include "WeightDiagnostics.h"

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
  LargestWeights largestX;  // the largest X above 0, as many as the tail fit of the run needs

  RunSums() = default;
  // Returns empty sums that keep as many of the largest X as a run of the given trials needs.
  static RunSums ForRun(std::uint64_t runTrials) {
    RunSums sums;
    sums.largestX = LargestWeights(KeptWeights(runTrials));
    return sums;
  }

  // Returns the same sums keeping only the `count` largest X: what sums of the same trials kept for a
  // shorter run hold.
  RunSums KeepingLargest(std::size_t count) const {
    RunSums sums = *this;
    sums.largestX = largestX.Largest(count);
    return sums;
  }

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
    if (x > 0) largestX.Add(x);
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
    largestX.Merge(other.largestX);
  }

  friend bool operator==(const RunSums&, const RunSums&) = default;
};

}  // namespace estimate
