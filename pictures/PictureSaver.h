#pragma once
// A graphics screen that shows everything on the screen it wraps and also
// keeps every picture of the session as files in a directory: at the end of
// each picture (the return to text, the close, or the end of the program
// while it is shown) it writes <program>-<NNN>-<shows>.svg and .png, drawn
// from the same lines, and .json with the path: the grid or board, its nodes
// or squares in order and the figures the dialogue gave with it. NNN counts
// the pictures of the session from 001; <shows> is what the dialogue said the
// picture shows ("picture" when it said nothing).
//
// A file that cannot be written ends the program with one line on standard
// error ("write error: <file>: <reason>") and the write error's exit code.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Graphics.h"

namespace pictures {

struct SaveSettings {
  std::string directory;  // an existing directory that can be written
  std::string program;    // the files' names begin with it
  int scale = 1;          // pixels of the PNG for each screen pixel each way
};

class PictureSaver final : public platform::GraphicsScreen {
 public:
  PictureSaver(std::unique_ptr<platform::GraphicsScreen> screen, SaveSettings settings)
      : screen_(std::move(screen)), settings_(std::move(settings)) {}

  void Shutdown() override;
  void DescribePicture(const platform::PictureSubject& subject) override;

  bool Waiting() const override { return screen_->Waiting(); }
  void BeforeWait() override { screen_->BeforeWait(); }
  bool WhileWaiting() override { return screen_->WhileWaiting(); }

  // Returns the names (without directory and extension) of the pictures written so far.
  const std::vector<std::string>& Written() const { return written_; }

 protected:
  bool Open() override;
  void DrawSegment(const platform::LineSegment& line) override;
  void Hide(bool release) override;
  void Wait(std::int64_t units) override { screen_->Pause(units); }

 private:
  // Writes the picture being kept, if any, and forgets it.
  void WritePending();

  std::unique_ptr<platform::GraphicsScreen> screen_;
  SaveSettings settings_;
  bool pending_ = false;  // a picture was shown and is not written yet
  std::vector<platform::LineSegment> lines_;
  std::optional<platform::PictureSubject> subject_;
  std::size_t pathFrom_ = 0;  // the first of lines_ that belongs to the path
  std::vector<std::string> written_;
};

// Returns the file name of the picture, without directory and extension:
// "<program>-<number, three digits at least>-<shows>".
std::string PictureName(const std::string& program, int number, const std::string& shows);

// Returns the JSON text (one object, one line) of a picture's path: program,
// picture, shows, rows, columns, the cells under the subject's cell name, the
// path's figures and, where given, the batch's figures as "batch".
std::string PictureJson(const std::string& program, int number, const platform::PictureSubject& subject);

}  // namespace pictures
