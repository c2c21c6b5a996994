// The whole dialogue of deadwalk, driven by a scripted console and the
// recording screen with fixed seeds. The expected screens and walks were
// worked out apart from this code, from the generator's values for each seed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Console.h"
#include "DeadwalkProgram.h"
#include "Graphics.h"
#include "LineInput.h"
#include "ProgramRunner.h"
#include "ScriptedSession.h"
#include "ProgramStop.h"
#include "TextOutput.h"

namespace deadwalk {
namespace {

using platform::GraphicsOp;
using platform::LineSegment;

const std::string BIAS = "Bias in favor of moving away from target (should be < 1) ";
const std::string TRIALS = "Trials to find larger X before I give up: (0 to exit) ";
constexpr std::size_t GRID_LINES = 121 * 4;

// Seed 4, bias 0, one trial: the walk stops after ten steps at node 34.
const std::string DEAD_END_SCREEN =
    "\fNO LARGER X FOUND.\r\n"
    "Bias= 0.0000000000E+00\r\n"
    "Count=1\r\n"
    "Dead ends=100%\r\n"
    "Max. X= 1.0000000000E+00\r\n"
    "Av. X= 0.0000000000E+00\r\n"
    "LAST X= 5.1840000000E+03\r\n"
    "CR to see last path:\r\n";
const std::vector<int> DEAD_END_WALK = {0, 11, 22, 33, 44, 45, 46, 35, 24, 23, 34};

struct DialogueResult {
  int exitCode;
  std::string text;
  std::size_t unread;
  std::vector<std::vector<LineSegment>> displays;  // the lines drawn in each entry of graphics mode
  int returns;                                     // returns to text mode
  int closes;
};

// Runs the whole program on the script with RAN2 seeded from seed.
DialogueResult RunScript(const std::string& script, std::int32_t seed) {
  const testing_support::ScriptedSession session = testing_support::RunScripted(
      script, [&](platform::Console& c, platform::GraphicsScreen& g) { RunDeadwalk(c, g, seed); });
  DialogueResult result{session.exitCode, session.text, session.unread, {}, 0, 0};
  for (const GraphicsOp& op : session.operations) {
    switch (op.kind) {
      case GraphicsOp::Kind::Enter: result.displays.emplace_back(); break;
      case GraphicsOp::Kind::LineTo:
      case GraphicsOp::Kind::Line: result.displays.back().push_back({op.x1, op.y1, op.x2, op.y2}); break;
      case GraphicsOp::Kind::ReturnToText: ++result.returns; break;
      case GraphicsOp::Kind::Close: ++result.closes; break;
      default: break;
    }
  }
  return result;
}

// Returns the segments of a walk given by its nodes, as the picture must show them.
std::vector<LineSegment> Segments(const std::vector<int>& nodes) {
  std::vector<LineSegment> segments;
  for (std::size_t k = 0; k + 1 < nodes.size(); ++k) {
    const int a = nodes[k], b = nodes[k + 1];
    segments.push_back({100 + 26 * (a % 11), 6 + 26 * (a / 11), 100 + 26 * (b % 11), 6 + 26 * (b / 11)});
  }
  return segments;
}

// Returns the lines of the display after the grid: the walk's segments.
std::vector<LineSegment> WalkLines(const std::vector<LineSegment>& display) {
  if (display.size() < GRID_LINES) return {};
  return {display.begin() + GRID_LINES, display.end()};
}

// Checks that the segments join up into a walk from node 0 to the target.
void ExpectWalkToTarget(const std::vector<LineSegment>& walk, std::size_t steps) {
  ASSERT_EQ(walk.size(), steps);
  EXPECT_EQ(walk.front().x1, 100);
  EXPECT_EQ(walk.front().y1, 6);
  EXPECT_EQ(walk.back().x2, 360);
  EXPECT_EQ(walk.back().y2, 266);
  for (std::size_t k = 1; k < walk.size(); ++k) {
    EXPECT_EQ(walk[k].x1, walk[k - 1].x2);
    EXPECT_EQ(walk[k].y1, walk[k - 1].y2);
  }
}

TEST(DeadwalkDialogueTest, SessionWithRecordsAndBatchesEndingAtTheTargetAndInADeadEnd) {
  const DialogueResult result = RunScript("0.5\n20\n\n\n200\n\n\n5\n\n\n100\n\n\n0\n", 4);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.unread, 0u);
  EXPECT_EQ(result.text,
            BIAS + TRIALS +
                "\f\aBias= 5.0000000000E-01\r\n"
                "1-th max count=9\r\n"
                "Max. X= 5.3897109190E+23\r\n"
                "Dead ends= 89%\r\n"
                "Av. X= 5.9885676878E+22\r\n"
                "Free space=26.4% \r\n"
                "Save screen, or CR to see record X path and continue" +
                TRIALS +
                "\fNO LARGER X FOUND.\r\n"
                "Bias= 5.0000000000E-01\r\n"
                "Count=209\r\n"
                "Dead ends= 87%\r\n"
                "Max. X= 5.3897109190E+23\r\n"
                "Av. X= 4.9172113182E+21\r\n"
                "Av.freespace=24.2% \r\n"
                "LAST X= 2.9818564877E+20\r\n"
                "CR to see last path:\r\n" +
                TRIALS +
                "\fNO LARGER X FOUND.\r\n"
                "Bias= 5.0000000000E-01\r\n"
                "Count=214\r\n"
                "Dead ends= 86%\r\n"
                "Max. X= 5.3897109190E+23\r\n"
                "Av. X= 7.2224125464E+21\r\n"
                "Av.freespace=27.7% \r\n"
                "LAST X= 1.0754458162E+06\r\n"
                "CR to see last path:\r\n" +
                TRIALS +
                "\f\aBias= 5.0000000000E-01\r\n"
                "2-th max count=288\r\n"
                "Max. X= 1.5619453223E+24\r\n"
                "Dead ends= 86%\r\n"
                "Av. X= 1.3286922546E+22\r\n"
                "Free space=14.9% \r\n"
                "Save screen, or CR to see record X path and continue" +
                TRIALS);

  ASSERT_EQ(result.displays.size(), 4u);
  EXPECT_EQ(result.returns, 4);
  EXPECT_EQ(result.closes, 0);
  for (const auto& display : result.displays) ASSERT_GE(display.size(), GRID_LINES);
  // The record walks (free space 26.4% and 14.9%: 88 and 102 steps) and the
  // last walk of the second batch, which reached the target in 72 steps.
  ExpectWalkToTarget(WalkLines(result.displays[0]), 88);
  ExpectWalkToTarget(WalkLines(result.displays[1]), 72);
  ExpectWalkToTarget(WalkLines(result.displays[3]), 102);
  // The third batch ended on a walk that stopped at node 18 after 20 steps.
  EXPECT_EQ(WalkLines(result.displays[2]),
            Segments({0, 1, 12, 13, 2, 3, 4, 15, 16, 5, 6, 7, 8, 9, 20, 19, 30, 29, 28, 17, 18}));
}

TEST(DeadwalkDialogueTest, BatchEndingOnADeadEndShowsThatWalksWeightAndDrawsItToWhereItStopped) {
  const DialogueResult result = RunScript("0\n1\n\n\n0\n", 4);
  EXPECT_EQ(result.exitCode, 0);
  // No walk has reached the target: "Av. X=" is 0 and "Av.freespace=" is left out.
  EXPECT_EQ(result.text, BIAS + TRIALS + DEAD_END_SCREEN + TRIALS);
  ASSERT_EQ(result.displays.size(), 1u);
  EXPECT_EQ(WalkLines(result.displays[0]), Segments(DEAD_END_WALK));
  EXPECT_EQ(result.returns, 1);
}

TEST(DeadwalkDialogueTest, RecordOnTheBatchLimitShowsTheRecordScreen) {
  const DialogueResult result = RunScript("0\n1\n\n\n0\n", 0);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.text, BIAS + TRIALS +
                             "\f\aBias= 0.0000000000E+00\r\n"
                             "1-th max count=1\r\n"
                             "Max. X= 5.8290974926E+21\r\n"
                             "Dead ends=  0%\r\n"
                             "Av. X= 5.8290974926E+21\r\n"
                             "Free space=44.6% \r\n"
                             "Save screen, or CR to see record X path and continue" +
                             TRIALS);
  ASSERT_EQ(result.displays.size(), 1u);
  ExpectWalkToTarget(WalkLines(result.displays[0]), 66);
}

TEST(DeadwalkDialogueTest, TextAfterTheBiasIsDiscarded) {
  // Were the 7 read as the trials, the batch would go on to a record at trial 2.
  const DialogueResult result = RunScript("0 7\n1\n\n\n0\n", 4);
  EXPECT_EQ(result.text, BIAS + TRIALS + DEAD_END_SCREEN + TRIALS);
}

TEST(DeadwalkDialogueTest, AnswerZeroEndsAtOnce) {
  for (const char* script : {"0\n0\n", "0.5\n  0 trials\n1\n"}) {
    SCOPED_TRACE(script);
    const DialogueResult result = RunScript(script, 4);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.text, BIAS + TRIALS);
    EXPECT_TRUE(result.displays.empty());
    EXPECT_EQ(result.returns, 0);
  }
}

TEST(DeadwalkDialogueTest, NegativeTrialsAreRefusedAndAskedForAgain) {
  const DialogueResult result = RunScript("0\n-5\n$80000000\n1\n\n\n0\n", 4);
  EXPECT_EQ(result.exitCode, 0);
  const std::string refusal = "The number of trials must not be negative.\r\n";
  EXPECT_EQ(result.text, BIAS + TRIALS + refusal + TRIALS + refusal + TRIALS + DEAD_END_SCREEN + TRIALS);
}

TEST(DeadwalkDialogueTest, LargestBatchAfterEarlierTrialsRunsOnToTheNextRecord) {
  // The limit 1 + 2147483647 stops at the largest 32-bit count; the second
  // trial of seed 4 is the first to reach the target.
  const DialogueResult result = RunScript("0\n1\n\n\n2147483647\n\n\n0\n", 4);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.text, BIAS + TRIALS + DEAD_END_SCREEN + TRIALS +
                             "\f\aBias= 0.0000000000E+00\r\n"
                             "1-th max count=2\r\n"
                             "Max. X= 2.2315420166E+11\r\n"
                             "Dead ends= 50%\r\n"
                             "Av. X= 1.1157710083E+11\r\n"
                             "Free space=76.0% \r\n"
                             "Save screen, or CR to see record X path and continue" +
                             TRIALS);
}

TEST(DeadwalkDialogueTest, PictureComesBetweenTheTwoWaitsForEnter) {
  // The input ends at the first wait: nothing is drawn.
  DialogueResult result = RunScript("0\n1\n", 4);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(result.displays.empty());
  // The input ends at the second wait: the picture is up and not yet left.
  result = RunScript("0\n1\n\n", 4);
  EXPECT_EQ(result.exitCode, 0);
  ASSERT_EQ(result.displays.size(), 1u);
  EXPECT_EQ(WalkLines(result.displays[0]), Segments(DEAD_END_WALK));
  EXPECT_EQ(result.returns, 0);
}

TEST(DeadwalkDialogueTest, FaultsEndTheProgramWithTheRunTimeErrorStop) {
  struct Case {
    const char* script;
    int code;
  };
  // Bias 3: a weight sum of 0 at the first node with two choices towards the
  // target and one away; bias -1E38: a weight sum beyond the real range; and
  // a bias that is no number.
  for (const Case& test : {Case{"3\n10\n", platform::DIVISION_BY_ZERO}, Case{"-1E38\n10\n", platform::REAL_OVERFLOW},
                           Case{"x\n", platform::INVALID_NUMBER}}) {
    SCOPED_TRACE(test.script);
    const DialogueResult result = RunScript(test.script, 4);
    EXPECT_EQ(result.exitCode, test.code);
    const std::string stop = platform::RuntimeErrorText(test.code) + "\r\n";
    ASSERT_GE(result.text.size(), stop.size());
    EXPECT_EQ(result.text.substr(result.text.size() - stop.size()), stop);
    EXPECT_TRUE(result.displays.empty());
  }
}

}  // namespace
}  // namespace deadwalk
