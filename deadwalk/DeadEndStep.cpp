// One step of the walk: the step onto a target in slot 0, the single choice,
// the weighted random choice with the update of X, and the dead end.

#include "DeadEndWalk.h"

namespace deadwalk {

using platform::Real;

void DeadEndWalk::StartWalk() {
  for (std::int16_t node = 0; node <= TARGET; ++node) {
    path[Index(node)] = NO_NODE;
    visited[Index(node)] = false;
  }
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

std::int16_t DeadEndWalk::ChooseWeighted() {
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
  const auto c = static_cast<std::size_t>(Choose(w[0], w[1]));
  // X is divided before the node is used: with two choices p(2) is 0, so a
  // choice of the empty slot 2 ends in the division-by-zero stop.
  x = x / w[c];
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
