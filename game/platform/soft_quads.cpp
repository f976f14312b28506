#include "game/platform/soft_quads.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vrl {

namespace {

// Positions are whole pixels doubled (one bit of sub-pixel precision, always
// zero), so a pixel's centre is odd.
struct FixedPoint {
  int x = 0, y = 0;
};

// A triangle in the renderer's integer terms: corners on the surface and
// texel coordinates.
struct Triangle {
  FixedPoint d[3];
  FixedPoint s[3];
};

int Cross(const FixedPoint& a, const FixedPoint& b, int cx, int cy) {
  return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

// Edges on the top or the left of the triangle own the pixels whose centre
// lies exactly on them; the others leave such pixels to their neighbour.
bool TopLeft(const FixedPoint& a, const FixedPoint& b, bool clockwise) {
  if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
  return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// Floor division for a positive divisor.
int64_t FloorDiv(int64_t n, int64_t d) {
  const int64_t q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}

inline uint32_t Div255(uint32_t v) { return v / 255u; }

// The colour the pixel `dst` gets from texel `src` modulated by (mr, mg,
// mb, ma), in SDL's arithmetic for the blend mode. Returns false when the
// pixel stays as it is (a blend or an add of a texel left fully
// transparent), so the caller can skip the store.
template <SoftBlend B>
inline bool Shade(uint32_t src, uint32_t& dst, uint32_t mr, uint32_t mg, uint32_t mb, uint32_t ma) {
  uint32_t sa = Div255((src >> 24) * ma);
  if constexpr (B == SoftBlend::Blend || B == SoftBlend::Add) {
    if (sa == 0) return false;
  }
  uint32_t sr = Div255(((src >> 16) & 0xFF) * mr);
  uint32_t sg = Div255(((src >> 8) & 0xFF) * mg);
  uint32_t sb = Div255((src & 0xFF) * mb);
  if constexpr (B == SoftBlend::None) {
    dst = (sa << 24) | (sr << 16) | (sg << 8) | sb;
    return true;
  } else {
    const uint32_t d = dst;
    const uint32_t da = d >> 24, dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
    uint32_t oa = da, or_, og, ob;
    if constexpr (B == SoftBlend::Mod) {
      or_ = Div255(sr * dr);
      og = Div255(sg * dg);
      ob = Div255(sb * db);
    } else {
      // Blend and add weigh the colour by its alpha first.
      sr = Div255(sr * sa);
      sg = Div255(sg * sa);
      sb = Div255(sb * sa);
      if constexpr (B == SoftBlend::Blend) {
        const uint32_t keep = 255 - sa;
        or_ = sr + Div255(keep * dr);
        og = sg + Div255(keep * dg);
        ob = sb + Div255(keep * db);
        oa = sa + Div255(keep * da);
      } else {
        or_ = std::min(255u, sr + dr);
        og = std::min(255u, sg + dg);
        ob = std::min(255u, sb + db);
      }
    }
    dst = (oa << 24) | (or_ << 16) | (og << 8) | ob;
    return true;
  }
}

// A texel coordinate along a row: quotient and remainder of the
// interpolation numerator by the triangle's area, stepped one pixel at a
// time without dividing. The numerators of the covered pixels lie between
// 0 and the largest texel coordinate times the area, which the caller
// keeps below 2^31, so 32 bits hold every part.
struct Stepper {
  int32_t q = 0, dq = 0;
  uint32_t r = 0, dr = 0, area = 1;
  // The per-pixel step, once per triangle.
  Stepper(int64_t step, int64_t a) : area(static_cast<uint32_t>(a)) {
    const int64_t whole = FloorDiv(step, a);
    dq = static_cast<int32_t>(whole);
    dr = static_cast<uint32_t>(step - whole * a);
  }
  void Start(int64_t numerator) {
    const auto n = static_cast<uint32_t>(numerator);
    q = static_cast<int32_t>(n / area);
    r = n % area;
  }
  void Next() {
    r += dr;
    const uint32_t carry = r >= area ? 1u : 0u;
    q += dq + static_cast<int32_t>(carry);
    r -= carry * area;
  }
};

#if defined(__SSE2__)
// x / 255 for every 16-bit lane holding at most 255 * 255, exactly.
inline __m128i Div255x8(__m128i v) {
  const __m128i one = _mm_set1_epi16(1);
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
}

// Two pixels at a time, each channel in a 16-bit lane (B, G, R, A order),
// the same arithmetic as Shade.
template <SoftBlend B>
inline __m128i ShadePair(__m128i src8, __m128i dst8, __m128i modulate) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  __m128i s = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(src8, zero), modulate));
  if constexpr (B == SoftBlend::None) {
    return _mm_packus_epi16(s, zero);
  } else {
    const __m128i d = _mm_unpacklo_epi8(dst8, zero);
    if constexpr (B == SoftBlend::Mod) {
      const __m128i out = Div255x8(_mm_mullo_epi16(s, d));
      return _mm_packus_epi16(_mm_or_si128(_mm_andnot_si128(alpha_lanes, out), _mm_and_si128(alpha_lanes, d)), zero);
    } else {
      // Each pixel's alpha in all four of its lanes.
      const __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
      // Colour weighed by alpha; the alpha lane itself stays.
      const __m128i weight =
          _mm_or_si128(_mm_andnot_si128(alpha_lanes, sa), _mm_and_si128(alpha_lanes, _mm_set1_epi16(255)));
      s = Div255x8(_mm_mullo_epi16(s, weight));
      if constexpr (B == SoftBlend::Blend) {
        const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), sa);
        return _mm_packus_epi16(_mm_add_epi16(s, Div255x8(_mm_mullo_epi16(keep, d))), zero);
      } else {
        // Add: saturating at 255 by the pack; the target keeps its alpha.
        const __m128i sum = _mm_add_epi16(_mm_andnot_si128(alpha_lanes, s), d);
        return _mm_packus_epi16(sum, zero);
      }
    }
  }
}
#endif

// Blends n texels into n pixels.
template <SoftBlend B>
void ShadeSpan(uint32_t* dst, const uint32_t* src, int n, uint32_t mr, uint32_t mg, uint32_t mb, uint32_t ma) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i modulate =
      _mm_set_epi16(static_cast<short>(ma), static_cast<short>(mr), static_cast<short>(mg), static_cast<short>(mb),
                    static_cast<short>(ma), static_cast<short>(mr), static_cast<short>(mg), static_cast<short>(mb));
  const __m128i alpha_bytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i zero = _mm_setzero_si128();
  for (; i + 4 <= n; i += 4) {
    const __m128i src8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    if constexpr (B == SoftBlend::Blend || B == SoftBlend::Add) {
      // Four fully transparent texels leave their pixels alone.
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(src8, alpha_bytes), zero)) == 0xFFFF) continue;
    }
    const __m128i dst8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i lo = ShadePair<B>(src8, dst8, modulate);
    const __m128i hi = ShadePair<B>(_mm_srli_si128(src8, 8), _mm_srli_si128(dst8, 8), modulate);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi64(lo, hi));
  }
#endif
  for (; i < n; ++i) Shade<B>(src[i], dst[i], mr, mg, mb, ma);
}

// One triangle, as SDL's software renderer fills it.
template <SoftBlend B>
void DrawTriangle(const SoftTarget& target, const SoftTexture& tex, Triangle t, const SoftCorner& colour) {
  const FixedPoint &d0 = t.d[0], &d1 = t.d[1], &d2 = t.d[2];
  int area = Cross(d0, d1, d2.x, d2.y);
  if (area == 0) return;
  // Bounding box in whole pixels: the last column and row the corners
  // reach are not part of it.
  const int min_x = std::min({d0.x, d1.x, d2.x}), max_x = std::max({d0.x, d1.x, d2.x});
  const int min_y = std::min({d0.y, d1.y, d2.y}), max_y = std::max({d0.y, d1.y, d2.y});
  int box_x = min_x >> 1, box_y = min_y >> 1;
  const int box_w = (max_x - min_x) >> 1, box_h = (max_y - min_y) >> 1;
  if (box_w <= 0 || box_h <= 0) return;
  const int x_end = std::min(box_x + box_w, target.clip_x1), y_end = std::min(box_y + box_h, target.clip_y1);
  box_x = std::max(box_x, target.clip_x0);
  box_y = std::max(box_y, target.clip_y0);
  const int width = x_end - box_x, height = y_end - box_y;
  if (width <= 0 || height <= 0) return;

  // Texel coordinates interpolate up to and including their largest
  // value, so the largest is taken one texel in.
  for (int axis = 0; axis < 2; ++axis) {
    auto coord = [&](int i) -> int& { return axis == 0 ? t.s[i].x : t.s[i].y; };
    const int lo = std::min({coord(0), coord(1), coord(2)}), hi = std::max({coord(0), coord(1), coord(2)});
    if (hi > lo)
      for (int i = 0; i < 3; ++i)
        if (coord(i) == hi) --coord(i);
  }

  const bool clockwise = area > 0;
  area = std::abs(area);
  const int sign = clockwise ? 1 : -1;
  // Edge values at the first pixel centre and their steps along x and y.
  const int px = box_x * 2 + 1, py = box_y * 2 + 1;
  int64_t row[3] = {sign * Cross(d1, d2, px, py), sign * Cross(d2, d0, px, py), sign * Cross(d0, d1, px, py)};
  const int64_t step_x[3] = {sign * (d1.y - d2.y) * 2, sign * (d2.y - d0.y) * 2, sign * (d0.y - d1.y) * 2};
  const int64_t step_y[3] = {sign * (d2.x - d1.x) * 2, sign * (d0.x - d2.x) * 2, sign * (d1.x - d0.x) * 2};
  const int64_t bias[3] = {TopLeft(d1, d2, clockwise) ? 0 : -1, TopLeft(d2, d0, clockwise) ? 0 : -1,
                           TopLeft(d0, d1, clockwise) ? 0 : -1};

  const int64_t su0 = t.s[0].x - t.s[2].x, su1 = t.s[1].x - t.s[2].x;
  const int64_t sv0 = t.s[0].y - t.s[2].y, sv1 = t.s[1].y - t.s[2].y;
  const int64_t u_base = static_cast<int64_t>(t.s[2].x) * area, v_base = static_cast<int64_t>(t.s[2].y) * area;
  const int64_t u_step = step_x[0] * su0 + step_x[1] * su1, v_step = step_x[0] * sv0 + step_x[1] * sv1;
  const uint32_t mr = colour.r, mg = colour.g, mb = colour.b, ma = colour.a;
  Stepper u(u_step, area), v(v_step, area);

  uint32_t* dst_row = target.pixels + static_cast<std::ptrdiff_t>(box_y) * target.pitch + box_x;
  for (int y = 0; y < height; ++y, dst_row += target.pitch) {
    // The covered span: every edge value plus its bias at least zero.
    // Edge values and steps are SDL's 32-bit integers.
    int32_t first = 0, last = width - 1;
    for (int e = 0; e < 3; ++e) {
      const auto a = static_cast<int32_t>(row[e] + bias[e]);
      const auto s = static_cast<int32_t>(step_x[e]);
      if (s > 0) {
        if (a < 0) first = std::max(first, (-a - 1) / s + 1);
      } else if (s < 0) {
        if (a < 0) last = -1;
        else last = std::min(last, a / -s);
      } else if (a < 0) {
        last = -1;
      }
    }
    if (first <= last) {
      const int64_t w0 = row[0] + first * step_x[0], w1 = row[1] + first * step_x[1];
      u.Start(w0 * su0 + w1 * su1 + u_base);
      v.Start(w0 * sv0 + w1 * sv1 + v_base);
      // Texels are fetched a run at a time, then blended together.
      constexpr int kRun = 64;
      uint32_t texels[kRun];
      for (int x = first, end = last + 1; x < end;) {
        const int n = std::min(kRun, end - x);
        for (int i = 0; i < n; ++i) {
          texels[i] = tex.pixels[v.q * tex.pitch + u.q];
          u.Next();
          v.Next();
        }
        ShadeSpan<B>(dst_row + x, texels, n, mr, mg, mb, ma);
        x += n;
      }
    }
    for (int e = 0; e < 3; ++e) row[e] += step_y[e];
  }
}

// SDL's software renderer looks for two triangles that make an
// axis-aligned rectangle of one colour and copies such a quad as a
// rectangle instead; this asks the same questions of triangles 0-1-2 and
// 0-2-3. True with the rectangle's top-left and bottom-right corners.
bool TakenAsRectangle(const SoftCorner c[4], int& top_left, int& bottom_right) {
  const int prev[3] = {0, 1, 2};
  const int k0 = 0, k1 = 2, k2 = 3;
  const float x0 = c[k0].x, y0 = c[k0].y, x1 = c[k1].x, y1 = c[k1].y, x2 = c[k2].x, y2 = c[k2].y;
  int a, b, m, m2;
  if (x0 <= x1 && y0 <= y1) a = (x0 <= x2 && y0 <= y2) ? k0 : k2;
  else a = (x1 <= x2 && y1 <= y2) ? k1 : k2;
  if (x0 >= x1 && y0 >= y1) b = (x0 >= x2 && y0 >= y2) ? k0 : k2;
  else b = (x1 >= x2 && y1 >= y2) ? k1 : k2;
  if (k0 != a && k0 != b) m = k0;
  else if (k1 != a && k1 != b) m = k1;
  else m = k2;
  if (prev[0] != a && prev[0] != b) m2 = prev[0];
  else if (prev[1] != a && prev[1] != b) m2 = prev[1];
  else m2 = prev[2];
  auto right_angle = [&](int k) {
    return (c[a].x == c[k].x && c[b].y == c[k].y) || (c[a].y == c[k].y && c[b].x == c[k].x);
  };
  // The corners' colours are one (checked by the caller).
  if (!right_angle(m) || !right_angle(m2)) return false;
  top_left = a;
  bottom_right = b;
  return true;
}

// SDL's copy of a quad taken as a rectangle, for the two kinds the busy
// frame is made of: an opaque texture copied unmodulated (a plain copy of
// rows: map cells) and a colour- or alpha-modulated alpha blend (text,
// icons, bars). Other copies (an unmodulated blend, which SDL hands to a
// blitter of its own arithmetic; scaled, mirrored or flipped copies) are
// refused. True when drawn (or when SDL would draw nothing).
bool CopyRectangle(const SoftTarget& target, const SoftTexture& tex, SoftBlend blend, const SoftCorner c[4],
                   int top_left, int bottom_right) {
  const SoftCorner& k = c[0];
  const bool plain = k.r == 255 && k.g == 255 && k.b == 255 && k.a == 255;
  const bool copy = blend == SoftBlend::None && plain;
  if (!copy && !(blend == SoftBlend::Blend && !plain)) return false;
  const SoftCorner &a = c[top_left], &b = c[bottom_right];
  // The source rectangle in texels; a negative size is a mirrored or
  // flipped copy, an empty one a filled rectangle.
  const float tex_w = static_cast<float>(tex.w), tex_h = static_cast<float>(tex.h);
  int src_x = static_cast<int>(a.u * tex_w), src_y = static_cast<int>(a.v * tex_h);
  int src_w = static_cast<int>(b.u * tex_w - static_cast<float>(src_x));
  int src_h = static_cast<int>(b.v * tex_h - static_cast<float>(src_y));
  if (src_w <= 0 || src_h <= 0) return false;
  // Clipped to the texture.
  const int src_x1 = std::min(src_x + src_w, tex.w), src_y1 = std::min(src_y + src_h, tex.h);
  src_x = std::max(src_x, 0);
  src_y = std::max(src_y, 0);
  src_w = src_x1 - src_x;
  src_h = src_y1 - src_y;
  if (src_w <= 0 || src_h <= 0) return true;
  // The destination must meet the surface, measured in floats.
  const float dst_xf = a.x, dst_yf = a.y, dst_wf = b.x - a.x, dst_hf = b.y - a.y;
  if (!(dst_wf > 0.0f && dst_hf > 0.0f)) return true;
  if (std::min(dst_xf + dst_wf, static_cast<float>(target.width)) <= std::max(dst_xf, 0.0f)) return true;
  if (std::min(dst_yf + dst_hf, static_cast<float>(target.height)) <= std::max(dst_yf, 0.0f)) return true;
  int dst_x = static_cast<int>(dst_xf), dst_y = static_cast<int>(dst_yf);
  if (static_cast<int>(dst_wf) != src_w || static_cast<int>(dst_hf) != src_h) return false;  // scaled
  // Clipped to the clip rectangle, the source moving along.
  int w = src_w, h = src_h;
  if (target.clip_x0 > dst_x) {
    w -= target.clip_x0 - dst_x;
    src_x += target.clip_x0 - dst_x;
    dst_x = target.clip_x0;
  }
  if (dst_x + w > target.clip_x1) w = target.clip_x1 - dst_x;
  if (target.clip_y0 > dst_y) {
    h -= target.clip_y0 - dst_y;
    src_y += target.clip_y0 - dst_y;
    dst_y = target.clip_y0;
  }
  if (dst_y + h > target.clip_y1) h = target.clip_y1 - dst_y;
  if (w <= 0 || h <= 0) return true;
  for (int y = 0; y < h; ++y) {
    uint32_t* dst = target.pixels + static_cast<std::ptrdiff_t>(dst_y + y) * target.pitch + dst_x;
    const uint32_t* src = tex.pixels + static_cast<std::ptrdiff_t>(src_y + y) * tex.pitch + src_x;
    if (copy) std::memcpy(dst, src, static_cast<size_t>(w) * sizeof(uint32_t));
    else ShadeSpan<SoftBlend::Blend>(dst, src, w, k.r, k.g, k.b, k.a);
  }
  return true;
}

bool SameColour(const SoftCorner& a, const SoftCorner& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Corner positions within this distance of the origin keep every edge
// value (a product of two differences of doubled coordinates, the surface
// being at most 8192 pixels wide) well inside 32 bits, as SDL's own
// integers need; farther quads are left to SDL.
constexpr float kMaxPosition = 4000.0f;

}  // namespace

bool DrawSoftQuad(const SoftTarget& target, const SoftTexture& tex, SoftBlend blend, const SoftCorner c[4]) {
  if (target.pixels == nullptr || tex.pixels == nullptr || tex.w < 1 || tex.h < 1 || tex.pitch < tex.w) return false;
  if (target.clip_x1 <= target.clip_x0 || target.clip_y1 <= target.clip_y0) return true;
  // Wholly off the clip rectangle: SDL draws nothing of it either.
  const auto all = [&](auto test) { return test(c[0]) && test(c[1]) && test(c[2]) && test(c[3]); };
  const float cx0 = static_cast<float>(target.clip_x0 - 1), cx1 = static_cast<float>(target.clip_x1);
  const float cy0 = static_cast<float>(target.clip_y0 - 1), cy1 = static_cast<float>(target.clip_y1);
  if (all([&](const SoftCorner& k) { return k.x >= cx1; }) || all([&](const SoftCorner& k) { return k.x <= cx0; }) ||
      all([&](const SoftCorner& k) { return k.y >= cy1; }) || all([&](const SoftCorner& k) { return k.y <= cy0; }))
    return true;
  for (int i = 0; i < 4; ++i) {
    if (!(std::fabs(c[i].x) < kMaxPosition && std::fabs(c[i].y) < kMaxPosition)) return false;
    if (!(c[i].u >= 0.0f && c[i].u <= 1.0f && c[i].v >= 0.0f && c[i].v <= 1.0f)) return false;
    if (!SameColour(c[i], c[0])) return false;
  }
  int top_left, bottom_right;
  if (TakenAsRectangle(c, top_left, bottom_right)) return CopyRectangle(target, tex, blend, c, top_left, bottom_right);

  // Integer corners and texels as SDL's geometry queue makes them.
  FixedPoint d[4], s[4];
  for (int i = 0; i < 4; ++i) {
    d[i] = {static_cast<int>(c[i].x) * 2, static_cast<int>(c[i].y) * 2};
    s[i] = {static_cast<int>(c[i].u * static_cast<float>(tex.w)), static_cast<int>(c[i].v * static_cast<float>(tex.h))};
  }
  const Triangle tri[2] = {{{d[0], d[1], d[2]}, {s[0], s[1], s[2]}}, {{d[0], d[2], d[3]}, {s[0], s[2], s[3]}}};
  for (const Triangle& t : tri) {
    // SDL would read past a texture edge, or overflow the products of
    // texel and area it keeps in 32 bits; leave such triangles to it.
    const int64_t area = std::llabs(static_cast<int64_t>(Cross(t.d[0], t.d[1], t.d[2].x, t.d[2].y)));
    const int max_u = std::max({t.s[0].x, t.s[1].x, t.s[2].x}), min_u = std::min({t.s[0].x, t.s[1].x, t.s[2].x});
    const int max_v = std::max({t.s[0].y, t.s[1].y, t.s[2].y}), min_v = std::min({t.s[0].y, t.s[1].y, t.s[2].y});
    if ((max_u >= tex.w && max_u == min_u) || (max_v >= tex.h && max_v == min_v)) return false;
    if (max_u * area > INT32_MAX || max_v * area > INT32_MAX) return false;
  }
  for (const Triangle& t : tri) {
    switch (blend) {
      case SoftBlend::None:
        DrawTriangle<SoftBlend::None>(target, tex, t, c[0]);
        break;
      case SoftBlend::Blend:
        DrawTriangle<SoftBlend::Blend>(target, tex, t, c[0]);
        break;
      case SoftBlend::Add:
        DrawTriangle<SoftBlend::Add>(target, tex, t, c[0]);
        break;
      case SoftBlend::Mod:
        DrawTriangle<SoftBlend::Mod>(target, tex, t, c[0]);
        break;
    }
  }
  return true;
}

}  // namespace vrl
