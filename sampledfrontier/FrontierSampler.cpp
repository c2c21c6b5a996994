// The sampled frontier programme. The states of a cell live in a small
// open-addressing table that lists its slots in the order first filled, so
// that it is emptied by visiting those slots alone and read out in an order
// that depends on the states alone; the states kept after a cell are chosen
// by a selection of the K largest priorities (no sort) and a few passes over
// them; counts are doubles, scaled down by a power of two with the scale
// carried beside them when they grow large.

#include "FrontierSampler.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

#include "CellRule.h"
#include "FrontierKey.h"

namespace sampledfrontier {
namespace {

using exactcount::WideKey;

// Counts above this are scaled down by 2^-SCALE_STEP.
constexpr double RESCALE_ABOVE = 0x1.0p+600;
constexpr int SCALE_STEP = 600;
// The smallest table, in slots.
constexpr std::size_t MIN_SLOTS = 64;

// Returns the number of plugs in use in the key: the plugs' low bits, set
// where a plug is in use, added up in place (std::popcount would be a call
// into the runtime on processors not known to count bits).
inline int PlugsInUse(std::uint64_t key) {
  std::uint64_t used = (key | key >> 1) & 0x5555555555555555ull;
  used = (used & 0x3333333333333333ull) + ((used >> 2) & 0x3333333333333333ull);
  used = (used + (used >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((used * 0x0101010101010101ull) >> 56);
}
inline int PlugsInUse(WideKey key) {
  return PlugsInUse(static_cast<std::uint64_t>(key)) + PlugsInUse(static_cast<std::uint64_t>(key >> 64));
}

// A state with its count of partial paths, and its priority while the states are thinned.
template <typename Key>
struct State {
  Key key;
  double count;
  double priority;
};

// The states that follow the states of a cell, with their counts added up.
template <typename Key>
class SuccessorTable {
 public:
  // No state has every plug at START_PLUG, so the all-ones key marks an empty slot.
  static constexpr Key EMPTY = static_cast<Key>(~static_cast<Key>(0));

  explicit SuccessorTable(std::size_t expected) { Allocate(std::bit_ceil(std::max(MIN_SLOTS, 2 * expected))); }

  // Adds the count to the state's count, entering the state if it is new.
  void Add(Key key, double count) {
    for (std::size_t i = SlotOf(key);; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.key == key) {
        slot.count += count;
        return;
      }
      if (slot.key == EMPTY) {
        slot = Slot{key, count};
        filled_.push_back(static_cast<std::uint32_t>(i));
        if (2 * filled_.size() > slots_.size()) Grow();
        return;
      }
    }
  }

  // Moves the states into `states` (replacing what it held) in the order they
  // were first added, and empties the table.
  void Drain(std::vector<State<Key>>& states) {
    states.resize(filled_.size());
    for (std::size_t k = 0; k < filled_.size(); ++k) {
      Slot& slot = slots_[filled_[k]];
      states[k] = State<Key>{slot.key, slot.count, 0};
      slot.key = EMPTY;
    }
    filled_.clear();
  }

 private:
  struct Slot {
    Key key;
    double count;
  };

  // Returns the first slot to probe for the key: the top bits of a multiplicative hash.
  std::size_t SlotOf(Key key) const { return static_cast<std::size_t>(exactcount::KeyHash(key) >> shift_); }

  // Makes an empty table of the given number of slots, a power of two.
  void Allocate(std::size_t slots) {
    slots_.assign(slots, Slot{EMPTY, 0});
    mask_ = slots - 1;
    shift_ = 64 - std::countr_zero(slots);
  }

  // Moves the states into twice the slots, keeping the order they were first added in.
  [[gnu::noinline]] void Grow() {
    std::vector<Slot> old = std::move(slots_);
    Allocate(2 * old.size());
    for (std::uint32_t& index : filled_) {
      const Slot& slot = old[index];
      std::size_t i = SlotOf(slot.key);
      while (slots_[i].key != EMPTY) i = (i + 1) & mask_;
      slots_[i] = slot;
      index = static_cast<std::uint32_t>(i);
    }
  }

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> filled_;  // the slots in use, in the order first filled
  std::size_t mask_ = 0;
  int shift_ = 64;
};

// The factor exp(-ALPHA * n) for every number n of plugs in use.
template <typename Key>
struct PlugWeights {
  std::array<double, exactcount::KeyPlugs<Key>() + 1> weight;
  PlugWeights() {
    for (std::size_t n = 0; n < weight.size(); ++n) weight[n] = std::exp(-ALPHA * static_cast<double>(n));
  }
};

}  // namespace

double ThinningThreshold(const std::vector<double>& priorities, std::size_t keep) {
  double tail = 0;
  for (std::size_t i = keep; i < priorities.size(); ++i) tail += priorities[i];
  double top = 0;
  for (std::size_t i = 0; i < keep; ++i) top += priorities[i];
  // τ falls as more of the largest are kept as they are: take them in until
  // the set stays the same. Every state beyond the first `keep` lies below τ.
  double tau = (top + tail) / static_cast<double>(keep);
  std::size_t large = 0;
  for (std::size_t pass = 0; pass <= keep; ++pass) {
    std::size_t above = 0;
    double rest = tail;
    for (std::size_t i = 0; i < keep; ++i) {
      if (priorities[i] >= tau)
        ++above;
      else
        rest += priorities[i];
    }
    if (pass > 0 && above <= large) break;
    large = above;
    if (large >= keep || rest <= 0) {
      // The rest weighs nothing beside the largest (it is zero, or lost in
      // their rounding), so τ is the least of them: they are kept as they
      // are, and the rest is sampled as ever. An infinite τ would keep none.
      double least = INFINITY;
      for (std::size_t i = 0; i < keep; ++i)
        if (priorities[i] > 0) least = std::min(least, priorities[i]);
      return least;
    }
    tau = rest / static_cast<double>(keep - large);
  }
  return tau;
}

namespace {

// Cuts the states down to about `keep` without bias: each state with
// priority v >= τ stays as it is, each other one stays with probability v / τ
// (systematic sampling from the one uniform) with its count divided by that
// probability. The states keep their order; the selection of the largest
// priorities works on a copy of the priorities alone (`priorities`, scratch
// room), which moves far fewer bytes than the states.
template <typename Key>
void Thin(std::vector<State<Key>>& states, std::size_t keep, double uniform, const PlugWeights<Key>& weights,
          std::vector<double>& priorities) {
  priorities.resize(states.size());
  for (std::size_t i = 0; i < states.size(); ++i) {
    State<Key>& state = states[i];
    state.priority = state.count * weights.weight[static_cast<std::size_t>(PlugsInUse(state.key))];
    priorities[i] = state.priority;
  }
  std::nth_element(priorities.begin(), priorities.begin() + static_cast<std::ptrdiff_t>(keep - 1), priorities.end(),
                   std::greater<double>());
  const double tau = ThinningThreshold(priorities, keep);
  double mark = uniform;
  std::size_t kept = 0;
  for (const State<Key>& state : states) {
    if (state.priority >= tau) {
      states[kept++] = state;
      continue;
    }
    mark += state.priority / tau;
    if (mark >= 1) {
      mark -= 1;
      states[kept] = state;
      states[kept].count = state.count * (tau / state.priority);
      ++kept;
    }
  }
  states.resize(kept);
}

// Returns one run of the sampler on the plan with keys of the given type.
template <typename Key>
SampledRun RunWithKey(const exactcount::CellPlan& plan, std::size_t keep, const CellUniform& cellUniform) {
  static const PlugWeights<Key> weights;
  SampledRun run;
  SuccessorTable<Key> table(std::min<std::size_t>(2 * keep + 4, 1024));
  // Before the first cell the frontier is empty, and one way leads there.
  std::vector<State<Key>> states{State<Key>{Key{0}, 1.0, 0}};
  std::vector<double> priorities;
  int exponent = 0;  // every count is worth 2^exponent times its value
  const int cells = static_cast<int>(plan.cells.size());
  for (int cell = 0; cell < cells; ++cell) {
    const exactcount::CellStep step = exactcount::StepAcross(plan, cell);
    for (const State<Key>& state : states) {
      exactcount::StepKey(state.key, step, [&table, &state](Key next) {
        table.Add(next, state.count);
        return true;
      });
    }
    table.Drain(states);
    run.widestStates = std::max(run.widestStates, states.size());
    if (states.size() > keep) {
      Thin(states, keep, cellUniform(cell), weights, priorities);
      ++run.thinnedCells;
    }
    double largest = 0;
    for (const State<Key>& state : states) largest = std::max(largest, state.count);
    if (largest > RESCALE_ABOVE) {
      for (State<Key>& state : states) state.count = std::ldexp(state.count, -SCALE_STEP);
      exponent += SCALE_STEP;
    }
  }
  // The empty frontier after the target: every path, and nothing else.
  for (const State<Key>& state : states)
    if (state.key == Key{0}) run.paths = std::ldexp(state.count, exponent);
  return run;
}

}  // namespace

template <typename Key>
SampledRun SampleOnPlan(const exactcount::CellPlan& plan, int keep, const CellUniform& cellUniform) {
  return RunWithKey<Key>(plan, static_cast<std::size_t>(std::max(1, keep)), cellUniform);
}

template SampledRun SampleOnPlan<std::uint64_t>(const exactcount::CellPlan&, int, const CellUniform&);
template SampledRun SampleOnPlan<WideKey>(const exactcount::CellPlan&, int, const CellUniform&);

FrontierSampler::FrontierSampler(exactcount::PathSet set, int rows, int cols, int keep) : keep_(keep) {
  if (rows < 2 || cols < 2 || rows * cols > exactcount::MAX_GRID_NODES)
    throw std::invalid_argument("grid out of range for the sampled frontier");
  if (keep < 1 || keep > MAX_KEEP) throw std::invalid_argument("states to keep out of range");
  plan_ = exactcount::PlanCells(rows, cols, set);
}

SampledRun FrontierSampler::Run(const CellUniform& cellUniform) const {
  if (plan_.width + 1 <= exactcount::KeyPlugs<std::uint64_t>())
    return SampleOnPlan<std::uint64_t>(plan_, keep_, cellUniform);
  return SampleOnPlan<WideKey>(plan_, keep_, cellUniform);
}

}  // namespace sampledfrontier
