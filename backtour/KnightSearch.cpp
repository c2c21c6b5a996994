/*
 * Searches depth first over the board's graph of knight's moves. PrepareSearch resets the state
 * that the recursion shares; SearchStep then sorts the row of the current square, places a move,
 * goes one deeper and undoes the move unless finished is set. PlaceMove and UndoMove must stay
 * exact opposites, because path, visitIndex and degree are changed in place and not copied for
 * each depth.
 */
#include "backtour/KnightSearch.h"

#include <cstdlib>
#include <utility>

namespace backtour {

bool KnightSearch::IsKnightMove(int p, int q) {
  // Whole-number factors give 2 or -2 only as 1 times 2. Squares 0 and 10 give -1 * -2 = 2;
  // squares 7 and 8 give -1 * 7 = -7, so the edge of a row does not count as near.
  const auto product = static_cast<std::int16_t>((p / BOARD_WIDTH - q / BOARD_WIDTH) * (p % BOARD_WIDTH - q % BOARD_WIDTH));
  return std::abs(product) == 2;
}

void KnightSearch::BuildNeighbourLists() {
  for (int i = 0; i < BOARD_SQUARES; ++i) {
    degree[At(i)] = 0;
    neighbours[At(i)].fill(LIST_END);
  }
  for (int i = 0; i < BOARD_SQUARES; ++i) {
    NeighbourRow& row = neighbours[At(i)];
    for (int j = 0; j < BOARD_SQUARES; ++j) {
      if (!IsKnightMove(i, j)) continue;
      // A square has at most eight neighbours, so the ninth slot keeps LIST_END and this scan
      // stays inside the row.
      std::size_t slot = 0;
      while (row[slot] < LIST_END) ++slot;
      row[slot] = static_cast<std::int16_t>(j);
      ++degree[At(i)];
    }
  }
}

void KnightSearch::PrepareSearch() {
  BuildNeighbourLists();
  for (int i = 0; i < BOARD_SQUARES; ++i) {
    path[At(i)] = NOT_ON_PATH;
    visitIndex[At(i)] = NOT_ON_PATH;
  }
  // Being far above 2, this entry also keeps empty slots out of NearlyCutOffCount.
  degree[At(LIST_END)] = LIST_END;
  searchCount = 0;
  finished = false;
  aborted = false;
  visitIndex[At(startSquare)] = 0;
  path[0] = startSquare;
  // The reserved square may lie off the board (start squares 54 to 63); its entry is then never read.
  degree[At(startSquare + RESERVED_OFFSET)] = RESERVED_DEGREE;
  // Square 0 keeps its list as built.
  for (int i = 1; i < BOARD_SQUARES; ++i) SortNeighbours(i);
}

void KnightSearch::SortNeighbours(int s) {
  NeighbourRow& row = neighbours[At(s)];
  for (int pass = 0; pass < SORTED_SLOTS - 1; ++pass) {
    for (std::size_t j = 0; j + 1 < SORTED_SLOTS; ++j) {
      if (degree[At(row[j])] > degree[At(row[j + 1])]) std::swap(row[j], row[j + 1]);
    }
  }
}

void KnightSearch::TakeSquare(int s) {
  const NeighbourRow& row = neighbours[At(s)];
  for (std::size_t k = 0; k < NEIGHBOUR_SLOTS && row[k] != LIST_END; ++k) --degree[At(row[k])];
}

void KnightSearch::ReleaseSquare(int s) {
  const NeighbourRow& row = neighbours[At(s)];
  for (std::size_t k = 0; k < NEIGHBOUR_SLOTS && row[k] != LIST_END; ++k) ++degree[At(row[k])];
}

int KnightSearch::NearlyCutOffCount(int c) const {
  const NeighbourRow& row = neighbours[At(c)];
  int count = 0;
  for (std::size_t k = 0; k < SORTED_SLOTS; ++k) {
    const int s = row[k];
    if (degree[At(s)] < 2 && visitIndex[At(s)] == NOT_ON_PATH) ++count;
  }
  return count;
}

void KnightSearch::CountStep() {
  ++searchCount;
  // Setting finished here stops alternatives, not the descent: deeper steps still run and count,
  // so searchCount can end above ABORT_COUNT.
  if (searchCount == ABORT_COUNT) {
    aborted = true;
    finished = true;
  }
}

void KnightSearch::PlaceMove(int depth, int s) {
  path[At(depth)] = static_cast<std::int16_t>(s);
  visitIndex[At(s)] = static_cast<std::int16_t>(depth);
  TakeSquare(s);
}

void KnightSearch::UndoMove(int depth, int s) {
  path[At(depth)] = NOT_ON_PATH;
  visitIndex[At(s)] = NOT_ON_PATH;
  ReleaseSquare(s);
}

void KnightSearch::SearchStep(int depth) {
  const int c = path[At(depth - 1)];
  // Leaves before the sort and the count, so a dropped position changes neither the row nor
  // searchCount.
  if (NearlyCutOffCount(c) > 1) return;
  SortNeighbours(c);
  CountStep();
  // Row c is not sorted again below this step: every deeper step stands on a square placed after c.
  const NeighbourRow& row = neighbours[At(c)];
  for (std::size_t k = 0; k < NEIGHBOUR_SLOTS && row[k] != LIST_END; ++k) {
    const int s = row[k];
    if (visitIndex[At(s)] != NOT_ON_PATH) continue;
    PlaceMove(depth, s);
    if (depth < LAST_MOVE) {
      SearchStep(depth + 1);
    } else if (IsKnightMove(startSquare, s)) {
      // Move 63 counts only if it closes the tour: from start 0 the last square is 10, a knight's
      // move away.
      finished = true;
    }
    // Tested only after the move's own step, so an abort still extends the path by this move.
    if (finished) return;
    UndoMove(depth, s);
  }
}

}  // namespace backtour
