// One step of the walk: the step onto a target in slot 0, the single choice,
// the weighted random choice with the update of X, and the dead end.

#include "DeadEndWalk.h"

#include <algorithm>
#include <climits>
#include <type_traits>

#include "ProgramStop.h"

namespace deadwalk {

using platform::Real;

void DeadEndWalk::StartWalk() {
  std::fill_n(path.begin(), TARGET + 1, NO_NODE);
  pathLength = 0;
  path[0] = START;
  visited = gridwalks::NodeBit(START);
  currentNode = START;
  x = Real::Of(1.0);
  deadEnd = false;
  targetReached = false;
}

void DeadEndWalk::MoveOnTo(std::int16_t node) {
  ++pathLength;
  currentNode = node;
  path[Index(pathLength)] = node;
  if (node >= 0 && node < 128) visited |= gridwalks::NodeBit(node);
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
  // The kept slots hold nodes, whose scores are their distances.
  return gridwalks::WeightPatternOf(choiceCount, Score(slots[0]), Score(slots[1]), Score(slots[2]));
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

void DeadEndWalk::SetBias(Real value) {
  bias = value;
  weighedKnown.fill(false);
  xCheckedOnce = WeighAllPatterns();
  BuildEngineSteps();
}

bool DeadEndWalk::WeighAllPatterns() {
  const Real one = Real::Of(1.0);
  if (!(-one < bias && bias < one)) return false;
  // With each weight above 0 and at most 2 (so a sum of at most 6), nothing
  // here can leave the range of a real.
  for (std::size_t pattern = 0; pattern < PATTERNS; ++pattern) {
    weighed[pattern] = gridwalks::PatternProbabilities(pattern, bias);
    weighedKnown[pattern] = true;
    const std::array<Real, 3>& p = weighed[pattern];
    const std::size_t n = gridwalks::PatternChoices(pattern);
    for (std::size_t k = 0; k < n; ++k)
      if (!(p[k] > Real() && p[k] <= one)) return false;
    if (n == 2 && gridwalks::Ran2::FirstValueAbove((p[0] + p[1]).Value()) != gridwalks::Ran2::MODULUS) return false;
  }
  return true;
}

void DeadEndWalk::BuildEngineSteps() {
  divisors[gridwalks::MOVE_ON] = {1.0, 1.0, 1.0};
  std::array<std::int32_t, PATTERNS> firstOne{}, firstTwo{};
  for (std::size_t pattern = 0; pattern < PATTERNS && xCheckedOnce; ++pattern) {
    const std::array<Real, 3>& p = weighed[pattern];
    for (std::size_t k = 0; k < 3; ++k) divisors[pattern + 1][k] = p[k].Value();
    firstOne[pattern] = gridwalks::Ran2::FirstValueAbove(p[0].Value());
    firstTwo[pattern] = gridwalks::Ran2::FirstValueAbove((p[0] + p[1]).Value());
  }
  for (int node = 0; node <= TARGET; ++node) {
    for (unsigned unvisited = 0; unvisited < gridwalks::SIDE_SETS; ++unvisited) {
      const StepChoices& choices = StepFor(node, unvisited);
      const std::array<int, 3> nodes = {choices.nodes[0], choices.nodes[1], choices.nodes[2]};
      int count = 0;
      while (count < 3 && choices.nodes[static_cast<std::size_t>(count)] != NONE) ++count;
      const bool weighs = choices.kind < PATTERNS;
      const std::uint8_t kind = weighs                        ? static_cast<std::uint8_t>(choices.kind + 1)
                                : choices.kind == MOVE_ON     ? gridwalks::MOVE_ON
                                : choices.kind == DEAD_END    ? gridwalks::STUCK
                                                              : gridwalks::CROWDED;
      engineSteps[gridwalks::StepIndex(node, unvisited)] = gridwalks::MakeStep<std::int32_t>(
          nodes, count, kind, weighs ? firstOne[choices.kind] : 0, weighs ? firstTwo[choices.kind] : 0);
    }
  }
}

const std::array<Real, 3>& DeadEndWalk::PatternWeighed(std::size_t pattern) {
  if (!weighedKnown[pattern]) {
    weighed[pattern] = gridwalks::PatternProbabilities(pattern, bias);
    weighedKnown[pattern] = true;
  }
  return weighed[pattern];
}

// The walk's state lives in the engine's locals: the node, L, X and the
// unvisited set; only the path goes to memory.
void DeadEndWalk::WalkOneTrial() {
  std::fill_n(path.begin(), TARGET + 1, NO_NODE);
  // Without the thresholds, as Step does: the probabilities on the pattern's
  // first use, then Choose, then the division, each with its own checks.
  x = gridwalks::RunDialogueTrial<gridwalks::WalkKind::DeadEnd>(
      xCheckedOnce, engineSteps.data(), ran2, divisors.data(),
      [this](std::size_t pattern) -> const auto& { return PatternWeighed(pattern); },
      [this](Real p0, Real p1) { return Choose(p0, p1); }, path.data(),
      [this](const auto& walk) {
        pathLength = static_cast<std::int16_t>(walk.length);
        currentNode = static_cast<std::int16_t>(walk.node);
        visited = gridwalks::Without(gridwalks::GRID_BITS, walk.open);
        deadEnd = walk.stuck;
        targetReached = !walk.stuck;
      });
}

}  // namespace deadwalk
