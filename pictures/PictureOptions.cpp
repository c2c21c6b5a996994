/*
 * Reading the command line fills one shared settings object and, when a directory is given,
 * installs a function that wraps the graphics screen. The saver itself is made only when that
 * function is called, so a bad directory is refused before any saver exists.
 */
#include "PictureOptions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "PictureSaver.h"

namespace pictures {
namespace {

// Returns "" when the text names a directory that files can be written to,
// else the problem in words.
std::string WritableDirectoryProblem(const std::string& text) {
  struct stat status {};
  if (::stat(text.c_str(), &status) != 0) return "'" + text + "': " + std::strerror(errno);
  if (!S_ISDIR(status.st_mode)) return "'" + text + "' is not a directory";
  // Making a file in a directory takes write and search permission together.
  if (::access(text.c_str(), W_OK | X_OK) != 0) return "'" + text + "' cannot be written: " + std::strerror(errno);
  return {};
}

}  // namespace

void AddSavePicturesOptions(CLI::App& app, platform::ConsoleOptions& options) {
  // Shared ownership keeps the settings alive after this function returns, since the callbacks and
  // the scale option still use them.
  const auto settings = std::make_shared<SaveSettings>();
  settings->program = app.get_name();
  CLI::Option* save =
      app.add_option_function<std::string>(
             "--save-pictures",
             [settings, &options](const std::string& directory) {
               settings->directory = directory;
               options.wrapGraphics = [settings](std::unique_ptr<platform::GraphicsScreen> screen) {
                 // The settings are copied when the screen is wrapped, so a --picture-scale read
                 // after --save-pictures still counts.
                 return std::make_unique<PictureSaver>(std::move(screen), *settings);
               };
             },
             "Also write every picture to DIR as SVG, PNG and JSON")
          ->type_name("DIR")
          ->check(CLI::Validator(
              [](std::string& text) { return WritableDirectoryProblem(text); }, "", ""));
  app.add_option("--picture-scale", settings->scale, "PNG pixels per screen pixel, 1 to 8 (default 1)")
      ->type_name("N")
      ->check(CLI::Range(1, PICTURE_SCALE_MAX).description(""))
      ->needs(save);
}

}  // namespace pictures
