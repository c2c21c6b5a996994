// The prime table, the primes a grid's count needs, and the join of residues.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CountPrimes.h"
#include "PathCount.h"

namespace exactcount {
namespace {

// Returns the residues of the number modulo the first `primes` primes.
std::vector<std::uint64_t> ResiduesOf(const mpz_class& number, int primes) {
  std::vector<std::uint64_t> residues;
  for (int k = 0; k < primes; ++k) residues.push_back(mpz_fdiv_ui(number.get_mpz_t(), CountPrimes()[static_cast<std::size_t>(k)]));
  return residues;
}

// Returns the product of the first `primes` primes.
mpz_class ProductOfPrimes(int primes) {
  mpz_class product = 1;
  for (int k = 0; k < primes; ++k) product *= mpz_class(std::to_string(CountPrimes()[static_cast<std::size_t>(k)]));
  return product;
}

TEST(CountPrimes, AreTheLargestPrimesBelow2To62InDescendingOrder) {
  // Every odd number from 2^62 down, tried with GMP's test (exact below
  // 2^64): the primes found must be the table's, and none left out.
  const std::vector<std::uint64_t>& primes = CountPrimes();
  ASSERT_EQ(primes.size(), static_cast<std::size_t>(MOST_PRIMES));
  EXPECT_EQ(primes[0], (std::uint64_t{1} << 62) - 57);  // the largest prime below 2^62
  std::vector<std::uint64_t> found;
  mpz_class candidate;
  for (std::uint64_t n = (std::uint64_t{1} << 62) - 1; found.size() < primes.size(); n -= 2) {
    mpz_set_ui(candidate.get_mpz_t(), n);
    if (mpz_probab_prime_p(candidate.get_mpz_t(), 40) != 0) found.push_back(n);
  }
  EXPECT_EQ(primes, found);
  EXPECT_GT(primes.back(), std::uint64_t{1} << 61);
}

TEST(CountPrimes, AddModuloStaysBelowThePrime) {
  const std::uint64_t p = CountPrimes()[0];
  EXPECT_EQ(AddModulo(p - 1, p - 1, p), p - 2);
  EXPECT_EQ(AddModulo(p - 1, 1, p), 0u);
  EXPECT_EQ(AddModulo(3, 4, p), 7u);
}

TEST(CountPrimes, TheDataPrimesHoldEveryKnownCount) {
  // Counts of grids with their bits: the primes' product must exceed them.
  struct Known {
    int rows, columns;
    const char* count;
  };
  const std::vector<Known> table = {{11, 11, "1568758030464750013214100"},
                                    {13, 13, "64528039343270018963357185158482118"},
                                    {15, 15, "227449714676812739631826459327989863387613323440"}};
  for (const Known& known : table) {
    EXPECT_GT(ProductOfPrimes(DataPrimesFor(known.rows, known.columns)), mpz_class(known.count))
        << known.rows << "x" << known.columns;
  }
  // 2 by n has 2^(n-1) paths; 1 by n one.
  for (int n : {2, 64, 200, 512}) {
    EXPECT_GT(ProductOfPrimes(DataPrimesFor(2, n)), mpz_class(1) << (n - 1)) << "2x" << n;
  }
  EXPECT_EQ(DataPrimesFor(1, 2), 1);
  EXPECT_LE(DataPrimesFor(32, 32) + 1, MOST_PRIMES);
}

TEST(CountPrimes, TheDataPrimesHoldTheCountOfEverySmallGridWithoutWidening) {
  // Every grid of up to 8 rows and 14 columns, both path sets: the
  // estimate of the count's bits must pass the count itself, so that the
  // count never needs the primes its spare would ask for.
  for (const PathSet set : {PathSet::AllPaths, PathSet::DeadwalkReachable}) {
    for (int rows = 1; rows <= 8; ++rows) {
      for (int columns = rows; columns <= 14; ++columns) {
        const CountRun run = CountPaths(rows, columns, set, CountLimits{});
        ASSERT_EQ(run.outcome, CountOutcome::Done);
        const int primes = DataPrimesFor(rows, columns);
        EXPECT_EQ(run.primes, primes + 1) << rows << "x" << columns;
        EXPECT_GT(ProductOfPrimes(primes), run.count) << rows << "x" << columns;
      }
    }
  }
  // 20x20 takes 5 primes: its count has 290 bits, the product of 5 has 310.
  EXPECT_EQ(DataPrimesFor(20, 20), 5);
}

TEST(JoinResidues, GivesBackTheNumberFromItsResidues) {
  for (const std::string text : {"0", "1", "1568758030464750013214100", "4611686018427387847",
                                  "227449714676812739631826459327989863387613323440"}) {
    const mpz_class number(text);
    const std::optional<mpz_class> joined = JoinResidues(ResiduesOf(number, 4), 3);
    ASSERT_TRUE(joined) << text;
    EXPECT_EQ(*joined, number);
  }
}

TEST(JoinResidues, TheSpareCatchesAWrongResidueOrTooFewPrimes) {
  const mpz_class number("227449714676812739631826459327989863387613323440");  // 158 bits
  std::vector<std::uint64_t> residues = ResiduesOf(number, 4);
  for (std::size_t wrong = 0; wrong < residues.size(); ++wrong) {
    std::vector<std::uint64_t> changed = residues;
    changed[wrong] = AddModulo(changed[wrong], 1, CountPrimes()[wrong]);
    EXPECT_FALSE(JoinResidues(changed, 3)) << "residue " << wrong << " changed";
  }
  // Two primes hold 123 bits: the join is the number modulo their product,
  // and the third prime, as the spare, sees that.
  EXPECT_FALSE(JoinResidues(residues, 2));
  EXPECT_TRUE(JoinResidues(residues, 3));
}

}  // namespace
}  // namespace exactcount
