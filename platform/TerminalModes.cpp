#include "TerminalModes.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

constexpr char ENTER_SEQUENCE[] = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J";
// Normal screen, cursor shown, then the cleared text screen with the cursor top-left.
constexpr char LEAVE_SEQUENCE[] = "\x1b[?25h\x1b[?1049l\x1b[H\x1b[2J";

std::atomic<int> pictureFd{-1};
std::atomic<bool> resized{false};
termios savedModes;
bool modesSaved = false;

void WriteAll(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

// Only async-signal-safe calls: it runs from the signal handlers too. The
// descriptor is cleared only after the terminal is back, so a signal that
// arrives in between restores it once more, which does no harm.
void RestoreNow() {
  const int fd = pictureFd.load();
  if (fd < 0) return;
  WriteAll(fd, LEAVE_SEQUENCE, sizeof LEAVE_SEQUENCE - 1);
  if (modesSaved) ::tcsetattr(fd, TCSADRAIN, &savedModes);
  pictureFd.store(-1);
}

extern "C" void OnEndingSignal(int signal) {
  RestoreNow();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

extern "C" void OnResize(int) { resized = true; }

}  // namespace

void InstallTerminalHandlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnEndingSignal;
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaction(signal, &action, nullptr);
  action.sa_handler = OnResize;
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &action, nullptr);
  // A closed pipe ends the program quietly, whatever the parent ignored.
  ::signal(SIGPIPE, SIG_DFL);
  std::atexit(RestoreTerminal);
}

void EnterPictureMode(int fd) {
  if (pictureFd.load() >= 0) return;
  modesSaved = ::tcgetattr(fd, &savedModes) == 0;
  // From here on a signal restores the terminal, even before it has changed.
  pictureFd.store(fd);
  if (modesSaved) {
    termios modes = savedModes;
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(fd, TCSADRAIN, &modes);
  }
  WriteAll(fd, ENTER_SEQUENCE, sizeof ENTER_SEQUENCE - 1);
}

void RestoreTerminal() { RestoreNow(); }

bool InPictureMode() { return pictureFd.load() >= 0; }

bool TakeWindowResized() { return resized.exchange(false); }

bool WindowSize(int fd, int& columns, int& rows) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

}  // namespace platform
