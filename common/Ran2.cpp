#include "Ran2.h"

#include "ProgramStop.h"

namespace common {

// Throws before RAN2 uses the slot, so its table is not overrun.
void Ran2::GuardFired() { throw platform::ProgramStop{1, "pause in routine RAN2"}; }

}  // namespace common
