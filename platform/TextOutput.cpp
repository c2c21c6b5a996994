#include "TextOutput.h"

#include <unistd.h>

#include <cerrno>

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
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The reader has gone (a closed pipe with SIGPIPE ignored, a hung-up
      // terminal): nobody can see more output, so end at once and quietly.
      RestoreTerminal();
      ::_exit(1);
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

}  // namespace platform
