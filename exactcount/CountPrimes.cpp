// The prime table, written out (a test finds it again with GMP's primality
// test), and the Chinese remainder join through GMP.

#include "CountPrimes.h"

#include <array>
#include <cmath>
#include <stdexcept>

namespace exactcount {
namespace {

// How far each prime of the table lies below 2^62: the largest primes below
// it, in descending order. Testing the candidates at the first count took
// about a millisecond, a tenth of a small count's whole run.
constexpr std::array<std::uint16_t, MOST_PRIMES> PRIME_OFFSETS = {
    57,  87,  117, 143, 153, 167, 171, 195, 203, 273, 287, 317, 443, 483, 495, 575,
    581, 603, 633, 663, 765, 773, 777, 791, 813, 831, 923, 981, 993, 1001, 1007, 1017,
    1197, 1241, 1293, 1353, 1433, 1515, 1553, 1575, 1581, 1595, 1617, 1673, 1697, 1701, 1703, 1823};

}  // namespace

const std::vector<std::uint64_t>& CountPrimes() {
  static const std::vector<std::uint64_t> primes = [] {
    std::vector<std::uint64_t> table;
    for (std::uint16_t offset : PRIME_OFFSETS) table.push_back((std::uint64_t{1} << 62) - offset);
    return table;
  }();
  return primes;
}

int DataPrimesFor(int rows, int columns) {
  const double nodes = static_cast<double>(rows) * columns;
  const double bits = std::min(2 * nodes, NODE_BITS * nodes - BOUNDARY_BITS * (rows + columns) + SPARE_BITS);
  // The product of the first k primes has the sum of their logarithms' bits.
  const std::vector<std::uint64_t>& primes = CountPrimes();
  double held = 0;
  int k = 0;
  while (held < bits && k < MOST_PRIMES) held += std::log2(static_cast<double>(primes[static_cast<std::size_t>(k++)]));
  return std::max(1, k);
}

std::optional<mpz_class> JoinResidues(const std::vector<std::uint64_t>& residues, int dataPrimes) {
  const std::vector<std::uint64_t>& primes = CountPrimes();
  if (dataPrimes < 1 || dataPrimes + 1 > MOST_PRIMES || residues.size() < static_cast<std::size_t>(dataPrimes) + 1)
    throw std::invalid_argument("residues of the data primes and the spare");
  mpz_class joined = 0, product = 1, prime, step, inverse;
  for (int i = 0; i < dataPrimes; ++i) {
    const auto k = static_cast<std::size_t>(i);
    mpz_set_ui(prime.get_mpz_t(), primes[k]);
    // joined + product * t leaves residues[k] modulo the prime for
    // t = (residues[k] - joined) / product modulo the prime.
    mpz_set_ui(step.get_mpz_t(), residues[k]);
    step -= joined;
    mpz_invert(inverse.get_mpz_t(), product.get_mpz_t(), prime.get_mpz_t());
    step *= inverse;
    mpz_fdiv_r(step.get_mpz_t(), step.get_mpz_t(), prime.get_mpz_t());
    joined += product * step;
    product *= prime;
  }
  const auto spare = static_cast<std::size_t>(dataPrimes);
  if (mpz_fdiv_ui(joined.get_mpz_t(), primes[spare]) != residues[spare]) return std::nullopt;
  return joined;
}

}  // namespace exactcount
