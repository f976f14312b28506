/*
 * Draws small hand-made worlds and checks the result either by pixel or by side effect. Tests on
 * the software backend give each picture pattern its own colour, so one sampled pixel tells which
 * pattern was drawn where. Tests on the null backend read quad and fill counts, or the counters
 * that a drawing pass advances inside the map cells. The grid, camera, settings and frame are
 * global state, so a test first starts the graph, then makes its picture slots and fills cells,
 * and only then draws.
 */
#include "game/frame/world_draw.h"

#include <string>
#include <vector>

#include "game/world/map/map_loading.h"
#include "game/world/ports/demo_port.h"
#include "tests/frame/screen_fixture.h"
#include "tests/world/map/map_builder.h"

using namespace vrl;

namespace {

// Brick pattern p of "bricks_t" is a block whose green channel is p and
// whose blue channel is 0x40.
uint32_t BrickColour(int p) { return 0xFF000040u | static_cast<uint32_t>(p) << 8; }

class WorldDrawing : public vrltest::ScreenTest {
 protected:
  // Sets the map's size only; whatever the cells hold stays as it is.
  void Map(int w, int h) {
    Grid().bricks_x = static_cast<uint8_t>(w);
    Grid().bricks_y = static_cast<uint8_t>(h);
  }
  static TMapCell& Cell(int x, int y) { return Grid().MapCells[x][y]; }
  void SoftFrame(int w, int h) {
    StartGraph(VideoBackend::Soft, w, h);
    MakeSlot(IMG_BRICKS_T, 32, 16, 128, 8, BrickColour);
    // With the background off, a cell that draws nothing keeps the black of the Clear below, which
    // the tests read as 0.
    Vars().drawbackground = 0;
    auto& g = Frame().PowerGraph;
    g.Clear(0xFF000000);
    g.BeginScene();
  }
};

TEST_F(WorldDrawing, EveryWallCellShowsItsBrick) {
  SoftFrame(160, 80);
  Map(5, 5);
  // Codes 54 and 181 are the two ends of the first brick picture: 54 - 54 = pattern 0 and 181 - 54
  // = pattern 127. Code 0 is an empty cell.
  const uint8_t codes[5] = {54, 60, 100, 181, 0};
  // The diagonal layout puts each of the five codes once in every row and column, so a swapped or
  // shifted axis shows.
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 5; ++y) Cell(x, y).code = codes[(x + y) % 5];
  DrawWorld();
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 5; ++y) {
      const uint8_t c = codes[(x + y) % 5];
      // Code 60 gives pattern 6, colour 0x000640 once the alpha byte is masked off.
      const uint32_t want = c == 0 ? 0u : BrickColour(c - 54) & 0xFFFFFF;
      // Samples the middle of a 32 x 16 cell; cell (4, 4) is read at (144, 72).
      EXPECT_EQ(Pixel(32 * x + 16, 16 * y + 8), want) << x << "," << y;
    }
}

TEST_F(WorldDrawing, ViewOffsetMovesTheCells) {
  SoftFrame(160, 80);
  Map(2, 2);
  Cell(1, 1).code = 70;
  Camera().ViewOffsetX = 50;
  Camera().ViewOffsetY = 20;
  DrawMapCells();
  // The offset is added to the cell's own place: cell (1, 1) starts at (82, 36), so its middle is
  // (98, 44). Code 70 is pattern 16.
  EXPECT_EQ(Pixel(50 + 32 + 16, 20 + 16 + 8), BrickColour(16) & 0xFFFFFF);
  EXPECT_EQ(Pixel(50 + 16, 20 + 8), 0u);
}

TEST_F(WorldDrawing, BrickReplaceAndThePalette) {
  SoftFrame(96, 16);
  MakeSlot(IMG_PALETTE, 32, 16, 128, 8, [](int) { return 0xFFFF0000u; });
  Map(3, 1);
  Cell(0, 0).code = 55;
  Cell(1, 0).code = 200;  // second picture: none loaded, nothing drawn
  MapInfo().CustomPalette = 1;
  DrawMapCells();
  // The map's palette picture replaces brick pattern 1, hence red.
  EXPECT_EQ(Pixel(16, 8), 0xFF0000u);
  EXPECT_EQ(Pixel(48, 8), 0u);
  // A replace code takes precedence over the map's palette and also applies to code 200, so both
  // cells show pattern 6. Nothing is cleared between these passes; each one draws over the last.
  MatchFlow().BrickReplaceCode = 60;
  DrawMapCells();
  EXPECT_EQ(Pixel(16, 8), BrickColour(6) & 0xFFFFFF);
  EXPECT_EQ(Pixel(48, 8), BrickColour(6) & 0xFFFFFF);
  // A palette set by command wins over the replace code again.
  WorldDraw().PaletteFromCommand = 1;
  DrawMapCells();
  EXPECT_EQ(Pixel(16, 8), 0xFF0000u);
}

TEST_F(WorldDrawing, ItemCellShowsItsItem) {
  SoftFrame(64, 32);
  // The red channel carries the pattern number, and an item's pattern number is its cell code.
  MakeSlot(IMG_ITEM, 32, 16, 32, 8, [](int p) { return 0xFF000000u | static_cast<uint32_t>(p) << 16; });
  Map(2, 2);
  Cell(1, 1).code = BRICK_RAILGUN;
  Cell(1, 1).itemcell = 1;
  // 255 is the fully opaque end of the fade, so the pixel keeps the picture's exact colour.
  Cell(1, 1).animphase = 255;
  DrawMapCells();
  EXPECT_EQ(Pixel(48, 24), static_cast<uint32_t>(BRICK_RAILGUN) << 16);
  // Taken: not drawn while its countdown runs.
  Frame().PowerGraph.Clear(0xFF000000);
  // One pass lowers the countdown by one, 5 to 4. The Clear before it matters, as the item from
  // the first pass would otherwise still be on the surface.
  Cell(1, 1).countdown = 5;
  DrawMapCells();
  EXPECT_EQ(Pixel(48, 24), 0u);
  EXPECT_EQ(Cell(1, 1).countdown, 4);
}

TEST_F(WorldDrawing, ItemsRespawnWithTheNullRendererAndOffScreen) {
  StartGraph(VideoBackend::Null, 640, 480);
  Map(100, 100);
  TMapCell& far = Cell(90, 90);  // far outside the view
  far.code = BRICK_SHOTGUN;
  far.itemcell = 1;
  far.countdown = 3;
  // Starts opaque, so the 0 seen after the respawn can only come from the respawn itself.
  far.animphase = 255;
  Vars().r_alphaitemsrespawn = 1;
  DrawWorld();
  DrawWorld();
  EXPECT_EQ(far.countdown, 1);
  DrawWorld();  // runs out: the item is back and fades in
  EXPECT_EQ(far.animphase, 0);
  std::vector<int> alphas;
  for (int i = 0; i < 18; ++i) {
    DrawWorld();
    alphas.push_back(far.animphase);
  }
  // The fade adds 15 per frame: the 17th frame reaches 17 * 15 = 255, and the 18th stays there
  // instead of overflowing.
  EXPECT_EQ(alphas.front(), 15);
  EXPECT_EQ(alphas[16], 255);
  EXPECT_EQ(alphas[17], 255);
}

// The cell pass draws the cells in view and visits the item cells of the
// loaded map wherever they are; their respawns come in the order of a
// pass over every cell, column by column and top to bottom, whichever of
// them are on screen.
std::vector<std::string> g_respawns;

TEST_F(WorldDrawing, ItemsOfALoadedMapRespawnInCellOrderInAndOutOfView) {
  StartGraph(VideoBackend::Null, 640, 480);
  auto map = vrltest::TestMap::Boxed(100, 60);
  // Listed out of cell order on purpose, so the expected order cannot come from the order of
  // insertion.
  const int items[][2] = {{5, 5}, {5, 50}, {8, 3}, {60, 2}, {60, 40}, {99 - 2, 58 - 1}, {3, 20}};
  for (const auto& c : items) map.Code(c[0], c[1], BRICK_SHOTGUN);
  const std::vector<uint8_t> bytes = map.Bytes();
  ASSERT_TRUE(LoadMapFromBytes(bytes.data(), bytes.size(), "cells.mapa"));
  // The hook is global, so it is set only after the load has succeeded and is removed at the end;
  // a failed ASSERT leaves nothing installed.
  DemoPort().WriteItemRespawn = [](const ItemRespawnRecord& r) {
    g_respawns.push_back(std::to_string(r.column) + "," + std::to_string(r.row));
  };
  g_respawns.clear();
  // From 2, the first pass leaves 1 and reports nothing; the second reaches 0 and reports every
  // item.
  for (const auto& c : items) Cell(c[0], c[1]).countdown = 2;
  Camera().ViewOffsetX = -32 * 4;  // columns 4..24 and rows 0..31 in view
  Camera().ViewOffsetY = 0;
  DrawMapCells();
  EXPECT_TRUE(g_respawns.empty());
  DrawMapCells();
  // Only (5,5) and (8,3) are in view, so a pass that handled visible cells first would put them
  // ahead of (3,20).
  const std::vector<std::string> want = {"3,20", "5,5", "5,50", "8,3", "60,2", "60,40", "97,57"};
  EXPECT_EQ(g_respawns, want);
  for (const auto& c : items) EXPECT_EQ(Cell(c[0], c[1]).countdown, 0) << c[0] << "," << c[1];
  DemoPort().WriteItemRespawn = nullptr;
}

TEST_F(WorldDrawing, JumpPadsAnimateOnlyInView) {
  StartGraph(VideoBackend::Null, 640, 480);
  Map(100, 100);
  Cell(1, 1).code = BRICK_JUMPPAD;
  Cell(1, 1).state = 77;
  Cell(80, 80).code = BRICK_STRONG_JUMPPAD;
  Cell(80, 80).state = 10;
  DrawMapCells();
  EXPECT_EQ(Cell(1, 1).state, 0);  // wraps at 78
  // Column 80 starts at x = 2560, outside the 640 pixel view, so its counter stands still.
  EXPECT_EQ(Cell(80, 80).state, 10);
  DrawMapCells();
  EXPECT_EQ(Cell(1, 1).state, 1);
}

TEST_F(WorldDrawing, HealthPulseAndDominationCounters) {
  StartGraph(VideoBackend::Null, 640, 480);
  Map(4, 4);
  TMapCell& h = Cell(0, 0);
  h.code = BRICK_HEALTH_25;
  h.itemcell = 1;
  h.state = 1;
  h.pointindex = 28;
  DrawMapCells();
  EXPECT_EQ(h.pointindex, 29);
  DrawMapCells();
  EXPECT_EQ(h.pointindex, 30);
  // State 1 means rising. Reaching 30 flips it to 0, and the next pass counts down to 29.
  EXPECT_EQ(h.state, 0);
  DrawMapCells();
  EXPECT_EQ(h.pointindex, 29);
  h.pointindex = 0xF0;  // negative: starts again at 2
  DrawMapCells();
  // 0xF0 is -16 as a signed byte. The restart at 2 and the downward step happen in the same pass,
  // which leaves 1.
  EXPECT_EQ(h.pointindex, 1);

  Vars().gametype = GT_DOMINATION;
  TMapCell& d = Cell(3, 3);
  d.code = BRICK_DOMINATION_POINT;
  d.animphase = 46;
  d.pickupfx = 1.5;
  Frame().DomAnimPhase = 0;
  DrawMapCells();
  EXPECT_EQ(d.animphase, 0);
  EXPECT_DOUBLE_EQ(d.pickupfx, 0.5);
  DrawMapCells();
  EXPECT_DOUBLE_EQ(d.pickupfx, -0.5);  // lowered by whole steps while above 0
  DrawMapCells();
  // The remainder below 0 is set to 0 on the next pass, not lowered further.
  EXPECT_DOUBLE_EQ(d.pickupfx, 0.0);
}

TEST_F(WorldDrawing, HazardMarksExceptInRareZevevAfterWarmUp) {
  StartGraph(VideoBackend::Null, 640, 480);
  Map(2, 1);
  Cell(0, 0).code = BRICK_EMPTY;
  Cell(1, 0).code = BRICK_DEATH_AREA;
  // Resets the counts first, so each call returns the fills of its own single pass: one per marked
  // cell.
  auto fills = [] {
    Frame().PowerGraph.ResetCounts();
    DrawMapCells();
    return Frame().PowerGraph.Counts().fills;
  };
  EXPECT_EQ(fills(), 0u);
  Vars().r_markemptydeath = 1;
  EXPECT_EQ(fills(), 2u);
  Vars().gametype = GT_TRIXARENA;
  Match().warmupleft = 0;
  EXPECT_EQ(fills(), 0u);
  Match().warmupleft = 10;
  EXPECT_EQ(fills(), 2u);
}

TEST_F(WorldDrawing, BackgroundTilesAreAtLeast32Pixels) {
  StartGraph(VideoBackend::Null, 64, 48);
  // Background numbers start at 1, so bg 8 uses the slot seven after the first.
  MakeSlot(IMG_BG_1 + 7, 16, 16, 1, 1, [](int) { return 0xFF102030u; });
  Vars().bg = 8;
  DrawBackground();
  // Tiles of the picture's own 16 x 16 size would need at least 4 x 3 = 12 quads, so 9 shows they
  // were enlarged.
  EXPECT_EQ(Quads(), 9u);  // 32 x 32 tiles: 3 columns x 3 rows touch the surface

  Frame().PowerGraph.ResetCounts();
  Vars().madness = 10;
  DrawBackground();
  DrawBackground();
  EXPECT_EQ(Quads(), 2u);  // one rotated picture per frame, no tiles
  // The angle advances by one with each drawn frame.
  EXPECT_EQ(WorldDraw().MadnessAngle, 2);

  Frame().PowerGraph.ResetCounts();
  Vars().madness = 0;
  Vars().psyhodelia = 1;
  DrawBackground();
  EXPECT_EQ(Quads(), 0u);
}

TEST_F(WorldDrawing, BackgroundTilesCoverTheSurface) {
  StartGraph(VideoBackend::Soft, 100, 60);
  MakeSlot(IMG_BG_1, 40, 40, 1, 1, [](int) { return 0xFF336699u; });
  Vars().r_bgmotion = 1;
  // Large offsets of both signs check that the tiling's start is wrapped back to the surface.
  Camera().ViewOffsetX = -1234;
  Camera().ViewOffsetY = 777;  // far below the surface's own size
  Frame().PowerGraph.BeginScene();
  DrawBackground();
  // The steps of 9 and 7 are smaller than a 40 pixel tile, so a missing tile cannot fall between
  // the samples.
  for (int x = 0; x < 100; x += 9)
    for (int y = 0; y < 60; y += 7) EXPECT_EQ(Pixel(x, y), 0x336699u) << x << "," << y;
}

TEST_F(WorldDrawing, LiquidsAndWaterIllusion) {
  StartGraph(VideoBackend::Null, 640, 480);
  MakeSlot(IMG_ENV_WATER, 64, 16, 1, 1, [](int) { return 0xFF0000FFu; });
  MakeSlot(IMG_ENV_LAVA, 64, 16, 1, 1, [](int) { return 0xFFFF0000u; });
  Map(10, 10);
  Cell(90 % 10, 1).code = BRICK_WATER;
  Cell(2, 2).code = BRICK_LAVA;
  DrawLiquids();
  const uint64_t liquids = Quads();
  EXPECT_GE(liquids, 2u);
  // An illusion area of 2 x 2 cells over one real water cell draws three.
  auto& so = SpecialObjs();
  so.NoSpecialObjects = 0;
  // This is the highest index in use, not a count: with 0, slot 0 is still visited.
  so.SpecialObjectMax = 0;
  TSpecialObject& o = so.SpecialObjects[0];
  o.active = 1;
  o.objtype = SOBJ_AREA_WATERILLUSION;
  // The area covers columns 8 and 9 and rows 0 and 1. Cell (9, 1) is real water, which leaves
  // three cells to the illusion.
  o.x = 8;
  o.y = 0;
  o.Word(20) = 2;  // width
  o.Word(16) = 2;  // height
  Cell(9, 1).code = BRICK_WATER;
  Frame().PowerGraph.ResetCounts();
  DrawLiquids();
  const uint64_t with_area = Quads();
  Frame().PowerGraph.ResetCounts();
  o.active = 0;
  DrawLiquids();
  const uint64_t without = Quads();
  // Subtracting the run without the area cancels the quads of the real water and lava.
  EXPECT_GE(with_area - without, 3u);
  EXPECT_LE(with_area - without, 6u);  // a window may wrap into two pieces
}

TEST_F(WorldDrawing, LiquidWithoutPictureDrawsNothing) {
  StartGraph(VideoBackend::Null, 640, 480);
  Map(2, 2);
  Cell(0, 0).code = BRICK_WATER;
  DrawLiquids();  // pattern width 0: no division, nothing drawn
  EXPECT_EQ(Quads(), 0u);
}

TEST_F(WorldDrawing, FunModes) {
  StartGraph(VideoBackend::Null, 640, 480);
  Map(2, 2);
  Cell(0, 0).code = 254;
  MatchFlow().FunModes.magiclevel = 1;
  MagicLevelTick();
  // Stepping past 254 wraps to 54, the first brick code, so a wall never turns into an empty or
  // item cell.
  EXPECT_EQ(Cell(0, 0).code, 54);
  MagicLevelTick();
  EXPECT_EQ(Cell(0, 0).code, 55);

  ParticleEngine().Clear();
  BloodRainStep();
  EXPECT_EQ(ParticleEngine().Count(), 0);
  MatchFlow().FunModes.bloodrain = 1;
  BloodRainStep();
  ASSERT_EQ(ParticleEngine().Count(), 8);
  // Drops falling from the top edge.
  for (int i = ParticleEngine().Head(); i >= 0; i = ParticleEngine().Node(i).next) {
    // Live particles are linked by node index, and a negative index ends the list.
    const TParticle& d = ParticleEngine().Node(i);
    EXPECT_EQ(d.y, 0);
    EXPECT_GE(d.vy, 2);
  }
}

}  // namespace
