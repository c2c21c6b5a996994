#pragma once
// The frontier programme over a cell plan, with its states packed in keys of
// a chosen width: std::uint64_t holds 32 plugs, enough for every grid but
// 32 by 32, whose frontier of 33 plugs takes a WideKey.

#include <cstdint>
#include <vector>

#include "CellPlan.h"
#include "FrontierKey.h"
#include "PathCount.h"

namespace exactcount {

// Returns the residues of the number of paths that the plan allows from its
// first cell to its last (which must differ) modulo the primes of
// CountPrimes() at the given indices, or how the count stopped. The plan's
// width plus one must not exceed the plugs a Key holds.
template <typename Key>
ResidueRun ResiduesOnPlan(const CellPlan& plan, const std::vector<int>& primeIndices, const CountLimits& limits);

extern template ResidueRun ResiduesOnPlan<std::uint64_t>(const CellPlan&, const std::vector<int>&, const CountLimits&);
extern template ResidueRun ResiduesOnPlan<WideKey>(const CellPlan&, const std::vector<int>&, const CountLimits&);

}  // namespace exactcount
