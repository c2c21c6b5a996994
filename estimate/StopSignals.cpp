#include "StopSignals.h"

#include <csignal>
#include <unistd.h>

#include "SignalCatch.h"
#include "StandardOutput.h"

namespace estimate {

namespace {

std::atomic<bool> stopRequested{false};
std::atomic<int> caughtSignal{0};
struct sigaction previousInterrupt {};
struct sigaction previousTerminate {};

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handler needs lock-free atomics");

// On the first signal, asks the run to stop; on a second, takes the signal's default action.
void OnSignal(int signal) {
  int none = 0;
  if (caughtSignal.compare_exchange_strong(none, signal)) {
    stopRequested.store(true);
    return;
  }
  // The progress bar's line is ended, unless the terminal is held (Ctrl-S): the signal ends
  // the program at once whatever the terminal does.
  static const char LINE_END[] = "\n";
  platform::WriteWithoutBlocking(STDERR_FILENO, LINE_END, 1);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

StopSignals::StopSignals() {
  stopRequested = false;
  caughtSignal = 0;
  // An ignored signal stays ignored: it neither stops the run nor ends it.
  platform::CatchUnlessIgnored(SIGINT, OnSignal, 0, &previousInterrupt);
  platform::CatchUnlessIgnored(SIGTERM, OnSignal, 0, &previousTerminate);
}

StopSignals::~StopSignals() {
  sigaction(SIGINT, &previousInterrupt, nullptr);
  sigaction(SIGTERM, &previousTerminate, nullptr);
}

const std::atomic<bool>& StopSignals::StopRequested() const { return stopRequested; }

int StopSignals::Caught() const { return caughtSignal.load(); }

}  // namespace estimate
