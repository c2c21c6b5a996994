#pragma once
// The ordered backtracking search for a closed knight's tour of the 8 by 8
// board. Squares are numbered row by row from 0 (square = row * 8 + column).
// The search tries the onward squares of fewest open moves first, drops a
// position when more than one free neighbour is nearly cut off, and gives up
// trying alternatives at its ABORT_COUNT-th counted step, after which it
// extends the path greedily along the first free square of every sorted list.

#include <array>
#include <cstdint>

namespace backtour {

class KnightSearch {
 public:
  static constexpr int BOARD_WIDTH = 8;
  static constexpr int BOARD_SQUARES = 64;
  static constexpr int LAST_MOVE = BOARD_SQUARES - 1;
  // Every per-square table is indexed by square numbers 0 to TABLE_SIZE - 1.
  static constexpr int TABLE_SIZE = 1000;
  // Marks the end of a neighbour list; its degree entry keeps it last in every sort.
  static constexpr std::int16_t LIST_END = 999;
  static constexpr int NEIGHBOUR_SLOTS = 9;
  // The number of slots that the sort and the pruning test look at.
  static constexpr int SORTED_SLOTS = 8;
  static constexpr std::int32_t ABORT_COUNT = 3000;
  // The starting degree of the reserved square, above any neighbour count.
  static constexpr std::int16_t RESERVED_DEGREE = 9;
  // How far above the start square the reserved square lies.
  static constexpr int RESERVED_OFFSET = 10;
  static constexpr std::int16_t NOT_ON_PATH = -1;

  using NeighbourRow = std::array<std::int16_t, NEIGHBOUR_SLOTS>;
  using SquareTable = std::array<std::int16_t, TABLE_SIZE>;

  // Returns whether squares p and q of the board are a knight's move apart.
  static bool IsKnightMove(int p, int q);

  // Sets the square the next search starts from; it must be a board square.
  void SetStartSquare(std::int16_t square) { startSquare = square; }
  // Builds the neighbour lists and degrees and puts the start square on the path.
  void PrepareSearch();
  // Fills every board row of neighbours in ascending square order and sets each degree to its neighbour count.
  void BuildNeighbourLists();
  // Sorts the first eight slots of row s by ascending degree, keeping the order of equal degrees.
  void SortNeighbours(int s);
  // Lowers by one the degree of every square in the neighbour list of s.
  void TakeSquare(int s);
  // Raises by one the degree of every square in the neighbour list of s.
  void ReleaseSquare(int s);
  // Tries every way to make move depth (1 to 63) and the moves after it.
  void SearchStep(int depth);

  std::int16_t StartSquare() const { return startSquare; }
  std::int32_t SearchCount() const { return searchCount; }
  bool Finished() const { return finished; }
  // Returns whether the last search gave up at its ABORT_COUNT-th counted step.
  bool Aborted() const { return aborted; }
  // Returns the square of each move number, -1 for a move not made.
  const SquareTable& Path() const { return path; }
  // Returns the move number of each square, -1 for a square off the path.
  const SquareTable& VisitIndex() const { return visitIndex; }
  const SquareTable& Degree() const { return degree; }
  const NeighbourRow& Neighbours(int s) const { return neighbours[static_cast<std::size_t>(s)]; }

 private:
  // Returns the number of free squares in row c that have fewer than two open moves left.
  int NearlyCutOffCount(int c) const;
  // Counts a step that passed the pruning test and aborts the search at ABORT_COUNT.
  void CountStep();
  // Puts square s on the path as move depth.
  void PlaceMove(int depth, int s);
  // Takes square s, move depth, off the path again.
  void UndoMove(int depth, int s);

  // Returns the table entry of square s (used for every index, so each access stays unsigned).
  static std::size_t At(int s) { return static_cast<std::size_t>(s); }

  std::array<NeighbourRow, TABLE_SIZE> neighbours{};
  SquareTable degree{};
  SquareTable path{};
  SquareTable visitIndex{};
  std::int32_t searchCount = 0;
  bool finished = false;
  bool aborted = false;
  std::int16_t startSquare = 0;
};

}  // namespace backtour
