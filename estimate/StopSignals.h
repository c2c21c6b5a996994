#pragma once
// Ctrl-C and SIGTERM during a run: the first asks the run to stop at the
// next block (the summary of the finished blocks is still written); a second
// one ends the program at once, as the signal would have without a handler.

#include <atomic>

namespace estimate {

class StopSignals {
 public:
  // Catches SIGINT and SIGTERM until destroyed (one instance at a time).
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Returns the flag that the first signal sets.
  const std::atomic<bool>& StopRequested() const;
  // Returns the first signal caught, or 0.
  int Caught() const;
};

}  // namespace estimate
