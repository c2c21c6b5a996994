/*
 * Merges block sums under one mutex into a total and, when traced, into a leading run that grows
 * only in block order. Blocks that finish past a gap wait in a map until the gap closes.
 */
#include "BlockCollector.h"

namespace estimate {

namespace {

// Returns true for 1, 2, 4, 8, ...
bool IsPowerOfTwo(std::uint64_t n) { return n != 0 && (n & (n - 1)) == 0; }

}  // namespace

void BlockCollector::BlockDone(std::uint64_t block, const RunSums& sums) {
  const std::lock_guard lock(mutex_);
  total_.Merge(sums);
  if (!traced_) return;
  if (block != nextLeading_) {
    waiting_.emplace(block, sums);
    return;
  }
  const RunSums* next = &sums;
  while (true) {
    leading_.Merge(*next);
    ++nextLeading_;
    if (IsPowerOfTwo(leading_.trials)) points_.push_back(leading_);
    // The entry is erased only after its merge, because next points into the map; nextLeading_ has
    // already moved on, hence the - 1.
    if (next != &sums) waiting_.erase(nextLeading_ - 1);
    const auto found = waiting_.find(nextLeading_);
    if (found == waiting_.end()) break;
    next = &found->second;
  }
}

void BlockCollector::LeadingPoint(const RunSums& sums) {
  const std::lock_guard lock(mutex_);
  points_.push_back(sums);
}

RunSums BlockCollector::Total() const {
  const std::lock_guard lock(mutex_);
  return total_;
}

std::vector<RunSums> BlockCollector::LeadingPoints() const {
  const std::lock_guard lock(mutex_);
  std::vector<RunSums> points;
  // Points below a block arrive before block 0 is done; blocks come in order after.
  for (const RunSums& point : points_) {
    if (points.empty() || point.trials > points.back().trials) points.push_back(point);
  }
  return points;
}

std::vector<RunSums> BlockCollector::Trace() const {
  // Each call takes the mutex itself, so holding it here would deadlock.
  std::vector<RunSums> trace = LeadingPoints();
  const RunSums total = Total();
  if (total.trials != 0 && (trace.empty() || trace.back().trials != total.trials)) trace.push_back(total);
  return trace;
}

}  // namespace estimate
