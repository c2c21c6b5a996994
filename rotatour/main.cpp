// rotatour: looks for closed knight's tours by random extension and rotation.

#include "PlatformRandom.h"
#include "ProgramRunner.h"
#include "RotationTour.h"

int main() {
  return platform::RunOnConsole([](platform::Console& console, platform::GraphicsScreen& graphics) {
    rotatour::RunRotatour(console, graphics, platform::ClockSeed);
  });
}
