#pragma once
// The progress line of a long count on a terminal: once the count has run
// for a second it shows the cells done of all and the frontier states now,
// refreshed a few times a second, and it erases itself at the end.

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

namespace exactcount {

class CountProgressLine {
 public:
  static constexpr double SHOW_AFTER_SECONDS = 1.0;
  static constexpr double REFRESH_SECONDS = 0.25;

  // Writes to the stream when active (on a terminal); the label opens the line.
  // The clock gives seconds from any fixed point; by default the steady clock.
  CountProgressLine(std::ostream& out, bool active, std::string label, std::function<double()> clock = SteadySeconds);

  // Shows the cells done and the states, when it is time to.
  void Update(int cellsDone, int cellsTotal, std::size_t states);
  // Erases the line if it is shown.
  void Erase();

 private:
  // Returns the seconds of the steady clock.
  static double SteadySeconds();

  std::ostream& out_;
  bool active_;
  std::string label_;
  std::function<double()> clock_;
  double started_;
  double lastShown_ = 0;
  bool shown_ = false;
};

}  // namespace exactcount
