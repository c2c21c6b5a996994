// deadwalk: estimates the number of corner-to-corner paths of the 11 by 11
// grid from random walks that may run into dead ends.

#include "DeadwalkProgram.h"
#include "SamplerProgram.h"

int main(int argc, char** argv) {
  return common::RunSamplerProgram(samplers::DEADWALK, argc, argv, deadwalk::RunDeadwalk);
}
