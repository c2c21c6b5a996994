#pragma once
// The text of a long count's progress, shown on the status line on standard
// error (platform's StatusLine): the pass (when there are several), the
// cells done of all, the frontier states now, the memory the frontier holds
// and the time left, cut to the window's width (the parts at its end give
// way first).

#include <string>

#include "PathCount.h"

namespace exactcount {

// Returns the line's text for the progress after the seconds, opened by the
// label, at most `width` - 1 characters (the last column stays free, so that
// the line never wraps).
std::string CountProgressText(const std::string& label, const CountProgress& progress, double seconds, int width);

}  // namespace exactcount
