// The saving screen: every line reaches the screen it wraps unchanged, each
// picture becomes its files at the right moment under the right name, and a
// file that cannot be written is named with its reason.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>

#include "ImageFile.h"
#include "PictureSaver.h"
#include "ProgramStop.h"
#include "TempDirectory.h"

namespace pictures {
namespace {

using platform::LineSegment;
using platform::RecordingGraphics;
namespace fs = std::filesystem;

// A saver around a recording screen, writing to a fresh directory.
class SaverTest : public ::testing::Test {
 protected:
  // A failed assertion here makes GoogleTest skip the test body, so no test runs against an empty
  // path.
  void SetUp() override {
    ASSERT_FALSE(directory.Path().empty());
    auto recording = std::make_unique<RecordingGraphics>();
    // The raw pointer is taken before the move, which leaves recording null. The saver then owns
    // the screen, so this pointer is good only while the saver lives.
    screen = recording.get();
    saver = std::make_unique<PictureSaver>(std::move(recording), SaveSettings{directory.Path(), "test", 1});
  }

  bool Exists(const std::string& name) const { return fs::exists(fs::path(directory.Path()) / name); }

  // Declared before the saver and so destroyed after it: the saver is gone before its directory is
  // removed.
  pictures_testing::TempDirectory directory;
  RecordingGraphics* screen = nullptr;
  std::unique_ptr<PictureSaver> saver;
};

// Three cells make two steps. The figures are chosen for exact comparison: 2.5 has an exact binary
// form, and 7 has to stay a whole number on its way into the path file.
platform::PictureSubject TwoStepSubject() {
  platform::PictureSubject subject;
  subject.shows = "record";
  subject.cellName = "nodes";
  subject.rows = 2;
  subject.columns = 2;
  subject.cells = {0, 1, 3};
  subject.endX = subject.endY = 10;
  subject.figures = {{"x", 2.5}};
  subject.batchFigures = {{"trials", 7}};
  return subject;
}

TEST_F(SaverTest, PassesEveryLineToTheScreenAndWritesThePictureAtTheReturnToText) {
  saver->EnterGraphics();
  saver->MoveTo(1, 1);
  saver->LineTo(5, 1);
  saver->DescribePicture(TwoStepSubject());
  saver->Line(0, 0, 10, 0);
  saver->Pause(3);
  saver->Line(10, 0, 10, 10);
  // Checked before the return to text, since afterwards a picture written too early could not be
  // told from one written on time.
  EXPECT_TRUE(saver->Written().empty()) << "written while the picture is still shown";
  saver->ReturnToText();

  // MoveTo only places the pen and adds no segment; LineTo(5, 1) then gives the segment from (1,
  // 1) to (5, 1), ahead of the two drawn after the description.
  const std::vector<LineSegment> expected{{1, 1, 5, 1}, {0, 0, 10, 0}, {10, 0, 10, 10}};
  EXPECT_EQ(screen->Lines(), expected);
  EXPECT_EQ(screen->Pauses(), std::vector<std::int64_t>{3});
  EXPECT_FALSE(screen->Shown());
  ASSERT_EQ(saver->Written(), std::vector<std::string>{"test-001-record"});
  for (const char* file : {"test-001-record.svg", "test-001-record.png", "test-001-record.json"})
    EXPECT_TRUE(Exists(file)) << file;

  std::ifstream stream(fs::path(directory.Path()) / "test-001-record.json");
  const nlohmann::json json = nlohmann::json::parse(stream);
  EXPECT_EQ(json["program"], "test");
  EXPECT_EQ(json["picture"], 1);
  EXPECT_EQ(json["nodes"], (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(json["x"], 2.5);
  // The type is checked apart from the value because the JSON library compares numbers across
  // types: 7.0 would also equal 7.
  EXPECT_TRUE(json["batch"]["trials"].is_number_integer());
  EXPECT_EQ(json["batch"]["trials"], 7);
}

TEST_F(SaverTest, NumbersThePicturesOfTheSessionAndNamesAnUndescribedOnePicture) {
  for (int i = 0; i < 3; ++i) {
    saver->EnterGraphics();
    // The middle picture gets no description, so it still takes number 2 but falls back to the
    // name "picture". The described one after it must not inherit that name, nor lend it its own.
    if (i != 1) saver->DescribePicture(TwoStepSubject());
    saver->Line(0, 0, 4, 4);
    // The last picture ends by closing the graphics instead of returning to text; both ways out
    // have to write it.
    if (i == 2)
      saver->CloseGraphics();
    else
      saver->ReturnToText();
  }
  EXPECT_EQ(saver->Written(), (std::vector<std::string>{"test-001-record", "test-002-picture", "test-003-record"}));
  EXPECT_TRUE(Exists("test-002-picture.png"));
  EXPECT_FALSE(Exists("test-002-picture.json")) << "a picture without a path has no path file";
}

TEST_F(SaverTest, WritesThePictureStillShownWhenTheProgramEnds) {
  saver->EnterGraphics();
  saver->Line(0, 0, 4, 4);
  // No return to text comes first, so Shutdown itself has to write the picture. The second call
  // finds nothing left to write and must not add a name.
  saver->Shutdown();
  EXPECT_EQ(saver->Written(), std::vector<std::string>{"test-001-picture"});
  saver->Shutdown();
  EXPECT_EQ(saver->Written().size(), 1U) << "a picture is written once";
}

TEST(PictureSaver, ScreenThatCannotEnterGivesTheGraphicsErrorAndWritesNothing) {
  pictures_testing::TempDirectory directory;
  // The false makes the recording screen refuse to enter graphics.
  PictureSaver saver(std::make_unique<RecordingGraphics>(false), SaveSettings{directory.Path(), "test", 1});
  // This call stands outside the try block: the failure must not throw here but at the first line
  // drawn.
  saver.EnterGraphics();
  try {
    saver.Line(0, 0, 1, 1);
    FAIL() << "no graphics error";
  } catch (const platform::ProgramStop& stop) {
    EXPECT_EQ(stop.exitCode, 1);
  }
  // Both calls that would write a shown picture are made after the failure, to prove that neither
  // leaves a name or a file behind.
  saver.ReturnToText();
  saver.Shutdown();
  EXPECT_TRUE(saver.Written().empty());
  EXPECT_TRUE(fs::is_empty(directory.Path()));
}

TEST(PictureSaver, FileThatCannotBeWrittenEndsTheProgramWithTheWriteErrorStatus) {
  pictures_testing::TempDirectory directory;
  // A subdirectory is used so that it can be removed during the test while the temporary directory
  // around it stays.
  const std::string gone = directory.Path() + "/gone";
  fs::create_directory(gone);
  PictureSaver saver(std::make_unique<RecordingGraphics>(), SaveSettings{gone, "test", 1});
  saver.EnterGraphics();
  saver.Line(0, 0, 1, 1);
  fs::remove(gone);  // the directory goes away while the picture is shown
  testing::internal::CaptureStderr();
  try {
    saver.ReturnToText();
    FAIL() << "no write error";
  } catch (const platform::ProgramStop& stop) {
    EXPECT_EQ(stop.exitCode, 74);
  }
  // The whole of standard error is compared, so exactly one file is reported: the SVG, with no
  // further message for the PNG.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "write error: " + gone + "/test-001-picture.svg: No such file or directory\n");
}

TEST(PictureName, CountsWithThreeDigitsAtLeast) {
  // Three digits are a minimum width, not a limit: 3 is padded to 003, while 1234 keeps all its
  // digits.
  EXPECT_EQ(PictureName("pathwalk", 3, "record"), "pathwalk-003-record");
  EXPECT_EQ(PictureName("rotatour", 1234, "tour"), "rotatour-1234-tour");
}

TEST(ImageFormatOf, TakesSvgAndPngOnly) {
  struct Case {
    const char* name;
    std::optional<ImageFormat> format;
  };
  // Only the last extension counts, so "plot.svg.txt" is refused and the dot in "dir.d" does no
  // harm. A bare ".svg" has no name before its extension, and the match is case-sensitive.
  const Case cases[] = {{"plot.svg", ImageFormat::Svg}, {"dir.d/plot.png", ImageFormat::Png},
                        {"plot.pdf", std::nullopt},     {"plot.svg.txt", std::nullopt},
                        {".svg", std::nullopt},         {"plot", std::nullopt},
                        {"plot.PNG", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ImageFormatOf(c.name), c.format) << c.name;
}

// Returns the message of the FileWriteError that writing throws, or "" when none.
template <class Write>
std::string WriteProblem(Write write) {
  // Only FileWriteError is caught; an exception of another type escapes and fails the calling
  // test.
  try {
    write();
  } catch (const FileWriteError& error) {
    return error.what();
  }
  return "";
}

TEST(WriteImage, FullDeviceAndMissingDirectoryAreNamedWithTheirReason) {
  const auto draw = [](cairo_t* context) {
    cairo_set_source_rgb(context, 0, 0, 0);
    cairo_paint(context);
  };
  struct Case {
    std::string file;
    std::string reason;
  };
  pictures_testing::TempDirectory directory;
  // The two cases fail at different moments: /dev/full opens normally and refuses the data written
  // to it, while the missing directory already stops the file from being opened.
  const Case cases[] = {{"/dev/full", "No space left on device"},
                        {directory.Path() + "/missing/picture", "No such file or directory"}};
  for (const Case& c : cases) {
    const std::string expected = c.file + ": " + c.reason;
    EXPECT_EQ(WriteProblem([&] { WriteImage(c.file, ImageFormat::Svg, 64, 48, draw); }), expected);
    EXPECT_EQ(WriteProblem([&] { WriteImage(c.file, ImageFormat::Png, 64, 48, draw); }), expected);
    EXPECT_EQ(WriteProblem([&] { WriteTextFile(c.file, "{}\n"); }), expected);
  }
  EXPECT_EQ(WriteProblem([&] { WriteImage(directory.Path() + "/ok.png", ImageFormat::Png, 64, 48, draw); }), "");
}

// A file cut off by a write that fails part of the way (here at the process's file size limit,
// as a full disk would) is removed again: no cut-off picture is left to look like one.
TEST(WriteImage, AFileCutOffByAFailedWriteIsRemoved) {
  const auto draw = [](cairo_t* context) {
    cairo_set_source_rgb(context, 1, 1, 1);
    cairo_paint(context);
    cairo_set_source_rgb(context, 0, 0, 0);
    for (int k = 0; k < 400; ++k) {
      // The factors scatter the line ends over the picture, within its 640 by 480 pixels: k = 20
      // draws from (20, 260) to (420, 459).
      cairo_move_to(context, k, (k * 37) % 480);
      cairo_line_to(context, (k * 53) % 640, 479 - k);
    }
    cairo_stroke(context);
  };
  pictures_testing::TempDirectory directory;
  ASSERT_FALSE(directory.Path().empty());
  constexpr rlim_t LIMIT = 4096;  // bytes: far less than each file below
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // A soft limit may not exceed the hard one, so setrlimit could not set LIMIT under a lower hard
  // limit.
  ASSERT_TRUE(saved.rlim_max == RLIM_INFINITY || saved.rlim_max > LIMIT);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
  rlimit small = saved;
  // Only the soft limit is lowered. An unprivileged process cannot raise its hard limit again, so
  // lowering that would make the restore below fail.
  small.rlim_cur = LIMIT;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string svg = directory.Path() + "/cut.svg", png = directory.Path() + "/cut.png",
                    text = directory.Path() + "/cut.json";
  // The messages are gathered now and compared after the limit is restored, because the limit
  // holds for the whole process, including a test log that goes to a file.
  const std::string svgProblem = WriteProblem([&] { WriteImage(svg, ImageFormat::Svg, 640, 480, draw); });
  const std::string pngProblem = WriteProblem([&] { WriteImage(png, ImageFormat::Png, 640, 480, draw); });
  // Three times the limit is 12288 bytes, so the write must fail after part of the text.
  const std::string textProblem = WriteProblem([&] { WriteTextFile(text, std::string(3 * LIMIT, 'x')); });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  // Restored after the limit: while the limit is low, the signal's default action would end the
  // process.
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(svgProblem, svg + ": File too large");
  EXPECT_EQ(pngProblem, png + ": File too large");
  EXPECT_EQ(textProblem, text + ": File too large");
  for (const std::string& file : {svg, png, text}) EXPECT_FALSE(fs::exists(file)) << file << " was left behind";
  // Within the limit, the same files are written and kept.
  WriteTextFile(text, "{}\n");
  EXPECT_TRUE(fs::exists(text));
}

}  // namespace
}  // namespace pictures
