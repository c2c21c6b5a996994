#include "TextOutput.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "TerminalModes.h"

namespace platform {

DescriptorOutput::~DescriptorOutput() { Flush(); }

void DescriptorOutput::Write(std::string_view text) {
  buffer_ += text;
  NoteWritten(text);
  if (buffer_.size() >= 1 << 16) Flush();
}

void DescriptorOutput::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A non-blocking descriptor (set so by whoever shares it): wait until
      // the reader has taken some, and go on.
      pollfd out{fd_, POLLOUT, 0};
      ::poll(&out, 1, -1);
    } else if (!(n < 0 && errno == EINTR)) {
      WriteFailed(n < 0 ? errno : EIO);
    }
  }
  buffer_.clear();
}

void DescriptorOutput::WriteFailed(int error) {
  RestoreTerminal();
  // A reader that has gone (a closed pipe with SIGPIPE ignored) can see no
  // more output: the program ends at once and quietly. Any other error is
  // told on standard error, as the output itself cannot be trusted.
  if (error == EPIPE) ::_exit(CLOSED_READER_EXIT);
  char text[160];
  const int length = std::snprintf(text, sizeof text, "write error: %s\n", std::strerror(error));
  if (length > 0) (void)!::write(STDERR_FILENO, text, static_cast<std::size_t>(length));
  ::_exit(WRITE_ERROR_EXIT);
}

}  // namespace platform
