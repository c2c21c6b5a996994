#pragma once
// The drawing of the samplers' 11 by 11 grid and of a walk on it: a small
// square outline for every node and a line between each two consecutive
// nodes of the path.

#include <cstdint>
#include <string>

#include "Graphics.h"

namespace common {

inline constexpr int GRID_SIDE = 11;
inline constexpr int GRID_PITCH = 26;        // pixels between the centres of neighbouring nodes
inline constexpr int GRID_LEFT = 100;        // x of the centres of column 0
inline constexpr int GRID_TOP = 6;           // y of the centres of row 0
inline constexpr int NODE_HALF_SIZE = 3;     // half the side of a node's square

// Returns the x of the centre of node v.
constexpr int NodeX(int v) { return GRID_LEFT + GRID_PITCH * (v % GRID_SIDE); }
// Returns the y of the centre of node v.
constexpr int NodeY(int v) { return GRID_TOP + GRID_PITCH * (v / GRID_SIDE); }

// Draws the outline of the square of half-size h centred at (x, y): top,
// right, bottom and left edge.
void DrawSquare(platform::GraphicsScreen& graphics, int x, int y, int h);

// Draws the squares of all 121 nodes, column by column, each from the top.
void DrawGrid(platform::GraphicsScreen& graphics);

// Draws the L segments of a path given as its node numbers, entries 0 to L,
// each from the earlier node to the later one.
void DrawPath(platform::GraphicsScreen& graphics, const std::int16_t* path, int L);

// Returns what a picture of the path shows, for the screens that keep
// pictures as files: the grid's size, the path's nodes 0 to L in order, and
// the centres of its first and last node; the figures are left to the caller.
platform::PictureSubject PathSubject(const std::string& shows, const std::int16_t* path, int L);

}  // namespace common
