/*
 * Builds a random knight path and bends it until it closes. StartRun prepares the neighbour table
 * and a path of one square; FindTour then alternates ExtendPath and RotatePath, which talk to each
 * other through stuck and gaveUp. path[0] to path[pathEnd] is the path, and visited marks exactly
 * its squares. SetBoard only changes the sizes, so StartRun must follow before the next search.
 */
#include "rotatour/KnightSearch.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "BoardLimits.h"

namespace rotatour {
namespace {

// Returns an index as the tables take it.
std::size_t At(int index) { return static_cast<std::size_t>(index); }

}  // namespace

KnightSearch::KnightSearch(platform::SeedSource source) : seedSource(std::move(source)) { path.fill(-1); }

bool KnightSearch::SetBoard(std::int16_t rowCount, std::int16_t rowSize) {
  if (!BoardIsSearchable(rowCount, rowSize)) return false;
  rows = rowCount;
  rowLength = rowSize;
  lastSquare = static_cast<std::int16_t>(rows * rowLength - 1);
  return true;
}

bool KnightSearch::IsKnightMove(std::int16_t a, std::int16_t b) const {
  const int rowDifference = a / rowLength - b / rowLength;
  const int columnDifference = a % rowLength - b % rowLength;
  // The product is 2 only for differences of 1 and 2. Squares 7 and 8 of an 8 by 8 board differ by
  // -1 row and 7 columns, giving 7, so the edge does not wrap.
  return std::abs(rowDifference * columnDifference) == 2;
}

void KnightSearch::BuildNeighbourTable() {
  for (int i = 0; i <= lastSquare; ++i) {
    NeighbourList& list = neighbours[At(i)];
    list.slots.fill(-1);
    int filled = 0;
    for (int j = 0; j <= lastSquare; ++j)
      if (IsKnightMove(static_cast<std::int16_t>(i), static_cast<std::int16_t>(j)))
        list.slots[At(filled++)] = static_cast<std::int16_t>(j);
    list.count = static_cast<std::int16_t>(filled);
  }
}

bool KnightSearch::IsNeighbour(std::int16_t square, std::int16_t target) const {
  if (square < 0 || target < 0) return false;
  const NeighbourList& list = neighbours[At(square)];
  return std::find(list.slots.begin(), list.slots.end(), target) != list.slots.end();
}

void KnightSearch::StartRun() {
  random.Seed(seedSource());
  BuildNeighbourTable();
  for (int s = 0; s <= lastSquare; ++s) {
    path[At(s)] = -1;
    visited[At(s)] = false;
  }
  pathEnd = 0;
  startSquare = static_cast<std::int16_t>(1 + random.Draw(lastSquare));
  path[0] = startSquare;
  visited[At(startSquare)] = true;
  rotationCount = 0;
  gaveUp = false;
  stuck = false;
}

void KnightSearch::ExtendPath() {
  const NeighbourList& list = neighbours[At(path[At(pathEnd)])];
  const int n = list.count;
  stuck = true;
  if (n <= 0) return;
  const auto open = [&](int slot) { return !visited[At(list.slots[At(slot)])]; };
  // Looking for an open slot first guarantees that the random draws below can end.
  int slot = 0;
  while (slot < n && !open(slot)) ++slot;
  if (slot == n) return;
  stuck = false;
  std::int16_t next = 0;
  do {
    next = list.slots[At(random.Draw(n))];
  } while (visited[At(next)]);
  ++pathEnd;
  path[At(pathEnd)] = next;
  visited[At(next)] = true;
}

std::int16_t KnightSearch::PathIndexOf(std::int16_t square) const {
  for (int i = 0; i < pathEnd; ++i)
    if (path[At(i)] == square) return static_cast<std::int16_t>(i);
  return pathEnd;
}

void KnightSearch::RotatePath() {
  const NeighbourList& list = neighbours[At(path[At(pathEnd)])];
  const std::int16_t predecessor = pathEnd > 0 ? path[At(pathEnd - 1)] : -1;
  std::int16_t pivot = 0;
  // This ends because accepted boards give each square at least two neighbours, and only one of
  // them is the predecessor.
  do {
    pivot = list.slots[At(random.Draw(list.count))];
  } while (pivot == predecessor);
  // Called when stuck, the end has only neighbours on the path, so the pivot is found. With path
  // 4, 10, 27, 17, 0 and pivot 10, f is 1 and entries 2 to 4 are reversed, giving 4, 10, 0, 17,
  // 27.
  const int f = PathIndexOf(pivot);
  // The old end comes to stand right behind the pivot, its neighbour.
  std::reverse(path.begin() + f + 1, path.begin() + pathEnd + 1);
  ++rotationCount;
  if (rotationCount >= ROTATION_LIMIT) gaveUp = true;
}

void KnightSearch::FindTour() {
  do {
    do {
      ExtendPath();
    } while (!stuck);
    // A full path is stuck as well, so at least one rotation comes before the closing check below.
    RotatePath();
    if (gaveUp) return;
    stuck = false;
  } while (pathEnd != lastSquare);
  while (!gaveUp) {
    if (IsNeighbour(path[At(pathEnd)], path[0])) return;
    RotatePath();
  }
}

// The neighbour table, rotation count and flags stay as they are, so StartRun has to come first.
void KnightSearch::PlacePath(std::span<const std::int16_t> squares) {
  const std::size_t length = std::min(squares.size(), At(lastSquare + 1));
  for (int s = 0; s <= lastSquare; ++s) {
    path[At(s)] = -1;
    visited[At(s)] = false;
  }
  for (std::size_t i = 0; i < length; ++i) {
    path[i] = squares[i];
    visited[At(squares[i])] = true;
  }
  pathEnd = static_cast<std::int16_t>(length - 1);
  startSquare = path[0];
}

}  // namespace rotatour
