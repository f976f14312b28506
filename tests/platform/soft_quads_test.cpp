// The soft back end's own quad rasteriser against SDL's software renderer:
// every quad it agrees to draw must leave the surface exactly as SDL's
// RenderGeometry leaves a copy of it (colour and alpha of every pixel), and
// a quad it refuses must leave the surface untouched.
#include "game/platform/soft_quads.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace vrl;

constexpr int kSurfaceW = 97, kSurfaceH = 71;
constexpr int kTexW = 16, kTexH = 12;
constexpr int kTexPitch = kTexW + 3;  // rows of texels lie apart

struct Clip {
  int x, y, w, h;  // w < 0: no clip rectangle
};

// One surface drawn by SDL's software renderer and one by our path, both
// starting from the same busy background (varied colours and alphas).
class SoftQuads : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 rng(7);
    background.resize(kSurfaceW * kSurfaceH);
    for (auto& p : background) p = static_cast<uint32_t>(rng());
    texels.assign(kTexPitch * kTexH, 0xFFDEADBEu);
    for (size_t i = 0; i < texels.size(); ++i) {
      if (i % kTexPitch >= kTexW) continue;
      const uint32_t rgb = static_cast<uint32_t>(rng()) & 0xFFFFFFu;
      // Transparent, opaque and partly transparent texels.
      const uint32_t alpha = i % 5 == 0 ? 0 : i % 5 == 1 ? 255 : static_cast<uint32_t>(rng()) & 0xFF;
      texels[i] = alpha << 24 | rgb;
    }
    ref = SDL_CreateRGBSurfaceWithFormat(0, kSurfaceW, kSurfaceH, 32, SDL_PIXELFORMAT_ARGB8888);
    ours = SDL_CreateRGBSurfaceWithFormat(0, kSurfaceW, kSurfaceH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(ref, nullptr);
    ASSERT_NE(ours, nullptr);
    renderer = SDL_CreateSoftwareRenderer(ref);
    ASSERT_NE(renderer, nullptr);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kTexW, kTexH);
    ASSERT_NE(texture, nullptr);
    SDL_UpdateTexture(texture, nullptr, texels.data(), kTexPitch * 4);
  }
  void TearDown() override {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (ref != nullptr) SDL_FreeSurface(ref);
    if (ours != nullptr) SDL_FreeSurface(ours);
  }

  static void Fill(SDL_Surface* s, const std::vector<uint32_t>& px) {
    for (int y = 0; y < kSurfaceH; ++y)
      std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, px.data() + y * kSurfaceW, kSurfaceW * 4);
  }
  static uint32_t At(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
  }
  // Pixels where the two surfaces differ, with the first one described.
  static int Differences(SDL_Surface* a, SDL_Surface* b, std::string& first) {
    int n = 0;
    for (int y = 0; y < kSurfaceH; ++y)
      for (int x = 0; x < kSurfaceW; ++x)
        if (At(a, x, y) != At(b, x, y) && n++ == 0) {
          char text[96];
          std::snprintf(text, sizeof text, "(%d, %d): sdl %08x ours %08x", x, y, At(a, x, y), At(b, x, y));
          first = text;
        }
    return n;
  }

  // Draws the quad both ways; true when our path drew it. Either way the
  // surfaces must then agree (a refused quad is not drawn by us, and is
  // not compared against SDL's drawing of it).
  bool DrawBoth(const SoftCorner c[4], SDL_BlendMode mode, SoftBlend blend, const Clip& clip,
                const std::string& label) {
    Fill(ref, background);
    Fill(ours, background);
    SDL_SetTextureBlendMode(texture, mode);
    if (clip.w < 0) {
      SDL_RenderSetClipRect(renderer, nullptr);
    } else {
      const SDL_Rect r{clip.x, clip.y, clip.w, clip.h};
      SDL_RenderSetClipRect(renderer, &r);
    }
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
      v[i].position = SDL_FPoint{c[i].x, c[i].y};
      v[i].color = SDL_Color{c[i].r, c[i].g, c[i].b, c[i].a};
      v[i].tex_coord = SDL_FPoint{c[i].u, c[i].v};
    }
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SoftTarget target;
    target.pixels = static_cast<uint32_t*>(ours->pixels);
    target.pitch = ours->pitch / 4;
    target.width = kSurfaceW;
    target.height = kSurfaceH;
    target.clip_x0 = clip.w < 0 ? 0 : std::max(clip.x, 0);
    target.clip_y0 = clip.w < 0 ? 0 : std::max(clip.y, 0);
    target.clip_x1 = clip.w < 0 ? kSurfaceW : std::min(clip.x + clip.w, kSurfaceW);
    target.clip_y1 = clip.w < 0 ? kSurfaceH : std::min(clip.y + clip.h, kSurfaceH);
    const bool drawn = DrawSoftQuad(target, SoftTexture{texels.data(), kTexPitch, kTexW, kTexH}, blend, c);
    std::string first;
    if (!drawn) {
      EXPECT_EQ(Differences(ref, ours, first), 0) << label << ": a refused quad changed the surface at " << first;
      return false;
    }
    SDL_RenderGeometry(renderer, texture, v, 4, kIndices, 6);
    EXPECT_EQ(Differences(ref, ours, first), 0) << label << ": first difference at " << first;
    return true;
  }

  std::vector<uint32_t> background, texels;
  SDL_Surface* ref = nullptr;
  SDL_Surface* ours = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
};

struct Mode {
  SDL_BlendMode sdl;
  SoftBlend ours;
  const char* name;
};
const Mode kModes[] = {{SDL_BLENDMODE_NONE, SoftBlend::None, "none"},
                       {SDL_BLENDMODE_BLEND, SoftBlend::Blend, "blend"},
                       {SDL_BLENDMODE_ADD, SoftBlend::Add, "add"},
                       {SDL_BLENDMODE_MOD, SoftBlend::Mod, "mod"}};

// A rectangle of w x h around (cx, cy) turned by `angle` radians, mapping
// the texture's (u0, v0)-(u1, v1).
void Turned(SoftCorner c[4], float cx, float cy, float w, float h, float angle, float u0, float v0, float u1,
            float v1) {
  const float dx[4] = {-w / 2, w / 2, w / 2, -w / 2}, dy[4] = {-h / 2, -h / 2, h / 2, h / 2};
  const float u[4] = {u0, u1, u1, u0}, v[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) {
    c[i].x = cx + dx[i] * std::cos(angle) - dy[i] * std::sin(angle);
    c[i].y = cy + dx[i] * std::sin(angle) + dy[i] * std::cos(angle);
    c[i].u = u[i];
    c[i].v = v[i];
  }
}

void Colour(SoftCorner c[4], uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  for (int i = 0; i < 4; ++i) {
    c[i].r = r;
    c[i].g = g;
    c[i].b = b;
    c[i].a = a;
  }
}

TEST_F(SoftQuads, ChosenQuadsMatchSdlInEveryBlendMode) {
  struct Case {
    const char* name;
    float cx, cy, w, h, angle, u0, v0, u1, v1;
    uint8_t r, g, b, a;
    Clip clip;
  };
  const Case cases[] = {
      {"turned a little", 40, 30, 24, 18, 0.3f, 0, 0, 1, 1, 255, 255, 255, 255, {0, 0, -1, -1}},
      {"turned a quarter and more", 50.5f, 35.25f, 30, 12, 1.9f, 0, 0, 1, 1, 200, 90, 255, 255, {0, 0, -1, -1}},
      {"modulated alpha", 45, 33, 40, 40, 0.8f, 0, 0, 1, 1, 255, 255, 255, 120, {0, 0, -1, -1}},
      {"colour and alpha", 45, 33, 33, 21, 2.7f, 0, 0, 1, 1, 30, 200, 77, 200, {0, 0, -1, -1}},
      {"part of the texture, mirrored",
       30,
       40,
       20,
       26,
       0.5f,
       0.75f,
       0.25f,
       0.25f,
       0.75f,
       255,
       255,
       255,
       255,
       {0, 0, -1, -1}},
      {"flipped", 30, 40, 20, 26, 4.0f, 0, 1, 1, 0, 255, 128, 255, 255, {0, 0, -1, -1}},
      {"larger than the surface", 48, 35, 160, 130, 0.4f, 0, 0, 1, 1, 255, 255, 255, 255, {0, 0, -1, -1}},
      {"over the top-left corner", 3, 2, 30, 30, 0.7f, 0, 0, 1, 1, 255, 255, 255, 255, {0, 0, -1, -1}},
      {"over the bottom-right corner", 95, 70, 30, 30, 1.2f, 0, 0, 1, 1, 255, 255, 255, 255, {0, 0, -1, -1}},
      {"clipped", 45, 33, 50, 40, 0.6f, 0, 0, 1, 1, 255, 255, 255, 255, {20, 15, 31, 22}},
      {"clip rectangle reaching off the surface",
       45,
       33,
       50,
       40,
       0.6f,
       0,
       0,
       1,
       1,
       255,
       255,
       255,
       255,
       {-10, 40, 60, 90}},
      {"a sliver", 40, 30, 60, 1.5f, 0.05f, 0, 0, 1, 1, 255, 255, 255, 255, {0, 0, -1, -1}},
      {"tiny", 40.7f, 30.2f, 2.5f, 2.5f, 0.9f, 0, 0, 1, 1, 255, 255, 255, 255, {0, 0, -1, -1}},
      {"one texel column stretched", 40, 30, 30, 20, 0.2f, 0.5f, 0, 0.5625f, 1, 255, 255, 255, 255, {0, 0, -1, -1}},
  };
  for (const Mode& m : kModes)
    for (const Case& k : cases) {
      SoftCorner c[4];
      Turned(c, k.cx, k.cy, k.w, k.h, k.angle, k.u0, k.v0, k.u1, k.v1);
      Colour(c, k.r, k.g, k.b, k.a);
      EXPECT_TRUE(DrawBoth(c, m.sdl, m.ours, k.clip, std::string(k.name) + " / " + m.name))
          << k.name << " / " << m.name << " was left to SDL";
    }
}

TEST_F(SoftQuads, FreeFormQuadsMatchSdl) {
  // Corners as the frame hands them for drips and bands: trapezoids,
  // bow-ties, quads with a corner inside, both windings.
  const float quads[][8] = {
      {10, 10, 26, 10, 40, 60, 32, 60},    // a drip: narrow top, offset bottom
      {60, 5, 70, 5, 62, 68, 55, 68},      // leaning the other way
      {20, 20, 70, 25, 20, 50, 70, 45},    // crossed (bow-tie)
      {20, 20, 20, 50, 70, 50, 70, 20},    // anticlockwise rectangle ...
      {10, 40, 50, 30, 80, 40, 50, 50},    // diamond
      {30, 30, 60, 30, 45, 35, 45, 60},    // a corner pulled inside
      {-20, -20, 40, 10, 30, 90, -30, 60}  // mostly off the surface
  };
  int drawn = 0, total = 0;
  for (const Mode& m : kModes)
    for (const auto& q : quads) {
      SoftCorner c[4];
      const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
      for (int i = 0; i < 4; ++i) c[i] = {q[2 * i], q[2 * i + 1], u[i], v[i]};
      Colour(c, 255, 255, 255, 180);
      drawn += DrawBoth(c, m.sdl, m.ours, {0, 0, -1, -1}, m.name) ? 1 : 0;
      ++total;
    }
  // The axis-aligned rectangle is a stretched rectangle copy: SDL's own.
  EXPECT_EQ(drawn, total - 4);
}

TEST_F(SoftQuads, RandomQuadsMatchSdl) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> pos(-30.0f, 130.0f), size(0.5f, 70.0f), turn(0.0f, 6.3f), unit(0.0f, 1.0f);
  int drawn = 0;
  constexpr int kQuads = 400;
  for (int n = 0; n < kQuads; ++n) {
    SoftCorner c[4];
    float u0 = unit(rng), u1 = unit(rng), v0 = unit(rng), v1 = unit(rng);
    Turned(c, pos(rng), pos(rng), size(rng), size(rng), turn(rng), u0, v0, u1, v1);
    const auto byte = [&] { return static_cast<uint8_t>(rng() % 4 == 0 ? 255 : rng() & 0xFF); };
    Colour(c, byte(), byte(), byte(), byte());
    const Mode& m = kModes[rng() % 4];
    const Clip clip = rng() % 3 == 0 ? Clip{static_cast<int>(rng() % 60) - 10, static_cast<int>(rng() % 50) - 10,
                                            static_cast<int>(rng() % 80), static_cast<int>(rng() % 60)}
                                     : Clip{0, 0, -1, -1};
    drawn += DrawBoth(c, m.sdl, m.ours, clip, "random quad " + std::to_string(n)) ? 1 : 0;
  }
  // Turned rectangles are almost never axis-aligned: nearly all are ours.
  EXPECT_GT(drawn, kQuads * 9 / 10);
}

// Rectangle corners (top-left, top-right, bottom-right, bottom-left) over
// the texels (u0, v0)-(u1, v1).
void Rectangle(SoftCorner c[4], float x, float y, float w, float h, float u0, float v0, float u1, float v1) {
  const float xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
  const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) {
    c[i].x = xs[i];
    c[i].y = ys[i];
    c[i].u = us[i];
    c[i].v = vs[i];
  }
}

TEST_F(SoftQuads, RectangleCopiesMatchSdl) {
  struct Case {
    const char* name;
    float x, y, w, h, u0, v0, u1, v1;
    uint8_t r, g, b, a;
    bool blend;  // else an opaque copy
    Clip clip;
    bool ours;  // else left to SDL
  };
  const float ph = 1.0f / kTexH, pw = 1.0f / kTexW;
  const Case cases[] = {
      {"whole texture copied", 20, 15, 16, 12, 0, 0, 1, 1, 255, 255, 255, 255, false, {0, 0, -1, -1}, true},
      {"part copied", 30, 40, 8, 6, 4 * pw, 3 * ph, 12 * pw, 9 * ph, 255, 255, 255, 255, false, {0, 0, -1, -1}, true},
      {"copied over the left edge", -5, 10, 16, 12, 0, 0, 1, 1, 255, 255, 255, 255, false, {0, 0, -1, -1}, true},
      {"copied over the bottom-right corner",
       90,
       66,
       16,
       12,
       0,
       0,
       1,
       1,
       255,
       255,
       255,
       255,
       false,
       {0, 0, -1, -1},
       true},
      {"copied at half pixels", 20.5f, 15.5f, 16, 12, 0, 0, 1, 1, 255, 255, 255, 255, false, {0, 0, -1, -1}, true},
      {"copied from just left of the surface",
       -0.75f,
       3,
       16,
       12,
       0,
       0,
       1,
       1,
       255,
       255,
       255,
       255,
       false,
       {0, 0, -1, -1},
       true},
      {"copied, clipped", 20, 15, 16, 12, 0, 0, 1, 1, 255, 255, 255, 255, false, {25, 18, 5, 4}, true},
      {"tinted blend", 20, 15, 16, 12, 0, 0, 1, 1, 90, 200, 30, 255, true, {0, 0, -1, -1}, true},
      {"faded blend", 20, 15, 16, 12, 0, 0, 1, 1, 255, 255, 255, 100, true, {0, 0, -1, -1}, true},
      {"tinted and faded part",
       40,
       30,
       5,
       7,
       2 * pw,
       1 * ph,
       7 * pw,
       8 * ph,
       10,
       20,
       250,
       77,
       true,
       {0, 0, -1, -1},
       true},
      {"tinted blend clipped at the surface", 85, -4, 16, 12, 0, 0, 1, 1, 90, 200, 30, 255, true, {0, 0, -1, -1}, true},
      {"tinted blend, clipped", 20, 15, 16, 12, 0, 0, 1, 1, 90, 200, 30, 255, true, {18, 20, 7, 30}, true},
      {"tinted blend off the surface", 120, 15, 16, 12, 0, 0, 1, 1, 90, 200, 30, 255, true, {0, 0, -1, -1}, true},
      // SDL's own blitters or scaling: left to it.
      {"plain blend", 20, 15, 16, 12, 0, 0, 1, 1, 255, 255, 255, 255, true, {0, 0, -1, -1}, false},
      {"tinted copy", 20, 15, 16, 12, 0, 0, 1, 1, 90, 200, 30, 255, false, {0, 0, -1, -1}, false},
      {"stretched", 20, 15, 32, 12, 0, 0, 1, 1, 90, 200, 30, 255, true, {0, 0, -1, -1}, false},
      {"mirrored", 20, 15, 16, 12, 1, 0, 0, 1, 90, 200, 30, 255, true, {0, 0, -1, -1}, false},
      {"flipped", 20, 15, 16, 12, 0, 1, 1, 0, 255, 255, 255, 255, false, {0, 0, -1, -1}, false},
  };
  for (const Case& k : cases) {
    SoftCorner c[4];
    Rectangle(c, k.x, k.y, k.w, k.h, k.u0, k.v0, k.u1, k.v1);
    Colour(c, k.r, k.g, k.b, k.a);
    const Mode& m = kModes[k.blend ? 1 : 0];
    EXPECT_EQ(DrawBoth(c, m.sdl, m.ours, k.clip, k.name), k.ours) << k.name;
  }
  // Added and multiplied rectangles are SDL's too.
  SoftCorner c[4];
  Rectangle(c, 20, 15, 16, 12, 0, 0, 1, 1);
  Colour(c, 90, 200, 30, 255);
  EXPECT_FALSE(DrawBoth(c, SDL_BLENDMODE_ADD, SoftBlend::Add, {0, 0, -1, -1}, "added"));
  EXPECT_FALSE(DrawBoth(c, SDL_BLENDMODE_MOD, SoftBlend::Mod, {0, 0, -1, -1}, "multiplied"));
}

TEST_F(SoftQuads, QuadsSdlWouldHandleOtherwiseAreRefused) {
  SoftCorner c[4];
  // Corners of different colours: SDL blends the colours across the quad.
  Turned(c, 40, 30, 20, 10, 0.5f, 0, 0, 1, 1);
  c[2].r = 10;
  EXPECT_FALSE(DrawBoth(c, SDL_BLENDMODE_BLEND, SoftBlend::Blend, {0, 0, -1, -1}, "gradient"));
  // Texture coordinates outside the texture: SDL refuses the call.
  Turned(c, 40, 30, 20, 10, 0.5f, 0, 0, 1.5f, 1);
  EXPECT_FALSE(DrawBoth(c, SDL_BLENDMODE_BLEND, SoftBlend::Blend, {0, 0, -1, -1}, "outside the texture"));
  // Corners so far away that SDL's integer arithmetic would overflow.
  Turned(c, 40, 30, 12000, 9000, 0.5f, 0, 0, 1, 1);
  EXPECT_FALSE(DrawBoth(c, SDL_BLENDMODE_BLEND, SoftBlend::Blend, {0, 0, -1, -1}, "huge"));
  Turned(c, 40, 30, 20, 10, 0.5f, 0, 0, 1, 1);
  c[1].x = std::nanf("");
  EXPECT_FALSE(DrawBoth(c, SDL_BLENDMODE_BLEND, SoftBlend::Blend, {0, 0, -1, -1}, "not a number"));
  // A column of texture coordinates on the texture's right edge: SDL
  // would read past it.
  Turned(c, 40, 30, 20, 10, 0.5f, 1, 0, 1, 1);
  EXPECT_FALSE(DrawBoth(c, SDL_BLENDMODE_BLEND, SoftBlend::Blend, {0, 0, -1, -1}, "edge column"));
}

TEST_F(SoftQuads, QuadsWhollyOffTheClipDrawNothing) {
  SoftCorner c[4];
  const Clip clips[] = {{0, 0, -1, -1}, {30, 20, 10, 10}, {10, 10, 0, 0}};
  const float centres[][2] = {{-40, 30}, {140, 30}, {40, -40}, {40, 120}, {5000, 9000}, {-9000, -20000}};
  for (const Clip& clip : clips)
    for (const auto& at : centres) {
      Turned(c, at[0], at[1], 20, 10, 0.5f, 0, 0, 1, 1);
      EXPECT_TRUE(DrawBoth(c, SDL_BLENDMODE_BLEND, SoftBlend::Blend, clip, "off the clip"));
    }
}

}  // namespace
