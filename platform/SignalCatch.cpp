/*
 * Reads the signal's present disposition before replacing it, so an ignored signal is never
 * touched.
 */
#include "SignalCatch.h"

namespace platform {

bool CatchUnlessIgnored(int signal, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction before {};
  if (::sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) return false;
  // Filled only past the check above; after a false return, previous may still be unset.
  if (previous != nullptr) *previous = before;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  return ::sigaction(signal, &action, nullptr) == 0;
}

}  // namespace platform
