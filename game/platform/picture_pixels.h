// The own rasteriser's pixel arithmetic, for picture_quads.cpp and the
// span kernels of picture_spans.h: a texel modulated by a colour and
// blended over a pixel, each product rounded to the nearest level, one
// pixel at a time, two or four with SSE2 and four with AVX2, all giving the
// same bytes. Everything here is inline and of internal linkage (an
// anonymous namespace) on purpose: the file that includes it gets its own
// copies, inlined into its span loops, with no call between a span and its
// pixels. The AVX2 functions are marked for that instruction set alone and
// run only where the processor has it (PictureKernelsInUse).
#pragma once
#include <algorithm>
#include <cstdint>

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

#include "game/platform/picture_quads.h"

namespace vrl {

namespace {

// a * b / 255 rounded to the nearest integer, for a, b at most 255.
inline uint32_t MulRound(uint32_t a, uint32_t b) {
  const uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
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
#endif

}  // namespace

}  // namespace vrl
