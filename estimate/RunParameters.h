#pragma once
// What a run was asked to do: the parameters a summary reports and that the
// shards of one run must share.

#include <cstdint>
#include <string>

namespace estimate {

// How the trials estimate the count.
enum class EstimateMethod {
  Walk,      // random walks, each with its weight X
  Frontier,  // runs of the sampled frontier programme
};

// Returns the method's name on the command line: "walk" or "frontier".
inline std::string MethodName(EstimateMethod method) { return method == EstimateMethod::Frontier ? "frontier" : "walk"; }

struct RunParameters {
  std::string program;  // "pathwalk" or "deadwalk"
  bool deadEnds = false;  // the walk may end in a dead end (deadwalk)
  int rows = 11;
  int cols = 11;
  EstimateMethod method = EstimateMethod::Walk;
  int keep = 0;    // the states the frontier method keeps; 0 for the walk
  double bias = 0;  // of the walk; 0 for the frontier method
  std::uint64_t seed = 0;
  std::uint64_t trials = 0;  // asked for, of the whole run

  // Returns the grid as "RxC".
  std::string Grid() const { return std::to_string(rows) + "x" + std::to_string(cols); }

  friend bool operator==(const RunParameters&, const RunParameters&) = default;
};

}  // namespace estimate
