#pragma once
// Whether a mean of importance weights can be trusted, from the weights
// alone: the largest weight's share of their sum, and the tail index k of a
// generalized Pareto distribution fitted to the largest weights as
// Pareto-smoothed importance sampling fits it (the estimator of Zhang and
// Stephens, 2009, with its weakly informative prior). Nothing here knows what
// made the weights: any sampler that hands over its trial count, its sum and
// its largest weights gets the same figures and verdict.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace estimate {

// Above this share of the sum in one weight the estimate hangs on a single trial.
inline constexpr double MAX_X_SHARE_LIMIT = 0.01;
// Above this tail index the variance of the mean cannot be estimated from the sample.
inline constexpr double PARETO_K_LIMIT = 0.7;
// The fewest weights a tail fit is made from.
inline constexpr std::size_t MIN_TAIL_WEIGHTS = 5;
// The most: reached at 11.1 million trials. The fit of so many has a standard error of about 0.02
// in k, and they keep a shard file to a quarter of a megabyte.
inline constexpr std::uint64_t MAX_TAIL_WEIGHTS = 10000;

// Returns how many of the largest weights of n trials the tail fit uses:
// ceil(min(n / 5, 3 sqrt(n), MAX_TAIL_WEIGHTS)).
std::uint64_t TailSize(std::uint64_t trials);

// Returns how many of the largest weights a run of n trials keeps: its tail and the weight below it,
// which is the threshold the tail is measured from. It grows with n, so a run that stops early
// keeps enough for its own tail.
inline std::uint64_t KeptWeights(std::uint64_t trials) { return TailSize(trials) + 1; }

// Returns the shape k of the generalized Pareto distribution fitted to the excesses (ascending,
// at least 0) by the estimator of Zhang and Stephens, shrunk towards 0.5 by the weakly informative
// prior of Pareto smoothing (the weight of 10 observations). Absent for fewer than
// MIN_TAIL_WEIGHTS excesses, or when the lower quarter of them is 0 (no scale to fit).
std::optional<double> GeneralizedParetoK(const std::vector<double>& ascendingExcesses);

// Why the mean of the weights cannot be trusted, or that it can.
enum class Doubt {
  NONE,
  NO_ESTIMATE,        // no finite mean (no trials, or a weight beyond the double range)
  NO_WEIGHT,          // every weight is 0
  FEW_TRIALS,         // too few trials for a tail of MIN_TAIL_WEIGHTS
  ONE_WEIGHT_RULES,   // the largest weight carries more than MAX_X_SHARE_LIMIT of the sum
  HEAVY_TAIL,         // the tail index lies above PARETO_K_LIMIT
  NO_TAIL_FIT,        // the fit of the tail failed (no scale to fit)
};

struct WeightDiagnostics {
  std::optional<double> maxXShare;  // the largest weight over the sum of all
  std::optional<double> paretoK;    // absent when the fit failed or fewer than MIN_TAIL_WEIGHTS exceed the threshold
  Doubt doubt = Doubt::NO_ESTIMATE;
  // Returns true when nothing speaks against the estimate.
  bool Reliable() const { return doubt == Doubt::NONE; }
};

// Returns the diagnostics of n trials whose weights add up to sumX (finite), given their largest
// positive weights in descending order (at least KeptWeights(n) of them where there are that
// many; the trials not among them count as weight 0 where fewer are given).
WeightDiagnostics Diagnose(std::uint64_t trials, long double sumX, const std::vector<double>& largestDescending);

}  // namespace estimate
