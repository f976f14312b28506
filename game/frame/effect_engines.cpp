#include "game/frame/effect_engines.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/game_math.h"
#include "game/frame/camera.h"
#include "game/frame/effect_engine_helpers.h"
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

namespace {

// The behaviour bits that change a sprite's full record every frame.
constexpr uint16_t kTurning = kSpriteMove | kSpriteSpin | kSpriteSpinBack;

// A millisecond count from a real: truncated, and 0 for a value that no
// count can hold (negative, too large, not finite).
uint32_t Millis(double v) {
  const int64_t t = Trunc(v);
  return t < 0 || t > int64_t{UINT32_MAX} ? 0u : static_cast<uint32_t>(t);
}

// A sprite's byte angle: the nearest whole value, its low byte. A whole
// angle is its own nearest value (the spawners' random angles).
uint8_t AngleByte(double v) { return static_cast<uint8_t>(Round(v)); }
uint8_t AngleByte(int32_t v) { return static_cast<uint8_t>(v); }

// The whole view offsets o for which a point at world coordinate v lies on
// a surface `size` pixels long or within `margin` pixels of it, tested as
// the drawing tests it (v + o in doubles, compared with -margin and
// size + margin): [lo, hi], empty when lo > hi. v + o grows with o, so
// each bound holds on one side of a threshold; the estimate of each is off
// by a step at most and is then set right by the test itself.
void ViewRangeByTest(double v, double margin, double size, int32_t& lo, int32_t& hi) {
  lo = 1;
  hi = 0;
  if (!std::isfinite(v)) return;
  constexpr double kMin = INT32_MIN, kMax = INT32_MAX;
  auto from_lo = [&](double o) { return v + o >= -margin; };
  auto to_hi = [&](double o) { return v + o <= size + margin; };
  // Truncated rather than rounded up or down: one step off at most, and
  // without a library call.
  auto estimate = [&](double e) { return static_cast<double>(static_cast<int64_t>(std::clamp(e, kMin, kMax))); };
  double a = estimate(-margin - v);
  while (a > kMin && from_lo(a - 1)) --a;
  while (a <= kMax && !from_lo(a)) ++a;
  double b = estimate(size + margin - v);
  while (b < kMax && to_hi(b + 1)) ++b;
  while (b >= kMin && !to_hi(b)) --b;
  if (a > kMax || b < kMin || a > b) return;
  lo = static_cast<int32_t>(a);
  hi = static_cast<int32_t>(b);
}

// The same ranges, worked out directly. Sprites sit at places that are
// whole multiples of 2^-20 within 2^28 pixels (OnGrid), and margins and
// sizes are whole and as near (WholeAndNear): then every sum above is
// exact, and the thresholds are the ceiling of -margin - v and the floor
// of size + margin - v, well inside 32 bits, worked out in whole steps of
// 2^-20 (a shift right rounds down).
constexpr double kNear = 1 << 28;
constexpr int kFine = 20;
inline bool OnGrid(double v, int64_t& steps) {
  if (!(std::fabs(v) < kNear)) return false;
  const double fine = v * (1 << kFine);
  steps = static_cast<int64_t>(fine);
  return static_cast<double>(steps) == fine;
}
inline bool WholeAndNear(double m) { return m >= 0 && m < kNear && static_cast<double>(static_cast<int64_t>(m)) == m; }
inline void DirectRange(int64_t steps, int64_t margin, int64_t size, int32_t& lo, int32_t& hi) {
  const int64_t a = -((margin * (int64_t{1} << kFine) + steps) >> kFine);
  const int64_t b = ((size + margin) * (int64_t{1} << kFine) - steps) >> kFine;
  const bool empty = a > b;
  lo = empty ? 1 : static_cast<int32_t>(a);
  hi = empty ? 0 : static_cast<int32_t>(b);
}

// Directly where it can be, else by the test.
inline void ViewRange(double v, double margin, double size, int32_t& lo, int32_t& hi) {
  int64_t steps;
  if (OnGrid(v, steps) && WholeAndNear(margin) && WholeAndNear(size))
    DirectRange(steps, static_cast<int64_t>(margin), static_cast<int64_t>(size), lo, hi);
  else ViewRangeByTest(v, margin, size, lo, hi);
}

// The count of a pass over n sprites' draw records: those of layer `key`,
// shown at view offsets (x, y) and, when Timed, not yet faded out. Every
// test on its own and no branch: about half the sprites pass, in no order
// a branch could learn, and the compiler tests many at once; processors
// with wider vectors take a copy made for them.
template <bool Timed>
__attribute__((always_inline)) inline uint32_t CountRuns(const int16_t* left, const int16_t* right, const int16_t* top,
                                                         const int16_t* bottom, const uint32_t* until,
                                                         const uint16_t* keys, size_t n, uint16_t key, int16_t x,
                                                         int16_t y, uint32_t now) {
  // Counted in 16-bit lanes, a run at a time short enough that they
  // cannot overflow: the tests are 16-bit wide, and so are the sums.
  constexpr size_t kRun = 32768;
  uint32_t counted = 0;
  for (size_t from = 0; from < n; from += kRun) {
    const size_t to = std::min(n, from + kRun);
    uint16_t run = 0;
    for (size_t i = from; i < to; ++i) {
      uint16_t in = (keys[i] == key) & (left[i] <= x) & (x <= right[i]) & (top[i] <= y) & (y <= bottom[i]);
      if constexpr (Timed) in &= TickAfter(until[i], now);
      run += in;
    }
    counted += run;
  }
  return counted;
}

__attribute__((target_clones("avx2", "default"))) uint32_t CountInView(const int16_t* left, const int16_t* right,
                                                                       const int16_t* top, const int16_t* bottom,
                                                                       const uint32_t* until, const uint16_t* keys,
                                                                       size_t n, uint16_t key, int16_t x, int16_t y,
                                                                       uint32_t now) {
  return CountRuns<true>(left, right, top, bottom, until, keys, n, key, x, y, now);
}

// The same count for sprites known to be still shown: the ticks are not
// read.
__attribute__((target_clones("avx2", "default"))) uint32_t CountPlaced(const int16_t* left, const int16_t* right,
                                                                       const int16_t* top, const int16_t* bottom,
                                                                       const uint16_t* keys, size_t n, uint16_t key,
                                                                       int16_t x, int16_t y) {
  return CountRuns<false>(left, right, top, bottom, nullptr, keys, n, key, x, y, 0);
}

// Of the n positions of a run of storage, those of layer `key` whose view
// ranges meet the view offsets (left <= x_in, x_out <= right, top <= y_in,
// y_out <= bottom) and that are not yet faded out, from the last back to
// the first: their positions (first + the index) are written to out, and
// their count is returned. Few of them pass, in no order a branch could
// learn: the tests are made on a block at a time into bytes with no branch
// (the compiler tests many at once), then the positions that passed are
// gathered by a store to every place and a count that grows by the test,
// eight at a time passed over where none did.
__attribute__((target_clones("avx2", "default"))) size_t SelectShown(const int16_t* left, const int16_t* right,
                                                                     const int16_t* top, const int16_t* bottom,
                                                                     const uint32_t* until, const uint16_t* keys,
                                                                     size_t n, uint16_t key, int16_t x_in,
                                                                     int16_t x_out, int16_t y_in, int16_t y_out,
                                                                     uint32_t now, uint32_t first, uint32_t* out) {
  constexpr size_t kBlock = 512;
  alignas(64) uint8_t pass[kBlock];
  size_t got = 0;
  for (size_t end = n; end > 0;) {
    const size_t from = end > kBlock ? end - kBlock : 0;
    const size_t m = end - from;
    for (size_t i = 0; i < m; ++i) {
      const size_t j = from + i;
      pass[i] = static_cast<uint8_t>((keys[j] == key) & (left[j] <= x_in) & (x_out <= right[j]) & (top[j] <= y_in) &
                                     (y_out <= bottom[j]) & TickAfter(until[j], now));
    }
    const uint32_t at = first + static_cast<uint32_t>(from);
    size_t i = m;
    for (; i % 8 != 0; --i) {
      out[got] = at + static_cast<uint32_t>(i - 1);
      got += pass[i - 1];
    }
    for (; i > 0; i -= 8) {
      uint64_t eight;
      std::memcpy(&eight, pass + i - 8, sizeof eight);
      if (eight == 0) continue;
      for (size_t e = i; e > i - 8; --e) {
        out[got] = at + static_cast<uint32_t>(e - 1);
        got += pass[e - 1];
      }
    }
    end = from;
  }
  return got;
}

}  // namespace

// ---- TPartEngine ----

TPartEngine::TPartEngine() {
  Clear();
  for (int n = 0; n < kRings; ++n) {
    rings_[n].base = n == 0 ? 0 : kMarkRing + (n - 1) * kMovingRing;
    rings_[n].size = kMovingRing;
    rings_[n].busy = (n & 1) != 0;
  }
}

void TPartEngine::Clear() {
  for (Ring& r : rings_) {
    r.head = r.count = r.live = 0;
    r.ends_in_order = true;
  }
  live_ = 0;
  next_number_ = 0;
  // The sprites' numbers start again: every band is stamped anew.
  for (MarkBand& b : bands_) b.valid = false;
  layer_refused_ = false;
  free_head_ = 0;
  free_count_ = 0;
  fresh_ = 0;
}

void TPartEngine::Finish(Ring& r, size_t k) {
  hot_[k].bits |= kHotDone;
  views_.key[k] = kGone;
  Release(r, k);
}

void TPartEngine::Release(Ring& r, size_t k) {
  free_[static_cast<size_t>((free_head_ + free_count_++) & (kPartSpriteCap - 1))] = slot_[k];
  --r.live;
  --live_;
}

void TPartEngine::PopFront(Ring& r) {
  do {
    r.head = r.head + 1 < r.size ? r.head + 1 : 0;
    --r.count;
  } while (r.count > 0 && hot_[Index(r, 0)].Done());
}

void TPartEngine::DropFront(Ring& r) {
  Finish(r, Index(r, 0));
  PopFront(r);
}

void TPartEngine::Grow(Ring& r, int room) {
  const int size = std::min(room, 2 * r.size);
  if (size == r.size) return;
  // A ring that wraps keeps the positions before the wrap (the oldest) at
  // the end of its new size, from the last one back, as they may overlap.
  const int before_wrap = r.head + r.count > r.size ? r.size - r.head : 0;
  for (int j = before_wrap - 1; j >= 0; --j) {
    MovePosition(static_cast<size_t>(r.base + size - before_wrap + j), static_cast<size_t>(r.base + r.head + j));
  }
  if (before_wrap > 0) r.head = size - before_wrap;
  r.size = size;
}

int TPartEngine::OldestMovingFront() const {
  int oldest = -1;
  uint32_t first = 0;
  for (int n = 1; n < kRings; ++n) {
    const Ring& r = rings_[n];
    if (r.live == 0) continue;
    const uint32_t number = number_[Index(r, 0)];
    if (oldest < 0 || static_cast<int32_t>(number - first) < 0) {
      oldest = n;
      first = number;
    }
  }
  return oldest;
}

TPartSprite TPartEngine::At(int i) const {
  // The i-th running sprite of all rings, oldest first: the rings merged by
  // the order the sprites came in.
  int p[kRings] = {};
  for (int seen = 0;; ++seen) {
    int best = -1;
    uint32_t first = 0;
    for (int n = 0; n < kRings; ++n) {
      const Ring& r = rings_[n];
      while (p[n] < r.count && hot_[Index(r, p[n])].Done()) ++p[n];
      if (p[n] == r.count) continue;
      const uint32_t number = number_[Index(r, p[n])];
      if (best < 0 || static_cast<int32_t>(number - first) < 0) {
        best = n;
        first = number;
      }
    }
    if (best < 0) break;
    if (seen == i) {
      const size_t k = Index(rings_[best], p[best]);
      TPartSprite s = Rec(k);
      s.scale = GrownScale(hot_[k]);
      return s;
    }
    ++p[best];
  }
  return TPartSprite{};
}

float TPartEngine::GrownScale(const Hot& h) const {
  float scale = h.scale;
  if ((h.bits & (kHotBusy | kHotGrows)) == kHotGrows)
    for (uint32_t u = h.grown; u != updates_; ++u) scale += h.growth;
  return scale;
}

void TPartEngine::CatchUp(Hot& h) {
  h.scale = GrownScale(h);
  h.grown = updates_;
}

inline uint32_t TPartEngine::ShownUntil(const TPartSprite& s) {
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

// Inline: a new sprite's place, radius and flags are mostly known where
// it is made, and the small records are then filled in without reading
// back the full one.
inline void TPartEngine::SetViewRanges(size_t k, const TPartSprite& s) {
  auto held = [](int32_t o) { return static_cast<int16_t>(std::clamp(o, -kViewLimit - 1, kViewLimit)); };
  // A sprite at a whole place near the origin with a small radius, on a
  // small surface (smoke and puffs, made at rounded points): the ranges are
  // the plain sums DirectRange comes to for whole steps, never empty and
  // well within 16 bits, so nothing is held either.
  if (small_surface_ && s.radius < kSmall) {
    const double x = s.x, y = s.y;
    if (std::fabs(x) < kSmall && std::fabs(y) < kSmall) {
      const int32_t ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
      if (ix == x && iy == y) {
        const int32_t r = s.radius;
        views_.left[k] = static_cast<int16_t>(-(ix + r));
        views_.right[k] = static_cast<int16_t>(range_width_ + r - ix);
        views_.top[k] = static_cast<int16_t>(-(iy + r));
        views_.bottom[k] = static_cast<int16_t>(range_height_ + r - iy);
        return;
      }
    }
  }
  int32_t left, right, top, bottom;
  // Both axes the direct way when they can (nearly always: a radius is
  // whole and near), so the two are worked out side by side. A surface
  // size is whole, so only its range is tested.
  int64_t x_steps, y_steps;
  const bool on_grid = OnGrid(s.x, x_steps) && OnGrid(s.y, y_steps);
  auto near = [](int size) { return size >= 0 && size < kNear; };
  if (on_grid && near(range_width_) && near(range_height_)) {
    DirectRange(x_steps, s.radius, range_width_, left, right);
    DirectRange(y_steps, s.radius, range_height_, top, bottom);
  } else {
    ViewRange(s.x, s.radius, range_width_, left, right);
    ViewRange(s.y, s.radius, range_height_, top, bottom);
  }
  views_.left[k] = held(left);
  views_.right[k] = held(right);
  views_.top[k] = held(top);
  views_.bottom[k] = held(bottom);
}

inline void TPartEngine::SetHot(size_t k, const TPartSprite& s) {
  Hot& h = hot_[k];
  h.ends = s.ends;
  h.delay = s.delay;
  h.scale = s.scale;
  h.growth = s.growth;
  h.grown = updates_;
  uint8_t bits = 0;
  if ((s.flags & kTurning) != 0 || s.delay > 0) bits |= kHotBusy;
  if (s.flags & kSpriteGrow) bits |= kHotGrows;
  if (s.flags & kTurning) bits |= kHotTurns;
  h.bits = bits;
  SetViewRanges(k, s);
  views_.shown[k] = ShownUntil(s);
  views_.key[k] = s.layer;
  views_.bits[k] = s.delay > 0 ? kHotAsleep : 0;
}

void TPartEngine::MovePosition(size_t to, size_t from) {
  slot_[to] = slot_[from];
  hot_[to] = hot_[from];
  views_.Move(to, from);
  number_[to] = number_[from];
}

void TPartEngine::Compact(Ring& r) {
  int kept = 0;
  for (int i = 0; i < r.count; ++i) {
    const size_t from = Index(r, i);
    if (hot_[from].Done()) continue;
    const size_t to = Index(r, kept);
    if (kept != i) MovePosition(to, from);
    ++kept;
  }
  r.count = kept;
}

void TPartEngine::Tidy(Ring& r) {
  if (r.count > 0 && hot_[Index(r, 0)].Done()) PopFront(r);
  while (r.count > 0 && hot_[Index(r, r.count - 1)].Done()) --r.count;
  if (8 * (r.count - r.live) > r.count) Compact(r);
}

template <typename Angle>
__attribute__((always_inline)) inline void TPartEngine::Put(int image, uint16_t flags, double x, double y, double vx,
                                                            double vy, Angle angle, double scale, double radius,
                                                            double life, double growth, uint8_t alpha, uint8_t pattern,
                                                            uint32_t colour, uint8_t layer, uint32_t effect,
                                                            uint32_t delay) {
  const bool busy = (flags & kTurning) != 0 || delay > 0;
  const int ring = 2 * (layer & 1) + (busy ? 1 : 0);
  Ring& r = rings_[ring];
  // At a ceiling (never met in play; see kMarkCap), the oldest of the kind
  // makes room (each ring's front is its oldest running sprite).
  if (ring == 0) {
    if (r.live == kMarkCap) DropFront(r);
  } else if (live_ - rings_[0].live == kMovingSpriteCap) {
    DropFront(rings_[OldestMovingFront()]);
  }
  // Every position taken: the gaps close, and ring 0 grows when they were
  // few (the other rings and ring 0 at its full size are never left
  // without a quarter of their positions free by then).
  if (r.count == r.size) {
    Compact(r);
    if (ring == 0 && 4 * r.count > 3 * r.size) Grow(r, kMarkRing);
  }
  const size_t k = Index(r, r.count);
  // A record for it: each kind stays within its ceiling, so the pool has
  // one, freed or never used.
  if (free_count_ > 0) {
    slot_[k] = free_[static_cast<size_t>(free_head_)];
    free_head_ = (free_head_ + 1) & (kPartSpriteCap - 1);
    --free_count_;
  } else {
    slot_[k] = static_cast<uint32_t>(fresh_++);
  }
  // The next sprite's record is fetched while this one is filled in: the
  // records are handed out in no order the processor can foresee.
  __builtin_prefetch(
      Pool() + (free_count_ > 0 ? free_[static_cast<size_t>(free_head_)] : static_cast<uint32_t>(fresh_)), 1);
  // The record's fields, worked out once. The small records are filled
  // in from a copy kept in registers and the record is then written once,
  // field by field (no clearing first): the stores to the small records
  // could reach the record as far as the compiler knows, so it would
  // otherwise read back every field it had just written.
  const uint32_t now = delay > 0 ? 0 : Now();
  auto fill = [&](TPartSprite& s) {
    s.image = image;
    s.layer = layer;
    s.done = 0;
    s.angle = AngleByte(angle);
    s.spin = s.angle;
    if (s.spin == 0 && (flags & (kSpriteSpin | kSpriteSpinBack))) s.spin = 1;
    s.colour = colour;
    s.scale = static_cast<float>(Round(scale));
    s.x = static_cast<float>(x);
    s.y = static_cast<float>(y);
    s.vx = static_cast<float>(vx);
    s.vy = static_cast<float>(vy);
    s.effect = effect;
    s.radius = static_cast<uint16_t>(Trunc(radius));
    s.pattern = pattern;
    // A sleeping sprite holds its lifetime until it wakes.
    s.start = now;
    s.ends = now + Millis(life);
    s.flags = flags;
    s.alpha = alpha;
    s.growth = static_cast<float>(growth);
    s.delay = delay;
  };
  TPartSprite s;
  fill(s);
  SetHot(k, s);
  fill(Rec(k));
  number_[k] = next_number_++;
  if (!r.busy) {
    if (r.live > 0 && TickAfter(r.last_ends, s.ends)) r.ends_in_order = false;
    r.last_ends = s.ends;
    const uint32_t shown = ShownUntil(s);
    if (r.live == 0) {
      r.shown_in_order = true;
      r.first_shown = shown;
    } else if (TickAfter(r.last_shown, shown) || shown - r.first_shown >= kShownSpan) {
      r.shown_in_order = false;
    }
    r.last_shown = shown;
  }
  ++r.count;
  ++r.live;
  ++live_;
}

void TPartEngine::Add(int image, uint16_t flags, double x, double y, double vx, double vy, double angle, double scale,
                      double radius, double life, double growth, uint8_t alpha, uint8_t pattern, uint32_t colour,
                      uint8_t layer, uint32_t effect, uint32_t delay) {
  Put(image, flags, x, y, vx, vy, angle, scale, radius, life, growth, alpha, pattern, colour, layer, effect, delay);
}

void TPartEngine::UpdateRing(Ring& r, uint32_t now) {
  if (!r.busy && r.ends_in_order) {
    // Nothing moves, and the sprites end in the order they stand: those
    // that ended are at the front.
    // Release and PopFront for each, the ring's and the queue's counts
    // kept in registers until the last one has gone.
    int head = r.head, count = r.count, released = 0;
    const int queue_end = free_head_ + free_count_;
    while (count > 0) {
      const size_t k = static_cast<size_t>(r.base + head);
      if (!TickReached(now, hot_[k].ends)) break;
      // It leaves the ring at once, so it is not marked as a gap.
      free_[static_cast<size_t>((queue_end + released++) & (kPartSpriteCap - 1))] = slot_[k];
      do {
        head = head + 1 < r.size ? head + 1 : 0;
        --count;
      } while (count > 0 && hot_[static_cast<size_t>(r.base + head)].Done());
    }
    r.head = head;
    r.count = count;
    r.live -= released;
    live_ -= released;
    free_count_ += released;
    if (r.live == 0) r.head = r.count = 0;
    return;
  }
  // Every sprite is visited. In a steady ring the ends of those that stay
  // are checked for order on the way, so it takes the short way again once
  // the sprites out of order have gone.
  bool in_order = true;
  bool any_left = false;
  uint32_t last_ends = 0;
  // The spinning sprites share a few step lengths (plasma rings come in
  // pairs of two): the step counts of the last two are kept, the older
  // one making room for a new length.
  uint32_t steps_of[2] = {0, 0}, steps[2] = {0, 0};
  int older = 0;
  for (int i = 0; i < r.count; ++i) {
    const size_t k = Index(r, i);
    Hot& h = hot_[k];
    if (h.Done()) continue;
    if (r.busy) {
      if (h.delay > 0) {
        if (TickAfter(h.delay, now)) continue;
        TPartSprite& s = Rec(k);
        s.ends += now;
        s.start = now;
        s.delay = 0;
        h.ends = s.ends;
        h.delay = 0;
        views_.shown[k] = ShownUntil(s);
        views_.bits[k] = 0;
      }
      if (h.bits & kHotTurns) {
        TPartSprite& s = Rec(k);
        if (s.flags & kSpriteMove) {
          s.x += s.vx;
          s.y += s.vy;
          SetViewRanges(k, s);
        }
        if (s.flags & (kSpriteSpin | kSpriteSpinBack)) {
          const uint32_t spin = std::max<uint32_t>(s.spin, 1);
          int e = spin == steps_of[0] ? 0 : (spin == steps_of[1] ? 1 : -1);
          if (e < 0) {
            e = older;
            older ^= 1;
            steps_of[e] = spin;
            steps[e] = (now / spin) % 255;
          }
          s.angle = static_cast<uint8_t>(s.flags & kSpriteSpin ? steps[e] : 255 - steps[e]);
        }
      }
      if (h.bits & kHotGrows) h.scale += h.growth;
    }
    if (TickReached(now, h.ends)) {
      Finish(r, k);
    } else if (!r.busy) {
      if (any_left && TickAfter(last_ends, h.ends)) in_order = false;
      any_left = true;
      last_ends = h.ends;
    }
  }
  if (!r.busy) {
    r.ends_in_order = in_order;
    if (any_left) r.last_ends = last_ends;
  }
  Tidy(r);
}

void TPartEngine::Update() {
  ++updates_;
  const uint32_t now = Now();
  for (Ring& r : rings_) UpdateRing(r, now);
}

uint64_t TPartEngine::CountShown(size_t from, size_t n, uint16_t key, int32_t ox, int32_t oy, uint32_t now,
                                 bool timed) const {
  if (!timed)
    return CountPlaced(views_.left.data() + from, views_.right.data() + from, views_.top.data() + from,
                       views_.bottom.data() + from, views_.key.data() + from, n, key, static_cast<int16_t>(ox),
                       static_cast<int16_t>(oy));
  return CountInView(views_.left.data() + from, views_.right.data() + from, views_.top.data() + from,
                     views_.bottom.data() + from, views_.shown.data() + from, views_.key.data() + from, n, key,
                     static_cast<int16_t>(ox), static_cast<int16_t>(oy), now);
}

int TPartEngine::ShownNewestFirst(const Ring& r, uint16_t key, int16_t x_in, int16_t x_out, int16_t y_in, int16_t y_out,
                                  uint32_t now, uint32_t* out) const {
  // The ring's positions in storage order are at most two runs, the one
  // from the start of its room (when it wraps) the newer.
  const int first = std::min(r.count, r.size - r.head);
  const size_t runs[2][2] = {{static_cast<size_t>(r.base), static_cast<size_t>(r.count - first)},
                             {static_cast<size_t>(r.base + r.head), static_cast<size_t>(first)}};
  size_t got = 0;
  for (const auto& [from, n] : runs)
    got += SelectShown(views_.left.data() + from, views_.right.data() + from, views_.top.data() + from,
                       views_.bottom.data() + from, views_.shown.data() + from, views_.key.data() + from, n, key, x_in,
                       x_out, y_in, y_out, now, static_cast<uint32_t>(from), out + got);
  return static_cast<int>(got);
}

int TPartEngine::StillShownFrom(const Ring& r, uint32_t now) const {
  // The running sprites' ticks lie in order within kShownSpan from
  // first_shown. For a now at most kShownSpan after first_shown, or at
  // most kShownSpan before it, no comparison of a tick with now wraps
  // round between them, so those after now are a tail of the ring.
  const uint32_t since = now - r.first_shown;
  if (r.busy || !r.shown_in_order || (since > kShownSpan && since < 0x80000000u + kShownSpan)) return -1;
  // Faded out sprites wait at the front for their end: a few at most.
  constexpr int kLook = 64;
  const int look = std::min(r.count, kLook);
  for (int i = 0; i < look; ++i) {
    const size_t k = Index(r, i);
    if (views_.key[k] != kGone && TickAfter(views_.shown[k], now)) return i;
  }
  return look == r.count ? look : -1;
}

int TPartEngine::DrawnAlpha(const TPartSprite& s, uint32_t now) { return FadedAlpha(s, now); }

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
  Put(IMG_SMOKE32B, 0x09, x, y, 0, 0, Random(255), 48, 256, 600, -0.33, 255, 0, 0x00FFFFFFu, 1, 0x103, 0);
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

// ---- Instances and helpers ----

TPartEngine& PartEngine() {
  static TPartEngine e;
  return e;
}

__attribute__((flatten)) void AddSmokePuffToPartEngine(double x, double y) { PartEngine().AddSmokePuff(x, y); }

TElementEngine& ElementEngine() {
  static TElementEngine e;
  return e;
}

bool IsOnScreen(double x, double y, double radius) {
  const auto& g = Frame().PowerGraph;
  const double sx = x + Camera().ViewOffsetX, sy = y + Camera().ViewOffsetY;
  return sx >= -radius && sx <= g.Width + radius && sy >= -radius && sy <= g.Height + radius;
}

bool EffectCellSolid(int32_t column, int32_t row) { return EffectCells().Solid(column, row); }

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

void FxWallMark(uint32_t colour, double x, double y) { PartEngine().AddWallMark(colour, x, y); }

void FxSprite(int image, uint32_t life_ms, double x, double y, int alpha, int layer, uint32_t colour) {
  PartEngine().AddSprite(image, life_ms, x, y, static_cast<uint8_t>(std::clamp(alpha, 0, 255)),
                         static_cast<uint8_t>(layer), colour);
}

void FxRisingSmoke(double x, double y) { PartEngine().AddRisingSmoke(x, y); }
void FxRings(double x, double y) { PartEngine().AddRings(x, y); }
void SpawnPuffs(double x, double y) { PartEngine().AddPuffs(x, y); }

}  // namespace vrl
