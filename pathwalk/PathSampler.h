#pragma once
// The sampler as the user meets it: it reads a bias, then batches of trials.
// Each trial grows one pruned walk from the start to the target; a batch runs
// until a trial beats the largest X so far (a record) or until the batch limit,
// then shows the record screen or the no-larger screen, draws the grid with the
// last trial's path, and asks for the next batch. The answer 0 ends the run.
//
// The mean of X over all trials estimates the number of self-avoiding paths
// between the grid's opposite corners.

#include <cstdint>

#include "Console.h"
#include "Graphics.h"
#include "GridWalk.h"
#include "BatchProgress.h"
#include "Real.h"

namespace pathwalk {

// How a trial leaves its batch.
enum class TrialOutcome { Continue, Record, BatchLimit };

class PathSampler {
 public:
  static constexpr std::int32_t TRIAL_COUNT_MAX = INT32_MAX;
  static constexpr std::int32_t GRID_NODES = 121;

  // seed: the RAN2 seed, at least 0 and below 32000; form: how the walk prunes.
  PathSampler(platform::Console& console, platform::GraphicsScreen& graphics, std::int32_t seed,
              PruneForm form = PruneForm::Fast);

  // Runs the whole dialogue: the bias, then batches until the answer 0.
  void Run();
  // Writes the bias prompt and reads the bias, leaving the rest of its line.
  void ReadBias();
  // Writes the trials prompt and returns the answer, asking again after a negative one.
  std::int32_t ReadTrials();
  // Runs a batch of up to n more trials, reports it and shows the path.
  void RunBatch(std::int32_t n);
  // Runs one trial, adds it to the sums and returns whether it ends the batch.
  TrialOutcome RunTrial();
  // Counts the record and writes the record screen.
  void ShowRecordScreen();
  // Writes the no-larger screen below whatever the screen holds.
  void ShowNoLargerScreen();
  // Waits for Enter, draws the grid and the last trial's path, waits for Enter, returns to text.
  void Display();

  // Returns the batch limit for n more trials after trialCount, capped at TRIAL_COUNT_MAX.
  static std::int32_t BatchLimit(std::int32_t trialCount, std::int32_t n);

  GridWalk& Walk() { return walk_; }
  std::int32_t RecordCount() const { return recordCount_; }
  std::int32_t TrialCount() const { return trialCount_; }
  std::int32_t BatchLimitNow() const { return batchLimit_; }
  platform::Real MaxX() const { return maxX_; }
  platform::Real SumX() const { return sumX_; }
  platform::Real SumXF() const { return sumXF_; }

 private:
  // Writes the lines both screens share, from "Bias=" to "Av. X=".
  void WriteRunLines();
  // Returns the text of the "Av.freespace=" line: the X-weighted mean free share in percent.
  std::string AverageFreespaceLine() const;
  // Returns what the picture of the last trial shows, with the figures of the screen before it.
  platform::PictureSubject PathPicture() const;

  platform::Console& console_;
  platform::GraphicsScreen& graphics_;
  GridWalk walk_;
  platform::BatchProgress progress_;  // on a terminal, the status line of a long batch
  std::int32_t recordCount_ = 0;
  std::int32_t trialCount_ = 0;
  std::int32_t batchLimit_ = 0;
  std::int32_t freeCount_ = 0;  // the last trial's nodes off its path
  bool lastWasRecord_ = false;  // the last batch ended in a record
  platform::Real maxX_;
  platform::Real sumX_;
  platform::Real sumXF_;
};

// Runs pathwalk's dialogue with the given RAN2 seed, pruning in the given form.
void RunPathwalk(platform::Console& console, platform::GraphicsScreen& graphics, std::int32_t seed,
                 PruneForm form = PruneForm::Fast);

}  // namespace pathwalk
