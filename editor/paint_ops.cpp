/*
 * Paints directly into the grid cells inside the map's current width and height; cells beyond that
 * size are left alone.
 */
#include "editor/paint_ops.h"

#include <random>

namespace vrl::editor {

void FillBorder(EditorState& s) {
  // The raised brush stays in the state, so later painting uses it too.
  if (s.EdBrush < BRICK_WALL_FIRST) s.EdBrush = BRICK_WALL_FIRST;
  const auto code = static_cast<uint8_t>(s.EdBrush);
  const int w = s.EdMapWidth, h = s.EdMapHeight;
  for (int x = 0; x < w; ++x) {
    s.Cell(x, 0) = code;
    s.Cell(x, h - 1) = code;
  }
  for (int y = 0; y < h; ++y) {
    s.Cell(0, y) = code;
    s.Cell(w - 1, y) = code;
  }
}

int BrushReplace(EditorState& s, int from, int to) {
  // Refusing codes outside the range first keeps the cast of `to` from wrapping.
  if (from < 0 || from > kMaxBrush || to < 0 || to > kMaxBrush) return 0;
  int changed = 0;
  for (int x = 0; x < s.EdMapWidth; ++x)
    for (int y = 0; y < s.EdMapHeight; ++y)
      if (s.Cell(x, y) == from) {
        s.Cell(x, y) = static_cast<uint8_t>(to);
        ++changed;
      }
  return changed;
}

void RandomFill(EditorState& s, uint32_t seed) {
  // The same seed and map size give the same map.
  std::mt19937 gen(seed);
  for (int x = 0; x < s.EdMapWidth; ++x)
    for (int y = 0; y < s.EdMapHeight; ++y) s.Cell(x, y) = gen() % 5 == 0 ? BRICK_WALL_FIRST : BRICK_NONE;
}

}  // namespace vrl::editor
