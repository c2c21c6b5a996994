#pragma once
// The ring test of RingTest.h (its rule and why it holds are there) on the
// dialogue's 11 by 11 grid, read from the 3 by 3 window about a node that
// WindowAround cuts from the 128-bit set of open nodes.

#include <array>
#include <cstdint>

#include "GridBits.h"
#include "RingTest.h"

namespace pathwalk::ring {

using gridwalks::NodeBits;

inline constexpr int RING = 8;

// The 3 by 3 window about a node as 9 bits: 0 to 2 the row above, 3 to 5
// its own row (4 the node itself), 6 to 8 the row below, left to right. The
// ring of eight places, clockwise from the node above, in window bits: the
// even places are the node's grid neighbours, each odd place lies between the
// two neighbours beside it.
inline constexpr int RING_WINDOW_BITS[RING] = {1, 2, 5, 8, 7, 6, 3, 0};

// For each window: whether the open grid neighbours form at most one run
// along the ring (gridwalks::RingJoined).
inline constexpr std::array<bool, 512> JOINED_WINDOWS = [] {
  std::array<bool, 512> joined{};
  for (unsigned window = 0; window < 512; ++window)
    joined[window] = gridwalks::RingJoined([window](int k) { return ((window >> RING_WINDOW_BITS[k % RING]) & 1) != 0; });
  return joined;
}();

// For each window: one open grid neighbour of each run, as a side set
// (GridBits.h's side bits): the first of the run clockwise from the node above.
// The neighbours are joined, as JOINED_WINDOWS tells, exactly when the set
// holds at most one side.
inline constexpr std::array<std::uint8_t, 512> RUN_SEEDS = [] {
  std::array<std::uint8_t, 512> seeds{};
  constexpr unsigned SIDES[RING / 2] = {gridwalks::SIDE_ABOVE, gridwalks::SIDE_RIGHT, gridwalks::SIDE_BELOW, gridwalks::SIDE_LEFT};
  for (unsigned window = 0; window < 512; ++window) {
    const auto open = [window](int k) { return ((window >> RING_WINDOW_BITS[k % RING]) & 1) != 0; };
    // Each run is labelled by its first neighbour; neighbours k and k + 2
    // join when the place between them is open too.
    int run[RING / 2] = {-1, -1, -1, -1};
    for (int k = 0; k < RING; k += 2)
      if (open(k)) run[k / 2] = k / 2;
    for (int k = 0; k < RING; k += 2) {
      if (!(open(k) && open(k + 1) && open(k + 2))) continue;
      const int from = run[k / 2], to = run[(k / 2 + 1) % 4];
      const int low = from < to ? from : to;
      for (int& r : run)
        if (r == from || r == to) r = low;
    }
    unsigned set = 0;
    for (int j = 0; j < RING / 2; ++j)
      if (run[j] == j) set |= SIDES[j];
    seeds[window] = static_cast<std::uint8_t>(set);
  }
  return seeds;
}();

// For each node: the window bits that lie on the grid. Places beyond the top
// and bottom edges come out of gridwalks::WindowAround as 0 already; those beyond the
// left and right edges would be the ends of the neighbouring rows.
inline constexpr std::array<std::uint16_t, 121> WINDOW_MASKS = [] {
  std::array<std::uint16_t, 121> masks{};
  for (int node = 0; node < 121; ++node) {
    unsigned mask = 0777;
    if (node % 11 == 0) mask &= ~0111u;
    if (node % 11 == 10) mask &= ~0444u;
    masks[static_cast<std::size_t>(node)] = static_cast<std::uint16_t>(mask);
  }
  return masks;
}();

// Returns the open places of the 3 by 3 window about node (0 to 120), from
// the window that gridwalks::WindowAround returns, as window bits.
inline unsigned PlacesInWindow(std::uint32_t window, int node) {
  const unsigned places = (window & 07) | ((window >> 8) & 070) | ((window >> 16) & 0700);
  return places & WINDOW_MASKS[static_cast<std::size_t>(node)];
}

}  // namespace pathwalk::ring

namespace pathwalk {

// Returns JoinedAround for node from the window about it that
// gridwalks::WindowAround returns (whether node itself is open does not matter).
inline bool JoinedInWindow(std::uint32_t window, int node) {
  return ring::JOINED_WINDOWS[ring::PlacesInWindow(window, node)];
}

// Returns one open grid neighbour of node for each run of open ring places
// about it, as a side set, from the window about it: a single side (or
// none) when JoinedInWindow holds.
inline unsigned RunSeedsInWindow(std::uint32_t window, int node) { return ring::RUN_SEEDS[ring::PlacesInWindow(window, node)]; }

// Returns whether the open grid neighbours of node (0 to 120) all lie on one
// run of open places of the ring of eight places around it, so that they stay
// joined to one another without node.
inline bool JoinedAround(gridwalks::NodeBits open, std::int16_t node) {
  return JoinedInWindow(gridwalks::WindowAround(open, node), node);
}

}  // namespace pathwalk
