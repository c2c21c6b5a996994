#include "LinePicture.h"

#include <numbers>

namespace pictures {
namespace {

// Sets the colour for what is drawn next.
void UseColour(cairo_t* context, Rgb colour) {
  cairo_set_source_rgb(context, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
}

// Strokes each line on its own, through the centres of the pixels it joins.
void StrokeLines(cairo_t* context, const std::vector<platform::LineSegment>& lines) {
  for (const platform::LineSegment& line : lines) {
    cairo_move_to(context, line.x1 + 0.5, line.y1 + 0.5);
    cairo_line_to(context, line.x2 + 0.5, line.y2 + 0.5);
    cairo_stroke(context);
  }
}

}  // namespace

void DrawLinePicture(cairo_t* context, const LinePicture& picture, int scale) {
  cairo_set_antialias(context, CAIRO_ANTIALIAS_NONE);
  UseColour(context, PAPER_COLOUR);
  cairo_paint(context);
  cairo_scale(context, scale, scale);
  // One screen pixel wide, square ends: the line covers its end pixels as on the screen.
  cairo_set_line_width(context, 1);
  cairo_set_line_cap(context, CAIRO_LINE_CAP_SQUARE);
  UseColour(context, BOARD_COLOUR);
  StrokeLines(context, picture.board);
  UseColour(context, PATH_COLOUR);
  StrokeLines(context, picture.path);
  if (picture.start) {
    UseColour(context, START_COLOUR);
    cairo_arc(context, picture.start->x + 0.5, picture.start->y + 0.5, MARK_HALF_SIZE, 0, 2 * std::numbers::pi);
    cairo_fill(context);
  }
  if (picture.end) {
    UseColour(context, END_COLOUR);
    cairo_rectangle(context, picture.end->x + 0.5 - MARK_HALF_SIZE, picture.end->y + 0.5 - MARK_HALF_SIZE,
                    2 * MARK_HALF_SIZE, 2 * MARK_HALF_SIZE);
    cairo_fill(context);
  }
}

}  // namespace pictures
