/*
 * Draws a small moving cut-out of the loaded map. PreviewWindowAt turns the tick count into the
 * window's first column and row, one axis each through WindowStart, and DrawMapPreviewCells draws
 * the cells from there as far as the window or the map reaches. No position is stored between
 * frames; it follows from map size and time alone.
 */
#include "game/menu/map_preview.h"

#include <algorithm>
#include <cmath>

#include "game/frame/frame_state.h"
#include "game/frame/texture_upload.h"
#include "game/menu/menu_draw.h"
#include "game/world/map/map_grid.h"

namespace vrl {

namespace {

constexpr int kCellW = 8, kCellH = 4;
// Codes 1 to 53 are items. Codes 54 to 181 give wall pictures 0 to 127, and from 182 the count
// starts again at 0 in the second wall image.
constexpr uint8_t kFirstWall = 54, kFirstWall2 = 182;

// One axis of the window: a quarter of the size, minus the cosine (or sine)
// swing over nearly half of it, kept inside 0 .. size - window.
int WindowStart(int size, int window, double swing) {
  // For size 100 and window 20 this is 25 - swing * 49, so it runs from -24 to 74. The clamp turns
  // the negative part into 0, and the window rests at that edge for part of each turn.
  const double raw = size / 4 - swing * (size / 2 - 1);
  const int start = static_cast<int>(std::nearbyint(raw));
  return std::clamp(start, 0, std::max(0, size - window));
}

}  // namespace

PreviewWindow PreviewWindowAt(int width, int height, uint32_t ticks) {
  if (width == kPreviewColumns && height == kPreviewRows) return {};
  // One turn is 2 * pi * 1600, about 10053 ticks.
  const double t = ticks / 1600.0;
  return {WindowStart(width, kPreviewColumns, std::cos(t)), WindowStart(height, kPreviewRows, std::sin(t))};
}

void DrawMapPreviewCells(int x, int y, uint32_t ticks) {
  const auto& grid = Grid();
  const auto& info = MapInfo();
  auto& g = Frame().PowerGraph;
  // Capped at kMapCellsMax, so that the loops cannot index past that many cells on either axis.
  const int width = std::min<int>(grid.bricks_x, kMapCellsMax), height = std::min<int>(grid.bricks_y, kMapCellsMax);
  const PreviewWindow w = PreviewWindowAt(width, height, ticks);
  const int last_column = std::min(w.column + kPreviewColumns, width);
  const int last_row = std::min(w.row + kPreviewRows, height);
  for (int cx = w.column; cx < last_column; ++cx)
    for (int cy = w.row; cy < last_row; ++cy) {
      const uint8_t b = grid.MapCells[cx][cy].code;
      if (b == 0) continue;
      const int px = x + kCellW * (cx - w.column), py = y + kCellH * (cy - w.row);
      if (b < kFirstWall) {
        g.DrawStretched(Img(IMG_ITEM), px, py, kCellW, kCellH, b, kFxAlpha);
      } else if (b < kFirstWall2) {
        if (info.CustomPalette)
          g.DrawStretched(Img(IMG_PALETTE), px, py, kCellW, kCellH, b - kFirstWall,
                          info.PaletteTransparent ? kFxAlpha : kFxOpaque);
        else g.DrawStretched(Img(IMG_BRICKS_T), px, py, kCellW, kCellH, b - kFirstWall, kFxOpaque);
      } else {
        g.DrawStretched(Img(IMG_BRICKS_T2), px, py, kCellW, kCellH, b - kFirstWall2, kFxOpaque);
      }
    }
}

}  // namespace vrl
