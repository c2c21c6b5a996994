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

// Returns the width of the terminal on fd in columns, or 0 when it cannot be asked.
int TerminalColumns(int fd);

}  // namespace platform
