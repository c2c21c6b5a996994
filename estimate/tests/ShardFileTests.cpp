/*
 * Checks that a run split into shards, written as checked JSON lines and merged again, gives the
 * very sums of the undivided run, and that files which do not fit are refused with ShardError. The
 * helper Shard runs one part of a fake walk and sends it through ShardLine and ParseShardLine, so
 * the merge tests cover the text form as well. The refusal tests start from a good shard and
 * change one aspect at a time: the run it belongs to, a JSON field, contents under a fresh
 * checksum, or a single character. The last test covers merges of an incomplete set.
 */
#include "ShardFile.h"

#include <gtest/gtest.h>

#include <functional>

#include "BlockRunner.h"
#include "CheckedJson.h"
#include "EstimateSummary.h"
#include "FakeWalker.h"
#include "SanitizedBuild.h"

namespace estimate {
namespace {

// Seven blocks, the last a short one; five in the sanitizer build, still more than four shards
// need and fewer than nine.
constexpr std::uint64_t TRIALS = (platform::SANITIZED_BUILD ? 4 : 6) * BLOCK_TRIALS + 99;

// The run that the tests share and vary. A shard belongs to a merge only if these values agree
// with those of the other shards, so a test that wants a foreign shard changes a copy of one
// field.
RunParameters Parameters() {
  RunParameters p;
  p.program = "deadwalk";
  p.deadEnds = true;
  p.rows = 5;
  p.cols = 6;
  p.bias = 0.1;
  p.seed = 18446744073709551557ULL;  // beyond 2^63: must survive JSON
  p.trials = TRIALS;
  return p;
}

// Returns shard k of n of the fake walk, passed through JSON text and back.
ShardResult Shard(std::uint64_t k, std::uint64_t n, const RunParameters& p = Parameters()) {
  const std::atomic<bool> stop{false};
  RunSetup setup;
  setup.seed = p.seed;
  // The block size follows from the parameters, since the frontier method runs in blocks of
  // another size than the walk. The plan must use the same size as the parameters stored beside
  // the sums, or the reader would refuse the shard.
  setup.plan = BlockPlan{p.trials, k, n, BlockTrialsOf(p)};
  setup.jobs = 2;
  ShardResult shard;
  shard.parameters = p;
  shard.shardIndex = k;
  shard.shardCount = n;
  shard.sums = RunBlocks(fakes::FakeWalker{}, setup, stop, nullptr).sums;
  // A fixed time in place of a measured one, so that tests can state the merged seconds exactly:
  // four shards give 4 * 1.5 = 6.
  shard.seconds = 1.5;
  return ParseShardLine(ShardLine(shard));
}

TEST(ShardFileTest, MergedShardsHoldTheSumsOfOneRun) {
  const std::atomic<bool> stop{false};
  RunSetup setup;
  setup.seed = Parameters().seed;
  setup.plan = BlockPlan{TRIALS, 0, 1};
  // One job here against two in each shard: the equality below holds only if the sums depend
  // neither on the number of threads nor on how blocks are grouped, which rounding in plain
  // floating-point addition would not ensure.
  setup.jobs = 1;
  const RunSums whole = RunBlocks(fakes::FakeWalker{}, setup, stop, nullptr).sums;
  // In any order of the files.
  const MergedRun merged = MergeShards("deadwalk", {Shard(2, 4), Shard(0, 4), Shard(3, 4), Shard(1, 4)});
  EXPECT_EQ(merged.sums, whole);
  EXPECT_EQ(merged.parameters, Parameters());
  EXPECT_FALSE(merged.stoppedEarly);
  EXPECT_EQ(merged.seconds, 6.0);
  EXPECT_EQ(MergeShards("deadwalk", {Shard(0, 1)}).sums, whole);
  // So the diagnostics and the verdict are those of one run, to the last bit.
  const WeightDiagnostics one = Summarize(Parameters(), whole, false, 1, std::nullopt).diagnostics;
  const WeightDiagnostics fromShards = Summarize(Parameters(), merged.sums, false, 1, std::nullopt).diagnostics;
  // Both figures are optional, and two empty ones would compare equal, so their presence is
  // required before the comparison.
  ASSERT_TRUE(one.paretoK && one.maxXShare);
  EXPECT_EQ(fromShards.paretoK, one.paretoK);
  EXPECT_EQ(fromShards.maxXShare, one.maxXShare);
  EXPECT_EQ(fromShards.doubt, one.doubt);
  // The list of largest X must be full for this many trials; a shorter one could agree between
  // both runs and still starve the tail fit.
  EXPECT_EQ(whole.largestX.Descending().size(), KeptWeights(TRIALS));
}

// More shards than blocks: the shards without a block are files like any other, and merge.
TEST(ShardFileTest, ShardsWithoutBlocksMergeToo) {
  std::vector<ShardResult> shards;
  for (std::uint64_t k = 0; k < 9; ++k) shards.push_back(Shard(k, 9));
  // At most seven blocks for nine shards leave the last shard with none, so its sums are empty.
  EXPECT_EQ(shards[8].sums.trials, 0u);
  EXPECT_EQ(MergeShards("deadwalk", shards).sums, MergeShards("deadwalk", {Shard(0, 1)}).sums);
}

TEST(ShardFileTest, ShardsThatDoNotBelongTogetherAreRefused) {
  RunParameters otherSeed = Parameters();
  otherSeed.seed += 1;
  RunParameters otherBias = Parameters();
  // Differs from 0.1 by about 1e-16, several steps of a double at that size. A bias written or
  // compared with fewer digits would let this shard pass as one of the same run.
  otherBias.bias = 0.1000000000000001;
  RunParameters otherGrid = Parameters();
  otherGrid.cols = 5;
  RunParameters frontier = Parameters();
  frontier.method = EstimateMethod::Frontier;
  // The frontier shards are runs of their own kind: no bias, and a keep count that the walk must
  // not have. The keep then becomes part of what has to agree, as the case of 999 against 1000
  // shows.
  frontier.bias = 0;
  frontier.keep = 1000;
  RunParameters otherKeep = frontier;
  otherKeep.keep = 999;
  const struct {
    const char* what;
    std::vector<ShardResult> shards;
    const char* message;
  } cases[] = {
      {"another seed", {Shard(0, 2), Shard(1, 2, otherSeed)}, "another run than shard 0/2: seed "},
      {"another bias", {Shard(0, 2), Shard(1, 2, otherBias)}, "another run than shard 0/2: bias "},
      {"another grid", {Shard(0, 2), Shard(1, 2, otherGrid)}, "another run than shard 0/2: grid "},
      {"another method", {Shard(0, 2), Shard(1, 2, frontier)}, "another run than shard 0/2: method frontier against walk"},
      {"another K", {Shard(0, 2, frontier), Shard(1, 2, otherKeep)}, "another run than shard 0/2: keep 999 against 1000"},
      {"another split", {Shard(0, 2), Shard(1, 3)}, "another run than shard 0/2: shard count 3 against 2"},
      {"given twice", {Shard(0, 2), Shard(0, 2), Shard(1, 2)}, "twice"},
      {"one missing", {Shard(0, 3), Shard(2, 3)}, "shard 1/3 is missing"},
      {"none", {}, "no shards"},
  };
  // Each case must fail for its own reason, so the message is compared and not just the type of
  // the exception. A merge that succeeds is recorded as a failure and the remaining cases still
  // run.
  for (const auto& c : cases) {
    try {
      MergeShards("deadwalk", c.shards);
      ADD_FAILURE() << c.what << ": merged";
    } catch (const ShardError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.what << ": " << error.what();
    }
  }
  // The shards agree among themselves here, but they were made by deadwalk and the caller asks for
  // pathwalk.
  EXPECT_THROW(MergeShards("pathwalk", {Shard(0, 1)}), ShardError);
  // Shards of the frontier method merge as the walk's do, in blocks of their own size.
  RunSums frontierSums;
  // Merged in index order by hand, while the call below gets the files as 1, 0, 2; equal sums show
  // that the order does not matter for this method either.
  for (std::uint64_t k = 0; k < 3; ++k) frontierSums.Merge(Shard(k, 3, frontier).sums);
  const MergedRun frontierRun = MergeShards("deadwalk", {Shard(1, 3, frontier), Shard(0, 3, frontier), Shard(2, 3, frontier)});
  EXPECT_EQ(frontierRun.parameters, frontier);
  EXPECT_EQ(frontierRun.sums, frontierSums);
  EXPECT_EQ(frontierRun.sums.trials, frontier.trials);
}

TEST(ShardFileTest, MalformedOrInconsistentFilesAreRefused) {
  const nlohmann::ordered_json good = ShardJson(Shard(1, 3));
  // Each edit breaks one rule of the form or one agreement between fields. For instance, a
  // frontier shard with a keep of 1000 is fine in itself but still names the walk's block size,
  // and a doubled max_x no longer matches the head of the largest_x list.
  const std::pair<const char*, std::function<void(nlohmann::ordered_json&)>> edits[] = {
      {"no sum", [](nlohmann::ordered_json& j) { j.erase("sum_x2"); }},
      {"sum not hex", [](nlohmann::ordered_json& j) { j["sum_x"] = "12z"; }},
      {"seed negative", [](nlohmann::ordered_json& j) { j["seed"] = -5; }},
      {"seed as text", [](nlohmann::ordered_json& j) { j["seed"] = "42"; }},
      {"grid too large", [](nlohmann::ordered_json& j) { j["grid"] = "40x40"; }},
      {"index beyond count", [](nlohmann::ordered_json& j) { j["shard_index"] = 3; }},
      {"other block size", [](nlohmann::ordered_json& j) { j["block_trials"] = 1024; }},
      {"other format", [](nlohmann::ordered_json& j) { j["format"] = "something else"; }},
      {"unknown method", [](nlohmann::ordered_json& j) { j["method"] = "guess"; }},
      {"keep with the walk", [](nlohmann::ordered_json& j) { j["keep"] = 10; }},
      {"frontier keeping none", [](nlohmann::ordered_json& j) { j["method"] = "frontier"; j["keep"] = 0; }},
      {"frontier in walk blocks", [](nlohmann::ordered_json& j) { j["method"] = "frontier"; j["keep"] = 1000; }},
      {"trials run too few", [](nlohmann::ordered_json& j) { j["trials_run"] = j["trials_run"].get<std::uint64_t>() - BLOCK_TRIALS; }},
      {"trials run too many", [](nlohmann::ordered_json& j) { j["trials_run"] = j["trials_run"].get<std::uint64_t>() + 1; }},
      {"dead ends beyond trials", [](nlohmann::ordered_json& j) { j["dead_ends"] = j["trials_run"].get<std::uint64_t>() + 1; }},
      {"not an object", [](nlohmann::ordered_json& j) { j = nlohmann::ordered_json::array({1, 2}); }},
      {"no sampler of that name", [](nlohmann::ordered_json& j) { j["program"] = "rotatour"; }},
      {"no largest X", [](nlohmann::ordered_json& j) { j.erase("largest_x"); }},
      {"largest X kept for another run", [](nlohmann::ordered_json& j) { j["largest_x_kept"] = 100; }},
      {"largest X not in order", [](nlohmann::ordered_json& j) { std::swap(j["largest_x"][3], j["largest_x"][4]); }},
      {"largest X not hex", [](nlohmann::ordered_json& j) { j["largest_x"][2] = "12.5"; }},
      {"largest X zero", [](nlohmann::ordered_json& j) { j["largest_x"].back() = "0x0p+0"; }},
      {"largest X beyond max X", [](nlohmann::ordered_json& j) { j["max_x"] = j["max_x"].get<double>() * 2; }},
      {"largest X too many", [](nlohmann::ordered_json& j) { j["largest_x"].push_back(j["largest_x"].back()); }},
  };
  // The unchanged shard must be accepted, otherwise every refusal below could come from a fault
  // common to all copies.
  EXPECT_NO_THROW(ShardFromJson(good));
  for (const auto& [what, edit] : edits) {
    // A fresh copy for each edit, so that no refusal is owed to an earlier one.
    nlohmann::ordered_json bad = good;
    edit(bad);
    EXPECT_THROW(ShardFromJson(bad), ShardError) << what;
  }
  // A shard stopped early may hold fewer whole blocks; the merge says so.
  nlohmann::ordered_json stopped = good;
  stopped["stopped_early"] = true;
  // One whole block is fewer trials than this shard's share. The same shortfall is refused above
  // without the stopped_early flag, so the flag must be set along with it.
  stopped["trials_run"] = BLOCK_TRIALS;
  EXPECT_TRUE(ShardFromJson(stopped).stoppedEarly);
}

// Contents that no run writes, each in a file whose form is right (its checksum made anew).
TEST(ShardFileTest, ContentsNoRunWritesAreRefused) {
  const nlohmann::ordered_json good = ShardJson(Shard(1, 3));
  using Json = nlohmann::ordered_json;
  // Reads a sum as hex text so that an edit can put it in another field. Two more digits make it
  // 256 times as large: sum_x followed by "00" as sum_x_free means 256 free nodes on average, more
  // than the 30 nodes of the 5x6 grid.
  const auto sumText = [](const Json& j, const char* name) { return j[name].get<std::string>(); };
  const struct {
    const char* what;
    std::function<void(Json&)> edit;
    const char* message;
  } cases[] = {
      {"bias 5", [](Json& j) { j["bias"] = 5; }, "a bias outside -1 to 1"},
      {"bias -1", [](Json& j) { j["bias"] = -1.0; }, "a bias outside -1 to 1"},
      {"no trials", [](Json& j) { j["trials"] = 0; }, "a run of no trials"},
      {"trials beyond 2^63 - 1", [](Json& j) { j["trials"] = std::uint64_t{1} << 63; }, "a run of no trials or of more"},
      {"seconds negative", [](Json& j) { j["seconds"] = -0.5; }, "a time below 0"},
      {"seconds beyond reason", [](Json& j) { j["seconds"] = 1e300; }, "beyond a billion seconds"},
      {"stopped early with all its trials", [](Json& j) { j["stopped_early"] = true; }, "stopped early that ran all"},
      {"dead ends of pathwalk", [](Json& j) { j["program"] = "pathwalk"; }, "dead ends of a walk that has none"},
      {"sum of squares 0", [](Json& j) { j["sum_x2"] = "0"; }, "a sum of squares below the square of the sum"},
      {"sum of squares as the sum", [&](Json& j) { j["sum_x2"] = sumText(j, "sum_x"); }, "a sum of squares below"},
      {"sum of X all ones", [](Json& j) { j["sum_x"] = std::string(1072, 'f'); }, "a sum of X above the trials times max X"},
      {"max X negative", [](Json& j) { j["max_x"] = -3.0; }, "a max X below 0"},
      {"max X above the sum", [&](Json& j) { j["sum_x"] = "1"; }, "a max X below 0 or above the sum of X"},
      {"free space beyond the grid", [&](Json& j) { j["sum_x_free"] = sumText(j, "sum_x") + "00"; }, "a mean free space"},
      {"length beyond the grid", [&](Json& j) { j["sum_x_length"] = sumText(j, "sum_x") + "00"; }, "a mean length"},
  };
  for (const auto& c : cases) {
    Json bad = good;
    c.edit(bad);
    try {
      // The edited object goes through the full line reader with a matching checksum, so the
      // refusal must come from the check of the contents, and the message shows which one.
      ParseShardLine(checkedjson::CheckedLine(bad));
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const ShardError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.what << ": " << error.what();
    }
  }
}

// Every change of one character of a shard file is refused, or leaves the very shard written.
TEST(ShardFileTest, EveryOneCharacterChangeIsRefusedOrHarmless) {
  // A run of one block keeps few largest X, so the line is short enough to try every place.
  RunParameters small = Parameters();
  small.trials = 200;
  const ShardResult shard = Shard(0, 1, small);
  const std::string line = ShardLine(shard);
  ASSERT_LT(line.size(), 4000u);
  const std::string replacements = "019af\"{}[],:.- ";
  // Three changes at every place; one in the sanitizer build, many times slower at each.
  const std::size_t changesPerPlace = platform::SANITIZED_BUILD ? 1 : 3;
  int refused = 0, harmless = 0;
  for (std::size_t at = 0; at + 1 < line.size(); ++at) {
    for (std::size_t k = 0; k < changesPerPlace; ++k) {
      // Steps through the 15 replacements with the position, so neighbouring places get different
      // ones. An offset of 5 per change keeps the three at one place distinct: place 0 gets '0',
      // '"' and ','.
      const char replacement = replacements[(at + 5 * k) % replacements.size()];
      // Putting the same character back is no change, and would count as harmless without testing
      // anything.
      if (replacement == line[at]) continue;
      std::string changed = line;
      changed[at] = replacement;
      try {
        const ShardResult read = ParseShardLine(changed);
        // An accepted line must carry the same sums and parameters and be written again as the
        // original line, so a change that alters any stored value cannot pass as harmless.
        EXPECT_EQ(read.sums, shard.sums) << changed;
        EXPECT_EQ(read.parameters, shard.parameters) << changed;
        EXPECT_EQ(ShardLine(read), line) << changed;
        ++harmless;
      } catch (const ShardError&) {
        ++refused;
      }
    }
  }
  // More than one change in three refused (the checksum refuses nearly all).
  EXPECT_GT(3 * refused, static_cast<int>(changesPerPlace * line.size()));
}

// A merge of some of a run's shards is refused unless asked for; then it holds those given.
TEST(ShardFileTest, APartialMergeHoldsTheShardsGiven) {
  // Shard 1 of 4 is left out, a gap in the middle and not just a short tail.
  const std::vector<ShardResult> some{Shard(0, 4), Shard(2, 4), Shard(3, 4)};
  EXPECT_THROW(MergeShards("deadwalk", some), ShardError);
  const MergedRun merged = MergeShards("deadwalk", some, true);
  RunSums expected = some[0].sums;
  expected.Merge(some[1].sums);
  expected.Merge(some[2].sums);
  EXPECT_EQ(merged.sums, expected);
  EXPECT_EQ(merged.shardsMerged, 3u);
  EXPECT_EQ(merged.shardCount, 4u);
  // The seconds add up over the shards given, 3 * 1.5 = 4.5, while longestSeconds is the largest
  // single one, 1.5.
  EXPECT_EQ(merged.seconds, 4.5);
  EXPECT_EQ(merged.longestSeconds, 1.5);
  // Allowing a partial merge does no harm to a complete set: both shards count as merged.
  EXPECT_EQ(MergeShards("deadwalk", {Shard(0, 2), Shard(1, 2)}, true).shardsMerged, 2u);
  // Shards of another run or given twice are refused all the same.
  EXPECT_THROW(MergeShards("deadwalk", {Shard(0, 4), Shard(0, 4)}, true), ShardError);
  // The flag excuses missing shards only. Different shard counts still mean different splits,
  // whose blocks could overlap.
  EXPECT_THROW(MergeShards("deadwalk", {Shard(0, 4), Shard(1, 3)}, true), ShardError);
}

}  // namespace
}  // namespace estimate
