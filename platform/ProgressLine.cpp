#include "ProgressLine.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "LineFit.h"
#include "TerminalModes.h"

namespace platform {

namespace {

// Returns the time in words: "about 40 s", "about 42 min", "about 3 h 5 min".
std::string AboutTime(double seconds) {
  const long long total = static_cast<long long>(seconds + 0.5);
  char text[48];
  if (total < 60) {
    std::snprintf(text, sizeof text, "about %lld s", total);
  } else if (total < 3600) {
    std::snprintf(text, sizeof text, "about %lld min", (total + 30) / 60);
  } else {
    const long long minutes = (total + 30) / 60;
    std::snprintf(text, sizeof text, "about %lld h %lld min", minutes / 60, minutes % 60);
  }
  return text;
}

}  // namespace

std::string ProgressLine::Text(std::int64_t done, std::int64_t batchLimit, double seconds, bool stopAllowed,
                               int columns) {
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  const double share = batchLimit > 0 ? 100.0 * static_cast<double>(done) / static_cast<double>(batchLimit) : 100;
  // The time left is known once the rate is; a run of ten thousand years is not worth the words.
  const double left = rate > 0 ? static_cast<double>(batchLimit - done) / rate : -1;
  const bool leftKnown = left >= 0 && left < 1e11;
  const char* hint = stopAllowed ? ", Ctrl-C: stop the batch" : "";
  char text[256];
  std::snprintf(text, sizeof text, "  %lld of %lld trials (%.1f%%), %.0f trials/s%s%s%s", static_cast<long long>(done),
                static_cast<long long>(batchLimit), share, rate, leftKnown ? ", " : "",
                leftKnown ? (AboutTime(left) + " left").c_str() : "", hint);
  if (columns <= 0 || static_cast<int>(std::strlen(text)) < columns) return text;
  std::snprintf(text, sizeof text, "  %lld of %lld (%.1f%%), %.0f/s%s%s%s", static_cast<long long>(done),
                static_cast<long long>(batchLimit), share, rate, leftKnown ? ", " : "",
                leftKnown ? (ClockDuration(left) + " left").c_str() : "", hint);
  return FitToColumns(text, columns);
}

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
  if (running < PROGRESS_SHOW_AFTER || (shown_ && !continued && now - lastShown_ < PROGRESS_REFRESH_EVERY)) return;
  const double seconds = std::chrono::duration<double>(running).count();
  std::string line = "\r";
  line += Text(done_, batchLimit_, seconds, BatchStopsAllowed(), TerminalColumns(STDOUT_FILENO));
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
