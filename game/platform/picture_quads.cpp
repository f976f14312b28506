// The own rasteriser's quads: each cut into two triangles whose edges are
// set up once and solved row by row, the spans drawn with the inline
// kernels of picture_pixels.h and picture_spans.h; layer quads laid with
// LayPremultiplied; the instruction set the pixel work runs on. The layer
// kernel and that choice stay in this file: how far the compiler inlines
// the row steps into the triangles depends on the whole file's size, and
// with less in it some of them become calls.
#include "game/platform/picture_quads.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "game/platform/picture_pixels.h"
#include "game/platform/picture_spans.h"

namespace vrl {

namespace {

// Corner positions in 1/256 of a pixel; a pixel's centre is at 128.
constexpr int kSubBits = 8;
constexpr int64_t kSub = int64_t{1} << kSubBits;
// Corners farther out than this are not drawn.
constexpr float kFarthest = 1.0e6f;

int64_t FloorDiv(int64_t n, int64_t d) {
  const int64_t q = n / d;
  return (n % d != 0 && ((n < 0) != (d < 0))) ? q - 1 : q;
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
