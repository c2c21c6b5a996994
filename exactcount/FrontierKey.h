#pragma once
// A frontier state packed in one machine word: two bits per plug, plug p in
// bits 2p and 2p + 1. A plug is an edge of the path crossing the frontier
// between the cells done and the cells to come. Its value tells which piece
// of the path it ends:
//   NO_PLUG     no edge crosses there;
//   OPEN_PLUG   the left end of a piece whose both ends cross the frontier;
//   CLOSE_PLUG  the right end of such a piece;
//   START_PLUG  the end of the piece that runs back to the start node.
// The open and close plugs nest like parentheses, so the pairing of the ends
// needs no more than the four values.

#include <cstdint>

namespace exactcount {

__extension__ using WideKey = unsigned __int128;  // for frontiers of more than 32 plugs

inline constexpr unsigned NO_PLUG = 0;
inline constexpr unsigned OPEN_PLUG = 1;
inline constexpr unsigned CLOSE_PLUG = 2;
inline constexpr unsigned START_PLUG = 3;

// Returns the number of plugs a key of this type holds.
template <typename Key>
constexpr int KeyPlugs() {
  return static_cast<int>(sizeof(Key) * 4);
}

// Returns the value of plug p.
template <typename Key>
constexpr unsigned PlugAt(Key key, int p) {
  return static_cast<unsigned>(key >> (2 * p)) & 3u;
}

// Returns the key with the value placed in plug p, which must be NO_PLUG.
template <typename Key>
constexpr Key PlacePlug(Key key, int p, unsigned value) {
  return key | (static_cast<Key>(value) << (2 * p));
}

// Returns the key with plug p set to the value.
template <typename Key>
constexpr Key SetPlug(Key key, int p, unsigned value) {
  return PlacePlug(key & ~(static_cast<Key>(3) << (2 * p)), p, value);
}

// Returns the key with plugs p and p + 1 emptied.
template <typename Key>
constexpr Key ClearPlugPair(Key key, int p) {
  return key & ~(static_cast<Key>(15) << (2 * p));
}

// Returns the key folded into 64 bits for hashing: a wide key's upper half
// mixed into its lower one.
template <typename Key>
constexpr std::uint64_t FoldKey(Key key) {
  std::uint64_t folded = static_cast<std::uint64_t>(key);
  if constexpr (sizeof(Key) > sizeof(std::uint64_t))
    folded ^= static_cast<std::uint64_t>(key >> 64) * 0xC2B2AE3D27D4EB4Full;
  return folded;
}

// Returns a 64-bit hash of the key, whose top bits pick a key's first slot in
// a hash table of states, or its partition: the folded key times a
// multiplicative constant.
template <typename Key>
constexpr std::uint64_t KeyHash(Key key) {
  return FoldKey(key) * 0x9E3779B97F4A7C15ull;
}

// Returns the position of the close plug that pairs with the open plug at p.
template <typename Key>
constexpr int MatchingClose(Key key, int p) {
  int depth = 0;
  for (int q = p + 1;; ++q) {
    const unsigned plug = PlugAt(key, q);
    if (plug == OPEN_PLUG) {
      ++depth;
    } else if (plug == CLOSE_PLUG) {
      if (depth == 0) return q;
      --depth;
    }
  }
}

// Returns the position of the open plug that pairs with the close plug at p.
template <typename Key>
constexpr int MatchingOpen(Key key, int p) {
  int depth = 0;
  for (int q = p - 1;; --q) {
    const unsigned plug = PlugAt(key, q);
    if (plug == CLOSE_PLUG) {
      ++depth;
    } else if (plug == OPEN_PLUG) {
      if (depth == 0) return q;
      --depth;
    }
  }
}

}  // namespace exactcount
