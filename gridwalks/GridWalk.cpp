#include "GridWalk.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "FastPrune.h"
#include "LiteralPrune.h"
#include "ProgramStop.h"
#include "WindowRingTest.h"
#include "WalkTables.h"

namespace pathwalk {

using platform::Real;

using tables::COMPACT_PLANS;
using tables::Distance;
using tables::FULL_GRID;
using tables::NO_PATTERN;

GridWalk::GridWalk() {
  for (auto& slots : neighbours_) slots.fill(NO_NODE);
  path_.fill(NO_NODE);
  SetBias(Real());
}

void GridWalk::AddNeighbour(std::int16_t node, std::int16_t neighbour) {
  tables::AddToSlots(neighbours_[static_cast<std::size_t>(node)], neighbour);
}

void GridWalk::BuildGrid(std::int16_t rows, std::int16_t columns) {
  // The walk's own grid comes from the table built in advance, every other size the long way.
  if (rows == GRID_ROWS && columns == GRID_COLUMNS)
    std::copy(FULL_GRID.begin(), FULL_GRID.end(), neighbours_.begin());
  else
    tables::FillGrid(neighbours_, rows, columns);
}

void GridWalk::Compact(std::int16_t node) {
  static_assert(std::endian::native == std::endian::little, "slot k is bits 16k to 16k + 15 of the word");
  auto& slots = neighbours_[static_cast<std::size_t>(node)];
  std::uint64_t old;
  std::memcpy(&old, slots.data(), sizeof old);
  const auto available = [this, old](int slot) {
    return static_cast<unsigned>(Available(static_cast<std::int16_t>(old >> (16 * slot)))) << slot;
  };
  const unsigned kept = available(0) | available(1) | available(2) | available(3);
  // The plan for this pattern moves the slots within the word, without a branch on the flags.
  const tables::CompactPlan& plan = COMPACT_PLANS[kept];
  const auto moved = [old, &plan](std::size_t slot) { return ((old >> plan.shift[slot]) & 0xFFFF) << (16 * slot); };
  const std::uint64_t compacted = plan.empty | moved(0) | moved(1) | moved(2) | moved(3);
  std::memcpy(slots.data(), &compacted, sizeof compacted);
  choiceCount_ = plan.count;
}

bool GridWalk::HoldsFullGrid(std::int16_t node) const {
  return node <= TARGET_NODE && neighbours_[static_cast<std::size_t>(node)] == FULL_GRID[static_cast<std::size_t>(node)];
}

std::int16_t GridWalk::Score(std::int16_t node) const {
  if (!Available(node)) return 0;
  return static_cast<std::int16_t>(Distance(node));
}

int GridWalk::Choose(Real p0, Real p1) {
  const Real r = ran2_.RAN2();
  if (r < p0) return 0;
  if (p0 + p1 <= r) return 2;
  return 1;
}

std::size_t GridWalk::WeightPattern() const {
  const auto& slots = neighbours_[static_cast<std::size_t>(currentNode_)];
  // The kept slots hold available nodes, whose scores are their distances.
  return tables::WeightPatternOf(choiceCount_, Distance(slots[0]), Distance(slots[1]), Distance(slots[2]));
}

void GridWalk::WeighChoices(std::size_t pattern) {
  if (pattern == NO_PATTERN) {
    WorkOutProbabilities();
  } else if (weighedKnown_[pattern]) {
    p_ = weighed_[pattern].p;
  } else {
    WorkOutProbabilities();
    weighed_[pattern].p = p_;
    weighedKnown_[pattern] = true;
  }
}

void GridWalk::SetBias(Real bias) {
  bias_ = bias;
  weighedKnown_.fill(false);
  xCheckedOnce_ = WeighAllPatterns();
  BuildEngineSteps();
}

bool GridWalk::WeighAllPatterns() {
  const Real one = Real::FromInt(1);
  if (!(-one < bias_ && bias_ < one)) return false;
  // With each weight above 0 and at most 2 (so a sum of at most 6), nothing
  // here can leave the range of a real.
  for (std::size_t pattern = 0; pattern < PATTERNS; ++pattern) {
    WeighedStep& step = weighed_[pattern];
    step.p = gridwalks::PatternProbabilities(pattern, bias_);
    step.bound = step.p[0] + step.p[1];
    weighedKnown_[pattern] = true;
    const std::size_t n = gridwalks::PatternChoices(pattern);
    for (std::size_t k = 0; k < n; ++k)
      if (!(step.p[k] > Real() && step.p[k] <= one)) return false;
    if (n == 2 && gridwalks::Ran2::FirstValueAtLeast(step.bound.Value()) != gridwalks::Ran2::MODULUS) return false;
  }
  return true;
}

void GridWalk::BuildEngineSteps() {
  divisors_[gridwalks::MOVE_ON] = {1.0, 1.0, 1.0};
  std::array<std::int32_t, PATTERNS> firstOne{}, firstTwo{};
  for (std::size_t pattern = 0; pattern < PATTERNS && xCheckedOnce_; ++pattern) {
    for (std::size_t k = 0; k < MAX_CHOICES; ++k) divisors_[pattern + 1][k] = weighed_[pattern].p[k].Value();
    firstOne[pattern] = gridwalks::Ran2::FirstValueAtLeast(weighed_[pattern].p[0].Value());
    firstTwo[pattern] = gridwalks::Ran2::FirstValueAtLeast(weighed_[pattern].bound.Value());
  }
  for (int node = 0; node <= TARGET_NODE; ++node) {
    for (unsigned open = 0; open < (1 << SLOTS); ++open) {
      const tables::StepChoices& choices = tables::STEP_CHOICES[static_cast<std::size_t>(node)][open];
      const std::array<int, MAX_CHOICES> nodes = {choices.nodes[0], choices.nodes[1], choices.nodes[2]};
      int count = 0;
      while (count < MAX_CHOICES && choices.nodes[static_cast<std::size_t>(count)] != tables::NONE) ++count;
      const bool weighed = choices.kind < PATTERNS;
      const std::uint8_t kind = weighed                             ? static_cast<std::uint8_t>(choices.kind + 1)
                                : choices.kind == tables::MOVE_ON ? gridwalks::MOVE_ON
                                                                    : gridwalks::CROWDED;
      engineSteps_[gridwalks::StepIndex(node, open)] = gridwalks::MakeStep<std::int32_t>(
          nodes, count, kind, weighed ? firstOne[choices.kind] : 0, weighed ? firstTwo[choices.kind] : 0);
    }
  }
}

const std::array<Real, MAX_CHOICES>& GridWalk::PatternWeighed(std::size_t pattern) {
  if (!weighedKnown_[pattern]) {
    weighed_[pattern].p = gridwalks::PatternProbabilities(pattern, bias_);
    weighedKnown_[pattern] = true;
  }
  return weighed_[pattern].p;
}

void GridWalk::WorkOutProbabilities() {
  const auto& slots = neighbours_[static_cast<std::size_t>(currentNode_)];
  const auto n = static_cast<std::size_t>(choiceCount_);
  for (std::size_t k = 0; k < MAX_CHOICES; ++k) p_[k] = Real::FromInt(Score(slots[k]));
  Real sum;
  for (std::size_t k = 0; k < n; ++k) sum = sum + p_[k];
  const Real mean = sum / Real::FromInt(choiceCount_);
  const Real one = Real::FromInt(1);
  for (std::size_t k = 0; k < n; ++k) {
    if (p_[k] > mean)
      p_[k] = one + bias_;
    else if (p_[k] < mean)
      p_[k] = one - bias_;
    else
      p_[k] = one;
  }
  sum = Real();
  for (std::size_t k = 0; k < n; ++k) sum = sum + p_[k];
  for (std::size_t k = 0; k < MAX_CHOICES; ++k) p_[k] = p_[k] / sum;
}

void GridWalk::Step() {
  const auto node = static_cast<std::size_t>(currentNode_);
  auto& slots = neighbours_[node];
  // A node that the walk stands on for the first time holds its full grid's
  // slots: which of them are available then shows in the 128-bit set, and
  // the compacted slots and the pattern of the weights come from tables.
  std::size_t pattern;
  if (HoldsFullGrid(currentNode_)) {
    const unsigned kept = tables::KEPT_SLOTS[node][gridwalks::OpenSides(availableBits_, currentNode_)];
    std::memcpy(slots.data(), &tables::COMPACTED_FULL_GRID[node][kept], sizeof(std::uint64_t));
    choiceCount_ = COMPACT_PLANS[kept].count;
    pattern = tables::FULL_GRID_PATTERNS[node][kept];
  } else {
    Compact(currentNode_);
    pattern = WeightPattern();
  }
  std::int16_t next = slots[0];
  // The target in slot 0, or a single choice: the walk moves there and X stays.
  if (next != TARGET_NODE && choiceCount_ != 1) {
    WeighChoices(pattern);
    const auto k = static_cast<std::size_t>(Choose(p_[0], p_[1]));
    next = slots[k];
    weight_ = weight_ / p_[k];
  }
  Enter(next);
}

// The fast pruning. GridWalk keeps its available flags of nodes 0 to 120 as a
// 128-bit set, and notes whether that set is closed: exactly the set that
// the flood from the target over it reaches. It is closed at the start of a
// trial (every node but the start is open, and the grid without a corner is
// joined) and after every Prune, and it stays closed when the walk enters a
// node that passes the local test of WindowRingTest.h. Any other change (entering
// the target, entering a node that fails the test, a flag set from outside)
// leaves it not known to be closed, and the next Prune floods.
//
// The flood reads the full grid neighbourhood of every node it spreads from,
// as the reference form does: it spreads from the target and from open nodes
// only, and Step compacts the slots of the nodes on the path alone.
void GridWalk::FastPrune() {
  if (closed_) return;
  // The flood's set is the target and the open nodes joined to it: exactly
  // those stay available, the cut-off ones close.
  availableBits_ = FloodFromTarget(availableBits_);
  closed_ = true;
}

void GridWalk::Prune() {
  if (pruneForm_ == PruneForm::Literal)
    LiteralPrune(*this);
  else
    FastPrune();
}

void GridWalk::StartTrial() {
  BuildGrid(GRID_ROWS, GRID_COLUMNS);
  std::fill_n(path_.begin(), TARGET_NODE + 1, NO_NODE);
  pathLength_ = 0;
  path_[0] = START_NODE;
  availableBits_ = gridwalks::Without(gridwalks::GRID_BITS, START_NODE);
  closed_ = true;  // the grid without a corner is joined
  currentNode_ = START_NODE;
  weight_ = Real::FromInt(1);
}

void GridWalk::Enter(std::int16_t node) {
  currentNode_ = node;
  ++pathLength_;
  path_[static_cast<std::size_t>(pathLength_)] = node;
  if (node >= 0 && node <= TARGET_NODE) availableBits_ = gridwalks::Without(availableBits_, node);
  // The set stays closed if the local test shows that nothing was cut off.
  // The reference form ignores closed_, and is spared the test.
  closed_ = closed_ && pruneForm_ == PruneForm::Fast && node < TARGET_NODE && !Holds(availableBits_, START_NODE) &&
            JoinedAround(availableBits_, node);
}

void GridWalk::WalkOneTrial() {
  if (pruneForm_ == PruneForm::Literal) {
    StartTrial();
    while (currentNode_ < TARGET_NODE) {
      Prune();
      Step();
    }
  } else {
    WalkOnEngine();
  }
}

// The engine keeps the walk's state in locals: the node, L, X and the
// available set; only the path goes to memory.
void GridWalk::WalkOnEngine() {
  std::fill_n(path_.begin(), TARGET_NODE + 1, NO_NODE);
  // Without the thresholds, as Step does: the probabilities on the pattern's
  // first use, then Choose, then the division, each with its own checks.
  weight_ = gridwalks::RunDialogueTrial<gridwalks::WalkKind::Pruned>(
      xCheckedOnce_, engineSteps_.data(), ran2_, divisors_.data(),
      [this](std::size_t pattern) -> const auto& { return PatternWeighed(pattern); },
      [this](Real p0, Real p1) { return Choose(p0, p1); }, path_.data(),
      [this](const auto& walk) {
        pathLength_ = static_cast<std::int16_t>(walk.length);
        currentNode_ = TARGET_NODE;
        availableBits_ = walk.open;
        closed_ = false;
      });
}

}  // namespace pathwalk
