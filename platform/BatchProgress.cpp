#include "BatchProgress.h"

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

std::string BatchProgress::Text(std::int64_t done, std::int64_t batchLimit, double seconds, bool stopAllowed,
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

BatchProgress::BatchProgress(Console& console)
    : console_(console),
      active_(console.OnTerminal()),
      line_(
          active_, [&console](std::string_view text) { console.Write(text); },
          [] { return TerminalColumns(STDOUT_FILENO); }) {}

void BatchProgress::Start(std::int64_t batchLimit) {
  // What the batch's start wrote is on the screen before the long work begins.
  console_.Flush();
  ArmBatchStop(true);
  if (!active_) return;
  done_ = 0;
  batchLimit_ = batchLimit;
  line_.Restart();
}

void BatchProgress::Refresh() {
  if (!line_.Due()) return;
  line_.Show(Text(done_, batchLimit_, line_.Seconds(), BatchStopsAllowed(), line_.Columns()));
  // The line shows at once; its erasing goes out with the report after it.
  console_.Flush();
}

void BatchProgress::Finish() {
  const bool stopped = StopRequested();
  ArmBatchStop(false);
  // The terminal echoed the Ctrl-C as ^C where the cursor was.
  line_.Erase(stopped);
}

}  // namespace platform
