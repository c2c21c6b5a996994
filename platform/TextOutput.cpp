#include "TextOutput.h"

#include <unistd.h>

#include <cerrno>

#include "StandardOutput.h"
#include "TerminalModes.h"

namespace platform {

DescriptorOutput::~DescriptorOutput() { Flush(); }

void DescriptorOutput::Write(std::string_view text) {
  buffer_ += text;
  NoteWritten(text);
  if (buffer_.size() >= 1 << 16) Flush();
}

void DescriptorOutput::Flush() {
  if (const int error = WriteWhole(fd_, buffer_); error != 0) WriteFailed(error);
  buffer_.clear();
}

void DescriptorOutput::WriteFailed(int error) {
  RestoreTerminal();
  // A reader that has gone (a closed pipe with SIGPIPE ignored) can see no
  // more output: the program ends at once and quietly. Any other error is
  // told on standard error, as the output itself cannot be trusted.
  if (error == EPIPE) ::_exit(CLOSED_READER_EXIT);
  ::_exit(WriteFailureStatus(error));
}

}  // namespace platform
