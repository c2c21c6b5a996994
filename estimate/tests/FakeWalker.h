#pragma once
// A walk for the tests of the runner: it draws a varying number of numbers
// per trial and turns them into an X that spans many orders of magnitude, a
// length, a free count and now and then a dead end, so any slip in which
// numbers a trial gets or in how sums are formed shows in the bits.

#include <atomic>
#include <cmath>
#include <cstdint>

namespace estimate::fakes {

struct FakeOutcome {
  double x;
  int length;
  int freeNodes;
  bool deadEnd;
};

struct FakeWalker {
  // Returns one trial's outcome from the numbers of next.
  template <class UniformSource>
  FakeOutcome Run(UniformSource& next) const {
    const int steps = 1 + static_cast<int>(next() * 24);
    double x = 1;
    for (int k = 0; k < steps; ++k) x *= 1 + 40 * next();
    const bool deadEnd = next() < 0.25;
    if (trialsRun != nullptr) trialsRun->fetch_add(1, std::memory_order_relaxed);
    return {deadEnd ? 0 : x, steps, 30 - steps, deadEnd};
  }

  std::atomic<std::uint64_t>* trialsRun = nullptr;  // counts the trials run, when set
};

}  // namespace estimate::fakes
