#include "ImageFile.h"

#include <cairo-svg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pictures {
namespace {

// An open file that Cairo's stream writers write to, and the first error seen.
struct FileSink {
  std::FILE* file = nullptr;
  int error = 0;  // errno of the first failed write, 0 while all went well
};

// Cairo's write callback: appends the bytes to the sink's file.
cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
  auto* sink = static_cast<FileSink*>(closure);
  if (sink->error != 0) return CAIRO_STATUS_WRITE_ERROR;
  errno = 0;
  if (std::fwrite(data, 1, length, sink->file) != length) {
    sink->error = errno != 0 ? errno : EIO;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

// Returns the sink's file opened for writing; throws FileWriteError when it cannot be made.
FileSink OpenSink(const std::string& file) {
  FileSink sink;
  sink.file = std::fopen(file.c_str(), "wb");
  if (sink.file == nullptr) throw FileWriteError(file + ": " + std::strerror(errno));
  return sink;
}

// Removes a file that could not be written whole, so that no cut-off picture is left to look like
// one; only a regular file (not a device such as /dev/full, nor what a link points to).
void RemoveUnfinished(const std::string& file) {
  struct stat status {};
  if (::lstat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode)) ::unlink(file.c_str());
}

// Flushes and closes the sink's file; throws FileWriteError naming the first
// error of the writes, the flush or the close, and removes the unfinished file.
void CloseSink(const std::string& file, FileSink& sink) {
  errno = 0;
  if (std::fflush(sink.file) != 0 && sink.error == 0) sink.error = errno != 0 ? errno : EIO;
  errno = 0;
  if (std::fclose(sink.file) != 0 && sink.error == 0) sink.error = errno != 0 ? errno : EIO;
  sink.file = nullptr;
  if (sink.error != 0) {
    RemoveUnfinished(file);
    throw FileWriteError(file + ": " + std::strerror(sink.error));
  }
}

// Runs the drawing on a new context of the surface.
void DrawOn(cairo_surface_t* surface, const ImageDrawing& draw) {
  cairo_t* context = cairo_create(surface);
  draw(context);
  cairo_destroy(context);
}

}  // namespace

std::optional<ImageFormat> ImageFormatOf(std::string_view fileName) {
  const auto endsWith = [fileName](std::string_view end) {
    return fileName.size() > end.size() && fileName.substr(fileName.size() - end.size()) == end;
  };
  if (endsWith(".svg")) return ImageFormat::Svg;
  if (endsWith(".png")) return ImageFormat::Png;
  return std::nullopt;
}

const char* ImageExtension(ImageFormat format) { return format == ImageFormat::Svg ? ".svg" : ".png"; }

void WriteImage(const std::string& file, ImageFormat format, int width, int height, const ImageDrawing& draw) {
  FileSink sink = OpenSink(file);
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  if (format == ImageFormat::Svg) {
    cairo_surface_t* surface = cairo_svg_surface_create_for_stream(WriteToSink, &sink, width, height);
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    DrawOn(surface, draw);
    cairo_surface_finish(surface);
    status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
  } else {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    DrawOn(surface, draw);
    status = cairo_surface_status(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png_stream(surface, WriteToSink, &sink);
    cairo_surface_destroy(surface);
  }
  // A failed write is named by its errno; any other failure by Cairo's words.
  if (status != CAIRO_STATUS_SUCCESS && sink.error == 0) {
    std::fclose(sink.file);
    RemoveUnfinished(file);
    throw FileWriteError(file + ": " + cairo_status_to_string(status));
  }
  CloseSink(file, sink);
}

void WriteTextFile(const std::string& file, std::string_view text) {
  FileSink sink = OpenSink(file);
  if (!text.empty()) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), sink.file) != text.size()) sink.error = errno != 0 ? errno : EIO;
  }
  CloseSink(file, sink);
}

}  // namespace pictures
