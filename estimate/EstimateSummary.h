#pragma once
// The summary of a run, worked out from its exact sums, and its two forms:
// text for people and one JSON object for scripts. A run and the merge of
// its shards have the same sums and so the same summary, apart from the time.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "ExactCounts.h"
#include "RunParameters.h"
#include "RunSums.h"
#include "WeightDiagnostics.h"

namespace estimate {

struct Summary {
  RunParameters parameters;
  std::uint64_t trials = 0;  // run
  bool stoppedEarly = false;
  std::uint64_t beyondRange = 0;  // trials whose X overflowed the double range
  // Absent where the sums do not give them (no trials, a single trial, no walk that
  // reached the target, or X beyond the double range).
  std::optional<double> estimate;
  std::optional<double> standardError;
  std::optional<double> relativeStandardError;
  // The 95% interval on the log scale: estimate times exp(-+1.96 relative standard error).
  std::optional<double> ci95Low;
  std::optional<double> ci95High;
  std::optional<double> effectiveSampleSize;
  WeightDiagnostics diagnostics;  // max X share, tail index and the verdict
  double maxX = 0;
  std::optional<double> meanLength;     // X-weighted: the mean over the paths
  std::optional<double> meanFreeSpace;  // X-weighted, in nodes
  std::optional<double> deadEndShare;   // deadwalk: of all trials, 0 to 1
  double seconds = 0;
  std::optional<double> trialsPerSecond;
  std::optional<ExactCount> exact;
  std::optional<double> ratio;
  std::optional<double> z;
  // The merge of shards: how many were merged of the run's, and the longest one's time; seconds
  // is then the shards' times added up, and trialsPerSecond the rate of one shard on average.
  std::uint64_t shardsMerged = 0;  // 0: one run, not a merge
  std::uint64_t shardCount = 0;
  double longestShardSeconds = 0;
  // Returns whether the summary is of a merge that lacks some of the run's shards.
  bool Partial() const { return shardsMerged < shardCount; }
};

// Returns the summary of the sums of a run with the given parameters.
Summary Summarize(const RunParameters& parameters, const RunSums& sums, bool stoppedEarly, double seconds,
                  const std::optional<ExactCount>& exact);

// Returns the estimate and its standard error of the sums (each absent where the sums do not give it).
std::pair<std::optional<double>, std::optional<double>> EstimateOf(const RunSums& sums);

// Returns the 95% interval of a positive estimate with the given relative standard error, formed
// on the log scale so that it never reaches 0 or below; absent for an estimate of 0.
std::optional<std::pair<double, double>> LogScaleInterval(double estimate, double relativeStandardError);

// Returns what to do about an unreliable estimate of the method, as the end of its doubt line.
std::string Remedy(EstimateMethod method);

// Returns the line of the text summary that says why the estimate is unreliable and what to do (the
// remedy), or "" for a reliable one.
std::string DoubtLine(const WeightDiagnostics& diagnostics, const std::string& remedy);

// Returns the summary as lines of text, numbers to about 6 significant digits.
std::string SummaryText(const Summary& summary);

// Returns the summary as one JSON object; doubles keep every bit, absent values are null.
nlohmann::ordered_json SummaryJson(const Summary& summary);

}  // namespace estimate
