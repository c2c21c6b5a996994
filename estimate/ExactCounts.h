#pragma once
// The exact number of paths a run estimates, where it is known quickly.

#include <optional>
#include <string>

namespace estimate {

struct ExactCount {
  std::string decimal;  // the count in decimal
  double value;         // the count rounded to a double
};

// Returns the number of corner-to-corner self-avoiding paths of a grid of rows by cols nodes
// (deadEnds: only those that deadwalk's walk can reach) when it can be found with a fixed
// amount of work, about a second's (13x13 can, 14x14 cannot); nullopt otherwise. The answer
// depends on the grid alone. Results are kept for the rest of the process.
std::optional<ExactCount> KnownExactCount(bool deadEnds, int rows, int cols);

}  // namespace estimate
