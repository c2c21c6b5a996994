#pragma once
// A canvas of braille dots: each character cell holds 2 by 4 dots, so a
// terminal shows a picture at twice its width and four times its height in
// characters. Lines are rasterised on the dot grid. The same cells print as
// braille characters or, for a character set without them, in ASCII.

#include <cstdint>
#include <string>
#include <vector>

#include "CellForm.h"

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

  // Returns one cell as text: a blank without dots, else its braille
  // character (three bytes of UTF-8) or its ASCII character.
  std::string CellText(int row, int column, CellForm form = CellForm::Braille) const;
  // Returns row r as text, cell by cell in the given form.
  std::string RowText(int row, CellForm form = CellForm::Braille) const;
  // Returns the rows and columns that hold dots, as [first, last]; false when empty.
  bool UsedCells(int& firstColumn, int& lastColumn, int& firstRow, int& lastRow) const;

 private:
  int columns_;
  int rows_;
  std::uint8_t Cell(int row, int column) const {
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)];
  }

  std::vector<std::uint8_t> cells_;  // the dot bits of each cell, row by row
};

}  // namespace platform
