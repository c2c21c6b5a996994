#pragma once
// The primes the frontier counts are held modulo, and the join of a count's
// residues into the count by the Chinese remainder theorem. A count is held
// as residues modulo the first K primes, whose product exceeds every count
// the grid may have, and one more, the spare: the joined count must leave
// the spare's residue too, which a count past the product, or a wrong
// residue, does only by a chance of one in 2^61.

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace exactcount {

// How many primes the table holds: enough for the count of any grid the
// count takes (at most 2048 bits), the spare and a widening or two.
inline constexpr int MOST_PRIMES = 48;

// Returns the primes, the largest below 2^62 in descending order.
const std::vector<std::uint64_t>& CountPrimes();

// Returns a + b modulo p, for a and b below p < 2^62.
inline std::uint64_t AddModulo(std::uint64_t a, std::uint64_t b, std::uint64_t p) {
  const std::uint64_t sum = a + b;
  return sum >= p ? sum - p : sum;
}

// The bits of a grid's count of paths, as DataPrimesFor estimates them:
// the paths of the square grid grow as 1.74455^nodes, NODE_BITS a node,
// less what its boundary takes: 0.55 to 0.8 bits a boundary node (R + C)
// on every grid measured, both path sets (the squares to 16x16 and 20x20,
// rectangles of 2 to 14 rows by up to 60 columns), and more the larger the
// grid. The estimate takes BOUNDARY_BITS of them, and SPARE_BITS more: the
// counts measured lie 5 to 16 bits below it.
inline constexpr double NODE_BITS = 0.80283;
inline constexpr double BOUNDARY_BITS = 0.5;
inline constexpr double SPARE_BITS = 4;

// Returns the number of primes (the spare not counted) whose product exceeds
// the count of paths of a grid of rows by columns as estimated above, or
// 4^nodes (the ways of each cell) where that is less. Should the count pass
// it after all, the spare prime tells.
int DataPrimesFor(int rows, int columns);

// Returns the number x below the product of the first `dataPrimes` primes
// with x = residues[i] modulo prime i for each of them, when x also leaves
// residues[dataPrimes] modulo the spare prime dataPrimes; nothing when it
// does not (a count past the product, or a wrong residue).
std::optional<mpz_class> JoinResidues(const std::vector<std::uint64_t>& residues, int dataPrimes);

}  // namespace exactcount
