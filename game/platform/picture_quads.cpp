#include "game/platform/picture_quads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// AVX2 code is built into every x86-64 build, each function marked for it,
// and only called where the processor has it.
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define PICTURE_AVX2 1
#define AVX2_FUNCTION __attribute__((target("avx2")))
#else
#define PICTURE_AVX2 0
#endif

namespace vrl {

namespace {

// Corner positions in 1/256 of a pixel; a pixel's centre is at 128.
constexpr int kSubBits = 8;
constexpr int64_t kSub = int64_t{1} << kSubBits;
// Texel coordinates carry 16 bits of fraction.
constexpr int kTexBits = 16;
constexpr double kTexOne = 65536.0;
// Corners farther out than this are not drawn.
constexpr float kFarthest = 1.0e6f;

// a * b / 255 rounded to the nearest integer, for a, b at most 255.
inline uint32_t MulRound(uint32_t a, uint32_t b) {
  const uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

// n rounded to the nearest integer (halves away from zero), for |n| well
// inside 2^62.
inline int64_t Nearest(double n) { return static_cast<int64_t>(n >= 0 ? n + 0.5 : n - 0.5); }

int64_t FloorDiv(int64_t n, int64_t d) {
  const int64_t q = n / d;
  return (n % d != 0 && ((n < 0) != (d < 0))) ? q - 1 : q;
}

// One pixel's new value from the (modulated) source `s` over `d`.
template <PictureBlend B>
inline uint32_t Blend(uint32_t s, uint32_t d) {
  const uint32_t sa = s >> 24;
  if constexpr (B == PictureBlend::Opaque) {
    return s;
  } else if constexpr (B == PictureBlend::Alpha) {
    const uint32_t keep = 255 - sa;
    uint32_t out = (sa + MulRound(d >> 24, keep)) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t c = MulRound((s >> shift) & 0xFF, sa) + MulRound((d >> shift) & 0xFF, keep);
      out |= std::min(c, 255u) << shift;
    }
    return out;
  } else {
    uint32_t out = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
      uint32_t c;
      if constexpr (B == PictureBlend::AddColour) c = std::min(sc + dc, 255u);
      else if constexpr (B == PictureBlend::AlphaAdd) c = std::min(MulRound(sc, sa) + dc, 255u);
      else c = MulRound(sc, dc);
      out |= c << shift;
    }
    return out;
  }
}

// Whether a source texel leaves the pixel as it is.
template <PictureBlend B>
inline bool LeavesPixel(uint32_t s) {
  if constexpr (B == PictureBlend::Alpha || B == PictureBlend::AlphaAdd) return (s >> 24) == 0;
  if constexpr (B == PictureBlend::AddColour) return (s & 0xFFFFFFu) == 0;
  return false;
}

inline uint32_t Modulate(uint32_t t, uint32_t mr, uint32_t mg, uint32_t mb, uint32_t ma) {
  return (MulRound(t >> 24, ma) << 24) | (MulRound((t >> 16) & 0xFF, mr) << 16) | (MulRound((t >> 8) & 0xFF, mg) << 8) |
         MulRound(t & 0xFF, mb);
}

#if defined(__SSE2__)
// x / 255 rounded, for every 16-bit lane holding at most 255 * 255.
// (t + (t >> 8)) >> 8 with t = x + 128 is (t * 257) >> 16 for t below
// 2^16: one high multiply.
inline __m128i DivRound8(__m128i v) {
  return _mm_mulhi_epu16(_mm_add_epi16(v, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Two pixels (each channel in a 16-bit lane, B, G, R, A) the same as
// Modulate and Blend.
template <PictureBlend B>
inline __m128i ShadePair(__m128i src8, __m128i dst8, __m128i modulate) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  const __m128i s = DivRound8(_mm_mullo_epi16(_mm_unpacklo_epi8(src8, zero), modulate));
  if constexpr (B == PictureBlend::Opaque) {
    return _mm_packus_epi16(s, zero);
  } else {
    const __m128i d = _mm_unpacklo_epi8(dst8, zero);
    const __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    __m128i out;
    if constexpr (B == PictureBlend::Alpha) {
      const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), sa);
      // The alpha lane: the source's alpha itself, not weighed by it.
      const __m128i weight =
          _mm_or_si128(_mm_andnot_si128(alpha_lanes, sa), _mm_and_si128(alpha_lanes, _mm_set1_epi16(255)));
      out = _mm_add_epi16(DivRound8(_mm_mullo_epi16(s, weight)), DivRound8(_mm_mullo_epi16(d, keep)));
      return _mm_packus_epi16(out, zero);
    } else if constexpr (B == PictureBlend::Multiply) {
      out = DivRound8(_mm_mullo_epi16(s, d));
    } else if constexpr (B == PictureBlend::AlphaAdd) {
      out = _mm_add_epi16(DivRound8(_mm_mullo_epi16(s, sa)), d);
    } else {
      out = _mm_add_epi16(s, d);
    }
    // The target keeps its alpha.
    out = _mm_or_si128(_mm_andnot_si128(alpha_lanes, out), _mm_and_si128(alpha_lanes, d));
    return _mm_packus_epi16(out, zero);
  }
}
#endif

// Blends n texels, modulated by one colour, into n pixels, four at a
// time with SSE2 where Simd is set.
template <PictureBlend B, bool Simd>
void ShadeSpan(uint32_t* dst, const uint32_t* src, int n, uint32_t mr, uint32_t mg, uint32_t mb, uint32_t ma) {
  int i = 0;
#if defined(__SSE2__)
  if constexpr (Simd) {
    const __m128i modulate =
        _mm_set_epi16(static_cast<short>(ma), static_cast<short>(mr), static_cast<short>(mg), static_cast<short>(mb),
                      static_cast<short>(ma), static_cast<short>(mr), static_cast<short>(mg), static_cast<short>(mb));
    for (; i + 4 <= n; i += 4) {
      const __m128i src8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
      if constexpr (B == PictureBlend::Alpha || B == PictureBlend::AlphaAdd) {
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(src8, _mm_set1_epi32(static_cast<int>(0xFF000000u))),
                                              _mm_setzero_si128())) == 0xFFFF)
          continue;
      }
      const __m128i dst8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
      const __m128i lo = ShadePair<B>(src8, dst8, modulate);
      const __m128i hi = ShadePair<B>(_mm_srli_si128(src8, 8), _mm_srli_si128(dst8, 8), modulate);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi64(lo, hi));
    }
  }
#endif
  for (; i < n; ++i) {
    const uint32_t s = Modulate(src[i], mr, mg, mb, ma);
    if (!LeavesPixel<B>(s)) dst[i] = Blend<B>(s, dst[i]);
  }
}

// Bilinear filtering of packed texels: (a * (256 - f) + b * f) / 256
// rounded, two channels at a time.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t f) {
  const uint32_t g = 256 - f;
  const uint32_t rb = (((a & 0xFF00FFu) * g + (b & 0xFF00FFu) * f + 0x800080u) >> 8) & 0xFF00FFu;
  const uint32_t ag = ((((a >> 8) & 0xFF00FFu) * g + ((b >> 8) & 0xFF00FFu) * f + 0x800080u)) & 0xFF00FF00u;
  return rb | ag;
}

// An attribute's plane over the triangle: its value at (x, y) in pixels
// is at + dx * (x - x0) + dy * (y - y0).
struct Plane {
  double at = 0, dx = 0, dy = 0;
  double At(double x, double y, double x0, double y0) const { return at + dx * (x - x0) + dy * (y - y0); }
};

struct Vertex {
  int64_t x = 0, y = 0;  // 1/256 pixel
  double u = 0, v = 0;   // texels
  double c[4] = {};      // r, g, b, a, 0..255
};

// The fixed-point value of a texel coordinate or step (a texture is at
// most 8192 texels wide, so both stay far inside 32 bits).
inline int32_t TexFixed(double texels) {
  return static_cast<int32_t>(Nearest(std::clamp(texels, -16384.0, 16384.0) * kTexOne));
}

// Edges: a pixel centre (X, Y) is inside when a * (X - x) + b * (Y - y)
// plus the bias is at least zero for all three; the bias leaves a centre
// exactly on an edge to the triangle on the edge's left or top side.
struct Edge {
  int64_t a = 0, b = 0, x = 0, y = 0, bias = 0;
};

Edge MakeEdge(const Vertex& p, const Vertex& q) {
  Edge e;
  e.a = -(q.y - p.y);
  e.b = q.x - p.x;
  e.x = p.x;
  e.y = p.y;
  e.bias = (e.a > 0 || (e.a == 0 && e.b > 0)) ? 0 : -1;
  return e;
}

// One sample at (u, v) (fixed point, the half texel of linear sampling
// taken off), the texture clamped at its edges.
template <bool Linear>
inline uint32_t SampleClamped(const SoftTexture& tex, int32_t u, int32_t v) {
  const int max_u = tex.w - 1, max_v = tex.h - 1;
  if constexpr (Linear) {
    const int iu = u >> kTexBits, iv = v >> kTexBits;
    const auto fu = static_cast<uint32_t>((u >> (kTexBits - 8)) & 0xFF);
    const auto fv = static_cast<uint32_t>((v >> (kTexBits - 8)) & 0xFF);
    const int u0 = std::clamp(iu, 0, max_u), u1 = std::clamp(iu + 1, 0, max_u);
    const int v0r = std::clamp(iv, 0, max_v), v1r = std::clamp(iv + 1, 0, max_v);
    const uint32_t* r0 = tex.pixels + static_cast<std::ptrdiff_t>(v0r) * tex.pitch;
    const uint32_t* r1 = tex.pixels + static_cast<std::ptrdiff_t>(v1r) * tex.pitch;
    return Lerp(Lerp(r0[u0], r0[u1], fu), Lerp(r1[u0], r1[u1], fu), fv);
  } else {
    const int iu = std::clamp(u >> kTexBits, 0, max_u), iv = std::clamp(v >> kTexBits, 0, max_v);
    return tex.pixels[static_cast<std::ptrdiff_t>(iv) * tex.pitch + iu];
  }
}

// The n texels of a run, the same as SampleClamped gives one by one: the
// samples whose texels all lie inside the texture (where the clamps leave
// every index as it is) are read without them.
template <bool Linear>
inline void SampleRun(const SoftTexture& tex, int32_t u, int32_t v, int32_t du, int32_t dv, int n, uint32_t* out) {
  // The steps whose texels all lie inside: one stretch of the run, the
  // samples moving in a straight line, found from both its ends.
  const int extra = Linear ? 1 : 0;
  const int64_t past_u = static_cast<int64_t>(tex.w - extra) << kTexBits;
  const int64_t past_v = static_cast<int64_t>(tex.h - extra) << kTexBits;
  auto inside = [&](int i) {
    const int64_t su = u + int64_t{du} * i, sv = v + int64_t{dv} * i;
    return su >= 0 && su < past_u && sv >= 0 && sv < past_v;
  };
  int first = 0, past = n;
  while (first < n && !inside(first)) ++first;
  while (past > first && !inside(past - 1)) --past;
  if (first == past) first = past = n;
  for (int i = 0; i < first; ++i, u += du, v += dv) out[i] = SampleClamped<Linear>(tex, u, v);
  const int32_t u_past = u + du * (past - first), v_past = v + dv * (past - first);
  if constexpr (Linear) {
    if (dv == 0) {
      // One pair of rows and one vertical weight for the whole run.
      const uint32_t* r0 = tex.pixels + static_cast<std::ptrdiff_t>(v >> kTexBits) * tex.pitch;
      const auto fv = static_cast<uint32_t>((v >> (kTexBits - 8)) & 0xFF);
      if (fv == 0) {
        // Weight 0 leaves the upper row's value as it is.
        for (int i = first; i < past; ++i, u += du) {
          const int iu = u >> kTexBits;
          out[i] = Lerp(r0[iu], r0[iu + 1], static_cast<uint32_t>((u >> (kTexBits - 8)) & 0xFF));
        }
      } else {
        const uint32_t* r1 = r0 + tex.pitch;
        for (int i = first; i < past; ++i, u += du) {
          const int iu = u >> kTexBits;
          const auto fu = static_cast<uint32_t>((u >> (kTexBits - 8)) & 0xFF);
          out[i] = Lerp(Lerp(r0[iu], r0[iu + 1], fu), Lerp(r1[iu], r1[iu + 1], fu), fv);
        }
      }
    } else {
      for (int i = first; i < past; ++i, u += du, v += dv) {
        const int iu = u >> kTexBits;
        const uint32_t* r0 = tex.pixels + static_cast<std::ptrdiff_t>(v >> kTexBits) * tex.pitch;
        const uint32_t* r1 = r0 + tex.pitch;
        const auto fu = static_cast<uint32_t>((u >> (kTexBits - 8)) & 0xFF);
        const auto fv = static_cast<uint32_t>((v >> (kTexBits - 8)) & 0xFF);
        out[i] = Lerp(Lerp(r0[iu], r0[iu + 1], fu), Lerp(r1[iu], r1[iu + 1], fu), fv);
      }
    }
  } else {
    if (dv == 0) {
      const uint32_t* r = tex.pixels + static_cast<std::ptrdiff_t>(v >> kTexBits) * tex.pitch;
      for (int i = first; i < past; ++i, u += du) out[i] = r[u >> kTexBits];
    } else {
      for (int i = first; i < past; ++i, u += du, v += dv)
        out[i] = tex.pixels[static_cast<std::ptrdiff_t>(v >> kTexBits) * tex.pitch + (u >> kTexBits)];
    }
  }
  u = u_past;
  v = v_past;
  for (int i = past; i < n; ++i, u += du, v += dv) out[i] = SampleClamped<Linear>(tex, u, v);
}

#if PICTURE_AVX2
// x / 255 rounded, for every 16-bit lane holding at most 255 * 255.
AVX2_FUNCTION inline __m256i DivRound8x(__m256i v) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(v, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Four texels t (each channel in a 16-bit lane, B, G, R, A) over four
// pixels d, the same as Modulate and Blend; White: the colour is white and
// opaque, which leaves the texel as it is.
template <PictureBlend B, bool White>
AVX2_FUNCTION inline __m256i ShadeQuartet(__m256i t, __m256i d, __m256i modulate) {
  const __m256i s = White ? t : DivRound8x(_mm256_mullo_epi16(t, modulate));
  if constexpr (B == PictureBlend::Opaque) {
    return s;
  } else {
    // Each pixel's alpha in all four of its lanes.
    const __m256i spread_alpha = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6,
                                                  7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i sa = _mm256_shuffle_epi8(s, spread_alpha);
    // The blends' 0x88 picks the alpha lanes, each pixel's fourth.
    __m256i out;
    if constexpr (B == PictureBlend::Alpha) {
      const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(255), sa);
      // The alpha lane: the source's alpha itself, not weighed by it.
      const __m256i weight = _mm256_blend_epi16(sa, _mm256_set1_epi16(255), 0x88);
      return _mm256_add_epi16(DivRound8x(_mm256_mullo_epi16(s, weight)), DivRound8x(_mm256_mullo_epi16(d, keep)));
    } else if constexpr (B == PictureBlend::Multiply) {
      out = DivRound8x(_mm256_mullo_epi16(s, d));
    } else if constexpr (B == PictureBlend::AlphaAdd) {
      out = _mm256_add_epi16(DivRound8x(_mm256_mullo_epi16(s, sa)), d);
    } else {
      out = _mm256_add_epi16(s, d);
    }
    // The target keeps its alpha.
    return _mm256_blend_epi16(out, d, 0x88);
  }
}

// Lerp on 16-bit channels: x * 256 + (y - x) * f + 128 lies in 0..65408,
// so the wrapped 16-bit sum is exact.
AVX2_FUNCTION inline __m256i Lerp16(__m256i x, __m256i y, __m256i f) {
  const __m256i t = _mm256_add_epi16(_mm256_slli_epi16(x, 8), _mm256_mullo_epi16(_mm256_sub_epi16(y, x), f));
  return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_set1_epi16(128)), 8);
}

AVX2_FUNCTION inline __m256i Clamp32(__m256i v, __m256i most) {
  return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), most);
}

// Whether TexelIndex is exact for the texture: its columns, rows and pitch
// fit the signed 16-bit halves of a lane. The game's textures are at most
// 8192 texels a side; a larger one takes the SSE2 path.
inline bool IndexesInHalves(const SoftTexture& tex) { return tex.w <= 32768 && tex.h <= 32768 && tex.pitch < 32768; }

// The texel at column iu and row iv, both clamped to the texture, as
// iu + iv * pitch in one multiply-add of 16-bit halves; `pitch` holds 1 in
// the low half of each lane and the pitch in the high.
AVX2_FUNCTION inline __m256i TexelIndex(__m256i iu, __m256i iv, __m256i pitch) {
  return _mm256_madd_epi16(_mm256_or_si256(iu, _mm256_slli_epi32(iv, 16)), pitch);
}

// What every span of a one-colour triangle is drawn with, set up once.
struct SpanSetup {
  const int* texels;
  __m256i most_u, most_v, pitch;  // the texture's last column and row, its pitch
  __m256i modulate;               // B, G, R, A in the 16-bit lanes of each pixel
  __m256i lane_u, lane_v;         // du * i and dv * i in lane i
  __m256i step_u, step_v;         // eight steps
};

AVX2_FUNCTION inline __attribute__((always_inline)) SpanSetup SetUpSpans(const SoftTexture& tex, int32_t du, int32_t dv,
                                                                         uint32_t colour) {
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  SpanSetup k;
  k.texels = reinterpret_cast<const int*>(tex.pixels);
  k.most_u = _mm256_set1_epi32(tex.w - 1);
  k.most_v = _mm256_set1_epi32(tex.h - 1);
  k.pitch = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(tex.pitch) << 16 | 1u));
  k.modulate = _mm256_cvtepu8_epi16(_mm_set1_epi32(static_cast<int>(colour)));
  // Wrapping in 32 bits as the one-by-one steps do.
  k.lane_u = _mm256_mullo_epi32(_mm256_set1_epi32(du), lanes);
  k.lane_v = _mm256_mullo_epi32(_mm256_set1_epi32(dv), lanes);
  k.step_u = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(du) * 8u));
  k.step_v = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(dv) * 8u));
  return k;
}

// A flat-coloured span: n pixels sampled from (u, v) on in steps of
// (du, dv), modulated by one colour and blended, eight at a time, the same
// bytes as SampleClamped, Modulate and Blend give one by one. The texel
// indices are clamped to the texture in every lane, so every read lies
// inside it; the pixels past the span are neither read nor written.
template <PictureBlend B, bool Linear, bool White>
AVX2_FUNCTION inline __attribute__((always_inline)) void SpanAvx2(uint32_t* dst, const SpanSetup& k, int32_t u,
                                                                  int32_t v, int n) {
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i most_u = k.most_u, most_v = k.most_v, pitch = k.pitch, modulate = k.modulate;
  const int* texels = k.texels;
  __m256i uu = _mm256_add_epi32(_mm256_set1_epi32(u), k.lane_u);
  __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(v), k.lane_v);
  for (int i = 0; i < n; i += 8, uu = _mm256_add_epi32(uu, k.step_u), vv = _mm256_add_epi32(vv, k.step_v)) {
    __m256i lo, hi;
    if constexpr (Linear) {
      const __m256i iu = _mm256_srai_epi32(uu, kTexBits), iv = _mm256_srai_epi32(vv, kTexBits);
      const __m256i one = _mm256_set1_epi32(1);
      const __m256i u0 = Clamp32(iu, most_u), u1 = Clamp32(_mm256_add_epi32(iu, one), most_u);
      const __m256i v0 = Clamp32(iv, most_v), v1 = Clamp32(_mm256_add_epi32(iv, one), most_v);
      const __m256i a = _mm256_i32gather_epi32(texels, TexelIndex(u0, v0, pitch), 4);
      const __m256i b = _mm256_i32gather_epi32(texels, TexelIndex(u1, v0, pitch), 4);
      const __m256i c = _mm256_i32gather_epi32(texels, TexelIndex(u0, v1, pitch), 4);
      const __m256i d = _mm256_i32gather_epi32(texels, TexelIndex(u1, v1, pitch), 4);
      if constexpr (B == PictureBlend::Alpha || B == PictureBlend::AlphaAdd) {
        // No weight makes an alpha out of four zeros.
        const __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
        if (_mm256_testz_si256(any, alpha)) continue;
      }
      const __m256i mask8 = _mm256_set1_epi32(0xFF);
      __m256i fu = _mm256_and_si256(_mm256_srli_epi32(uu, kTexBits - 8), mask8);
      __m256i fv = _mm256_and_si256(_mm256_srli_epi32(vv, kTexBits - 8), mask8);
      fu = _mm256_or_si256(fu, _mm256_slli_epi32(fu, 16));
      fv = _mm256_or_si256(fv, _mm256_slli_epi32(fv, 16));
      // Pixels 0, 1, 4, 5 in lo and 2, 3, 6, 7 in hi, as the bytes unpack.
      const __m256i fu_lo = _mm256_unpacklo_epi32(fu, fu), fu_hi = _mm256_unpackhi_epi32(fu, fu);
      const __m256i fv_lo = _mm256_unpacklo_epi32(fv, fv), fv_hi = _mm256_unpackhi_epi32(fv, fv);
      lo = Lerp16(Lerp16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), fu_lo),
                  Lerp16(_mm256_unpacklo_epi8(c, zero), _mm256_unpacklo_epi8(d, zero), fu_lo), fv_lo);
      hi = Lerp16(Lerp16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), fu_hi),
                  Lerp16(_mm256_unpackhi_epi8(c, zero), _mm256_unpackhi_epi8(d, zero), fu_hi), fv_hi);
    } else {
      const __m256i t = _mm256_i32gather_epi32(texels,
                                               TexelIndex(Clamp32(_mm256_srai_epi32(uu, kTexBits), most_u),
                                                          Clamp32(_mm256_srai_epi32(vv, kTexBits), most_v), pitch),
                                               4);
      if constexpr (B == PictureBlend::Opaque && White) {
        if (n - i >= 8) {
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), t);
        } else {
          const __m256i keep = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lanes);
          _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), keep, t);
        }
        continue;
      }
      lo = _mm256_unpacklo_epi8(t, zero);
      hi = _mm256_unpackhi_epi8(t, zero);
    }
    // Masked whether the run is whole or the span's last: spans are short,
    // and a branch on which it is goes wrong as often as right.
    const __m256i keep = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lanes);
    __m256i d8 = zero;
    if constexpr (B != PictureBlend::Opaque) d8 = _mm256_maskload_epi32(reinterpret_cast<const int*>(dst + i), keep);
    const __m256i out = _mm256_packus_epi16(ShadeQuartet<B, White>(lo, _mm256_unpacklo_epi8(d8, zero), modulate),
                                            ShadeQuartet<B, White>(hi, _mm256_unpackhi_epi8(d8, zero), modulate));
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), keep, out);
  }
}
#endif

struct Shading {
  PictureBlend blend;
  bool linear;
  bool flat;  // one colour at every corner
  PictureKernels kernels;
};

// A pixel centre's row (centre cy, in 1/256 pixel) within the edges: the
// columns first..last, narrowed from what they hold. Each edge's turn is
// guessed in floating point and settled in integers.
void SolveRow(const Edge (&edge)[3], const double (&inverse)[3], int64_t cy, int64_t& first, int64_t& last) {
  for (int k = 0; k < 3; ++k) {
    // The edge's value at the centre of column 0, and its step a column.
    const Edge& e = edge[k];
    const int64_t at0 = e.a * (kSub / 2 - e.x) + e.b * (cy - e.y) + e.bias;
    const int64_t step = e.a * kSub;
    if (step == 0) {
      if (at0 < 0) last = first - 1;
      continue;
    }
    // Any guess near the turn will do: the loops below settle it.
    int64_t c = static_cast<int64_t>(-static_cast<double>(at0) * inverse[k]);
    if (step > 0) {
      // The first column inside.
      while (at0 + step * c < 0) ++c;
      while (at0 + step * (c - 1) >= 0) --c;
      first = std::max(first, c);
    } else {
      // The last column inside.
      while (at0 + step * c < 0) --c;
      while (at0 + step * (c + 1) >= 0) ++c;
      last = std::min(last, c);
    }
  }
}

// The same columns stepped row by row without dividing: an edge's value
// at the centre of column 0 is `at`, and its turn floor(at / |step|) is
// kept with the remainder; a row down adds a whole part and a remainder.
class RowWalk {
 public:
  RowWalk(const Edge (&edge)[3], int64_t cy) {
    for (int k = 0; k < 3; ++k) {
      const Edge& e = edge[k];
      Turn& t = turn_[k];
      t.at = e.a * (kSub / 2 - e.x) + e.b * (cy - e.y) + e.bias;
      t.at_step = e.b * kSub;
      t.rising = e.a > 0;
      t.d = e.a * kSub;
      if (t.d < 0) t.d = -t.d;
      if (t.d == 0) continue;
      t.q = FloorDiv(t.at, t.d);
      t.r = t.at - t.q * t.d;
      t.q_step = FloorDiv(t.at_step, t.d);
      t.r_step = t.at_step - t.q_step * t.d;
    }
  }

  // This row's columns, narrowing first..last; then moves a row down.
  void Next(int64_t& first, int64_t& last) {
    for (Turn& t : turn_) {
      if (t.d == 0) {
        if (t.at < 0) last = first - 1;
        t.at += t.at_step;
        continue;
      }
      // step > 0: the first c with at + step * c >= 0 is -floor(at / step);
      // step < 0: the last is floor(at / -step).
      if (t.rising) first = std::max(first, -t.q);
      else last = std::min(last, t.q);
      // Without a branch: whether the remainder carries follows the
      // edge's slope, which no predictor learns.
      t.r += t.r_step;
      const int64_t carry = t.r >= t.d ? 1 : 0;
      t.q += t.q_step + carry;
      t.r -= t.d & -carry;
    }
  }

 private:
  struct Turn {
    int64_t at = 0, at_step = 0, d = 0, q = 0, r = 0, q_step = 0, r_step = 0;
    bool rising = false;
  };
  Turn turn_[3];
};

// The rows of a one-colour triangle and what their spans are drawn with.
struct FlatRows {
  int row0 = 0, row1 = 0;
  int64_t col0 = 0, col1 = 0;
  int64_t cut0 = 0, cut1 = 0;  // the columns written, within col0..col1
  Plane pu, pv;
  double x0 = 0, y0 = 0;
  int32_t half = 0, du = 0, dv = 0;
  uint32_t colour = 0;  // 0xAARRGGBB

  // The texel coordinates at the centre of pixel (x, row).
  void Start(int64_t x, int row, int32_t& u, int32_t& v) const {
    const double px = static_cast<double>(x) + 0.5, py = static_cast<double>(row) + 0.5;
    u = TexFixed(pu.At(px, py, x0, y0)) - half;
    v = TexFixed(pv.At(px, py, x0, y0)) - half;
  }

  // Narrows a span that starts at `first` with (u, v) to the columns
  // written; the coordinates move on by whole steps, so each pixel gets
  // what the span walked from its first pixel gives it. False when none
  // is left.
  bool Cut(int64_t& first, int64_t& last, int32_t& u, int32_t& v) const {
    last = std::min(last, cut1);
    if (first < cut0) {
      const int64_t n = cut0 - first;
      u = static_cast<int32_t>(u + int64_t{du} * n);
      v = static_cast<int32_t>(v + int64_t{dv} * n);
      first = cut0;
    }
    return first <= last;
  }
};

// A target and the columns a band of it writes: a triangle's spans start
// where its clip rectangle lets them, and only the columns cut_x0 up to
// cut_x1 (exclusive) of them are written, the same bytes those columns get
// when the whole span is drawn.
struct CutTarget : SoftTarget {
  int cut_x0 = 0, cut_x1 = 0;
};

#if PICTURE_AVX2
// A one-colour triangle's rows, the spans' constants set up once.
template <PictureBlend B, bool Linear, bool White>
AVX2_FUNCTION void FlatRowsAvx2(const CutTarget& target, const SoftTexture& tex, const FlatRows& triangle,
                                RowWalk walk) {
  // Copies the stores to the pixels cannot be taken to change.
  const FlatRows rows = triangle;
  uint32_t* const pixels = target.pixels;
  const std::ptrdiff_t pitch = target.pitch;
  const SpanSetup k = SetUpSpans(tex, rows.du, rows.dv, rows.colour);
  for (int row = rows.row0; row <= rows.row1; ++row) {
    int64_t first = rows.col0, last = rows.col1;
    walk.Next(first, last);
    if (first > last) continue;
    int32_t u = 0, v = 0;
    rows.Start(first, row, u, v);
    if (!rows.Cut(first, last, u, v)) continue;
    SpanAvx2<B, Linear, White>(pixels + row * pitch + first, k, u, v, static_cast<int>(last + 1 - first));
  }
}
#endif

template <PictureBlend B, bool Linear, bool Flat>
void Triangle(const CutTarget& target, const SoftTexture& tex, PictureKernels kernels, const Vertex v0, Vertex v1,
              Vertex v2) {
  int64_t area = (v1.x - v0.x) * (v2.y - v0.y) - (v1.y - v0.y) * (v2.x - v0.x);
  if (area == 0) return;
  if (area < 0) {
    std::swap(v1, v2);
    area = -area;
  }
  const Edge edge[3] = {MakeEdge(v0, v1), MakeEdge(v1, v2), MakeEdge(v2, v0)};
  double inverse[3];
  for (int k = 0; k < 3; ++k) inverse[k] = edge[k].a != 0 ? 1.0 / static_cast<double>(edge[k].a * kSub) : 0;
  // Rows whose centre may lie within the triangle.
  const int64_t min_y = std::min({v0.y, v1.y, v2.y}), max_y = std::max({v0.y, v1.y, v2.y});
  const int64_t min_x = std::min({v0.x, v1.x, v2.x}), max_x = std::max({v0.x, v1.x, v2.x});
  const int row0 = static_cast<int>(std::max<int64_t>(target.clip_y0, FloorDiv(min_y - kSub / 2, kSub)));
  const int row1 = static_cast<int>(std::min<int64_t>(target.clip_y1 - 1, FloorDiv(max_y - kSub / 2, kSub) + 1));
  const int col0 = static_cast<int>(std::max<int64_t>(target.clip_x0, FloorDiv(min_x - kSub / 2, kSub)));
  const int col1 = static_cast<int>(std::min<int64_t>(target.clip_x1 - 1, FloorDiv(max_x - kSub / 2, kSub) + 1));
  if (row0 > row1 || col0 > col1 || col1 < target.cut_x0 || col0 >= target.cut_x1) return;

  // Planes of the texel coordinates and the colour, in pixels.
  const double x0 = static_cast<double>(v0.x) / kSub, y0 = static_cast<double>(v0.y) / kSub;
  const double ex1 = static_cast<double>(v1.x - v0.x) / kSub, ey1 = static_cast<double>(v1.y - v0.y) / kSub;
  const double ex2 = static_cast<double>(v2.x - v0.x) / kSub, ey2 = static_cast<double>(v2.y - v0.y) / kSub;
  const double det = ex1 * ey2 - ex2 * ey1;
  auto plane = [&](double f0, double f1, double f2) {
    Plane p;
    p.at = f0;
    p.dx = ((f1 - f0) * ey2 - (f2 - f0) * ey1) / det;
    p.dy = ((f2 - f0) * ex1 - (f1 - f0) * ex2) / det;
    return p;
  };
  const Plane pu = plane(v0.u, v1.u, v2.u), pv = plane(v0.v, v1.v, v2.v);
  const int32_t du = TexFixed(pu.dx), dv = TexFixed(pv.dx);
  Plane pc[4];
  int32_t dc[4] = {};
  if constexpr (!Flat) {
    for (int k = 0; k < 4; ++k) {
      pc[k] = plane(v0.c[k], v1.c[k], v2.c[k]);
      dc[k] = static_cast<int32_t>(Nearest(pc[k].dx * 65536.0));
    }
  }
  const auto mr = static_cast<uint32_t>(v0.c[0]), mg = static_cast<uint32_t>(v0.c[1]);
  const auto mb = static_cast<uint32_t>(v0.c[2]), ma = static_cast<uint32_t>(v0.c[3]);
  FlatRows rows;
  rows.row0 = row0;
  rows.row1 = row1;
  rows.col0 = col0;
  rows.col1 = col1;
  rows.cut0 = std::max(col0, target.cut_x0);
  rows.cut1 = std::min(col1, target.cut_x1 - 1);
  rows.pu = pu;
  rows.pv = pv;
  rows.x0 = x0;
  rows.y0 = y0;
  // Linear sampling reads the texel left of and above the sample point.
  // A nearest sample that falls exactly on the edge between two texels
  // takes the first of them, as the GL rasteriser's float interpolation
  // does for the map's scaled cells.
  rows.half = Linear ? (1 << (kTexBits - 1)) : 1;
  rows.du = du;
  rows.dv = dv;
  rows.colour = ma << 24 | mr << 16 | mg << 8 | mb;
  const bool plain = kernels == PictureKernels::Plain;
  RowWalk walk(edge, static_cast<int64_t>(row0) * kSub + kSub / 2);
#if PICTURE_AVX2
  if constexpr (Flat) {
    if (kernels == PictureKernels::Avx2 && IndexesInHalves(tex)) {
      if (rows.colour == 0xFFFFFFFFu) FlatRowsAvx2<B, Linear, true>(target, tex, rows, walk);
      else FlatRowsAvx2<B, Linear, false>(target, tex, rows, walk);
      return;
    }
  }
#endif

  constexpr int kRun = 64;
  [[maybe_unused]] uint32_t texels[kRun];
  for (int row = row0; row <= row1; ++row) {
    int64_t first = col0, last = col1;
    if (plain) SolveRow(edge, inverse, static_cast<int64_t>(row) * kSub + kSub / 2, first, last);
    else walk.Next(first, last);
    if (first > last) continue;
    uint32_t* dst = target.pixels + static_cast<std::ptrdiff_t>(row) * target.pitch;
    int32_t u = 0, v = 0;
    rows.Start(first, row, u, v);
    const int64_t span_first = first;
    if (!rows.Cut(first, last, u, v)) continue;
    if constexpr (Flat) {
      for (int64_t x = first; x <= last;) {
        const int n = static_cast<int>(std::min<int64_t>(kRun, last + 1 - x));
        if (plain) {
          for (int i = 0; i < n; ++i, u += du, v += dv) texels[i] = SampleClamped<Linear>(tex, u, v);
          ShadeSpan<B, false>(dst + x, texels, n, mr, mg, mb, ma);
        } else {
          SampleRun<Linear>(tex, u, v, du, dv, n, texels);
          ShadeSpan<B, true>(dst + x, texels, n, mr, mg, mb, ma);
          u = static_cast<int32_t>(u + int64_t{du} * n);
          v = static_cast<int32_t>(v + int64_t{dv} * n);
        }
        x += n;
      }
    } else {
      const double px = static_cast<double>(span_first) + 0.5, py = static_cast<double>(row) + 0.5;
      int32_t col[4] = {};
      for (int k = 0; k < 4; ++k)
        col[k] =
            static_cast<int32_t>(Nearest(pc[k].At(px, py, x0, y0) * 65536.0) + int64_t{dc[k]} * (first - span_first));
      for (int64_t x = first; x <= last; ++x) {
        const uint32_t t = SampleClamped<Linear>(tex, u, v);
        uint32_t m[4];
        for (int k = 0; k < 4; ++k) m[k] = static_cast<uint32_t>(std::clamp((col[k] + 32768) >> 16, 0, 255));
        const uint32_t s = Modulate(t, m[0], m[1], m[2], m[3]);
        uint32_t& d = dst[x];
        if (!LeavesPixel<B>(s)) d = Blend<B>(s, d);
        for (int k = 0; k < 4; ++k) col[k] += dc[k];
        u += du;
        v += dv;
      }
    }
  }
}

template <PictureBlend B>
void TriangleOf(const CutTarget& target, const SoftTexture& tex, const Shading& how, const Vertex& a, const Vertex& b,
                const Vertex& c) {
  if (how.linear) {
    if (how.flat) Triangle<B, true, true>(target, tex, how.kernels, a, b, c);
    else Triangle<B, true, false>(target, tex, how.kernels, a, b, c);
  } else {
    if (how.flat) Triangle<B, false, true>(target, tex, how.kernels, a, b, c);
    else Triangle<B, false, false>(target, tex, how.kernels, a, b, c);
  }
}

void DrawTriangle(const CutTarget& target, const SoftTexture& tex, const Shading& how, const Vertex& a, const Vertex& b,
                  const Vertex& c) {
  switch (how.blend) {
    case PictureBlend::Opaque:
      return TriangleOf<PictureBlend::Opaque>(target, tex, how, a, b, c);
    case PictureBlend::AddColour:
      return TriangleOf<PictureBlend::AddColour>(target, tex, how, a, b, c);
    case PictureBlend::Alpha:
      return TriangleOf<PictureBlend::Alpha>(target, tex, how, a, b, c);
    case PictureBlend::AlphaAdd:
      return TriangleOf<PictureBlend::AlphaAdd>(target, tex, how, a, b, c);
    case PictureBlend::Multiply:
      return TriangleOf<PictureBlend::Multiply>(target, tex, how, a, b, c);
    case PictureBlend::Layer:
      return;  // laid whole by DrawPictureQuad
  }
}

// Whether bilinear sampling of the triangle reads every texel at its
// centre (whole-texel steps, the first pixel's centre on a texel's
// centre), where it gives what nearest sampling gives.
bool OnTexelCentres(const Vertex& v0, const Vertex& v1, const Vertex& v2) {
  const double ex1 = static_cast<double>(v1.x - v0.x) / kSub, ey1 = static_cast<double>(v1.y - v0.y) / kSub;
  const double ex2 = static_cast<double>(v2.x - v0.x) / kSub, ey2 = static_cast<double>(v2.y - v0.y) / kSub;
  const double det = ex1 * ey2 - ex2 * ey1;
  if (det == 0) return true;
  const double steps[4] = {
      ((v1.u - v0.u) * ey2 - (v2.u - v0.u) * ey1) / det, ((v2.u - v0.u) * ex1 - (v1.u - v0.u) * ex2) / det,
      ((v1.v - v0.v) * ey2 - (v2.v - v0.v) * ey1) / det, ((v2.v - v0.v) * ex1 - (v1.v - v0.v) * ex2) / det};
  for (double s : steps)
    if (s != std::floor(s)) return false;
  // At the centre of the pixel whose corner is nearest the first corner.
  const double cx = std::floor(static_cast<double>(v0.x) / kSub) + 0.5 - static_cast<double>(v0.x) / kSub;
  const double cy = std::floor(static_cast<double>(v0.y) / kSub) + 0.5 - static_cast<double>(v0.y) / kSub;
  const double u = v0.u + steps[0] * cx + steps[1] * cy, v = v0.v + steps[2] * cx + steps[3] * cy;
  return u - std::floor(u) == 0.5 && v - std::floor(v) == 0.5;
}

}  // namespace

#if PICTURE_AVX2
namespace {
// LayPremultiplied's whole steps of eight; returns the pixels done.
AVX2_FUNCTION int LayAvx2(uint32_t* to, const uint32_t* from, int n) {
  const __m256i zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i l8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
    if (_mm256_testz_si256(l8, l8)) continue;
    const __m256i d8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to + i));
    __m256i half[2];
    for (int h = 0; h < 2; ++h) {
      const __m256i l = h == 0 ? _mm256_unpacklo_epi8(l8, zero) : _mm256_unpackhi_epi8(l8, zero);
      const __m256i d = h == 0 ? _mm256_unpacklo_epi8(d8, zero) : _mm256_unpackhi_epi8(d8, zero);
      const __m256i la = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(l, 0xFF), 0xFF);
      const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(255), la);
      half[h] = _mm256_add_epi16(l, DivRound8x(_mm256_mullo_epi16(d, keep)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), _mm256_packus_epi16(half[0], half[1]));
  }
  return i;
}
}  // namespace
#endif

void LayPremultiplied(uint32_t* to, const uint32_t* from, int n) {
  int i = 0;
  [[maybe_unused]] const PictureKernels kernels = PictureKernelsInUse();
#if PICTURE_AVX2
  if (kernels == PictureKernels::Avx2) i = LayAvx2(to, from, n);
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; kernels != PictureKernels::Plain && i + 4 <= n; i += 4) {
    const __m128i l8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(l8, zero)) == 0xFFFF) continue;
    const __m128i d8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
    __m128i half[2];
    for (int h = 0; h < 2; ++h) {
      const __m128i l = h == 0 ? _mm_unpacklo_epi8(l8, zero) : _mm_unpackhi_epi8(l8, zero);
      const __m128i d = h == 0 ? _mm_unpacklo_epi8(d8, zero) : _mm_unpackhi_epi8(d8, zero);
      const __m128i la = _mm_shufflehi_epi16(_mm_shufflelo_epi16(l, 0xFF), 0xFF);
      const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), la);
      half[h] = _mm_add_epi16(l, DivRound8(_mm_mullo_epi16(d, keep)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(half[0], half[1]));
  }
#endif
  for (; i < n; ++i) {
    const uint32_t l = from[i];
    if (l == 0) continue;
    const uint32_t keep = 255 - (l >> 24), d = to[i];
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
      out |= std::min(255u, ((l >> shift) & 0xFF) + MulRound((d >> shift) & 0xFF, keep)) << shift;
    to[i] = out;
  }
}

namespace {
// The set in use, -1 until the first quad picks the widest.
std::atomic<int> g_kernels{-1};
}  // namespace

bool PictureKernelsAvailable(PictureKernels kernels) {
  switch (kernels) {
    case PictureKernels::Plain:
      return true;
    case PictureKernels::Sse2:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case PictureKernels::Avx2:
#if PICTURE_AVX2
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
  }
  return false;
}

PictureKernels PictureKernelsInUse() {
  int k = g_kernels.load(std::memory_order_relaxed);
  if (k < 0) {
    PictureKernels best = PictureKernels::Plain;
    for (PictureKernels c : {PictureKernels::Sse2, PictureKernels::Avx2})
      if (PictureKernelsAvailable(c)) best = c;
    k = static_cast<int>(best);
    g_kernels.store(k, std::memory_order_relaxed);
  }
  return static_cast<PictureKernels>(k);
}

bool UsePictureKernels(PictureKernels kernels) {
  if (!PictureKernelsAvailable(kernels)) return false;
  g_kernels.store(static_cast<int>(kernels), std::memory_order_relaxed);
  return true;
}

PictureQuad LayerQuad(const SoftTexture& layer, int x, int y, const PictureClip& clip) {
  PictureQuad q;
  q.texture = layer;
  q.blend = PictureBlend::Layer;
  const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
  const auto fx1 = static_cast<float>(x + layer.w), fy1 = static_cast<float>(y + layer.h);
  q.corner[0].x = q.corner[3].x = fx;
  q.corner[1].x = q.corner[2].x = fx1;
  q.corner[0].y = q.corner[1].y = fy;
  q.corner[2].y = q.corner[3].y = fy1;
  q.clip = clip;
  return q;
}

namespace {

// The layer's rows and columns within the target's clip rectangle and
// the columns written.
void DrawLayerQuad(const CutTarget& target, const PictureQuad& q) {
  const SoftTexture& layer = q.texture;
  const float fx = q.corner[0].x, fy = q.corner[0].y;
  if (!(std::fabs(fx) < kFarthest && std::fabs(fy) < kFarthest)) return;
  const int x = static_cast<int>(fx), y = static_cast<int>(fy);
  const int x0 = std::max({target.clip_x0, target.cut_x0, x});
  const int x1 = std::min({target.clip_x1, target.cut_x1, x + layer.w});
  const int y0 = std::max(target.clip_y0, y), y1 = std::min(target.clip_y1, y + layer.h);
  if (x1 <= x0) return;
  for (int row = y0; row < y1; ++row)
    LayPremultiplied(target.pixels + static_cast<ptrdiff_t>(row) * target.pitch + x0,
                     layer.pixels + static_cast<ptrdiff_t>(row - y) * layer.pitch + (x0 - x), x1 - x0);
}

}  // namespace

void DrawPictureQuadCut(const SoftTarget& whole, const PictureQuad& q, int cut_x0, int cut_x1) {
  const SoftTexture& tex = q.texture;
  if (whole.pixels == nullptr || tex.pixels == nullptr || tex.w < 1 || tex.h < 1 || tex.pitch < tex.w) return;
  CutTarget target;
  static_cast<SoftTarget&>(target) = whole;
  target.cut_x0 = cut_x0;
  target.cut_x1 = cut_x1;
  target.clip_x0 = std::max(target.clip_x0, q.clip.x0);
  target.clip_y0 = std::max(target.clip_y0, q.clip.y0);
  target.clip_x1 = std::min(target.clip_x1, q.clip.x1);
  target.clip_y1 = std::min(target.clip_y1, q.clip.y1);
  if (target.clip_x1 <= target.clip_x0 || target.clip_y1 <= target.clip_y0) return;
  if (q.blend == PictureBlend::Layer) return DrawLayerQuad(target, q);
  // A quad wholly above or below the clip rectangle (the other bands'
  // share of a frame) is done with before the rest of the setup; the rows
  // are those the triangles would take.
  Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    const float y = q.corner[i].y;
    if (!(std::fabs(y) < kFarthest)) return;
    v[i].y = Nearest(static_cast<double>(y) * kSub);
  }
  const int64_t min_y = std::min({v[0].y, v[1].y, v[2].y, v[3].y}), max_y = std::max({v[0].y, v[1].y, v[2].y, v[3].y});
  if (FloorDiv(max_y - kSub / 2, kSub) + 1 < target.clip_y0 || FloorDiv(min_y - kSub / 2, kSub) > target.clip_y1 - 1)
    return;
  bool flat = true;
  for (int i = 0; i < 4; ++i) {
    const SoftCorner& c = q.corner[i];
    if (!(std::fabs(c.x) < kFarthest)) return;
    if (!(c.u >= 0.0f && c.u <= 1.0f && c.v >= 0.0f && c.v <= 1.0f)) return;
    v[i].x = Nearest(static_cast<double>(c.x) * kSub);
    v[i].u = static_cast<double>(c.u) * tex.w;
    v[i].v = static_cast<double>(c.v) * tex.h;
    v[i].c[0] = c.r;
    v[i].c[1] = c.g;
    v[i].c[2] = c.b;
    v[i].c[3] = c.a;
    const SoftCorner& k = q.corner[0];
    flat = flat && c.r == k.r && c.g == k.g && c.b == k.b && c.a == k.a;
  }
  Shading how{q.blend, q.linear, flat, PictureKernelsInUse()};
  if (how.linear && OnTexelCentres(v[0], v[1], v[2]) && OnTexelCentres(v[0], v[2], v[3])) how.linear = false;
  DrawTriangle(target, tex, how, v[0], v[1], v[2]);
  DrawTriangle(target, tex, how, v[0], v[2], v[3]);
}

void DrawPictureQuad(const SoftTarget& target, const PictureQuad& q) {
  DrawPictureQuadCut(target, q, target.clip_x0, target.clip_x1);
}

void FillClip(const SoftTarget& target, uint32_t pixel) {
  if (target.clip_x0 >= target.clip_x1) return;
  for (int y = target.clip_y0; y < target.clip_y1; ++y)
    std::fill_n(target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch + target.clip_x0,
                target.clip_x1 - target.clip_x0, pixel);
}

}  // namespace vrl
