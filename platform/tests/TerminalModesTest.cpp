#include "TerminalModes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <new>
#include <string>

namespace {

// A pseudo-terminal for one test: the test reads what the program side writes.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    terminal_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
  }
  ~PseudoTerminal() {
    if (terminal_ >= 0) ::close(terminal_);
    if (master_ >= 0) ::close(master_);
  }
  int Terminal() const { return terminal_; }
  // Returns everything written on the terminal side so far.
  std::string Written() {
    std::string text;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = ::read(master_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }

 private:
  int master_ = -1;
  int terminal_ = -1;
};

[[noreturn]] void ThrowBadAlloc() { throw std::bad_alloc(); }

// Lets an exception out of a function that must not throw: std::terminate.
void ThrowUncaught() noexcept { ThrowBadAlloc(); }

// Returns after going depth calls deep, each holding a kilobyte of stack:
// with a depth beyond the stack's size it overflows the stack.
int GoDeep(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth == 0) return frame[0];
  return GoDeep(depth - 1) + frame[0];
}

// An exception that nothing catches, an abort and an overflowed stack end the
// program in the picture: the terminal comes back before the program ends by
// the signal (the handler runs on a stack of its own).
TEST(PlatformTerminalModesDeathTest, TerminateAbortAndStackOverflowGiveTheTerminalBack) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const struct {
    const char* name;
    void (*end)();
    int signal;
    const char* message;
  } cases[] = {
      {"an uncaught std::bad_alloc", [] { ThrowUncaught(); }, SIGABRT, "bad_alloc"},
      {"std::terminate", [] { std::terminate(); }, SIGABRT, ""},
      {"abort", [] { std::abort(); }, SIGABRT, ""},
      {"a stack overflow", [] { (void)GoDeep(1 << 30); }, SIGSEGV, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PseudoTerminal pty;
    ASSERT_GE(pty.Terminal(), 0);
    termios before;
    ASSERT_EQ(::tcgetattr(pty.Terminal(), &before), 0);
    EXPECT_EXIT(
        {
          platform::InstallTerminalHandlers();
          platform::EnterPictureMode(pty.Terminal());
          c.end();
        },
        ::testing::KilledBySignal(c.signal), c.message);
    const std::string written = pty.Written();
    const std::size_t entered = written.find("\x1b[?1049h");
    ASSERT_NE(entered, std::string::npos);
    EXPECT_NE(written.find("\x1b[?1049l", entered), std::string::npos) << "the normal screen was not shown again";
    EXPECT_NE(written.find("\x1b[?25h", entered), std::string::npos) << "the cursor was not shown again";
    termios after;
    ASSERT_EQ(::tcgetattr(pty.Terminal(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
  }
}

}  // namespace
