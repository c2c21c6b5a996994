#pragma once
// The trace of a run: the running estimate and its standard error at 2^k
// trials and at the end, as CSV for plotting and as a small braille chart
// for the terminal.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "RunSums.h"

namespace estimate {

struct TracePoint {
  std::uint64_t trials;
  std::optional<double> estimate;
  std::optional<double> standardError;
};

// Returns the trace points of the sums taken during a run.
std::vector<TracePoint> TracePoints(const std::vector<RunSums>& trace);

// The first line of the trace's CSV, with its line end.
inline constexpr const char* TRACE_CSV_HEADER = "trials,estimate,standard_error\n";

// Returns one line of the trace's CSV, with its line end: the point's numbers with every bit.
std::string TraceCsvLine(const TracePoint& point);

// Returns the trace as CSV: a header line "trials,estimate,standard_error", then one line per
// point, numbers with every bit (an empty field where a value is not available).
std::string TraceCsv(const std::vector<TracePoint>& points);

// Returns a chart of the trace drawn in braille, columns by rows characters for the plot itself,
// with its scale around it: log2 of trials across, the estimate up (scaled to the estimates of
// the later half of the run; earlier ones beyond that lie on the edge), the exact count as a
// dotted level line where known.
// Returns "" when fewer than two points have an estimate.
std::string TraceChart(const std::vector<TracePoint>& points, std::optional<double> exact, int columns, int rows);

}  // namespace estimate
