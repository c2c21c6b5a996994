#pragma once
// The plot of a run's convergence, for a report: the running estimate at
// each power of two of the trials (and at the end) on a logarithmic trial
// axis, its 95% interval as a grey band, and the exact count as a dashed
// line where it is known; black, grey and white only, so that it reads in
// print as on the screen.

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ImageFile.h"

namespace pictures {

inline constexpr int PLOT_WIDTH = 800;
inline constexpr int PLOT_HEIGHT = 500;

struct PlotPoint {
  std::uint64_t trials;
  double estimate;
  std::optional<double> low, high;  // the 95% interval, where the run gives one
};

struct ConvergencePlot {
  std::string title;
  std::vector<PlotPoint> points;  // in the order of the trials
  std::optional<double> exact;
};

// Draws the plot on a context of PLOT_WIDTH by PLOT_HEIGHT pixels.
void DrawConvergencePlot(cairo_t* context, const ConvergencePlot& plot);

// Writes the plot to the file in the given form; throws FileWriteError when that fails.
void WriteConvergencePlot(const std::string& file, ImageFormat format, const ConvergencePlot& plot);

}  // namespace pictures
