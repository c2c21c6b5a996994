#pragma once
// The grid argument of the count, "RxC": R rows by C columns of nodes.

#include <optional>
#include <string>
#include <string_view>

namespace exactcount {

struct GridSize {
  int rows = 11;
  int columns = 11;
  friend bool operator==(const GridSize&, const GridSize&) = default;
};

// Returns what is wrong with the text as a grid the count takes (rows and
// columns at least 1, at most 1024 nodes), or an empty string when nothing is.
std::string GridProblem(std::string_view text);

// Returns the grid the text names, or nothing when GridProblem finds fault with it.
std::optional<GridSize> ParseGrid(std::string_view text);

// Returns the grid as "RxC".
std::string GridName(const GridSize& grid);

}  // namespace exactcount
