/*
 * Checks the text of the progress bar at the start, halfway and while stopping, each built from a
 * trial count, sums, a total and the seconds elapsed.
 */
#include "ProgressBar.h"

#include <gtest/gtest.h>

namespace estimate {
namespace {

TEST(ProgressBarTest, ShowsShareRateTimeLeftAndTheRunningEstimate) {
  RunSums finished;
  for (const double x : {2.0, 4.0, 6.0, 8.0}) finished.Add(x, 3, 4, false);
  // 500000 trials in 2 seconds make 250k/s, so the other 500000 need 2 seconds more; 1.29 over the
  // mean 5 is 26%.
  const std::string half = ProgressBarText(RunProgress{500000, finished}, 1000000, 2.0, false);
  EXPECT_EQ(half.substr(0, 30), "[##########..........]  50.0% ") << half;
  EXPECT_NE(half.find("500k/1M trials 250k/s"), std::string::npos) << half;
  EXPECT_NE(half.find("0:02 left"), std::string::npos) << half;
  EXPECT_NE(half.find("estimate 5 \xC2\xB1" "26%"), std::string::npos) << half;  // SE sqrt(20/3/4) = 1.29

  const std::string start = ProgressBarText(RunProgress{0, RunSums{}}, 1000000, 0.1, false);
  EXPECT_EQ(start.substr(0, 30), "[....................]   0.0% ") << start;
  // Empty sums have no mean, so the estimate is left out altogether.
  EXPECT_EQ(start.find("estimate"), std::string::npos) << start;
  const std::string stopping = ProgressBarText(RunProgress{1000000, finished}, 1000000, 4.0, true);
  EXPECT_EQ(stopping.substr(0, 30), "[####################] 100.0% ") << stopping;
  EXPECT_NE(stopping.find("stopping after the blocks under way"), std::string::npos) << stopping;
}

}  // namespace
}  // namespace estimate
