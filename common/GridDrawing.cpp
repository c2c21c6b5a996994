/*
 * Draws on a screen that remembers its last point: a closed outline per node, then one separate
 * stroke per step of a walk. The same node numbers also go into a subject record describing the
 * picture.
 */
#include "GridDrawing.h"

namespace common {

void DrawSquare(platform::GraphicsScreen& graphics, int x, int y, int h) {
  graphics.MoveTo(x - h, y - h);
  graphics.LineTo(x + h, y - h);
  graphics.LineTo(x + h, y + h);
  graphics.LineTo(x - h, y + h);
  graphics.LineTo(x - h, y - h);
}

void DrawGrid(platform::GraphicsScreen& graphics) {
  for (int i = 0; i < GRID_SIDE; ++i)
    for (int j = 0; j < GRID_SIDE; ++j)
      DrawSquare(graphics, GRID_LEFT + GRID_PITCH * i, GRID_TOP + GRID_PITCH * j, NODE_HALF_SIZE);
}

void DrawPath(platform::GraphicsScreen& graphics, const std::int16_t* path, int L) {
  for (int k = 0; k < L; ++k) {
    graphics.MoveTo(NodeX(path[k]), NodeY(path[k]));
    graphics.LineTo(NodeX(path[k + 1]), NodeY(path[k + 1]));
  }
}

platform::PictureSubject PathSubject(const std::string& shows, const std::int16_t* path, int L) {
  platform::PictureSubject subject;
  subject.shows = shows;
  subject.cellName = "nodes";
  subject.rows = subject.columns = GRID_SIDE;
  // A path of L steps has L + 1 nodes, so the copy ends after entry L; L = 0 keeps the start node
  // alone.
  subject.cells.assign(path, path + L + 1);
  subject.startX = NodeX(path[0]);
  subject.startY = NodeY(path[0]);
  subject.endX = NodeX(path[L]);
  subject.endY = NodeY(path[L]);
  return subject;
}

}  // namespace common
