#include "ProgressLine.h"

#include <cstdio>

namespace platform {

void ProgressLine::Start(std::int64_t batchLimit) {
  if (!active_) return;
  done_ = 0;
  batchLimit_ = batchLimit;
  shown_ = false;
  started_ = std::chrono::steady_clock::now();
}

void ProgressLine::Refresh() {
  const auto now = std::chrono::steady_clock::now();
  if (now - started_ < SHOW_AFTER || (shown_ && now - lastShown_ < REFRESH_EVERY)) return;
  const double seconds = std::chrono::duration<double>(now - started_).count();
  char text[128];
  std::snprintf(text, sizeof text, "\r  %lld of %lld trials, %.0f trials/s\x1b[K", static_cast<long long>(done_),
                static_cast<long long>(batchLimit_), static_cast<double>(done_) / seconds);
  console_.Write(text);
  console_.Flush();
  shown_ = true;
  lastShown_ = now;
}

void ProgressLine::Finish() {
  if (!shown_) return;
  console_.Write("\r\x1b[K");
  shown_ = false;
}

}  // namespace platform
