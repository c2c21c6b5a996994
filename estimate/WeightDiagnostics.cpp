#include "WeightDiagnostics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace estimate {

namespace {

// The prior of the grid of Zhang and Stephens, and the size of that grid beyond sqrt(n).
constexpr double GRID_PRIOR = 3;
constexpr int GRID_BASE_POINTS = 30;
// The weakly informative prior on k: as if PRIOR_WEIGHT observations had k = PRIOR_K.
constexpr double PRIOR_WEIGHT = 10;
constexpr double PRIOR_K = 0.5;

// Returns the mean of log(1 - theta x) over the excesses (for theta < 1 / the largest).
double MeanLogOneMinus(double theta, const std::vector<double>& x) {
  double sum = 0;
  for (const double value : x) sum += std::log1p(-theta * value);
  return sum / static_cast<double>(x.size());
}

}  // namespace

std::uint64_t TailSize(std::uint64_t trials) {
  const std::uint64_t fifth = trials / 5 + (trials % 5 != 0 ? 1 : 0);
  const auto rootBound = static_cast<std::uint64_t>(std::ceil(3 * std::sqrt(static_cast<double>(trials))));
  return std::min({fifth, rootBound, MAX_TAIL_WEIGHTS});
}

std::optional<double> GeneralizedParetoK(const std::vector<double>& ascendingExcesses) {
  const std::size_t n = ascendingExcesses.size();
  if (n < MIN_TAIL_WEIGHTS) return std::nullopt;
  const double largest = ascendingExcesses.back();
  const double quartile = ascendingExcesses[static_cast<std::size_t>(std::floor(static_cast<double>(n) / 4 + 0.5)) - 1];
  if (!(quartile > 0)) return std::nullopt;
  // In units of the largest excess, so that every product below is near 1.
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = ascendingExcesses[i] / largest;
  const double xstar = quartile / largest;

  // The profile log-likelihood of theta = -k / sigma on the grid, then its posterior mean.
  const int points = GRID_BASE_POINTS + static_cast<int>(std::floor(std::sqrt(static_cast<double>(n))));
  std::vector<double> theta(static_cast<std::size_t>(points));
  std::vector<double> logLikelihood(static_cast<std::size_t>(points));
  double highest = -std::numeric_limits<double>::infinity();
  for (int j = 0; j < points; ++j) {
    const double t = 1 + (1 - std::sqrt(points / (j + 0.5))) / GRID_PRIOR / xstar;
    const double k = MeanLogOneMinus(t, x);
    const double l = static_cast<double>(n) * (std::log(-t / k) - k - 1);
    theta[static_cast<std::size_t>(j)] = t;
    logLikelihood[static_cast<std::size_t>(j)] = std::isnan(l) ? -std::numeric_limits<double>::infinity() : l;
    highest = std::max(highest, logLikelihood[static_cast<std::size_t>(j)]);
  }
  if (!std::isfinite(highest)) return std::nullopt;
  double weightSum = 0;
  double thetaSum = 0;
  for (int j = 0; j < points; ++j) {
    const double w = std::exp(logLikelihood[static_cast<std::size_t>(j)] - highest);
    weightSum += w;
    thetaSum += w * theta[static_cast<std::size_t>(j)];
  }
  const double thetaHat = thetaSum / weightSum;
  const double k = MeanLogOneMinus(thetaHat, x);
  if (!std::isfinite(k)) return std::nullopt;
  const double nd = static_cast<double>(n);
  return (k * nd + PRIOR_K * PRIOR_WEIGHT) / (nd + PRIOR_WEIGHT);
}

WeightDiagnostics Diagnose(std::uint64_t trials, long double sumX, const std::vector<double>& largestDescending) {
  WeightDiagnostics d;
  if (trials == 0 || !std::isfinite(sumX)) return d;
  const double maxX = largestDescending.empty() ? 0 : largestDescending.front();
  if (!(sumX > 0)) {
    d.doubt = Doubt::NO_WEIGHT;
    return d;
  }
  d.maxXShare = static_cast<double>(maxX / sumX);
  const std::uint64_t tail = TailSize(trials);
  if (tail < MIN_TAIL_WEIGHTS) {
    d.doubt = Doubt::FEW_TRIALS;
    return d;
  }
  // The weight at rank tail + 1 is the threshold; trials beyond the given weights weigh 0.
  const auto weightAt = [&](std::uint64_t rank) { return rank < largestDescending.size() ? largestDescending[rank] : 0.0; };
  // Weights equal to the threshold (walks of few distinct X, or dead ends below fewer positive X than
  // the tail) exceed it by nothing and are left out of the fit. With fewer than MIN_TAIL_WEIGHTS
  // above it the tail is flat: a handful of values, no heavy tail to fit, and a single
  // dominating weight is caught by its share.
  const double threshold = weightAt(tail);
  std::vector<double> excesses;
  for (std::uint64_t i = tail; i-- > 0;) {
    if (weightAt(i) > threshold) excesses.push_back(weightAt(i) - threshold);
  }
  const bool flat = excesses.size() < MIN_TAIL_WEIGHTS;
  if (!flat) d.paretoK = GeneralizedParetoK(excesses);

  if (d.maxXShare && *d.maxXShare > MAX_X_SHARE_LIMIT) {
    d.doubt = Doubt::ONE_WEIGHT_RULES;
  } else if (d.paretoK && *d.paretoK > PARETO_K_LIMIT) {
    d.doubt = Doubt::HEAVY_TAIL;
  } else if (!flat && !d.paretoK) {
    d.doubt = Doubt::NO_TAIL_FIT;
  } else {
    d.doubt = Doubt::NONE;
  }
  return d;
}

}  // namespace estimate
