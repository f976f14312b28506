/*
 * Moves, fades and draws short-lived particles held in one fixed pool, whose nodes are threaded by
 * index into a live list and a free list. Add takes a node from the free list, Update steps the
 * live list and gives finished nodes back, and Draw only reads it. UpdateOne asks the map for
 * solid cells and may feed the drip engine. ParticlesFrame sets the order: step, then the other
 * engine's layer, then these particles over it.
 */
#include "game/frame/particles.h"

#include <algorithm>

#include "common/game_math.h"
#include "game/frame/camera.h"
#include "game/frame/effect_engines.h"
#include "game/frame/frame_state.h"
#include "game/frame/texture_upload.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/screen_view.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/effects.h"

namespace vrl {

TParticleEngine::TParticleEngine() : pool_(kParticleCap) { Clear(); }

void TParticleEngine::Clear() {
  head_ = -1;
  count_ = 0;
  free_ = kParticleCap > 0 ? 0 : -1;
  // Chains each slot to the one after it, so the first Add after a clear takes slot 0; the last
  // slot ends the chain with -1.
  for (int i = 0; i < kParticleCap; ++i) pool_[static_cast<size_t>(i)].next = i + 1 < kParticleCap ? i + 1 : -1;
}

void TParticleEngine::Add(uint8_t kind, double x, double y, double vx, double vy) {
  if (free_ < 0) return;
  const int index = free_;
  TParticle& p = pool_[static_cast<size_t>(index)];
  // The free head has to move on before the node is reset, since the reset wipes the link to the
  // remaining free nodes.
  free_ = p.next;
  p = TParticle{};
  p.x = x;
  p.y = y;
  p.vx = vx;
  p.vy = vy;
  p.age = 0;
  p.alpha = 255;
  p.startangle = static_cast<uint8_t>(Random(255));
  p.trail = static_cast<uint8_t>(Random(2));
  p.life = static_cast<uint8_t>(30 + Random(kind == 1 ? 25 : 10));
  p.next = head_;
  head_ = index;
  ++count_;
}

bool TParticleEngine::UpdateOne(TParticle& p) { return UpdateOne(p, ElementEngine()); }

bool TParticleEngine::UpdateOne(TParticle& p, TElementEngine& drips) {
  p.x += p.vx;
  p.y += p.vy;
  p.vy += 0.035;
  p.vx *= 0.99;
  // Alpha holds at 240 for the first half of the life, then falls in a straight line. With life 40
  // and age 30, half is 20 and 255 - 12.75 * 10 = 127.5 is cut to 127.
  if (p.life / 2 >= p.age) {
    p.alpha = 240;
  } else {
    const double half = p.life / 2.0;
    p.alpha = std::clamp<int32_t>(Trunc32(255 - (255 / half) * (p.age - half)), 0, 255);
  }
  if (!MatchFlow().FunModes.bloodrain &&
      EffectCellSolid(Div(Trunc32(p.x), kCellWidth), Div(Trunc32(p.y + 3), kCellHeight))) {
    // Snaps to the nearest multiple of 16: y 93 gives 5.81, rounded to 6, so 96.
    p.y = static_cast<double>(Round(p.y / 16) * 16);
    p.vx = 0;
    p.vy = 0;
    // About every second frame on a brick this cancels the increment below, so a resting particle
    // outlasts its life value.
    if (Random(2) == 1) --p.age;
  }
  ++p.age;
  const bool lives = p.life > p.age;
  if (p.trail == 1) drips.Add(static_cast<double>(Round(p.x)), static_cast<double>(Round(p.y)));
  return lives;
}

void TParticleEngine::Update() {
  int prev = -1;
  int i = head_;
  if (i < 0) return;
  TElementEngine& drips = ElementEngine();
  while (i >= 0) {
    TParticle& p = pool_[static_cast<size_t>(i)];
    // Read before the step, because a finished node has its link rewritten for the free chain.
    const int next = p.next;
    if (UpdateOne(p, drips)) {
      prev = i;
    } else {
      // Unlinked and back to the pool at once; the others keep their order.
      if (prev < 0) head_ = next;
      else pool_[static_cast<size_t>(prev)].next = next;
      p.next = free_;
      free_ = i;
      --count_;
    }
    i = next;
  }
}

bool TParticleEngine::Resting(const TParticle& p) {
  const int32_t column = Div(Trunc32(p.x), kCellWidth);
  return p.y > 4 && EffectCellSolid(column, Div(Trunc32(p.y), kCellHeight)) &&
         !EffectCellSolid(column, Div(Trunc32(p.y - 4), kCellHeight));
}

void TParticleEngine::Draw() {
  // One view for every particle's on-screen test: nothing moves the view
  // while they are drawn.
  const HeldView view;
  auto& g = Frame().PowerGraph;
  g.Antialias = true;
  const int64_t ox = Camera().ViewOffsetX, oy = Camera().ViewOffsetY;
  if (g.DrawsNothing()) {
    // Nothing to draw on: the particles in view are counted, as the back
    // end counts each drawing call.
    uint64_t counted = 0;
    for (int i = head_; i >= 0; i = pool_[static_cast<size_t>(i)].next) {
      const TParticle& p = pool_[static_cast<size_t>(i)];
      counted += PointInView(Trunc32(p.x), Trunc32(p.y), 24);
    }
    g.CountTextured(counted);
    g.Antialias = false;
    return;
  }
  const PowerImage& img = Img(IMG_8X8);
  for (int i = head_; i >= 0; i = pool_[static_cast<size_t>(i)].next) {
    const TParticle& p = pool_[static_cast<size_t>(i)];
    if (!PointInView(Trunc32(p.x), Trunc32(p.y), 24)) continue;
    const uint32_t colour = (static_cast<uint32_t>(std::clamp(p.alpha, 0, 255)) << 24) | 0xFFFFFFu;
    const double sx = static_cast<double>(Round(p.x) + ox), sy = static_cast<double>(Round(p.y) + oy);
    if (Resting(p)) {
      g.DrawRotatedColored(img, sx, sy + 4, 64, 256, colour, 1 + p.trail, 0x102);
    } else {
      // The spin is derived from age, 2 steps a frame or 3 with a trail, and wraps at 256: start
      // 250, trail 1 and age 5 give 265, so 9.
      const int angle = (p.startangle + (p.trail + 2) * p.age) & 0xFF;
      g.DrawRotatedColored(img, sx, sy, angle, 256, colour, 0, 0x102);
    }
  }
  g.Antialias = false;
}

TParticleEngine& ParticleEngine() {
  static TParticleEngine e;
  return e;
}

void ParticlesFrame() {
  ParticleEngine().Update();
  PartEngine().Draw(1);
  ParticleEngine().Draw();
}

void FxParticle(int kind, double x, double y, double dx, double dy) {
  ParticleEngine().Add(static_cast<uint8_t>(kind), x, y, dx, dy);
}

}  // namespace vrl
