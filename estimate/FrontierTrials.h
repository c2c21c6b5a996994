#pragma once
// The runs of the sampled frontier programme as the block runner's trials:
// run r of a run with seed s thins its states after cell c by the first
// number at Philox counter (r, c), so that a run's estimate depends on the
// seed and the run's index alone.

#include "FrontierSampler.h"
#include "TrialUniforms.h"

namespace estimate {

// A run's result in the form the sums take: X is the run's estimate of the
// count; a walk's length and free space have no meaning here and are 0.
struct FrontierOutcome {
  double x;
  int length;
  int freeNodes;
  bool deadEnd;
};

class FrontierTrials {
 public:
  // Runs on the paths of the set on a grid of rows by cols nodes keeping
  // `keep` states; throws std::invalid_argument as the sampler does.
  FrontierTrials(exactcount::PathSet set, int rows, int cols, int keep);

  // Returns the outcome of the run whose numbers `uniforms` gives.
  FrontierOutcome Run(const TrialUniforms& uniforms) const;

 private:
  sampledfrontier::FrontierSampler sampler_;
};

}  // namespace estimate
