/*
 * Runs one seeded walker through trial after trial, pruning before each step, and copies out every
 * finished path.
 */
#include "RecordedWalks.h"

#include "GridWalk.h"

namespace bench {

std::vector<RecordedWalk> RecordWalks(double bias, int count) {
  pathwalk::GridWalk walk;
  walk.Generator().Seed(4242);
  walk.SetBias(platform::Real::Of(bias));
  std::vector<RecordedWalk> walks;
  for (int k = 0; k < count; ++k) {
    walk.StartTrial();
    while (walk.CurrentNode() < pathwalk::TARGET_NODE) {
      walk.Prune();
      walk.Step();
    }
    // PathLength counts moves, so the copy takes one node more.
    walks.emplace_back(walk.Path(), walk.Path() + walk.PathLength() + 1);
  }
  return walks;
}

}  // namespace bench
