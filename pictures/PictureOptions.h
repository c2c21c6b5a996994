#pragma once
// The dialogue's options for keeping its pictures as files:
//   --save-pictures DIR  every picture also as SVG, PNG and JSON in DIR
//   --picture-scale N    PNG pixels for each screen pixel each way (1 to 8)
// DIR must be an existing directory that can be written; that is checked
// while the command line is read, before the dialogue starts.

#include <CLI/CLI.hpp>

#include "ProgramRunner.h"

namespace pictures {

inline constexpr int PICTURE_SCALE_MAX = 8;

// Adds the two options to the program's command line; when --save-pictures
// is given, the console's graphics screen is wrapped in a PictureSaver.
void AddSavePicturesOptions(CLI::App& app, platform::ConsoleOptions& options);

}  // namespace pictures
