#pragma once
// A set of nodes 0 to 127 in two 64-bit words, bit i for node i: the open
// nodes of the dialogues' walks on the 11 by 11 grid, and of the estimate
// mode's pruned walk on any grid of up to 128 nodes (PairFlood.h). On the 11
// by 11 grid rows are 11 bits apart, so a shift by 11 moves every node of a
// set one row down or up at once, and a shift by 1 one column right or left;
// a column mask keeps a shift by 1 from wrapping round a row's end. Two plain
// words, rather than one 128-bit integer, keep the shifts to three
// instructions each.

#include <array>
#include <cstdint>

namespace gridwalks {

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

inline constexpr int ROW_BITS = 11;  // nodes per row: the distance between rows in bits
inline constexpr int GRID_BIT_COUNT = ROW_BITS * ROW_BITS;  // nodes 0 to 120

// Returns the set holding node (0 to 127) alone. The choice of word stays a
// choice: a form with masks instead measured slower in the dialogues' walks
// and no faster in the estimate mode's.
constexpr NodeBits NodeBit(int node) {
  return node < 64 ? NodeBits{std::uint64_t{1} << node, 0} : NodeBits{0, std::uint64_t{1} << (node - 64)};
}

// Returns whether node (0 to 127) is in the set.
constexpr bool Holds(NodeBits bits, int node) {
  return ((node < 64 ? bits.low >> node : bits.high >> (node - 64)) & 1) != 0;
}

// Returns the set without node (0 to 127).
constexpr NodeBits Without(NodeBits bits, int node) { return bits & ~NodeBit(node); }

// Returns a without the nodes of b.
constexpr NodeBits Without(NodeBits a, NodeBits b) { return a & ~b; }

// Returns the set moved by s places (1 to 63, known at run time) towards lower node numbers.
constexpr NodeBits Lower(NodeBits set, int s) { return {(set.low >> s) | (set.high << (64 - s)), set.high >> s}; }

// Returns the set moved by s places (1 to 63, known at run time) towards higher node numbers.
constexpr NodeBits Higher(NodeBits set, int s) { return {set.low << s, (set.high << s) | (set.low >> (64 - s))}; }

// Returns the nodes 0 to 120 of one grid column.
constexpr NodeBits ColumnBits(int column) {
  NodeBits bits;
  for (int row = 0; row < ROW_BITS; ++row) bits |= NodeBit(row * ROW_BITS + column);
  return bits;
}

inline constexpr NodeBits GRID_BITS = {~std::uint64_t{0}, (std::uint64_t{1} << (GRID_BIT_COUNT - 64)) - 1};  // nodes 0 to 120
inline constexpr NodeBits FIRST_COLUMN_BITS = ColumnBits(0);
inline constexpr NodeBits LAST_COLUMN_BITS = ColumnBits(ROW_BITS - 1);

// Returns the bits of the nodes node - 12 to node + 12 (node 0 to 120) as
// bits 0 to 24: the row above about node at 0 to 2, its own row at 11 to 13,
// the row below at 22 to 24 (nodes off the grid's top or bottom as 0).
inline std::uint32_t WindowAround(NodeBits open, int node) {
  const int shift = node - 12;
  if (shift < 0) return static_cast<std::uint32_t>(open.low << -shift);
  if (shift >= 64) return static_cast<std::uint32_t>(open.high >> (shift - 64));
  // (high << 1) << (63 - shift) is high << (64 - shift), and 0 for a shift of 0.
  return static_cast<std::uint32_t>((open.low >> shift) | ((open.high << 1) << (63 - shift)));
}

// The four sides of a node as bits of a side set.
inline constexpr unsigned SIDE_ABOVE = 1, SIDE_LEFT = 2, SIDE_RIGHT = 4, SIDE_BELOW = 8;
inline constexpr unsigned SIDE_SETS = 16;

// Returns which of the four places next to a node are open, as a side set,
// from the window about it that WindowAround returns.
constexpr unsigned SidesInWindow(std::uint32_t window) {
  return ((window >> 1) & SIDE_ABOVE) | ((window >> 10) & SIDE_LEFT) | ((window >> 11) & SIDE_RIGHT) |
         ((window >> 20) & SIDE_BELOW);
}

// Returns which of the four places next to node (0 to 120) are open, as a side
// set. A bit for a side beyond the grid's edge means nothing.
inline unsigned OpenSides(NodeBits open, int node) { return SidesInWindow(WindowAround(open, node)); }

// Returns the side of node on which a grid neighbour lies.
constexpr unsigned SideOf(int node, int neighbour) {
  return neighbour == node - ROW_BITS ? SIDE_ABOVE
         : neighbour == node - 1       ? SIDE_LEFT
         : neighbour == node + 1       ? SIDE_RIGHT
                                       : SIDE_BELOW;
}

}  // namespace gridwalks
