#pragma once
// The one status line of the programs' long work, rewritten in place on a
// terminal: the dialogue's batch line, the count's line and the estimate's
// bar each give it their text. The line shows once the work has run for
// PROGRESS_SHOW_AFTER, is written again at most every PROGRESS_REFRESH_EVERY
// (and at once after the program was continued from a stop, Ctrl-Z), is cut
// one column short of the window's width so that it never wraps, and erases
// itself. The time spent stopped does not count as running. Off a terminal
// it writes nothing.

#include <functional>
#include <string>
#include <string_view>

#include "ProgressTiming.h"

namespace platform {

class StatusLine {
 public:
  using Write = std::function<void(std::string_view)>;  // writes the bytes of the line
  using Width = std::function<int()>;                   // the window's columns (0: any width)
  using Clock = std::function<double()>;                // seconds from any fixed point

  // A line written through write, when active (on a terminal); the work starts now.
  StatusLine(bool active, Write write, Width width, Clock clock = SteadySeconds);
  // Returns a line on standard error, active when it is a terminal, written
  // straight to it (failures ignored: the line is a courtesy).
  static StatusLine OnStandardError();

  // Starts the work again now: the line shows after PROGRESS_SHOW_AFTER.
  void Restart();
  // Returns whether the line is to be written now (active, and it is time to);
  // looks at the clock, and notes time spent stopped.
  bool Due();
  // Returns the seconds of running since the start, stopped time left out, as of the last Due.
  double Seconds() const { return lastLook_ - started_ - stopped_; }
  // Returns the window's columns now (0: any width).
  int Columns() const { return width_(); }
  // Writes the text as the line: "\r", the text cut to the width, cleared to the line's end.
  void Show(std::string_view text);
  // Erases the line if it is shown, or in any case when active and always is set.
  void Erase(bool always = false);

  // Returns the seconds of the steady clock.
  static double SteadySeconds();

 private:
  bool active_;
  Write write_;
  Width width_;
  Clock clock_;
  bool shown_ = false;
  double started_ = 0;
  double lastShown_ = 0;
  double lastLook_ = 0;          // the last look at the clock
  double stopped_ = 0;           // seconds spent stopped since the start
  unsigned continueCount_ = 0;   // continues seen so far
};

}  // namespace platform
