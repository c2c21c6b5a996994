/*
 * Turns raw bytes into typed lines, from a descriptor or a script. Both readers feed a
 * LineAssembler, which stops taking bytes at a line feed, so what follows stays with the reader
 * for its next ReadLine. At the end of input an unfinished line is given first, then nothing.
 */
#include "LineInput.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

std::size_t LineAssembler::Take(std::string_view bytes) {
  std::size_t used = 0;
  while (used < bytes.size() && !ready_) {
    const char c = bytes[used++];
    if (c == '\n') {
      // After an overflow the last kept character was not next to the line feed, so a carriage
      // return there is content and stays.
      if (!overflowed_ && !line_.empty() && line_.back() == '\r') line_.pop_back();
      ready_ = true;
    } else if (line_.size() < MAX_LINE) {
      line_ += c;
    } else {
      overflowed_ = true;
    }
  }
  return used;
}

std::string LineAssembler::TakeLine() {
  std::string line = std::move(line_);
  line_.clear();
  overflowed_ = false;
  ready_ = false;
  return line;
}

std::optional<std::string> DescriptorInput::ReadLine(WaitHook* hook) {
  bool hookCalled = false;
  for (;;) {
    if (pendingAt_ < pending_.size()) {
      pendingAt_ += assembler_.Take(std::string_view(pending_).substr(pendingAt_));
      if (assembler_.LineReady()) return assembler_.TakeLine();
      continue;
    }
    if (ended_) {
      if (!assembler_.Empty()) return assembler_.TakeLine();
      return std::nullopt;
    }
    if (hook != nullptr && hook->Waiting()) {
      if (!hookCalled) {
        hook->BeforeWait();
        hookCalled = true;
      }
      pollfd fds{fd_, POLLIN, 0};
      const int ready = ::poll(&fds, 1, WAIT_TICK_MS);
      // A timeout and a failed poll both let the hook run, and the descriptor is then polled again
      // instead of read, which could block.
      if (ready <= 0) {
        if (hook->WhileWaiting()) return std::string();
        continue;
      }
    }
    char buffer[4096];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A non-blocking descriptor (set so by whoever shares it): wait for input in poll.
      pollfd in{fd_, POLLIN, 0};
      ::poll(&in, 1, hook != nullptr && hook->Waiting() ? WAIT_TICK_MS : -1);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A read error ends the input just as a zero-byte read does; the next turn hands out any
    // unfinished line.
    if (n <= 0) {
      ended_ = true;
      continue;
    }
    pending_.assign(buffer, static_cast<std::size_t>(n));
    pendingAt_ = 0;
  }
}

std::optional<std::string> ScriptInput::ReadLine(WaitHook* hook) {
  if (hook != nullptr && hook->Waiting()) {
    hook->BeforeWait();
    if (hook->WhileWaiting()) return std::string();
  }
  at_ += assembler_.Take(std::string_view(script_).substr(at_));
  if (assembler_.LineReady() || !assembler_.Empty()) return assembler_.TakeLine();
  return std::nullopt;
}

}  // namespace platform
