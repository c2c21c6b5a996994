/*
 * Records the lines of each picture while passing them on to the wrapped screen, then turns the
 * record into files. Opening starts an empty record, drawing adds to it, and the description marks
 * where the path begins. Hiding the picture or shutting down both end in WritePending, where the
 * pending flag keeps a picture from being written twice.
 */
#include "PictureSaver.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "ImageFile.h"
#include "LinePicture.h"
#include "ProgramStop.h"
#include "StandardOutput.h"
#include "TextOutput.h"

namespace pictures {

std::string PictureName(const std::string& program, int number, const std::string& shows) {
  char digits[16];
  // Pads but never cuts: 7 becomes 007 and 1000 stays 1000.
  std::snprintf(digits, sizeof digits, "%03d", number);
  return program + "-" + digits + "-" + shows;
}

namespace {

// Returns the figure as JSON: a whole number (a count) as an integer, any other as a real.
nlohmann::ordered_json FigureJson(double value) {
  constexpr double EXACT_INTEGERS = 9007199254740992.0;  // 2^53
  // Below 2^53 a double holds whole numbers exactly and the cast fits: 3.0 is written as 3, while
  // 2.5 stays 2.5. NaN and infinities fail the first test and are passed on as reals.
  if (std::fabs(value) < EXACT_INTEGERS && value == std::trunc(value)) return static_cast<std::int64_t>(value);
  return value;
}

}  // namespace

std::string PictureJson(const std::string& program, int number, const platform::PictureSubject& subject) {
  nlohmann::ordered_json json;
  json["program"] = program;
  json["picture"] = number;
  json["shows"] = subject.shows;
  json["rows"] = subject.rows;
  json["columns"] = subject.columns;
  json[subject.cellName.empty() ? "cells" : subject.cellName] = subject.cells;
  for (const auto& [name, value] : subject.figures) json[name] = FigureJson(value);
  if (!subject.batchFigures.empty()) {
    nlohmann::ordered_json batch = nlohmann::ordered_json::object();
    for (const auto& [name, value] : subject.batchFigures) batch[name] = FigureJson(value);
    json["batch"] = batch;
  }
  return json.dump() + "\n";
}

bool PictureSaver::Open() {
  screen_->EnterGraphics();
  lines_.clear();
  subject_.reset();
  pathFrom_ = 0;
  // Asked only after EnterGraphics; when the screen reports nothing shown, nothing is pending and
  // no files are written.
  pending_ = screen_->Shown();
  return pending_;
}

void PictureSaver::DrawSegment(const platform::LineSegment& line) {
  lines_.push_back(line);
  screen_->Line(line.x1, line.y1, line.x2, line.y2);
}

void PictureSaver::DescribePicture(const platform::PictureSubject& subject) {
  subject_ = subject;
  // Lines drawn up to now are the board and later ones the path, so this call must come between
  // the two.
  pathFrom_ = lines_.size();
}

void PictureSaver::Hide(bool release) {
  if (release)
    screen_->CloseGraphics();
  else
    screen_->ReturnToText();
  // The screen has left the picture before the files are written, as a failure prints a message
  // and ends the program.
  WritePending();
}

void PictureSaver::Shutdown() {
  screen_->Shutdown();
  WritePending();
}

void PictureSaver::WritePending() {
  if (!pending_) return;
  // Cleared before the writing, so that a write that throws is not tried again by a later
  // Shutdown.
  pending_ = false;
  const int number = static_cast<int>(written_.size()) + 1;
  const std::string name = PictureName(settings_.program, number, subject_ ? subject_->shows : "picture");
  const std::string stem = settings_.directory + "/" + name;
  LinePicture picture;
  // Without a subject the split is at the end: all lines count as board and the path is empty.
  const auto split = lines_.begin() + static_cast<std::ptrdiff_t>(subject_ ? pathFrom_ : lines_.size());
  picture.board.assign(lines_.begin(), split);
  picture.path.assign(split, lines_.end());
  if (subject_) {
    picture.start = ScreenPoint{subject_->startX, subject_->startY};
    picture.end = ScreenPoint{subject_->endX, subject_->endY};
  }
  const int scale = settings_.scale;
  try {
    for (const ImageFormat format : {ImageFormat::Svg, ImageFormat::Png}) {
      WriteImage(stem + ImageExtension(format), format, PictureWidth(scale), PictureHeight(scale),
                 [&picture, scale](cairo_t* context) { DrawLinePicture(context, picture, scale); });
    }
    if (subject_) WriteTextFile(stem + ".json", PictureJson(settings_.program, number, *subject_));
  } catch (const FileWriteError& error) {
    platform::WriteMessage(std::string("write error: ") + error.what());
    throw platform::ProgramStop{platform::DescriptorOutput::WRITE_ERROR_EXIT, ""};
  }
  // Added only once all the picture's files are written; the next number is this list's size plus
  // one.
  written_.push_back(name);
}

}  // namespace pictures
