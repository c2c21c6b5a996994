#pragma once
// The progress bar of a run on a terminal (standard error): trials done of
// all, percent, rate, time left, and the running estimate with its relative
// standard error. It is refreshed by the caller a few times a second and
// erased before the summary; off a terminal it writes nothing.

#include <chrono>
#include <cstdint>
#include <string>

#include "BlockRunner.h"

namespace estimate {

class ProgressBar {
 public:
  ProgressBar(bool onTerminal, std::uint64_t trials);

  // Shows the progress; stopping: a stop was asked for.
  void Show(const RunProgress& progress, bool stopping);
  // Erases the bar if it is shown.
  void Erase();

  // Returns the text of the bar for the given progress after the given seconds.
  static std::string Text(const RunProgress& progress, std::uint64_t trials, double seconds, bool stopping);

 private:
  bool onTerminal_;
  bool shown_ = false;
  std::uint64_t trials_;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace estimate
