#pragma once
// Catching a signal for a while without overriding a choice made before the
// program started: a signal that was ignored (as under nohup, or in a
// background job of a script) stays ignored.

#include <signal.h>

namespace platform {

// Sets handler for the signal with the given sigaction flags, blocking
// nothing else meanwhile, unless the signal is ignored now; previous, when
// given, receives the disposition before, for sigaction to put back. Returns
// whether the handler was set.
bool CatchUnlessIgnored(int signal, void (*handler)(int), int flags = 0, struct sigaction* previous = nullptr);

}  // namespace platform
