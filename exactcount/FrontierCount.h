#pragma once
// The frontier programme over a cell plan, with its states packed in keys of
// a chosen width: std::uint64_t holds 32 plugs, enough for every grid but
// 32 by 32, whose frontier of 33 plugs takes a WideKey.

#include <cstdint>

#include "CellPlan.h"
#include "FrontierKey.h"
#include "PathCount.h"

namespace exactcount {

// Returns the number of paths that the plan allows from its first cell to
// its last (which must differ), or how the count stopped. The plan's width
// plus one must not exceed the plugs a Key holds.
template <typename Key>
CountRun CountOnPlan(const CellPlan& plan, const CountLimits& limits);

extern template CountRun CountOnPlan<std::uint64_t>(const CellPlan&, const CountLimits&);
extern template CountRun CountOnPlan<WideKey>(const CellPlan&, const CountLimits&);

}  // namespace exactcount
