/*
 * Builds the status text from one progress snapshot: bar, percentage, counts and rate, then either
 * the stopping notice or the time left and the running estimate. Nothing is kept between calls, so
 * the rate is an average over all the given seconds.
 */
#include "ProgressBar.h"

#include <algorithm>
#include <cstdio>

#include "EstimateSummary.h"
#include "LineFit.h"

namespace estimate {

namespace {

constexpr int BAR_WIDTH = 20;

// Returns a count in the short form 12.3k, 4.56M, 7.89G.
std::string Short(double value) {
  const char* suffixes[] = {"", "k", "M", "G", "T", "P", "E"};
  int k = 0;
  // 6 is the last suffix index, so larger values stay in E.
  while (value >= 1000 && k < 6) {
    value /= 1000;
    ++k;
  }
  char text[32];
  std::snprintf(text, sizeof text, k == 0 ? "%.0f%s" : "%.3g%s", value, suffixes[k]);
  return text;
}

}  // namespace

std::string ProgressBarText(const RunProgress& progress, std::uint64_t trials, double seconds, bool stopping) {
  const double done = static_cast<double>(progress.trialsDone);
  const double share = trials == 0 ? 1 : done / static_cast<double>(trials);
  // Truncates: a share of 0.99 gives 19.8 and shows 19 marks. The clamp keeps both append lengths
  // from going negative.
  const int filled = std::clamp(static_cast<int>(share * BAR_WIDTH), 0, BAR_WIDTH);
  std::string text = "[";
  text.append(static_cast<std::size_t>(filled), '#');
  text.append(static_cast<std::size_t>(BAR_WIDTH - filled), '.');
  text += "] ";
  char percent[16];
  std::snprintf(percent, sizeof percent, "%5.1f%%", 100 * share);
  const double rate = seconds > 0 ? done / seconds : 0;
  text += std::string(percent) + " " + Short(done) + "/" + Short(static_cast<double>(trials)) + " trials " +
          Short(rate) + "/s ";
  if (stopping) {
    text += " stopping after the blocks under way (Ctrl-C again: quit now)";
    return text;
  }
  // Without a rate there is nothing to divide by, so a huge duration stands in.
  text += platform::ClockDuration(rate > 0 ? (static_cast<double>(trials) - done) / rate : 1e18) + " left";
  const auto [estimate, standardError] = EstimateOf(progress.finished);
  if (estimate) {
    char figures[64];
    std::snprintf(figures, sizeof figures, "  estimate %.5g", *estimate);
    text += figures;
    // The error is shown relative to the estimate, which must therefore be above 0.
    if (standardError && *estimate > 0) {
      std::snprintf(figures, sizeof figures, " \xC2\xB1%.2g%%", 100 * *standardError / *estimate);
      text += figures;
    }
  }
  return text;
}

}  // namespace estimate
