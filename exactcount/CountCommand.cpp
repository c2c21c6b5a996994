// The count subcommand: its options, the run with Ctrl-C and the progress
// line, and what it writes and returns.

#include "CountCommand.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <memory>
#include <thread>

#include "CountProgressLine.h"
#include "CountReport.h"
#include "GridSize.h"
#include "MemorySize.h"
#include "SignalCatch.h"
#include "StandardOutput.h"

namespace exactcount {
namespace {

struct CountSettings {
  std::string grid = "11x11";
  bool json = false;
  std::string maxMemory = "4G";
  int jobs = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
};

// Set by Ctrl-C while a count runs.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void NoteInterrupt(int) { interrupted.store(true, std::memory_order_relaxed); }

// While it lives, Ctrl-C asks the count to stop instead of ending the
// program; an ignored SIGINT stays ignored.
class InterruptCatcher {
 public:
  InterruptCatcher() {
    interrupted = false;
    platform::CatchUnlessIgnored(SIGINT, NoteInterrupt, 0, &previous_);
  }
  ~InterruptCatcher() { sigaction(SIGINT, &previous_, nullptr); }
  InterruptCatcher(const InterruptCatcher&) = delete;
  InterruptCatcher& operator=(const InterruptCatcher&) = delete;

 private:
  struct sigaction previous_ {};
};

// Counts as the settings say; returns the exit status.
int RunCount(const CountSettings& settings, const samplers::Sampler& sampler) {
  const std::string program(sampler.name);
  const GridSize grid = ParseGrid(settings.grid).value();
  const std::uint64_t budget = ParseMemorySize(settings.maxMemory).value();
  CountProgressLine progress(std::cerr, isatty(STDERR_FILENO) != 0, program + " count " + GridName(grid));
  CountRun run;
  {
    InterruptCatcher catcher;
    CountLimits limits;
    limits.maxMemoryBytes = budget;
    limits.cancel = &interrupted;
    limits.jobs = settings.jobs;
    limits.progress = [&progress](const CountProgress& where) { progress.Update(where); };
    run = CountPaths(grid.rows, grid.columns, sampler.paths, limits);
  }
  progress.Erase();
  switch (run.outcome) {
    case CountOutcome::Done:
      if (run.passes > 1)
        std::cerr << program << ": the residues of all " << run.primes << " primes did not fit in "
                  << MemorySizeName(budget) << " at once: counted in " << run.passes << " passes\n";
      return platform::WriteStandardOutput(settings.json ? CountJson(program, grid, run) : CountText(run));
    case CountOutcome::OverBudget:
      std::cerr << program << ": counting the paths of the " << GridName(grid) << " grid needs more than the memory budget of "
                << MemorySizeName(budget) << " (--max-memory sets it)\n";
      return EXIT_OVER_BUDGET;
    case CountOutcome::SystemRefused:
      std::cerr << program << ": counting the paths of the " << GridName(grid)
                << " grid: the system refused memory within the budget of " << MemorySizeName(budget)
                << ", even with one prime a pass\n";
      return EXIT_OVER_BUDGET;
    case CountOutcome::Cancelled:
    case CountOutcome::WorkLimit:
      break;
  }
  return EXIT_INTERRUPTED;
}

}  // namespace

platform::ModeCommand AddCountCommand(CLI::App& program, const samplers::Sampler& sampler) {
  auto settings = std::make_shared<CountSettings>();
  CLI::App* command = program.add_subcommand("count", std::string(sampler.countHelp));
  command->footer("Exit status: 0 counted, 2 bad options, 3 over the memory budget, 74 write\nerror, 130 Ctrl-C.");
  command->add_option("--grid", settings->grid, "Rows x columns of nodes, at most 1024 nodes (default 11x11)")
      ->type_name("RxC")
      ->check(CLI::Validator([](std::string& text) { return GridProblem(text); }, "", "grid"));
  command->add_flag("--json", settings->json, "Print one JSON object: program, grid, count, seconds, states");
  command
      ->add_option("--max-memory", settings->maxMemory,
                   "The most memory the count may take: bytes, or K, M, G, T")
      ->type_name("SIZE")
      ->check(CLI::Validator(
          [](std::string& text) {
            return ParseMemorySize(text) ? std::string() : "expected a size like 4G, 512M or 65536, not \"" + text + "\"";
          },
          "", "memory size"));
  command->add_option("--jobs", settings->jobs, "Threads (default: the number of cores)")
      ->type_name("J")
      ->check(CLI::Range(1, 4096).description(""));
  return {command, [settings, &sampler] { return RunCount(*settings, sampler); }};
}

}  // namespace exactcount
