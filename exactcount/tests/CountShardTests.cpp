// Count shards: any split of the primes joins into the count, shards that do
// not belong together are refused, and the spare prime catches a wrong residue.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <algorithm>
#include <numeric>

#include "CheckedJson.h"
#include "CountPrimes.h"
#include "CountShard.h"
#include "PathCount.h"

namespace exactcount {
namespace {

// Returns shard k of n of the count of the grid, as its file's line would
// give it back.
CountShard CountedShard(const std::string& program, GridSize grid, PathSet paths, std::uint64_t k, std::uint64_t n) {
  const int primes = DataPrimesFor(grid.rows, grid.columns) + 1;
  CountLimits limits;
  limits.jobs = 2;
  const std::vector<int> indices = ShardPrimeIndices(primes, k, n);
  const ResidueRun run = CountResidues(grid.rows, grid.columns, paths, indices, limits);
  EXPECT_EQ(run.outcome, CountOutcome::Done);
  const CountShard shard{program, grid, paths, k, n, primes, indices, run.residues, run.seconds, run.widestStates};
  return ParseCountShardLine(CountShardLine(shard));
}

// Returns all n shards of the count of the grid.
std::vector<CountShard> AllShards(const std::string& program, GridSize grid, PathSet paths, std::uint64_t n) {
  std::vector<CountShard> shards;
  for (std::uint64_t k = 0; k < n; ++k) shards.push_back(CountedShard(program, grid, paths, k, n));
  return shards;
}

// Returns the message that merging the shards throws, or "" when they merge.
std::string MergeProblem(const std::string& program, const std::vector<CountShard>& shards) {
  try {
    MergeCountShards(program, shards);
  } catch (const CountShardError& error) {
    return error.what();
  }
  return "";
}

TEST(CountShard, TheShardsHoldEveryPrimeOnce) {
  for (int primes : {2, 3, 7}) {
    for (std::uint64_t n : {1, 2, 3, 5, 9}) {
      std::vector<int> all;
      for (std::uint64_t k = 0; k < n; ++k)
        for (int index : ShardPrimeIndices(primes, k, n)) all.push_back(index);
      std::sort(all.begin(), all.end());
      std::vector<int> expected(static_cast<std::size_t>(primes));
      std::iota(expected.begin(), expected.end(), 0);
      EXPECT_EQ(all, expected) << primes << " primes in " << n << " shards";
    }
  }
}

TEST(CountShard, AnySplitJoinsIntoTheCount) {
  struct Grid {
    const char* program;
    GridSize grid;
    PathSet paths;
  };
  for (const Grid& g : std::vector<Grid>{{"pathwalk", {11, 11}, PathSet::AllPaths},
                                         {"deadwalk", {7, 9}, PathSet::DeadwalkReachable},
                                         {"pathwalk", {2, 200}, PathSet::AllPaths}}) {
    const CountRun whole = CountPaths(g.grid.rows, g.grid.columns, g.paths, CountLimits{});
    ASSERT_EQ(whole.outcome, CountOutcome::Done);
    // More shards than primes leave some shards without primes: they still belong to the count.
    for (std::uint64_t n : {1, 2, 3, 5}) {
      std::vector<CountShard> shards = AllShards(g.program, g.grid, g.paths, n);
      std::reverse(shards.begin(), shards.end());  // in any order
      const CountRun merged = MergeCountShards(g.program, shards);
      EXPECT_EQ(merged.count, whole.count) << GridName(g.grid) << " in " << n << " shards";
      EXPECT_EQ(merged.widestStates, whole.widestStates);
    }
  }
}

TEST(CountShard, RefusesShardsThatDoNotBelongTogether) {
  const std::vector<CountShard> eleven = AllShards("pathwalk", {11, 11}, PathSet::AllPaths, 2);
  const CountShard twelve = CountedShard("pathwalk", {11, 12}, PathSet::AllPaths, 1, 2);
  const CountShard deadwalk = CountedShard("deadwalk", {11, 11}, PathSet::DeadwalkReachable, 1, 2);
  const CountShard ofThree = CountedShard("pathwalk", {11, 11}, PathSet::AllPaths, 1, 3);
  const std::vector<std::pair<std::vector<CountShard>, std::string>> table = {
      {{eleven[0], twelve}, "shard 1 of 2 counts the 11x12 grid, the first the 11x11"},
      {{eleven[0], deadwalk}, "shard 1 of 2 is a count of deadwalk, not of pathwalk"},
      {{eleven[0], ofThree}, "shard 1 of 3 is one of 3, the first of 2"},
      {{eleven[0], eleven[0]}, "shard 0 of 2 is given twice"},
      {{eleven[1]}, "shard 0 of 2 is missing"},
      {{}, "no shards"},
  };
  for (const auto& [shards, problem] : table) EXPECT_EQ(MergeProblem("pathwalk", shards), problem);
  // The path set is the program's; a shard claiming the other path set is refused too.
  CountShard otherPaths = eleven[1];
  otherPaths.paths = PathSet::DeadwalkReachable;
  EXPECT_EQ(MergeProblem("pathwalk", {eleven[0], otherPaths}), "shard 1 of 2 counts other paths than the first");
  EXPECT_EQ(MergeProblem("pathwalk", eleven), "");
}

TEST(CountShard, TheSparePrimeCatchesAWrongResidue) {
  std::vector<CountShard> shards = AllShards("pathwalk", {11, 11}, PathSet::AllPaths, 2);
  for (std::size_t s = 0; s < shards.size(); ++s) {
    for (std::size_t k = 0; k < shards[s].residues.size(); ++k) {
      std::vector<CountShard> changed = shards;
      std::uint64_t& residue = changed[s].residues[k];
      residue = AddModulo(residue, 1, CountPrimes()[static_cast<std::size_t>(changed[s].indices[k])]);
      // Sealed again, the changed file reads as well as any.
      changed[s] = ParseCountShardLine(CountShardLine(changed[s]));
      EXPECT_NE(MergeProblem("pathwalk", changed).find("the spare prime disagrees"), std::string::npos)
          << "shard " << s << ", residue " << k;
    }
  }
}

TEST(CountShard, ReadingRefusesWhatIsNoCountShard) {
  // 5x5 is counted modulo 2 primes, the spare among them: shard 0 of 1 holds both.
  const std::string line = CountShardLine(CountedShard("pathwalk", {5, 5}, PathSet::AllPaths, 0, 1));
  // Returns the line with one field set to the value (or taken out, for
  // null), sealed again so that only its content is at fault.
  const auto resealed = [&line](const char* field, const nlohmann::ordered_json& value) {
    nlohmann::ordered_json object = checkedjson::ParseCheckedLine(line);
    if (value.is_null())
      object.erase(field);
    else
      object[field] = value;
    return checkedjson::CheckedLine(object);
  };
  std::string tampered = line;
  tampered.replace(tampered.find("\"5x5\""), 5, "\"5x6\"");
  const std::vector<std::pair<std::string, std::string>> table = {
      {tampered, "checksum does not match"},
      {"not json\n", "not JSON"},
      {resealed("format", "gridpaths count shard 0"), "\"format\" is not \"gridpaths count shard 1\""},
      {resealed("grid", "0x5"), "\"grid\": a grid has at least 1 row"},
      {resealed("paths", "some"), "neither \"all\" nor \"deadwalk-reachable\""},
      {resealed("shard", 2), "\"shard\" is not below \"shards\""},
      {resealed("indices", {0}), "\"indices\" are not the primes of shard 0 of 1"},
      {resealed("indices", {0, 2}), "\"indices\" holds a value that is no index below \"primes\""},
      {resealed("moduli", {"4611686018427387847", "17"}), "\"moduli\" are not the primes this program counts with"},
      {resealed("residues", {"1", "4611686018427387847"}), "\"residues\" holds a value not below its prime"},
      {resealed("residues", {"1", "-2"}), "not a decimal number"},
      {resealed("residues", {"1"}), "do not hold one value for each index"},
      {resealed("states", -1), "\"states\" is not a whole number"},
      {resealed("seconds", nullptr), "no \"seconds\""},
      {resealed("extra", 1), "fields that a count shard does not hold"},
  };
  for (const auto& [text, problem] : table) {
    try {
      ParseCountShardLine(text);
      ADD_FAILURE() << "read: " << text;
    } catch (const CountShardError& error) {
      EXPECT_NE(std::string(error.what()).find(problem), std::string::npos) << problem << ": " << error.what();
    }
  }
  EXPECT_EQ(ParseCountShardLine(line).grid, (GridSize{5, 5}));
}

}  // namespace
}  // namespace exactcount
