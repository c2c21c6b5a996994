#pragma once
// The main loop of deadwalk: it reads the bias once, then batches of trials;
// each trial is one walk that reaches the target with its weight X or stops
// in a dead end (a trial of weight 0). A batch ends at the first record X or
// at its limit; the program then shows the record screen or the no-larger
// screen, draws the last walk and asks again. The answer 0 ends it.

#include <cstdint>
#include <string>

#include "Console.h"
#include "DeadEndWalk.h"
#include "Graphics.h"
#include "BatchProgress.h"
#include "Ran2.h"
#include "Real.h"

namespace deadwalk {

inline constexpr const char* BIAS_PROMPT = "Bias in favor of moving away from target (should be < 1) ";
inline constexpr const char* TRIALS_PROMPT = "Trials to find larger X before I give up: (0 to exit) ";
inline constexpr const char* NEGATIVE_TRIALS = "The number of trials must not be negative.";

class DeadwalkProgram {
 public:
  // Seeds RAN2 with the seed (0 to 31999); the screens must outlive the program.
  DeadwalkProgram(platform::Console& console, platform::GraphicsScreen& graphics, std::int32_t seed);

  // Runs the dialogue until the answer 0.
  void Run();
  // Runs one walk from the start until it reaches the target or a dead end.
  void RunTrial();
  // Returns the walk of the last trial.
  const DeadEndWalk& Walk() const { return walk; }
  // Sets the bias that every step uses.
  void SetBias(platform::Real bias) { walk.SetBias(bias); }

 private:
  // Prompts for the bias and keeps it for every step.
  void ReadBias();
  // Prompts for the next batch and sets its limit; returns false at the answer 0.
  bool ReadBatch();
  // Runs trials until a record or the batch limit, and shows the report.
  void RunBatch();
  // Counts the new record and writes its screen; f is the walk's free count.
  void ShowRecordScreen(std::int32_t f);
  // Writes the screen of a batch that found no record.
  void ShowNoLargerScreen();
  // Waits for Enter, draws the grid and the last walk, and waits again.
  void ShowPath();
  // Returns the "Dead ends=" line.
  std::string DeadEndLine() const;
  // Returns the mean X over all trials, dead ends included.
  platform::Real AverageX() const;
  // Returns what the picture of the last walk shows, with the figures of the screen before it.
  platform::PictureSubject PathPicture() const;

  platform::Console& console;
  platform::GraphicsScreen& graphics;
  gridwalks::Ran2 ran2;
  DeadEndWalk walk;
  platform::BatchProgress progress;  // on a terminal, the status line of a long batch
  std::int32_t trialCount = 0;
  std::int32_t batchLimit = 0;
  std::int16_t recordCount = 0;
  std::int32_t deadEndCount = 0;
  bool lastWasRecord = false;  // the last batch ended in a record
  platform::Real maxX = platform::Real::Of(1.0);
  platform::Real sumX;
  platform::Real sumXF;
};

// Runs deadwalk on the console and the graphics screen with RAN2 seeded from seed.
void RunDeadwalk(platform::Console& console, platform::GraphicsScreen& graphics, std::int32_t seed);

}  // namespace deadwalk
