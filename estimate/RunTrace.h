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

// The values a trace chart spans, bottom to top, and whether on a log scale.
struct ChartScale {
  double bottom;
  double top;
  bool logarithmic;
};

// The factor between the largest and the smallest positive value beyond which a chart's scale
// is logarithmic.
inline constexpr double LOG_SCALE_SPAN = 10;

// Returns the scale of a trace chart: every estimate and the exact count lie within it, with a
// margin; logarithmic where the positive values span more than LOG_SCALE_SPAN (an estimate of 0
// then lies on the bottom edge).
ChartScale TraceChartScale(const std::vector<TracePoint>& points, std::optional<double> exact);

// Returns a chart of the trace drawn in braille, columns by rows characters for the plot itself,
// with its scale around it: log2 of trials across, the estimate up on the scale of
// TraceChartScale, so that every point is drawn, the exact count as a dotted level line where
// known.
// Returns "" when fewer than two points have an estimate.
std::string TraceChart(const std::vector<TracePoint>& points, std::optional<double> exact, int columns, int rows);

}  // namespace estimate
