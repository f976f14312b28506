#include "game/frame/world_draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/game_math.h"
#include "game/frame/brick_effect.h"
#include "game/frame/camera.h"
#include "game/frame/color_text.h"
#include "game/frame/effect_engines.h"
#include "game/frame/frame_state.h"
#include "game/frame/particles.h"
#include "game/frame/texture_upload.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/screen_view.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/effects.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

constexpr int kFirstWall2 = 182;  // first code of the second brick picture

const char* const kDomNames[3] = {"alpha", "beta", "gamma"};

// A cell is in view when its top-left corner lies on screen or within 32
// pixels of it; every cell that can put a pixel on screen is.
constexpr int kCellMargin = 32;

// The cell steps below are called only where they apply (the marks on, the
// game type theirs, the flag base in view): the caller tests that once.
void HazardMark(const TMapCell& cell, int px, int py) {
  if (Vars().gametype == GT_TRIXARENA && Match().warmupleft <= 0) return;
  if (cell.code == BRICK_EMPTY) FrameGraph().FillRect(px, py, 32, 16, 0x33FFFF00, 0x102);
  if (cell.code == BRICK_DEATH_AREA) FrameGraph().FillRect(px, py, 32, 16, 0x330000FF, 0x102);
}

void FlagBase(const TMapCell& cell, int px, int py) {
  if (cell.state != 0) return;
  const int frame = Frame().FlagAnimFrame;
  if (cell.code == BRICK_BLUE_FLAG) FrameGraph().Draw(Img(IMG_FLAG), px + 2, py - 25, frame, 2);
  if (cell.code == BRICK_RED_FLAG) FrameGraph().Draw(Img(IMG_FLAG), px - 6, py - 25, frame + 14, 0x202);
}

void DomPoint(TMapCell& cell, bool in_view, int x, int px, int py) {
  if (cell.code != BRICK_DOMINATION_POINT) return;
  if (Frame().DomAnimPhase == 0) cell.animphase = cell.animphase < 46 ? static_cast<uint8_t>(cell.animphase + 1) : 0;
  cell.pickupfx = cell.pickupfx > 0 ? cell.pickupfx - 1.0 : 0.0;
  if (!in_view) return;
  auto& g = FrameGraph();
  if (Match().warmupleft > 0 && cell.pointindex < 3) {
    const char* name = kDomNames[cell.pointindex];
    const int tx = x * kCellWidth + Camera().ViewOffsetX + 16 - ColorTextWidth(name, 2) / 2;
    DrawPlainText(name, tx, py - 40, 2, 0xFFFFFFFF);
  }
  if (cell.state <= 1) {
    const PowerImage& pole = Img(IMG_DOM1_3 + cell.state);
    g.TexQuad(pole, px + 4, py - 25, px + 28, py - 25, px + 28, py + 16, px + 4, py + 16, 47, 2);
    g.Draw(pole, px + 2, py - 23, cell.animphase, 2);
  } else if (cell.state == 2) {
    const PowerImage& pole = Img(IMG_DOM1_3);
    g.TexQuadColored(pole, px + 4, py - 25, px + 28, py - 25, px + 28, py + 16, px + 4, py + 16, 47, 0x66FFFFFF, 0x102);
    g.DrawColored(pole, px + 2, py - 23, 0x66000000, cell.animphase, 0x102);
  }
}

// Jump pads animate only while on screen; true when the cell was one.
bool JumpPad(TMapCell& cell, bool in_view, int px, int py) {
  if (cell.code != BRICK_JUMPPAD && cell.code != BRICK_STRONG_JUMPPAD) return false;
  if (!in_view) return true;
  cell.state = cell.state + 1 >= 78 ? 0 : static_cast<uint8_t>(cell.state + 1);
  FrameGraph().Draw(Img(IMG_JUMPPAD_ANIM), px, py + 12, cell.state < 32 ? cell.state / 2 : 0, 2);
  return true;
}

void HealthPulse(TMapCell& cell) {
  int v = static_cast<int8_t>(cell.pointindex);
  if (v > 62) v = 62;
  if (v < 0) v = 2;
  if (cell.state == 1) {
    ++v;
    if (v >= 30) cell.state = 0;
  } else if (cell.state == 0) {
    --v;
    if (v <= 1) cell.state = 1;
  }
  cell.pointindex = static_cast<uint8_t>(v);
}

void ItemCell(TMapCell& cell, bool in_view, int x, int y, int px, int py) {
  if (cell.animphase < 255)
    cell.animphase = static_cast<uint8_t>(cell.animphase + 15 > 255 ? 255 : cell.animphase + 15);
  const uint32_t a = Vars().r_alphaitemsrespawn ? cell.animphase : 255u;
  const uint32_t white = (a << 24) | 0xFFFFFFu;
  const bool present = ItemCellTick(x, y);
  const uint8_t c = cell.code;
  if (!present || !in_view) return;
  auto& g = FrameGraph();
  const uint32_t t = Frame().FrameTime;
  if (c >= BRICK_REGENERATION && c <= BRICK_INVISIBILITY) {
    g.DrawColored(Img(c + 47), px, py - 12, white, static_cast<int>((t >> 6) % 20), 0x102);
  } else if (c == BRICK_YELLOW_ARMOR || c == BRICK_RED_ARMOR) {
    const int bob = Round32(std::cos(t / 300.0) * 5);
    if (Vars().r_animatedarmors)
      g.DrawColored(Img(IMG_ARMORS), px, py - 5 + bob, white,
                    static_cast<int>((t / 96) % 20) + (c == BRICK_RED_ARMOR ? 20 : 0), 0x102);
    else g.DrawColored(Img(IMG_ITEM), px, py - 5 + bob, white, c, 0x102);
  } else if (c >= BRICK_HEALTH_5 && c <= BRICK_MEGAHEALTH) {
    HealthPulse(cell);
    const uint32_t grey = Vars().r_flashingitems ? (254u - cell.pointindex) & 0xFFu : 0xDDu;
    const uint32_t k = (a << 24) | grey | (grey << 8) | (grey << 16);
    const bool was = g.Antialias;
    if (c == BRICK_HEALTH_5) {
      g.Antialias = true;
      g.DrawColoredScaled(Img(IMG_MEDKITS), px + 4, py + 4, 200, k, 0, 0x102);
    } else if (c == BRICK_MEGAHEALTH && Vars().r_animatedmega) {
      g.Antialias = true;
      g.DrawColoredScaled(Img(IMG_FINE_MEGA), px + 7, py, 128, k, static_cast<int>((t / 84) % 15), 0x102);
    } else {
      g.DrawColored(Img(IMG_MEDKITS), px, py, k, c - 19, 0x102);
    }
    g.Antialias = was;
  } else {
    g.DrawColored(Img(IMG_ITEM), px, py, white, c, 0x102);
  }
}

// The wall bricks of one cell pass. The brick codes' pictures, the
// "brickreplace" code and the map's palette are read once per pass; the
// bricks come in through the brick entrance effect.
class WallPainter {
 public:
  WallPainter() {
    const auto& info = MapInfo();
    palette_ = info.CustomPalette && (replace_ == 0 || WorldDraw().PaletteFromCommand);
    palette_effect_ = info.PaletteTransparent ? 2 : 0;
  }
  // Codes below the first wall brick are drawn by the rules' steps.
  void Draw(uint8_t code, int px, int py) const {
    int b = code;
    if (replace_ > 0 && b >= BRICK_WALL_FIRST) b = replace_;
    if (b >= BRICK_WALL_FIRST && b < kFirstWall2) {
      if (palette_) bricks_.Draw(Picture(IMG_PALETTE, palette_img_), px, py, b - BRICK_WALL_FIRST, palette_effect_);
      else bricks_.Draw(Picture(IMG_BRICKS_T, bricks_img_), px, py, b - BRICK_WALL_FIRST, 0);
    } else if (b >= kFirstWall2) {
      bricks_.Draw(Picture(IMG_BRICKS_T2, bricks2_img_), px, py, b - kFirstWall2, 0);
    }
  }

 private:
  // A picture is asked for when its first brick is drawn; nothing drawn
  // during the pass loads or releases a picture, so it stays the same.
  static const PowerImage& Picture(int slot, const PowerImage*& kept) {
    if (kept == nullptr) kept = &Img(slot);
    return *kept;
  }
  mutable const PowerImage* palette_img_ = nullptr;
  mutable const PowerImage* bricks_img_ = nullptr;
  mutable const PowerImage* bricks2_img_ = nullptr;
  const uint8_t replace_ = MatchFlow().BrickReplaceCode;
  bool palette_ = false;
  uint32_t palette_effect_ = 0;
  BrickPainter bricks_;
};

// One liquid cell: a 32 x 16 window of the liquid picture, swaying
// sideways with the clock (the window wraps around the picture's width).
void LiquidCell(const PowerImage& img, int px, int py, uint32_t colour, int column) {
  const int pw = img.pattern_width;
  if (pw <= 0 || img.pattern_height <= 0) return;  // no picture: nothing to draw
  int sx = column % pw;
  if (sx < 0) sx += pw;
  const int w1 = std::min(32, pw - sx);
  FrameGraph().DrawPart(img, px, py, 0, sx, 0, w1, 16, colour, 0x102);
  if (w1 < 32) FrameGraph().DrawPart(img, px + w1, py, 0, 0, 0, std::min(32 - w1, pw), 16, colour, 0x102);
}

// One cell of codes 1..53 (hazards, flag bases, domination points, jump
// pads, items). Off screen only the rules run (item countdowns and fade-in,
// domination counters); nothing is drawn.
void RuleCellStep(TMapCell& cell, int x, int y, bool in_view, int px, int py) {
  const auto& v = Vars();
  if (in_view && v.r_markemptydeath) HazardMark(cell, px, py);
  if (in_view && v.gametype == GT_CTF) FlagBase(cell, px, py);
  if (v.gametype == GT_DOMINATION) DomPoint(cell, in_view, x, px, py);
  if (JumpPad(cell, in_view, px, py)) return;
  if (cell.itemcell == 1) ItemCell(cell, in_view, x, y, px, py);
}

// A cell off screen: only a rule cell has a step there.
void MapCellOffView(int x, int y) {
  TMapCell& cell = Grid().MapCells[x][y];
  const uint8_t c = cell.code;
  if (c < 1 || c > 53) return;
  const auto& cam = Camera();
  RuleCellStep(cell, x, y, false, x * kCellWidth + cam.ViewOffsetX, y * kCellHeight + cam.ViewOffsetY);
}

// The rows [first, end) of the map that are in view; empty when none is.
struct RowRange {
  int first = 0, end = 0;
};

RowRange RowsInView(const ViewRect& view, int rows) {
  RowRange r;
  while (r.first < rows && !view.RowIn(r.first * kCellHeight, kCellMargin)) ++r.first;
  r.end = r.first;
  while (r.end < rows && view.RowIn(r.end * kCellHeight, kCellMargin)) ++r.end;
  return r;
}

}  // namespace

WorldDrawState& WorldDraw() {
  static WorldDrawState s;
  return s;
}

void ResetWorldDraw() { WorldDraw() = WorldDrawState{}; }

void DrawBackground() {
  auto& v = Vars();
  auto& g = FrameGraph();
  auto& cam = Camera();
  const int slot = IMG_BG_1 - 1 + std::clamp<int>(v.bg, 1, 8);
  const PowerImage& img = Img(slot);
  const int w = std::max(img.pattern_width, 32);
  const int h = std::max(img.pattern_height, 32);
  int ox = v.r_bgmotion ? static_cast<int16_t>(Trunc(cam.ViewOffsetX / 1.512)) : static_cast<int16_t>(cam.ViewOffsetX);
  int oy = v.r_bgmotion ? static_cast<int16_t>(Trunc(cam.ViewOffsetY / 1.512)) : static_cast<int16_t>(cam.ViewOffsetY);
  // Brought into 0..w-1 (the tiling repeats every w pixels). Large
  // positive offsets are reduced too, or the tiles would start below or
  // right of the surface and leave it bare.
  if ((ox %= w) < 0) ox += w;
  if ((oy %= h) < 0) oy += h;
  if (v.psyhodelia) return;
  if (v.madness > 0) {
    g.Antialias = true;
    auto& st = WorldDraw();
    st.MadnessAngle = static_cast<uint8_t>(st.MadnessAngle + 1);
    g.DrawRotated(img, 320, 240, (st.MadnessAngle * v.madness) & 0xFF, 768, 0, 0);
    g.Antialias = false;
    return;
  }
  if (!v.drawbackground) return;
  const int W = g.Width, H = g.Height;
  for (int i = 0; i <= (W + w) / w + 2; ++i)
    for (int j = 0; j <= (H + h) / h + 2; ++j) {
      const int x = w * i + ox - 2 * w, y = h * j + oy - 2 * h;
      if (x >= -w && x < W && y >= -h && y < H) g.DrawStretched(img, x, y, w, h, 0, 0);
    }
}

// The cells in view are drawn (and run their rules); of the others only
// the cells that carry rules are visited, from the list made at map load.
// Both are met column by column, top to bottom, so the rules run in the
// same order as a pass over every cell would run them.
void DrawMapCells() {
  auto& grid = Grid();
  const int columns = std::min<int>(grid.bricks_x, kMapCellsMax), rows = std::min<int>(grid.bricks_y, kMapCellsMax);
  const ViewRect view = CurrentView();
  const RowRange in_view = RowsInView(view, rows);
  const std::vector<CellPos>& rules = RuleCells();
  // No step of a cell moves the view.
  const int view_x = Camera().ViewOffsetX, view_y = Camera().ViewOffsetY;
  const WallPainter walls;
  size_t r = 0;
  for (int x = 0; x < columns; ++x) {
    // List entries of earlier columns were met already.
    while (r < rules.size() && rules[r].x < x) ++r;
    if (!view.ColumnIn(x * kCellWidth, kCellMargin)) {
      for (; r < rules.size() && rules[r].x == x; ++r)
        if (rules[r].y < rows) MapCellOffView(x, rules[r].y);
      continue;
    }
    for (; r < rules.size() && rules[r].x == x && rules[r].y < in_view.first; ++r) MapCellOffView(x, rules[r].y);
    TMapCell* const column = grid.MapCells[x];
    const int px = x * kCellWidth + view_x;
    for (TMapCell *cell = column + in_view.first, *end = column + in_view.end; cell != end; ++cell) {
      const uint8_t c = cell->code;
      if (c == 0) continue;  // empty: nothing to draw, no rule
      const int y = static_cast<int>(cell - column);
      const int py = y * kCellHeight + view_y;
      if (c <= 53) RuleCellStep(*cell, x, y, true, px, py);
      else walls.Draw(c, px, py);
    }
    // The listed cells in view had their step just now.
    while (r < rules.size() && rules[r].x == x && rules[r].y < in_view.end) ++r;
    for (; r < rules.size() && rules[r].x == x; ++r)
      if (rules[r].y < rows) MapCellOffView(x, rules[r].y);
  }
}

void DrawWorld() {
  DrawBackground();
  EffectLayer0();
  DrawMapCells();
}

void DrawLiquids() {
  auto& grid = Grid();
  const auto& cam = Camera();
  const uint32_t colour = ((Vars().r_wateralpha & 0xFFu) << 24) | 0xFFFFFFu;
  const int column = static_cast<int>(Trunc(std::cos(Frame().FrameTime / 1300.0) * 160));
  const PowerImage& lava = Img(IMG_ENV_LAVA);
  const PowerImage& water = Img(IMG_ENV_WATER);
  // Only the cells near the surface, where they are drawn, can show.
  ViewRect surface;
  surface.width = FrameGraph().Width;
  surface.height = FrameGraph().Height;
  surface.offset_x = cam.ViewOffsetX;
  surface.offset_y = cam.ViewOffsetY;
  const RowRange rows = RowsInView(surface, std::min<int>(grid.bricks_y, kMapCellsMax));
  for (int x = 0; x < grid.bricks_x && x < kMapCellsMax; ++x) {
    if (!surface.ColumnIn(x * kCellWidth, kCellMargin)) continue;
    const TMapCell* const cells = grid.MapCells[x];
    // Few cells hold a liquid: unrolled, the loop's counting is paid once
    // per few cells passed over.
#pragma GCC unroll 8
    for (const TMapCell *cell = cells + rows.first, *end = cells + rows.end; cell != end; ++cell) {
      const uint8_t c = cell->code;
      if (c != BRICK_LAVA && c != BRICK_WATER) continue;
      const int y = static_cast<int>(cell - cells);
      LiquidCell(c == BRICK_LAVA ? lava : water, x * kCellWidth + cam.ViewOffsetX, y * kCellHeight + cam.ViewOffsetY,
                 colour, column);
    }
  }
  auto& so = SpecialObjs();
  if (so.NoSpecialObjects) return;
  const ViewRect view = CurrentView();
  for (int i = 0; i <= so.SpecialObjectMax && i < kSpecialObjectSlots; ++i) {
    const TSpecialObject& o = so.SpecialObjects[i];
    if (o.active != 1 || o.objtype != SOBJ_AREA_WATERILLUSION) continue;
    const int len_x = o.Word(20), len_y = o.Word(16);
    for (int a = 1; a <= len_x; ++a)
      for (int b = 1; b <= len_y; ++b) {
        const int cx = o.x + a - 1, cy = o.y + b - 1;
        if (CellCode(cx, cy) == BRICK_WATER || !InMap(cx, cy) ||
            !view.Contains(cx * kCellWidth, cy * kCellHeight, kCellMargin))
          continue;
        LiquidCell(water, cx * kCellWidth + cam.ViewOffsetX, cy * kCellHeight + cam.ViewOffsetY, colour, column);
      }
  }
}

void BloodRainStep() {
  if (!MatchFlow().FunModes.bloodrain) return;
  for (int i = 0; i < 8; ++i) {
    const double x = Random(640);
    const double dx = 1 - Random(2), dy = 2 + Random(6);
    ParticleEngine().Add(1, x, 0, dx, dy);
  }
}

void MagicLevelTick() {
  if (!MatchFlow().FunModes.magiclevel) return;
  const int x = Random(Grid().bricks_x - 1), y = Random(Grid().bricks_y - 1);
  TMapCell* cell = MapCell(x, y);
  if (cell == nullptr) return;
  if (cell->code >= BRICK_WALL_FIRST && cell->code <= 253) ++cell->code;
  else if (cell->code == 254) cell->code = BRICK_WALL_FIRST;
}

// One drawing call of a world object: world positions are moved by the
// view offset, screen positions are drawn as they are.
namespace {

// The calls that take whole screen pixels. They are rarer than the
// rotated ones and need many more arguments, so they are kept out of line:
// the common path then saves and restores fewer registers.
__attribute__((noinline)) void DrawAtPixels(TPowerGraph& g, const PowerImage& img, const WorldDrawCall& c, int ox,
                                            int oy) {
  const auto x = [&] { return static_cast<int>(Trunc(c.x)) + ox; };
  const auto y = [&] { return static_cast<int>(Trunc(c.y)) + oy; };
  switch (c.op) {
    case DrawOp::Draw:
      g.Draw(img, x(), y(), c.pattern, c.effect);
      break;
    case DrawOp::DrawScaled:
      g.DrawScaled(img, x(), y(), c.scale, c.pattern, c.effect);
      break;
    case DrawOp::DrawColored:
      g.DrawColored(img, x(), y(), c.colour, c.pattern, c.effect);
      break;
    case DrawOp::AlongLine:
      // The band's texture runs unscaled along the line from texoffset on.
      g.DrawAlongLine(img, x(), y(), static_cast<int>(Trunc(c.x2)) + ox, static_cast<int>(Trunc(c.y2)) + oy,
                      c.halfwidth, 0, c.texoffset, c.texwidth, c.texwidth, c.colour, c.pattern, c.effect);
      break;
    case DrawOp::DrawRotated:
    case DrawOp::DrawRotatedColored:
      break;  // drawn by the caller
  }
}

}  // namespace

void DrawWorldImage(const WorldDrawCall& c) {
  auto& g = Frame().PowerGraph;
  const PowerImage& img = Img(c.image);
  const int ox = c.screen ? 0 : Camera().ViewOffsetX;
  const int oy = c.screen ? 0 : Camera().ViewOffsetY;
  const bool antialias = g.Antialias;
  g.Antialias = c.antialias;
  if (c.op == DrawOp::DrawRotated) g.DrawRotated(img, c.x + ox, c.y + oy, c.angle, c.scale, c.pattern, c.effect);
  else if (c.op == DrawOp::DrawRotatedColored)
    g.DrawRotatedColored(img, c.x + ox, c.y + oy, c.angle, c.scale, c.colour, c.pattern, c.effect);
  else DrawAtPixels(g, img, c, ox, oy);
  g.Antialias = antialias;
}

}  // namespace vrl
