#include "EstimateCommands.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "ArgumentForms.h"
#include "BlockRunner.h"
#include "EstimateSummary.h"
#include "ExactCounts.h"
#include "FrontierTrials.h"
#include "GridWalker.h"
#include "PlatformRandom.h"
#include "ProgressBar.h"
#include "StatusLine.h"
#include "RunTrace.h"
#include "ShardFile.h"
#include "StandardOutput.h"
#include "StopSignals.h"
#include "TracePlot.h"
#include "TextOutput.h"

namespace estimate {

namespace {

constexpr int EXIT_BAD_ARGUMENTS = 2;
constexpr int CHART_COLUMNS = 60;
constexpr int CHART_ROWS = 8;

struct EstimateOptions {
  std::string trials;
  std::string method = "walk";
  std::string keep = "1000";
  std::string bias = "0.1";  // the least variance per trial on 9x9 to 15x15
  std::string grid = "11x11";
  std::string seed;
  std::string shard;
  std::string trace;
  std::string plot;
  int jobs = 1;
  bool json = false;
};

// The trace file of a run, written point by point as the run reaches them (each line goes to
// the file at once), so that a run ended by a signal leaves the points reached so far. The
// first failed write is kept and told at the end.
class TraceFile {
 public:
  // Opens (creates or empties) the file; returns 0 or the errno of the failure.
  int Open(const std::string& path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) return errno;
    Append(TRACE_CSV_HEADER);
    return 0;
  }
  ~TraceFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Writes the points beyond those written so far (points holds them from the first).
  void Write(const std::vector<TracePoint>& points) {
    for (; written_ < points.size(); ++written_) Append(TraceCsvLine(points[written_]));
  }
  // Closes the file; returns 0 or the errno of the first write (or the close) that failed.
  int Close() {
    if (fd_ >= 0 && ::close(fd_) != 0 && error_ == 0) error_ = errno;
    fd_ = -1;
    return error_;
  }

 private:
  void Append(std::string_view text) {
    if (error_ == 0) error_ = platform::WriteWhole(fd_, text);
  }

  int fd_ = -1;
  int error_ = 0;
  std::size_t written_ = 0;
};

struct MergeOptions {
  std::vector<std::string> files;
  bool json = false;
  bool partial = false;  // the shards given may lack some of the run's
};

// Returns the summary of the sums in the form asked for, with the trace chart when on a terminal.
std::string SummaryOutput(const Summary& summary, bool json, const std::vector<TracePoint>& trace) {
  if (json) return SummaryJson(summary).dump() + "\n";
  std::string text = SummaryText(summary);
  if (!trace.empty() && isatty(STDOUT_FILENO)) {
    text += "\n" + TraceChart(trace, summary.exact ? std::optional<double>(summary.exact->value) : std::nullopt,
                              CHART_COLUMNS, CHART_ROWS);
  }
  return text;
}

// Says on stderr when the run's X left the double range (the JSON form has no words for it).
void WarnBeyondRange(const RunSums& sums) {
  if (sums.beyondRange != 0) {
    platform::WriteMessage(std::to_string(sums.beyondRange) +
                           " trials had an X beyond the double range; no estimate is given");
  }
}

// Returns the exact count of the grid's paths where it is quick to find, found on a thread of
// its own beside the run, cut short once stop is set; no count when the system refuses the thread.
std::future<std::optional<ExactCount>> ExactCountBeside(const RunParameters& p, const std::atomic<bool>& stop) {
  try {
    return std::async(std::launch::async, KnownExactCount, p.deadEnds, p.rows, p.cols, &stop);
  } catch (const std::system_error&) {
    return {};
  }
}

// Runs the estimate subcommand and returns the exit status.
int RunEstimate(const EstimateOptions& options, const samplers::Sampler& sampler) {
  const std::string program(sampler.name);
  std::string problem;
  const GridSize grid = *ParseGrid(options.grid, problem);
  RunParameters parameters;
  parameters.program = program;
  parameters.deadEnds = sampler.walk == samplers::WalkKind::DeadEnd;
  parameters.rows = grid.rows;
  parameters.cols = grid.cols;
  parameters.method = *ParseMethod(options.method, problem);
  const bool frontier = parameters.method == EstimateMethod::Frontier;
  parameters.keep = frontier ? *ParseKeep(options.keep, problem) : 0;
  parameters.bias = frontier ? 0 : *ParseBias(options.bias, problem);
  parameters.seed = options.seed.empty() ? platform::ClockSeed() : *ParseSeed(options.seed, problem);
  parameters.trials = *ParseTrials(options.trials, problem);
  const bool sharded = !options.shard.empty();
  const ShardSelection shard = sharded ? *ParseShard(options.shard, problem) : ShardSelection{0, 1};

  const bool traced = !options.trace.empty();
  TraceFile traceFile;
  if (traced) {
    if (const int error = traceFile.Open(options.trace); error != 0) {
      return platform::WriteFailureStatus(error, options.trace);
    }
  }

  // The plot's file is made before any trial, so that a place it cannot be written stops the run at once.
  if (!options.plot.empty()) {
    std::FILE* plotFile = std::fopen(options.plot.c_str(), "wb");
    if (plotFile == nullptr) return platform::WriteFailureStatus(errno, options.plot);
    std::fclose(plotFile);
  }

  RunSetup setup;
  setup.seed = parameters.seed;
  setup.plan = BlockPlan{parameters.trials, shard.index, shard.count, BlockTrialsOf(parameters)};
  setup.jobs = options.jobs;
  setup.traced = traced || !options.plot.empty();

  // The exact count, where quick, is found while the trials run; a stop cuts it short.
  const platform::StopSignals signals;
  std::future<std::optional<ExactCount>> exact;
  if (!sharded) exact = ExactCountBeside(parameters, signals.StopRequested());

  platform::StatusLine bar = platform::StatusLine::OnStandardError();
  const auto started = std::chrono::steady_clock::now();
  const auto showProgress = [&](const RunProgress& progress) {
    if (traced) traceFile.Write(TracePoints(progress.tracePoints));
    if (bar.Due())
      bar.Show(ProgressBarText(progress, setup.plan.ShardTrials(), bar.Seconds(), signals.StopRequested().load()));
  };
  RunResult result;
  try {
    result = frontier ? RunBlocks(FrontierTrials(sampler.paths, parameters.rows, parameters.cols, parameters.keep),
                                  setup, signals.StopRequested(), showProgress)
                      : RunBlocks(gridwalks::GridWalker(sampler.walk, parameters.rows, parameters.cols, parameters.bias),
                                  setup, signals.StopRequested(), showProgress);
  } catch (const std::system_error& error) {
    bar.Erase();
    platform::WriteMessage(std::string("no thread could be started for the run: ") + error.what());
    return EXIT_BAD_ARGUMENTS;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  bar.Erase();
  if (result.jobs < options.jobs) {
    platform::WriteMessage("the system started " + std::to_string(result.jobs) + " of the " +
                           std::to_string(options.jobs) + " threads asked for; the run went on with " +
                           std::to_string(result.jobs));
  }
  const int stopStatus = signals.Caught() != 0 ? 128 + signals.Caught() : 0;

  if (sharded) {
    ShardResult shardResult{parameters, shard.index, shard.count, result.sums, result.stoppedEarly, seconds};
    const int status = platform::WriteStandardOutput(ShardLine(shardResult));
    return status != 0 ? status : stopStatus;
  }

  const std::vector<TracePoint> trace = TracePoints(result.trace);
  if (traced) traceFile.Write(trace);
  const Summary summary = Summarize(parameters, result.sums, result.stoppedEarly, seconds,
                                    exact.valid() ? exact.get() : std::nullopt);
  WarnBeyondRange(result.sums);
  const int status = platform::WriteStandardOutput(SummaryOutput(summary, options.json, trace));
  if (traced) {
    if (const int error = traceFile.Close(); error != 0) return platform::WriteFailureStatus(error, options.trace);
  }
  if (!options.plot.empty()) {
    const auto exactValue = summary.exact ? std::optional<double>(summary.exact->value) : std::nullopt;
    if (const int written = WriteTracePlot(options.plot, TracePlot(parameters, result.trace, exactValue)))
      return written;
  }
  return status != 0 ? status : stopStatus;
}

// Runs the merge subcommand and returns the exit status.
int RunMerge(const MergeOptions& options, const std::string& program) {
  std::vector<ShardResult> shards;
  for (const std::string& file : options.files) {
    // A file from elsewhere may hold anything: whatever goes wrong in reading it is its fault.
    try {
      shards.push_back(ReadShardFile(file));
    } catch (const std::exception& error) {
      platform::WriteMessage(file + ": not a shard file: " + error.what());
      return EXIT_BAD_ARGUMENTS;
    }
  }
  MergedRun merged;
  try {
    merged = MergeShards(program, shards, options.partial);
  } catch (const std::exception& error) {
    platform::WriteMessage(std::string("merge: ") + error.what());
    return EXIT_BAD_ARGUMENTS;
  }
  const RunParameters& p = merged.parameters;
  Summary summary = Summarize(p, merged.sums, merged.stoppedEarly, merged.seconds,
                              KnownExactCount(p.deadEnds, p.rows, p.cols));
  summary.shardsMerged = merged.shardsMerged;
  summary.shardCount = merged.shardCount;
  summary.longestShardSeconds = merged.longestSeconds;
  WarnBeyondRange(merged.sums);
  return platform::WriteStandardOutput(SummaryOutput(summary, options.json, {}));
}

}  // namespace

std::vector<platform::ModeCommand> AddEstimateCommands(CLI::App& program, const samplers::Sampler& sampler) {
  const std::string name(sampler.name);
  const auto estimateOptions = std::make_shared<EstimateOptions>();
  CLI::App* estimate = program.add_subcommand("estimate", std::string(sampler.estimateHelp));
  estimate->footer(
      "Exit status: 0 done, 2 bad arguments, 74 write error, 130 (Ctrl-C) or 143\n"
      "(SIGTERM) after the summary of the blocks completed.");
  estimate->add_option("--trials", estimateOptions->trials, "Number of walks (1e8 style accepted)")
      ->required()
      ->type_name("N")
      ->check(platform::FormCheck(ParseTrials));
  estimate->add_option("--method", estimateOptions->method, "walk (default) or frontier (sampled frontier programme)")
      ->type_name("M")
      ->check(platform::FormCheck(ParseMethod));
  CLI::Option* keep = estimate->add_option(
      "--keep", estimateOptions->keep,
      "States kept after each cell, frontier method (default 1000)");
  keep->type_name("K")->check(platform::FormCheck(ParseKeep));
  CLI::Option* bias =
      estimate->add_option("--bias", estimateOptions->bias, "Step bias of the walk, strictly between -1 and 1 (default 0.1)");
  bias->type_name("B")->check(platform::FormCheck(ParseBias));
  // --keep belongs to the frontier method, --bias to the walk.
  estimate->parse_complete_callback([estimateOptions, keep, bias] {
    std::string problem;
    const bool frontier = ParseMethod(estimateOptions->method, problem) == EstimateMethod::Frontier;
    if (frontier && bias->count() > 0)
      throw CLI::ValidationError("--bias", "applies to the walk only, not to --method frontier");
    if (!frontier && keep->count() > 0) throw CLI::ValidationError("--keep", "applies to --method frontier only");
  });
  estimate->add_option("--grid", estimateOptions->grid, "Grid of R rows and C columns of nodes, each at least 2, at most " + std::to_string(MAX_GRID_NODES) +
                           " nodes (default 11x11)")
      ->type_name("RxC")
      ->check(platform::FormCheck(ParseGrid));
  CLI::Option* seed = estimate->add_option("--seed", estimateOptions->seed, "64-bit seed (default: from the clock)")
                          ->type_name("S")
                          ->check(platform::FormCheck(ParseSeed));
  platform::AddJobsOption(*estimate, estimateOptions->jobs);
  estimate->add_flag("--json", estimateOptions->json, "Write the summary as one JSON object");
  CLI::Option* shard =
      estimate->add_option("--shard", estimateOptions->shard, "Run shard K of N and write its exact sums as JSON")
          ->type_name("K/N")
          ->check(platform::FormCheck(ParseShard))
          ->needs(seed);
  estimate->add_option("--trace", estimateOptions->trace, "Write the running estimate at 2^k trials to a CSV file")
      ->type_name("FILE")
      ->check(CLI::Validator(
          [](std::string& text) { return text.empty() ? std::string("the file name is empty") : std::string(); }, ""))
      ->excludes(shard);
  estimate->add_option("--plot", estimateOptions->plot, "Plot the running estimate and its band to FILE (.svg, .png)")
      ->type_name("FILE")
      ->check(CLI::Validator([](std::string& file) { return PlotFileProblem(file); }, "", ""))
      ->excludes(shard);

  const auto mergeOptions = std::make_shared<MergeOptions>();
  CLI::App* merge = program.add_subcommand("merge", "Merge the shard files of one run and print its summary");
  merge->footer(
      "Exit status: 0 done, 2 bad arguments, a file that is no shard, or shards\n"
      "that do not belong together or lack one (without --partial), 74 write error.");
  merge->add_option("files", mergeOptions->files, "Shard files written by estimate --shard")
      ->required()
      ->type_name("FILE")
      ->check(CLI::ExistingFile.description(""));
  merge->add_flag("--json", mergeOptions->json, "Write the summary as one JSON object");
  merge->add_flag("--partial", mergeOptions->partial, "Merge the shards given though some are missing");

  return {
      {estimate, [estimateOptions, &sampler] { return RunEstimate(*estimateOptions, sampler); }},
      {merge, [mergeOptions, name] { return RunMerge(*mergeOptions, name); }},
  };
}

}  // namespace estimate
