// The progress line: "\r" and the text, cleared to the end of the line.

#include "CountProgressLine.h"

#include <utility>

namespace exactcount {

namespace {
constexpr const char* CLEAR_TO_END = "\033[K";
}  // namespace

// Members are initialised in the order the class declares them, and started_ calls clock_, so
// clock_ must stay declared ahead of it.
CountProgressLine::CountProgressLine(std::ostream& out, bool active, std::string label, std::function<double()> clock)
    : out_(out), active_(active), label_(std::move(label)), clock_(std::move(clock)), started_(clock_()) {}

double CountProgressLine::SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void CountProgressLine::Update(int cellsDone, int cellsTotal, std::size_t states) {
  if (!active_) return;
  const double now = clock_();
  // Once shown, the line is redrawn at most once every REFRESH_SECONDS; after an Erase the next
  // call may draw at once.
  if (now - started_ < SHOW_AFTER_SECONDS || (shown_ && now - lastShown_ < REFRESH_SECONDS)) return;
  // The clearing code comes last, to wipe what a longer earlier line left behind.
  out_ << '\r' << label_ << ": cell " << cellsDone << " of " << cellsTotal << ", " << states << " states" << CLEAR_TO_END
       << std::flush;
  shown_ = true;
  lastShown_ = now;
}

void CountProgressLine::Erase() {
  if (!shown_) return;
  out_ << '\r' << CLEAR_TO_END << std::flush;
  shown_ = false;
}

}  // namespace exactcount
