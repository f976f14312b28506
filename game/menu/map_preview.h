// The turning preview of the selected map: a window of 20 x 30 cells that
// drifts around the loaded map on a slow ellipse (one turn in about ten
// seconds), each cell drawn as an 8 x 4 picture, so the window fills
// 160 x 120 pixels.
#pragma once
#include <cstdint>

namespace vrl {

constexpr int kPreviewColumns = 20, kPreviewRows = 30;

// The first column and row of the window over a map of `width` x `height`
// cells at tick count `ticks` (milliseconds). Never below 0; on a map
// narrower than 20 or lower than 30 cells the window stays at 0 there.
struct PreviewWindow {
  int column = 0, row = 0;
};
PreviewWindow PreviewWindowAt(int width, int height, uint32_t ticks);

// Draws the cells of the loaded map inside the window with its top-left
// corner at (x, y); only cells of the map itself are read.
void DrawMapPreviewCells(int x, int y, uint32_t ticks);

}  // namespace vrl
