/*
 * Turns the sums of a run into a statistical summary and renders it as text or as one JSON object.
 * Summarize fills a Summary: EstimateOf gives the mean of X and its standard error,
 * LogScaleInterval builds the interval from them, and Diagnose judges the largest X. A quantity
 * the sums cannot support stays an empty optional, which SummaryText prints as "n/a" and
 * SummaryJson writes as null. Both writers only format what Summarize worked out, apart from
 * scaling shares to percentages, and read shardsMerged, set by the merge after Summarize returns,
 * to choose the wording of times.
 */
#include "EstimateSummary.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace estimate {

// The sums of squares reach 2^2100 and more on large grids; the summary works them out in long
// double, which must reach far beyond the double range.
static_assert(LDBL_MAX_EXP > 2 * DBL_MAX_EXP + 64, "long double must hold the squares of doubles");

namespace {

constexpr double Z_95 = 1.959963984540054;  // the two-sided 95% point of the normal distribution

// Returns a long double as a double when it is finite there, else absent.
std::optional<double> Finite(long double value) {
  // Under IEEE arithmetic a value past the double range narrows to infinity and a NaN stays NaN,
  // so the one isfinite test catches both.
  const double narrowed = static_cast<double>(value);
  if (!std::isfinite(narrowed)) return std::nullopt;
  return narrowed;
}

// Returns the number with 6 significant digits.
std::string Number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// Returns the shortest decimal text that reads back as the value: the bias is
// shown so that it can be typed again for the same run.
std::string Exact(double value) {
  char text[40];
  // Tries ever more digits until the text reads back equal: 0.1 stops at the first pass, and 17
  // digits are enough for every finite double.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

// Returns the number with 6 significant digits, or "n/a".
std::string Number(const std::optional<double>& value) { return value ? Number(*value) : "n/a"; }

// Returns one line of the text summary: the label in a column of its own, then the value.
std::string Line(const std::string& label, const std::string& value) {
  std::string line = "  " + label;
  // The column is 24 wide with the indent counted: "trials" takes 8 and gets 16 spaces. A label of
  // 22 characters or more would touch its value.
  if (line.size() < 24) line.append(24 - line.size(), ' ');
  return line + value + "\n";
}

// Returns the JSON value of an optional number: the number or null.
nlohmann::ordered_json JsonNumber(const std::optional<double>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

// Returns the lines of the summary that only a walk has: its mean length, free space and dead ends.
std::string WalkLines(const Summary& s) {
  const RunParameters& p = s.parameters;
  std::string text =
      Line("mean length", s.meanLength ? Number(s.meanLength) + " steps (over paths, X-weighted)" : "n/a");
  if (s.meanFreeSpace) {
    // Free space is a mean number of nodes, so 60.5 nodes on an 11x11 grid (121 nodes) is shown as
    // 50%.
    const double share = 100 * *s.meanFreeSpace / (p.rows * p.cols);
    text += Line("mean free space", Number(s.meanFreeSpace) + " nodes (" + Number(share) + "% of the grid)");
  } else {
    text += Line("mean free space", "n/a");
  }
  if (p.deadEnds) text += Line("dead ends", s.deadEndShare ? Number(100 * *s.deadEndShare) + "% of trials" : "n/a");
  return text;
}

}  // namespace

std::pair<std::optional<double>, std::optional<double>> EstimateOf(const RunSums& sums) {
  // One trial out of range is enough to withhold both numbers; zero trials would divide by zero
  // below.
  if (sums.trials == 0 || sums.beyondRange != 0) return {std::nullopt, std::nullopt};
  const long double n = static_cast<long double>(sums.trials);
  const long double sumX = sums.sumX.ToLongDouble();
  const std::optional<double> estimate = Finite(sumX / n);
  // The variance divides by n - 1, so a single trial has an estimate but no standard error.
  if (sums.trials < 2 || !estimate) return {estimate, std::nullopt};
  // Sample variance from the two sums alone, with no second pass over the trials. For X of 2, 4
  // and 6 the sums are 12 and 56, so it is (56 - 48) / 2 = 4, and the standard error is sqrt(4 /
  // 3), about 1.155.
  long double variance = (sums.sumX2.ToLongDouble() - sumX * sumX / n) / (n - 1);
  // A negative value would make the square root NaN, which Finite would turn into a missing
  // standard error.
  if (variance < 0) variance = 0;  // rounding of a near-constant X
  return {estimate, Finite(std::sqrt(variance / n))};
}

std::optional<std::pair<double, double>> LogScaleInterval(double estimate, double relativeStandardError) {
  // Written as a negated comparison so that a NaN estimate is turned away along with zero and
  // negatives.
  if (!(estimate > 0)) return std::nullopt;
  const double spread = std::exp(Z_95 * relativeStandardError);
  // The upper end may leave the double range when the error is wild: that end is then not known.
  const double high = estimate * spread;
  // Both ends are given up together, so callers see either a whole interval or none. For an
  // estimate of 100 with relative error 0.1 the spread is about 1.2165, giving about 82.2 to
  // 121.65.
  if (!std::isfinite(high)) return std::nullopt;
  return std::pair{estimate / spread, high};
}

// The advice differs because the command line accepts --keep only with the frontier method and
// --bias only with the walk.
std::string Remedy(EstimateMethod method) {
  return method == EstimateMethod::Frontier ? "run more trials or keep more states (--keep)"
                                            : "run more trials, try another --bias, or --method frontier";
}

std::string DoubtLine(const WeightDiagnostics& d, const std::string& remedy) {
  switch (d.doubt) {
    case Doubt::NONE:
      return "";
    case Doubt::NO_ESTIMATE:
      return "UNRELIABLE: there is no estimate to judge";
    case Doubt::NO_WEIGHT:
      return "UNRELIABLE: every trial has X = 0; " + remedy;
    case Doubt::FEW_TRIALS:
      return "UNRELIABLE: too few trials to judge the error; run at least 21";
    case Doubt::ONE_WEIGHT_RULES:
      // Reads maxXShare without a test, so whoever sets this doubt must have set the share too;
      // the same holds for paretoK under HEAVY_TAIL.
      return "UNRELIABLE: one trial carries " + Number(100 * *d.maxXShare) + "% of the sum of X (more than " +
             Number(100 * MAX_X_SHARE_LIMIT) + "%), so the error bar is too small; " + remedy;
    case Doubt::HEAVY_TAIL:
      return "UNRELIABLE: the largest X have a tail index k of " + Number(*d.paretoK) + " (above " +
             Number(PARETO_K_LIMIT) + "): the variance cannot be estimated, so the error bar is too small; " + remedy;
    case Doubt::NO_TAIL_FIT:
      return "UNRELIABLE: too few distinct large X to judge the tail; " + remedy;
  }
  return "";
}

Summary Summarize(const RunParameters& parameters, const RunSums& sums, bool stoppedEarly, double seconds,
                  const std::optional<ExactCount>& exact) {
  Summary summary;
  summary.parameters = parameters;
  summary.trials = sums.trials;
  summary.stoppedEarly = stoppedEarly;
  summary.beyondRange = sums.beyondRange;
  summary.maxX = sums.maxX;
  summary.seconds = seconds;
  summary.exact = exact;
  // A run too short for the clock to measure gets no rate rather than a division by zero.
  if (seconds > 0 && sums.trials != 0) summary.trialsPerSecond = static_cast<double>(sums.trials) / seconds;
  if (parameters.deadEnds && parameters.method == EstimateMethod::Walk && sums.trials != 0) {
    summary.deadEndShare = static_cast<double>(sums.deadEnds) / static_cast<double>(sums.trials);
  }
  const auto [estimate, standardError] = EstimateOf(sums);
  summary.estimate = estimate;
  summary.standardError = standardError;
  // An estimate of 0 has no relative error, as the division would be by zero, and so no interval
  // either.
  if (estimate && standardError && *estimate > 0) {
    summary.relativeStandardError = *standardError / *estimate;
    if (const auto interval = LogScaleInterval(*estimate, *summary.relativeStandardError)) {
      summary.ci95Low = interval->first;
      summary.ci95High = interval->second;
    }
  }
  // Without an estimate the diagnostics keep their default state, and no tail is fitted.
  if (estimate) summary.diagnostics = Diagnose(sums.trials, sums.sumX.ToLongDouble(), sums.largestX.Descending());
  // A zero sum would be the divisor in the means below, so a run in which no trial carried weight
  // leaves these fields absent.
  if (sums.beyondRange == 0 && !sums.sumX.IsZero()) {
    const long double sumX = sums.sumX.ToLongDouble();
    // The square of the sum over the sum of squares: equal X give the full number of trials, while
    // X of 2, 4 and 6 give 144 / 56, about 2.57 of 3.
    summary.effectiveSampleSize = Finite(sumX * sumX / sums.sumX2.ToLongDouble());
    if (parameters.method == EstimateMethod::Walk) {
      // Each trial's length counts in proportion to its X: lengths 10 and 20 with X of 1 and 3
      // average (10 + 60) / 4 = 17.5, not 15.
      summary.meanLength = Finite(sums.sumXLength.ToLongDouble() / sumX);
      summary.meanFreeSpace = Finite(sums.sumXFree.ToLongDouble() / sumX);
    }
  }
  if (exact && estimate) {
    summary.ratio = *estimate / exact->value;
    // z is the distance from the exact count in standard errors: 105 against 100 with an error of
    // 2.5 gives 2. When all X are equal the error is 0 and z stays absent.
    if (standardError && *standardError > 0) summary.z = (*estimate - exact->value) / *standardError;
  }
  return summary;
}

std::string SummaryText(const Summary& s) {
  const RunParameters& p = s.parameters;
  const bool frontier = p.method == EstimateMethod::Frontier;
  const std::string method =
      frontier ? "frontier method keeping " + std::to_string(p.keep) + " states" : "bias " + Exact(p.bias);
  std::string text = p.program + " estimate: " + p.Grid() + " grid, " + method + ", seed " + std::to_string(p.seed) + "\n";
  if (p.deadEnds) {
    text += "  (the paths deadwalk's walk can reach: it always steps from the node above\n"
            "  the target onto it)\n";
  }
  // A plain run has both shard counts at 0, so Partial is false and this line appears only for an
  // incomplete merge.
  if (s.Partial()) {
    text += "  PARTIAL: " + std::to_string(s.shardsMerged) + " of " + std::to_string(s.shardCount) +
            " shards merged, " + std::to_string(s.trials) + " of " + std::to_string(p.trials) + " trials\n";
  }
  if (s.stoppedEarly) {
    text += "  STOPPED EARLY: " + std::to_string(s.trials) + " of " + std::to_string(p.trials) +
            " trials run (whole blocks only)\n";
  }
  text += Line("trials", std::to_string(s.trials));
  if (s.beyondRange != 0) {
    text += "  " + std::to_string(s.beyondRange) +
            " trials had an X beyond the double range: the estimate and its error are not available\n";
  }
  text += Line("estimate", Number(s.estimate));
  text += Line("standard error", Number(s.standardError));
  text += Line("relative std. error",
               s.relativeStandardError ? Number(100 * *s.relativeStandardError) + "%" : "n/a");
  // The two ends are set together in Summarize, so testing the lower one is enough.
  text += Line("95% interval", s.ci95Low ? Number(s.ci95Low) + " to " + Number(s.ci95High) : "n/a");
  text += Line("effective sample", Number(s.effectiveSampleSize));
  text += Line("max X", Number(s.maxX));
  const WeightDiagnostics& d = s.diagnostics;
  text += Line("max X share", d.maxXShare ? Number(100 * *d.maxXShare) + "% of the sum of X" : "n/a");
  text += Line("tail index k", Number(d.paretoK));
  text += Line("reliable", d.Reliable() ? "yes" : "no");
  if (!d.Reliable()) text += "  " + DoubtLine(d, Remedy(p.method)) + "\n";
  // A run of the frontier method has no walk: no length, free space or dead end.
  if (!frontier) text += WalkLines(s);
  if (s.exact) {
    text += Line("exact count", s.exact->decimal);
    text += Line("estimate / exact", Number(s.ratio));
    text += Line("z", Number(s.z));
  }
  const std::string rate = s.trialsPerSecond ? Number(s.trialsPerSecond) : "n/a";
  // In a merge, seconds is the sum over the shards, so the rate is that of one shard: four shards
  // of 10 s with 1e6 trials each give 4e6 / 40 = 1e5 trials/s, though side by side they would
  // finish sooner.
  if (s.shardsMerged != 0) {
    text += Line("shard time", Number(s.seconds) + " s in " + std::to_string(s.shardsMerged) +
                                   " shards added up, the longest " + Number(s.longestShardSeconds) + " s");
    text += Line("shard rate", rate + " trials/s per shard");
  } else {
    text += Line("time", Number(s.seconds) + " s, " + rate + " trials/s");
  }
  return text;
}

nlohmann::ordered_json SummaryJson(const Summary& s) {
  const RunParameters& p = s.parameters;
  nlohmann::ordered_json json;
  json["program"] = p.program;
  json["grid"] = p.Grid();
  json["method"] = MethodName(p.method);
  // The keys keep and bias are both written for either method, with null for the one that does not
  // apply, so a script finds the same keys.
  json["keep"] = p.method == EstimateMethod::Frontier ? nlohmann::ordered_json(p.keep) : nlohmann::ordered_json(nullptr);
  json["bias"] = p.method == EstimateMethod::Frontier ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(p.bias);
  json["seed"] = p.seed;
  json["trials"] = s.trials;
  json["estimate"] = JsonNumber(s.estimate);
  json["standard_error"] = JsonNumber(s.standardError);
  json["relative_standard_error"] = JsonNumber(s.relativeStandardError);
  // Stays an array of two even without an interval, so readers can index it before checking for
  // null.
  json["ci95"] = s.ci95Low ? nlohmann::ordered_json::array({*s.ci95Low, *s.ci95High})
                           : nlohmann::ordered_json::array({nullptr, nullptr});
  json["effective_sample_size"] = JsonNumber(s.effectiveSampleSize);
  json["max_x"] = s.maxX;
  json["max_x_share"] = JsonNumber(s.diagnostics.maxXShare);
  json["pareto_k"] = JsonNumber(s.diagnostics.paretoK);
  json["reliable"] = s.diagnostics.Reliable();
  json["mean_length"] = JsonNumber(s.meanLength);
  json["mean_free_space"] = JsonNumber(s.meanFreeSpace);
  if (p.deadEnds) json["dead_end_share"] = JsonNumber(s.deadEndShare);
  // A merge uses different key names for its times, so that added-up shard seconds cannot be
  // mistaken for the elapsed time of one run.
  if (s.shardsMerged != 0) {
    json["shard_seconds"] = s.seconds;
    json["longest_shard_seconds"] = s.longestShardSeconds;
    json["trials_per_shard_second"] = JsonNumber(s.trialsPerSecond);
  } else {
    json["seconds"] = s.seconds;
    json["trials_per_second"] = JsonNumber(s.trialsPerSecond);
  }
  json["stopped_early"] = s.stoppedEarly;
  if (s.shardsMerged != 0) {
    json["shards_merged"] = s.shardsMerged;
    json["shard_count"] = s.shardCount;
    json["partial"] = s.Partial();
  }
  if (s.exact) {
    // Written from the decimal text rather than the double, since a count above 2^53 could lose
    // digits as a double.
    json["exact"] = s.exact->decimal;
    json["ratio"] = JsonNumber(s.ratio);
    json["z"] = JsonNumber(s.z);
  }
  return json;
}

}  // namespace estimate
