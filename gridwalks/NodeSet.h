#pragma once
// A set of grid nodes as W 64-bit words, bit i for node i (word i / 64, bit
// i % 64). Nodes are numbered row by row, so with C columns a shift by C
// places moves every node of a set one row at once and a shift by 1 one
// column; the flood masks the columns that a shift by 1 would carry round a
// row's end. Shifts by a row are by a run-time amount, split once into whole
// words and the bits that remain.

#include <array>
#include <cstdint>

#include "Samplers.h"

namespace gridwalks {

inline constexpr int MAX_WORDS = samplers::MAX_GRID_NODES / 64;  // the words of the largest grid's node set

template <int W>
struct NodeSet {
  std::array<std::uint64_t, W> word{};

  friend constexpr bool operator==(const NodeSet&, const NodeSet&) = default;
};

// A shift by a whole number of places, split into words and bits (0 to 63).
struct Shift {
  int words = 0;
  int bits = 0;
};

// Returns whether node is in the set.
template <int W>
constexpr bool Holds(const NodeSet<W>& set, int node) {
  return ((set.word[static_cast<std::size_t>(node >> 6)] >> (node & 63)) & 1) != 0;
}

// Adds node to the set.
template <int W>
constexpr void Add(NodeSet<W>& set, int node) {
  set.word[static_cast<std::size_t>(node >> 6)] |= std::uint64_t{1} << (node & 63);
}

// Takes node out of the set.
template <int W>
constexpr void Remove(NodeSet<W>& set, int node) {
  set.word[static_cast<std::size_t>(node >> 6)] &= ~(std::uint64_t{1} << (node & 63));
}

// Returns the first W words of a word array as a set.
template <int W>
constexpr NodeSet<W> SetFromWords(const std::array<std::uint64_t, MAX_WORDS>& words) {
  NodeSet<W> set;
  for (int i = 0; i < W; ++i) set.word[static_cast<std::size_t>(i)] = words[static_cast<std::size_t>(i)];
  return set;
}

// Returns a & b.
template <int W>
constexpr NodeSet<W> operator&(const NodeSet<W>& a, const NodeSet<W>& b) {
  NodeSet<W> out;
  for (std::size_t i = 0; i < W; ++i) out.word[i] = a.word[i] & b.word[i];
  return out;
}

// Returns a | b.
template <int W>
constexpr NodeSet<W> operator|(const NodeSet<W>& a, const NodeSet<W>& b) {
  NodeSet<W> out;
  for (std::size_t i = 0; i < W; ++i) out.word[i] = a.word[i] | b.word[i];
  return out;
}

// Returns a without the nodes of b.
template <int W>
constexpr NodeSet<W> Without(const NodeSet<W>& a, const NodeSet<W>& b) {
  NodeSet<W> out;
  for (std::size_t i = 0; i < W; ++i) out.word[i] = a.word[i] & ~b.word[i];
  return out;
}

// Returns whether a and b have a node in common.
template <int W>
constexpr bool Overlaps(const NodeSet<W>& a, const NodeSet<W>& b) {
  std::uint64_t common = 0;
  for (std::size_t i = 0; i < W; ++i) common |= a.word[i] & b.word[i];
  return common != 0;
}

// Returns the set with every node moved shift places towards lower numbers
// (nodes below 0 drop out).
template <int W>
constexpr NodeSet<W> Lower(const NodeSet<W>& set, Shift shift) {
  NodeSet<W> out;
  for (int i = 0; i < W; ++i) {
    const int from = i + shift.words;
    const std::uint64_t low = from < W ? set.word[static_cast<std::size_t>(from)] : 0;
    const std::uint64_t high = from + 1 < W ? set.word[static_cast<std::size_t>(from + 1)] : 0;
    // (high << 1) << (63 - bits) is high << (64 - bits), and 0 for bits = 0.
    out.word[static_cast<std::size_t>(i)] = (low >> shift.bits) | ((high << 1) << (63 - shift.bits));
  }
  return out;
}

// Returns the set with every node moved shift places towards higher numbers
// (nodes beyond the W words drop out).
template <int W>
constexpr NodeSet<W> Higher(const NodeSet<W>& set, Shift shift) {
  NodeSet<W> out;
  for (int i = 0; i < W; ++i) {
    const int from = i - shift.words;
    const std::uint64_t high = from >= 0 ? set.word[static_cast<std::size_t>(from)] : 0;
    const std::uint64_t low = from - 1 >= 0 ? set.word[static_cast<std::size_t>(from - 1)] : 0;
    out.word[static_cast<std::size_t>(i)] = (high << shift.bits) | ((low >> 1) >> (63 - shift.bits));
  }
  return out;
}

// Returns the set with every node moved `bits` places (1 to 63) towards lower numbers.
template <int W>
constexpr NodeSet<W> LowerWithinWord(const NodeSet<W>& set, int bits) {
  NodeSet<W> out;
  for (std::size_t i = 0; i + 1 < W; ++i) out.word[i] = (set.word[i] >> bits) | (set.word[i + 1] << (64 - bits));
  out.word[W - 1] = set.word[W - 1] >> bits;
  return out;
}

// Returns the set with every node moved `bits` places (1 to 63) towards higher numbers.
template <int W>
constexpr NodeSet<W> HigherWithinWord(const NodeSet<W>& set, int bits) {
  NodeSet<W> out;
  out.word[0] = set.word[0] << bits;
  for (std::size_t i = 1; i < W; ++i) out.word[i] = (set.word[i] << bits) | (set.word[i - 1] >> (64 - bits));
  return out;
}

// Returns whether a and b hold the same nodes in words first to last.
template <int W>
constexpr bool SameWords(const NodeSet<W>& a, const NodeSet<W>& b, int first, int last) {
  std::uint64_t differ = 0;
  for (int i = first; i <= last; ++i) differ |= a.word[static_cast<std::size_t>(i)] ^ b.word[static_cast<std::size_t>(i)];
  return differ == 0;
}

// Returns the set with every node moved one place towards lower numbers.
template <int W>
constexpr NodeSet<W> LowerByOne(const NodeSet<W>& set) {
  NodeSet<W> out;
  for (std::size_t i = 0; i + 1 < W; ++i) out.word[i] = (set.word[i] >> 1) | (set.word[i + 1] << 63);
  out.word[W - 1] = set.word[W - 1] >> 1;
  return out;
}

// Returns the set with every node moved one place towards higher numbers.
template <int W>
constexpr NodeSet<W> HigherByOne(const NodeSet<W>& set) {
  NodeSet<W> out;
  out.word[0] = set.word[0] << 1;
  for (std::size_t i = 1; i < W; ++i) out.word[i] = (set.word[i] << 1) | (set.word[i - 1] >> 63);
  return out;
}

}  // namespace gridwalks
