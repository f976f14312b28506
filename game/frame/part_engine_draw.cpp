// The drawing of the sprite engine: its passes by layer, its marks drawn
// straight into the picture, and its layered bands.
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

void TPartEngine::Draw(int layer) {
  // Sprites carry a layer of 0 to 255: no other pass draws any.
  if (layer < 0 || layer > 255) return;
  auto& g = Frame().PowerGraph;
  const uint32_t now = Now();
  const int32_t ox = Camera().ViewOffsetX, oy = Camera().ViewOffsetY;
  if (g.Width != range_width_ || g.Height != range_height_) {
    // A new surface size: every sprite's view ranges are worked out anew.
    range_width_ = g.Width;
    range_height_ = g.Height;
    small_surface_ = range_width_ >= 0 && range_width_ < kSmall && range_height_ >= 0 && range_height_ < kSmall;
    for (const Ring& ring : rings_)
      for (int i = 0; i < ring.count; ++i) SetViewRanges(Index(ring, i), Rec(Index(ring, i)));
  }
  // On screen or within its radius of it (IsOnScreen's test): by the view
  // ranges, or on the full record for a view offset beyond them.
  const bool ranges_hold = ox > -kViewLimit && ox < kViewLimit && oy > -kViewLimit && oy < kViewLimit;
  const double width = g.Width, height = g.Height;
  const Views& v = views_;
  auto on_screen = [&](size_t k) -> bool {
    if (ranges_hold) return (v.left[k] <= ox) && (ox <= v.right[k]) && (v.top[k] <= oy) && (oy <= v.bottom[k]);
    const TPartSprite& s = Rec(k);
    const double sx = s.x + static_cast<double>(ox), sy = s.y + static_cast<double>(oy), r = s.radius;
    return sx >= -r && sx <= width + r && sy >= -r && sy <= height + r;
  };
  // Whether a sprite of the ring is drawn in this pass: this layer's,
  // running, awake, on screen and not yet faded out (hence not yet at its
  // end either).
  const uint16_t key = static_cast<uint16_t>(layer);
  auto shown = [&](size_t k) { return v.key[k] == key && on_screen(k) && TickAfter(v.shown[k], now); };
  auto asleep = [&](size_t k) { return (v.bits[k] & kHotAsleep) && TickAfter(hot_[k].delay, now); };
  auto drawn = [&](size_t k) { return shown(k) && !asleep(k); };
  const Ring& steady = rings_[2 * (layer & 1)];
  const Ring& busy = rings_[2 * (layer & 1) + 1];
  if (g.DrawsNothing()) {
    // Nothing to draw on: the sprites that would be drawn are counted, as
    // the back end counts each drawing call.
    uint64_t counted = 0;
    for (const Ring* ring : {&steady, &busy}) {
      const Ring& r = *ring;
      if (!ranges_hold) {
        for (int i = 0; i < r.count; ++i) counted += drawn(Index(r, i));
        continue;
      }
      // The ring's positions in storage order (at most two runs), from the
      // first one still shown when that is known. Only a busy ring holds
      // sleeping sprites, whose delays are looked up.
      const int shown_from = StillShownFrom(r, now);
      const bool timed = shown_from < 0;
      const int skip = timed ? 0 : shown_from;
      const int head = r.head + skip < r.size ? r.head + skip : r.head + skip - r.size;
      const int left = r.count - skip;
      const int first = std::min(left, r.size - head);
      const size_t runs[2][2] = {{static_cast<size_t>(r.base + head), static_cast<size_t>(first)},
                                 {static_cast<size_t>(r.base), static_cast<size_t>(left - first)}};
      for (const auto& [from, n] : runs) {
        counted += CountShown(from, n, key, ox, oy, now, timed);
        if (!r.busy) continue;
        for (size_t k = from; k < from + n; ++k)
          if (asleep(k) && shown(k)) --counted;
      }
    }
    g.CountTextured(counted);
    return;
  }
  if (layer == 0 && busy.count == 0 && ranges_hold && g.LayersDecals() && !layer_refused_ && DrawLayered(ox, oy, now))
    return;
  PictureCursor pictures;
  // The sprites of each ring of this layer not yet faded out, newest first,
  // and only their records read: those the view ranges show at the view
  // offsets, or, for offsets beyond the ranges, every one, each then tested
  // on its record. The two lists are merged by the order the sprites came
  // in, newest first, so the oldest lies on top. The record of the sprite
  // kAhead places on in the same list is fetched meanwhile.
  const auto x_in = static_cast<int16_t>(ranges_hold ? ox : kEveryOffsetIn);
  const auto x_out = static_cast<int16_t>(ranges_hold ? ox : kEveryOffsetOut);
  const auto y_in = static_cast<int16_t>(ranges_hold ? oy : kEveryOffsetIn);
  const auto y_out = static_cast<int16_t>(ranges_hold ? oy : kEveryOffsetOut);
  const int ns = ShownNewestFirst(steady, key, x_in, x_out, y_in, y_out, now, drawn_steady_.data());
  const int nb = ShownNewestFirst(busy, key, x_in, x_out, y_in, y_out, now, drawn_busy_.data());
  for (int a = 0, b = 0; a < ns || b < nb;) {
    const size_t at_a = a < ns ? drawn_steady_[static_cast<size_t>(a)] : 0;
    const size_t at_b = b < nb ? drawn_busy_[static_cast<size_t>(b)] : 0;
    bool from_steady = b == nb;
    if (a < ns && b < nb) from_steady = static_cast<int32_t>(number_[at_a] - number_[at_b]) > 0;
    if (from_steady ? a + kAhead < ns : b + kAhead < nb)
      FetchRecord(from_steady ? drawn_steady_[static_cast<size_t>(a + kAhead)]
                              : drawn_busy_[static_cast<size_t>(b + kAhead)]);
    const size_t k = from_steady ? at_a : at_b;
    if (from_steady) ++a;
    else ++b;
    if (asleep(k) || (!ranges_hold && !on_screen(k))) continue;
    const TPartSprite& s = Rec(k);
    const int e = FadedAlpha(s, now);
    if (e == 0) continue;
    DrawSprite(g, k, e, ox, oy, pictures);
  }
}

const PowerImage& TPartEngine::PictureCursor::Of(int s) {
  if (s != slot) {
    slot = s;
    image = &Img(s);
  }
  return *image;
}

void TPartEngine::DrawSprite(TPowerGraph& g, size_t k, int e, int32_t ox, int32_t oy, PictureCursor& pictures) {
  const TPartSprite& s = Rec(k);
  CatchUp(hot_[k]);
  g.DrawRotatedColored(pictures.Of(s.image), static_cast<double>(Round(s.x + static_cast<double>(ox))),
                       static_cast<double>(Round(s.y + static_cast<double>(oy))), s.angle, Round32(hot_[k].scale),
                       TintWord(s.colour, e), s.pattern, s.effect);
}

namespace {

// Floor division for a positive divisor.
int32_t FloorDiv(int32_t n, int32_t d) {
  const int32_t q = n / d;
  return n % d != 0 && n < 0 ? q - 1 : q;
}

}  // namespace

void TPartEngine::DrawMarksDirect(uint32_t from, bool all, int32_t ox, int32_t oy, uint32_t now) {
  auto& g = Frame().PowerGraph;
  const Ring& r = rings_[0];
  const Views& v = views_;
  PictureCursor pictures;
  for (int a = r.count - 1; a >= 0; --a) {
    if (a >= kAhead) FetchRecord(Index(r, a - kAhead));
    const size_t k = Index(r, a);
    if (!all && static_cast<int32_t>(number_[k] - from) < 0) break;
    if (v.key[k] != 0 || !(v.left[k] <= ox && ox <= v.right[k] && v.top[k] <= oy && oy <= v.bottom[k]) ||
        !TickAfter(v.shown[k], now))
      continue;
    const TPartSprite& s = Rec(k);
    const int e = FadedAlpha(s, now);
    if (e == 0) continue;
    DrawSprite(g, k, e, ox, oy, pictures);
  }
}

void TPartEngine::StampBand(size_t slot, int32_t row, int32_t x0, uint32_t now) {
  auto& g = Frame().PowerGraph;
  const int width = layer_width_ + 2 * kMarginX;
  MarkBand& b = bands_[slot];
  b.row = row;
  b.x0 = x0;
  b.number = next_number_;
  b.stamped = layer_frames_;
  b.valid = true;
  uint32_t* px = layer_.data() + slot * static_cast<size_t>(kBandRows) * static_cast<size_t>(width);
  std::fill(px, px + static_cast<size_t>(kBandRows) * static_cast<size_t>(width), 0u);
  const PowerLayer target{px, width, width, kBandRows};
  // World to the band's pixels.
  const double bx = -static_cast<double>(x0), by = -static_cast<double>(row) * kBandRows;
  const Ring& r = rings_[0];
  // The view ranges pass over most marks that do not meet the band
  // without reading their records: a mark that meets the band's rows
  // shows on a surface of the ranges' height (at least a band's) whose
  // top row is the band's, and on one whose bottom row lies a row below
  // the band's; one that meets its columns shows on a surface of the
  // ranges' width whose left column is the band's, and on one whose right
  // column lies a column beyond the band's. The first of each is the test
  // on the record at the band's place; the second holds with a row or a
  // column to spare, whatever the rounding.
  auto held = [](int64_t o) { return o > -kViewLimit && o < kViewLimit; };
  const int64_t band_top = int64_t{row} * kBandRows;
  const int64_t rows_up = kBandRows + 1 - int64_t{range_height_};
  const bool rows_held =
      range_height_ == layer_height_ && range_height_ >= kBandRows && held(band_top) && held(band_top + rows_up);
  const auto band_oy = static_cast<int32_t>(rows_held ? -band_top : 0);
  const auto band_oy_up = static_cast<int32_t>(rows_held ? -(band_top + rows_up) : 0);
  const int64_t columns_left = int64_t{width} + 1 - int64_t{range_width_};
  const bool columns_held = range_width_ == layer_width_ && range_width_ >= 0 && held(x0) && held(x0 + columns_left);
  const auto band_ox = static_cast<int32_t>(columns_held ? -int64_t{x0} : 0);
  const auto band_ox_left = static_cast<int32_t>(columns_held ? -(x0 + columns_left) : 0);
  // The marks left, newest first, whose records are then read in turn. An
  // axis not held is not tested: every range holds the widest offsets.
  const auto x_in = static_cast<int16_t>(columns_held ? band_ox : kEveryOffsetIn);
  const auto x_out = static_cast<int16_t>(columns_held ? band_ox_left : kEveryOffsetOut);
  const auto y_in = static_cast<int16_t>(rows_held ? band_oy : kEveryOffsetIn);
  const auto y_out = static_cast<int16_t>(rows_held ? std::max(band_oy, band_oy_up) : kEveryOffsetOut);
  const int marks = ShownNewestFirst(r, 0, x_in, x_out, y_in, y_out, now, band_marks_.data());
  PictureCursor pictures;
  // Most marks within their radius of the band put nothing into it: such a
  // stamp is passed over once the layer is known to take the stamps of its
  // picture (a layer that does not is refused by the stamp itself, as
  // before). Nothing uploads pictures during the pass, so that is asked
  // once for each picture, pattern and effect in a row.
  struct Taken {
    int slot = -1;
    uint8_t pattern = 0;
    uint32_t effect = 0;
    bool taken = false;
  } taken;
  for (int i = 0; i < marks; ++i) {
    if (i + kAhead < marks) FetchStamped(band_marks_[static_cast<size_t>(i + kAhead)]);
    const size_t k = band_marks_[static_cast<size_t>(i)];
    const TPartSprite& s = Rec(k);
    const double sx = s.x + bx, sy = s.y + by, rad = s.radius;
    if (!(sx >= -rad && sx <= width + rad && sy >= -rad && sy <= kBandRows + rad)) continue;
    const int e = FadedAlpha(s, now);
    if (e == 0) continue;
    CatchUp(hot_[k]);
    const PowerImage& picture = pictures.Of(s.image);
    const double x = static_cast<double>(Round(sx)), y = static_cast<double>(Round(sy));
    const int scale = Round32(hot_[k].scale);
    if (TPowerGraph::StampMisses(target, picture, x, y, scale)) {
      if (taken.slot != s.image || taken.pattern != s.pattern || taken.effect != s.effect)
        taken = Taken{s.image, s.pattern, s.effect, g.TakesStamp(target, picture, s.pattern, s.effect)};
      if (taken.taken) continue;
    }
    if (!g.StampRotatedColored(target, picture, x, y, s.angle, scale, TintWord(s.colour, e), s.pattern, s.effect)) {
      layer_refused_ = true;
      break;
    }
  }
  // Drawn over the band threads while the frame goes on.
  g.StartStamps();
}

bool TPartEngine::DrawLayered(int32_t ox, int32_t oy, uint32_t now) {
  auto& g = Frame().PowerGraph;
  const int w = g.Width, h = g.Height;
  const int width = w + 2 * kMarginX;
  const int32_t slots = h / kBandRows + 2;  // more than the bands a view meets
  // The bands laid earlier are read until the picture is drawn: they are
  // drawn before any is stamped again or goes (the frame's own picture
  // draws them first, so this is rarely needed).
  if (g.HoldsLayers()) g.DrawHeld();
  // The last picture read the layer: nothing of it may still be read.
  g.SettleBands();
  if (layer_width_ != w || layer_height_ != h || bands_.empty()) {
    // Made once per surface size, before any band is stamped, once the
    // stamps into the old layer are done and nothing reads it.
    g.SettleHeld();
    layer_width_ = w;
    layer_height_ = h;
    layer_.assign(static_cast<size_t>(slots) * kBandRows * static_cast<size_t>(width), 0u);
    bands_.assign(static_cast<size_t>(slots), MarkBand{});
  }
  ++layer_frames_;
  const int32_t wx0 = -ox, wy0 = -oy;
  const int32_t first = FloorDiv(wy0, kBandRows), last = FloorDiv(wy0 + h - 1, kBandRows);
  auto slot_of = [slots](int32_t row) { return static_cast<size_t>(((row % slots) + slots) % slots); };
  auto covers = [&](int32_t row) {
    const MarkBand& b = bands_[slot_of(row)];
    return b.valid && b.row == row && b.x0 <= wx0 && b.x0 + width >= wx0 + w;
  };
  // The band's first column: the view's less the margin, even, so a mark
  // centred on half a pixel rounds as on the picture at even view offsets.
  const int32_t x0 = (wx0 - kMarginX) & ~int32_t{1};
  int stamps = 0;
  for (int32_t row = first; row <= last && stamps < kStampsWhenStale; ++row)
    if (!covers(row)) {
      StampBand(slot_of(row), row, x0, now);
      ++stamps;
    }
  if (stamps == 0) {
    int32_t oldest = first;
    for (int32_t row = first; row <= last; ++row)
      if (layer_frames_ - bands_[slot_of(row)].stamped > layer_frames_ - bands_[slot_of(oldest)].stamped) oldest = row;
    StampBand(slot_of(oldest), oldest, x0, now);
  }
  if (layer_refused_) return false;
  int cx, cy, cw, ch;
  g.GetClipRect(cx, cy, cw, ch);
  const int dy = g.DrawOffsetY();
  const PowerLayer none{};
  for (int32_t row = first; row <= last;) {
    // A run of rows drawn alike: one covered band, or stale bands in a row.
    const bool covered = covers(row);
    int32_t end = row + 1;
    while (!covered && end <= last && !covers(end)) ++end;
    const int y0 = std::max(cy, row * kBandRows + oy + dy);
    const int y1 = std::min(cy + ch, end * kBandRows + oy + dy);
    if (y0 < y1) {
      g.SetClipRect(cx, y0, cw, y1 - y0);
      if (!covered) {
        DrawMarksDirect(0, true, ox, oy, now);
      } else {
        const MarkBand& b = bands_[slot_of(row)];
        DrawMarksDirect(b.number, false, ox, oy, now);
        PowerLayer band = none;
        band.pixels = layer_.data() + slot_of(row) * static_cast<size_t>(kBandRows) * static_cast<size_t>(width);
        band.pitch = band.width = width;
        band.height = kBandRows;
        g.DrawLayer(band, b.x0 + ox, row * kBandRows + oy);
      }
    }
    row = end;
  }
  if (cx == 0 && cy == 0 && cw == g.Width && ch == g.Height) g.ResetClipRect();
  else g.SetClipRect(cx, cy, cw, ch);
  return true;
}

}  // namespace vrl
