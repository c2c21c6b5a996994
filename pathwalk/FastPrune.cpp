// The fast pruning. GridWalk keeps its available flags of nodes 0 to 120 also
// as a 128-bit set, and notes whether that set is closed: exactly the set that
// the flood from the target over it reaches. It is closed at the start of a
// trial (every node but the start is open, and the grid without a corner is
// joined) and after every flood.
//
// When no flood is needed. Let A be closed, let the walk enter one node v,
// and let A' be A without v. If v was not in A, A' is A. Otherwise take any u
// in A'. The flood over A reached u along a path of nodes of A from the
// target; if the path misses v it lies in A'. If it passes v, the nodes a and
// b before and after v on it are grid neighbours of v in A'. Consecutive cells
// of the ring of eight cells around v are grid neighbours of one another, so
// when all open grid neighbours of v lie on one run of open ring cells, that
// run leads from a to b inside A', and putting it in place of a, v, b gives a
// path from the target to u inside A'. Hence the flood over A' reaches all of
// A' (and the target, which is not v): A' is closed, and the reference form
// would rewrite every flag to the value it already has.
//
// In a walk the test is sharp as well: the path, the regions closed before
// and the space beyond the grid's edge form one connected wall, which v joins
// on each side of every run, so two runs lie in two parts that the flood
// then parts; every flood that runs closes some node.
//
// The argument needs the start node out of A, since the flood never spreads
// from it and a run through it would not count; in every walk it is on the
// path. Entering the target, two changes since the last closed set, or any
// flag set from outside always flood.
//
// The flood reads the full grid neighbourhood of every node it spreads from,
// as the reference form does: it spreads from the target and from open nodes
// only, and Step compacts the slots of the nodes on the path alone.

#include "FastPrune.h"

#include <array>
#include <bit>

#include "GridWalk.h"

namespace pathwalk {

namespace {

constexpr int RING = 8;

// The 3 by 3 window about a node as 9 bits: 0 to 2 the row above, 3 to 5
// its own row (4 the node itself), 6 to 8 the row below, left to right. The
// ring of eight cells, clockwise from the node above, in window bits.
constexpr int RING_WINDOW_BITS[RING] = {1, 2, 5, 8, 7, 6, 3, 0};

// For each window: whether the open grid neighbours (the even ring cells)
// form at most one run along the ring. Runs are counted as open neighbours
// less the links between neighbours k and k + 2 through an open cell k + 1
// between them; four links close the ring into one run.
constexpr std::array<bool, 512> JoinedWindows() {
  std::array<bool, 512> joined{};
  for (unsigned window = 0; window < 512; ++window) {
    const auto open = [window](int k) { return ((window >> RING_WINDOW_BITS[k % RING]) & 1) != 0; };
    int neighbours = 0, links = 0;
    for (int k = 0; k < RING; k += 2) {
      neighbours += open(k);
      links += open(k) && open(k + 1) && open(k + 2);
    }
    joined[window] = links == 4 || neighbours - links <= 1;
  }
  return joined;
}

// For each node: the window bits that lie on the grid. Cells beyond the top
// and bottom edges come out of WindowAround as 0 already; those beyond the
// left and right edges would be the ends of the neighbouring rows.
constexpr std::array<std::uint16_t, 121> WindowMasks() {
  std::array<std::uint16_t, 121> masks{};
  for (int node = 0; node < 121; ++node) {
    unsigned mask = 0777;
    if (node % 11 == 0) mask &= ~0111u;
    if (node % 11 == 10) mask &= ~0444u;
    masks[static_cast<std::size_t>(node)] = static_cast<std::uint16_t>(mask);
  }
  return masks;
}

constexpr auto JOINED_WINDOWS = JoinedWindows();
constexpr auto WINDOW_MASKS = WindowMasks();

// Returns the bits of the nodes node - 12 to node + 12 as bits 0 to 24: the
// row above about node at 0 to 2, its own row at 11 to 13, the row below at
// 22 to 24 (nodes off the grid's top or bottom as 0).
std::uint32_t WindowAround(NodeBits open, int node) {
  const int shift = node - 12;
  if (shift < 0) return static_cast<std::uint32_t>(open.low << -shift);
  if (shift >= 64) return static_cast<std::uint32_t>(open.high >> (shift - 64));
  // (high << 1) << (63 - shift) is high << (64 - shift), and 0 for a shift of 0.
  return static_cast<std::uint32_t>((open.low >> shift) | ((open.high << 1) << (63 - shift)));
}

}  // namespace

NodeBits FloodFromTarget(NodeBits open) {
  // The start node never spreads: flood without it, and add it at the end
  // when a node next to it was reached.
  const NodeBits free = open & ~NodeBit(START_NODE);
  // A shift by one column lands in the next row's first or the previous row's
  // last column when it passes a row's end; these sets leave such cells out.
  const NodeBits freeRight = free & ~FIRST_COLUMN_BITS;
  const NodeBits freeLeft = free & ~LAST_COLUMN_BITS;
  NodeBits reached = NodeBit(TARGET_NODE);
  for (;;) {
    const NodeBits grown = reached | ((reached.Up<11>() | reached.Down<11>()) & free) |
                           (reached.Up<1>() & freeRight) | (reached.Down<1>() & freeLeft);
    if (grown == reached) break;
    reached = grown;
  }
  if (Holds(open, START_NODE) && (Holds(reached, 1) || Holds(reached, 11))) reached |= NodeBit(START_NODE);
  return reached;
}

bool JoinedAround(NodeBits open, std::int16_t node) {
  const std::uint32_t window = WindowAround(open, node);
  const unsigned cells = (window & 07) | ((window >> 8) & 070) | ((window >> 16) & 0700);
  return JOINED_WINDOWS[cells & WINDOW_MASKS[static_cast<std::size_t>(node)]];
}

void GridWalk::FastPrune() {
  const bool floodNeeded = closure_ == Closure::Open ||
                           (closure_ == Closure::ClosedButOne &&
                            (lastEntered_ == TARGET_NODE || Holds(availableBits_, START_NODE) ||
                             !JoinedAround(availableBits_, lastEntered_)));
  closure_ = Closure::Closed;
  if (!floodNeeded) return;
  const NodeBits reached = FloodFromTarget(availableBits_);
  // Close the open nodes that the flood missed; the target, where it starts, is open.
  const NodeBits cutOff = availableBits_ & ~reached;
  for (std::uint64_t word = cutOff.low; word != 0; word &= word - 1)
    available_[Cell(static_cast<std::int16_t>(std::countr_zero(word)))] = false;
  for (std::uint64_t word = cutOff.high; word != 0; word &= word - 1)
    available_[Cell(static_cast<std::int16_t>(64 + std::countr_zero(word)))] = false;
  available_[Cell(TARGET_NODE)] = true;
  availableBits_ = reached;
}

}  // namespace pathwalk
