#pragma once
// Status lines that are rewritten in place (after a carriage return) must fit
// the terminal's width: a line that wraps leaves its first part behind at
// every refresh.

#include <string>
#include <string_view>

namespace platform {

// Returns the text cut to at most columns - 1 characters, so that the cursor
// never reaches the last column; a UTF-8 sequence is kept whole or left out.
// A width of 0 or less (not known) leaves the text as it is.
std::string FitToColumns(std::string_view text, int columns);

// Returns a duration for a status line as h:mm:ss or m:ss ("?" beyond a billion seconds).
std::string ClockDuration(double seconds);

// The width assumed for a terminal that reports none (0 columns).
inline constexpr int UNKNOWN_TERMINAL_COLUMNS = 80;

// Returns the width of the terminal on fd in columns (UNKNOWN_TERMINAL_COLUMNS
// when it reports 0), or 0 when it cannot be asked (fd is no terminal).
int TerminalColumns(int fd);

}  // namespace platform
