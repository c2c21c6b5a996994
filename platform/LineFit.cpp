/*
 * Fits status text to a terminal's width and formats durations for it; ProgressLine::Text uses
 * both when its longer wording does not fit.
 */
#include "LineFit.h"

#include <cstdio>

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
    // Tested only when another character follows, so text of exactly columns - 1 characters is
    // kept whole.
    if (shown == room) break;
    ++shown;
    end = next;
  }
  return std::string(text.substr(0, end));
}

std::string ClockDuration(double seconds) {
  // Negated so that NaN, which fails every ordered comparison, also gives "?" and never reaches
  // the integer cast.
  if (!(seconds < 1e9)) return "?";
  const long long total = static_cast<long long>(seconds + 0.5);
  char text[32];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
  }
  return text;
}

int TerminalColumns(int fd) {
  int columns = 0, rows = 0;
  if (!WindowSize(fd, columns, rows)) return 0;
  return columns > 0 ? columns : UNKNOWN_TERMINAL_COLUMNS;
}

}  // namespace platform
