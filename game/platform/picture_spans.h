// The own rasteriser's spans: texel sampling (nearest or bilinear, the
// texture clamped at its edges) of one pixel or a run of them, and the AVX2
// kernel that samples, modulates and blends a one-colour span eight pixels
// at a time. Inline and of internal linkage, as picture_pixels.h, so that
// the triangle walk in picture_quads.cpp inlines them into its rows.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "game/platform/picture_pixels.h"
#include "game/platform/soft_quads.h"

namespace vrl {

namespace {

// Texel coordinates carry 16 bits of fraction.
constexpr int kTexBits = 16;
constexpr double kTexOne = 65536.0;

// n rounded to the nearest integer (halves away from zero), for |n| well
// inside 2^62.
inline int64_t Nearest(double n) { return static_cast<int64_t>(n >= 0 ? n + 0.5 : n - 0.5); }

// Bilinear filtering of packed texels: (a * (256 - f) + b * f) / 256
// rounded, two channels at a time.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t f) {
  const uint32_t g = 256 - f;
  const uint32_t rb = (((a & 0xFF00FFu) * g + (b & 0xFF00FFu) * f + 0x800080u) >> 8) & 0xFF00FFu;
  const uint32_t ag = ((((a >> 8) & 0xFF00FFu) * g + ((b >> 8) & 0xFF00FFu) * f + 0x800080u)) & 0xFF00FF00u;
  return rb | ag;
}

// The fixed-point value of a texel coordinate or step (a texture is at
// most 8192 texels wide, so both stay far inside 32 bits).
inline int32_t TexFixed(double texels) {
  return static_cast<int32_t>(Nearest(std::clamp(texels, -16384.0, 16384.0) * kTexOne));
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

}  // namespace

}  // namespace vrl
