#pragma once
// The progress line of a long count on a terminal: once the count has run
// for a second it shows the pass (when there are several), the cells done of
// all, the frontier states now, the memory the frontier holds and the time
// left, refreshed a few times a second and cut to the window's width (the
// parts at its end give way first), and it erases itself at the end.

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "PathCount.h"
#include "ProgressTiming.h"

namespace exactcount {

class CountProgressLine {
 public:

  // Writes to the stream when active (on a terminal); the label opens the line.
  // The clock gives seconds from any fixed point (by default the steady
  // clock), the width the window's columns (by default standard error's, 80
  // when it has none).
  CountProgressLine(std::ostream& out, bool active, std::string label, std::function<double()> clock = SteadySeconds,
                    std::function<int()> width = ErrorWindowWidth);

  // Shows where the count is, when it is time to.
  void Update(const CountProgress& progress);
  // Erases the line if it is shown.
  void Erase();

  // Returns the line's text for the progress after the seconds, at most
  // `width` - 1 characters (the last column stays free, so that the line
  // never wraps).
  std::string Text(const CountProgress& progress, double seconds, int width) const;

 private:
  // Returns the seconds of the steady clock.
  static double SteadySeconds();
  // Returns the columns of standard error's window, 80 when it has none.
  static int ErrorWindowWidth();

  std::ostream& out_;
  bool active_;
  std::string label_;
  std::function<double()> clock_;
  std::function<int()> width_;
  double started_;
  double lastShown_ = 0;
  bool shown_ = false;
};

}  // namespace exactcount
