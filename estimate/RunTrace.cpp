/*
 * Turns the sums recorded along a run into trace points, and writes those as CSV or as a braille
 * line chart. TraceChartScale chooses the value range and whether it is logarithmic, and
 * TraceChart places every dot by that scale. The chart takes its left and right ends from the
 * first and last point shown, so the points must come in order of increasing trials.
 */
#include "RunTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "BrailleCanvas.h"
#include "EstimateSummary.h"

namespace estimate {

namespace {

// Returns the number with every bit of a double, or "" when absent.
std::string Exact(const std::optional<double>& value) {
  if (!value) return "";
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", *value);
  return text;
}

// Returns the number with 4 significant digits.
std::string Short(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

}  // namespace

std::vector<TracePoint> TracePoints(const std::vector<RunSums>& trace) {
  std::vector<TracePoint> points;
  for (const RunSums& sums : trace) {
    const auto [estimate, standardError] = EstimateOf(sums);
    points.push_back({sums.trials, estimate, standardError});
  }
  return points;
}

std::string TraceCsvLine(const TracePoint& point) {
  // An absent figure leaves its field empty but keeps the commas, so a point of 1000 trials
  // without either figure reads "1000,,".
  return std::to_string(point.trials) + "," + Exact(point.estimate) + "," + Exact(point.standardError) + "\n";
}

std::string TraceCsv(const std::vector<TracePoint>& points) {
  std::string text = TRACE_CSV_HEADER;
  for (const TracePoint& point : points) text += TraceCsvLine(point);
  return text;
}

ChartScale TraceChartScale(const std::vector<TracePoint>& points, std::optional<double> exact) {
  std::vector<double> values;
  for (const TracePoint& point : points) {
    if (point.estimate) values.push_back(*point.estimate);
  }
  // The exact count widens the range too, so that its dotted line lies inside the chart.
  if (exact) values.push_back(*exact);
  if (values.empty()) return {0, 1, false};
  double low = values.front(), high = values.front(), lowPositive = INFINITY;
  for (const double value : values) {
    low = std::min(low, value);
    high = std::max(high, value);
    if (value > 0) lowPositive = std::min(lowPositive, value);
  }
  // high > 0 means at least one value is positive, so lowPositive is finite here. Zeros do not
  // count towards the span.
  if (high > 0 && high / lowPositive > LOG_SCALE_SPAN) {
    // A twentieth of the span in factors on either side.
    const double margin = std::pow(high / lowPositive, 0.05);
    return {lowPositive / margin, high * margin, true};
  }
  // Values from 10 to 20 give a scale of 9 to 21. When all are equal the margin is still at least
  // 1, so top stays above bottom and heightOf never divides by zero: 500 alone gives 494 to 506.
  const double margin = high > low ? (high - low) / 10 : std::abs(high) / 100 + 1;
  return {low - margin, high + margin, false};
}

std::string TraceChart(const std::vector<TracePoint>& points, std::optional<double> exact, int columns, int rows) {
  std::vector<std::pair<double, double>> shown;  // log2 trials, estimate
  for (const TracePoint& point : points) {
    if (point.estimate) shown.emplace_back(std::log2(static_cast<double>(point.trials)), *point.estimate);
  }
  if (shown.size() < 2) return "";
  const double left = shown.front().first;
  // At least one doubling wide, so that dotX has a divisor above 0 even if the points share one
  // trial count.
  const double right = std::max(shown.back().first, left + 1);
  const ChartScale scale = TraceChartScale(points, exact);
  // Returns where a value lies between the chart's bottom (0) and top (1), on its scale.
  const auto heightOf = [&](double y) {
    if (!scale.logarithmic) return (y - scale.bottom) / (scale.top - scale.bottom);
    // Zero has no logarithm, so it is drawn on the bottom edge.
    return y > 0 ? std::log(y / scale.bottom) / std::log(scale.top / scale.bottom) : 0.0;
  };
  const double bottom = scale.bottom;
  const double top = scale.top;

  platform::BrailleCanvas canvas(columns, rows);
  // The last dot index rather than the number of dots: left maps to 0 and right to width, both on
  // the canvas.
  const int width = canvas.DotWidth() - 1;
  const int height = canvas.DotHeight() - 1;
  // Returns the dot column of log2 trials, and the dot row of a value (row 0 at the top).
  const auto dotX = [&](double x) { return static_cast<int>(std::lround((x - left) / (right - left) * width)); };
  const auto dotY = [&](double y) {
    const double share = std::clamp(heightOf(y), 0.0, 1.0);
    return height - static_cast<int>(std::lround(share * height));
  };
  if (exact) {
    const int y = dotY(*exact);
    // Every second dot only, which sets this line apart from the solid estimate.
    for (int x = 0; x <= width; x += 2) canvas.SetDot(x, y);
  }
  for (std::size_t i = 1; i < shown.size(); ++i) {
    canvas.DrawLine(dotX(shown[i - 1].first), dotY(shown[i - 1].second), dotX(shown[i].first),
                    dotY(shown[i].second));
  }

  const std::string topLabel = Short(top);
  const std::string bottomLabel = Short(bottom);
  // The longer label plus the space before the rule. Labels are padded on the left to labelWidth -
  // 1, so the subtraction in the loop cannot wrap.
  const std::size_t labelWidth = std::max(topLabel.size(), bottomLabel.size()) + 1;
  std::string text = std::string("running estimate") + (scale.logarithmic ? " (log scale)" : "") +
                     (exact ? ", dotted: exact count" : "") + "\n";
  for (int row = 0; row < rows; ++row) {
    std::string label = row == 0 ? topLabel : row == rows - 1 ? bottomLabel : "";
    label.insert(0, labelWidth - 1 - label.size(), ' ');
    text += label + " \u2502" + canvas.RowText(row) + "\n";
  }
  const std::string leftTrials = "2^" + Short(left);
  const std::string rightTrials = "2^" + Short(right) + " trials";
  std::string axis(labelWidth + 1, ' ');
  axis += leftTrials;
  // The column just past the canvas, where the right label should end. With labelWidth 5 and 40
  // columns it is 46: after 6 blanks and "2^10", 25 blanks put the 11 characters of "2^20 trials"
  // flush right. On a chart too narrow for that, one space parts the labels and the text runs past
  // the edge.
  const std::size_t end = labelWidth + 1 + static_cast<std::size_t>(columns);
  if (axis.size() + 1 + rightTrials.size() < end) axis.append(end - axis.size() - rightTrials.size(), ' ');
  else axis += ' ';
  text += axis + rightTrials + "\n";
  return text;
}

}  // namespace estimate
