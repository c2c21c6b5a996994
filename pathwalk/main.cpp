// pathwalk: estimates the number of self-avoiding paths between opposite
// corners of an 11 by 11 grid by sampling pruned, biased random walks.
//
// Built with PATHWALK_LITERAL_PRUNE defined, the program prunes in the
// layered reference form instead: the same dialogue and the same results,
// only slower (the benchmarks compare the two).

#include "PathSampler.h"
#include "SamplerProgram.h"

namespace {
#ifdef PATHWALK_LITERAL_PRUNE
constexpr pathwalk::PruneForm PRUNE_FORM = pathwalk::PruneForm::Literal;
#else
constexpr pathwalk::PruneForm PRUNE_FORM = pathwalk::PruneForm::Fast;
#endif
}  // namespace

int main(int argc, char** argv) {
  return common::RunSamplerProgram(samplers::PATHWALK, argc, argv,
                                   [](platform::Console& console, platform::GraphicsScreen& graphics, std::int32_t seed) {
                                     pathwalk::RunPathwalk(console, graphics, seed, PRUNE_FORM);
                                   });
}
