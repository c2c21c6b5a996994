#pragma once
// The local test that tells when entering a node cannot cut anything off.
//
// Call a set A of open nodes closed when it is exactly the set that the flood
// from the target over it reaches. Let A be closed, let the walk enter one
// node v of A (not the target), and let A' be A without v. Take any u in
// A'. The flood over A reached u along a path of nodes of A from the target;
// if the path misses v it lies in A'. If it passes v, the nodes a and b
// before and after v on it are grid neighbours of v in A'. Consecutive places
// of the ring of eight places around v are grid neighbours of one another, so
// when all open grid neighbours of v lie on one run of open ring places, that
// run leads from a to b inside A', and putting it in place of a, v, b gives
// a path from the target to u inside A'. Hence A' is closed too, and a flood
// would close nothing. Places beyond the grid's edge count as closed, so a
// run never leaves the grid. The flood never spreads from the start node, so
// the argument needs the start node out of A (it is on every walk's path).
//
// In a walk the test is sharp as well. The path, the regions closed before
// and the space beyond the grid's edge form one wall, connected when
// diagonal steps count; the closed ring places between two runs belong to it,
// so v and the wall close a curve that parts the two runs, and they lie in
// different parts of A'. Every flood that runs therefore closes some node.
//
// The rule on the ring is written once here (RingJoined); the any-grid walks
// read it in Place order, the dialogue's walk in its window bits
// (WindowRingTest.h).

#include <array>
#include <cstdint>

#include "GridGeometry.h"
#include "NodeSet.h"

namespace gridwalks {

// Returns the open places around a node: bit k for place k of GridGeometry's Place order.
template <int W>
inline unsigned PlaceBits(const NodeSet<W>& open, const Places& places) {
  unsigned bits = 0;
  for (std::size_t k = 0; k < PLACES; ++k) bits |= static_cast<unsigned>(Holds(open, places[k])) << k;
  return bits;
}

// The ring of eight places clockwise from the place above, as Place numbers: the
// even places are the grid neighbours, each odd place the corner between the
// two beside it.
inline constexpr std::array<int, PLACES> RING = {ABOVE, ABOVE_RIGHT, RIGHT, BELOW_RIGHT, BELOW, BELOW_LEFT, LEFT, ABOVE_LEFT};

// Returns whether the open grid neighbours lie on at most one run of open
// places along the ring, where open(place) tells whether the ring's place
// (0 to 7, clockwise from the place above, taken mod 8) is open. Runs are
// counted as open neighbours less the links between neighbours at places k
// and k + 2 through an open corner between them; four links close the ring
// into one run.
template <class OpenPlace>
constexpr bool RingJoined(OpenPlace open) {
  int neighbours = 0, links = 0;
  for (int place = 0; place < PLACES; place += 2) {
    neighbours += open(place);
    links += open(place) && open(place + 1) && open(place + 2);
  }
  return links == 4 || neighbours - links <= 1;
}

// For each set of open places (PlaceBits): whether they pass the ring test.
inline constexpr std::array<bool, 1 << PLACES> JOINED_RINGS = [] {
  std::array<bool, 1 << PLACES> joined{};
  for (unsigned bits = 0; bits < joined.size(); ++bits)
    joined[bits] = RingJoined([bits](int place) { return ((bits >> RING[static_cast<std::size_t>(place % PLACES)]) & 1) != 0; });
  return joined;
}();

inline constexpr int MAX_RUNS = 4;

// One open grid neighbour (as a side, a Place number) of every run of open
// places along the ring.
struct RunSeeds {
  std::array<std::uint8_t, MAX_RUNS> side{};
  int count = 0;
};

// For each set of open places: a seed of each of its runs, in ring order.
inline constexpr std::array<RunSeeds, 1 << PLACES> RUN_SEEDS = [] {
  std::array<RunSeeds, 1 << PLACES> seeds{};
  for (unsigned bits = 0; bits < seeds.size(); ++bits) {
    const auto open = [bits](int place) { return ((bits >> RING[static_cast<std::size_t>(place % PLACES)]) & 1) != 0; };
    // A neighbour starts a run unless it is linked to the neighbour before
    // it; a ring whose four neighbours are all linked is one run.
    int links = 0;
    for (int place = 0; place < PLACES; place += 2) links += open(place) && open(place + 1) && open(place + 2);
    for (int place = 0; place < PLACES; place += 2) {
      if (!open(place)) continue;
      const bool linkedBefore = open(place + PLACES - 1) && open(place + PLACES - 2);
      if (linkedBefore && links < 4) continue;
      seeds[bits].side[static_cast<std::size_t>(seeds[bits].count++)] = static_cast<std::uint8_t>(RING[static_cast<std::size_t>(place)]);
      if (links == 4) break;
    }
  }
  return seeds;
}();

// Returns whether the open grid neighbours among the open places (PlaceBits)
// stay joined to one another without the node in the middle.
inline bool JoinedAround(unsigned placeBits) { return JOINED_RINGS[placeBits]; }

}  // namespace gridwalks
