// The count subcommand: its options, the run with Ctrl-C and the progress
// line, and what it writes and returns.

#include "CountCommand.h"

#include <unistd.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <thread>

#include "CommandLine.h"
#include "CountProgressText.h"
#include "CountPrimes.h"
#include "CountReport.h"
#include "CountShard.h"
#include "GridSize.h"
#include "MemorySize.h"
#include "ShardSelection.h"
#include "StatusLine.h"
#include "StandardOutput.h"
#include "StopSignals.h"

namespace exactcount {
namespace {

// Holds the option values as the text CLI11 stored. RunCount parses them only after the command
// line has passed its checks, so the defaults here must be valid texts too.
struct CountSettings {
  std::string grid = "11x11";
  bool json = false;
  std::string maxMemory = "4G";
  // hardware_concurrency may return 0 when the number of cores is unknown; the max keeps at least
  // one thread.
  int jobs = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  std::string shard;  // "K/N", or empty for the whole count
};

// Filled by the merge subcommand alone. RunCountMerge reads nothing from CountSettings, so merge
// carries its own json flag.
struct MergeSettings {
  std::vector<std::string> files;
  bool json = false;
};

// Writes the message that says why the count stopped; returns the exit status
// (128 + the signal when one stopped it).
int StopStatus(const std::string& program, const GridSize& grid, std::uint64_t budget, CountOutcome outcome,
               int stopSignal) {
  switch (outcome) {
    case CountOutcome::OverBudget:
      std::cerr << program << ": counting the paths of the " << GridName(grid) << " grid needs more than the memory budget of "
                << MemorySizeName(budget) << " (--max-memory sets it)\n";
      return EXIT_OVER_BUDGET;
    case CountOutcome::SystemRefused:
      std::cerr << program << ": counting the paths of the " << GridName(grid)
                << " grid: the system refused memory within the budget of " << MemorySizeName(budget)
                << ", even with one prime a pass\n";
      return EXIT_OVER_BUDGET;
    // These outcomes print no message and take their status from the signal below. RunCount
    // handles Done itself before it calls here.
    case CountOutcome::Done:
    case CountOutcome::Cancelled:
    case CountOutcome::WorkLimit:
      break;
  }
  // Any signal value other than SIGTERM, 0 included, gives 130.
  return stopSignal == SIGTERM ? EXIT_TERMINATED : EXIT_INTERRUPTED;
}

// Counts as the settings say, the whole count or one shard; returns the exit status.
int RunCount(const CountSettings& settings, const samplers::Sampler& sampler) {
  const std::string program(sampler.name);
  // The value() calls here and below rely on the validators set in AddCountCommand: text that does
  // not parse would throw here instead of being reported as a bad option.
  const GridSize grid = ParseGrid(settings.grid).value();
  const std::uint64_t budget = ParseMemorySize(settings.maxMemory).value();
  const bool sharded = !settings.shard.empty();
  std::string problem;
  // The pair {0, 1} is a placeholder for the whole count; the index and count are read only when
  // sharded is true.
  const platform::ShardSelection shard =
      sharded ? platform::ParseShard(settings.shard, problem).value() : platform::ShardSelection{0, 1};
  const std::string label = program + " count " + GridName(grid) + (sharded ? " shard " + settings.shard : "");
  platform::StatusLine progress = platform::StatusLine::OnStandardError();
  CountLimits limits;
  limits.maxMemoryBytes = budget;
  limits.jobs = settings.jobs;
  // The callback holds references to progress and label, so both must outlive the count. Due()
  // comes first so that the text is built only when the line is to be redrawn.
  limits.progress = [&progress, &label](const CountProgress& where) {
    if (progress.Due()) progress.Show(CountProgressText(label, where, progress.Seconds(), progress.Columns()));
  };
  // The extra prime is the spare that JoinResidues checks the joined count against. A 5x6 grid
  // needs at most 2 * 30 = 60 bits, which one prime just below 2^62 holds, so primes is 2 there.
  const int primes = DataPrimesFor(grid.rows, grid.columns) + 1;
  const std::vector<int> shardPrimes = sharded ? ShardPrimeIndices(primes, shard.index, shard.count) : std::vector<int>{};
  CountRun run;
  ResidueRun residues;
  int stopSignal = 0;
  {
    // While the count runs, Ctrl-C or SIGTERM asks it to stop; a second one ends the program at once.
    const platform::StopSignals signals;
    // The cancel pointer refers into signals, so the count must run inside this block, and limits
    // must not be used for another count after it.
    limits.cancel = &signals.StopRequested();
    if (sharded)
      residues = CountResidues(grid.rows, grid.columns, sampler.paths, shardPrimes, limits);
    else
      run = CountPaths(grid.rows, grid.columns, sampler.paths, limits);
    // Read before signals goes out of scope; StopStatus needs it later to choose between 130 and
    // 143.
    stopSignal = signals.Caught();
  }
  // The progress line shares standard error with the messages below, so it is cleared before any
  // of them is written.
  progress.Erase();
  // Only one of run and residues was filled; the other still has its initial values, so every
  // figure is picked by sharded.
  const CountOutcome outcome = sharded ? residues.outcome : run.outcome;
  if (outcome != CountOutcome::Done) return StopStatus(program, grid, budget, outcome, stopSignal);
  const int passes = sharded ? residues.passes : run.passes;
  const int mostPrimesAPass = sharded ? residues.mostPrimesAPass : run.mostPrimesAPass;
  // This note goes to standard error, which keeps standard output to the result alone, ready for a
  // JSON reader.
  if (passes > 1)
    std::cerr << program << ": the residues of all " << (sharded ? "its" : std::to_string(run.primes)) << " primes did not fit in "
              << MemorySizeName(budget) << " at once: counted in " << passes << " passes of at most " << mostPrimesAPass
              << (mostPrimesAPass == 1 ? " prime\n" : " primes\n");
  if (sharded) {
    // The shard records the total number of primes beside the indices it covered itself. Its line
    // has one form, whether or not --json was given.
    CountShard written{program, grid, sampler.paths, shard.index, shard.count, primes,
                       shardPrimes, residues.residues, residues.seconds,
                       residues.widestStates};
    return platform::WriteStandardOutput(CountShardLine(written));
  }
  return platform::WriteStandardOutput(settings.json ? CountJson(program, grid, run) : CountText(run));
}

// Joins the shard files of one count and writes the count; returns the exit status.
int RunCountMerge(const MergeSettings& settings, const samplers::Sampler& sampler) {
  const std::string program(sampler.name);
  std::vector<CountShard> shards;
  for (const std::string& file : settings.files) {
    // The first file that cannot be read as a shard ends the merge, before anything reaches
    // standard output.
    try {
      shards.push_back(ReadCountShardFile(file));
    } catch (const CountShardError& error) {
      std::cerr << program << ": " << file << ": not a count shard file: " << error.what() << "\n";
      return EXIT_BAD_SHARDS;
    }
  }
  CountRun run;
  try {
    run = MergeCountShards(program, shards);
  } catch (const CountShardError& error) {
    std::cerr << program << ": count merge: " << error.what() << "\n";
    return EXIT_BAD_SHARDS;
  }
  // There is a first shard because the files option is required and each file either added one or
  // returned above.
  const GridSize grid = shards.front().grid;
  return platform::WriteStandardOutput(settings.json ? CountJson(program, grid, run) : CountText(run));
}

}  // namespace

// Ties the options to settings that the returned action reads later. CLI11 writes through these
// references during the parse, after this function has returned, so the settings live on the heap.
platform::ModeCommand AddCountCommand(CLI::App& program, const samplers::Sampler& sampler) {
  auto settings = std::make_shared<CountSettings>();
  CLI::App* command = program.add_subcommand("count", std::string(sampler.countHelp));
  command->footer(
      "Exit status: 0 counted, 2 bad options or shards that do not belong together,\n3 out of memory, 74 write error, "
      "130 Ctrl-C, 143 SIGTERM.");
  command->add_option("--grid", settings->grid, "Grid of R rows and C columns of nodes, each at least 1, at most " +
                                                     std::to_string(MAX_GRID_NODES) + " nodes (default 11x11)")
      ->type_name("RxC")
      ->check(CLI::Validator([](std::string& text) { return GridProblem(text); }, "", "grid"));
  command->add_flag("--json", settings->json, "Print one JSON object: program, grid, count, seconds, states");
  command
      ->add_option("--max-memory", settings->maxMemory,
                   "The most memory the count may take: bytes, or K, M, G, T")
      ->type_name("SIZE")
      ->check(CLI::Validator(
          [](std::string& text) {
            // CLI11 takes an empty string as acceptance and any other text as the error message.
            return ParseMemorySize(text) ? std::string() : "expected a size like 4G, 512M or 65536, not \"" + text + "\"";
          },
          "", "memory size"));
  platform::AddJobsOption(*command, settings->jobs);
  command->add_option("--shard", settings->shard, "Count shard K of N of the primes, write their residues as JSON")
      ->type_name("K/N")
      ->check(platform::FormCheck(platform::ParseShard));
  auto merging = std::make_shared<MergeSettings>();
  CLI::App* merge = command->add_subcommand("merge", "Join the shard files of one count and print the count");
  merge->add_option("files", merging->files, "Shard files written by count --shard")->required()->type_name("FILE");
  merge->add_flag("--json", merging->json, "Print one JSON object: program, grid, count, seconds, states");
  // The action asks merge->parsed() when it runs, since nothing is parsed yet at this point. Its
  // copies of the shared pointers keep both settings alive, while sampler is held by reference and
  // must outlive the action.
  return {command, [settings, merging, merge, &sampler] {
            return merge->parsed() ? RunCountMerge(*merging, sampler) : RunCount(*settings, sampler);
          }};
}

}  // namespace exactcount
