#include "SignalCatch.h"

namespace platform {

bool CatchUnlessIgnored(int signal, void (*handler)(int), struct sigaction& previous) {
  if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return false;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  return ::sigaction(signal, &action, nullptr) == 0;
}

}  // namespace platform
