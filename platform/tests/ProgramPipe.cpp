/*
 * Forks a child whose output and errors share one pipe, and in one loop feeds its input and reads
 * that pipe until it ends or time runs out. RunProgram closes its own ends before it calls
 * WaitForExitCode, which reaps the child and also serves CallProgram.
 */
#include "ProgramPipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace testing_support {

int WaitForExitCode(int pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child killed at the deadline gives 137: 128 + 9 for SIGKILL.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

ProgramResult RunProgram(const std::string& path, const std::string& input, double timeoutSeconds) {
  ProgramResult result;
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(toChild[0], STDIN_FILENO);
    dup2(fromChild[1], STDOUT_FILENO);
    dup2(fromChild[1], STDERR_FILENO);
    close(toChild[0]);
    // Were this copy of the write end left open, the child would never see the end of its own
    // input.
    close(toChild[1]);
    close(fromChild[0]);
    close(fromChild[1]);
    // The whole-program tests look at the text picture: no desktop window.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  // A blocking write of a long input could hang while the child itself waits for its full output
  // pipe to be read.
  fcntl(toChild[1], F_SETFL, O_NONBLOCK);
  signal(SIGPIPE, SIG_IGN);
  std::size_t written = 0;
  bool inputOpen = true;
  if (input.empty()) {
    close(toChild[1]);
    inputOpen = false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  for (;;) {
    pollfd fds[2] = {{fromChild[0], POLLIN, 0}, {inputOpen ? toChild[1] : -1, POLLOUT, 0}};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The time left is cut to whole milliseconds, so less than 1 ms counts as run out.
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      result.timedOut = true;
      break;
    }
    poll(fds, 2, static_cast<int>(left.count()));
    if (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) {
      const ssize_t n = write(toChild[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0 || written == input.size()) {
        close(toChild[1]);
        inputOpen = false;
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[65536];
      const ssize_t n = read(fromChild[0], buffer, sizeof buffer);
      // The end of the output ends the loop even when input remains unwritten.
      if (n <= 0) break;
      result.output.append(buffer, static_cast<std::size_t>(n));
    }
  }
  if (inputOpen) close(toChild[1]);
  close(fromChild[0]);
  result.exitCode = WaitForExitCode(pid);
  return result;
}

}  // namespace testing_support
