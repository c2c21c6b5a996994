#pragma once
// The one catcher of the signals that end a program. Every handler the
// programs set for them is the one here: while a stop is armed for a signal,
// the signal only asks the work under way to stop (StopRequested, a flag the
// work polls), and a repeat of it within the armed repeat time ends the
// program; any other ending signal ends the program at once. Before it ends,
// the ending hook runs (the terminal given back, the progress line ended),
// and then the same signal ends the program as it would have without a
// handler. A signal ignored when its handler would be set (as under nohup, or
// in a background job of a script) stays ignored.
//
// The modes' long runs hold a StopSignals while they work: the first SIGINT or
// SIGTERM asks the run to stop (it finishes cleanly and reports the stop), a
// second ends the program at once. The dialogue's terminal sets the handler
// for every ending signal and arms a stop for SIGINT during its batches.

#include <signal.h>

#include <atomic>
#include <cstdint>

namespace platform {

// Sets handler for the signal with the given sigaction flags, blocking
// nothing else meanwhile, unless the signal is ignored now; previous, when
// given, receives the disposition before, for sigaction to put back. Returns
// whether the handler was set.
bool CatchUnlessIgnored(int signal, void (*handler)(int), int flags = 0, struct sigaction* previous = nullptr);
// The same with the one handler of the ending signals.
bool CatchEndingSignal(int signal, int flags = 0, struct sigaction* previous = nullptr);

// Sets the signal's disposition to its default, unblocks it and sends it
// again, so that it ends (or stops) the program as it would have without a
// handler. Async-signal-safe.
void RaiseWithDefault(int signal);

// What the handler runs before a signal ends the program; async-signal-safe.
using EndingHook = void (*)();
// Sets the ending hook (nullptr: none); returns the one set before.
EndingHook SetEndingHook(EndingHook hook);

// Returns the bit of a signal in the sets ArmStop takes.
constexpr std::uint64_t SignalBit(int signal) { return std::uint64_t{1} << (signal - 1); }

// A repeat time that never runs out: every repeat ends the program.
inline constexpr long long ANY_REPEAT = -1;

// From now on, a signal in the set only asks for a stop, unless the same
// request came less than repeatMs before (ANY_REPEAT: came at all); each
// arming forgets an earlier request and the signal that made it.
void ArmStop(std::uint64_t signals, long long repeatMs);
// Ends the stretch of ArmStop: every signal ends the program again. The
// request, if any, is kept.
void DisarmStop();
// Returns whether a signal has asked for a stop since the last ArmStop: one
// load of a flag, cheap enough for every trial.
inline bool StopRequested();
// Returns the flag StopRequested reads, for work that polls it by itself.
const std::atomic<bool>& StopFlag();
// Returns the signal that first asked for a stop since the last ArmStop, or 0.
int StopSignal();

// While it lives, SIGINT and SIGTERM ask a mode's run to stop; a second one
// ends the program at once after ending the line standard error is on. One
// instance at a time; the dispositions before are put back when it ends.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Returns the flag that the first signal sets.
  const std::atomic<bool>& StopRequested() const { return StopFlag(); }
  // Returns the first signal caught, or 0.
  int Caught() const { return StopSignal(); }

 private:
  struct sigaction previousInterrupt_ {};
  struct sigaction previousTerminate_ {};
  EndingHook previousHook_ = nullptr;
};

namespace detail {
// Set by the handler; read by StopRequested.
extern std::atomic<bool> stopRequested;
}  // namespace detail

inline bool StopRequested() { return detail::stopRequested.load(std::memory_order_relaxed); }

}  // namespace platform
