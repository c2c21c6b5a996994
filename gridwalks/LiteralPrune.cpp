#include "LiteralPrune.h"

namespace pathwalk {

void LiteralPrune(GridWalk& walk) {
  NodeSet reached;
  reached.set(TARGET_NODE);
  NodeSet frontier = reached;
  NodeSet found;
  do {
    // One pass: every available node next to the frontier and not reached yet.
    found.reset();
    for (std::int16_t i = 1; i <= TARGET_NODE; ++i) {
      if (!frontier.test(static_cast<std::size_t>(i))) continue;
      for (int slot = 0; slot < SLOTS; ++slot) {
        const std::int16_t m = walk.Neighbour(i, slot);
        // An empty slot (-1) reads the sentinel flag, which is always false.
        if (walk.Available(m) && !reached.test(static_cast<std::size_t>(m))) found.set(static_cast<std::size_t>(m));
      }
    }
    reached |= found;
    frontier = found;
  } while (found.any());
  for (std::int16_t i = 0; i <= TARGET_NODE; ++i) walk.SetAvailable(i, reached.test(static_cast<std::size_t>(i)));
}

}  // namespace pathwalk
