#pragma once
// The 121 nodes of the 11 by 11 grid as a set of 128 bits in two 64-bit
// words, bit i for node i. Rows are 11 bits apart, so a shift by 11 moves
// every node of a set one row down or up at once, and a shift by 1 one column
// right or left; a column mask keeps a shift by 1 from wrapping round a row's
// end. Two plain words, rather than one 128-bit integer, keep the flood's
// shifts to three instructions each.

#include <cstdint>

namespace pathwalk {

struct NodeBits {
  std::uint64_t low = 0;   // nodes 0 to 63
  std::uint64_t high = 0;  // nodes 64 to 127

  friend constexpr NodeBits operator|(NodeBits a, NodeBits b) { return {a.low | b.low, a.high | b.high}; }
  friend constexpr NodeBits operator&(NodeBits a, NodeBits b) { return {a.low & b.low, a.high & b.high}; }
  friend constexpr NodeBits operator~(NodeBits a) { return {~a.low, ~a.high}; }
  friend constexpr bool operator==(NodeBits a, NodeBits b) = default;
  constexpr NodeBits& operator|=(NodeBits b) { return *this = *this | b; }
  constexpr NodeBits& operator&=(NodeBits b) { return *this = *this & b; }

  // Returns the set moved by S places towards higher node numbers (0 < S < 64).
  template <int S>
  constexpr NodeBits Higher() const {
    return {low << S, (high << S) | (low >> (64 - S))};
  }
  // Returns the set moved by S places towards lower node numbers (0 < S < 64).
  template <int S>
  constexpr NodeBits Lower() const {
    return {(low >> S) | (high << (64 - S)), high >> S};
  }
};

// Returns the set holding node (0 to 127) alone.
constexpr NodeBits NodeBit(int node) {
  return node < 64 ? NodeBits{std::uint64_t{1} << node, 0} : NodeBits{0, std::uint64_t{1} << (node - 64)};
}

// Returns whether node (0 to 127) is in the set.
constexpr bool Holds(NodeBits bits, int node) {
  return ((node < 64 ? bits.low >> node : bits.high >> (node - 64)) & 1) != 0;
}

// Returns the nodes 0 to 120 of one grid column.
constexpr NodeBits ColumnBits(int column) {
  NodeBits bits;
  for (int row = 0; row < 11; ++row) bits |= NodeBit(row * 11 + column);
  return bits;
}

inline constexpr NodeBits GRID_BITS = {~std::uint64_t{0}, (std::uint64_t{1} << (121 - 64)) - 1};  // nodes 0 to 120
inline constexpr NodeBits FIRST_COLUMN_BITS = ColumnBits(0);
inline constexpr NodeBits LAST_COLUMN_BITS = ColumnBits(10);

}  // namespace pathwalk
