// The frontier programme. The cells are taken row by row; the frontier runs
// below the cells done in the current row and below the whole row above
// elsewhere, and is crossed by width + 1 plugs: plug c is the edge down out
// of cell c of the row done last in that column, except the plug just after
// the current cell, which is the edge into it from the left. How a state
// steps across a cell is the cell rule (CellRule.h).
//
// A state's count is the number of ways to lay path pieces on the cells done
// that cross the frontier as the state says, with no cycle, every node of
// degree 0 or 2 but the start (degree 1), and every piece that does not run
// back to the start open at both ends. Once the target, the last cell, is
// done, the empty state counts the corner-to-corner paths.

#include "FrontierCount.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "CellRule.h"
#include "MemoryBudget.h"
#include "QueuedAdds.h"
#include "StateTable.h"
#include "WideCount.h"

namespace exactcount {
namespace {

using Clock = std::chrono::steady_clock;

// Returns the number of limbs to widen a count of the given limbs to.
constexpr int WiderLimbs(int limbs) { return limbs < 4 ? limbs + 1 : limbs + limbs / 2; }
// No state's count reaches 2^2048: each cell multiplies the ways by at most
// four (which of its edges up and left the path uses), by at most two in the
// first row and column, and a grid has at most 1024 cells.
constexpr int MOST_LIMBS = 32;
// How many states a step takes between looks at the cancel flag and the work done.
constexpr std::size_t CHECK_EVERY = 4096;
// The table size from which additions are queued behind a prefetch.
constexpr std::size_t QUEUE_ABOVE_BYTES = std::size_t{1} << 20;
// How many states a step takes between progress reports within a cell.
constexpr std::size_t REPORT_EVERY = std::size_t{1} << 20;

// What a count carries from cell to cell besides its states.
struct CountRunState {
  const CellPlan& plan;
  const CountLimits& limits;
  MemoryBudget budget;
  Clock::time_point started;
  std::size_t widest = 0;
  std::uint64_t stepped = 0;  // the states stepped across the cells before this one
  CountOutcome stop = CountOutcome::Done;

  // Returns the seconds since the count started.
  double Seconds() const { return std::chrono::duration<double>(Clock::now() - started).count(); }
  // Returns true, noting why, when the count must stop now, with `within`
  // states of the present cell stepped: cancelled, or past its work.
  bool MustStop(std::size_t within) {
    if (limits.cancel && limits.cancel->load(std::memory_order_relaxed))
      stop = CountOutcome::Cancelled;
    else if (limits.maxStatesStepped > 0 && stepped + within > limits.maxStatesStepped)
      stop = CountOutcome::WorkLimit;
    return stop != CountOutcome::Done;
  }
  // Tells the progress callback, if any, the cells done and the states now.
  void Report(int cellsDone, std::size_t states) const {
    if (limits.progress) limits.progress(cellsDone, static_cast<int>(plan.cells.size()), states);
  }
};

enum class StepEnd { Finished, Overflowed, Stopped };

// Additions straight into the table, for tables that the caches hold.
template <typename Table, typename Key, typename Count>
struct DirectAdds {
  Table& table;
  bool Add(Key key, const Count& count) { return table.Add(key, count); }
  bool Flush() { return true; }
  std::size_t States() const { return table.Size(); }
};

// Steps every state of `from` (packed) across the cell, handing what follows to
// `adds`; returns Finished, or Stopped with the reason in run.stop.
template <typename Key, int LIMBS, typename Adds>
StepEnd StepStates(const StateTable<Key, LIMBS>& from, Adds adds, const CellStep step, CountRunState& run) {
  using Table = StateTable<Key, LIMBS>;
  const typename Table::Entry* states = from.Packed();
  const std::size_t size = from.Size();
  for (std::size_t i = 0; i < size; ++i) {
    if (i % CHECK_EVERY == 0) {
      if (run.MustStop(i)) return StepEnd::Stopped;
      if (i % REPORT_EVERY == 0 && i > 0) run.Report(step.cell, adds.States());
    }
    const WideCount<LIMBS>& count = states[i].count;
    const bool fine = StepKey(states[i].key, step, [&adds, &count](Key next) { return adds.Add(next, count); });
    if (!fine) {
      run.stop = CountOutcome::OverBudget;
      return StepEnd::Stopped;
    }
  }
  if (!adds.Flush()) {
    run.stop = CountOutcome::OverBudget;
    return StepEnd::Stopped;
  }
  run.stepped += size;
  return StepEnd::Finished;
}

// Steps every state of `from` (packed) across the cell into `to`; returns Finished,
// Overflowed when a count outgrew its limbs (`to` is then incomplete), or
// Stopped with the reason in run.stop.
template <typename Key, int LIMBS>
StepEnd StepCell(const StateTable<Key, LIMBS>& from, StateTable<Key, LIMBS>& to, int cell, CountRunState& run) {
  using Table = StateTable<Key, LIMBS>;
  const CellStep step = StepAcross(run.plan, cell);
  if (!to.Reset(from.Size())) {
    run.stop = CountOutcome::OverBudget;
    return StepEnd::Stopped;
  }
  // Waiting on memory pays only once the table outgrows the core's own cache.
  const StepEnd end = to.Capacity() * sizeof(typename Table::Entry) > QUEUE_ABOVE_BYTES
                          ? StepStates(from, QueuedAdds<Table, Key, WideCount<LIMBS>>(to), step, run)
                          : StepStates(from, DirectAdds<Table, Key, WideCount<LIMBS>>{to}, step, run);
  if (end == StepEnd::Finished && to.Overflowed()) return StepEnd::Overflowed;
  return end;
}

// Moves every state of `from` (packed) into `to`, whose counts have more
// limbs, and packs it; returns false when the budget refuses the room.
template <typename Key, int WIDER, int LIMBS>
bool WidenTable(const StateTable<Key, LIMBS>& from, StateTable<Key, WIDER>& to) {
  if (!to.Reset(from.Size())) return false;
  const auto* states = from.Packed();
  for (std::size_t i = 0; i < from.Size(); ++i)
    if (!to.Add(states[i].key, Widen<WIDER>(states[i].count))) return false;
  to.Pack();
  return true;
}

// Runs the cells from `cell` on, starting from the states in `from`; returns
// the outcome and, when done, sets the number of paths.
template <typename Key, int LIMBS>
CountOutcome CountFrom(CountRunState& run, int cell, StateTable<Key, LIMBS>& from, mpz_class& paths) {
  const int cells = static_cast<int>(run.plan.cells.size());
  StateTable<Key, LIMBS> other(run.budget);
  StateTable<Key, LIMBS>* source = &from;
  StateTable<Key, LIMBS>* next = &other;
  for (; cell < cells; ++cell) {
    const StepEnd end = StepCell(*source, *next, cell, run);
    if (end == StepEnd::Stopped) return run.stop;
    if (end == StepEnd::Overflowed) {
      // Widen the counts and do the cell again from the same states.
      if constexpr (LIMBS < MOST_LIMBS) {
        constexpr int WIDER = std::min(WiderLimbs(LIMBS), MOST_LIMBS);
        next->Release();
        StateTable<Key, WIDER> wider(run.budget);
        if (!WidenTable(*source, wider)) return CountOutcome::OverBudget;
        source->Release();
        return CountFrom(run, cell, wider, paths);
      } else {
        throw std::logic_error("a path count outgrew its largest width");
      }
    }
    next->Pack();
    std::swap(source, next);
    run.widest = std::max(run.widest, source->Size());
    run.Report(cell + 1, source->Size());
  }
  // The empty frontier after the target: every path, and nothing else.
  paths = 0;
  for (std::size_t i = 0; i < source->Size(); ++i)
    if (source->Packed()[i].key == Key{0}) paths = ToMpz(source->Packed()[i].count);
  return CountOutcome::Done;
}

// Counts the paths of the plan with states packed in keys of the given type.
template <typename Key>
CountOutcome CountWithKey(CountRunState& run, mpz_class& paths) {
  StateTable<Key, 1> first(run.budget);
  // Before the first cell the frontier is empty, and one way leads there.
  if (!first.Reset(1) || !first.Add(Key{0}, WideCount<1>{{1}})) return CountOutcome::OverBudget;
  first.Pack();
  run.widest = 1;
  return CountFrom(run, 0, first, paths);
}

}  // namespace

template <typename Key>
CountRun CountOnPlan(const CellPlan& plan, const CountLimits& limits) {
  CountRunState run{plan, limits, MemoryBudget(limits.maxMemoryBytes), Clock::now()};
  CountRun result{CountOutcome::Done, 0, 0, 0};
  result.outcome = CountWithKey<Key>(run, result.count);
  result.widestStates = run.widest;
  if (result.outcome != CountOutcome::Done) result.count = 0;
  result.seconds = run.Seconds();
  return result;
}

template CountRun CountOnPlan<std::uint64_t>(const CellPlan&, const CountLimits&);
template CountRun CountOnPlan<WideKey>(const CellPlan&, const CountLimits&);

}  // namespace exactcount
