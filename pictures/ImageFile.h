#pragma once
// Files that the programs write beside their output: a drawing made with
// Cairo as SVG or PNG (the same drawing calls give either form), and a text
// file. A file that cannot be made or written (a missing directory, a full
// disk) is reported as a FileWriteError that names the file and the reason,
// and a regular file that could not be written whole is removed again.

#include <cairo.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pictures {

enum class ImageFormat { Svg, Png };

// What went wrong writing a file; what() is "<file>: <reason>".
class FileWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Returns the form that a file name's extension asks for (".svg" or ".png"),
// or nothing for any other name.
std::optional<ImageFormat> ImageFormatOf(std::string_view fileName);

// Returns the extension of a form, with its dot.
const char* ImageExtension(ImageFormat format);

// Draws on a Cairo context of the given size in pixels.
using ImageDrawing = std::function<void(cairo_t*)>;

// Writes the drawing, width by height pixels, to the file in the given form;
// throws FileWriteError when the file cannot be made or written.
void WriteImage(const std::string& file, ImageFormat format, int width, int height, const ImageDrawing& draw);

// Writes the text to the file; throws FileWriteError when that fails.
void WriteTextFile(const std::string& file, std::string_view text);

}  // namespace pictures
