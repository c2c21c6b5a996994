#pragma once
// The seeds of a session's runs, all following from one session seed: the
// first run takes the session seed itself, every further run the splitmix64
// step of the seed before. So the session seed alone (given with --seed, or
// drawn once from the clock and shown with --show-seed) reproduces every run
// of a session with the same answers.

#include <cstdint>

namespace rotatour {

class SessionSeeds {
 public:
  explicit SessionSeeds(std::uint64_t sessionSeed) : next_(sessionSeed) {}

  // Returns the seed of the next run.
  std::uint64_t Next() {
    const std::uint64_t seed = next_;
    next_ = SplitMix64(next_);
    return seed;
  }

  // Returns the splitmix64 output for the state: the state advanced by the
  // golden-ratio increment, then mixed so that near seeds give far-apart ones.
  static constexpr std::uint64_t SplitMix64(std::uint64_t state) {
    std::uint64_t z = state + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t next_;
};

}  // namespace rotatour
