#pragma once
// The forms of the estimate mode's arguments. Each parser returns the value,
// or nothing with the problem in words (for the one exit-2 path of the
// command line; the problem does not name the option, the caller does).

#include <cstdint>
#include <optional>
#include <string>

#include "RunParameters.h"
#include "Samplers.h"
#include "ShardSelection.h"

namespace estimate {

using samplers::MAX_GRID_NODES;

struct GridSize {
  int rows;
  int cols;
};

using platform::ShardSelection;

// Returns a number of trials from 1 to 2^63 - 1, written as an integer or in the "1e8" / "2.5e6"
// style as long as the value is a whole number.
std::optional<std::uint64_t> ParseTrials(const std::string& text, std::string& problem);

// Returns a bias strictly between -1 and 1.
std::optional<double> ParseBias(const std::string& text, std::string& problem);

// Returns a grid "RxC" with 2 <= R, C and R * C <= MAX_GRID_NODES.
std::optional<GridSize> ParseGrid(const std::string& text, std::string& problem);

// Returns a seed: a decimal integer from 0 to 2^64 - 1.
std::optional<std::uint64_t> ParseSeed(const std::string& text, std::string& problem);

// Returns the states that the frontier method keeps: a whole number from 1 to
// sampledfrontier::MAX_KEEP, in the forms of ParseTrials.
std::optional<int> ParseKeep(const std::string& text, std::string& problem);

// Returns the method named "walk" or "frontier".
std::optional<EstimateMethod> ParseMethod(const std::string& text, std::string& problem);

// Returns a shard "K/N" with 0 <= K < N.
using platform::ParseShard;

}  // namespace estimate
