/*
 * Passes each run to the frontier sampler, giving it the number indexed by the cell it asks about,
 * and returns the estimate as x.
 */
#include "FrontierTrials.h"

namespace estimate {

FrontierTrials::FrontierTrials(exactcount::PathSet set, int rows, int cols, int keep)
    : sampler_(set, rows, cols, keep) {}

FrontierOutcome FrontierTrials::Run(const TrialUniforms& uniforms) const {
  const sampledfrontier::SampledRun run =
      sampler_.Run([&uniforms](int cell) { return uniforms.NumberAt(static_cast<std::uint64_t>(cell)); });
  return FrontierOutcome{run.paths, 0, 0, false};
}

}  // namespace estimate
