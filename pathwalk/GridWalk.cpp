/*
 * Grows one random path a node at a time and keeps its weight, which each drawn step divides by
 * the probability of its choice. StartTrial comes first, as it restores the slots and flags that a
 * walk uses up. Step looks only at the current node's open neighbours, so closing cut-off nodes is
 * left to Prune.
 */
#include "GridWalk.h"

#include "LiteralPrune.h"

namespace pathwalk {

using platform::Real;

GridWalk::GridWalk() {
  for (auto& slots : neighbours_) slots.fill(NO_NODE);
  path_.fill(NO_NODE);
}

// Takes the first empty slot, so the order of the calls becomes the slot order; with none empty
// the neighbour is dropped.
void GridWalk::AddNeighbour(std::int16_t node, std::int16_t neighbour) {
  for (std::int16_t& slot : neighbours_[static_cast<std::size_t>(node)]) {
    if (slot < 0) {
      slot = neighbour;
      return;
    }
  }
}

void GridWalk::BuildGrid(std::int16_t rows, std::int16_t columns) {
  for (std::int16_t node = 0; node <= TARGET_NODE; ++node) neighbours_[static_cast<std::size_t>(node)].fill(NO_NODE);
  // The passes run above, left, right, below; Choose's result is an index into that order.
  for (std::int16_t i = columns; i <= TARGET_NODE; ++i) AddNeighbour(i, static_cast<std::int16_t>(i - columns));
  for (std::int16_t r = 0; r < rows; ++r) {
    const auto b = static_cast<std::int16_t>(r * columns);
    for (std::int16_t c = 1; c < columns; ++c)
      AddNeighbour(static_cast<std::int16_t>(b + c), static_cast<std::int16_t>(b + c - 1));
    for (std::int16_t c = 0; c <= columns - 2; ++c)
      AddNeighbour(static_cast<std::int16_t>(b + c), static_cast<std::int16_t>(b + c + 1));
  }
  for (std::int16_t i = 0; i < (rows - 1) * columns; ++i) AddNeighbour(i, static_cast<std::int16_t>(i + columns));
}

void GridWalk::Compact(std::int16_t node) {
  auto& slots = neighbours_[static_cast<std::size_t>(node)];
  choiceCount_ = 0;
  // Packing in place works because the write index never passes the read index. With 11 closed,
  // node 12's slots 1, 11, 13, 23 become 1, 13, 23, empty. Dropped neighbours stay gone until
  // BuildGrid runs again.
  for (std::size_t slot = 0; slot < SLOTS; ++slot) {
    if (Available(slots[slot])) {
      slots[static_cast<std::size_t>(choiceCount_)] = slots[slot];
      ++choiceCount_;
    }
  }
  for (auto slot = static_cast<std::size_t>(choiceCount_); slot < SLOTS; ++slot) slots[slot] = NO_NODE;
}

std::int16_t GridWalk::Score(std::int16_t node) const {
  if (!Available(node)) return 0;
  return static_cast<std::int16_t>(20 - node / GRID_COLUMNS - node % GRID_COLUMNS);
}

int GridWalk::Choose(Real p0, Real p1) {
  const Real r = ran2_.RAN2();
  if (r < p0) return 0;
  if (p0 + p1 <= r) return 2;
  return 1;
}

void GridWalk::WeighChoices() {
  const auto& slots = neighbours_[static_cast<std::size_t>(currentNode_)];
  const auto n = static_cast<std::size_t>(choiceCount_);
  for (std::size_t k = 0; k < CELLS; ++k) p_[k] = Real::FromInt(Score(slots[k]));
  Real sum;
  for (std::size_t k = 0; k < n; ++k) sum = sum + p_[k];
  const Real mean = sum / Real::FromInt(choiceCount_);
  const Real one = Real::FromInt(1);
  // Scores 11, 11 and 9 have a mean of about 10.33; at a bias of 0.5 the weights 1.5, 1.5, 0.5 end
  // as 3/7, 3/7, 1/7.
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
  for (std::size_t k = 0; k < CELLS; ++k) p_[k] = p_[k] / sum;
}

void GridWalk::Step() {
  Compact(currentNode_);
  const auto& slots = neighbours_[static_cast<std::size_t>(currentNode_)];
  std::int16_t next;
  // A forced step takes no random number and leaves the weight as it is.
  if (slots[0] == TARGET_NODE) {
    next = TARGET_NODE;
  } else if (choiceCount_ == 1) {
    next = slots[0];
  } else {
    WeighChoices();
    const auto k = static_cast<std::size_t>(Choose(p_[0], p_[1]));
    next = slots[k];
    weight_ = weight_ / p_[k];
  }
  Enter(next);
}

void GridWalk::Prune() { LiteralPrune(*this); }

void GridWalk::StartTrial() {
  BuildGrid(GRID_ROWS, GRID_COLUMNS);
  available_[Cell(NO_NODE)] = false;
  for (std::int16_t node = 0; node <= TARGET_NODE; ++node) {
    path_[static_cast<std::size_t>(node)] = NO_NODE;
    SetAvailable(node, true);
  }
  pathLength_ = 0;
  path_[0] = START_NODE;
  SetAvailable(START_NODE, false);
  currentNode_ = START_NODE;
  weight_ = Real::FromInt(1);
}

void GridWalk::Enter(std::int16_t node) {
  currentNode_ = node;
  // The length counts steps, not nodes: the start stays at index 0 and the first node entered goes
  // to index 1.
  ++pathLength_;
  path_[static_cast<std::size_t>(pathLength_)] = node;
  SetAvailable(node, false);
}

}  // namespace pathwalk
