#include "LineFit.h"

#include "TerminalModes.h"

namespace platform {

std::string FitToColumns(std::string_view text, int columns) {
  if (columns <= 0) return std::string(text);
  const int room = columns - 1;
  int shown = 0;
  std::size_t end = 0;
  while (end < text.size()) {
    // A character is its lead byte and the continuation bytes after it.
    std::size_t next = end + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    if (shown == room) break;
    ++shown;
    end = next;
  }
  return std::string(text.substr(0, end));
}

int TerminalColumns(int fd) {
  int columns = 0, rows = 0;
  return WindowSize(fd, columns, rows) ? columns : 0;
}

}  // namespace platform
