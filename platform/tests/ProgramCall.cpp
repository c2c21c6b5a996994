/*
 * Starts a child on pipes, a file or a pseudo-terminal, then feeds its input and drains its
 * outputs in one poll loop until both have ended or the deadline passes. Serving them together
 * keeps parent and child from blocking each other on a full pipe. The child's setup runs between
 * fork and execv, and the exit code is collected after the loop, once the parent's descriptors are
 * closed.
 */
#include "ProgramCall.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "ProgramPipe.h"

namespace testing_support {
namespace {

// Starts the program on the three pipe ends; returns its process id, or -1.
pid_t Start(const ProgramCall& call, int input, int output, int errors) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(call.path.c_str()));
  for (const std::string& argument : call.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  dup2(input, STDIN_FILENO);
  dup2(output, STDOUT_FILENO);
  dup2(errors, STDERR_FILENO);
  // Everything above the three standard descriptors is closed.
  for (int fd = 3; fd < 256; ++fd) close(fd);
  if (!call.keepDisplay) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
  }
  // These come after the display variables are unset, so an entry can set DISPLAY again. Only the
  // first equals sign splits: "A=b=c" sets A to "b=c".
  for (const std::string& change : call.environment) {
    const std::size_t equals = change.find('=');
    if (equals == std::string::npos)
      unsetenv(change.c_str());
    else
      setenv(change.substr(0, equals).c_str(), change.c_str() + equals + 1, 1);
  }
  execv(call.path.c_str(), argv.data());
  // Reached only when execv failed; _exit leaves without running the parent's exit handlers or
  // flushing its copied buffers a second time.
  _exit(127);
}

// Opens a pseudo-terminal of 80 by 24 cells: its controlling side and the
// terminal side the program writes to (-1 each when none can be had).
void OpenTerminal(int& controlFd, int& terminalFd) {
  controlFd = posix_openpt(O_RDWR | O_NOCTTY);
  terminalFd = -1;
  if (controlFd < 0 || grantpt(controlFd) != 0 || unlockpt(controlFd) != 0) return;
  const char* name = ptsname(controlFd);
  if (name == nullptr) return;
  terminalFd = open(name, O_RDWR | O_NOCTTY);
  const winsize size{24, 80, 0, 0};
  if (terminalFd >= 0) ioctl(terminalFd, TIOCSWINSZ, &size);
}

}  // namespace

CallResult CallProgram(const ProgramCall& call) {
  CallResult result;
  int toChild[2], fromOutput[2], fromErrors[2];
  if (pipe(toChild) != 0) return result;
  if (pipe(fromOutput) != 0) return result;
  if (pipe(fromErrors) != 0) return result;
  int outputFd = fromOutput[1];
  if (call.outputOnTerminal) {
    close(fromOutput[0]);
    close(fromOutput[1]);
    fromOutput[0] = -1;
    OpenTerminal(fromOutput[0], outputFd);
  } else if (!call.outputFile.empty()) {
    close(fromOutput[0]);
    close(fromOutput[1]);
    fromOutput[0] = -1;
    // Without O_CREAT or O_TRUNC the file must exist already, and its old content is not cut off
    // first.
    outputFd = open(call.outputFile.c_str(), O_WRONLY);
  }
  const pid_t pid = Start(call, toChild[0], outputFd, fromErrors[1]);
  // The parent gives up the child's ends: while it held a write end itself, read would never
  // report the end of the output.
  close(toChild[0]);
  close(outputFd);
  close(fromErrors[1]);
  if (pid < 0) return result;
  fcntl(toChild[1], F_SETFL, O_NONBLOCK);
  // With SIGPIPE ignored, writing to a child that has stopped reading fails with -1 instead of
  // ending the test process. The setting holds for the whole process and outlasts this call.
  signal(SIGPIPE, SIG_IGN);

  int inputFd = toChild[1];
  std::size_t written = 0;
  if (call.input.empty()) {
    close(inputFd);
    inputFd = -1;
  }
  int readFds[2] = {fromOutput[0], fromErrors[0]};
  std::string* into[2] = {&result.output, &result.errors};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(call.timeoutSeconds);
  while (readFds[0] >= 0 || readFds[1] >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      result.timedOut = true;
      break;
    }
    // poll skips negative descriptors and leaves their revents 0, so ends already closed need no
    // case of their own.
    pollfd fds[3] = {{readFds[0], POLLIN, 0}, {readFds[1], POLLIN, 0}, {inputFd, POLLOUT, 0}};
    poll(fds, 3, static_cast<int>(left.count()));
    if (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) {
      const ssize_t n = write(inputFd, call.input.data() + written, call.input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0 || written == call.input.size()) {
        close(inputFd);
        inputFd = -1;
      }
    }
    for (int k = 0; k < 2; ++k) {
      // A hang-up is read too: bytes still in the pipe come first, and only after them does read
      // return 0 and the stream get closed.
      if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      const ssize_t n = read(readFds[k], buffer, sizeof buffer);
      if (n > 0) {
        into[k]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(readFds[k]);
        readFds[k] = -1;
      }
    }
  }
  if (inputFd >= 0) close(inputFd);
  for (int fd : readFds)
    if (fd >= 0) close(fd);
  result.exitCode = WaitForExitCode(pid);
  return result;
}

}  // namespace testing_support
