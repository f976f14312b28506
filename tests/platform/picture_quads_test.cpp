// The window's own picture rasteriser: where pixels land (centres covered
// at sub-pixel corner positions), which texels they read (nearest and
// bilinear, at any scale and turn), the rounding of the blends, the quads
// it leaves out, and a busy frame drawn in bands over worker threads
// coming out byte for byte as drawn on one thread.
#include "game/platform/picture_quads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

namespace {

using namespace vrl;

constexpr uint32_t kBackground = 0xFF646464u;  // grey 100, opaque

struct Canvas {
  int w, h;
  std::vector<uint32_t> px;
  Canvas(int width, int height, uint32_t fill = kBackground)
      : w(width), h(height), px(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}
  SoftTarget Target() {
    SoftTarget t;
    t.pixels = px.data();
    t.pitch = w;
    t.width = t.clip_x1 = w;
    t.height = t.clip_y1 = h;
    return t;
  }
  uint32_t At(int x, int y) const {
    return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
  }
};

struct Texels {
  int w, h;
  std::vector<uint32_t> px;
  int pitch = 0;  // texels a row: w unless set
  SoftTexture View() const { return SoftTexture{px.data(), pitch != 0 ? pitch : w, w, h}; }
};

// A quad with corners (x0, y0), (x1, y0), (x1, y1), (x0, y1) showing the
// whole texture.
PictureQuad Rect(const Texels& t, float x0, float y0, float x1, float y1, PictureBlend blend, bool linear) {
  PictureQuad q;
  q.texture = t.View();
  q.blend = blend;
  q.linear = linear;
  q.corner[0] = {x0, y0, 0, 0};
  q.corner[1] = {x1, y0, 1, 0};
  q.corner[2] = {x1, y1, 1, 1};
  q.corner[3] = {x0, y1, 0, 1};
  return q;
}

// A texture whose texel (x, y) has red 4x and green 4y: a pixel tells which
// texel it read.
Texels CoordinateTexture(int size) {
  Texels t{size, size, {}};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      t.px.push_back(0xFF000000u | static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 4) << 8);
  return t;
}

TEST(PictureQuads, CoversThePixelsWhoseCentreLiesInside) {
  const Texels white{1, 1, {0xFFFFFFFFu}};
  struct Case {
    float x0, x1;
    int first, last;  // columns drawn
  } cases[] = {
      {0.4f, 2.6f, 0, 2}, {0.6f, 2.4f, 1, 1}, {1.0f, 3.0f, 1, 2}, {-5.0f, 1.2f, 0, 0}, {2.49f, 2.51f, 2, 2},
  };
  for (const Case& c : cases) {
    Canvas canvas(6, 3);
    DrawPictureQuad(canvas.Target(), Rect(white, c.x0, 0, c.x1, 3, PictureBlend::Opaque, false));
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(canvas.At(x, 1), x >= c.first && x <= c.last ? 0xFFFFFFFFu : kBackground)
          << "quad " << c.x0 << ".." << c.x1 << " column " << x;
  }
  // Two quads meeting on a column of centres: each centre is drawn once.
  const Texels half{1, 1, {0x80FFFFFFu}};
  Canvas canvas(6, 3, 0xFF000000u);
  DrawPictureQuad(canvas.Target(), Rect(half, 0, 0, 2.5f, 3, PictureBlend::AlphaAdd, false));
  DrawPictureQuad(canvas.Target(), Rect(half, 2.5f, 0, 6, 3, PictureBlend::AlphaAdd, false));
  for (int x = 0; x < 6; ++x) EXPECT_EQ(canvas.At(x, 1), 0xFF808080u) << x;
}

TEST(PictureQuads, AnUnscaledQuadCopiesItsTexelsWithEitherFilter) {
  const Texels t = CoordinateTexture(8);
  for (bool linear : {false, true}) {
    Canvas canvas(12, 12);
    DrawPictureQuad(canvas.Target(), Rect(t, 2, 3, 10, 11, PictureBlend::Opaque, linear));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(canvas.At(x + 2, y + 3), t.px[static_cast<size_t>(y * 8 + x)]) << x << "," << y;
    EXPECT_EQ(canvas.At(1, 3), kBackground);
    EXPECT_EQ(canvas.At(10, 3), kBackground);
  }
}

TEST(PictureQuads, BilinearSamplesBetweenTexelCentresAndClampsAtTheEdges) {
  // Two texels, red 0 and 255, drawn four pixels wide: the centres of the
  // pixels read at 0.25, 0.75, 1.25 and 1.75 texels.
  const Texels t{2, 1, {0xFF000000u, 0xFFFF0000u}};
  Canvas canvas(4, 1);
  DrawPictureQuad(canvas.Target(), Rect(t, 0, 0, 4, 1, PictureBlend::Opaque, true));
  const uint32_t red[4] = {0, 64, 191, 255};
  for (int x = 0; x < 4; ++x) EXPECT_EQ((canvas.At(x, 0) >> 16) & 0xFF, red[x]) << x;
  // Nearest sampling of the same quad.
  Canvas near(4, 1);
  DrawPictureQuad(near.Target(), Rect(t, 0, 0, 4, 1, PictureBlend::Opaque, false));
  const uint32_t nearest[4] = {0, 0, 255, 255};
  for (int x = 0; x < 4; ++x) EXPECT_EQ((near.At(x, 0) >> 16) & 0xFF, nearest[x]) << x;
}

// A turned, scaled quad reads, at every pixel, the texel under the pixel's
// centre.
TEST(PictureQuads, TurnedAndScaledQuadsReadTheTexelUnderEachCentre) {
  const int size = 64;
  const Texels t = CoordinateTexture(size);
  struct Case {
    double scale, turn;  // pixels a texel, radians
  } cases[] = {{0.2, 1.23}, {0.37, 0.4}, {1.0, 0.3}, {2.5, 2.9}, {0.5, M_PI / 2}};
  for (const Case& c : cases) {
    Canvas canvas(48, 48);
    const double cx = 24.3, cy = 23.8, half = size * c.scale / 2;
    const double cs = std::cos(c.turn), sn = std::sin(c.turn);
    PictureQuad q = Rect(t, 0, 0, 0, 0, PictureBlend::Opaque, false);
    const double dx[4] = {-half, half, half, -half}, dy[4] = {-half, -half, half, half};
    for (int i = 0; i < 4; ++i) {
      q.corner[i].x = static_cast<float>(cx + dx[i] * cs - dy[i] * sn);
      q.corner[i].y = static_cast<float>(cy + dx[i] * sn + dy[i] * cs);
    }
    DrawPictureQuad(canvas.Target(), q);
    // Within the texel, give or take what placing the corners on 1/256 of
    // a pixel moves it.
    const double slack = 0.5 + 1.0 / (256 * c.scale);
    int drawn = 0;
    for (int y = 0; y < canvas.h; ++y)
      for (int x = 0; x < canvas.w; ++x) {
        const uint32_t p = canvas.At(x, y);
        if (p == kBackground) continue;
        ++drawn;
        // The texel coordinates of the pixel's centre, turned back.
        const double rx = x + 0.5 - cx, ry = y + 0.5 - cy;
        const double u = (rx * cs + ry * sn + half) / c.scale, v = (-rx * sn + ry * cs + half) / c.scale;
        const int tu = static_cast<int>((p >> 16) & 0xFF) / 4, tv = static_cast<int>((p >> 8) & 0xFF) / 4;
        ASSERT_LE(std::fabs(tu + 0.5 - u), slack) << "scale " << c.scale << " pixel " << x << "," << y;
        ASSERT_LE(std::fabs(tv + 0.5 - v), slack) << "scale " << c.scale << " pixel " << x << "," << y;
      }
    const double area = (size * c.scale) * (size * c.scale);
    EXPECT_NEAR(drawn, std::min(area, 48.0 * 48.0), 4 * size * c.scale + 4) << "scale " << c.scale;
  }
}

TEST(PictureQuads, BlendsRoundEachProductToTheNearestLevel) {
  // Texel red 200, alpha 128, over red 100 (the background's grey).
  const Texels t{1, 1, {0x80C80000u}};
  struct Case {
    PictureBlend blend;
    uint8_t modulate_red;
    uint32_t red;  // expected
  } cases[] = {
      {PictureBlend::Opaque, 255, 200},
      {PictureBlend::Alpha, 255, 150},      // 200 * 128 / 255 = 100.4, 100 * 127 / 255 = 49.8
      {PictureBlend::AlphaAdd, 255, 200},   // 100 + 100.4
      {PictureBlend::AddColour, 255, 255},  // 200 + 100, held at 255
      {PictureBlend::Multiply, 255, 78},    // 200 * 100 / 255 = 78.4
      {PictureBlend::Alpha, 128, 100},      // 200 * 128 / 255 = 100.4, then 100 * 128 / 255 = 50.2, + 49.8
      {PictureBlend::AddColour, 64, 150},   // 200 * 64 / 255 = 50.2, + 100
  };
  for (const Case& c : cases) {
    // Wide enough for the span's four-pixel steps and the one-by-one rest.
    Canvas canvas(7, 1);
    PictureQuad q = Rect(t, 0, 0, 7, 1, c.blend, false);
    for (SoftCorner& k : q.corner) k.r = c.modulate_red;
    DrawPictureQuad(canvas.Target(), q);
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ((canvas.At(x, 0) >> 16) & 0xFF, c.red) << "blend " << static_cast<int>(c.blend) << " x " << x;
  }
}

TEST(PictureQuads, LeavesOutQuadsItCannotPlace) {
  const Texels t{1, 1, {0xFFFFFFFFu}};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    int corner;
    SoftCorner value;
  } cases[] = {
      {"corner not a number", 1, {nan, 0, 1, 0}},
      {"corner far out", 2, {3e6f, 9, 1, 1}},
      {"texture coordinate past 1", 2, {9, 9, 1.5f, 1}},
      {"texture coordinate below 0", 0, {0, 0, -0.1f, 0}},
  };
  for (const Case& c : cases) {
    Canvas canvas(10, 10);
    PictureQuad q = Rect(t, 0, 0, 9, 9, PictureBlend::Opaque, false);
    q.corner[c.corner] = c.value;
    DrawPictureQuad(canvas.Target(), q);
    for (uint32_t p : canvas.px) ASSERT_EQ(p, kBackground) << c.what;
  }
  Canvas canvas(10, 10);
  DrawPictureQuad(canvas.Target(), Rect(Texels{0, 0, {}}, 0, 0, 9, 9, PictureBlend::Opaque, false));
  for (uint32_t p : canvas.px) ASSERT_EQ(p, kBackground) << "empty texture";
}

TEST(PictureQuads, ClipRectangleBoundsTheDrawing) {
  const Texels t{1, 1, {0xFFFFFFFFu}};
  Canvas canvas(10, 10);
  SoftTarget target = canvas.Target();
  target.clip_x0 = 2;
  target.clip_y0 = 3;
  target.clip_x1 = 7;
  target.clip_y1 = 5;
  DrawPictureQuad(target, Rect(t, -20, -20, 30, 30, PictureBlend::Opaque, false));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(canvas.At(x, y), x >= 2 && x < 7 && y >= 3 && y < 5 ? 0xFFFFFFFFu : kBackground) << x << "," << y;
}

// A one-colour triangle is sampled a run at a time, reading the texels
// well inside the texture without the clamps; a triangle with a colour a
// corner reads every texel through them. With the fourth corner on the
// first (the second triangle drawing nothing) and only its colour told
// apart, the first triangle is one colour either way: both must give the
// same bytes, for every filter, blend, scale, turn and mirror, at the
// texture's edges above all.
TEST(PictureQuads, SamplingARunGivesWhatSamplingEachPixelGives) {
  std::mt19937 rng(5);
  std::vector<Texels> textures;
  for (const auto& [w, h] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{7, 3}, std::pair{64, 40}, std::pair{3, 90}}) {
    Texels t{w, h, {}};
    for (int i = 0; i < w * h; ++i) t.px.push_back(static_cast<uint32_t>(rng()));
    textures.push_back(std::move(t));
  }
  std::uniform_real_distribution<float> pos(-20.0f, 120.0f), unit(0.0f, 1.0f), size(1.0f, 150.0f);
  int compared = 0;
  for (int i = 0; i < 400; ++i) {
    const Texels& t = textures[static_cast<size_t>(i) % textures.size()];
    const auto blend = static_cast<PictureBlend>(rng() % 5);
    const bool linear = rng() % 2 == 0;
    // Upright quads a whole pixel high (one weight down a run) for a
    // quarter of the cases, turned ones otherwise; either may be mirrored.
    const bool upright = i % 4 == 0;
    const float x0 = pos(rng), y0 = upright ? std::floor(pos(rng)) : pos(rng), w = size(rng);
    const float h = upright ? static_cast<float>(t.h) : size(rng), turn = upright ? 0.0f : unit(rng) * 6.3f;
    const float u0 = rng() % 2 == 0 ? 0.0f : 1.0f, v0 = rng() % 2 == 0 ? 0.0f : 1.0f;
    PictureQuad q = Rect(t, 0, 0, 0, 0, blend, linear);
    const float dx[3] = {0, w, w}, dy[3] = {0, 0, h};
    const float us[3] = {u0, 1 - u0, 1 - u0}, vs[3] = {v0, v0, 1 - v0};
    const uint32_t colour = static_cast<uint32_t>(rng());
    for (int k = 0; k < 4; ++k) {
      const int c = k == 3 ? 0 : k;
      q.corner[k].x = x0 + dx[c] * std::cos(turn) - dy[c] * std::sin(turn);
      q.corner[k].y = y0 + dx[c] * std::sin(turn) + dy[c] * std::cos(turn);
      q.corner[k].u = us[c];
      q.corner[k].v = vs[c];
      q.corner[k].r = colour & 0xFF;
      q.corner[k].g = (colour >> 8) & 0xFF;
      q.corner[k].b = (colour >> 16) & 0xFF;
      q.corner[k].a = static_cast<uint8_t>(colour >> 24);
    }
    Canvas flat(100, 100), shaded(100, 100);
    for (size_t p = 0; p < flat.px.size(); ++p) flat.px[p] = shaded.px[p] = static_cast<uint32_t>(p * 2654435761u);
    const std::vector<uint32_t> before = flat.px;
    DrawPictureQuad(flat.Target(), q);
    q.corner[3].r = static_cast<uint8_t>(q.corner[3].r + 1);
    DrawPictureQuad(shaded.Target(), q);
    ASSERT_EQ(flat.px, shaded.px) << "case " << i << " texture " << t.w << "x" << t.h << " pitch " << t.View().pitch
                                  << " blend " << static_cast<int>(blend) << " linear " << linear;
    compared += flat.px != before;
  }
  EXPECT_GT(compared, 200);
}

// Draws with one instruction set while in scope.
class KernelsInUse {
 public:
  explicit KernelsInUse(PictureKernels k) : before_(PictureKernelsInUse()) { EXPECT_TRUE(UsePictureKernels(k)); }
  ~KernelsInUse() { UsePictureKernels(before_); }
  KernelsInUse(const KernelsInUse&) = delete;
  KernelsInUse& operator=(const KernelsInUse&) = delete;

 private:
  PictureKernels before_;
};

TEST(PictureQuads, TheWidestKernelsAvailableAreTheOnesInUse) {
  EXPECT_TRUE(PictureKernelsAvailable(PictureKernels::Plain));
  PictureKernels widest = PictureKernels::Plain;
  for (PictureKernels k : {PictureKernels::Sse2, PictureKernels::Avx2})
    if (PictureKernelsAvailable(k)) widest = k;
  EXPECT_EQ(PictureKernelsInUse(), widest);
#if defined(__SSE2__)
  EXPECT_TRUE(PictureKernelsAvailable(PictureKernels::Sse2));
#endif
  const KernelsInUse plain(PictureKernels::Plain);
  EXPECT_EQ(PictureKernelsInUse(), PictureKernels::Plain);
}

// Every instruction set draws what the plain one draws, byte for byte:
// each blend and filter, white, tinted, see-through and corner-coloured
// quads, spans of every length from 1 up and every start against the
// eight-pixel steps (upright quads at sub-pixel places), turned and
// scaled quads reading over the texture's edges, and texels whose alpha
// is zero in runs (the steps passed over) and alone; textures whose rows
// are longer than they are wide, and one wider than a 16-bit index.
TEST(PictureQuads, EveryInstructionSetDrawsWhatThePlainOneDraws) {
  std::mt19937 rng(23);
  std::vector<Texels> textures;
  // Rows wider than the texture, and a texture wider than the widest
  // kernels index in halves of a lane.
  struct Size {
    int w, h, pitch;
  };
  for (const Size& size : {Size{1, 1, 1}, Size{3, 2, 3}, Size{16, 16, 16}, Size{37, 11, 37}, Size{37, 11, 45},
                           Size{16384, 2, 16384}, Size{5, 3, 33000}}) {
    Texels t{size.w, size.h, {}, size.pitch};
    for (int i = 0; i < size.pitch * size.h; ++i) {
      uint32_t p = static_cast<uint32_t>(rng());
      // A third of the texels see-through, most of them in runs.
      if ((i / 9) % 3 == 1 || rng() % 11 == 0) p &= 0x00FFFFFFu;
      t.px.push_back(p);
    }
    textures.push_back(std::move(t));
  }
  struct Colour {
    const char* what;
    uint32_t corner[4];  // 0xAARRGGBB
  } colours[] = {
      {"white", {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}},
      {"tinted", {0xC0F08020u, 0xC0F08020u, 0xC0F08020u, 0xC0F08020u}},
      {"see-through", {0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu}},
      {"faint", {0x07FF0000u, 0x07FF0000u, 0x07FF0000u, 0x07FF0000u}},
      {"corners", {0xFF102030u, 0x80FFFFFFu, 0x20406080u, 0xFFFFFFFFu}},
  };
  const PictureBlend blends[] = {PictureBlend::Opaque, PictureBlend::AddColour, PictureBlend::Alpha,
                                 PictureBlend::AlphaAdd, PictureBlend::Multiply};
  // Quads for a texture: upright spans 1..40 pixels wide starting at every
  // place against the steps, then turned and scaled ones.
  auto quads_of = [&](const Texels& t, PictureBlend blend, bool linear, const Colour& colour) {
    std::vector<PictureQuad> quads;
    for (int w = 1; w <= 40; ++w) {
      const float x0 = static_cast<float>(w % 9) + 0.25f * static_cast<float>(w % 4), y0 = static_cast<float>(w);
      quads.push_back(Rect(t, x0, y0, x0 + static_cast<float>(w) + 0.3f, y0 + 2.6f, blend, linear));
    }
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 24; ++i) {
      const float cx = 10 + unit(rng) * 60, cy = 10 + unit(rng) * 40, half = 0.5f + unit(rng) * 30;
      const float turn = unit(rng) * 6.3f;
      PictureQuad q = Rect(t, 0, 0, 0, 0, blend, linear);
      const float dx[4] = {-half, half, half, -half}, dy[4] = {-half, -half, half, half};
      for (int k = 0; k < 4; ++k) {
        q.corner[k].x = cx + dx[k] * std::cos(turn) - dy[k] * std::sin(turn);
        q.corner[k].y = cy + dx[k] * std::sin(turn) + dy[k] * std::cos(turn);
      }
      quads.push_back(q);
    }
    for (PictureQuad& q : quads)
      for (int k = 0; k < 4; ++k) {
        const uint32_t c = colour.corner[k];
        q.corner[k].a = static_cast<uint8_t>(c >> 24);
        q.corner[k].r = static_cast<uint8_t>(c >> 16);
        q.corner[k].g = static_cast<uint8_t>(c >> 8);
        q.corner[k].b = static_cast<uint8_t>(c);
      }
    return quads;
  };
  // An odd pitch puts the rows at every alignment.
  constexpr int kW = 83, kH = 61;
  std::vector<uint32_t> background(kW * kH);
  for (uint32_t& p : background) p = static_cast<uint32_t>(rng());
  auto draw = [&](PictureKernels k, const std::vector<PictureQuad>& quads) {
    const KernelsInUse use(k);
    Canvas canvas(kW, kH);
    canvas.px = background;
    for (const PictureQuad& q : quads) DrawPictureQuad(canvas.Target(), q);
    return canvas.px;
  };
  int sets = 0;
  for (PictureKernels k : {PictureKernels::Sse2, PictureKernels::Avx2}) {
    if (!PictureKernelsAvailable(k)) continue;
    ++sets;
    for (const Texels& t : textures)
      for (PictureBlend blend : blends)
        for (bool linear : {false, true})
          for (const Colour& colour : colours) {
            const std::vector<PictureQuad> quads = quads_of(t, blend, linear, colour);
            const std::vector<uint32_t> plain = draw(PictureKernels::Plain, quads);
            const std::vector<uint32_t> other = draw(k, quads);
            size_t drawn = 0, differ = 0;
            for (size_t i = 0; i < plain.size(); ++i) {
              drawn += plain[i] != background[i];
              differ += plain[i] != other[i];
            }
            // Every case but the fully see-through ones changes the picture.
            const bool hidden =
                colour.corner[0] >> 24 == 0 && (blend == PictureBlend::Alpha || blend == PictureBlend::AlphaAdd);
            if (!hidden) {
              EXPECT_GT(drawn, 500u) << colour.what << " blend " << static_cast<int>(blend);
            }
            ASSERT_EQ(differ, 0u) << "set " << static_cast<int>(k) << " texture " << t.w << "x" << t.h << " pitch "
                                  << t.View().pitch << " blend " << static_cast<int>(blend) << " linear " << linear
                                  << " " << colour.what;
          }
  }
#if defined(__SSE2__)
  EXPECT_GE(sets, 1);
#endif
}

// A premultiplied layer over a picture: the products rounded to the
// nearest level and held at 255, pixels of the layer that are all zero
// leaving the picture as it is, the same with every instruction set over
// runs of every length and start (zero runs among them, layers brighter
// than their alpha).
TEST(PictureQuads, LayingALayerIsTheSameWithEveryInstructionSet) {
  struct Case {
    uint32_t layer, picture, expected;
  } cases[] = {
      {0x00000000u, 0x80FF4020u, 0x80FF4020u},  // all zero: left alone
      {0xFF102030u, 0x80FF4020u, 0xFF102030u},  // opaque: replaces
      {0x80402010u, 0xFFC86432u, 0xFFA45229u},  // 200 * 127 / 255 = 99.6, + 64
      {0x00400000u, 0x40C00000u, 0x40FF0000u},  // no alpha but colour: added, held at 255
      {0x01000000u, 0x00000000u, 0x01000000u},
  };
  for (PictureKernels k : {PictureKernels::Plain, PictureKernels::Sse2, PictureKernels::Avx2}) {
    if (!PictureKernelsAvailable(k)) continue;
    const KernelsInUse use(k);
    for (const Case& c : cases) {
      // Long enough for the eight- and four-pixel steps and the rest.
      std::vector<uint32_t> layer(13, c.layer), picture(13, c.picture);
      LayPremultiplied(picture.data(), layer.data(), 13);
      for (uint32_t p : picture)
        ASSERT_EQ(p, c.expected) << std::hex << "set " << static_cast<int>(k) << " layer " << c.layer;
    }
  }
  std::mt19937 rng(31);
  std::vector<uint32_t> layer(64), picture(64);
  for (size_t i = 0; i < layer.size(); ++i) {
    // Runs of zero pixels, premultiplied pixels and a few too bright.
    const uint32_t a = rng() & 0xFF, r = rng() % (a + 1), g = rng() % (a + 1), b = i % 5 == 0 ? rng() & 0xFF : 0;
    layer[i] = (i / 8) % 3 == 1 ? 0 : a << 24 | r << 16 | g << 8 | b;
    picture[i] = static_cast<uint32_t>(rng());
  }
  int compared = 0;
  for (int start = 0; start < 4; ++start)
    for (int n = 0; n + start <= 60; ++n) {
      std::vector<uint32_t> plain = picture;
      {
        const KernelsInUse use(PictureKernels::Plain);
        LayPremultiplied(plain.data() + start, layer.data() + start, n);
      }
      for (PictureKernels k : {PictureKernels::Sse2, PictureKernels::Avx2}) {
        if (!PictureKernelsAvailable(k)) continue;
        std::vector<uint32_t> other = picture;
        {
          const KernelsInUse use(k);
          LayPremultiplied(other.data() + start, layer.data() + start, n);
        }
        ASSERT_EQ(plain, other) << "set " << static_cast<int>(k) << " start " << start << " n " << n;
        ++compared;
      }
    }
#if defined(__SSE2__)
  EXPECT_GT(compared, 200);
#endif
}

TEST(PictureBands, DefaultThreadCountLeavesACoreToTheProgram) {
  const struct {
    unsigned cores;
    int threads;
  } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {8, 7}, {9, 8}, {64, 8}};
  for (const auto& c : cases) EXPECT_EQ(PictureBands::DefaultThreads(c.cores), c.threads) << c.cores;
}

// Turned, scaled, gradient quads of every blend and both filters,
// overlapping one another, centred within x_range and y_range.
std::vector<PictureQuad> BusyQuads(const std::vector<Texels>& textures, std::mt19937& rng, int count,
                                   std::pair<float, float> x_range, std::pair<float, float> y_range, float largest) {
  std::vector<PictureQuad> quads;
  std::uniform_real_distribution<float> pos_x(x_range.first, x_range.second), pos_y(y_range.first, y_range.second);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f), size(1.0f, largest);
  for (int i = 0; i < count; ++i) {
    const Texels& t = textures[rng() % textures.size()];
    const float cx = pos_x(rng), cy = pos_y(rng), half = size(rng) / 2, turn = unit(rng) * 6.3f;
    PictureQuad q = Rect(t, 0, 0, 0, 0, static_cast<PictureBlend>(rng() % 5), rng() % 2 == 0);
    const float dx[4] = {-half, half, half, -half}, dy[4] = {-half, -half, half, half};
    // One colour for most quads, one a corner for every seventh.
    const bool gradient = i % 7 == 0;
    uint32_t colour = static_cast<uint32_t>(rng());
    for (int k = 0; k < 4; ++k) {
      q.corner[k].x = cx + dx[k] * std::cos(turn) - dy[k] * std::sin(turn);
      q.corner[k].y = cy + dx[k] * std::sin(turn) + dy[k] * std::cos(turn);
      if (gradient) colour = static_cast<uint32_t>(rng());
      q.corner[k].r = colour & 0xFF;
      q.corner[k].g = (colour >> 8) & 0xFF;
      q.corner[k].b = (colour >> 16) & 0xFF;
      q.corner[k].a = static_cast<uint8_t>(colour >> 24);
    }
    quads.push_back(q);
  }
  return quads;
}

std::vector<Texels> BusyTextures(std::mt19937& rng) {
  std::vector<Texels> textures;
  for (int size : {1, 7, 32, 64}) {
    Texels t{size, size + 3, {}};
    for (int i = 0; i < t.w * t.h; ++i) t.px.push_back(static_cast<uint32_t>(rng()));
    textures.push_back(std::move(t));
  }
  return textures;
}

// A busy frame: turned, scaled, gradient and clipped quads of every blend
// and both filters, overlapping one another, on a varied background.
TEST(PictureBands, ABusyFrameIsTheSameWhateverTheThreadCount) {
  constexpr int kW = 203, kH = 157;
  std::mt19937 rng(11);
  const std::vector<Texels> textures = BusyTextures(rng);
  const std::vector<PictureQuad> quads = BusyQuads(textures, rng, 600, {-30.0f, 230.0f}, {-30.0f, 230.0f}, 90.0f);
  std::vector<uint32_t> background(kW * kH);
  for (uint32_t& p : background) p = static_cast<uint32_t>(rng());

  auto draw = [&](int threads, int clip_y0, int clip_y1) {
    std::vector<uint32_t> px = background;
    SoftTarget target;
    target.pixels = px.data();
    target.pitch = kW;
    target.width = kW;
    target.height = kH;
    target.clip_x0 = 3;
    target.clip_x1 = kW - 5;
    target.clip_y0 = clip_y0;
    target.clip_y1 = clip_y1;
    PictureBands bands(threads);
    EXPECT_EQ(bands.Threads(), threads);
    // Twice: the workers wait for the next call between the two.
    const size_t half = quads.size() / 2;
    bands.Draw(target, quads.data(), half, 1e9);
    bands.Draw(target, quads.data() + half, quads.size() - half, 1e9);
    return px;
  };
  for (const auto& [y0, y1] : {std::pair{0, kH}, std::pair{17, 140}, std::pair{60, 61}, std::pair{5, 14}}) {
    const std::vector<uint32_t> one = draw(1, y0, y1);
    size_t changed = 0;
    for (size_t i = 0; i < one.size(); ++i) changed += one[i] != background[i];
    // Most of the clipped frame is drawn over.
    EXPECT_GT(changed, static_cast<size_t>((kW - 8) * (y1 - y0)) * 3 / 4);
    for (int threads : {2, 3, 4, 7, 16}) {
      const std::vector<uint32_t> many = draw(threads, y0, y1);
      size_t differ = 0;
      for (size_t i = 0; i < one.size(); ++i) differ += one[i] != many[i];
      EXPECT_EQ(differ, 0u) << threads << " threads, rows " << y0 << ".." << y1;
    }
  }
}

// A strip far wider than high (a band of a decal layer) is cut into
// columns: its quads' spans start where the whole strip's would, with
// every kernel set, so each column comes out as on one thread.
TEST(PictureBands, AWideStripCutIntoColumnsIsTheSameWhateverTheThreadCount) {
  constexpr int kW = 611, kH = 32;
  std::mt19937 rng(19);
  const std::vector<Texels> textures = BusyTextures(rng);
  // Crowded at the left, sparse at the right: the columns come out uneven.
  std::vector<PictureQuad> quads = BusyQuads(textures, rng, 500, {-20.0f, 150.0f}, {-10.0f, 42.0f}, 40.0f);
  const std::vector<PictureQuad> rest = BusyQuads(textures, rng, 100, {150.0f, 640.0f}, {-10.0f, 42.0f}, 60.0f);
  quads.insert(quads.end(), rest.begin(), rest.end());
  std::vector<uint32_t> background(kW * kH);
  for (uint32_t& p : background) p = static_cast<uint32_t>(rng());
  for (PictureKernels k : {PictureKernels::Plain, PictureKernels::Sse2, PictureKernels::Avx2}) {
    if (!PictureKernelsAvailable(k)) continue;
    const KernelsInUse use(k);
    auto draw = [&](int threads) {
      std::vector<uint32_t> px = background;
      SoftTarget target;
      target.pixels = px.data();
      target.pitch = target.width = kW;
      target.height = kH;
      target.clip_x0 = 1;
      target.clip_x1 = kW - 2;
      target.clip_y1 = kH;
      PictureBands bands(threads);
      bands.Draw(target, quads.data(), quads.size(), 1e9);
      return px;
    };
    const std::vector<uint32_t> one = draw(1);
    size_t changed = 0;
    for (size_t i = 0; i < one.size(); ++i) changed += one[i] != background[i];
    EXPECT_GT(changed, one.size() / 2) << "set " << static_cast<int>(k);
    for (int threads : {2, 5, 8}) {
      const std::vector<uint32_t> many = draw(threads);
      size_t differ = 0;
      for (size_t i = 0; i < one.size(); ++i) differ += one[i] != many[i];
      EXPECT_EQ(differ, 0u) << "set " << static_cast<int>(k) << ", " << threads << " threads";
    }
  }
}

// A fill handed over with the quads: every band fills its own rows or
// columns of the clip rectangle before it draws, so the picture is the one
// filled whole and then drawn on one thread, and nothing outside the clip
// rectangle is touched; a fill with no quads fills all the same.
TEST(PictureBands, AFillWithTheQuadsIsTheFillThenTheQuads) {
  std::mt19937 rng(23);
  const std::vector<Texels> textures = BusyTextures(rng);
  constexpr uint32_t kFill = 0xFF203040u;
  struct Case {
    int w, h, quads;
  };
  // A frame cut into rows, and a strip cut into columns.
  for (const Case c : {Case{203, 157, 600}, Case{611, 32, 400}, Case{203, 157, 0}}) {
    const std::vector<PictureQuad> quads =
        BusyQuads(textures, rng, c.quads, {-20.0f, c.w + 20.0f}, {-10.0f, c.h + 10.0f}, 50.0f);
    std::vector<uint32_t> background(static_cast<size_t>(c.w * c.h));
    for (uint32_t& p : background) p = static_cast<uint32_t>(rng());
    SoftTarget target;
    target.pitch = target.width = c.w;
    target.height = c.h;
    target.clip_x0 = 2;
    target.clip_x1 = c.w - 3;
    target.clip_y0 = 1;
    target.clip_y1 = c.h - 1;
    std::vector<uint32_t> expected = background;
    for (int y = target.clip_y0; y < target.clip_y1; ++y)
      for (int x = target.clip_x0; x < target.clip_x1; ++x) expected[static_cast<size_t>(y * c.w + x)] = kFill;
    target.pixels = expected.data();
    for (const PictureQuad& q : quads) DrawPictureQuad(target, q);
    for (int threads : {1, 3, 8}) {
      std::vector<uint32_t> px = background;
      target.pixels = px.data();
      PictureBands bands(threads);
      bands.Draw(target, quads.data(), quads.size(), 1e9, kFill);
      size_t differ = 0;
      for (size_t i = 0; i < px.size(); ++i) differ += px[i] != expected[i];
      EXPECT_EQ(differ, 0u) << c.w << " x " << c.h << ", " << c.quads << " quads, " << threads << " threads";
    }
  }
}

// A worker the system stalls while it holds a band does not hold the job
// up: the calling thread draws the band itself, in place, and the picture
// is the one drawn on one thread. The stalled worker, running again while
// the next job is drawn, leaves the band it lost unwritten and does not
// disturb that job: both pictures stay as drawn on one thread.
TEST(PictureBands, AStalledWorkersBandIsDrawnByTheCallingThread) {
  std::mt19937 rng(29);
  const std::vector<Texels> textures = BusyTextures(rng);
  constexpr uint32_t kFill = 0xFF102030u;
  struct Case {
    int w, h;
    bool fill;
  };
  // Rows filled first, rows drawn over the picture, and a strip's columns.
  for (const Case c : {Case{203, 157, true}, Case{203, 157, false}, Case{611, 32, false}}) {
    const std::vector<PictureQuad> first =
        BusyQuads(textures, rng, 500, {-20.0f, c.w + 20.0f}, {-10.0f, c.h + 10.0f}, 60.0f);
    const std::vector<PictureQuad> second =
        BusyQuads(textures, rng, 500, {-20.0f, c.w + 20.0f}, {-10.0f, c.h + 10.0f}, 60.0f);
    std::vector<uint32_t> background(static_cast<size_t>(c.w * c.h));
    for (uint32_t& p : background) p = static_cast<uint32_t>(rng());
    auto target_of = [&](std::vector<uint32_t>& px) {
      SoftTarget t;
      t.pixels = px.data();
      t.pitch = t.width = t.clip_x1 = c.w;
      t.height = t.clip_y1 = c.h;
      return t;
    };
    const std::optional<uint32_t> fill = c.fill ? std::optional<uint32_t>(kFill) : std::nullopt;
    // The pictures as one thread draws them: the first job into one
    // picture, the second into another.
    std::vector<uint32_t> one_first = background, one_second = background;
    PictureBands alone(1);
    alone.Draw(target_of(one_first), first.data(), first.size(), 1e9, fill);
    alone.Draw(target_of(one_second), second.data(), second.size(), 1e9);

    // The first worker to hold a band while the first job is drawn stops
    // there until it is let go (or, should the band never be drawn without
    // it, for ten seconds). A worker that reaches the hook after the job
    // was done without it goes on.
    std::mutex mutex;
    std::condition_variable cv;
    bool drawing = false, let_go = false, stopped = false, running_again = false;
    PictureBands bands(4);
    bands.SetWorkerBandHook([&] {
      std::unique_lock<std::mutex> lock(mutex);
      if (stopped || !drawing) return;
      stopped = true;
      cv.wait_for(lock, std::chrono::seconds(10), [&] { return let_go; });
      running_again = true;
    });
    std::vector<uint32_t> px_first, px_second = background;
    // Drawn again until a worker has taken a band: on a busy machine the
    // calling thread may draw them all before any worker wakes.
    for (int attempt = 0; attempt < 100; ++attempt) {
      px_first = background;
      {
        std::lock_guard<std::mutex> lock(mutex);
        drawing = true;
      }
      bands.Draw(target_of(px_first), first.data(), first.size(), 1e9, fill);
      std::lock_guard<std::mutex> lock(mutex);
      drawing = false;
      if (stopped) break;
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      EXPECT_TRUE(stopped) << c.w << " x " << c.h;
      EXPECT_FALSE(running_again) << "the job waited for the stalled worker";
    }
    EXPECT_GE(bands.BandsTakenOver(), 1);
    EXPECT_EQ(px_first, one_first) << c.w << " x " << c.h << (c.fill ? ", filled" : "");
    // The picture is the caller's again, and changes; the next job starts
    // with the worker still stalled, which runs again while it is drawn.
    std::fill(px_first.begin(), px_first.end(), 0u);
    bands.Start(target_of(px_second), second.data(), second.size(), 1e9);
    {
      std::lock_guard<std::mutex> lock(mutex);
      let_go = true;
    }
    cv.notify_all();
    bands.Quiet();
    EXPECT_TRUE(running_again);
    EXPECT_EQ(px_second, one_second) << c.w << " x " << c.h;
    EXPECT_EQ(std::count(px_first.begin(), px_first.end(), 0u), static_cast<std::ptrdiff_t>(px_first.size()))
        << "the stalled worker wrote its lost band";
  }
}

// Lines cut into bands at equal shares of their cost: the bands cover the
// lines in order, each at least `least` long, as many as asked where the
// lines allow, and none far above an equal share where no line is.
TEST(PictureBands, CutEvenlyGivesBandsOfEqualCost) {
  auto costs = [](int lines, auto of) {
    std::vector<double> c(static_cast<size_t>(lines));
    for (int l = 0; l < lines; ++l) c[static_cast<size_t>(l)] = of(l);
    return c;
  };
  const struct {
    const char* what;
    std::vector<double> cost;
    int bands, least;
  } cases[] = {
      {"even", costs(480, [](int) { return 10.0; }), 28, 2},
      {"a busy run", costs(480, [](int l) { return l >= 200 && l < 240 ? 500.0 : 5.0; }), 28, 2},
      {"one busy line", costs(100, [](int l) { return l == 50 ? 1000.0 : 1.0; }), 8, 2},
      {"nothing", costs(40, [](int) { return 0.0; }), 6, 3},
      {"fewer lines than bands", costs(9, [](int l) { return l + 1.0; }), 16, 2},
      {"one line", costs(1, [](int) { return 3.0; }), 4, 8},
      {"columns", costs(905, [](int l) { return l < 300 ? 40.0 : 2.0; }), 32, 8},
  };
  std::vector<int> ends;
  for (const auto& c : cases) {
    PictureBands::CutEvenly(c.cost, c.bands, c.least, ends);
    const int lines = static_cast<int>(c.cost.size());
    ASSERT_FALSE(ends.empty()) << c.what;
    EXPECT_EQ(ends.back(), lines) << c.what;
    EXPECT_EQ(static_cast<int>(ends.size()), std::min(c.bands, std::max(1, lines / c.least))) << c.what;
    double total = 0, largest_line = 0;
    for (double v : c.cost) {
      total += v;
      largest_line = std::max(largest_line, v);
    }
    int from = 0;
    for (int end : ends) {
      EXPECT_GE(end - from, std::min(c.least, lines)) << c.what;
      double band = 0;
      for (int l = from; l < end; ++l) band += c.cost[static_cast<size_t>(l)];
      // A band ends within a line (or the least lines) of its share.
      EXPECT_LE(band, total / static_cast<double>(ends.size()) + largest_line * c.least + 1e-9) << c.what;
      from = end;
    }
  }
}

// Quads that draw nothing (a corner not a number or far out, or wholly
// outside the clip rectangle) and quads whose edges lie on the rows where
// bands meet: the bands draw what one thread draws, and the quads that
// draw nothing leave the picture as the others make it.
TEST(PictureBands, QuadsOffTheBandsOrOnTheirEdgesDrawAsOnOneThread) {
  constexpr int kW = 64, kH = 120;
  Texels t{5, 5, {}};
  std::mt19937 rng(3);
  for (int i = 0; i < 25; ++i) t.px.push_back(static_cast<uint32_t>(rng()) | 0xFF000000u);
  std::vector<PictureQuad> drawn;
  // Strips 8 rows high from every eighth row and half row, and tall ones.
  for (int i = 0; i < 60; ++i) {
    const float top = static_cast<float>(i * 2) - 0.5f * static_cast<float>(i % 2),
                x = static_cast<float>(i * 13 % 50 - 6);
    drawn.push_back(Rect(t, x, top, x + 24.0f, top + 8.0f + static_cast<float>(i % 3) * 37.0f,
                         static_cast<PictureBlend>(i % 5), i % 2 == 0));
  }
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct {
    float x0, y0, x1, y1;
  } nothing[] = {{nan, 10, 20, 30},  {10, nan, 20, 30}, {10, 10, 20, inf}, {-inf, 10, 20, 30}, {10, -2e6f, 20, 30},
                 {10, 10, 3e6f, 30}, {-30, 10, -4, 30}, {70, 10, 90, 30},  {10, -40, 20, -3},  {10, 125, 20, 200}};
  std::vector<PictureQuad> with_nothing;
  for (size_t i = 0; i < drawn.size(); ++i) {
    with_nothing.push_back(drawn[i]);
    const auto& n = nothing[i % std::size(nothing)];
    with_nothing.push_back(Rect(t, n.x0, n.y0, n.x1, n.y1, PictureBlend::Opaque, false));
  }
  auto draw = [&](const std::vector<PictureQuad>& quads, int threads) {
    std::vector<uint32_t> px(kW * kH, 0xFF102030u);
    SoftTarget target;
    target.pixels = px.data();
    target.pitch = target.width = target.clip_x1 = kW;
    target.height = target.clip_y1 = kH;
    PictureBands bands(threads);
    bands.Draw(target, quads.data(), quads.size(), 1e9);
    return px;
  };
  const std::vector<uint32_t> one = draw(drawn, 1);
  EXPECT_GT(std::count(one.begin(), one.end(), 0xFF102030u), 0);
  EXPECT_LT(std::count(one.begin(), one.end(), 0xFF102030u), kW * kH / 4);
  for (int threads : {1, 2, 4, 9}) {
    EXPECT_TRUE(draw(drawn, threads) == one) << threads << " threads";
    EXPECT_TRUE(draw(with_nothing, threads) == one) << threads << " threads, with quads that draw nothing";
  }
}

// A frame queued whole while the clip rectangle changes: quads each kept
// within their own clip, and premultiplied layers laid between them. The
// bands draw what drawing each quad alone into its clip, and laying each
// layer's rows over the picture by hand, gives.
TEST(PictureBands, QuadsWithinTheirOwnClipAndLayersBetweenThemDrawAsOneByOne) {
  constexpr int kW = 150, kH = 130;
  std::mt19937 rng(23);
  Texels t{9, 6, {}};
  for (int i = 0; i < t.w * t.h; ++i) t.px.push_back(static_cast<uint32_t>(rng()));
  Texels layer{70, 32, {}};
  for (int i = 0; i < layer.w * layer.h; ++i) {
    const uint32_t a = rng() & 0xFF, r = rng() % (a + 1), g = rng() % (a + 1), b = rng() % (a + 1);
    layer.px.push_back(i % 5 == 0 ? 0 : a << 24 | r << 16 | g << 8 | b);
  }
  std::uniform_int_distribution<int> row(-20, kH + 20), column(-20, kW + 20);
  std::vector<PictureQuad> quads;
  for (int i = 0; i < 240; ++i) {
    PictureClip clip{column(rng), row(rng), column(rng), row(rng)};
    if (clip.x1 < clip.x0) std::swap(clip.x0, clip.x1);
    if (clip.y1 < clip.y0) std::swap(clip.y0, clip.y1);
    if (i % 9 == 4) {
      quads.push_back(LayerQuad(layer.View(), column(rng) - 40, row(rng) - 16, clip));
      continue;
    }
    const float x = static_cast<float>(column(rng)), y = static_cast<float>(row(rng)), size = 5.0f + (i % 7) * 9.5f;
    PictureQuad q = Rect(t, x, y, x + size, y + size * 0.8f, static_cast<PictureBlend>(i % 5), i % 2 == 0);
    q.clip = clip;
    quads.push_back(q);
  }
  const std::vector<uint32_t> background = [&] {
    std::vector<uint32_t> px(kW * kH);
    for (uint32_t& p : px) p = static_cast<uint32_t>(rng()) | 0xFF000000u;
    return px;
  }();
  SoftTarget whole;
  whole.pitch = whole.width = kW;
  whole.height = kH;
  whole.clip_x0 = 2;
  whole.clip_y0 = 3;
  whole.clip_x1 = kW - 1;
  whole.clip_y1 = kH - 4;
  std::vector<uint32_t> one = background;
  for (const PictureQuad& q : quads) {
    SoftTarget t = whole;
    t.pixels = one.data();
    t.clip_x0 = std::max(t.clip_x0, q.clip.x0);
    t.clip_y0 = std::max(t.clip_y0, q.clip.y0);
    t.clip_x1 = std::min(t.clip_x1, q.clip.x1);
    t.clip_y1 = std::min(t.clip_y1, q.clip.y1);
    if (q.blend != PictureBlend::Layer) {
      PictureQuad free = q;
      free.clip = PictureClip{};
      DrawPictureQuad(t, free);
      continue;
    }
    const int x = static_cast<int>(q.corner[0].x), y = static_cast<int>(q.corner[0].y);
    const int x0 = std::max(t.clip_x0, x), x1 = std::min(t.clip_x1, x + layer.w);
    for (int r = std::max(t.clip_y0, y); r < std::min(t.clip_y1, y + layer.h) && x0 < x1; ++r)
      LayPremultiplied(one.data() + r * kW + x0, layer.px.data() + (r - y) * layer.w + (x0 - x), x1 - x0);
  }
  size_t changed = 0;
  for (size_t i = 0; i < one.size(); ++i) changed += one[i] != background[i];
  EXPECT_GT(changed, one.size() / 3);
  for (int threads : {1, 2, 4, 7}) {
    std::vector<uint32_t> many = background;
    SoftTarget t = whole;
    t.pixels = many.data();
    PictureBands bands(threads);
    bands.Draw(t, quads.data(), quads.size(), 1e9);
    size_t differ = 0;
    for (size_t i = 0; i < one.size(); ++i) differ += one[i] != many[i];
    EXPECT_EQ(differ, 0u) << threads << " threads";
  }
}

}  // namespace
