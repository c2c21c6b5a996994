/*
 * Holds a dialogue that reads a bias and then runs batches of pruned random walks, with totals
 * that carry over from batch to batch. Each trial adds its weight X to the shared sums and decides
 * whether the batch goes on. The report then marks the last trial as a record or not, and the
 * picture takes its label from that mark, so the report must come before the drawing.
 */
#include "PathSampler.h"

#include <algorithm>

#include "GridDrawing.h"
#include "NumberForms.h"

namespace pathwalk {

using platform::FixedForm;
using platform::IntegerForm;
using platform::Real;
using platform::RestOfLine;
using platform::ScientificForm;

PathSampler::PathSampler(platform::Console& console, platform::GraphicsScreen& graphics, std::int32_t seed,
                         PruneForm form)
    : console_(console), graphics_(graphics), progress_(console) {
  walk_.Generator().Seed(seed);
  walk_.SetPruneForm(form);
}

void PathSampler::Run() {
  ReadBias();
  for (;;) {
    const std::int32_t n = ReadTrials();
    if (n == 0) return;
    RunBatch(n);
  }
}

void PathSampler::ReadBias() {
  console_.Write("Bias in favor of moving away from target (should be < 1) ");
  // What follows the bias on its line stays readable, so "0.5 1" also answers the trials prompt.
  walk_.SetBias(console_.ReadReal(RestOfLine::Keep));
}

std::int32_t PathSampler::ReadTrials() {
  for (;;) {
    console_.Write(" No. of additional trials to find larger X");
    console_.Write(" before I give up (0 to exit) ");
    // With the rest of the line dropped, "-1 2" is refused once and the 2 is not taken as an
    // answer.
    const std::int32_t n = console_.ReadInteger(RestOfLine::Discard);
    if (n >= 0) return n;
    // A negative count would put the limit behind the trial count, and the batch might never end.
    console_.WriteLine("The number of trials must not be negative.");
  }
}

std::int32_t PathSampler::BatchLimit(std::int32_t trialCount, std::int32_t n) {
  // The sum needs 64 bits: 2147483640 trials plus 100 more would overflow 32 bits, and is capped
  // at 2147483647.
  const std::int64_t limit = static_cast<std::int64_t>(trialCount) + n;
  return static_cast<std::int32_t>(std::min<std::int64_t>(limit, TRIAL_COUNT_MAX));
}

// n must be above 0, because RunTrial counts first and then tests the limit for equality, so a
// batch starting at its limit would step past it.
void PathSampler::RunBatch(std::int32_t n) {
  batchLimit_ = BatchLimit(trialCount_, n);
  console_.WriteLine("Recordbreaking X-values:");
  TrialOutcome outcome = TrialOutcome::Continue;
  // Once the count stands at its largest value no further trial can be counted.
  if (trialCount_ == TRIAL_COUNT_MAX) outcome = TrialOutcome::BatchLimit;
  progress_.Start(batchLimit_ - trialCount_);
  while (outcome == TrialOutcome::Continue) {
    outcome = RunTrial();
    progress_.Trial();
    if (outcome == TrialOutcome::Continue && progress_.StopRequested()) outcome = TrialOutcome::BatchLimit;
  }
  progress_.Finish();
  if (outcome == TrialOutcome::Record)
    ShowRecordScreen();
  else
    ShowNoLargerScreen();
  Display();
}

TrialOutcome PathSampler::RunTrial() {
  walk_.WalkOneTrial();
  const Real x = walk_.Weight();
  // A path of 20 steps covers 21 of the 121 nodes and leaves 100 free.
  freeCount_ = TARGET_NODE - walk_.PathLength();
  sumXF_ = Real::FromInt(freeCount_) * x + sumXF_;
  sumX_ = sumX_ + x;
  ++trialCount_;
  // Testing for a record first lets one on the batch's last trial count as a record. An equal X is
  // none, and maxX_ keeps its old value until ShowRecordScreen raises it.
  if (x > maxX_) return TrialOutcome::Record;
  if (trialCount_ == batchLimit_) return TrialOutcome::BatchLimit;
  return TrialOutcome::Continue;
}

void PathSampler::WriteRunLines() {
  console_.WriteLine("Bias=" + ScientificForm(walk_.Bias()));
  console_.WriteLine("Count=" + IntegerForm(trialCount_));
  console_.WriteLine("Max. X=" + ScientificForm(maxX_));
  // Dividing natural logarithms gives the base 10 one. If every X so far underflowed to 0, the run
  // ends here with run-time error 207.
  console_.WriteLine("log(max X)=" + FixedForm(maxX_.Ln() / Real::FromInt(10).Ln(), 6, 2));
  console_.WriteLine("Av. X=" + ScientificForm(sumX_ / Real::FromInt(trialCount_)));
}

std::string PathSampler::AverageFreespaceLine() const {
  // Weights of 2 and 6 with 100 and 60 free nodes give sums of 560 and 8, a mean of 70 nodes or
  // 57.9 percent.
  const Real share = Real::FromInt(100) * sumXF_ / Real::FromInt(GRID_NODES) / sumX_;
  return "Av.freespace=" + FixedForm(share, 4, 1) + "% ";
}

void PathSampler::ShowRecordScreen() {
  lastWasRecord_ = true;
  ++recordCount_;
  maxX_ = walk_.Weight();
  console_.ClearScreen();
  console_.Bell();
  console_.WriteLine(IntegerForm(recordCount_) + "-th max");
  WriteRunLines();
  const Real freeShare = Real::FromInt(freeCount_ * 100) / Real::FromInt(GRID_NODES);
  console_.WriteLine("Freespace=" + FixedForm(freeShare, 4, 1) + "% ");
  console_.WriteLine(AverageFreespaceLine());
  console_.Write("Save screen, or CR to see record X path and continue");
}

void PathSampler::ShowNoLargerScreen() {
  lastWasRecord_ = false;
  console_.Bell();
  console_.WriteLine("NO LARGER X FOUND");
  WriteRunLines();
  console_.WriteLine(AverageFreespaceLine());
  console_.WriteLine("LAST X=" + ScientificForm(walk_.Weight()));
  console_.Write("CR to see last path and continue:");
}

platform::PictureSubject PathSampler::PathPicture() const {
  platform::PictureSubject subject =
      common::PathSubject(lastWasRecord_ ? "record" : "last", walk_.Path(), walk_.PathLength());
  subject.figures = {{"x", walk_.Weight().Value()}, {"freespace_percent", 100.0 * freeCount_ / GRID_NODES}};
  subject.batchFigures = {{"bias", walk_.Bias().Value()},
                          {"trials", trialCount_},
                          {"records", recordCount_},
                          {"max_x", maxX_.Value()},
                          {"mean_x", sumX_.Value() / trialCount_},
                          {"mean_freespace_percent", 100.0 * sumXF_.Value() / GRID_NODES / sumX_.Value()}};
  return subject;
}

void PathSampler::Display() {
  // The report stays up until Enter; input that ends here ends the program before graphics mode is
  // entered.
  console_.WaitForLine();
  graphics_.EnterGraphics();
  common::DrawGrid(graphics_);
  graphics_.DescribePicture(PathPicture());
  common::DrawPath(graphics_, walk_.Path(), walk_.PathLength());
  console_.WaitForLine();
  graphics_.ReturnToText();
}

void RunPathwalk(platform::Console& console, platform::GraphicsScreen& graphics, std::int32_t seed,
                 PruneForm form) {
  PathSampler sampler(console, graphics, seed, form);
  sampler.Run();
}

}  // namespace pathwalk
