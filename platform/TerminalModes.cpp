#include "TerminalModes.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "StandardOutput.h"
#include "StopSignals.h"

namespace platform {
namespace {

constexpr char ENTER_SEQUENCE[] = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J";
// Normal screen, cursor shown, then the cleared text screen with the cursor top-left.
constexpr char LEAVE_SEQUENCE[] = "\x1b[?25h\x1b[?1049l\x1b[H\x1b[2J";

// The signals whose default action ends the program, besides the real-time
// ones (SIGRTMIN to SIGRTMAX, known only at run time).
constexpr int ENDING_SIGNALS[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE,
                                  SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,   SIGXCPU, SIGXFSZ,
                                  SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGIO
                                  SIGIO,
#endif
#ifdef SIGPWR
                                  SIGPWR,
#endif
#ifdef SIGSTKFLT
                                  SIGSTKFLT,
#endif
};

// The stack that the ending signals' handler runs on, so that it can give the
// terminal back even when the program's own stack has overflowed.
constexpr std::size_t HANDLER_STACK_BYTES = 64 * 1024;
alignas(16) char handlerStack[HANDLER_STACK_BYTES];

std::atomic<int> pictureFd{-1};
std::atomic<bool> keysSingly{false};
std::atomic<bool> redrawNeeded{false};
std::atomic<unsigned> continueCount{0};
std::atomic<bool> batchStopsAllowed{false};
termios savedModes;
bool modesSaved = false;
std::terminate_handler previousTerminate = nullptr;

// Returns the modes of the picture, made from the saved ones.
termios PictureModes() {
  termios modes = savedModes;
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  if (keysSingly.load()) {
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
  }
  return modes;
}

// Takes the picture's modes and screen on fd. Only async-signal-safe calls:
// the stop handler calls it when the program is continued. The descriptor is
// noted first, so that a signal from here on gives the terminal back.
void TakeTerminal(int fd, bool bounded) {
  modesSaved = ::tcgetattr(fd, &savedModes) == 0;
  pictureFd.store(fd);
  if (modesSaved) {
    const termios modes = PictureModes();
    ::tcsetattr(fd, TCSANOW, &modes);
  }
  if (bounded)
    WriteWithoutBlocking(fd, ENTER_SEQUENCE, sizeof ENTER_SEQUENCE - 1);
  else
    (void)WriteWhole(fd, {ENTER_SEQUENCE, sizeof ENTER_SEQUENCE - 1});
}

// Gives the terminal back; returns the descriptor it was taken on, or -1.
// Only async-signal-safe calls: it runs from the signal handlers too. The
// descriptor is cleared only after the terminal is back, so a signal that
// arrives in between restores it once more, which does no harm. The modes are
// set at once, without waiting for held output to drain.
int GiveBack(bool bounded) {
  const int fd = pictureFd.load();
  if (fd < 0) return -1;
  if (bounded)
    WriteWithoutBlocking(fd, LEAVE_SEQUENCE, sizeof LEAVE_SEQUENCE - 1);
  else
    (void)WriteWhole(fd, {LEAVE_SEQUENCE, sizeof LEAVE_SEQUENCE - 1});
  if (modesSaved) ::tcsetattr(fd, TCSANOW, &savedModes);
  pictureFd.store(-1);
  return fd;
}

// Sets the signal's handler (or SIG_DFL) with the given flags, blocking nothing else meanwhile.
void SetDisposition(int signal, void (*handler)(int), int flags) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  action.sa_handler = handler;
  action.sa_flags = flags;
  ::sigaction(signal, &action, nullptr);
}

// Ctrl-Z: gives the terminal back, stops, and on continuing takes it again.
extern "C" void OnStopSignal(int) {
  const int savedErrno = errno;
  const int fd = GiveBack(true);
  RaiseWithDefault(SIGTSTP);
  // Continued here.
  SetDisposition(SIGTSTP, OnStopSignal, SA_RESTART);
  if (fd >= 0) TakeTerminal(fd, true);
  redrawNeeded = true;
  errno = savedErrno;
}

// Also after a stop that could not be caught (SIGSTOP): the shell may have
// set its own modes meanwhile, and may have written over the picture.
extern "C" void OnContinue(int) {
  const int savedErrno = errno;
  continueCount.fetch_add(1);
  const int fd = pictureFd.load();
  if (fd >= 0 && modesSaved) {
    const termios modes = PictureModes();
    ::tcsetattr(fd, TCSANOW, &modes);
  }
  redrawNeeded = true;
  errno = savedErrno;
}

// Before a signal ends the program: the terminal given back.
void GiveBackBeforeEnding() { GiveBack(true); }

// A resized window: the picture is drawn whole again at the next chance.
extern "C" void OnResize(int) { redrawNeeded = true; }

// std::terminate: the terminal first, then what terminate does without this handler.
void OnTerminate() {
  GiveBack(true);
  // The previous handler says what was thrown, now on the normal screen, and aborts.
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

}  // namespace

void InstallTerminalHandlers() {
  stack_t stack{};
  stack.ss_sp = handlerStack;
  stack.ss_size = sizeof handlerStack;
  const int onStack = ::sigaltstack(&stack, nullptr) == 0 ? SA_ONSTACK : 0;
  // Called at the start: a signal ignored then (nohup, a background job of a
  // script) stays ignored.
  SetEndingHook(GiveBackBeforeEnding);
  for (int signal : ENDING_SIGNALS) CatchEndingSignal(signal, onStack);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) CatchEndingSignal(signal, onStack);
  CatchUnlessIgnored(SIGTSTP, OnStopSignal, SA_RESTART);
  SetDisposition(SIGCONT, OnContinue, SA_RESTART);
  SetDisposition(SIGWINCH, OnResize, SA_RESTART);
  previousTerminate = std::set_terminate(OnTerminate);
  std::atexit(RestoreTerminal);
}

void EnterPictureMode(int fd) {
  if (pictureFd.load() >= 0) return;
  keysSingly = false;
  TakeTerminal(fd, false);
}

void ReadKeysSingly(bool singly) {
  if (keysSingly.exchange(singly) == singly) return;
  const int fd = pictureFd.load();
  if (fd < 0 || !modesSaved) return;
  const termios modes = PictureModes();
  ::tcsetattr(fd, TCSANOW, &modes);
}

void RestoreTerminal() { GiveBack(false); }

bool InPictureMode() { return pictureFd.load() >= 0; }

void AllowBatchStops(bool allowed) { batchStopsAllowed = allowed; }

bool BatchStopsAllowed() { return batchStopsAllowed.load(); }

void ArmBatchStop(bool armed) {
  if (armed)
    ArmStop(batchStopsAllowed.load() ? SignalBit(SIGINT) : 0, STOP_REPEAT_MS);
  else
    DisarmStop();
}

bool TakeRedrawNeeded() { return redrawNeeded.exchange(false); }

unsigned ContinueCount() { return continueCount.load(); }

bool WindowSize(int fd, int& columns, int& rows) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

}  // namespace platform
