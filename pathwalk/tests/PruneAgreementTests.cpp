// The dialogue with the fast pruning against the dialogue with the layered
// reference form: the same reports from whole runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Console.h"
#include "Graphics.h"
#include "GridWalk.h"
#include "PathSampler.h"
#include "ProgramRunner.h"
#include "ScriptedSession.h"

namespace {

using pathwalk::PruneForm;

using Session = testing_support::ScriptedSession;

// Returns whether two records of graphics operations are the same, operation by operation.
bool SameOperations(const std::vector<platform::GraphicsOp>& a, const std::vector<platform::GraphicsOp>& b) {
  const auto same = [](const platform::GraphicsOp& x, const platform::GraphicsOp& y) {
    return x.kind == y.kind && x.x1 == y.x1 && x.y1 == y.y1 && x.x2 == y.x2 && x.y2 == y.y2 && x.units == y.units;
  };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

// Runs a whole dialogue with the given prune form.
Session RunWith(PruneForm form, const std::string& script, std::int32_t seed) {
  return testing_support::RunScripted(
      script, [&](platform::Console& c, platform::GraphicsScreen& g) { pathwalk::RunPathwalk(c, g, seed, form); });
}

// Whole sessions of batches with records and no-larger screens: the same
// text to the last character and the same pictures with either form.
TEST(PathwalkPruneAgreement, WholeRunsGiveTheSameReports) {
  const struct {
    const char* bias;
    std::int32_t seed;
  } RUNS[] = {{"0", 5}, {"0.5", 31999}, {"0.95", 12345}, {"-0.6", 0}};
  for (const auto& run : RUNS) {
    std::string script = std::string(run.bias) + "\n";
    for (int batch = 0; batch < 8; ++batch) script += "60\n\n\n";
    script += "0\n";
    const Session fast = RunWith(PruneForm::Fast, script, run.seed);
    const Session literal = RunWith(PruneForm::Literal, script, run.seed);
    EXPECT_EQ(fast.exitCode, 0);
    EXPECT_EQ(literal.exitCode, 0);
    EXPECT_EQ(fast.text, literal.text) << "bias " << run.bias;
    EXPECT_TRUE(SameOperations(fast.operations, literal.operations)) << "bias " << run.bias;
    EXPECT_NE(fast.text.find("NO LARGER X FOUND"), std::string::npos);
    EXPECT_NE(fast.text.find("-th max"), std::string::npos);
  }
}

}  // namespace
