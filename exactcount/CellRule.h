#pragma once
// The rule of one cell of the frontier programme: which states follow a
// state when the path's pieces are laid across the cell. The exact count and
// the sampled one both step their states by it.
//
// Stepping across cell c reads the plug from the left (plug c) and the plug
// from above (plug c + 1) and writes the plug going down (plug c) and the
// plug going right (plug c + 1). After the last cell of a row but the last,
// every plug moves one place on, which opens the next row with an empty plug
// from the left.

#include <cstdint>

#include "CellPlan.h"
#include "FrontierKey.h"

namespace exactcount {

// What the path may do at the cell being stepped across, unpacked.
struct CellStep {
  int cell;      // the cell's number, row-major
  int c;         // its column: it reads and writes plugs c and c + 1
  int shift;     // 2 after the last cell of a row but the last, when every plug moves one place on; else 0
  bool start, target, right, down, upLeft;
};

// Returns the step across the plan's cell.
inline CellStep StepAcross(const CellPlan& plan, int cell) {
  const int width = plan.width;
  const std::uint8_t rule = plan.cells[static_cast<std::size_t>(cell)];
  const bool lastInRow = cell % width == width - 1;
  const bool lastRow = cell / width == plan.height - 1;
  return CellStep{cell,
                  cell % width,
                  lastInRow && !lastRow ? 2 : 0,
                  (rule & CELL_START) != 0,
                  (rule & CELL_TARGET) != 0,
                  (rule & CELL_RIGHT) != 0,
                  (rule & CELL_DOWN) != 0,
                  (rule & CELL_NO_UP_LEFT) == 0};
}

// Hands every state that follows `key` across the cell to `emit` (a callable
// taking the next key and returning false to stop); returns false when emit
// did, true otherwise. A state may have no successor (a piece lost at the
// target, a cycle that would close).
template <typename Key, typename Emit>
inline bool StepKey(const Key key, const CellStep& step, Emit&& emit) {
  const int c = step.c;
  const int shift = step.shift;
  const auto add = [&emit, shift](Key next) { return emit(static_cast<Key>(next << shift)); };
  const unsigned left = PlugAt(key, c), up = PlugAt(key, c + 1);
  const Key rest = ClearPlugPair(key, c);
  bool fine = true;
  if (step.start) {
    // The path leaves the start by one edge, down or right.
    if (step.down) fine = add(PlacePlug(rest, c, START_PLUG));
    if (step.right && fine) fine = add(PlacePlug(rest, c + 1, START_PLUG));
  } else if (step.target) {
    // The piece from the start ends here; any other piece left open is lost.
    if (left + up == START_PLUG && (left == NO_PLUG || up == NO_PLUG)) fine = add(rest);
  } else if (left == NO_PLUG && up == NO_PLUG) {
    // The cell stays off the path, or a new piece turns through it.
    fine = add(key);
    if (step.right && step.down && fine) fine = add(PlacePlug(PlacePlug(rest, c, OPEN_PLUG), c + 1, CLOSE_PLUG));
  } else if (left == NO_PLUG || up == NO_PLUG) {
    // One piece arrives and goes on, down or right; its end keeps its role.
    const unsigned end = left | up;
    if (step.down) fine = add(PlacePlug(rest, c, end));
    if (step.right && fine) fine = add(PlacePlug(rest, c + 1, end));
  } else if (step.upLeft) {
    // Two pieces meet and join into one, whose far ends remain.
    if (left == OPEN_PLUG && up == OPEN_PLUG) {
      fine = add(SetPlug(rest, MatchingClose(key, c + 1), OPEN_PLUG));
    } else if (left == CLOSE_PLUG && up == CLOSE_PLUG) {
      fine = add(SetPlug(rest, MatchingOpen(key, c), CLOSE_PLUG));
    } else if (left == CLOSE_PLUG && up == OPEN_PLUG) {
      fine = add(rest);
    } else if (left == START_PLUG) {
      const int far = up == OPEN_PLUG ? MatchingClose(key, c + 1) : MatchingOpen(key, c + 1);
      fine = add(SetPlug(rest, far, START_PLUG));
    } else if (up == START_PLUG) {
      const int far = left == OPEN_PLUG ? MatchingClose(key, c) : MatchingOpen(key, c);
      fine = add(SetPlug(rest, far, START_PLUG));
    }
    // An open plug from the left and its own close plug from above would
    // close a cycle: no path does that.
  }
  return fine;
}

}  // namespace exactcount
