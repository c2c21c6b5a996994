// The seeds of a session's runs: the first run takes the session seed, every
// further run the splitmix64 step of the one before.

#include "SessionSeeds.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(SessionSeeds, TheStepIsSplitMix64) {
  // The published first output of splitmix64 from the state 0.
  EXPECT_EQ(platform::SplitMix64(0), 0xE220A8397B1DCDAFULL);
}

TEST(SessionSeeds, FirstRunTakesTheSessionSeedAndEachFurtherRunTheStepOfTheOneBefore) {
  for (const std::uint64_t sessionSeed : {std::uint64_t{0}, std::uint64_t{31999}, UINT64_MAX}) {
    rotatour::SessionSeeds seeds(sessionSeed);
    std::uint64_t expected = sessionSeed;
    std::set<std::uint64_t> seen;
    for (int run = 0; run < 1000; ++run) {
      const std::uint64_t seed = seeds.Next();
      EXPECT_EQ(seed, expected) << "run " << run;
      seen.insert(seed);
      expected = platform::SplitMix64(seed);
    }
    EXPECT_EQ(seen.size(), 1000u) << "a session's runs repeat a seed";
  }
}

}  // namespace
