/*
 * Checks the figures derived from a run's sums and the ways they are shown. Sums are filled trial
 * by trial through Add, Summarize turns them into estimate, error, interval and diagnostics, and
 * SummaryText and SummaryJson print the result. Small inputs let the expected values be worked out
 * by hand, and extreme ones show which figures are left empty. The trace tests take snapshots of
 * growing sums, turn them into points with TracePoints, and check the CSV, the chart and the
 * chart's scale.
 */
#include "EstimateSummary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "RunTrace.h"

namespace estimate {
namespace {

// The program name and the deadEnds flag go together, as only deadwalk's walk has dead ends. The 4
// trials are the planned number, which some tests undercut with fewer values to get a run cut
// short.
RunParameters Parameters(bool deadEnds) {
  RunParameters p;
  p.program = deadEnds ? "deadwalk" : "pathwalk";
  p.deadEnds = deadEnds;
  p.rows = 3;
  p.cols = 4;
  p.bias = 0.25;
  p.seed = 42;
  p.trials = 4;
  return p;
}

// Returns the sums of trials with the given X (0: a dead end), lengths 5, free 6.
RunSums SumsOf(std::initializer_list<double> xs) {
  // The sums are prepared for the number of values given, not for the trials in Parameters, so the
  // two may differ in a test.
  RunSums sums = RunSums::ForRun(xs.size());
  for (const double x : xs) sums.Add(x, 5, 6, x == 0);
  return sums;
}

// Returns the keys of a JSON object in order.
std::vector<std::string> Keys(const nlohmann::ordered_json& json) {
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  return keys;
}

TEST(SummaryTest, StatisticsOfKnownSums) {
  // X = 2, 4, 6, 0 (a dead end): mean 3, sample variance 20/3, standard error sqrt(20/3/4).
  const Summary s = Summarize(Parameters(true), SumsOf({2, 4, 6, 0}), false, 2.0, std::nullopt);
  EXPECT_DOUBLE_EQ(*s.estimate, 3);
  EXPECT_DOUBLE_EQ(*s.standardError, std::sqrt(20.0 / 3 / 4));
  EXPECT_DOUBLE_EQ(*s.relativeStandardError, std::sqrt(20.0 / 3 / 4) / 3);
  // On the log scale: 3 times exp(-+1.96 relative standard error).
  EXPECT_DOUBLE_EQ(*s.ci95Low, 3 * std::exp(-1.959963984540054 * std::sqrt(20.0 / 12) / 3));
  EXPECT_DOUBLE_EQ(*s.ci95High, 3 * std::exp(1.959963984540054 * std::sqrt(20.0 / 12) / 3));
  // The largest X over the sum: 6 / 12.
  EXPECT_DOUBLE_EQ(*s.diagnostics.maxXShare, 0.5);
  EXPECT_FALSE(s.diagnostics.Reliable());  // 4 trials cannot be judged
  // The square of the sum over the sum of squares: 12 * 12 = 144 over 4 + 16 + 36 = 56, about 2.6
  // of the 4 trials.
  EXPECT_DOUBLE_EQ(*s.effectiveSampleSize, 144.0 / 56);
  EXPECT_EQ(s.maxX, 6);
  EXPECT_DOUBLE_EQ(*s.meanLength, 5);
  EXPECT_DOUBLE_EQ(*s.meanFreeSpace, 6);
  EXPECT_DOUBLE_EQ(*s.deadEndShare, 0.25);
  EXPECT_DOUBLE_EQ(*s.trialsPerSecond, 2);

  const Summary known = Summarize(Parameters(true), SumsOf({2, 4, 6, 0}), false, 2.0, ExactCount{"4", 4.0});
  // The estimate over the exact count, 3 / 4; z is their difference in standard errors, (3 - 4) /
  // 1.29, or about -0.77.
  EXPECT_DOUBLE_EQ(*known.ratio, 0.75);
  EXPECT_DOUBLE_EQ(*known.z, -1 / std::sqrt(20.0 / 12));
}

TEST(SummaryTest, HugeWeightsKeepTheirErrorAndOverflowedOnesAreNotHidden) {
  // X near 1e250: X^2 is far beyond a double, the standard error is not.
  const Summary huge = Summarize(Parameters(false), SumsOf({1e250, 3e250}), false, 1, std::nullopt);
  EXPECT_DOUBLE_EQ(*huge.estimate, 2e250);
  // In units of 1e250 the values 1 and 3 have mean 2 and sample variance 2, so the standard error
  // is sqrt(2 / 2) = 1. Squaring the values as plain doubles would give infinity.
  EXPECT_NEAR(*huge.standardError / 1e250, 1, 1e-12);
  EXPECT_NEAR(*huge.effectiveSampleSize, 16.0 / 10, 1e-12);

  const Summary overflowed = Summarize(Parameters(false), SumsOf({1e250, INFINITY}), false, 1, std::nullopt);
  // An infinite X is counted apart, and the estimate is then withheld: a mean of the finite values
  // alone would look valid and be too low.
  EXPECT_EQ(overflowed.beyondRange, 1U);
  EXPECT_FALSE(overflowed.estimate);
  EXPECT_FALSE(overflowed.standardError);
  EXPECT_NE(SummaryText(overflowed).find("beyond the double range"), std::string::npos);
  EXPECT_TRUE(SummaryJson(overflowed)["estimate"].is_null());

  const Summary single = Summarize(Parameters(false), SumsOf({7}), false, 1, std::nullopt);
  EXPECT_EQ(*single.estimate, 7);
  // One trial gives a mean but no sample variance, which divides by n - 1 = 0.
  EXPECT_FALSE(single.standardError);
  const Summary allDead = Summarize(Parameters(true), SumsOf({0, 0}), false, 1, std::nullopt);
  EXPECT_EQ(*allDead.estimate, 0);
  // With every X at 0 the estimate is a true 0, but the mean length is weighted by X and the
  // relative error divides by the estimate, so both would be 0 / 0 and stay empty.
  EXPECT_FALSE(allDead.meanLength);
  EXPECT_FALSE(allDead.relativeStandardError);
}

TEST(SummaryTest, TheIntervalNeverReachesZero) {
  // The relative errors of a calm run, of a wild one and of 32x32 with few trials.
  for (const double relative : {0.0, 0.003, 0.2, 1.0, 3.0, 50.0}) {
    const auto interval = LogScaleInterval(1e220, relative);
    ASSERT_TRUE(interval) << relative;
    EXPECT_GT(interval->first, 0) << relative;
    EXPECT_LE(interval->first, 1e220) << relative;
    EXPECT_GE(interval->second, 1e220) << relative;
    // Symmetric on the log scale: the estimate is the geometric mean of the two ends.
    EXPECT_NEAR(std::log(interval->first) + std::log(interval->second), 2 * std::log(1e220), 1e-9) << relative;
  }
  // The factor would be exp(1.96 * 400) = exp(784), and a double ends near exp(709.8).
  EXPECT_FALSE(LogScaleInterval(1e300, 400));  // the upper end beyond the double range
  // An estimate of 0 has no logarithm, so there is no interval around it.
  EXPECT_FALSE(LogScaleInterval(0, 0.5));

  // One trial far above the rest: the symmetric interval would reach below 0.
  std::vector<double> xs(200, 1.0);
  xs[7] = 1e6;
  RunSums sums = RunSums::ForRun(xs.size());
  for (const double x : xs) sums.Add(x, 5, 6, false);
  const Summary s = Summarize(Parameters(false), sums, false, 1, std::nullopt);
  // The mean is about 5001 and the standard error about 5000, so estimate minus 1.96 errors would
  // be near -4800. This precondition makes sure the case is one where the log scale matters; there
  // the ends are about 705 and 35500.
  ASSERT_GT(*s.standardError * 1.959963984540054, *s.estimate);
  EXPECT_GT(*s.ci95Low, 0);
  EXPECT_GT(*s.ci95High, *s.estimate + *s.standardError);
}

TEST(SummaryTest, AnUnreliableRunSaysWhyAndWhatToDo) {
  std::vector<double> heavy(1000, 1.0);
  // The sum is 999 + 500 = 1499, so this one trial carries 500 / 1499 = 33.36 percent.
  heavy[3] = 500;
  RunSums heavySums = RunSums::ForRun(heavy.size());
  for (const double x : heavy) heavySums.Add(x, 5, 6, false);
  RunSums calmSums = RunSums::ForRun(1000);
  // 7919 and 1000 share no factor, so k * 7919 % 1000 takes each value from 0 to 999 once, in
  // scattered order. X is spread evenly from 1 to 1.999 and no trial carries much of the sum.
  for (int k = 0; k < 1000; ++k) calmSums.Add(1 + (k * 7919 % 1000) / 1000.0, 5, 6, false);

  const Summary unreliable = Summarize(Parameters(false), heavySums, false, 1, std::nullopt);
  const std::string text = SummaryText(unreliable);
  // The search text spans two lines, so the reason must follow directly below the verdict.
  EXPECT_NE(text.find("\n  reliable              no\n  UNRELIABLE: one trial carries 33.3"), std::string::npos) << text;
  EXPECT_NE(text.find("run more trials, try another --bias, or --method frontier\n"), std::string::npos) << text;
  const nlohmann::ordered_json json = SummaryJson(unreliable);
  EXPECT_EQ(json["reliable"], false);
  EXPECT_DOUBLE_EQ(json["max_x_share"].get<double>(), 500.0 / 1499);

  const Summary reliable = Summarize(Parameters(false), calmSums, false, 1, std::nullopt);
  const std::string calmText = SummaryText(reliable);
  EXPECT_NE(calmText.find("\n  reliable              yes\n"), std::string::npos) << calmText;
  EXPECT_EQ(calmText.find("UNRELIABLE"), std::string::npos) << calmText;
  EXPECT_EQ(SummaryJson(reliable)["reliable"], true);
  EXPECT_TRUE(SummaryJson(reliable)["pareto_k"].is_number());

  // Every doubt has its line, and only a reliable run has none.
  for (const Doubt doubt : {Doubt::NO_ESTIMATE, Doubt::NO_WEIGHT, Doubt::FEW_TRIALS, Doubt::ONE_WEIGHT_RULES,
                            Doubt::HEAVY_TAIL, Doubt::NO_TAIL_FIT}) {
    WeightDiagnostics d;
    d.doubt = doubt;
    // Both figures are filled in for every doubt, so a line that quotes one has a value to print.
    d.maxXShare = 0.25;
    d.paretoK = 0.9;
    // A reverse search from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(DoubtLine(d, "do this").rfind("UNRELIABLE: ", 0), 0U) << static_cast<int>(doubt);
  }
  WeightDiagnostics none;
  none.doubt = Doubt::NONE;
  EXPECT_EQ(DoubtLine(none, "do this"), "");
  EXPECT_NE(Remedy(EstimateMethod::Frontier).find("--keep"), std::string::npos);
  // The walk is told of another bias and of the frontier method; a frontier run of its own means only.
  EXPECT_NE(Remedy(EstimateMethod::Walk).find("--bias"), std::string::npos);
  EXPECT_NE(Remedy(EstimateMethod::Walk).find("--method frontier"), std::string::npos);
  EXPECT_EQ(Remedy(EstimateMethod::Frontier).find("--bias"), std::string::npos);
  EXPECT_EQ(Remedy(EstimateMethod::Frontier).find("--method"), std::string::npos);
}

TEST(SummaryTest, JsonHasExactlyTheDocumentedKeys) {
  // The keys are compared as a list, so their order counts as well as their names. A new key in
  // SummaryJson has to be added here at its place.
  const std::vector<std::string> common = {"program", "grid", "method", "keep", "bias", "seed", "trials", "estimate", "standard_error",
                                           "relative_standard_error", "ci95", "effective_sample_size", "max_x",
                                           "max_x_share", "pareto_k", "reliable", "mean_length",
                                           "mean_free_space"};
  const std::vector<std::string> timing = {"seconds", "trials_per_second", "stopped_early"};
  std::vector<std::string> pathwalk = common;
  pathwalk.insert(pathwalk.end(), timing.begin(), timing.end());
  std::vector<std::string> deadwalk = common;
  deadwalk.push_back("dead_end_share");
  deadwalk.insert(deadwalk.end(), timing.begin(), timing.end());
  std::vector<std::string> withExact = pathwalk;
  withExact.insert(withExact.end(), {"exact", "ratio", "z"});

  const RunSums sums = SumsOf({2, 4, 6, 0});
  // The same sums, with their one dead end, serve both programs: whether dead_end_share appears
  // depends on the parameters and not on what was counted.
  EXPECT_EQ(Keys(SummaryJson(Summarize(Parameters(false), sums, false, 1, std::nullopt))), pathwalk);
  EXPECT_EQ(Keys(SummaryJson(Summarize(Parameters(true), sums, false, 1, std::nullopt))), deadwalk);
  const nlohmann::ordered_json json =
      SummaryJson(Summarize(Parameters(false), sums, true, 1, ExactCount{"1262816", 1262816.0}));
  EXPECT_EQ(Keys(json), withExact);
  EXPECT_EQ(json["grid"], "3x4");
  // The exact count stays decimal text, since counts of larger grids have more digits than a JSON
  // reader's double can hold.
  EXPECT_EQ(json["exact"], "1262816");
  EXPECT_EQ(json["stopped_early"], true);
  EXPECT_EQ(json["ci95"].size(), 2U);
  // Doubles keep every bit through the JSON text.
  const Summary s = Summarize(Parameters(false), SumsOf({1.0 / 3, 2.0 / 7}), false, 1, std::nullopt);
  EXPECT_EQ(nlohmann::json::parse(SummaryJson(s).dump())["estimate"].get<double>(), *s.estimate);
}

TEST(SummaryTest, TextMarksAStopAndNamesDeadwalksPaths) {
  // Two values against the 4 planned trials, with the stop flag set.
  const std::string stopped = SummaryText(Summarize(Parameters(true), SumsOf({2, 0}), true, 1, std::nullopt));
  EXPECT_NE(stopped.find("STOPPED EARLY: 2 of 4 trials"), std::string::npos) << stopped;
  EXPECT_NE(stopped.find("deadwalk's walk can reach"), std::string::npos);
  EXPECT_NE(stopped.find("dead ends"), std::string::npos);
  const std::string done = SummaryText(Summarize(Parameters(false), SumsOf({2, 4}), false, 1, std::nullopt));
  EXPECT_EQ(done.find("STOPPED"), std::string::npos);
  EXPECT_EQ(done.find("dead ends"), std::string::npos);
  EXPECT_NE(done.find("\n  estimate              3\n"), std::string::npos) << done;
}

TEST(RunTraceTest, CsvAndChartOfATrace) {
  std::vector<RunSums> trace;
  RunSums sums;
  for (int k = 0; k < 64; ++k) {
    sums.Add(1 + k % 5, 3, 4, false);
    // k + 1 is a power of two when it shares no bit with k, which gives snapshots at 1, 2, 4 and
    // so on to 64. The last trial is itself such a power, and the single condition stores it once.
    if (((k + 1) & k) == 0 || k == 63) trace.push_back(sums);
  }
  const std::vector<TracePoint> points = TracePoints(trace);
  ASSERT_EQ(points.size(), 7U);  // 1, 2, 4, ..., 64
  const std::string csv = TraceCsv(points);
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "trials,estimate,standard_error");
  EXPECT_NE(csv.find("\n1,1,\n"), std::string::npos) << csv;  // no error from one trial
  // X of 1 and 2 has mean 1.5 and sample variance 0.5, so the standard error is sqrt(0.5 / 2) =
  // 0.5.
  EXPECT_NE(csv.find("\n2,1.5,0.5\n"), std::string::npos) << csv;

  const std::string chart = TraceChart(points, 3.0, 30, 6);
  EXPECT_NE(chart.find("running estimate, dotted: exact count"), std::string::npos);
  EXPECT_NE(chart.find("2^6 trials"), std::string::npos) << chart;
  // Braille cells with dots: U+2801 to U+28FF, in UTF-8 E2 A0..A3 xx.
  int dottedCells = 0;
  for (std::size_t i = 0; i + 2 < chart.size(); ++i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(chart[k]); };
    // Accepts the three-byte codes of braille cells but not E2 A0 80, the cell without dots, which
    // would count empty areas as drawn.
    if (byte(i) == 0xE2 && byte(i + 1) >= 0xA0 && byte(i + 1) <= 0xA3 && !(byte(i + 1) == 0xA0 && byte(i + 2) == 0x80)) {
      ++dottedCells;
    }
  }
  EXPECT_GE(dottedCells, 15) << chart;
  EXPECT_EQ(std::count(chart.begin(), chart.end(), '\n'), 8);  // title, 6 rows, axis
  // A single point makes no line, so the chart is empty text.
  EXPECT_EQ(TraceChart({points.front()}, std::nullopt, 30, 6), "");
}

// The chart's scale holds every point, on a log scale where they span more than a factor of
// ten: a run's first estimates lie far below its later ones, and were once flattened on the
// bottom edge of a scale made for the later half.
TEST(RunTraceTest, TheChartsScaleHoldsEveryPoint) {
  const double exact = 1.568758e24;
  std::vector<TracePoint> wide;
  for (int k = 0; k <= 24; ++k) {
    // Grows from 1.7e22 by 1.53 a step to about 1.2e24 at k = 10, then cycles through 1.18e24,
    // 1.435e24 and 1.69e24, as a run that starts far too low and settles.
    const double estimate = k <= 10 ? 1.7e22 * std::pow(1.53, k) : 1.18e24 + 0.51e24 * (k % 3) / 2;
    wide.push_back({std::uint64_t{1} << k, estimate, std::nullopt});
  }
  const std::vector<TracePoint> narrow{{1, 5.0, std::nullopt}, {2, 7.5, std::nullopt}, {4, 6.0, std::nullopt}};
  // The positive values alone span 90 / 4 = 22.5, which calls for the log scale even though 0 has
  // no place on it.
  const std::vector<TracePoint> withZero{{1, 0.0, std::nullopt}, {2, 4.0, std::nullopt}, {4, 90.0, std::nullopt}};
  const struct {
    const char* what;
    std::vector<TracePoint> points;
    std::optional<double> exact;
    bool logarithmic;
  } cases[] = {
      {"over a factor of a hundred", wide, exact, true},
      {"within a factor of two", narrow, 6.25, false},
      {"the exact count far off", narrow, 500.0, true},
      {"an estimate of 0", withZero, std::nullopt, true},
  };
  for (const auto& c : cases) {
    // The exact count takes part in the choice: the narrow points span 1.5 and stay linear with
    // 6.25, but 500 / 5 = 100 makes the scale logarithmic.
    const ChartScale scale = TraceChartScale(c.points, c.exact);
    EXPECT_EQ(scale.logarithmic, c.logarithmic) << c.what;
    for (const TracePoint& point : c.points) {
      // A point at 0 cannot lie above the bottom of a log scale, so it is left out of the check
      // there. The bounds are strict, which keeps the other points off the edges.
      if (*point.estimate > 0 || !scale.logarithmic) {
        EXPECT_LT(scale.bottom, *point.estimate) << c.what;
        EXPECT_GT(scale.top, *point.estimate) << c.what;
      }
    }
    if (c.exact) {
      EXPECT_LT(scale.bottom, *c.exact) << c.what;
      EXPECT_GT(scale.top, *c.exact) << c.what;
    }
  }
  EXPECT_NE(TraceChart(wide, exact, 60, 8).find("running estimate (log scale), dotted: exact count"),
            std::string::npos);
  // With the line break in the search text, the title must end there: no log scale is named, and
  // no dotted line without an exact count.
  EXPECT_NE(TraceChart(narrow, std::nullopt, 30, 6).find("running estimate\n"), std::string::npos);
}

}  // namespace
}  // namespace estimate
