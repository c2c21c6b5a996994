#pragma once
// The plot of a run's trace (estimate --plot FILE): the running estimate and
// its 95% interval at each trace point, the interval as the summary works it
// out, and the exact count where known.

#include <optional>
#include <string>
#include <vector>

#include "ConvergencePlot.h"
#include "RunParameters.h"
#include "RunSums.h"

namespace estimate {

// Returns the plot of the sums taken during a run with the given parameters:
// a point for each that gives an estimate, titled with the run's parameters.
pictures::ConvergencePlot TracePlot(const RunParameters& parameters, const std::vector<RunSums>& trace,
                                    std::optional<double> exact);

// Returns "" when the file name ends in .svg or .png, else the problem in words.
std::string PlotFileProblem(const std::string& file);

// Writes the plot to the file, in the form its extension names. Returns 0, or
// the write error's exit status after "write error: <file>: <reason>" on
// standard error.
int WriteTracePlot(const std::string& file, const pictures::ConvergencePlot& plot);

}  // namespace estimate
