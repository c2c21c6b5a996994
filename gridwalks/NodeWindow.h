#pragma once
// The walk's open set kept between guard words, so that the 3 by 3 window
// of places about any node can be read with three funnel shifts and no test
// of the grid's edges: places above the first row and below the last read
// from the guard words, which stay 0, and the places that a row's end would
// wrap to are masked off per node.

#include <array>
#include <cstdint>

#include "GridGeometry.h"
#include "NodeSet.h"
#include "RingTest.h"

namespace gridwalks {

// The 3 by 3 window about a node as 9 bits: 0 to 2 the row above, 3 to 5 its
// own row (4 the node itself), 6 to 8 the row below, left to right.
inline constexpr std::array<int, PLACES> WINDOW_BIT_OF_PLACE = {1, 3, 5, 7, 0, 2, 6, 8};  // in Place order

// For every window: its places as PlaceBits gives them (bits 0 to 7), and in
// bit 8 whether they pass the ring test.
inline constexpr std::array<std::uint16_t, 512> WINDOW_PLACES = [] {
  std::array<std::uint16_t, 512> places{};
  for (unsigned window = 0; window < 512; ++window) {
    unsigned bits = 0;
    for (std::size_t k = 0; k < PLACES; ++k) bits |= ((window >> WINDOW_BIT_OF_PLACE[k]) & 1) << k;
    places[window] = static_cast<std::uint16_t>(bits | static_cast<unsigned>(JOINED_RINGS[bits]) << 8);
  }
  return places;
}();

inline constexpr unsigned WINDOW_JOINED = 1u << 8;

// Returns, for every node, the window bits that lie on the grid.
inline std::vector<std::uint16_t> WindowMasks(const GridGeometry& grid) {
  std::vector<std::uint16_t> masks(static_cast<std::size_t>(grid.nodes));
  for (int node = 0; node < grid.nodes; ++node) {
    unsigned mask = 0777;
    if (grid.Column(node) == 0) mask &= ~0111u;
    if (grid.Column(node) == grid.columns - 1) mask &= ~0444u;
    masks[static_cast<std::size_t>(node)] = static_cast<std::uint16_t>(mask);
  }
  return masks;
}

// A node set of W words with W guard words below it and W + 1 above: enough
// for the windows of every node of a grid that fills at most W words, since
// a row has at most half the nodes.
template <int W>
class GuardedSet {
 public:
  explicit GuardedSet(const NodeSet<W>& set) { Store(set); }

  // Returns the set.
  NodeSet<W> Load() const {
    NodeSet<W> set;
    for (std::size_t i = 0; i < W; ++i) set.word[i] = words_[W + i];
    return set;
  }
  // Replaces the set.
  void Store(const NodeSet<W>& set) {
    for (std::size_t i = 0; i < W; ++i) words_[W + i] = set.word[i];
  }
  // Takes node out of the set.
  void Remove(int node) {
    const auto bit = static_cast<std::size_t>(node + 64 * W);
    words_[bit >> 6] &= ~(std::uint64_t{1} << (bit & 63));
  }
  // Returns the window about node, places beyond the grid's top and bottom as
  // 0; those beyond its left and right edges are for the caller to mask.
  unsigned Window(int node, int columns) const {
    return Triple(node - columns - 1) | Triple(node - 1) << 3 | Triple(node + columns - 1) << 6;
  }

 private:
  // Returns the bits of the nodes from `first` to first + 2 (from -64 W up).
  unsigned Triple(int first) const {
    const auto bit = static_cast<std::size_t>(first + 64 * W);
    const std::size_t word = bit >> 6;
    const unsigned shift = bit & 63;
    // (high << 1) << (63 - shift) is high << (64 - shift), and 0 for a shift of 0.
    return static_cast<unsigned>(((words_[word] >> shift) | ((words_[word + 1] << 1) << (63 - shift))) & 7);
  }

  std::array<std::uint64_t, 3 * W + 1> words_{};
};

}  // namespace gridwalks
