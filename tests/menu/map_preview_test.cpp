// The turning map preview: where its 20 x 30 window lies over maps of every
// size as the clock runs, and that drawing it reads only cells of the map,
// whatever the map's size and whatever an earlier, larger map left in the
// grid.
#include "game/menu/map_preview.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/frame/frame_state.h"
#include "game/world/map/map_grid.h"

namespace {

struct Range {
  int min = 1 << 30, max = -(1 << 30);
  void Add(int v) {
    min = std::min(min, v);
    max = std::max(max, v);
  }
};

// The window's first column and row over two full turns of the clock.
void Sweep(int width, int height, Range& columns, Range& rows) {
  for (uint32_t ms = 0; ms < 2 * 10100; ms += 20) {
    const vrl::PreviewWindow w = vrl::PreviewWindowAt(width, height, ms);
    columns.Add(w.column);
    rows.Add(w.row);
  }
}

TEST(MapPreviewWindow, DriftsInsideEveryMapAndStaysPutOnOneScreenMaps) {
  const struct {
    int width, height;
    Range columns, rows;  // expected extremes
  } cases[] = {
      {20, 30, {0, 0}, {0, 0}},     // one screen: shown whole, never moves
      {100, 60, {0, 74}, {0, 30}},  // cells up to column 93 and row 59 come into view
      {64, 30, {0, 44}, {0, 0}},    // as wide as a screen is tall: only the column drifts
      {251, 251, {0, 186}, {0, 186}},
      // Narrower or lower than the window: the window stays at 0 there.
      {10, 8, {0, 0}, {0, 0}},
      {19, 100, {0, 0}, {0, 70}},
      {100, 29, {0, 74}, {0, 0}},
      {1, 1, {0, 0}, {0, 0}},
      {0, 0, {0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    Range columns, rows;
    Sweep(c.width, c.height, columns, rows);
    EXPECT_EQ(columns.min, c.columns.min) << c.width << " x " << c.height;
    EXPECT_EQ(columns.max, c.columns.max) << c.width << " x " << c.height;
    EXPECT_EQ(rows.min, c.rows.min) << c.width << " x " << c.height;
    EXPECT_EQ(rows.max, c.rows.max) << c.width << " x " << c.height;
  }
}

TEST(MapPreviewWindow, OneTurnTakesAboutTenSeconds) {
  const vrl::PreviewWindow start = vrl::PreviewWindowAt(100, 60, 0);
  EXPECT_EQ(start.column, 0);  // 25 - 49 is below 0
  EXPECT_EQ(start.row, 15);
  const vrl::PreviewWindow half = vrl::PreviewWindowAt(100, 60, 5027);  // t = pi
  EXPECT_EQ(half.column, 74);
  EXPECT_EQ(half.row, 15);
  const vrl::PreviewWindow quarter = vrl::PreviewWindowAt(100, 60, 2513);  // t = pi / 2
  EXPECT_EQ(quarter.column, 25);
  EXPECT_EQ(quarter.row, 0);
}

// Every cell of a larger map is a wall; then a smaller map takes the grid's
// top-left corner (as a load does, leaving the rest as it was). The preview
// draws exactly the non-empty cells inside both the map and the window.
TEST(MapPreviewDrawing, ReadsOnlyCellsOfTheLoadedMap) {
  const struct {
    int width, height;
    int drawn;  // cells drawn at tick 0
  } cases[] = {{10, 8, 10 * 8}, {3, 40, 3 * 30}, {40, 5, 20 * 5}, {20, 30, 20 * 30}, {1, 1, 1}, {0, 0, 0}};
  for (const auto& c : cases) {
    vrl::ResetLoadedMap();
    auto& grid = vrl::Grid();
    for (int x = 0; x < vrl::kMapCellsMax; ++x)
      for (int y = 0; y < vrl::kMapCellsMax; ++y) grid.MapCells[x][y].code = 54;
    grid.bricks_x = static_cast<uint8_t>(c.width);
    grid.bricks_y = static_cast<uint8_t>(c.height);
    auto& g = vrl::Frame().PowerGraph;
    g.ResetCounts();
    vrl::DrawMapPreviewCells(44, 273, 0);
    EXPECT_EQ(g.Counts().textured, static_cast<uint64_t>(c.drawn)) << c.width << " x " << c.height;
  }
  vrl::ResetLoadedMap();
}

}  // namespace
