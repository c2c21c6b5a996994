#pragma once
// Whole texts written to standard output by the modes beside the dialogue
// (help, counts, summaries), with a failed write reported once.

#include <string>

namespace platform {

// Writes the text to standard output and flushes it. Returns 0, or, after
// writing "write error: <reason>" on standard error, the write-error status.
int WriteStandardOutput(const std::string& text);

}  // namespace platform
