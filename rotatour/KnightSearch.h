#pragma once
// The search for a closed knight's tour by random extension and rotation.
// A random knight path grows from a random start square; whenever its end has
// no unvisited neighbour, the stretch behind a neighbour of the end is
// reversed, which keeps the path's squares and gives it a new end. Once the
// path covers the board, rotations go on until the end is a knight's move
// from the start. The search gives up after ROTATION_LIMIT rotations.

#include <array>
#include <cstdint>
#include <span>

#include "NeighbourList.h"
#include "PlatformRandom.h"

namespace rotatour {

inline constexpr int MAX_SQUARES = 501;
inline constexpr std::int32_t ROTATION_LIMIT = 800;

class KnightSearch {
 public:
  // seedSource gives the generator a fresh seed at every run start.
  explicit KnightSearch(platform::SeedSource seedSource);

  // Takes the board for the next run; returns false, changing nothing, for a
  // board the search cannot handle (see BoardIsSearchable). The board is 8 by
  // 8 until this is called.
  bool SetBoard(std::int16_t rowCount, std::int16_t rowSize);

  // Returns whether squares a and b are a knight's move apart.
  bool IsKnightMove(std::int16_t a, std::int16_t b) const;
  // Fills the neighbour lists of squares 0 to lastSquare.
  void BuildNeighbourTable();
  // Returns whether target stands in the neighbour slots of square (false for a negative one).
  bool IsNeighbour(std::int16_t square, std::int16_t target) const;
  // Seeds the generator, rebuilds the table, empties the path and places a random start square other than 0.
  void StartRun();
  // Lengthens the path by a random unvisited neighbour of the end, or sets stuck when there is none.
  void ExtendPath();
  // Reverses the path behind a random neighbour of the end other than its predecessor, and counts the rotation.
  void RotatePath();
  // Runs the whole search: returns with a closed tour or with gaveUp set.
  void FindTour();

  // Puts the given squares in place of the path (a start for examining one
  // rotation). The squares must be distinct squares of the board, at least one.
  void PlacePath(std::span<const std::int16_t> squares);

  std::int16_t Rows() const { return rows; }
  std::int16_t RowLength() const { return rowLength; }
  std::int16_t LastSquare() const { return lastSquare; }
  // Returns path entry i (0 to lastSquare): a square, or -1 beyond the end.
  std::int16_t Path(int i) const { return path[static_cast<std::size_t>(i)]; }
  std::int16_t PathEnd() const { return pathEnd; }
  std::int16_t StartSquare() const { return startSquare; }
  bool Visited(std::int16_t square) const { return visited[static_cast<std::size_t>(square)]; }
  const NeighbourList& Neighbours(std::int16_t square) const { return neighbours[static_cast<std::size_t>(square)]; }
  std::int32_t RotationCount() const { return rotationCount; }
  bool GaveUp() const { return gaveUp; }
  bool Stuck() const { return stuck; }

 private:
  // Returns the index of square on the path, scanning from entry 0 (pathEnd when it is not on the path).
  std::int16_t PathIndexOf(std::int16_t square) const;

  platform::SeedSource seedSource;
  platform::PlatformRandom random;

  std::int16_t rows = 8;
  std::int16_t rowLength = 8;
  std::int16_t lastSquare = 63;
  std::array<NeighbourList, MAX_SQUARES> neighbours{};
  std::array<std::int16_t, MAX_SQUARES> path{};
  std::array<bool, MAX_SQUARES> visited{};
  std::int16_t pathEnd = 0;
  std::int16_t startSquare = 0;
  std::int32_t rotationCount = 0;
  bool gaveUp = false;
  bool stuck = false;
};

}  // namespace rotatour
