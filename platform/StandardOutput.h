#pragma once
// What the programs write to their standard streams outside the dialogue's
// console (help, counts, summaries, shard files, messages), by the same rules
// as the dialogue: a non-blocking descriptor is waited for, so nothing is
// lost; a reader that has gone (a closed pipe with SIGPIPE ignored) ends the
// program quietly with CLOSED_READER_EXIT; any other failed write is told as
// "<program>: write error: <reason>" and gives WRITE_ERROR_EXIT. Every message
// on standard error begins with the program's name.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Notes the program's name for the messages on standard error (DescribeProgram does).
void SetProgramName(std::string_view name);
// Returns the name noted, or "" before.
const char* ProgramName();

// Writes the whole text to the descriptor, waiting while a non-blocking one
// is full. Returns 0, or the errno of the write that failed.
int WriteWhole(int fd, std::string_view text);

// Writes what the descriptor takes within a bounded number of short waits,
// never blocking (the descriptor is non-blocking for the while), so that a
// terminal whose output is held (Ctrl-S) holds up nothing. Async-signal-safe.
void WriteWithoutBlocking(int fd, const char* text, std::size_t length);

// Writes "<program>: <message>" and a line end to standard error; a failure
// there is not told (there is nowhere to tell it).
void WriteMessage(std::string_view message);

// Returns the exit status after a failed write of errno error: the quiet
// closed-reader status for EPIPE on standard output (where is empty), else the
// write-error status after "<program>: write error: [<where>: ]<reason>".
int WriteFailureStatus(int error, std::string_view where = {});

// Writes the text to standard output. Returns 0, or the status of the failure
// as WriteFailureStatus gives it.
int WriteStandardOutput(std::string_view text);

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, the
// wrong way round (read-only on 1 and 2, write-only on 0), so that a file the
// program opens never takes a standard stream's place, and every use of a
// closed stream still fails (EBADF) as it would have.
void ClaimClosedStandardStreams();

}  // namespace platform
