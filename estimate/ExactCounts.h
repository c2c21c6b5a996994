#pragma once
// The exact number of paths a run estimates, where it is known quickly.

#include <atomic>
#include <optional>
#include <string>

namespace estimate {

struct ExactCount {
  std::string decimal;  // the count in decimal
  double value;         // the count rounded to a double
};

// The shortest side from which a look-up is known in advance to pass its work bound: 14x14
// steps 57 million states, and every grid with both sides at least 14 steps more.
inline constexpr int MIN_SIDE_BEYOND_LOOKUP = 14;

// Returns whether a look-up of the grid may finish within its work bound (false where it is
// known in advance that it cannot: both sides at least MIN_SIDE_BEYOND_LOOKUP).
bool LookupMayFinish(int rows, int cols);

// Returns the number of corner-to-corner self-avoiding paths of a grid of rows by cols nodes
// (deadEnds: only those that deadwalk's walk can reach) when it can be found with a fixed
// amount of work, about a second's (13x13 can, 14x14 cannot); nullopt otherwise, at once where
// LookupMayFinish says no. The answer depends on the grid alone. Results are kept for the rest
// of the process. Once cancel (when given) is set the look-up stops soon and gives nullopt,
// which is not kept.
std::optional<ExactCount> KnownExactCount(bool deadEnds, int rows, int cols,
                                          const std::atomic<bool>* cancel = nullptr);

}  // namespace estimate
