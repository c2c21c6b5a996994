/*
 * Runs the dialogue: one bias, then batches of trials, each closed by a report and a drawing of
 * the latest walk. The counts, sums and largest X carry over from batch to batch, so the
 * percentages and means cover all trials so far. RunBatch brings the totals up to date before a
 * report reads them, and the report and picture both use the walk as the last trial left it, so no
 * trial may run between them.
 */
#include "DeadwalkProgram.h"

#include <algorithm>
#include <limits>

#include "GridDrawing.h"
#include "NumberForms.h"

namespace deadwalk {

using platform::FixedForm;
using platform::IntegerForm;
using platform::Real;
using platform::RestOfLine;
using platform::ScientificForm;

namespace {
constexpr std::int32_t MAX_COUNT = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t NODES = DeadEndWalk::TARGET + 1;  // 121 nodes
}  // namespace

DeadwalkProgram::DeadwalkProgram(platform::Console& screen, platform::GraphicsScreen& picture, std::int32_t seed)
    : console(screen), graphics(picture), walk(ran2), progress(screen) {
  ran2.Seed(seed);
}

void DeadwalkProgram::Run() {
  ReadBias();
  while (ReadBatch()) {
    RunBatch();
    ShowPath();
  }
}

void DeadwalkProgram::ReadBias() {
  console.Write(BIAS_PROMPT);
  walk.SetBias(console.ReadReal(RestOfLine::Discard));
}

bool DeadwalkProgram::ReadBatch() {
  for (;;) {
    console.Write(TRIALS_PROMPT);
    const std::int32_t n = console.ReadInteger(RestOfLine::Discard);
    if (n == 0) return false;
    // Taking the smaller of n and the room left avoids an overflowing sum: after 1 trial, a
    // request for 2147483647 adds only 2147483646.
    if (n > 0) {
      // The limit stops at the largest 32-bit count rather than wrapping round.
      batchLimit = trialCount + std::min(n, MAX_COUNT - trialCount);
      return true;
    }
    console.WriteLine(NEGATIVE_TRIALS);
  }
}

void DeadwalkProgram::RunBatch() {
  // Only a trial count already at the largest 32-bit value leaves no room for
  // another trial; the batch then reports at once.
  if (trialCount == batchLimit) {
    // No trial has run in this batch, so the screen and the picture show the walk of the batch
    // before.
    ShowNoLargerScreen();
    return;
  }
  progress.Start(batchLimit - trialCount);
  for (;;) {
    RunTrial();
    ++trialCount;
    progress.Trial();
    // A dead end raises the trial count but adds nothing to the sums, which is how it counts as
    // weight 0 in the mean.
    if (walk.DeadEnd()) {
      ++deadEndCount;
    } else {
      sumX = sumX + walk.X();
      // A walk of L steps visits L + 1 of the 121 nodes, leaving 120 - L free: 88 steps leave 32,
      // shown as 26.4%.
      const std::int32_t f = DeadEndWalk::TARGET - walk.PathLength();
      sumXF = Real::FromInt(f) * walk.X() + sumXF;
      // An equal X is no record, and the first record must exceed the starting maximum of 1. This
      // test comes before the limit test, so a record on a batch's last trial still gets the
      // record screen.
      if (walk.X() > maxX) {
        progress.Finish();
        ShowRecordScreen(f);
        return;
      }
    }
    if (trialCount == batchLimit || progress.StopRequested()) {
      progress.Finish();
      ShowNoLargerScreen();
      return;
    }
  }
}

void DeadwalkProgram::RunTrial() {
  walk.WalkOneTrial();
}

std::string DeadwalkProgram::DeadEndLine() const {
  // 100 times the count is formed exactly in 64 bits before the division.
  const Real share = Real::FromInt(std::int64_t{100} * deadEndCount) / Real::FromInt(trialCount);
  return "Dead ends=" + FixedForm(share, 3, 0) + "%";
}

// The divisor is at least 1, because both callers run only after some trial has been counted.
Real DeadwalkProgram::AverageX() const { return sumX / Real::FromInt(trialCount); }

void DeadwalkProgram::ShowRecordScreen(std::int32_t f) {
  lastWasRecord = true;
  recordCount = static_cast<std::int16_t>(recordCount + 1);
  // Stored before the lines are written, so that "Max. X=" shows the new record.
  maxX = walk.X();
  console.ClearScreen();
  console.Bell();
  console.WriteLine("Bias=" + ScientificForm(walk.Bias()));
  console.WriteLine(IntegerForm(recordCount) + "-th max count=" + IntegerForm(trialCount));
  console.WriteLine("Max. X=" + ScientificForm(maxX));
  console.WriteLine(DeadEndLine());
  console.WriteLine("Av. X=" + ScientificForm(AverageX()));
  const Real freeShare = Real::FromInt(f * 100) / Real::FromInt(NODES);
  console.WriteLine("Free space=" + FixedForm(freeShare, 4, 1) + "% ");
  console.Write("Save screen, or CR to see record X path and continue");
}

void DeadwalkProgram::ShowNoLargerScreen() {
  lastWasRecord = false;
  console.ClearScreen();
  console.WriteLine("NO LARGER X FOUND.");
  console.WriteLine("Bias=" + ScientificForm(walk.Bias()));
  console.WriteLine("Count=" + IntegerForm(trialCount));
  console.WriteLine(DeadEndLine());
  console.WriteLine("Max. X=" + ScientificForm(maxX));
  console.WriteLine("Av. X=" + ScientificForm(AverageX()));
  // While every trial has ended in a dead end the sum is 0, and dividing by it would stop the
  // program.
  if (sumX > Real()) {
    // The mean is weighted by X: the sum of f * X over the sum of X, so walks with a large X
    // dominate it.
    const Real meanFree = Real::FromInt(100) * sumXF / Real::FromInt(NODES) / sumX;
    console.WriteLine("Av.freespace=" + FixedForm(meanFree, 4, 1) + "% ");
  }
  console.WriteLine("LAST X=" + ScientificForm(walk.X()));
  console.WriteLine("CR to see last path:");
}

platform::PictureSubject DeadwalkProgram::PathPicture() const {
  const char* shows = lastWasRecord ? "record" : walk.DeadEnd() ? "dead-end" : "last";
  platform::PictureSubject subject = common::PathSubject(shows, walk.Path(), walk.PathLength());
  // X as the report shows it ("LAST X="), also for a dead end, which counts as 0 in the sums.
  subject.figures = {{"x", walk.X().Value()}, {"dead_end", walk.DeadEnd() ? 1 : 0}};
  // These are totals over all batches; the lower bound of 1 on the divisors keeps them from being
  // zero.
  subject.batchFigures = {{"bias", walk.Bias().Value()},
                          {"trials", trialCount},
                          {"records", recordCount},
                          {"dead_end_percent", 100.0 * deadEndCount / std::max(trialCount, 1)},
                          {"max_x", maxX.Value()},
                          {"mean_x", sumX.Value() / std::max(trialCount, 1)}};
  return subject;
}

void DeadwalkProgram::ShowPath() {
  console.WaitForLine();
  graphics.EnterGraphics();
  common::DrawGrid(graphics);
  graphics.DescribePicture(PathPicture());
  common::DrawPath(graphics, walk.Path(), walk.PathLength());
  // Holds the picture until Enter, since the next call leaves graphics mode.
  console.WaitForLine();
  graphics.ReturnToText();
}

void RunDeadwalk(platform::Console& console, platform::GraphicsScreen& graphics, std::int32_t seed) {
  // The totals live in this object, so each call starts again from zero trials.
  DeadwalkProgram program(console, graphics, seed);
  program.Run();
}

}  // namespace deadwalk
