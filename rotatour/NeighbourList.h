#pragma once
// The knight's moves from one square: up to eight neighbours in increasing
// square order, the unused slots holding -1.

#include <array>
#include <cstdint>

namespace rotatour {

struct NeighbourList {
  std::array<std::int16_t, 8> slots{};
  std::int16_t count = 0;  // the number of filled slots, 0 to 8
};

}  // namespace rotatour
