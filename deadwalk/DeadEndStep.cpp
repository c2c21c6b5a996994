// One step of the walk: the step onto a target in slot 0, the single choice,
// the weighted random choice with the update of X, and the dead end.

#include "DeadEndWalk.h"

#include <algorithm>

namespace deadwalk {

using platform::Real;

void DeadEndWalk::StartWalk() {
  std::fill_n(path.begin(), TARGET + 1, NO_NODE);
  std::fill_n(visited.begin(), TARGET + 1, false);
  pathLength = 0;
  path[0] = START;
  visited[Index(START)] = true;
  currentNode = START;
  x = Real::Of(1.0);
  deadEnd = false;
  targetReached = false;
}

void DeadEndWalk::MoveOnTo(std::int16_t node) {
  ++pathLength;
  currentNode = node;
  path[Index(pathLength)] = node;
  visited[Index(node)] = true;
  if (currentNode == TARGET) targetReached = true;
}

int DeadEndWalk::ChooseFor(Real r, Real p0, Real p1) {
  if (r <= p0) return 0;
  if (r <= p0 + p1) return 1;
  return 2;
}

int DeadEndWalk::Choose(Real p0, Real p1) { return ChooseFor(ran2.RAN2(), p0, p1); }

std::size_t DeadEndWalk::WeightPattern() const {
  const auto& slots = neighbourTable[Index(currentNode)];
  const int n = choiceCount;
  if (n != 2 && n != 3) return NO_PATTERN;
  const int third = n == 3;  // slot 2 counts for three choices only
  // The kept slots hold nodes, whose scores are their distances.
  const int d0 = Score(slots[0]), d1 = Score(slots[1]), d2 = third * Score(slots[2]);
  const int sum = d0 + d1 + d2;
  // A score is above the mean sum / n exactly when score * n > sum: the mean
  // of a few small integers as a double lies far closer than 1/3 to its exact
  // value, and is exact when that is a whole number.
  const auto side = [n, sum](int d) { return static_cast<std::size_t>((d * n > sum) + (d * n >= sum)); };
  return static_cast<std::size_t>(27 * third) + side(d0) + 3 * side(d1) + static_cast<std::size_t>(9 * third) * side(d2);
}

std::array<Real, 3> DeadEndWalk::WorkOutProbabilities() const {
  const auto& slots = neighbourTable[Index(currentNode)];
  const Real n = Real::FromInt(choiceCount);
  std::array<Real, 3> w;  // the scores, then the weights, then the probabilities
  for (std::size_t k = 0; k < w.size(); ++k) w[k] = Real::FromInt(Score(slots[k]));
  Real s;
  for (std::size_t k = 0; k < static_cast<std::size_t>(choiceCount); ++k) s = s + w[k];
  const Real mean = s / n;
  const Real one = Real::Of(1.0);
  for (std::size_t k = 0; k < static_cast<std::size_t>(choiceCount); ++k) {
    if (w[k] > mean)
      w[k] = one + bias;
    else if (w[k] < mean)
      w[k] = one - bias;
    else
      w[k] = one;
  }
  s = Real();
  for (std::size_t k = 0; k < static_cast<std::size_t>(choiceCount); ++k) s = s + w[k];
  for (Real& weight : w) weight = weight / s;
  return w;
}

std::int16_t DeadEndWalk::ChooseWeighted() {
  const auto& slots = neighbourTable[Index(currentNode)];
  const std::size_t pattern = WeightPattern();
  if (pattern == NO_PATTERN) {
    weighedOther = WorkOutProbabilities();
  } else if (!weighedKnown[pattern]) {
    weighed[pattern] = WorkOutProbabilities();
    weighedKnown[pattern] = true;
  }
  const std::array<Real, 3>& p = pattern == NO_PATTERN ? weighedOther : weighed[pattern];
  const auto c = static_cast<std::size_t>(Choose(p[0], p[1]));
  // X is divided before the node is used: with two choices p(2) is 0, so a
  // choice of the empty slot 2 ends in the division-by-zero stop.
  x = x / p[c];
  return slots[c];
}

void DeadEndWalk::Step() {
  Compact(currentNode);
  if (choiceCount == 0) {
    deadEnd = true;
    return;
  }
  const auto& slots = neighbourTable[Index(currentNode)];
  std::int16_t next;
  if (slots[0] == TARGET)
    next = TARGET;
  else if (choiceCount == 1)
    next = slots[0];
  else
    next = ChooseWeighted();
  MoveOnTo(next);
}

}  // namespace deadwalk
