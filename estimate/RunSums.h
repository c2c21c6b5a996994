#pragma once
// The sums of a set of trials, exact and order-independent: adding the same
// trials in any order, or merging the sums of any split of them, gives the
// same bits. They hold everything the summary is computed from.

#include <cmath>
#include <cstdint>
#include <utility>

#include "BinnedSums.h"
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
    if (Count(x, deadEnd)) AddToSums(SplitDouble(x), length, freeNodes);
  }

  // Counts one trial everywhere but in the four exact sums, and returns
  // whether its X goes into them (a finite X of a trial that reached the target).
  bool Count(double x, bool deadEnd) {
    ++trials;
    if (deadEnd) {
      ++deadEnds;
      return false;
    }
    if (!std::isfinite(x)) {
      ++beyondRange;
      return false;
    }
    if (x > maxX) maxX = x;
    if (x > 0) largestX.Add(x);
    return true;
  }
  // Adds a counted trial's X (split already) to the four exact sums.
  void AddToSums(const SplitDouble& x, int length, int freeNodes) {
    sumX.Add(x);
    sumX2.AddSquare(x);
    sumXFree.AddProduct(x, static_cast<std::uint32_t>(freeNodes));
    sumXLength.AddProduct(x, static_cast<std::uint32_t>(length));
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

// Adds trials to sums as RunSums::Add does, to the same bits, but puts the
// four exact sums' terms in bins first (BinnedSums.h) and adds the bins to
// the sums when they are asked for: far fewer additions into the long
// fixed-point sums. An X without a bin goes into the sums at once. One adder
// serves the blocks of a thread in turn.
class TrialSumsAdder {
 public:
  // Starts again from the given sums, with nothing pending.
  void Restart(RunSums start) {
    Flush();  // empties the bins; what they held belonged to the sums replaced
    sums_ = std::move(start);
  }

  // Adds one trial.
  void Add(double x, int length, int freeNodes, bool deadEnd) {
    if (!sums_.Count(x, deadEnd)) return;
    const SplitDouble split(x);
    if (!BinnedSums::Holds(split)) [[unlikely]] {
      sums_.AddToSums(split, length, freeNodes);
      return;
    }
    bins_.Add(split, static_cast<std::uint32_t>(freeNodes), static_cast<std::uint32_t>(length));
    if (bins_.Full()) [[unlikely]] Flush();
  }

  // Returns the sums of every trial added since the start.
  const RunSums& Sums() {
    Flush();
    return sums_;
  }
  // Returns the same, moved out: the adder must be restarted before it adds again.
  RunSums Take() {
    Flush();
    return std::move(sums_);
  }

 private:
  // Adds the pending terms into the sums.
  void Flush() { bins_.FlushInto(sums_.sumX, sums_.sumX2, sums_.sumXFree, sums_.sumXLength); }

  RunSums sums_;
  BinnedSums bins_;
};

}  // namespace estimate
