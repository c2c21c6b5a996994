#pragma once
// Runs the blocks of a run (or of one shard) on a number of threads. Each
// thread takes the next block from a shared counter, runs its trials, each
// with its own numbers (TrialUniforms), and hands the block's sums to the
// collector. A walker that can interleave its walks (InterleavingWalker) runs
// a block's trials that way, ending them out of their order; only the first
// block of a traced run, whose sums at 2^k trials need the trials in order,
// runs them one by one. Since every sum is exact, the result is the same
// bits for any number of threads and any order of finishing.
//
// Once `stop` is set, no further block is started; the blocks under way are
// finished, so the result holds whole blocks only.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "BlockCollector.h"
#include "BlockPlan.h"
#include "ProgressTiming.h"
#include "RunSums.h"
#include "TrialUniforms.h"

namespace estimate {

struct RunSetup {
  std::uint64_t seed = 0;
  BlockPlan plan;
  int jobs = 1;
  bool traced = false;  // collect the sums at 2^k trials (only for an unsharded run)
};

struct RunResult {
  RunSums sums;                // of the finished blocks
  std::vector<RunSums> trace;  // empty unless traced
  bool stoppedEarly = false;   // some blocks were not run
  int jobs = 0;                // the threads that ran (fewer than asked when the system refused more)
};

// What a progress display is shown while a run goes on.
struct RunProgress {
  std::uint64_t trialsDone;                 // in finished blocks and in blocks under way
  const RunSums& finished;                  // the sums of the finished blocks
  std::vector<RunSums> tracePoints = {};    // the trace's points reached so far (empty unless traced)
};

inline constexpr std::uint64_t PROGRESS_STRIDE = 1024;  // trials between updates of the shared count

// A walker that can also run many trials with their walks interleaved (as
// GridWalker::RunInterleaved does), each trial drawing from its own uniforms.
template <class Walker>
concept InterleavingWalker = requires(const Walker& walker, std::uint64_t count) {
  walker.RunInterleaved(count, [](std::uint64_t) -> TrialUniforms& { throw 0; }, [](std::uint64_t, const auto&) {});
};

// Runs the blocks of setup.plan with walker and returns the sums. Calls progress on the calling
// thread every platform::PROGRESS_REFRESH_EVERY while the threads run. Rethrows the first exception a thread threw.
// When the system refuses to start all setup.jobs threads, the run goes on with those started
// (result.jobs says how many); when it starts none, the std::system_error is thrown.
template <class Walker>
RunResult RunBlocks(const Walker& walker, const RunSetup& setup, const std::atomic<bool>& stop,
                    const std::function<void(const RunProgress&)>& progress) {
  const BlockPlan plan = setup.plan;
  const std::uint64_t seed = setup.seed;
  const std::uint64_t shardBlocks = plan.ShardBlocks();
  const bool traced = setup.traced && plan.shardCount == 1;
  BlockCollector collector(traced);
  std::atomic<std::uint64_t> nextBlock{0};
  std::atomic<std::uint64_t> trialsDone{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex doneMutex;
  std::condition_variable allDone;
  int running = std::max(1, setup.jobs);

  // Runs the trials of one block and returns their sums, adding them through the thread's adder.
  const auto runBlock = [&](std::uint64_t block, TrialSumsAdder& adder) {
    adder.Restart(RunSums::ForRun(plan.trials));
    const std::uint64_t first = plan.FirstTrial(block);
    const std::uint64_t count = plan.BlockTrials(block);
    TrialSequence sequence(seed, first);
    const bool leadingPoints = traced && block == 0;
    if constexpr (InterleavingWalker<Walker>) {
      // The sums are the same in any order of the trials, the leading points are not.
      if (!leadingPoints) {
        std::uint64_t ended = 0;
        walker.RunInterleaved(
            count, [&](std::uint64_t) -> TrialUniforms& { return sequence.Next(); },
            [&](std::uint64_t, const auto& outcome) {
              adder.Add(outcome.x, outcome.length, outcome.freeNodes, outcome.deadEnd);
              if (++ended % PROGRESS_STRIDE == 0) trialsDone.fetch_add(PROGRESS_STRIDE, std::memory_order_relaxed);
            });
        trialsDone.fetch_add(count % PROGRESS_STRIDE, std::memory_order_relaxed);
        return adder.Take();
      }
    }
    for (std::uint64_t k = 0; k < count; ++k) {
      const auto outcome = walker.Run(sequence.Next());
      adder.Add(outcome.x, outcome.length, outcome.freeNodes, outcome.deadEnd);
      if (leadingPoints && ((k + 1) & k) == 0 && k + 1 < count) collector.LeadingPoint(adder.Sums());
      if ((k + 1) % PROGRESS_STRIDE == 0) trialsDone.fetch_add(PROGRESS_STRIDE, std::memory_order_relaxed);
    }
    trialsDone.fetch_add(count % PROGRESS_STRIDE, std::memory_order_relaxed);
    return adder.Take();
  };

  // Takes blocks until none is left, the run is stopped or a thread failed.
  const auto work = [&] {
    try {
      TrialSumsAdder adder;
      while (!stop.load(std::memory_order_relaxed) && !failed.load(std::memory_order_relaxed)) {
        const std::uint64_t j = nextBlock.fetch_add(1);
        if (j >= shardBlocks) break;
        const std::uint64_t block = plan.ShardBlock(j);
        collector.BlockDone(block, runBlock(block, adder));
      }
    } catch (...) {
      const std::lock_guard lock(doneMutex);
      if (!failure) failure = std::current_exception();
      failed = true;
    }
    const std::lock_guard lock(doneMutex);
    if (--running == 0) allDone.notify_all();
  };

  const int jobs = running;
  std::vector<std::jthread> threads;
  threads.reserve(static_cast<std::size_t>(jobs));
  try {
    for (int t = jobs; t > 0; --t) threads.emplace_back(work);
  } catch (const std::system_error&) {
    if (threads.empty()) throw;
    // The threads not started will not count themselves off.
    const std::lock_guard lock(doneMutex);
    running -= jobs - static_cast<int>(threads.size());
    if (running == 0) allDone.notify_all();
  }
  while (true) {
    {
      std::unique_lock lock(doneMutex);
      if (allDone.wait_for(lock, platform::PROGRESS_REFRESH_EVERY, [&] { return running == 0; })) break;
    }
    if (progress) {
      const RunSums finished = collector.Total();
      progress(RunProgress{trialsDone.load(std::memory_order_relaxed), finished,
                           traced ? collector.LeadingPoints() : std::vector<RunSums>{}});
    }
  }
  RunResult result;
  result.jobs = static_cast<int>(threads.size());
  threads.clear();
  if (failure) std::rethrow_exception(failure);

  result.sums = collector.Total();
  // A shard without blocks (or a run stopped before its first) still keeps the run's number of X.
  if (result.sums.trials == 0) result.sums = RunSums::ForRun(plan.trials);
  if (traced) result.trace = collector.Trace();
  result.stoppedEarly = result.sums.trials < plan.ShardTrials();
  return result;
}

}  // namespace estimate
