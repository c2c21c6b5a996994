#pragma once
// Looks at the walker from outside, through its draws alone: a walk run on a
// scripted list of draws, the intervals of [0, 1) that send the next draw to
// each of the choices, and the enumeration of every walk with the measure of
// the draws that produce it, its probability.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "GridWalker.h"

namespace probe {

// One walk on scripted draws.
struct Probed {
  gridwalks::TrialOutcome outcome{};
  std::vector<int> path;
  std::vector<std::size_t> nodesAtDraw;  // for each draw made, how many nodes the path held then
};

// Sets probed to the walk whose draws are the script, then 0 for any draw
// beyond it (probed's buffers are reused).
inline void RunScripted(const gridwalks::GridWalker& walker, const std::vector<double>& script, Probed& probed) {
  probed.nodesAtDraw.clear();
  std::size_t served = 0;
  auto source = [&]() {
    probed.nodesAtDraw.push_back(probed.path.size());
    return served < script.size() ? script[served++] : 0.0;
  };
  probed.outcome = walker.Run(source, probed.path);
}

// Returns the walk whose draws are the script, then 0 for any draw beyond it.
inline Probed RunScripted(const gridwalks::GridWalker& walker, const std::vector<double>& script) {
  Probed probed;
  RunScripted(walker, script, probed);
  return probed;
}

// Returns the node that draw number `draw` of the probed walk sent it to.
inline int ChoiceOfDraw(const Probed& probed, std::size_t draw) { return probed.path[probed.nodesAtDraw[draw]]; }

struct Interval {
  int node;   // where a draw in the interval sends the walk
  double lo;  // the interval [lo, hi)
  double hi;
};

// Returns the intervals of the draw after the prefix, in increasing order
// (the choices in slot order), each bound found exactly by bisection over
// the doubles; empty when the walk ends without that draw.
inline std::vector<Interval> NextDrawIntervals(const gridwalks::GridWalker& walker, std::vector<double> prefix) {
  const std::size_t draw = prefix.size();
  prefix.push_back(0.0);
  Probed probed;
  const auto choiceAt = [&](double u) {
    prefix.back() = u;
    RunScripted(walker, prefix, probed);
    return ChoiceOfDraw(probed, draw);
  };
  std::vector<Interval> intervals;
  if (RunScripted(walker, prefix).nodesAtDraw.size() <= draw) return intervals;
  double lo = 0.0;
  while (lo < 1.0) {
    const int node = choiceAt(lo);
    // Positive doubles are ordered as their bit patterns; 1.0 stands for the end.
    std::uint64_t same = std::bit_cast<std::uint64_t>(lo), other = std::bit_cast<std::uint64_t>(1.0);
    while (other - same > 1) {
      const std::uint64_t middle = same + (other - same) / 2;
      if (choiceAt(std::bit_cast<double>(middle)) == node)
        same = middle;
      else
        other = middle;
    }
    const double hi = std::bit_cast<double>(other);
    intervals.push_back({node, lo, hi});
    lo = hi;
  }
  return intervals;
}

// Returns the draws that lead the walker along path (from the start node) up
// to its last node, where the walk makes its next draw; throws
// std::logic_error when the walk cannot follow path so far or does not draw
// there.
inline std::vector<double> Steer(const gridwalks::GridWalker& walker, const std::vector<int>& path) {
  std::vector<double> prefix;
  for (;;) {
    std::vector<double> script = prefix;
    script.push_back(0.0);
    const Probed probed = RunScripted(walker, script);
    if (probed.nodesAtDraw.size() <= prefix.size()) throw std::logic_error("the walk ends before it draws there");
    const std::size_t nodes = probed.nodesAtDraw[prefix.size()];
    if (nodes > path.size() || !std::equal(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(nodes), probed.path.begin()))
      throw std::logic_error("the walk does not follow the path without a draw");
    if (nodes == path.size()) return prefix;
    bool found = false;
    for (const Interval& interval : NextDrawIntervals(walker, prefix)) {
      if (interval.node != path[nodes]) continue;
      prefix.push_back(interval.lo);
      found = true;
      break;
    }
    if (!found) throw std::logic_error("no draw leads the walk along the path");
  }
}

// Calls visit(walk, probability) for every walk the walker can take, its
// probability being the product of the lengths of the draw intervals that
// lead to it.
inline void EnumerateWalks(const gridwalks::GridWalker& walker,
                           const std::function<void(const Probed&, double)>& visit, std::vector<double> prefix = {},
                           double probability = 1.0) {
  const std::vector<Interval> intervals = NextDrawIntervals(walker, prefix);
  if (intervals.empty()) {
    visit(RunScripted(walker, prefix), probability);
    return;
  }
  prefix.push_back(0.0);
  for (const Interval& interval : intervals) {
    prefix.back() = interval.lo;
    EnumerateWalks(walker, visit, prefix, probability * (interval.hi - interval.lo));
  }
}

}  // namespace probe
