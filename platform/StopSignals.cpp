#include "StopSignals.h"

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "StandardOutput.h"

namespace platform {

namespace detail {
std::atomic<bool> stopRequested{false};
}  // namespace detail

namespace {

std::atomic<std::uint64_t> armedSignals{0};
std::atomic<long long> repeatLimitMs{ANY_REPEAT};
std::atomic<long long> requestAtMs{0};  // when the pending request came, on the monotonic clock
std::atomic<int> firstSignal{0};
std::atomic<EndingHook> endingHook{nullptr};

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
                  std::atomic<long long>::is_always_lock_free && std::atomic<std::uint64_t>::is_always_lock_free &&
                  std::atomic<EndingHook>::is_always_lock_free,
              "the signal handler needs lock-free atomics");

// Returns the monotonic clock in milliseconds. Async-signal-safe.
long long MonotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Returns true when the signal only asks for a stop (noting the request),
// false when it is to end the program. Async-signal-safe.
bool TakeAsStop(int signal) {
  if ((armedSignals.load() & SignalBit(signal)) == 0) return false;
  const long long now = MonotonicMs();
  bool none = false;
  if (!detail::stopRequested.compare_exchange_strong(none, true)) {
    const long long limit = repeatLimitMs.load();
    if (limit == ANY_REPEAT || now - requestAtMs.load() < limit) return false;
  }
  requestAtMs.store(now);
  int noSignal = 0;
  firstSignal.compare_exchange_strong(noSignal, signal);
  return true;
}

// The one handler: a stop where one is armed, else the ending hook and the
// signal's own end.
extern "C" void OnEndingSignal(int signal) {
  const int savedErrno = errno;
  const bool stopOnly = TakeAsStop(signal);
  errno = savedErrno;
  if (stopOnly) return;
  if (const EndingHook hook = endingHook.load()) hook();
  RaiseWithDefault(signal);
}

// Ends the line standard error is on, unless the terminal is held (Ctrl-S):
// the signal ends the program at once whatever the terminal does.
void EndErrorLine() {
  static const char LINE_END[] = "\n";
  WriteWithoutBlocking(STDERR_FILENO, LINE_END, 1);
}

}  // namespace

void RaiseWithDefault(int signal) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_DFL;
  ::sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
}

bool CatchUnlessIgnored(int signal, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction before {};
  if (::sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) return false;
  if (previous != nullptr) *previous = before;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  return ::sigaction(signal, &action, nullptr) == 0;
}

bool CatchEndingSignal(int signal, int flags, struct sigaction* previous) {
  return CatchUnlessIgnored(signal, OnEndingSignal, flags, previous);
}

EndingHook SetEndingHook(EndingHook hook) { return endingHook.exchange(hook); }

void ArmStop(std::uint64_t signals, long long repeatMs) {
  armedSignals = 0;
  detail::stopRequested = false;
  firstSignal = 0;
  repeatLimitMs = repeatMs;
  armedSignals = signals;
}

void DisarmStop() { armedSignals = 0; }

const std::atomic<bool>& StopFlag() { return detail::stopRequested; }

int StopSignal() { return firstSignal.load(); }

StopSignals::StopSignals() {
  ArmStop(SignalBit(SIGINT) | SignalBit(SIGTERM), ANY_REPEAT);
  previousHook_ = SetEndingHook(EndErrorLine);
  // An ignored signal stays ignored: it neither stops the run nor ends it.
  previousInterrupt_.sa_handler = SIG_IGN;
  previousTerminate_.sa_handler = SIG_IGN;
  CatchEndingSignal(SIGINT, 0, &previousInterrupt_);
  CatchEndingSignal(SIGTERM, 0, &previousTerminate_);
}

StopSignals::~StopSignals() {
  ::sigaction(SIGINT, &previousInterrupt_, nullptr);
  ::sigaction(SIGTERM, &previousTerminate_, nullptr);
  DisarmStop();
  SetEndingHook(previousHook_);
}

}  // namespace platform
