#pragma once
// The dialogue's progress of a long batch, shown on the status line
// (StatusLine.h) on the console's terminal: the trials done in the batch, the
// batch limit, the share done, the trials per second and the time left; the
// line is erased before the report is written. The time the program spends
// stopped (Ctrl-Z) does not count towards the rate. Starting a batch flushes
// the text written before it, on a terminal or not.
//
// Where Ctrl-C may stop batches (standard input is a terminal), the line says
// so, and StopRequested tells the batch loop that Ctrl-C asked it to end: the
// loop then ends after the trial in progress, as at its limit.

#include <cstdint>
#include <string>

#include "Console.h"
#include "StatusLine.h"
#include "TerminalModes.h"

namespace platform {

class BatchProgress {
 public:
  explicit BatchProgress(Console& console);

  // Starts a batch of the given number of trials.
  void Start(std::int64_t batchLimit);
  // Notes one more trial; looks at the clock only every CLOCK_STRIDE trials.
  void Trial() {
    if (!active_) return;
    ++done_;
    if ((done_ & (CLOCK_STRIDE - 1)) == 0) Refresh();
  }
  // Returns whether Ctrl-C has asked for this batch to end.
  bool StopRequested() const { return BatchStopRequested(); }
  // Erases the line if it is shown (and the echoed ^C of a stop); Ctrl-C ends the program again.
  void Finish();

  // Returns the line's text for the trials done of the batch limit after the given seconds of
  // running, in at most columns - 1 characters (any width when columns is 0): in words where
  // they fit ("  6497728 of 2000000000 trials (0.3%), 787482 trials/s, about 42 min left"),
  // else in short ("  6497728 of 2000000000 (0.3%), 787482/s, 42:19 left"), else cut.
  static std::string Text(std::int64_t done, std::int64_t batchLimit, double seconds, bool stopAllowed, int columns);

 private:
  static constexpr std::int64_t CLOCK_STRIDE = 64;
  void Refresh();

  Console& console_;
  bool active_;
  StatusLine line_;
  std::int64_t done_ = 0;
  std::int64_t batchLimit_ = 0;
};

}  // namespace platform
