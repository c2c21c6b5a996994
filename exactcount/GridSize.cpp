// Reading and naming grids: digits, an x, digits.

#include "GridSize.h"

#include <charconv>

#include "PathCount.h"

namespace exactcount {
namespace {

// Returns the number that the whole text spells in decimal digits, or
// nothing for an empty text, another character or a number past int.
std::optional<int> ReadNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Reads the text as a grid without checking its size; reports what is wrong.
std::optional<GridSize> ReadGrid(std::string_view text, std::string& problem) {
  const std::size_t x = text.find_first_of("xX");
  std::optional<int> rows, columns;
  if (x != std::string_view::npos) {
    rows = ReadNumber(text.substr(0, x));
    columns = ReadNumber(text.substr(x + 1));
  }
  if (!rows || !columns) {
    problem = "expected rows x columns like 11x11, not \"" + std::string(text) + "\"";
    return std::nullopt;
  }
  return GridSize{*rows, *columns};
}

}  // namespace

std::string GridProblem(std::string_view text) {
  std::string problem;
  const std::optional<GridSize> grid = ReadGrid(text, problem);
  if (!grid) return problem;
  if (grid->rows < 1 || grid->columns < 1) return "a grid has at least 1 row and 1 column, not " + GridName(*grid);
  if (static_cast<long long>(grid->rows) * grid->columns > MAX_GRID_NODES)
    return "at most " + std::to_string(MAX_GRID_NODES) + " nodes, and " + GridName(*grid) + " has " +
           std::to_string(static_cast<long long>(grid->rows) * grid->columns);
  return "";
}

std::optional<GridSize> ParseGrid(std::string_view text) {
  if (!GridProblem(text).empty()) return std::nullopt;
  std::string problem;
  return ReadGrid(text, problem);
}

std::string GridName(const GridSize& grid) { return std::to_string(grid.rows) + "x" + std::to_string(grid.columns); }

}  // namespace exactcount
