// The PNG files of whole pathwalk sessions, read back with Cairo: the size
// the scale asks for, the path's pixels exactly on the grid's lines between
// the nodes the path file names, every step of the path drawn, and the start
// and end marks on the path's first and last node.

#include <cairo.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "GridDrawing.h"
#include "LinePicture.h"
#include "ProgramCall.h"
#include "TempDirectory.h"

namespace pictures {
namespace {

using testing_support::CallProgram;
using testing_support::ProgramCall;

// A PNG file read into memory.
class PngImage {
 public:
  explicit PngImage(const std::string& file) : surface_(cairo_image_surface_create_from_png(file.c_str())) {}
  ~PngImage() { cairo_surface_destroy(surface_); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;

  bool Read() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
  int Width() const { return cairo_image_surface_get_width(surface_); }
  int Height() const { return cairo_image_surface_get_height(surface_); }
  // Returns the colour of the pixel at (x, y).
  Rgb At(int x, int y) const {
    const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, row + 4 * x, 4);
    return {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
            static_cast<std::uint8_t>(pixel)};
  }

 private:
  cairo_surface_t* surface_;
};

// The screen pixels that the line between two neighbouring nodes covers.
std::set<std::pair<int, int>> StepPixels(int from, int to) {
  std::set<std::pair<int, int>> pixels;
  const int x1 = common::NodeX(from), y1 = common::NodeY(from), x2 = common::NodeX(to), y2 = common::NodeY(to);
  for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) pixels.insert({x, y});
  return pixels;
}

// Returns whether the screen pixel lies within a mark drawn at the node.
bool UnderMark(int x, int y, int node) {
  return std::abs(x - common::NodeX(node)) <= MARK_HALF_SIZE + 1 && std::abs(y - common::NodeY(node)) <= MARK_HALF_SIZE + 1;
}

class SessionPictures : public ::testing::TestWithParam<int> {};

TEST_P(SessionPictures, PathPixelsLieOnTheGridLinesOfThePathFile) {
  const int scale = GetParam();
  pictures_testing::TempDirectory directory;
  ASSERT_FALSE(directory.Path().empty());
  ProgramCall call;
  call.path = PATHWALK_PATH;
  call.arguments = {"--seed", "11", "--no-window", "--save-pictures", directory.Path()};
  if (scale != 1) call.arguments.insert(call.arguments.end(), {"--picture-scale", std::to_string(scale)});
  call.input = "0.5\n300\n\n\n300\n\n\n0\n";
  call.timeoutSeconds = 120;
  const auto result = CallProgram(call);
  ASSERT_EQ(result.exitCode, 0) << result.errors;

  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(directory.Path())) {
    if (entry.path().extension() != ".json") continue;
    ++pictures;
    std::ifstream stream(entry.path());
    const nlohmann::json json = nlohmann::json::parse(stream);
    const std::vector<int> nodes = json["nodes"];
    ASSERT_GE(nodes.size(), 2U);
    std::string png = entry.path().string();
    png.replace(png.size() - 5, 5, ".png");
    const PngImage image(png);
    ASSERT_TRUE(image.Read()) << png;
    EXPECT_EQ(image.Width(), 640 * scale);
    EXPECT_EQ(image.Height(), 480 * scale);

    std::set<std::pair<int, int>> onPath;
    for (std::size_t k = 0; k + 1 < nodes.size(); ++k) onPath.merge(StepPixels(nodes[k], nodes[k + 1]));
    // Every pixel in the path's colour lies on one of its steps...
    int pathPixels = 0;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) {
        if (image.At(x, y) != PATH_COLOUR) continue;
        ++pathPixels;
        ASSERT_TRUE(onPath.count({x / scale, y / scale})) << png << " has a path pixel off the path at " << x << "," << y;
      }
    // ... and every step is drawn, but where the marks cover it.
    int expected = 0;
    for (const auto& [x, y] : onPath) {
      if (UnderMark(x, y, nodes.front()) || UnderMark(x, y, nodes.back())) continue;
      expected += scale * scale;
      ASSERT_EQ(image.At(x * scale, y * scale), PATH_COLOUR) << png << " misses the path at " << x << "," << y;
    }
    EXPECT_GE(pathPixels, expected);
    const int half = scale / 2;
    EXPECT_EQ(image.At(common::NodeX(nodes.front()) * scale + half, common::NodeY(nodes.front()) * scale + half),
              START_COLOUR);
    EXPECT_EQ(image.At(common::NodeX(nodes.back()) * scale + half, common::NodeY(nodes.back()) * scale + half),
              END_COLOUR);
  }
  EXPECT_EQ(pictures, 2) << "two batches show two pictures";
}

INSTANTIATE_TEST_SUITE_P(Scales, SessionPictures, ::testing::Values(1, 3));

}  // namespace
}  // namespace pictures
