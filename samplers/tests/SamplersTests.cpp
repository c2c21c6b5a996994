// The descriptions of the two samplers: found by their names, and each
// walk kind paired with the path set that walk reaches.

#include <gtest/gtest.h>

#include "Samplers.h"

namespace samplers {
namespace {

TEST(Samplers, EachIsFoundByItsNameAndNoOtherNameFindsOne) {
  for (const Sampler* sampler : {&PATHWALK, &DEADWALK}) EXPECT_EQ(SamplerNamed(sampler->name), sampler) << sampler->name;
  for (const char* name : {"", "rotatour", "Pathwalk", "pathwalk ", "dead"}) EXPECT_EQ(SamplerNamed(name), nullptr) << name;
}

TEST(Samplers, ThePrunedWalkReachesEveryPathAndTheDeadEndWalkItsOwn) {
  EXPECT_EQ(PATHWALK.walk, WalkKind::Pruned);
  EXPECT_EQ(PATHWALK.paths, PathSet::AllPaths);
  EXPECT_EQ(DEADWALK.walk, WalkKind::DeadEnd);
  EXPECT_EQ(DEADWALK.paths, PathSet::DeadwalkReachable);
}

}  // namespace
}  // namespace samplers
