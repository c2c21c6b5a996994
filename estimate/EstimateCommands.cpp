#include "EstimateCommands.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "ArgumentForms.h"
#include "BlockRunner.h"
#include "EstimateSummary.h"
#include "ExactCounts.h"
#include "GridWalker.h"
#include "PlatformRandom.h"
#include "ProgressBar.h"
#include "RunTrace.h"
#include "ShardFile.h"
#include "StandardOutput.h"
#include "StopSignals.h"
#include "TextOutput.h"

namespace estimate {

namespace {

constexpr int EXIT_BAD_ARGUMENTS = 2;
constexpr int EXIT_WRITE_ERROR = platform::DescriptorOutput::WRITE_ERROR_EXIT;
constexpr int CHART_COLUMNS = 60;
constexpr int CHART_ROWS = 8;

struct EstimateOptions {
  std::string trials;
  std::string bias = "0.1";  // the least variance per trial on 9x9 to 15x15
  std::string grid = "11x11";
  std::string seed;
  std::string shard;
  std::string trace;
  int jobs = 1;
  bool json = false;
};

// Closes a file that a unique_ptr holds.
struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

struct MergeOptions {
  std::vector<std::string> files;
  bool json = false;
};

// Returns a CLI11 check that passes the text when parse accepts it, else fails with its problem.
template <class Parse>
CLI::Validator FormCheck(Parse parse) {
  return CLI::Validator(
      [parse](std::string& text) {
        std::string problem;
        return parse(text, problem) ? std::string() : problem;
      },
      "");
}

// Writes the text to the stream and flushes it; returns false (errno set) when that fails.
bool WriteAll(std::FILE* stream, const std::string& text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && written && std::ferror(stream) == 0;
}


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
void WarnBeyondRange(const std::string& program, const RunSums& sums) {
  if (sums.beyondRange != 0) {
    std::fprintf(stderr, "%s: %llu trials had an X beyond the double range; no estimate is given\n",
                 program.c_str(), static_cast<unsigned long long>(sums.beyondRange));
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
  parameters.bias = *ParseBias(options.bias, problem);
  parameters.seed = options.seed.empty() ? platform::ClockSeed() : *ParseSeed(options.seed, problem);
  parameters.trials = *ParseTrials(options.trials, problem);
  const bool sharded = !options.shard.empty();
  const ShardSelection shard = sharded ? *ParseShard(options.shard, problem) : ShardSelection{0, 1};

  std::unique_ptr<std::FILE, CloseFile> traceFile;
  if (!options.trace.empty()) {
    traceFile.reset(std::fopen(options.trace.c_str(), "w"));
    if (!traceFile) {
      std::fprintf(stderr, "write error: %s: %s\n", options.trace.c_str(), std::strerror(errno));
      return EXIT_WRITE_ERROR;
    }
  }

  const gridwalks::GridWalker walker(sampler.walk, parameters.rows, parameters.cols, parameters.bias);
  RunSetup setup;
  setup.seed = parameters.seed;
  setup.plan = BlockPlan{parameters.trials, shard.index, shard.count};
  setup.jobs = options.jobs;
  setup.traced = traceFile != nullptr;

  // The exact count, where quick, is found while the trials run.
  std::future<std::optional<ExactCount>> exact;
  if (!sharded) {
    exact = std::async(std::launch::async, KnownExactCount, parameters.deadEnds, parameters.rows, parameters.cols);
  }

  const StopSignals signals;
  ProgressBar bar(isatty(STDERR_FILENO) != 0, setup.plan.ShardTrials());
  const auto started = std::chrono::steady_clock::now();
  const RunResult result = RunBlocks(walker, setup, signals.StopRequested(), [&](const RunProgress& progress) {
    bar.Show(progress, signals.StopRequested().load());
  });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  bar.Erase();
  const int stopStatus = signals.Caught() != 0 ? 128 + signals.Caught() : 0;

  if (sharded) {
    ShardResult shardResult{parameters, shard.index, shard.count, result.sums, result.stoppedEarly, seconds};
    const int status = platform::WriteStandardOutput(ShardLine(shardResult));
    return status != 0 ? status : stopStatus;
  }

  const std::vector<TracePoint> trace = TracePoints(result.trace);
  const Summary summary = Summarize(parameters, result.sums, result.stoppedEarly, seconds, exact.get());
  WarnBeyondRange(program, result.sums);
  const int status = platform::WriteStandardOutput(SummaryOutput(summary, options.json, trace));
  if (traceFile) {
    errno = 0;
    const bool written = WriteAll(traceFile.get(), TraceCsv(trace));
    if (std::fclose(traceFile.release()) != 0 || !written) {
      std::fprintf(stderr, "write error: %s: %s\n", options.trace.c_str(), std::strerror(errno != 0 ? errno : EIO));
      return EXIT_WRITE_ERROR;
    }
  }
  return status != 0 ? status : stopStatus;
}

// Runs the merge subcommand and returns the exit status.
int RunMerge(const MergeOptions& options, const std::string& program) {
  std::vector<ShardResult> shards;
  for (const std::string& file : options.files) {
    try {
      shards.push_back(ReadShardFile(file));
    } catch (const ShardError& error) {
      std::fprintf(stderr, "%s: %s: not a shard file: %s\n", program.c_str(), file.c_str(), error.what());
      return EXIT_BAD_ARGUMENTS;
    }
  }
  MergedRun merged;
  try {
    merged = MergeShards(program, shards);
  } catch (const ShardError& error) {
    std::fprintf(stderr, "%s: merge: %s\n", program.c_str(), error.what());
    return EXIT_BAD_ARGUMENTS;
  }
  const RunParameters& p = merged.parameters;
  const Summary summary = Summarize(p, merged.sums, merged.stoppedEarly, merged.seconds,
                                    KnownExactCount(p.deadEnds, p.rows, p.cols));
  WarnBeyondRange(program, merged.sums);
  return platform::WriteStandardOutput(SummaryOutput(summary, options.json, {}));
}

}  // namespace

std::vector<platform::ModeCommand> AddEstimateCommands(CLI::App& program, const samplers::Sampler& sampler) {
  const std::string name(sampler.name);
  const auto estimateOptions = std::make_shared<EstimateOptions>();
  estimateOptions->jobs = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  CLI::App* estimate = program.add_subcommand("estimate", std::string(sampler.estimateHelp));
  estimate->footer(
      "Exit status: 0 done, 2 bad arguments, 74 write error, 130 (Ctrl-C) or 143\n"
      "(SIGTERM) after the summary of the blocks completed.");
  estimate->add_option("--trials", estimateOptions->trials, "Number of walks (1e8 style accepted)")
      ->required()
      ->type_name("N")
      ->check(FormCheck(ParseTrials));
  estimate->add_option("--bias", estimateOptions->bias, "Step bias, strictly between -1 and 1 (default 0.1)")
      ->type_name("B")
      ->check(FormCheck(ParseBias));
  estimate->add_option("--grid", estimateOptions->grid, "Grid of R rows and C columns (default 11x11)")
      ->type_name("RxC")
      ->check(FormCheck(ParseGrid));
  CLI::Option* seed = estimate->add_option("--seed", estimateOptions->seed, "64-bit seed (default: from the clock)")
                          ->type_name("S")
                          ->check(FormCheck(ParseSeed));
  estimate->add_option("--jobs", estimateOptions->jobs, "Threads (default: the number of cores)")
      ->type_name("J")
      ->check(CLI::Range(1, 4096).description(""));
  estimate->add_flag("--json", estimateOptions->json, "Write the summary as one JSON object");
  CLI::Option* shard =
      estimate->add_option("--shard", estimateOptions->shard, "Run shard K of N and write its exact sums as JSON")
          ->type_name("K/N")
          ->check(FormCheck(ParseShard))
          ->needs(seed);
  estimate->add_option("--trace", estimateOptions->trace, "Write the running estimate at 2^k trials to a CSV file")
      ->type_name("FILE")
      ->excludes(shard);

  const auto mergeOptions = std::make_shared<MergeOptions>();
  CLI::App* merge = program.add_subcommand("merge", "Merge the shard files of one run and print its summary");
  merge->footer("Exit status: 0 done, 2 bad arguments or shards that do not belong together,\n74 write error.");
  merge->add_option("files", mergeOptions->files, "Shard files written by estimate --shard")
      ->required()
      ->type_name("FILE")
      ->check(CLI::ExistingFile.description(""));
  merge->add_flag("--json", mergeOptions->json, "Write the summary as one JSON object");

  return {
      {estimate, [estimateOptions, &sampler] { return RunEstimate(*estimateOptions, sampler); }},
      {merge, [mergeOptions, name] { return RunMerge(*mergeOptions, name); }},
  };
}

}  // namespace estimate
