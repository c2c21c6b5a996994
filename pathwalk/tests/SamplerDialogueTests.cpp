// The sampler's dialogue driven with a scripted console, a recording graphics
// screen and a fixed seed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Console.h"
#include "Graphics.h"
#include "NumberForms.h"
#include "PathSampler.h"
#include "ProgramRunner.h"
#include "ScriptedSession.h"
#include "PrunedWalkModel.h"

namespace {

using platform::FixedForm;
using platform::GraphicsOp;
using platform::Real;
using platform::ScientificForm;

const std::string BIAS_PROMPT = "Bias in favor of moving away from target (should be < 1) ";
const std::string TRIALS_PROMPT = " No. of additional trials to find larger X before I give up (0 to exit) ";
const std::string NEGATIVE_REFUSAL = "The number of trials must not be negative.\r\n";

using Session = testing_support::ScriptedSession;
using testing_support::Occurrences;

Session RunScript(const std::string& script, std::int32_t seed, bool graphicsWorks = true) {
  return testing_support::RunScripted(
      script, [&](platform::Console& c, platform::GraphicsScreen& g) { pathwalk::RunPathwalk(c, g, seed); },
      graphicsWorks);
}

std::size_t CountKind(const std::vector<GraphicsOp>& operations, GraphicsOp::Kind kind) {
  return static_cast<std::size_t>(
      std::count_if(operations.begin(), operations.end(), [kind](const GraphicsOp& op) { return op.kind == kind; }));
}

// Returns the node whose centre is at (x, y) on the picture.
int NodeAt(int x, int y) { return (y - 6) / 26 * 11 + (x - 100) / 26; }

// Returns the path drawn in each picture: what follows the 121 squares (five operations each).
std::vector<std::vector<int>> PathsDrawn(const std::vector<GraphicsOp>& operations) {
  std::vector<std::vector<int>> paths;
  for (std::size_t at = 0; at < operations.size(); ++at) {
    if (operations[at].kind != GraphicsOp::Kind::Enter) continue;
    std::vector<int> path;
    for (std::size_t op = at + 1 + 121 * 5; op < operations.size(); ++op) {
      const GraphicsOp& line = operations[op];
      if (line.kind != GraphicsOp::Kind::LineTo) {
        if (line.kind != GraphicsOp::Kind::MoveTo) break;
        continue;
      }
      if (path.empty()) path.push_back(NodeAt(line.x1, line.y1));
      path.push_back(NodeAt(line.x2, line.y2));
    }
    paths.push_back(path);
  }
  return paths;
}

// What a run of single-trial batches must show, worked out from each drawn
// path with the reference walk model.
class ExpectedRun {
 public:
  explicit ExpectedRun(double bias) : bias_(bias) {}

  // Returns the text of a batch of one trial over the given path.
  std::string Batch(const std::vector<int>& path) {
    const double x = pathwalk_testing::ReferenceWeight(path, bias_);
    const int f = 120 - static_cast<int>(path.size() - 1);
    sumXF_ = f * x + sumXF_;
    sumX_ = sumX_ + x;
    ++count_;
    std::string text = TRIALS_PROMPT + "Recordbreaking X-values:\r\n";
    if (x > maxX_) {
      ++records_;
      maxX_ = x;
      text += "\f\a" + std::to_string(records_) + "-th max\r\n" + RunLines();
      text += "Freespace=" + FixedForm(Real::Of(f * 100 / 121.0), 4, 1) + "% \r\n";
      text += AverageFreespace() + "Save screen, or CR to see record X path and continue";
    } else {
      text += "\aNO LARGER X FOUND\r\n" + RunLines() + AverageFreespace();
      text += "LAST X=" + ScientificForm(Real::Of(x)) + "\r\nCR to see last path and continue:";
    }
    return text;
  }
  int Records() const { return records_; }
  int Count() const { return count_; }

 private:
  std::string RunLines() const {
    return "Bias=" + ScientificForm(Real::Of(bias_)) + "\r\nCount=" + std::to_string(count_) + "\r\nMax. X=" +
           ScientificForm(Real::Of(maxX_)) + "\r\nlog(max X)=" +
           FixedForm(Real::Of(std::log(maxX_) / std::log(10.0)), 6, 2) + "\r\nAv. X=" +
           ScientificForm(Real::Of(sumX_ / count_)) + "\r\n";
  }
  std::string AverageFreespace() const {
    return "Av.freespace=" + FixedForm(Real::Of(100 * sumXF_ / 121 / sumX_), 4, 1) + "% \r\n";
  }

  double bias_;
  double maxX_ = 0, sumX_ = 0, sumXF_ = 0;
  int count_ = 0, records_ = 0;
};

// A whole session of single-trial batches, compared character for character
// with the screens worked out from the drawn paths.
TEST(PathwalkDialogue, WholeSessionOfRecordAndNoLargerScreens) {
  constexpr int BATCHES = 12;
  std::string script = "0.25\n";
  for (int i = 0; i < BATCHES; ++i) script += "1\n\n\n";
  script += "0\n";
  const Session session = RunScript(script, 3);
  ASSERT_EQ(session.exitCode, 0);
  const std::vector<std::vector<int>> paths = PathsDrawn(session.operations);
  ASSERT_EQ(paths.size(), static_cast<std::size_t>(BATCHES));
  ExpectedRun expected(0.25);
  std::string text = BIAS_PROMPT;
  for (const std::vector<int>& path : paths) {
    ASSERT_TRUE(pathwalk_testing::IsSelfAvoidingCornerPath(path));
    text += expected.Batch(path);
  }
  text += TRIALS_PROMPT;
  EXPECT_EQ(session.text, text);
  // The seed gives both screens; the first trial is the first record.
  EXPECT_GE(expected.Records(), 2);
  EXPECT_LT(expected.Records(), BATCHES - 1);
  EXPECT_NE(session.text.find("\f\a1-th max\r\nBias= 2.5000000000E-01\r\nCount=1\r\n"), std::string::npos);
  EXPECT_EQ(session.text.find("NO LARGER X FOUND"), session.text.find("\aNO LARGER X FOUND") + 1);
  // Graphics mode is entered for every picture and left by the return to text, never closed.
  EXPECT_EQ(CountKind(session.operations, GraphicsOp::Kind::Enter), static_cast<std::size_t>(BATCHES));
  EXPECT_EQ(CountKind(session.operations, GraphicsOp::Kind::ReturnToText), static_cast<std::size_t>(BATCHES));
  EXPECT_EQ(CountKind(session.operations, GraphicsOp::Kind::Close), 0u);
}

// The first trial's record screen with its values worked out by hand from the
// path's steps: this seed's first walk at bias 0 halves its probability at 24
// steps with two choices and takes 1/3 at 3 steps with three.
TEST(PathwalkDialogue, FirstTrialRecordScreen) {
  const Session session = RunScript("0\n1\n\n\n0\n", 7);
  ASSERT_EQ(session.exitCode, 0);
  const std::vector<std::vector<int>> paths = PathsDrawn(session.operations);
  ASSERT_EQ(paths.size(), 1u);
  const std::vector<int>& path = paths[0];
  int twos = 0, threes = 0;
  for (std::size_t k = 0; k + 1 < path.size(); ++k) {
    const std::size_t n =
        pathwalk_testing::ChoicesAfter(std::vector<int>(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(k) + 1), 0)
            .nodes.size();
    twos += n == 2;
    threes += n == 3;
  }
  double x = 1;
  for (int i = 0; i < twos; ++i) x = x / 0.5;
  for (int i = 0; i < threes; ++i) x = x / (1.0 / 3);
  const int f = 120 - static_cast<int>(path.size() - 1);
  const std::string expected = BIAS_PROMPT + TRIALS_PROMPT + "Recordbreaking X-values:\r\n\f\a1-th max\r\n" +
                               "Bias= 0.0000000000E+00\r\nCount=1\r\nMax. X=" + ScientificForm(Real::Of(x)) +
                               "\r\nlog(max X)=" + FixedForm(Real::Of(std::log10(x)), 6, 2) + "\r\nAv. X=" +
                               ScientificForm(Real::Of(x)) + "\r\nFreespace=" +
                               FixedForm(Real::Of(f * 100 / 121.0), 4, 1) + "% \r\nAv.freespace=" +
                               FixedForm(Real::Of(f * 100 / 121.0), 4, 1) +
                               "% \r\nSave screen, or CR to see record X path and continue" + TRIALS_PROMPT;
  EXPECT_EQ(session.text, expected);
  EXPECT_EQ(session.text.find("NO LARGER"), std::string::npos);
  RecordProperty("steps", static_cast<int>(path.size() - 1));
}

TEST(PathwalkDialogue, BiasAndTrialsOnOneLine) {
  const Session session = RunScript("0.5 1\n\n\n0\n", 99);
  EXPECT_EQ(session.exitCode, 0);
  EXPECT_TRUE(session.text.starts_with(BIAS_PROMPT + TRIALS_PROMPT +
                                       "Recordbreaking X-values:\r\n\f\a1-th max\r\nBias= 5.0000000000E-01\r\nCount=1\r\n"));
  EXPECT_EQ(Occurrences(session.text, TRIALS_PROMPT), 2);
  EXPECT_EQ(session.unread, 0u);
}

TEST(PathwalkDialogue, EmptyLinesAreSkippedWithoutThePromptAgain) {
  const Session session = RunScript("\n\n0.25\n  \n\n1\n\n\n\n\n0\n", 5);
  EXPECT_EQ(session.exitCode, 0);
  EXPECT_EQ(Occurrences(session.text, BIAS_PROMPT), 1);
  EXPECT_EQ(Occurrences(session.text, TRIALS_PROMPT), 2);
  EXPECT_EQ(Occurrences(session.text, "Count=1\r\n"), 1);
  EXPECT_EQ(CountKind(session.operations, GraphicsOp::Kind::Enter), 1u);
}

TEST(PathwalkDialogue, ZeroEndsAtOnce) {
  const Session session = RunScript("0\n0\n5\n\n", 1);
  EXPECT_EQ(session.exitCode, 0);
  EXPECT_EQ(session.text, BIAS_PROMPT + TRIALS_PROMPT);
  EXPECT_TRUE(session.operations.empty());
  EXPECT_EQ(session.unread, 3u);
}

TEST(PathwalkDialogue, NegativeTrialsAreRefusedAndAskedAgain) {
  const Session session = RunScript("0\n-3\n-1 2\n0\n", 1);
  EXPECT_EQ(session.exitCode, 0);
  EXPECT_EQ(session.text, BIAS_PROMPT + TRIALS_PROMPT + NEGATIVE_REFUSAL + TRIALS_PROMPT + NEGATIVE_REFUSAL + TRIALS_PROMPT);
  EXPECT_TRUE(session.operations.empty());
}

// The picture comes between two waits for Enter; input that ends at either wait ends the program normally.
TEST(PathwalkDialogue, PictureBetweenTwoWaits) {
  const Session beforePicture = RunScript("0\n1\n", 3);
  EXPECT_EQ(beforePicture.exitCode, 0);
  EXPECT_TRUE(beforePicture.text.ends_with("Save screen, or CR to see record X path and continue"));
  EXPECT_TRUE(beforePicture.operations.empty());

  const Session duringPicture = RunScript("0\n1\n\n", 3);
  EXPECT_EQ(duringPicture.exitCode, 0);
  ASSERT_FALSE(duringPicture.operations.empty());
  EXPECT_EQ(duringPicture.operations.front().kind, GraphicsOp::Kind::Enter);
  EXPECT_EQ(CountKind(duringPicture.operations, GraphicsOp::Kind::ReturnToText), 0u);
  const std::size_t steps = PathsDrawn(duringPicture.operations).at(0).size() - 1;
  EXPECT_EQ(duringPicture.operations.size(), 1 + 121 * 5 + 2 * steps);
}

TEST(PathwalkDialogue, GraphicsThatCannotBeEnteredEndsWithExitCode1) {
  const Session session = RunScript("0\n1\n\n\n0\n", 3, false);
  EXPECT_EQ(session.exitCode, 1);
  // Off a terminal nothing echoes the Enter, so the message follows the prompt.
  EXPECT_TRUE(session.text.ends_with("continueBGI Error: Graphics not initialized (use InitGraph)\r\n"));
}

TEST(PathwalkDialogue, BadNumbersAreTheRuntimeError106) {
  for (const std::string script : {"x\n", "0.5\n1.5\n", "0\n3000000000\n"}) {
    SCOPED_TRACE(script);
    const Session session = RunScript(script, 3);
    EXPECT_EQ(session.exitCode, 106);
    EXPECT_TRUE(session.text.ends_with("Runtime error 106 at 0000:006A.\r\n"));
  }
}

// A bias of 1E10 gives the choice away from the target a "probability" of
// about 5E9, so X underflows to 0 within a few steps: no record, and the
// no-larger screen takes the logarithm of a max X of 0, the run-time error 207.
// At 1E30 the two weights 1 + bias and 1 - bias cancel: a division by zero.
TEST(PathwalkDialogue, BiasFarOutsideTheUnitRange) {
  const Session session = RunScript("1E10\n1\n", 3);
  EXPECT_EQ(session.exitCode, 207);
  EXPECT_TRUE(session.text.ends_with("\aNO LARGER X FOUND\r\nBias= 1.0000000000E+10\r\nCount=1\r\nMax. X= 0.0000000000E+00\r\n"
                                     "Runtime error 207 at 0000:00CF.\r\n"));
  const Session cancelled = RunScript("1E30\n1\n", 3);
  EXPECT_EQ(cancelled.exitCode, 200);
  EXPECT_TRUE(cancelled.text.ends_with("Recordbreaking X-values:\r\nRuntime error 200 at 0000:00C8.\r\n"));
}

// Batches count from the trials already done: after 10 trials a batch of 5 ends
// at 15 at the latest, earlier only at a record.
TEST(PathwalkDialogue, ABatchCountsOnFromTheTrialsDone) {
  int endedAtLimit = 0, endedAtRecord = 0;
  for (std::int32_t seed = 0; seed < 30; ++seed) {
    platform::ScriptInput input(std::string(200, '\n'));
    platform::StringOutput output;
    platform::Console console(input, output, false);
    platform::RecordingGraphics graphics;
    pathwalk::PathSampler sampler(console, graphics, seed);
    while (sampler.TrialCount() < 10) sampler.RunBatch(10 - sampler.TrialCount());
    ASSERT_EQ(sampler.TrialCount(), 10);
    const std::int32_t records = sampler.RecordCount();
    output.Clear();
    sampler.RunBatch(5);
    EXPECT_EQ(sampler.BatchLimitNow(), 15);
    EXPECT_GT(sampler.TrialCount(), 10);
    EXPECT_LE(sampler.TrialCount(), 15);
    EXPECT_NE(output.Text().find("Count=" + std::to_string(sampler.TrialCount()) + "\r\n"), std::string::npos);
    if (sampler.RecordCount() > records) {
      ++endedAtRecord;
      EXPECT_EQ(output.Text().find("NO LARGER"), std::string::npos);
    } else {
      ++endedAtLimit;
      EXPECT_EQ(sampler.TrialCount(), 15);
      EXPECT_NE(output.Text().find("NO LARGER X FOUND"), std::string::npos);
    }
  }
  EXPECT_GT(endedAtLimit, 0);
  EXPECT_GT(endedAtRecord, 0);
}

}  // namespace
