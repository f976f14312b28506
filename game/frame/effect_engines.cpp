#include "game/frame/effect_engines.h"

#include <algorithm>

#include "common/game_math.h"
#include "game/frame/camera.h"
#include "game/frame/frame_services.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/frame/particles.h"
#include "game/frame/texture_upload.h"
#include "game/frame/world_draw.h"
#include "game/world/game_objects.h"
#include "game/world/game_vars.h"
#include "game/world/map_grid.h"
#include "game/world/player_io.h"
#include "game/world/players.h"
#include "game/world/world_services.h"

namespace vrl {

namespace {

uint32_t Now() { return Frame().FrameTime; }

// The behaviour bits that change a sprite every frame.
constexpr uint16_t kChanging = kSpriteMove | kSpriteSpin | kSpriteSpinBack | kSpriteGrow;

// A millisecond count from a real: truncated, and 0 for a value that no
// count can hold (negative, too large, not finite).
uint32_t Millis(double v) {
  const int64_t t = Trunc(v);
  return t < 0 || t > int64_t{UINT32_MAX} ? 0u : static_cast<uint32_t>(t);
}

// DrawnAlpha's rule, here where the draw pass can have it inline: a few
// thousand sprites are drawn per frame, and the division is the longest
// step of each.
inline int FadedAlpha(const TPartSprite& s, uint32_t now) {
  const double span = static_cast<double>(s.ends - s.start);
  const double left = static_cast<double>(static_cast<uint32_t>(s.ends - now));
  if (s.flags & kSpriteBrightFade) {
    if (span <= 0) return 0;
    return static_cast<int>(std::min<int64_t>(Round(s.alpha * left / span) * 2, 255));
  }
  if (s.flags & kSpriteFade) {
    if (span <= 0) return 0;
    return static_cast<int>(Round(s.alpha * left / span));
  }
  return s.alpha;
}

}  // namespace

// ---- TPartEngine ----

TPartEngine::TPartEngine() : pool_(2 * kRing), hot_(2 * kRing) { rings_[1].base = kRing; }

void TPartEngine::Clear() {
  for (Ring& r : rings_) r = Ring{r.base};
  live_ = 0;
  next_number_ = 0;
}

void TPartEngine::Finish(Ring& r, size_t k) {
  hot_[k].done = 3;
  pool_[k].done = 3;
  --r.live;
  --live_;
  if (hot_[k].busy) --r.busy;
}

void TPartEngine::PopFront(Ring& r) {
  do {
    r.head = r.head + 1 < kRing ? r.head + 1 : 0;
    --r.count;
  } while (r.count > 0 && hot_[Index(r, 0)].done != 0);
}

const TPartSprite& TPartEngine::At(int i) const {
  // The i-th running sprite of both rings, oldest first: the two rings
  // merged by the order the sprites came in.
  int p[2] = {0, 0};
  auto next = [&](int n) {
    while (p[n] < rings_[n].count && hot_[Index(rings_[n], p[n])].done != 0) ++p[n];
    return p[n] < rings_[n].count;
  };
  for (int seen = 0;; ++seen) {
    const bool has0 = next(0), has1 = next(1);
    if (!has0 && !has1) break;
    int n = has0 ? 0 : 1;
    if (has0 && has1) {
      const uint32_t a = hot_[Index(rings_[0], p[0])].number, b = hot_[Index(rings_[1], p[1])].number;
      n = static_cast<int32_t>(a - b) < 0 ? 0 : 1;
    }
    if (seen == i) return pool_[Index(rings_[n], p[n])];
    ++p[n];
  }
  return pool_[0];
}

TPartEngine::Hot TPartEngine::HotOf(const TPartSprite& s) {
  Hot h;
  h.x = s.x;
  h.y = s.y;
  h.ends = s.ends;
  h.delay = s.delay;
  h.shown = ShownUntil(s);
  h.radius = s.radius;
  h.flags = s.flags;
  h.layer = s.layer;
  h.done = s.done;
  return h;
}

uint32_t TPartEngine::ShownUntil(const TPartSprite& s) {
  if (s.alpha == 0) return s.start;
  if (!(s.flags & (kSpriteFade | kSpriteBrightFade))) return s.ends;
  // FadedAlpha rounds alpha * left / span halves to even: it is 0 exactly
  // when 2 * alpha * left <= span (the quotient never comes within a
  // rounding step of one half without being it), that is while left, the
  // milliseconds to the end, is at most span / (2 * alpha).
  const uint32_t span = s.ends - s.start;
  if (span == 0) return s.start;
  return s.ends - span / (2u * s.alpha);
}

void TPartEngine::Compact(Ring& r) {
  int kept = 0;
  for (int i = 0; i < r.count; ++i) {
    const size_t from = Index(r, i);
    if (hot_[from].done != 0) continue;
    const size_t to = Index(r, kept);
    if (kept != i) {
      pool_[to] = pool_[from];
      hot_[to] = hot_[from];
    }
    ++kept;
  }
  r.count = kept;
}

void TPartEngine::Tidy(Ring& r) {
  if (r.count > 0 && hot_[Index(r, 0)].done != 0) PopFront(r);
  while (r.count > 0 && hot_[Index(r, r.count - 1)].done != 0) --r.count;
  if (8 * (r.count - r.live) > r.count) Compact(r);
}

void TPartEngine::Add(int image, uint16_t flags, double x, double y, double vx, double vy, double angle, double scale,
                      double radius, double life, double growth, uint8_t alpha, uint8_t pattern, uint32_t colour,
                      uint8_t layer, uint32_t effect, uint32_t delay) {
  if (live_ == kPartSpriteCap) {
    // Full: the oldest sprite makes room (each ring's front is its oldest
    // running sprite), and gaps it uncovers leave with it.
    int n = rings_[0].live == 0 ? 1 : 0;
    if (rings_[0].live > 0 && rings_[1].live > 0) {
      const uint32_t a = hot_[Index(rings_[0], 0)].number, b = hot_[Index(rings_[1], 0)].number;
      n = static_cast<int32_t>(a - b) < 0 ? 0 : 1;
    }
    Ring& oldest = rings_[n];
    Finish(oldest, Index(oldest, 0));
    PopFront(oldest);
  }
  Ring& r = rings_[layer & 1];
  // Every position taken (not met in play; see kRing): the gaps close.
  if (r.count == kRing) Compact(r);
  const size_t k = Index(r, r.count);
  TPartSprite& s = pool_[k];
  s = TPartSprite{};
  s.image = image;
  s.layer = layer;
  s.colour = colour;
  s.effect = effect;
  s.flags = flags;
  s.alpha = alpha;
  s.growth = static_cast<float>(growth);
  s.delay = delay;
  s.x = static_cast<float>(x);
  s.y = static_cast<float>(y);
  s.vx = static_cast<float>(vx);
  s.vy = static_cast<float>(vy);
  s.scale = static_cast<float>(Round(scale));
  s.radius = static_cast<uint16_t>(Trunc(radius));
  s.pattern = pattern;
  s.angle = static_cast<uint8_t>(Round(angle));
  s.spin = s.angle;
  if (s.spin == 0 && (flags & (kSpriteSpin | kSpriteSpinBack))) s.spin = 1;
  if (delay > 0) {
    s.ends = Millis(life);
    s.start = 0;
  } else {
    s.start = Now();
    s.ends = Now() + Millis(life);
  }
  Hot& h = hot_[k];
  h = HotOf(s);
  h.number = next_number_++;
  h.busy = (flags & kChanging) != 0 || delay > 0;
  if (h.busy) {
    ++r.busy;
  } else {
    if (r.live > 0 && TickAfter(r.last_ends, s.ends)) r.ends_in_order = false;
    r.last_ends = s.ends;
  }
  ++r.count;
  ++r.live;
  ++live_;
}

void TPartEngine::UpdateRing(Ring& r, uint32_t now) {
  if (r.busy == 0 && r.ends_in_order) {
    // Nothing moves, and the sprites end in the order they stand: those
    // that ended are at the front.
    while (r.count > 0 && TickReached(now, hot_[Index(r, 0)].ends)) {
      Finish(r, Index(r, 0));
      PopFront(r);
    }
    if (r.live == 0) r = Ring{r.base};
    return;
  }
  // Every sprite is visited; on the way the ends of those that stay still
  // are checked for order, so a ring whose busy sprites have all gone
  // takes the short way again.
  bool in_order = true;
  bool any_still = false;
  uint32_t last_ends = 0;
  for (int i = 0; i < r.count; ++i) {
    const size_t k = Index(r, i);
    Hot& h = hot_[k];
    if (h.done != 0) continue;
    if (h.delay > 0) {
      if (TickAfter(h.delay, now)) continue;
      TPartSprite& s = pool_[k];
      s.ends += now;
      s.start = now;
      s.delay = 0;
      h.ends = s.ends;
      h.delay = 0;
      h.shown = ShownUntil(s);
    }
    if (h.flags & kChanging) {
      TPartSprite& s = pool_[k];
      if (s.flags & kSpriteMove) {
        s.x += s.vx;
        s.y += s.vy;
        h.x = s.x;
        h.y = s.y;
      }
      const uint32_t spin = std::max<uint32_t>(s.spin, 1);
      if (s.flags & kSpriteSpin) s.angle = static_cast<uint8_t>((now / spin) % 255);
      else if (s.flags & kSpriteSpinBack) s.angle = static_cast<uint8_t>(255 - (now / spin) % 255);
      if (s.flags & kSpriteGrow) s.scale += s.growth;
    }
    if (TickReached(now, h.ends)) {
      Finish(r, k);
    } else if (!h.busy) {
      if (any_still && TickAfter(last_ends, h.ends)) in_order = false;
      any_still = true;
      last_ends = h.ends;
    }
  }
  r.ends_in_order = in_order;
  if (any_still) r.last_ends = last_ends;
  Tidy(r);
}

void TPartEngine::Update() {
  const uint32_t now = Now();
  for (Ring& r : rings_) UpdateRing(r, now);
}

int TPartEngine::DrawnAlpha(const TPartSprite& s, uint32_t now) { return FadedAlpha(s, now); }

void TPartEngine::Draw(int layer) {
  auto& g = Frame().PowerGraph;
  const uint32_t now = Now();
  const double ox = Camera().ViewOffsetX, oy = Camera().ViewOffsetY;
  // The on-screen test of every sprite against one view (IsOnScreen's).
  const double width = g.Width, height = g.Height;
  auto on_screen = [&](const Hot& h) {
    const double sx = h.x + ox, sy = h.y + oy, r = h.radius;
    return (sx >= -r) & (sx <= width + r) & (sy >= -r) & (sy <= height + r);
  };
  // Whether a sprite of the ring is drawn in this pass: this layer's,
  // running, awake, on screen and not yet faded out (hence not yet at its
  // end either).
  auto drawn = [&](const Hot& h) {
    return (h.layer == layer) & (h.done == 0) & on_screen(h) & ((h.delay == 0) | !TickAfter(h.delay, now)) &
           TickAfter(h.shown, now);
  };
  const Ring& r = rings_[layer & 1];
  if (g.DrawsNothing()) {
    // Nothing to draw on: the sprites that would be drawn are counted, as
    // the back end counts each drawing call.
    uint64_t counted = 0;
    // The ring's positions in storage order: at most two runs.
    const int first = std::min(r.count, kRing - r.head);
    const Hot* run = hot_.data() + r.base + r.head;
    for (int i = 0; i < first; ++i) counted += drawn(run[i]);
    run = hot_.data() + r.base;
    for (int i = 0; i < r.count - first; ++i) counted += drawn(run[i]);
    g.CountTextured(counted);
    return;
  }
  int image_slot = -1;
  const PowerImage* image = nullptr;
  // Newest first, so the oldest lies on top.
  for (int i = r.count - 1; i >= 0; --i) {
    const size_t k = Index(r, i);
    if (!drawn(hot_[k])) continue;
    const TPartSprite& s = pool_[k];
    const int e = FadedAlpha(s, now);
    if (e == 0) continue;
    // Sprites in a row mostly share their picture; it is looked up again
    // only when it changes (nothing uploads pictures during the pass).
    if (s.image != image_slot) {
      image_slot = s.image;
      image = &Img(s.image);
    }
    g.DrawRotatedColored(*image, static_cast<double>(Round(s.x + ox)), static_cast<double>(Round(s.y + oy)), s.angle,
                         Round32(s.scale), TintWord(s.colour, e), s.pattern, s.effect);
  }
}

void TPartEngine::AddPuffs(double x, double y) {
  const int r = Random(16);
  for (int i = 0; i < 4; ++i) {
    const double vx = (Random(100) - 50) / 55.0;
    const double vy = (-50 - Random(100)) / 55.0;
    Add(kPuffSlot, 0x3A, x + 8 + r, y + 16, vx, vy, 16, 64, 256, 300 - 30 * i, 8, 255, 0, 0xFFFFFFFFu, 1, 0x103,
        Now() + 100u * static_cast<uint32_t>(i));
  }
}

void TPartEngine::AddSmokePuff(double x, double y) {
  Add(IMG_SMOKE32B, 0x09, x, y, 0, 0, Random(255), 48, 256, 600, -0.33, 255, 0, 0x00FFFFFFu, 1, 0x103, 0);
}

void TPartEngine::AddRisingSmoke(double x, double y) {
  const double vy = (-25 - Random(25)) / 75.0;
  Add(IMG_SMOKE32B, 0x0B, x, y, 0, vy, Random(255), 64, 256, 600, -0.33, 153, 0, 0x00FFFFFFu, 1, 0x103, 0);
}

void TPartEngine::AddSprite(int image, uint32_t life, double x, double y, uint8_t alpha, uint8_t layer,
                            uint32_t colour) {
  Add(image, 0x01, x, y, 0, 0, Random(255), 256, 128, life, 0, alpha, 0, colour, layer, 0x102, 0);
}

void TPartEngine::AddRings(double x, double y) {
  if (Vars().r_fx_plasma == 0 || (x == 0 && y == 0)) return;
  constexpr uint32_t kCyan = 0xFFFFFF00u;  // (0, 255, 255; 255)
  Add(IMG_SMOKE32B, 0x29, x, y, 0, 0, 8, 32, 256, 400, 4, 221, 0, kCyan, 1, 0x103, 0);
  Add(IMG_SMOKE32B, 0x49, x, y, 0, 0, 16, 32, 256, 250, 4, 221, 0, kCyan, 1, 0x103, Now() + 100);
}

void TPartEngine::AddWallMark(uint32_t colour, double x, double y) {
  const double scale = (Vars().r_railwidth / 2) * 16.0;
  const double life = Vars().r_markstime * 1000.0;
  Add(IMG_RAILHIT, 0x01, x, y, 0, 0, Random(255), scale, 256, life, 0, 221, 0, (colour & 0xFFFFFFu) | 0xFF000000u, 0,
      0x102, 0);
}

// ---- TElementEngine ----

TElementEngine::TElementEngine() : pool_(kElementCap) {}

void TElementEngine::Clear() { count_ = 0; }

void TElementEngine::Add(double x, double y) {
  if (count_ >= kElementCap) return;
  if (skip_ > 0) {
    --skip_;
    return;
  }
  const int massacre = std::min<int>(Vars().r_massacre, 5);
  skip_ = static_cast<uint8_t>(7 - massacre / 2);
  TTrailElement& e = pool_[static_cast<size_t>(count_++)];
  e = TTrailElement{};
  e.bottomx = e.topx = static_cast<float>(x);
  e.bottomy = e.topy = static_cast<float>(y);
  e.alpha = 255;
  e.life = static_cast<uint16_t>(500 + 250 * massacre);
  e.speed = static_cast<float>((Random(10) + 1) / 10.0);
  static constexpr uint32_t kMirror[3] = {0x400, 0x200, 0x600};
  e.mirror = kMirror[Random(3)];
}

void TElementEngine::Draw() {
  if (count_ == 0) return;
  auto& g = Frame().PowerGraph;
  g.Antialias = true;
  if (Vars().r_massacre != 0) {
    const int ox = Camera().ViewOffsetX, oy = Camera().ViewOffsetY;
    const PowerImage& img = Img(IMG_8X8);
    for (int i = 0; i < count_; ++i) {
      const TTrailElement& e = pool_[static_cast<size_t>(i)];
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
  // One pass ages each drip and moves the ones that stay down over the
  // places of those that ended, keeping their order.
  int kept = 0;
  for (int i = 0; i < count_; ++i) {
    TTrailElement& e = pool_[static_cast<size_t>(i)];
    if (e.life != 0) {
      if (e.life < 50) e.alpha = e.life * 5;
      --e.life;
      e.topy += e.speed / 4;
      e.bottomy += e.speed;
      if (e.life > 50 && EffectCellSolid(Div(Trunc32(e.bottomx), kCellWidth), Div(Trunc32(e.bottomy), kCellHeight)))
        e.life = 50;
      if (e.life == 0) e.dead = 1;
    }
    if (e.dead) continue;
    if (kept != i) pool_[static_cast<size_t>(kept)] = e;
    ++kept;
  }
  count_ = kept;
}

// ---- Instances and helpers ----

TPartEngine& PartEngine() {
  static TPartEngine e;
  return e;
}

TElementEngine& ElementEngine() {
  static TElementEngine e;
  return e;
}

bool IsOnScreen(double x, double y, double radius) {
  const auto& g = Frame().PowerGraph;
  const double sx = x + Camera().ViewOffsetX, sy = y + Camera().ViewOffsetY;
  return sx >= -radius && sx <= g.Width + radius && sy >= -radius && sy <= g.Height + radius;
}

bool EffectCellSolid(int32_t column, int32_t row) {
  const TMapCell* c = MapCell(column, row);
  return c != nullptr && c->solid == 1;
}

void SpawnSpark(uint16_t x, uint16_t y) {
  TMonoSprite* o = FindFreeObject();
  if (o == nullptr) return;
  o->x = x;
  o->y = y;
  o->dxid = 0;
  o->remotecopy = 1;
  o->age = 0;
  o->dead = kObjLive;
  o->counter = static_cast<int16_t>(Random(512) + 256);
  o->objname = "spark";
  o->layer = 2;
  o->endx = Random(16777215);
  o->owner = PlayerHandle::Of(Player(0));
}

void EffectLayer0() {
  ElementEngine().Draw();
  PartEngine().Draw(0);
}

void ClearEffects() {
  PartEngine().Clear();
  ElementEngine().Clear();
}

void ResetEffectEngines() {
  PartEngine().Clear();
  ElementEngine().Clear();
  ElementEngine().ResetSkipCounter();
  ParticleEngine().Clear();
}

}  // namespace vrl
