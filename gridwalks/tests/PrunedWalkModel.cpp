/*
 * Rebuilds the choices and odds along a finished path from the path and the bias alone.
 * ReferenceWeight cuts the path back to one prefix after another; ChoicesAfter marks that prefix
 * as taken, floods from the target and keeps the neighbours the flood met. Nothing is carried from
 * step to step.
 */
#include "PrunedWalkModel.h"

#include <cstdlib>

namespace pathwalk_testing {

std::vector<int> GridNeighbours(int node) {
  const int row = node / SIDE, column = node % SIDE;
  std::vector<int> result;
  if (row > 0) result.push_back(node - SIDE);
  if (column > 0) result.push_back(node - 1);
  if (column < SIDE - 1) result.push_back(node + 1);
  if (row < SIDE - 1) result.push_back(node + SIDE);
  return result;
}

NodeFlags ReachableFromTarget(const NodeFlags& taken) {
  NodeFlags reached{};
  // A taken target ends the flood before it starts, so a path that goes on past the target has no
  // choices there.
  if (taken[TARGET]) return reached;
  std::vector<int> stack{TARGET};
  reached[TARGET] = true;
  while (!stack.empty()) {
    const int node = stack.back();
    stack.pop_back();
    for (int next : GridNeighbours(node)) {
      if (!taken[static_cast<std::size_t>(next)] && !reached[static_cast<std::size_t>(next)]) {
        // Marking on the push, not on the pop, puts a node on the stack once at most.
        reached[static_cast<std::size_t>(next)] = true;
        stack.push_back(next);
      }
    }
  }
  return reached;
}

StepChoices ChoicesAfter(const std::vector<int>& prefix, double bias) {
  NodeFlags taken{};
  for (int node : prefix) taken[static_cast<std::size_t>(node)] = true;
  const NodeFlags open = ReachableFromTarget(taken);
  StepChoices choices;
  for (int next : GridNeighbours(prefix.back()))
    if (open[static_cast<std::size_t>(next)]) choices.nodes.push_back(next);
  // With no choice the loops below do nothing and both lists stay empty, which ReferenceWeight
  // turns into -1.
  const std::size_t n = choices.nodes.size();
  if (n == 1) {
    choices.probabilities = {1.0};
    return choices;
  }
  // A choice farther from the target than the mean distance gets 1 + bias, a nearer one 1 - bias.
  std::vector<double> distance;
  double sum = 0;
  for (int next : choices.nodes) {
    distance.push_back(2 * (SIDE - 1) - next / SIDE - next % SIDE);
    sum += distance.back();
  }
  // From 12 after 0 and 11, the choices 1, 13 and 23 lie 19, 17 and 17 away, mean about 17.67; a
  // bias of 0.5 gives weights 1.5, 0.5, 0.5 and probabilities 0.6, 0.2, 0.2.
  const double mean = sum / static_cast<double>(n);
  double weightSum = 0;
  std::vector<double> weight;
  for (double d : distance) {
    weight.push_back(d > mean ? 1 + bias : d < mean ? 1 - bias : 1.0);
    weightSum += weight.back();
  }
  for (double w : weight) choices.probabilities.push_back(w / weightSum);
  return choices;
}

double ReferenceWeight(const std::vector<int>& path, double bias) {
  double x = 1;
  for (std::size_t k = 0; k + 1 < path.size(); ++k) {
    const std::vector<int> prefix(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(k) + 1);
    const StepChoices choices = ChoicesAfter(prefix, bias);
    bool taken = false;
    for (std::size_t c = 0; c < choices.nodes.size(); ++c) {
      if (choices.nodes[c] != path[k + 1]) continue;
      taken = true;
      if (choices.nodes.size() > 1) x = x / choices.probabilities[c];
    }
    if (!taken) return -1;
  }
  return x;
}

bool IsSelfAvoidingCornerPath(const std::vector<int>& path) {
  if (path.empty() || path.front() != 0 || path.back() != TARGET) return false;
  NodeFlags seen{};
  for (std::size_t k = 0; k < path.size(); ++k) {
    const int node = path[k];
    if (node < 0 || node >= NODES || seen[static_cast<std::size_t>(node)]) return false;
    seen[static_cast<std::size_t>(node)] = true;
    if (k > 0) {
      const int previous = path[k - 1];
      // Comparing the numbers alone would pass 10 and 11, which are 1 row and 10 columns apart.
      const int rows = std::abs(node / SIDE - previous / SIDE), columns = std::abs(node % SIDE - previous % SIDE);
      if (rows + columns != 1) return false;
    }
  }
  return true;
}

}  // namespace pathwalk_testing
