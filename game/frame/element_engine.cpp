// The element engine: the trail elements, their drawing and ageing.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/game_math.h"
#include "game/frame/camera.h"
#include "game/frame/effect_engine_helpers.h"
#include "game/frame/effect_engines.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/frame/particles.h"
#include "game/frame/texture_upload.h"
#include "game/frame/world_draw.h"
#include "game/world/map/map_grid.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"

namespace vrl {

using namespace effect_engine_detail;

TElementEngine::TElementEngine() : pool_(2 * kElementCap) {}

void TElementEngine::Clear() { head_ = end_ = count_ = 0; }

const TTrailElement& TElementEngine::At(int i) const {
  for (int k = head_; k < end_; ++k) {
    const TTrailElement& e = pool_[static_cast<size_t>(k)];
    if (!e.dead && i-- == 0) return e;
  }
  static const TTrailElement kNone{};
  return kNone;
}

void TElementEngine::Compact() {
  int kept = 0;
  for (int i = head_; i < end_; ++i) {
    if (pool_[static_cast<size_t>(i)].dead) continue;
    if (kept != i) pool_[static_cast<size_t>(kept)] = pool_[static_cast<size_t>(i)];
    ++kept;
  }
  head_ = 0;
  end_ = kept;
}

void TElementEngine::Add(double x, double y) {
  if (count_ >= kElementCap) return;
  if (skip_ > 0) {
    --skip_;
    return;
  }
  const int massacre = std::min<int>(Vars().r_massacre, 5);
  skip_ = static_cast<uint8_t>(7 - massacre / 2);
  if (end_ == static_cast<int>(pool_.size())) Compact();
  ++count_;
  TTrailElement& e = pool_[static_cast<size_t>(end_++)];
  e = TTrailElement{};
  e.bottomx = e.topx = static_cast<float>(x);
  e.bottomy = e.topy = static_cast<float>(y);
  const int32_t column = Div(Trunc32(e.bottomx), kCellWidth);
  e.column = static_cast<int16_t>(column >= 0 && column < kMapCellsMax ? column : -1);
  e.alpha = 255;
  e.life = static_cast<uint16_t>(500 + 250 * massacre);
  e.speed = static_cast<float>((Random(10) + 1) / 10.0);
  static constexpr uint32_t kMirror[3] = {0x400, 0x200, 0x600};
  e.mirror = kMirror[Random(3)];
}

void TElementEngine::Draw() {
  if (count_ == 0) {
    head_ = end_ = 0;
    return;
  }
  auto& g = Frame().PowerGraph;
  g.Antialias = true;
  if (Vars().r_massacre != 0) {
    const int ox = Camera().ViewOffsetX, oy = Camera().ViewOffsetY;
    const PowerImage& img = Img(IMG_8X8);
    for (int i = head_; i < end_; ++i) {
      const TTrailElement& e = pool_[static_cast<size_t>(i)];
      if (e.dead) continue;
      if (e.bottomy + oy < 0 || e.topx + ox + 12 < 0 || e.topx + ox - 4 > g.Width || e.topy + oy > g.Height) continue;
      const int xt = Round32(e.topx) + ox, yt = Round32(e.topy) + oy;
      const int xb = Round32(e.bottomx) + ox, yb = Round32(e.bottomy) + oy;
      const uint32_t colour = (static_cast<uint32_t>(std::clamp(e.alpha, 0, 255)) << 24) | 0xFFFFFFu;
      g.TexQuadColored(img, xt - 4, yt, xt + 12, yt, xb + 8, yb + 8, xb, yb + 8, 0, colour, 0x102 + e.mirror);
    }
  }
  Age();
  g.Antialias = false;
}

void TElementEngine::Age() {
  // Each running drip is aged in place; those that end stay as gaps.
  const EffectCells cells;
  if (cells.Columns() != cell_columns_ || cells.Rows() != cell_rows_) {
    // Another map size: every drip's cell is looked up anew.
    cell_columns_ = cells.Columns();
    cell_rows_ = cells.Rows();
    for (int i = head_; i < end_; ++i) pool_[static_cast<size_t>(i)].row_ends = TTrailElement{}.row_ends;
  }
  // Whether the lower end is in a solid cell, looked up again only when it
  // may have reached another row (the solid flags themselves are read every
  // time: doors open and close).
  // A drip outside the map keeps this cell, never solid, so the test of
  // the flag needs no null test.
  static const TMapCell kOpen{};
  auto in_brick = [&cells](TTrailElement& e) {
    if (!(e.bottomy < e.row_ends)) {
      const int32_t whole = TruncFloat(e.bottomy);
      const int32_t row = Div(whole, kCellHeight);
      const TMapCell* c = cells.Find(e.column, row);
      e.cell = c != nullptr ? c : &kOpen;
      // From 0 on, the row is the same for every place below the next
      // row's top (exact as a float here); elsewhere it is looked up again
      // next time.
      e.row_ends = whole >= 0 && whole < (1 << 20) ? static_cast<float>((row + 1) * kCellHeight) : e.bottomy;
    }
    return e.cell->solid == 1;
  };
  for (int i = head_; i < end_; ++i) {
    TTrailElement& e = pool_[static_cast<size_t>(i)];
    const uint16_t life = e.life;
    // A drip with no life is dead, or never to run (a drip ends as its life
    // reaches 0). The others run down; while more than 50 frames are left
    // they test their cell, in the last 50 they fade.
    if (life == 0) continue;
    if (life < 50) e.alpha = life * 5;
    e.life = static_cast<uint16_t>(life - 1);
    e.topy += e.speed / 4;
    e.bottomy += e.speed;
    if (life > 51) {
      if (in_brick(e)) e.life = 50;
    } else if (life == 1) {
      e.dead = 1;
      --count_;
    }
  }
  while (head_ < end_ && pool_[static_cast<size_t>(head_)].dead) ++head_;
  while (end_ > head_ && pool_[static_cast<size_t>(end_ - 1)].dead) --end_;
  if (head_ == end_) head_ = end_ = 0;
  if (8 * (end_ - head_ - count_) > end_ - head_) Compact();
}

}  // namespace vrl
