#pragma once
// Walks recorded once for the benchmarks, so that both prune forms run over
// exactly the same walk states.

#include <cstdint>
#include <vector>

namespace bench {

// One finished walk: its nodes from the start to the target.
using RecordedWalk = std::vector<std::int16_t>;

// Returns count pruned walks of pathwalk at the given bias, from a fixed seed.
std::vector<RecordedWalk> RecordWalks(double bias, int count);

}  // namespace bench
