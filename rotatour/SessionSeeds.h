#pragma once
// The seeds of a session's runs, all following from one session seed: the
// first run takes the session seed itself, every further run the splitmix64
// step of the seed before. So the session seed alone (given with --seed, or
// drawn once from the clock and shown with --show-seed) reproduces every run
// of a session with the same answers.

#include <cstdint>

#include "PlatformRandom.h"

namespace rotatour {

class SessionSeeds {
 public:
  explicit SessionSeeds(std::uint64_t sessionSeed) : next_(sessionSeed) {}

  // Returns the seed of the next run.
  std::uint64_t Next() {
    const std::uint64_t seed = next_;
    next_ = platform::SplitMix64(next_);
    return seed;
  }

 private:
  std::uint64_t next_;
};

}  // namespace rotatour
