#pragma once
// The platform's pseudo-random integers and the time of day that seeds them.

#include <cstdint>
#include <functional>
#include <random>

namespace platform {

// Returns splitmix64's finaliser of z: a mix in which every bit of z moves
// about half the bits of the result, so near values give far-apart ones.
constexpr std::uint64_t Mix64(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Returns the splitmix64 output for the state: the state advanced by the
// golden-ratio increment, then mixed (Mix64).
constexpr std::uint64_t SplitMix64(std::uint64_t state) { return Mix64(state + 0x9E3779B97F4A7C15ULL); }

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
