#include "ConvergencePlot.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace pictures {
namespace {

// The frame of the plot area within the image, in pixels.
constexpr double FRAME_LEFT = 90, FRAME_RIGHT = PLOT_WIDTH - 40, FRAME_TOP = 40, FRAME_BOTTOM = PLOT_HEIGHT - 60;
constexpr double BAND_GREY = 0.82;
constexpr double FONT_SIZE = 13;
constexpr int Y_TICKS = 5;

// The plot's scales: log2 of the trials across, the estimate up.
struct PlotScale {
  double left, right, bottom, top;

  double X(double trials) const {
    return FRAME_LEFT + (std::log2(trials) - left) / (right - left) * (FRAME_RIGHT - FRAME_LEFT);
  }
  // Returns the y of a value; a value off the scale lies on the frame's edge.
  double Y(double value) const {
    const double y = FRAME_BOTTOM - (value - bottom) / (top - bottom) * (FRAME_BOTTOM - FRAME_TOP);
    return std::clamp(y, FRAME_TOP, FRAME_BOTTOM);
  }
  bool OnScale(double value) const { return value >= bottom && value <= top; }
};

// Returns the scales: every power of two of the run across; up, the intervals
// and estimates of the later half of the run and the exact count, with a
// margin (the early points, which swing widely, may lie beyond: they are put
// on the frame's edge).
PlotScale ScaleOf(const ConvergencePlot& plot) {
  PlotScale scale{0, 1, 0, 1};
  if (plot.points.empty()) return scale;
  scale.left = std::floor(std::log2(static_cast<double>(plot.points.front().trials)));
  scale.right = std::max(std::ceil(std::log2(static_cast<double>(plot.points.back().trials))), scale.left + 1);
  const double middle = (scale.left + scale.right) / 2;
  double low = plot.points.back().estimate, high = low;
  for (const PlotPoint& point : plot.points) {
    if (std::log2(static_cast<double>(point.trials)) < middle && &point != &plot.points.back()) continue;
    low = std::min({low, point.estimate, point.low.value_or(point.estimate)});
    high = std::max({high, point.estimate, point.high.value_or(point.estimate)});
  }
  if (plot.exact) {
    low = std::min(low, *plot.exact);
    high = std::max(high, *plot.exact);
  }
  const double margin = high > low ? (high - low) * 0.1 : std::max(std::fabs(high) * 0.1, 1.0);
  scale.bottom = low - margin;
  scale.top = high + margin;
  return scale;
}

// Writes the text with its left end, centre or right end (align 0, 0.5, 1) at x and its baseline at y.
void Label(cairo_t* context, const std::string& text, double x, double y, double align) {
  cairo_text_extents_t extents;
  cairo_text_extents(context, text.c_str(), &extents);
  cairo_move_to(context, x - align * extents.x_advance, y);
  cairo_show_text(context, text.c_str());
}

// Returns the trial count 2^k as a label: in full up to 100000, else in three digits and a power of ten.
std::string TrialsLabel(int k) {
  char text[32];
  std::snprintf(text, sizeof text, k < 17 ? "%.0f" : "%.3g", std::ldexp(1.0, k));
  return text;
}

// Returns the value as a label of four significant digits.
std::string ValueLabel(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// Draws the frame, the ticks and their labels, and the axes' names.
void DrawAxes(cairo_t* context, const PlotScale& scale) {
  cairo_set_source_rgb(context, 0, 0, 0);
  cairo_set_line_width(context, 1);
  cairo_rectangle(context, FRAME_LEFT, FRAME_TOP, FRAME_RIGHT - FRAME_LEFT, FRAME_BOTTOM - FRAME_TOP);
  cairo_stroke(context);
  const int left = static_cast<int>(scale.left), right = static_cast<int>(scale.right);
  const int step = std::max(1, (right - left + 9) / 10);  // at most about ten labels
  for (int k = left; k <= right; ++k) {
    const double x = scale.X(std::ldexp(1.0, k));
    cairo_move_to(context, x, FRAME_BOTTOM);
    cairo_line_to(context, x, FRAME_BOTTOM + ((k - left) % step == 0 ? 6 : 3));
    cairo_stroke(context);
    if ((k - left) % step == 0) Label(context, TrialsLabel(k), x, FRAME_BOTTOM + 20, 0.5);
  }
  for (int i = 0; i <= Y_TICKS; ++i) {
    const double value = scale.bottom + (scale.top - scale.bottom) * i / Y_TICKS;
    const double y = scale.Y(value);
    cairo_move_to(context, FRAME_LEFT - 6, y);
    cairo_line_to(context, FRAME_LEFT, y);
    cairo_stroke(context);
    Label(context, ValueLabel(value), FRAME_LEFT - 9, y + FONT_SIZE / 3, 1);
  }
  Label(context, "trials (logarithmic scale)", (FRAME_LEFT + FRAME_RIGHT) / 2, PLOT_HEIGHT - 18, 0.5);
}

// Draws the 95% band between the intervals of the points that have one.
void DrawBand(cairo_t* context, const ConvergencePlot& plot, const PlotScale& scale) {
  std::vector<const PlotPoint*> banded;
  for (const PlotPoint& point : plot.points)
    if (point.low && point.high) banded.push_back(&point);
  if (banded.size() < 2) return;
  for (const PlotPoint* point : banded) cairo_line_to(context, scale.X(static_cast<double>(point->trials)), scale.Y(*point->high));
  for (auto at = banded.rbegin(); at != banded.rend(); ++at)
    cairo_line_to(context, scale.X(static_cast<double>((*at)->trials)), scale.Y(*(*at)->low));
  cairo_close_path(context);
  cairo_set_source_rgb(context, BAND_GREY, BAND_GREY, BAND_GREY);
  cairo_fill(context);
}

// Sets the dashes of the exact count's line.
void UseDashes(cairo_t* context) {
  const double dashes[] = {7, 4};
  cairo_set_dash(context, dashes, 2, 0);
}

// Draws the estimate as a line through a dot at each point; a point off the
// scale is a ring on the frame's edge.
void DrawEstimate(cairo_t* context, const ConvergencePlot& plot, const PlotScale& scale) {
  cairo_set_source_rgb(context, 0, 0, 0);
  cairo_set_line_width(context, 1.5);
  for (const PlotPoint& point : plot.points)
    cairo_line_to(context, scale.X(static_cast<double>(point.trials)), scale.Y(point.estimate));
  cairo_stroke(context);
  for (const PlotPoint& point : plot.points) {
    cairo_new_sub_path(context);
    cairo_arc(context, scale.X(static_cast<double>(point.trials)), scale.Y(point.estimate), 3, 0, 2 * std::numbers::pi);
    if (scale.OnScale(point.estimate))
      cairo_fill(context);
    else
      cairo_stroke(context);
  }
}

// Draws the legend's three entries in the frame's top-right corner (the exact count's only where known).
void DrawLegend(cairo_t* context, bool exact) {
  const double x = FRAME_RIGHT - 170, lineEnd = x + 30;
  double y = FRAME_TOP + 20;
  cairo_set_source_rgb(context, BAND_GREY, BAND_GREY, BAND_GREY);
  cairo_rectangle(context, x, y - 7, 30, 12);
  cairo_fill(context);
  cairo_set_source_rgb(context, 0, 0, 0);
  Label(context, "95% interval", lineEnd + 8, y + 4, 0);
  y += 20;
  cairo_move_to(context, x, y);
  cairo_line_to(context, lineEnd, y);
  cairo_stroke(context);
  cairo_arc(context, (x + lineEnd) / 2, y, 3, 0, 2 * std::numbers::pi);
  cairo_fill(context);
  Label(context, "estimate", lineEnd + 8, y + 4, 0);
  if (!exact) return;
  y += 20;
  UseDashes(context);
  cairo_move_to(context, x, y);
  cairo_line_to(context, lineEnd, y);
  cairo_stroke(context);
  cairo_set_dash(context, nullptr, 0, 0);
  Label(context, "exact count", lineEnd + 8, y + 4, 0);
}

}  // namespace

void DrawConvergencePlot(cairo_t* context, const ConvergencePlot& plot) {
  cairo_set_source_rgb(context, 1, 1, 1);
  cairo_paint(context);
  cairo_select_font_face(context, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(context, FONT_SIZE);
  const PlotScale scale = ScaleOf(plot);
  cairo_set_source_rgb(context, 0, 0, 0);
  Label(context, plot.title, (FRAME_LEFT + FRAME_RIGHT) / 2, FRAME_TOP - 15, 0.5);
  // What lies in the frame is cut at its edges.
  cairo_save(context);
  cairo_rectangle(context, FRAME_LEFT, FRAME_TOP, FRAME_RIGHT - FRAME_LEFT, FRAME_BOTTOM - FRAME_TOP);
  cairo_clip(context);
  DrawBand(context, plot, scale);
  if (plot.exact) {
    cairo_set_source_rgb(context, 0, 0, 0);
    cairo_set_line_width(context, 1.5);
    UseDashes(context);
    cairo_move_to(context, FRAME_LEFT, scale.Y(*plot.exact));
    cairo_line_to(context, FRAME_RIGHT, scale.Y(*plot.exact));
    cairo_stroke(context);
    cairo_set_dash(context, nullptr, 0, 0);
  }
  DrawEstimate(context, plot, scale);
  cairo_restore(context);
  DrawAxes(context, scale);
  DrawLegend(context, plot.exact.has_value());
}

void WriteConvergencePlot(const std::string& file, ImageFormat format, const ConvergencePlot& plot) {
  WriteImage(file, format, PLOT_WIDTH, PLOT_HEIGHT, [&plot](cairo_t* context) { DrawConvergencePlot(context, plot); });
  // The plot is the run's only text drawing: Cairo's and fontconfig's caches of
  // fonts are given back, so that a leak checker finds nothing left at the end.
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace pictures
