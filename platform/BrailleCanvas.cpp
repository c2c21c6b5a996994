/*
 * Keeps a picture as one byte per character cell, one bit for each of its 2 by 4 dots, and turns
 * the cells into text. DrawLine walks a line through SetDot, which clips and only adds bits, so
 * crossing lines merge. The text and extent methods read the bytes back without checking the
 * indices they are given.
 */
#include "BrailleCanvas.h"

#include <cstdlib>

namespace platform {
namespace {

// The braille bit of the dot at (column within the cell, row within the cell).
constexpr std::uint8_t DOT_BIT[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

}  // namespace

BrailleCanvas::BrailleCanvas(int columns, int rows)
    : columns_(columns > 0 ? columns : 1),
      rows_(rows > 0 ? rows : 1),
      cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), 0) {}

// Dot (5, 6) falls in cell column 2, row 1, and sets DOT_BIT[2][1], 0x20. The range check comes
// first because division rounds -1 / 4 to 0, which would pass for a real cell.
void BrailleCanvas::SetDot(int x, int y) {
  if (x < 0 || y < 0 || x >= DotWidth() || y >= DotHeight()) return;
  cells_[static_cast<std::size_t>(y / 4) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(x / 2)] |=
      DOT_BIT[y % 4][x % 2];
}

void BrailleCanvas::DrawLine(int x0, int y0, int x1, int y1) {
  // Bresenham's line over the dot grid.
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    SetDot(x0, y0);
    if (x0 == x1 && y0 == y1) return;
    // Both tests use this one value, so a single pass may step both ways: (0, 0) to (2, 1) sets
    // (0, 0), (1, 1) and (2, 1).
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

std::string BrailleCanvas::CellText(int row, int column, CellForm form) const {
  const std::uint8_t bits = Cell(row, column);
  if (bits == 0) return " ";
  if (form == CellForm::Ascii) return std::string(1, AsciiCell(bits));
  // Bits 0x20 give U+2820, the bytes E2 A0 A0.
  const unsigned code = 0x2800u + bits;  // U+2800..U+28FF as three UTF-8 bytes
  return {static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
          static_cast<char>(0x80 | (code & 0x3F))};
}

std::string BrailleCanvas::RowText(int row, CellForm form) const {
  std::string text;
  for (int column = 0; column < columns_; ++column) text += CellText(row, column, form);
  return text;
}

// The four outputs stay untouched when no cell holds a dot.
bool BrailleCanvas::UsedCells(int& firstColumn, int& lastColumn, int& firstRow, int& lastRow) const {
  bool any = false;
  for (int row = 0; row < rows_; ++row)
    for (int column = 0; column < columns_; ++column) {
      if (Cell(row, column) == 0) continue;
      if (!any) {
        firstColumn = lastColumn = column;
        firstRow = lastRow = row;
        any = true;
      }
      if (column < firstColumn) firstColumn = column;
      if (column > lastColumn) lastColumn = column;
      // Rows are scanned downwards, so the latest hit is the lowest.
      lastRow = row;
    }
  return any;
}

}  // namespace platform
