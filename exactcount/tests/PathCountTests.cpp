// The frontier count against enumeration, published counts and exact
// formulas, and how it stops at its limits.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "CountPrimes.h"
#include "FrontierCount.h"
#include "PathCount.h"
#include "PathEnumeration.h"
#include "SanitizedBuild.h"

namespace exactcount {
namespace {

// Returns the count of the grid, which must finish within the default limits.
mpz_class Count(int rows, int columns, PathSet set) {
  const CountRun run = CountPaths(rows, columns, set, CountLimits{});
  EXPECT_EQ(run.outcome, CountOutcome::Done) << rows << "x" << columns;
  return run.count;
}

TEST(PathCount, AgreesWithEnumerationOnEveryGridOfAtMostThirtyNodes) {
  for (int rows = 1; rows <= 30; ++rows) {
    for (int columns = 1; rows * columns <= 30; ++columns) {
      const std::string grid = std::to_string(rows) + "x" + std::to_string(columns);
      EXPECT_EQ(Count(rows, columns, PathSet::AllPaths), mpz_class(std::to_string(testing::EnumerateAllPaths(rows, columns))))
          << grid;
      EXPECT_EQ(Count(rows, columns, PathSet::DeadwalkReachable),
                mpz_class(std::to_string(testing::EnumerateDeadwalkPaths(rows, columns))))
          << grid;
    }
  }
}

TEST(PathCount, DeadwalkAgreesWithItsWalkOnLargerGrids) {
  for (const auto& [rows, columns] : std::vector<std::pair<int, int>>{{4, 9}, {9, 4}}) {
    EXPECT_EQ(Count(rows, columns, PathSet::DeadwalkReachable),
              mpz_class(std::to_string(testing::EnumerateDeadwalkPaths(rows, columns))))
        << rows << "x" << columns;
  }
}

TEST(PathCount, MatchesThePublishedSquareGridCounts) {
  const std::vector<std::string> known = {"1",
                                          "2",
                                          "12",
                                          "184",
                                          "8512",
                                          "1262816",
                                          "575780564",
                                          "789360053252",
                                          "3266598486981642",
                                          "41044208702632496804",
                                          "1568758030464750013214100"};
  for (int n = 1; n <= static_cast<int>(known.size()); ++n)
    EXPECT_EQ(Count(n, n, PathSet::AllPaths), mpz_class(known[static_cast<std::size_t>(n - 1)])) << n << "x" << n;
}

// The larger counts take too long under the sanitizers.
constexpr bool SANITIZED = platform::SANITIZED_BUILD;

TEST(PathCount, MatchesTheLargerPublishedSquareGridCounts) {
  if (SANITIZED) GTEST_SKIP() << "12x12 and 13x13 take too long under the sanitizers";
  EXPECT_EQ(Count(12, 12, PathSet::AllPaths), mpz_class("182413291514248049241470885236"));
  EXPECT_EQ(Count(13, 13, PathSet::AllPaths), mpz_class("64528039343270018963357185158482118"));
}

TEST(PathCount, MatchesThePublishedFiveByNCountsBothWaysRound) {
  const std::vector<std::string> known = {"1",     "16",     "125",     "976",      "8512",
                                          "79384", "752061", "7110272", "67005561", "630588698"};
  for (int n = 1; n <= static_cast<int>(known.size()); ++n) {
    const mpz_class expected(known[static_cast<std::size_t>(n - 1)]);
    EXPECT_EQ(Count(5, n, PathSet::AllPaths), expected) << "5x" << n;
    EXPECT_EQ(Count(n, 5, PathSet::AllPaths), expected) << n << "x5";
  }
}

TEST(PathCount, TwoWideGridsHaveTwoToTheNMinusOnePaths) {
  // A path on two rows crosses between them in an odd number of the n
  // columns, any such set; the count needs nine primes at 2 by 512. The
  // counts are held exactly in one word until one would reach the least
  // prime, 2^62 - 57: 2x62 (2^61 paths) is counted so to its end, 2x63
  // (2^62) turns to residues at its last cells. deadwalk reaches them all
  // on two rows. On two columns it misses those that cross to the left in
  // the last row but one and back in the last: a quarter of them.
  for (int n : {1, 2, 3, 10, 62, 63, 64, 65, 200, 512}) {
    const mpz_class all = mpz_class(1) << (n - 1);
    EXPECT_EQ(Count(2, n, PathSet::AllPaths), all) << "2x" << n;
    EXPECT_EQ(Count(n, 2, PathSet::AllPaths), all) << n << "x2";
    EXPECT_EQ(Count(2, n, PathSet::DeadwalkReachable), all) << "2x" << n;
    EXPECT_EQ(Count(n, 2, PathSet::DeadwalkReachable), n >= 3 ? all / 4 * 3 : all) << n << "x2";
  }
}

TEST(PathCount, OneRowOrColumnHasOnePath) {
  for (const auto& [rows, columns] : std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 1024}, {1024, 1}, {7, 1}})
    for (PathSet set : {PathSet::AllPaths, PathSet::DeadwalkReachable})
      EXPECT_EQ(Count(rows, columns, set), 1) << rows << "x" << columns;
}

TEST(PathCount, RectanglesCountTheSameBothWaysRound) {
  for (const auto& [rows, columns] : std::vector<std::pair<int, int>>{{3, 17}, {4, 11}, {6, 9}, {7, 8}}) {
    EXPECT_EQ(Count(rows, columns, PathSet::AllPaths), Count(columns, rows, PathSet::AllPaths)) << rows << "x" << columns;
  }
}

TEST(PathCount, WideKeysCountAsNarrowOnesDo) {
  // Only 32 by 32 needs the wide key, and its count is out of reach; the
  // same plans counted both ways must agree.
  for (const auto& [rows, columns] : std::vector<std::pair<int, int>>{{2, 40}, {7, 7}, {6, 9}, {9, 6}}) {
    for (PathSet set : {PathSet::AllPaths, PathSet::DeadwalkReachable}) {
      const CellPlan plan = PlanCells(rows, columns, set);
      const std::vector<int> primes = {0, 1, 2};
      const ResidueRun wide = ResiduesOnPlan<WideKey>(plan, primes, CountLimits{});
      const ResidueRun narrow = ResiduesOnPlan<std::uint64_t>(plan, primes, CountLimits{});
      ASSERT_EQ(wide.outcome, CountOutcome::Done);
      EXPECT_EQ(wide.residues, narrow.residues) << rows << "x" << columns;
      EXPECT_EQ(wide.residues.size(), 3u);
    }
  }
}

TEST(PathCount, DeadwalkReachesAboutFourFifthsOfThe11By11Paths) {
  const mpz_class all("1568758030464750013214100");
  const mpz_class reachable = Count(11, 11, PathSet::DeadwalkReachable);
  const double share = mpz_class(reachable * 1000 / all).get_d() / 1000;
  EXPECT_GT(share, 0.75);
  EXPECT_LT(share, 0.85);
}

TEST(PathCount, StopsOverBudgetWithoutACount) {
  CountLimits limits;
  limits.maxMemoryBytes = 64 * 1024;
  const CountRun run = CountPaths(11, 11, PathSet::AllPaths, limits);
  EXPECT_EQ(run.outcome, CountOutcome::OverBudget);
  EXPECT_EQ(run.count, 0);
  EXPECT_GT(run.widestStates, 0u);
}

TEST(PathCount, StopsSoonAfterTheCancelFlagIsSet) {
  std::atomic<bool> cancel{false};
  int reports = 0;
  CountLimits limits;
  limits.cancel = &cancel;
  limits.progress = [&](const CountProgress&) {
    ++reports;
    cancel = true;
  };
  const CountRun run = CountPaths(30, 30, PathSet::AllPaths, limits);
  EXPECT_EQ(run.outcome, CountOutcome::Cancelled);
  EXPECT_EQ(reports, 1);
}

TEST(PathCount, StopsPastItsWorkTheSameWayEveryTime) {
  // 11x11 steps about 1.7 million states in all.
  CountLimits limits;
  limits.maxStatesStepped = 1'000'000;
  for (int run = 0; run < 3; ++run) {
    const CountRun stopped = CountPaths(11, 11, PathSet::AllPaths, limits);
    EXPECT_EQ(stopped.outcome, CountOutcome::WorkLimit);
    EXPECT_EQ(stopped.count, 0);
  }
  limits.maxStatesStepped = 2'000'000;
  const CountRun enough = CountPaths(11, 11, PathSet::AllPaths, limits);
  EXPECT_EQ(enough.outcome, CountOutcome::Done);
  EXPECT_EQ(enough.count, mpz_class("1568758030464750013214100"));
  limits.maxStatesStepped = 1;
  EXPECT_EQ(CountPaths(32, 32, PathSet::AllPaths, limits).outcome, CountOutcome::WorkLimit);
}

TEST(PathCount, ReportsEveryCellInOrder) {
  std::vector<int> done;
  CountLimits limits;
  limits.progress = [&](const CountProgress& where) {
    EXPECT_EQ(where.cellsTotal, 20);
    EXPECT_GT(where.states, 0u);
    EXPECT_GT(where.bytesHeld, 0u);
    done.push_back(where.cellsDone);
  };
  ASSERT_EQ(CountPaths(4, 5, PathSet::AllPaths, limits).outcome, CountOutcome::Done);
  std::vector<int> expected;
  for (int cell = 1; cell <= 20; ++cell) expected.push_back(cell);
  EXPECT_EQ(done, expected);
}

// Returns the limits of a count on the threads, with at most the primes a pass.
CountLimits ThreadsAndPasses(int jobs, int primesPerPass) {
  CountLimits limits;
  limits.jobs = jobs;
  limits.primesPerPass = primesPerPass;
  return limits;
}

TEST(PathCount, AnyThreadsAndAnyPassesGiveTheSameCount) {
  // 10x10 steps frontiers of a few thousand states, on one thread; 12x12 and
  // 7x30 large enough to be shared out among threads and partitions. One
  // thread steps each of them straight into one table.
  struct Grid {
    int rows, columns;
    PathSet set;
    const char* count;  // from one thread and one pass, checked elsewhere
  };
  const std::vector<Grid> grids = {{10, 10, PathSet::AllPaths, "41044208702632496804"},
                                   {12, 12, PathSet::AllPaths, "182413291514248049241470885236"},
                                   {7, 30, PathSet::DeadwalkReachable, nullptr}};
  for (const Grid& grid : grids) {
    if (SANITIZED && grid.rows * grid.columns > 100) continue;
    const CountRun one = CountPaths(grid.rows, grid.columns, grid.set, ThreadsAndPasses(1, 0));
    ASSERT_EQ(one.outcome, CountOutcome::Done);
    EXPECT_EQ(one.passes, 1);
    if (grid.count != nullptr) {
      EXPECT_EQ(one.count, mpz_class(grid.count)) << grid.rows << "x" << grid.columns;
    }
    for (const auto& [jobs, perPass] : std::vector<std::pair<int, int>>{{2, 0}, {3, 1}, {7, 2}, {16, 0}}) {
      const CountRun run = CountPaths(grid.rows, grid.columns, grid.set, ThreadsAndPasses(jobs, perPass));
      ASSERT_EQ(run.outcome, CountOutcome::Done);
      EXPECT_EQ(run.count, one.count) << grid.rows << "x" << grid.columns << " on " << jobs << " threads";
      EXPECT_EQ(run.widestStates, one.widestStates) << grid.rows << "x" << grid.columns;
      EXPECT_EQ(run.passes, perPass == 0 ? 1 : (run.primes + perPass - 1) / perPass);
    }
  }
}

TEST(PathCount, ResiduesOfAnyPrimesAgreeWithTheCount) {
  const mpz_class count("1568758030464750013214100");
  const std::vector<int> primes = {7, 0, 30, 3};
  const ResidueRun run = CountResidues(11, 11, PathSet::AllPaths, primes, ThreadsAndPasses(3, 2));
  ASSERT_EQ(run.outcome, CountOutcome::Done);
  ASSERT_EQ(run.residues.size(), primes.size());
  EXPECT_EQ(run.passes, 2);
  for (std::size_t k = 0; k < primes.size(); ++k)
    EXPECT_EQ(run.residues[k], mpz_fdiv_ui(count.get_mpz_t(), CountPrimes()[static_cast<std::size_t>(primes[k])]))
        << "prime " << primes[k];
}

TEST(PathCount, ABudgetTooSmallForAllPrimesRunsInPasses) {
  // 11x30 is held modulo 5 primes and the spare. Its counts outgrow one
  // word with the frontier at its widest; with a budget between what all
  // primes take in one pass and what one prime a pass takes, each pass
  // keeps the primes that fit there, or fewer after a refusal, and the next
  // passes take the rest. One thread, so that the blocks taken, and so the
  // refusals, are the same on every run.
  const CountRun all = CountPaths(11, 30, PathSet::AllPaths, ThreadsAndPasses(1, 0));
  const CountRun single = CountPaths(11, 30, PathSet::AllPaths, ThreadsAndPasses(1, 1));
  ASSERT_EQ(all.outcome, CountOutcome::Done);
  ASSERT_EQ(all.passes, 1);
  ASSERT_EQ(all.primes, 6);
  ASSERT_LT(single.peakBytes, all.peakBytes);
  // The sanitizer build, ten times slower, takes the middle budget only.
  for (const std::uint64_t share : SANITIZED ? std::vector<std::uint64_t>{2} : std::vector<std::uint64_t>{3, 2, 1}) {
    CountLimits limits = ThreadsAndPasses(1, 0);
    limits.maxMemoryBytes = single.peakBytes + (all.peakBytes - single.peakBytes) * share / 4;
    const CountRun run = CountPaths(11, 30, PathSet::AllPaths, limits);
    ASSERT_EQ(run.outcome, CountOutcome::Done) << limits.maxMemoryBytes << " bytes";
    EXPECT_EQ(run.count, all.count) << limits.maxMemoryBytes << " bytes";
    EXPECT_GE(run.passes, 2);
    EXPECT_LT(run.mostPrimesAPass, run.primes);
    EXPECT_GE(run.passes * run.mostPrimesAPass, run.primes);
    EXPECT_LE(run.peakBytes, limits.maxMemoryBytes);
    EXPECT_EQ(run.widestStates, all.widestStates);
  }
}

TEST(PathCount, ABudgetTooSmallForWholeCountsHoldsResiduesFromTheFirstCell) {
  // The first cells of 12x12 hold their counts whole, in one word, and
  // where the states are filed by partition they file them with every
  // successor; that takes more than residues of fewer primes a pass from
  // the first cell on, which 4.5 MiB still holds. One thread, every frontier
  // filed by partition: the blocks taken, and so the refusals, are the same
  // on every run. (Stepped straight into one table, whole counts take no
  // more than residues.)
  constexpr std::uint64_t BUDGET = (std::uint64_t{9} << 20) / 2;
  CountLimits limits = ThreadsAndPasses(1, 1);
  limits.directSteps = false;
  const CountRun whole = CountPaths(12, 12, PathSet::AllPaths, limits);
  ASSERT_EQ(whole.outcome, CountOutcome::Done);
  ASSERT_GT(whole.peakBytes, BUDGET) << "the fixture no longer needs more than the budget: choose a smaller one";
  limits.primesPerPass = 0;
  limits.maxMemoryBytes = BUDGET;
  const CountRun run = CountPaths(12, 12, PathSet::AllPaths, limits);
  ASSERT_EQ(run.outcome, CountOutcome::Done);
  EXPECT_EQ(run.count, mpz_class("182413291514248049241470885236"));
  EXPECT_GE(run.passes, 2);
  EXPECT_LT(run.mostPrimesAPass, run.primes);
  EXPECT_LE(run.peakBytes, BUDGET);
}

TEST(PathCount, RefusesGridsOutsideItsLimits) {
  for (const auto& [rows, columns] : std::vector<std::pair<int, int>>{{0, 5}, {5, 0}, {-1, 3}, {33, 33}, {2, 513}})
    EXPECT_THROW(CountPaths(rows, columns, PathSet::AllPaths, CountLimits{}), std::invalid_argument) << rows << "x" << columns;
}

}  // namespace
}  // namespace exactcount
