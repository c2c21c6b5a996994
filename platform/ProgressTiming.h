#pragma once
// How the status line of long work (StatusLine.h) is timed, for the
// dialogue's batch line, the count's line and the estimate's bar alike, and
// how often the estimate's runner hands it its progress. A line shows once its work
// has run for PROGRESS_SHOW_AFTER (a short piece of work shows nothing), and
// is written again at most every PROGRESS_REFRESH_EVERY, a few times a
// second: often enough to look alive, seldom enough to cost nothing.

#include <chrono>

namespace platform {

inline constexpr std::chrono::milliseconds PROGRESS_SHOW_AFTER{1000};
inline constexpr std::chrono::milliseconds PROGRESS_REFRESH_EVERY{250};

// Returns a duration in seconds, for the line that keeps its times as such.
constexpr double InSeconds(std::chrono::milliseconds duration) { return static_cast<double>(duration.count()) / 1000; }

}  // namespace platform
