/*
 * Builds the convergence plot of a run from its trace and writes it as an image. A caller checks
 * the file name with PlotFileProblem first, since WriteTracePlot relies on a known extension.
 */
#include "TracePlot.h"

#include <cstdio>

#include "EstimateSummary.h"
#include "ImageFile.h"
#include "StandardOutput.h"
#include "TextOutput.h"

namespace estimate {

pictures::ConvergencePlot TracePlot(const RunParameters& parameters, const std::vector<RunSums>& trace,
                                    std::optional<double> exact) {
  pictures::ConvergencePlot plot;
  // The longer form takes at most 25 characters and an int's 11, so it fits.
  char how[48];
  if (parameters.method == EstimateMethod::Frontier)
    std::snprintf(how, sizeof how, "sampled frontier keeping %d", parameters.keep);
  else
    std::snprintf(how, sizeof how, "bias %g", parameters.bias);
  plot.title = parameters.program + " estimate: " + parameters.Grid() + " grid, " + how + ", seed " +
               std::to_string(parameters.seed);
  plot.exact = exact;
  for (const RunSums& sums : trace) {
    // The interval of each point is the one its summary gives.
    const Summary summary = Summarize(parameters, sums, false, 0, std::nullopt);
    // Sums that give no estimate yet leave no point, so the plot may have fewer points than the
    // trace.
    if (!summary.estimate) continue;
    plot.points.push_back({sums.trials, *summary.estimate, summary.ci95Low, summary.ci95High});
  }
  return plot;
}

std::string PlotFileProblem(const std::string& file) {
  if (pictures::ImageFormatOf(file)) return {};
  return "'" + file + "' does not end in .svg or .png";
}

int WriteTracePlot(const std::string& file, const pictures::ConvergencePlot& plot) {
  try {
    // The format is dereferenced unchecked: the name must have passed PlotFileProblem.
    pictures::WriteConvergencePlot(file, *pictures::ImageFormatOf(file), plot);
  } catch (const pictures::FileWriteError& error) {
    platform::WriteMessage(std::string("write error: ") + error.what());
    return platform::DescriptorOutput::WRITE_ERROR_EXIT;
  }
  return 0;
}

}  // namespace estimate
