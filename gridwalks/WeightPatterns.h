#pragma once
// What the dialogues' two walks on the 11 by 11 grid share about a node's
// slots and the weights of its choices: the four slots of the neighbour
// table and how a neighbour is added to them, and the weight patterns. A
// step's probabilities depend on the bias and on its weight pattern alone:
// the number n of choices (2 or 3) and, for each choice, whether its score
// lies below, at or above the mean score. So each walk works out the
// probabilities of a pattern once per bias and looks them up.

#include <array>
#include <cstddef>
#include <cstdint>

#include "Real.h"

namespace gridwalks {

inline constexpr int NODE_SLOTS = 4;  // neighbour slots per node
using NodeSlots = std::array<std::int16_t, NODE_SLOTS>;

// Writes neighbour into the first of the slots that holds a negative value.
constexpr void AddToSlots(NodeSlots& slots, std::int16_t neighbour) {
  for (std::int16_t& slot : slots) {
    if (slot < 0) {
      slot = neighbour;
      return;
    }
  }
}

inline constexpr std::size_t WEIGHT_PATTERNS = 54;  // 27 for each of n = 2 and n = 3
inline constexpr std::size_t NO_WEIGHT_PATTERN = WEIGHT_PATTERNS;

// Returns the weight pattern of n choices at the given distances from the
// target: 27 for three choices, plus for each choice 0, 1 or 2 (below, at or
// above the mean score) in base 3, slot 0 lowest; NO_WEIGHT_PATTERN unless n
// is 2 or 3. A score is above the mean sum / n exactly when score * n > sum:
// the mean of a few small integers as a double lies far closer than 1/3 to
// its exact value, and is exact when that is a whole number.
constexpr std::size_t WeightPatternOf(int n, int d0, int d1, int d2) {
  if (n != 2 && n != 3) return NO_WEIGHT_PATTERN;
  const int third = n == 3;  // the third distance counts for three choices only
  const int sum = d0 + d1 + third * d2;
  const auto side = [n, sum](int d) { return static_cast<std::size_t>((d * n > sum) + (d * n >= sum)); };
  return static_cast<std::size_t>(27 * third) + side(d0) + 3 * side(d1) + static_cast<std::size_t>(9 * third) * side(d2);
}

// Returns the number of choices of a weight pattern.
constexpr std::size_t PatternChoices(std::size_t pattern) { return pattern < 27 ? 2 : 3; }

// Returns the probabilities of a weight pattern at the bias by the step's
// real arithmetic: 1 + bias for a choice above the mean score, 1 - bias
// below it, 1 at it, each divided by their sum; the probabilities beyond n are 0
// divided by the sum. A fault of the arithmetic stops the program as in the
// step.
inline std::array<platform::Real, 3> PatternProbabilities(std::size_t pattern, platform::Real bias) {
  const std::size_t n = PatternChoices(pattern);
  const platform::Real one = platform::Real::FromInt(1);
  std::array<platform::Real, 3> p{};
  std::size_t sides = pattern % 27;  // base 3, slot 0 lowest: 0 below the mean, 1 at it, 2 above
  for (std::size_t k = 0; k < n; ++k, sides /= 3) p[k] = sides % 3 == 2 ? one + bias : sides % 3 == 0 ? one - bias : one;
  platform::Real sum;
  for (std::size_t k = 0; k < n; ++k) sum = sum + p[k];
  for (platform::Real& probability : p) probability = probability / sum;
  return p;
}

}  // namespace gridwalks
