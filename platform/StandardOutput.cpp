#include "StandardOutput.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "TextOutput.h"

namespace platform {

namespace {

// How often, and how long each time, WriteWithoutBlocking tries a full descriptor.
constexpr int WRITE_TRIES = 10;
constexpr int TRY_WAIT_MS = 10;

// The program's name; a fixed buffer, so that it is readable from anywhere at any time.
char programName[64] = "";

}  // namespace

void SetProgramName(std::string_view name) {
  const std::size_t length = std::min(name.size(), sizeof programName - 1);
  std::memcpy(programName, name.data(), length);
  programName[length] = '\0';
}

const char* ProgramName() { return programName; }

int WriteWhole(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A non-blocking descriptor (set so by whoever shares it): wait until
      // the reader has taken some, and go on.
      pollfd out{fd, POLLOUT, 0};
      ::poll(&out, 1, -1);
    } else if (!(n < 0 && errno == EINTR)) {
      return n < 0 ? errno : EIO;
    }
  }
  return 0;
}

void WriteWithoutBlocking(int fd, const char* text, std::size_t length) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int tries = 0;
  while (length > 0 && tries < WRITE_TRIES) {
    const ssize_t n = ::write(fd, text, length);
    if (n > 0) {
      text += n;
      length -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    ++tries;
    pollfd out{fd, POLLOUT, 0};
    ::poll(&out, 1, TRY_WAIT_MS);
  }
  if (flags >= 0 && (flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, flags);
}

void WriteMessage(std::string_view message) {
  std::string line = programName;
  if (!line.empty()) line += ": ";
  line += message;
  line += '\n';
  (void)WriteWhole(STDERR_FILENO, line);
}

int WriteFailureStatus(int error, std::string_view where) {
  if (error == EPIPE && where.empty()) return DescriptorOutput::CLOSED_READER_EXIT;
  std::string message = "write error: ";
  if (!where.empty()) message.append(where).append(": ");
  message += std::strerror(error);
  WriteMessage(message);
  return DescriptorOutput::WRITE_ERROR_EXIT;
}

int WriteStandardOutput(std::string_view text) {
  const int error = WriteWhole(STDOUT_FILENO, text);
  return error == 0 ? 0 : WriteFailureStatus(error);
}

void ClaimClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open takes the lowest free descriptor: this one, as the lower ones are open by now.
    const int taken = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (taken >= 0 && taken != fd) {
      ::dup2(taken, fd);
      ::close(taken);
    }
  }
}

}  // namespace platform
