#include "StatusLine.h"

#include <unistd.h>

#include <chrono>
#include <utility>

#include "LineFit.h"
#include "TerminalModes.h"

namespace platform {

namespace {
constexpr std::string_view CLEAR_TO_END = "\x1b[K";

// Writes the text to the descriptor, ignoring failures.
void WriteIgnoringFailures(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}
}  // namespace

StatusLine::StatusLine(bool active, Write write, Width width, Clock clock)
    : active_(active), write_(std::move(write)), width_(std::move(width)), clock_(std::move(clock)) {
  Restart();
}

StatusLine StatusLine::OnStandardError() {
  return StatusLine(
      ::isatty(STDERR_FILENO) != 0, [](std::string_view text) { WriteIgnoringFailures(STDERR_FILENO, text); },
      [] { return TerminalColumns(STDERR_FILENO); });
}

double StatusLine::SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void StatusLine::Restart() {
  started_ = lastLook_ = clock_();
  stopped_ = 0;
  continueCount_ = ContinueCount();
}

bool StatusLine::Due() {
  if (!active_) return false;
  const double now = clock_();
  // The clock is looked at often while the work runs, so a continue since
  // the last look means that the time in between was spent stopped: it is
  // not counted, and the line is written again at once.
  bool continued = false;
  if (ContinueCount() != continueCount_) {
    continueCount_ = ContinueCount();
    stopped_ += now - lastLook_;
    continued = true;
  }
  lastLook_ = now;
  if (Seconds() < InSeconds(PROGRESS_SHOW_AFTER)) return false;
  return !shown_ || continued || now - lastShown_ >= InSeconds(PROGRESS_REFRESH_EVERY);
}

void StatusLine::Show(std::string_view text) {
  if (!active_) return;
  std::string line = "\r";
  line += FitToColumns(text, width_());
  line += CLEAR_TO_END;
  write_(line);
  shown_ = true;
  lastShown_ = lastLook_;
}

void StatusLine::Erase(bool always) {
  if (!shown_ && !(always && active_)) return;
  std::string line = "\r";
  line += CLEAR_TO_END;
  write_(line);
  shown_ = false;
}

}  // namespace platform
