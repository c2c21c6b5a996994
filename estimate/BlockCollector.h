#pragma once
// Gathers the sums of finished blocks from the threads of a run: the total of
// every finished block, and, when the run is traced, the sums of the first
// 2^k trials for every k (block 0 reports its own points below a block; the
// larger ones are taken as the finished blocks join the leading run of
// blocks 0, 1, 2, ...). Blocks may finish in any order; the points do not
// depend on it.

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "RunSums.h"

namespace estimate {

class BlockCollector {
 public:
  explicit BlockCollector(bool traced) : traced_(traced) {}

  // Takes the sums of a finished block.
  void BlockDone(std::uint64_t block, const RunSums& sums);
  // Takes the sums of the first trials of the run (a power of two below a block), from block 0.
  void LeadingPoint(const RunSums& sums);
  // Returns the sums of all finished blocks.
  RunSums Total() const;
  // Returns the sums at every power of two of trials reached by the leading blocks so far.
  std::vector<RunSums> LeadingPoints() const;
  // Returns the trace: the sums at every power of two of trials reached by the leading blocks,
  // then the total of all finished blocks when it is not the last of those already.
  std::vector<RunSums> Trace() const;

 private:
  bool traced_;
  mutable std::mutex mutex_;
  RunSums total_;
  RunSums leading_;                        // blocks 0 .. nextLeading_ - 1
  std::uint64_t nextLeading_ = 0;
  std::map<std::uint64_t, RunSums> waiting_;  // finished blocks beyond a gap
  std::vector<RunSums> points_;
};

}  // namespace estimate
