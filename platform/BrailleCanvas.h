#pragma once
// A canvas of braille dots: each character cell holds 2 by 4 dots, so a
// terminal shows a picture at twice its width and four times its height in
// characters. Lines are rasterised on the dot grid.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class BrailleCanvas {
 public:
  BrailleCanvas(int columns, int rows);

  int DotWidth() const { return columns_ * 2; }
  int DotHeight() const { return rows_ * 4; }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }

  // Sets one dot; dots outside the canvas are ignored.
  void SetDot(int x, int y);
  // Sets the dots of the line between two dots, both ends included.
  void DrawLine(int x0, int y0, int x1, int y1);

  // Returns row r as UTF-8 text; a cell without dots is a blank.
  std::string RowText(int row) const;
  // Returns the rows and columns that hold dots, as [first, last]; false when empty.
  bool UsedCells(int& firstColumn, int& lastColumn, int& firstRow, int& lastRow) const;

 private:
  int columns_;
  int rows_;
  std::vector<std::uint8_t> cells_;  // the dot bits of each cell, row by row
};

}  // namespace platform
