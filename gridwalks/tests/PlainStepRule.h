#pragma once
// The step rule of both dialogues' walks written plainly, for the tests to
// hold the walks' probabilities and X to the last bit.

#include <array>
#include <cstddef>
#include <vector>

namespace walk_testing {

// Returns the probabilities of a step among choices (nodes of the 11 by 11
// grid, in slot order), by the step's rule in the step's order of operations,
// in doubles: scores (the distances from the target), their mean, weights
// 1 + bias, 1 - bias or 1, their sum, each weight divided by it.
inline std::array<double, 3> PlainStepProbabilities(const std::vector<int>& choices, double bias) {
  const std::size_t n = choices.size();
  std::array<double, 3> p{};
  for (std::size_t k = 0; k < n; ++k) p[k] = 20 - choices[k] / 11 - choices[k] % 11;
  double sum = 0;
  for (std::size_t k = 0; k < n; ++k) sum = sum + p[k];
  const double mean = sum / static_cast<double>(n);
  for (std::size_t k = 0; k < n; ++k) p[k] = p[k] > mean ? 1 + bias : (p[k] < mean ? 1 - bias : 1);
  sum = 0;
  for (std::size_t k = 0; k < n; ++k) sum = sum + p[k];
  for (double& weight : p) weight = weight / sum;
  return p;
}

}  // namespace walk_testing
