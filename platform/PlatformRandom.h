#pragma once
// The platform's pseudo-random integers and the time of day that seeds them.

#include <cstdint>
#include <functional>
#include <random>

namespace platform {

// Returns a seed from the time of day in nanoseconds and the steady clock,
// mixed so that runs started a moment apart get unrelated seeds.
std::uint64_t ClockSeed();

// Where a program takes its seeds from: the clock in main, fixed values in tests.
using SeedSource = std::function<std::uint64_t()>;

class PlatformRandom {
 public:
  explicit PlatformRandom(std::uint64_t seed = 0) { Seed(seed); }
  void Seed(std::uint64_t seed) { engine_.seed(seed); }
  // Returns an integer from 0 to bound - 1, each exactly equally likely; 0 for a bound of 0 or less.
  std::int32_t Draw(std::int32_t bound) {
    if (bound <= 0) return 0;
    const auto n = static_cast<std::uint32_t>(bound);
    // Rejects the top of the 32-bit range that would make some values likelier.
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % n;
    for (;;) {
      const auto value = static_cast<std::uint32_t>(engine_());
      if (value < limit) return static_cast<std::int32_t>(value % n);
    }
  }

 private:
  std::mt19937 engine_;
};

}  // namespace platform
