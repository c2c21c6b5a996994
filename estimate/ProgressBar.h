#pragma once
// The text of a run's progress bar, shown on the status line on standard
// error (platform's StatusLine): trials done of all, percent, rate, time
// left, and the running estimate with its relative standard error.

#include <cstdint>
#include <string>

#include "BlockRunner.h"

namespace estimate {

// Returns the text of the bar for the given progress of all trials after the
// given seconds; stopping: a stop was asked for.
std::string ProgressBarText(const RunProgress& progress, std::uint64_t trials, double seconds, bool stopping);

}  // namespace estimate
