// Prints the digest lines of every session of SessionDigest.h for one
// sampler (the argument: pathwalk or deadwalk), run through the dialogue's
// test seam with a fixed seed. bench/record-sessions builds it against an
// earlier commit to record the lines that the replay tests compare against.

#include <cstdio>
#include <cstring>

#include "DeadwalkProgram.h"
#include "PathSampler.h"
#include "SessionDigest.h"

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "pathwalk") != 0 && std::strcmp(argv[1], "deadwalk") != 0)) {
    std::fprintf(stderr, "usage: session-recorder pathwalk|deadwalk\n");
    return 2;
  }
  const bool pathwalk = std::strcmp(argv[1], "pathwalk") == 0;
  const auto run = [pathwalk](const std::string& script, std::int32_t seed) {
    return testing_support::RunScripted(script, [&](platform::Console& c, platform::GraphicsScreen& g) {
      if (pathwalk)
        pathwalk::RunPathwalk(c, g, seed);
      else
        deadwalk::RunDeadwalk(c, g, seed);
    });
  };
  for (const std::string& line : session_digest::AllDigestLines(run)) std::printf("%s\n", line.c_str());
  return 0;
}
