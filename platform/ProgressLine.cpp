#include "ProgressLine.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "LineFit.h"
#include "TerminalModes.h"

namespace platform {

void ProgressLine::Start(std::int64_t batchLimit) {
  // What the batch's start wrote is on the screen before the long work begins.
  console_.Flush();
  ArmBatchStop(true);
  if (!active_) return;
  done_ = 0;
  batchLimit_ = batchLimit;
  shown_ = false;
  started_ = lastLook_ = std::chrono::steady_clock::now();
  stopped_ = std::chrono::steady_clock::duration::zero();
  continueCount_ = ContinueCount();
}

void ProgressLine::Refresh() {
  const auto now = std::chrono::steady_clock::now();
  // The clock is looked at every few milliseconds while trials run, so a
  // continue since the last look means that the time in between was spent
  // stopped: it is not counted, and the line is written again at once.
  bool continued = false;
  if (ContinueCount() != continueCount_) {
    continueCount_ = ContinueCount();
    stopped_ += now - lastLook_;
    continued = true;
  }
  lastLook_ = now;
  const auto running = now - started_ - stopped_;
  if (running < SHOW_AFTER || (shown_ && !continued && now - lastShown_ < REFRESH_EVERY)) return;
  const double seconds = std::chrono::duration<double>(running).count();
  char text[128];
  std::snprintf(text, sizeof text, "  %lld of %lld trials, %.0f trials/s%s", static_cast<long long>(done_),
                static_cast<long long>(batchLimit_), static_cast<double>(done_) / seconds,
                BatchStopsAllowed() ? ", Ctrl-C: stop the batch" : "");
  std::string line = "\r";
  line += FitToColumns(text, TerminalColumns(STDOUT_FILENO));
  line += "\x1b[K";
  console_.Write(line);
  console_.Flush();
  shown_ = true;
  lastShown_ = now;
}

void ProgressLine::Finish() {
  const bool stopped = StopRequested();
  ArmBatchStop(false);
  // The terminal echoed the Ctrl-C as ^C where the cursor was.
  if (!shown_ && !(stopped && active_)) return;
  console_.Write("\r\x1b[K");
  shown_ = false;
}

}  // namespace platform
