// The renderer: pattern coordinates, the off-screen software back end's
// pixels and the null back end's counting.
#include "game/platform/power_graph.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

#include "game/platform/quad_batch.h"

namespace {

using namespace vrl;

// Pixel (x, y) of the soft surface as 0xRRGGBB.
uint32_t Pixel(TPowerGraph& g, int x, int y) {
  SDL_Surface* s = g.Surface();
  const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
  return row[x] & 0xFFFFFF;
}

// The renderer strings of rasterisers that run on the processor, told
// from those of GPUs; and the switch that chooses who draws a window.
TEST(WindowRasterChoice, SoftwareRasterisersAreToldFromGpusAndTheSwitchReads) {
  const struct {
    const char* name;
    bool software;
  } names[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"LLVMPIPE", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49)", false},
      {"", false},
      {nullptr, false},
  };
  for (const auto& n : names) EXPECT_EQ(NamesSoftwareRasteriser(n.name), n.software) << (n.name ? n.name : "null");
  const struct {
    const char* text;
    WindowRaster raster;
  } switches[] = {{"own", WindowRaster::Own}, {"gpu", WindowRaster::Gpu},  {nullptr, WindowRaster::Auto},
                  {"", WindowRaster::Auto},   {"OWN", WindowRaster::Auto}, {"soft", WindowRaster::Auto}};
  for (const auto& c : switches) EXPECT_EQ(WindowRasterFromText(c.text), c.raster) << (c.text ? c.text : "null");
}

class SoftGraph : public ::testing::Test {
 protected:
  void SetUp() override {
    g.Width = 64;
    g.Height = 48;
    ASSERT_TRUE(g.Initialize(VideoBackend::Soft)) << g.ErrorText();
  }
  // An image of one 8 x 8 texture cut into 4 x 4 patterns, each a solid
  // colour (0xAARRGGBB texels).
  void MakeImage(const uint32_t colours[4]) {
    std::vector<uint32_t> px(64);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) px[y * 8 + x] = colours[(y / 4) * 2 + x / 4];
    ASSERT_EQ(img.Initialize(g, 8, 8, 1, 4, 4), 0);
    ASSERT_EQ(img.Upload(g, 0, px.data()), 0);
  }
  // The ways the device is made anew, by name; `times` rounds of them.
  std::vector<std::pair<const char*, std::function<bool()>>> WaysToRenew(int times) {
    std::vector<std::pair<const char*, std::function<bool()>>> ways;
    for (int i = 0; i < times; ++i) {
      ways.emplace_back(i == 0 ? "reset" : "reset again", [this] { return g.ResetDevice(); });
      ways.emplace_back(i == 0 ? "finalize and initialize" : "finalize and initialize again", [this] {
        g.Finalize();
        return g.Initialize(VideoBackend::Soft);
      });
    }
    return ways;
  }
  TPowerGraph g;
  PowerImage img;
};

TEST_F(SoftGraph, ClearAndColouredRectangleUseTheGameColourOrder) {
  g.Clear(0xFF000000u | 0x00FF00);  // $AABBGGRR: green
  EXPECT_EQ(Pixel(g, 0, 0), 0x00FF00u);
  g.FillRect(10, 10, 5, 5, 0xFF0000FFu, 0);  // red in the low byte
  EXPECT_EQ(Pixel(g, 10, 10), 0xFF0000u);
  EXPECT_EQ(Pixel(g, 14, 14), 0xFF0000u);
  EXPECT_EQ(Pixel(g, 15, 15), 0x00FF00u);
  g.FillQuad(20, 20, 30, 20, 30, 30, 20, 30, 0xFFFF0000u, 0);  // blue
  EXPECT_EQ(Pixel(g, 25, 25), 0x0000FFu);
}

TEST_F(SoftGraph, WireframeDrawsTheEdgesOnly) {
  g.Clear(0xFF000000u);
  g.FillMode = TPowerGraph::kFillWireframe;
  g.FillQuad(20, 20, 40, 20, 40, 40, 20, 40, 0xFF00FF00u, 0);
  EXPECT_EQ(Pixel(g, 30, 20), 0x00FF00u);  // top edge
  EXPECT_EQ(Pixel(g, 20, 30), 0x00FF00u);  // left edge
  EXPECT_EQ(Pixel(g, 35, 25), 0x000000u);  // inside stays empty
  g.FillMode = TPowerGraph::kFillSolid;
  g.FillQuad(20, 20, 40, 20, 40, 40, 20, 40, 0xFF00FF00u, 0);
  EXPECT_EQ(Pixel(g, 35, 25), 0x00FF00u);
}

TEST_F(SoftGraph, AdditiveAndAlphaBlends) {
  g.Clear(0xFF000080u);                    // red 0x80
  g.FillRect(0, 0, 8, 8, 0xFF000040u, 1);  // additive red 0x40
  EXPECT_EQ(Pixel(g, 1, 1), 0xC00000u);
  g.FillRect(8, 0, 8, 8, 0xFF0000FFu, 1);  // saturates
  EXPECT_EQ(Pixel(g, 9, 1), 0xFF0000u);
  g.FillRect(16, 0, 8, 8, 0x80FF0000u, 2);  // half-transparent blue over red 0x80
  const uint32_t p = Pixel(g, 17, 1);
  EXPECT_NEAR(static_cast<int>(p >> 16), 0x40, 2);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 0x80, 2);
  g.FillRect(24, 0, 8, 8, 0xFF000080u, 4);  // multiply: 0x80 x 0x80
  EXPECT_NEAR(static_cast<int>(Pixel(g, 25, 1) >> 16), 0x40, 2);
}

TEST_F(SoftGraph, ClipRectangleAndDrawingOffset) {
  g.Clear(0xFF000000u);
  g.SetClipRect(10, 10, 10, 10);
  g.FillRect(0, 0, 64, 48, 0xFFFFFFFFu, 0);
  EXPECT_EQ(Pixel(g, 10, 10), 0xFFFFFFu);
  EXPECT_EQ(Pixel(g, 19, 19), 0xFFFFFFu);
  EXPECT_EQ(Pixel(g, 9, 10), 0u);
  EXPECT_EQ(Pixel(g, 20, 19), 0u);
  g.ResetClipRect();
  g.SetDrawOffset(30, 5);
  g.FillRect(0, 0, 2, 2, 0xFF00FF00u, 0);
  EXPECT_EQ(Pixel(g, 30, 5), 0x00FF00u);
  EXPECT_EQ(Pixel(g, 0, 0), 0u);
}

// A clear fills every pixel of the surface with the colour, its alpha
// too, whatever the clip rectangle, which holds for what is drawn after.
TEST_F(SoftGraph, ClearFillsTheWholeSurfaceAndKeepsTheClipRectangle) {
  g.SetClipRect(10, 8, 20, 16);
  for (uint32_t colour : {0x80C04020u, 0xFF000000u, 0x00000000u, 0x01FFFFFEu}) {
    g.Clear(colour);
    SDL_Surface* s = g.Surface();
    const uint32_t want =
        SDL_MapRGBA(s->format, colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, colour >> 24);
    int differing = 0;
    for (int y = 0; y < s->h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < s->w; ++x) differing += row[x] != want;
    }
    EXPECT_EQ(differing, 0) << std::hex << colour;
  }
  g.FillRect(0, 0, 64, 48, 0xFF0000FFu, 0);
  EXPECT_EQ(Pixel(g, 10, 8), 0xFF0000u);
  EXPECT_EQ(Pixel(g, 29, 23), 0xFF0000u);
  EXPECT_EQ(Pixel(g, 9, 8), 0xFEFFFFu);  // $AABBGGRR to 0xRRGGBB
  EXPECT_EQ(Pixel(g, 30, 23), 0xFEFFFFu);
}

// The pixels counted for each drawing: what lands within the clip
// rectangle and the surface, after the drawing offset.
TEST_F(SoftGraph, CountsThePixelsQuadsCoverInTheView) {
  const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  MakeImage(colours);
  struct Case {
    const char* what;
    int clip[4];  // x, y, w, h; w 0: none
    int offset_x, x, y, scale;
    double pixels;
  };
  const Case cases[] = {
      {"whole", {0, 0, 0, 0}, 0, 10, 10, 256, 16},
      {"doubled", {0, 0, 0, 0}, 0, 10, 10, 512, 64},
      {"half off the left", {0, 0, 0, 0}, 0, -2, 10, 256, 8},
      {"moved off by the offset", {0, 0, 0, 0}, -20, 10, 10, 256, 0},
      {"past the bottom right", {0, 0, 0, 0}, 0, 62, 47, 256, 2},
      {"cut by the clip rectangle", {11, 0, 10, 48}, 0, 10, 10, 512, 7 * 8},
  };
  for (const Case& c : cases) {
    if (c.clip[2] > 0) g.SetClipRect(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
    g.SetDrawOffset(c.offset_x, 0);
    const double before = g.Counts().pixels;
    g.DrawScaled(img, c.x, c.y, c.scale, 0, 2);
    EXPECT_DOUBLE_EQ(g.Counts().pixels - before, c.pixels) << c.what;
    g.ResetClipRect();
  }
}

TEST_F(SoftGraph, PatternsDrawAtNaturalScaledAndMirrored) {
  const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  MakeImage(colours);
  g.Antialias = false;
  g.Clear(0xFF000000u);
  g.Draw(img, 0, 0, 1, 0);  // pattern 1: green
  EXPECT_EQ(Pixel(g, 0, 0), 0x00FF00u);
  EXPECT_EQ(Pixel(g, 3, 3), 0x00FF00u);
  EXPECT_EQ(Pixel(g, 4, 4), 0u);
  g.DrawScaled(img, 10, 0, 512, 2, 0);  // pattern 2 at double size: blue 8 x 8
  EXPECT_EQ(Pixel(g, 17, 7), 0x0000FFu);
  EXPECT_EQ(Pixel(g, 18, 8), 0u);
  g.DrawColored(img, 20, 0, 0xFF0000FFu, 3, 0);  // white times red
  EXPECT_EQ(Pixel(g, 21, 1), 0xFF0000u);
  g.DrawRotated(img, 40, 20, 64, 256, 0, 0);  // centred, as stored
  EXPECT_EQ(Pixel(g, 40, 20), 0xFF0000u);
  EXPECT_EQ(Pixel(g, 45, 20), 0u);
  g.FillRect(0, 0, 64, 48, 0xFF000000u, 0);
  g.TexQuad(img, 0, 0, 8, 0, 8, 8, 0, 8, 0, 0);
  EXPECT_EQ(Pixel(g, 4, 4), 0xFF0000u);
}

// Rotated drawings: byte angle 64 draws the pattern as stored (pixel for
// pixel what Draw puts there), and every further quarter (64 steps) turns it
// a quarter clockwise on screen.
TEST_F(SoftGraph, RotatedDrawingsTurnClockwiseFromSixtyFour) {
  // One 8 x 8 pattern in four solid quadrants: red, green / blue, white.
  const uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu, white = 0xFFFFFFFFu;
  std::vector<uint32_t> px(64);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) px[y * 8 + x] = y < 4 ? (x < 4 ? red : green) : (x < 4 ? blue : white);
  ASSERT_EQ(img.Initialize(g, 8, 8, 1, 8, 8), 0);
  ASSERT_EQ(img.Upload(g, 0, px.data()), 0);
  g.Antialias = false;

  // Angle 64 matches the unrotated Draw everywhere, mirrored or not.
  for (uint32_t effect : {0u, 0x200u}) {
    g.Clear(0xFF000000u);
    g.Draw(img, 10, 10, 0, effect);
    g.DrawRotated(img, 34, 14, 64, 256, 0, effect);  // centred on (34, 14): covers 30..37 x 10..17
    for (int y = 8; y < 20; ++y)
      for (int x = 8; x < 20; ++x)
        EXPECT_EQ(Pixel(g, x + 20, y), Pixel(g, x, y)) << x << "," << y << " effect " << effect;
  }

  // Quadrant colours (0xRRGGBB) after the turn: top-left, top-right,
  // bottom-right, bottom-left.
  const uint32_t r = 0xFF0000u, gr = 0x00FF00u, b = 0x0000FFu, w = 0xFFFFFFu;
  struct Case {
    int angle;
    uint32_t tl, tr, br, bl;
  };
  const Case cases[] = {
      {64, r, gr, w, b},   // as stored
      {128, b, r, gr, w},  // a quarter clockwise
      {192, w, b, r, gr},  // half a turn
      {0, gr, w, b, r},    // a quarter anticlockwise
      {256, gr, w, b, r},  // a full turn on from 0
      {320, r, gr, w, b},  // a full turn on from 64
      {-64, w, b, r, gr},  // negative angles wrap
  };
  for (const Case& c : cases) {
    g.Clear(0xFF000000u);
    g.DrawRotated(img, 20, 20, c.angle, 256, 0, 0);  // covers 16..23 x 16..23
    EXPECT_EQ(Pixel(g, 17, 17), c.tl) << "angle " << c.angle;
    EXPECT_EQ(Pixel(g, 22, 17), c.tr) << "angle " << c.angle;
    EXPECT_EQ(Pixel(g, 22, 22), c.br) << "angle " << c.angle;
    EXPECT_EQ(Pixel(g, 17, 22), c.bl) << "angle " << c.angle;
    EXPECT_EQ(Pixel(g, 15, 20), 0u) << "angle " << c.angle;
    EXPECT_EQ(Pixel(g, 24, 20), 0u) << "angle " << c.angle;
  }

  // A wide pattern turned a quarter stands upright: 8 x 4 becomes 4 x 8.
  PowerImage wide;
  std::vector<uint32_t> wpx(32, red);
  ASSERT_EQ(wide.Initialize(g, 8, 4, 1, 8, 4), 0);
  ASSERT_EQ(wide.Upload(g, 0, wpx.data()), 0);
  g.Clear(0xFF000000u);
  g.DrawRotated(wide, 20, 20, 128, 256, 0, 0);
  EXPECT_EQ(Pixel(g, 20, 16), r);
  EXPECT_EQ(Pixel(g, 20, 23), r);
  EXPECT_EQ(Pixel(g, 17, 20), 0u);
  EXPECT_EQ(Pixel(g, 22, 20), 0u);
  wide.Finalize(g);
}

// The turn of a byte angle, read from a table, is bit for bit what the
// library's cosine and sine give for it: every angle of a turn and the
// wraps on either side, down to negative angles and the ends of int.
TEST(ByteAngleTurn, EqualsTheLibrarysCosineAndSine) {
  std::vector<int> angles;
  for (int angle = -600; angle <= 600; ++angle) angles.push_back(angle);
  for (int angle : {INT_MAX, INT_MAX - 100, INT_MIN + 64, INT_MIN + 300}) angles.push_back(angle);
  for (int angle : angles) {
    const double a = ((angle - 64) % 256) * (2.0 * M_PI / 256.0);
    double cosine = 2, sine = 2;
    ByteAngleTurn(angle, cosine, sine);
    EXPECT_EQ(std::bit_cast<uint64_t>(cosine), std::bit_cast<uint64_t>(std::cos(a))) << "angle " << angle;
    EXPECT_EQ(std::bit_cast<uint64_t>(sine), std::bit_cast<uint64_t>(std::sin(a))) << "angle " << angle;
  }
}

TEST_F(SoftGraph, FrameReadBackIsTheSurface) {
  g.Clear(0xFF204060u);
  g.FillRect(1, 2, 1, 1, 0xFF0000FFu, 0);
  g.Present();
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(g.ReadFrame(rgb, w, h));
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  EXPECT_EQ(rgb[0], 0x60);
  EXPECT_EQ(rgb[1], 0x40);
  EXPECT_EQ(rgb[2], 0x20);
  const size_t at = (2 * 64 + 1) * 3;
  EXPECT_EQ(rgb[at], 0xFF);
  EXPECT_EQ(rgb[at + 1], 0);
}

TEST_F(SoftGraph, DeviceResetBringsTexturesBack) {
  const uint32_t colours[4] = {0xFF123456u, 0xFF123456u, 0xFF123456u, 0xFF123456u};
  MakeImage(colours);
  ASSERT_TRUE(g.ResetDevice());
  g.Antialias = false;
  g.Clear(0xFF000000u);
  g.Draw(img, 0, 0, 0, 0);
  EXPECT_EQ(Pixel(g, 1, 1), 0x123456u);
  img.Finalize(g);
  EXPECT_EQ(g.LiveTextureCount(), 0);
}

// The soft surface keeps no copy of its textures: they are read back from
// the old device, every pattern of them, however often it is made anew.
TEST_F(SoftGraph, TexturesSurviveEveryWayTheDeviceIsMadeAnew) {
  const uint32_t colours[4] = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u};
  MakeImage(colours);
  for (const auto& [name, renew] : WaysToRenew(2)) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(renew());
    g.Antialias = false;
    for (int pattern = 0; pattern < 4; ++pattern) {
      g.Clear(0xFF000000u);
      g.Draw(img, 0, 0, pattern, 0);
      EXPECT_EQ(Pixel(g, 1, 1), colours[pattern] & 0xFFFFFFu) << "pattern " << pattern;
    }
    EXPECT_EQ(g.LiveTextureCount(), 1);
  }
}

// Pictures of every kind (runs of one value, texels all different) come
// back from a new device texel for texel.
TEST_F(SoftGraph, EveryTexelSurvivesANewDevice) {
  std::mt19937 random(3);
  std::vector<uint32_t> px(32 * 16);
  for (size_t i = 0; i < px.size(); ++i)
    px[i] = i % 32 < 8 ? 0xFF000000u : i % 32 < 12 ? 0xFF00FF00u : 0xFF000000u | (random() & 0xFFFFFFu);
  ASSERT_EQ(img.Initialize(g, 32, 16, 1, 0, 0), 0);
  ASSERT_EQ(img.Upload(g, 0, px.data()), 0);
  for (const auto& [name, renew] : WaysToRenew(1)) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(renew());
    g.Antialias = false;
    g.Clear(0xFF000000u);
    g.Draw(img, 0, 0, 0, 0);
    int wrong = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x) wrong += Pixel(g, x, y) != (px[static_cast<size_t>(y * 32 + x)] & 0xFFFFFFu);
    EXPECT_EQ(wrong, 0);
  }
}

// The renderer holds textured quads back and draws them grouped by texture
// and blend: the picture is the one the quads give drawn one by one (each
// read of the surface draws what is held), whatever they overlap and
// however they blend, adding quads passing one another included.
TEST(SoftGraphGroups, HeldQuadsGiveThePictureOfQuadsDrawnOneByOne) {
  std::vector<uint32_t> pictures[2];
  for (int one_by_one = 0; one_by_one < 2; ++one_by_one) {
    TPowerGraph g;
    g.Width = 160;
    g.Height = 120;
    ASSERT_TRUE(g.Initialize(VideoBackend::Soft)) << g.ErrorText();
    g.Antialias = false;
    // Two images of 16 x 16 patterns with every alpha from clear to opaque.
    PowerImage img[2];
    for (int i = 0; i < 2; ++i) {
      std::vector<uint32_t> px(32 * 32);
      for (size_t k = 0; k < px.size(); ++k)
        px[k] = (static_cast<uint32_t>((k * 37 + static_cast<size_t>(i) * 101) % 256) << 24) |
                static_cast<uint32_t>(k * 2654435761u >> 8 & 0xFFFFFF);
      ASSERT_EQ(img[i].Initialize(g, 32, 32, 1, 16, 16), 0);
      ASSERT_EQ(img[i].Upload(g, 0, px.data()), 0);
    }
    std::mt19937 rng(99);
    const uint32_t effects[] = {0x102, 0x103, 1, 3, 2, 4, 0, 0x302};
    g.Clear(0xFF405060u);
    for (int n = 0; n < 600; ++n) {
      if (n == 300) g.SetClipRect(20, 10, 100, 90);
      if (n == 450) g.ResetClipRect();
      const PowerImage& im = img[rng() % 2];
      const int x = static_cast<int>(rng() % 180) - 10, y = static_cast<int>(rng() % 140) - 10;
      const int pattern = static_cast<int>(rng() % 4);
      const uint32_t effect = effects[rng() % std::size(effects)];
      const uint32_t colour = 0x20000000u * (rng() % 8) | (rng() & 0xFFFFFF);
      switch (rng() % 3) {
        case 0:
          g.Draw(im, x, y, pattern, effect);
          break;
        case 1:
          g.DrawRotatedColored(im, x, y, static_cast<int>(rng() % 256), 128 + static_cast<int>(rng() % 512), colour,
                               pattern, effect);
          break;
        default:
          g.DrawColoredScaled(im, x, y, 64 + static_cast<int>(rng() % 384), colour, pattern, effect);
          break;
      }
      if (one_by_one == 1) g.Surface();
    }
    SDL_Surface* s = g.Surface();
    for (int y = 0; y < s->h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
      pictures[one_by_one].insert(pictures[one_by_one].end(), row, row + s->w);
    }
    for (auto& i : img) i.Finalize(g);
  }
  ASSERT_EQ(pictures[0].size(), pictures[1].size());
  size_t differing = 0;
  for (size_t i = 0; i < pictures[0].size(); ++i) differing += pictures[0][i] != pictures[1][i];
  EXPECT_EQ(differing, 0u);
}

// A turned quad near the edges of the clip rectangle, or moved out of it
// by the drawing offset, counts the pixels of it that reach in, however
// few: those found wholly outside are passed over, counted as drawn all
// the same.
TEST_F(SoftGraph, TurnedQuadsAtTheViewsEdgesCountWhatReachesIn) {
  constexpr int kClip[4] = {20, 14, 24, 20};  // x, y, w, h
  constexpr int kOffsetX = 9, kOffsetY = -7;
  // A wide pattern (8 x 4), so the reach of its corners differs by axis,
  // and a thin one (16 x 1), whose corners reach barely further than its
  // middle.
  std::vector<uint32_t> px(32, 0xFF80C040u);
  ASSERT_EQ(img.Initialize(g, 8, 4, 1, 8, 4), 0);
  ASSERT_EQ(img.Upload(g, 0, px.data()), 0);
  PowerImage thin;
  ASSERT_EQ(thin.Initialize(g, 16, 1, 1, 16, 1), 0);
  ASSERT_EQ(thin.Upload(g, 0, px.data()), 0);
  g.SetDrawOffset(kOffsetX, kOffsetY);
  g.SetClipRect(kClip[0], kClip[1], kClip[2], kClip[3]);
  const PixelBox view{kClip[0], kClip[1], kClip[0] + kClip[2], kClip[1] + kClip[3]};
  // Centres (before the offset) across each edge of the rectangle and a
  // corner of it, from well outside to just within, in quarter pixels.
  std::vector<std::pair<double, double>> centres;
  const double left = kClip[0] - kOffsetX, right = left + kClip[2];
  const double top = kClip[1] - kOffsetY, bottom = top + kClip[3];
  const double mid_x = (left + right) / 2, mid_y = (top + bottom) / 2;
  for (double d = -14; d <= 3; d += 0.25) {
    centres.emplace_back(left + d, mid_y);
    centres.emplace_back(right - d, mid_y);
    centres.emplace_back(mid_x, top + d);
    centres.emplace_back(mid_x, bottom - d);
    centres.emplace_back(left + d, top + d);
  }
  int reaching = 0, drawings = 0;
  for (const PowerImage* image : {&img, &thin})
    for (int angle : {64, 0, 21, 96, 160}) {
      double cs, sn;
      ByteAngleTurn(angle, cs, sn);
      for (int scale : {256, 600, -300}) {
        const double hw = image->pattern_width * scale / 256.0 / 2.0;
        const double hh = image->pattern_height * scale / 256.0 / 2.0;
        const double dx[4] = {-hw, hw, hw, -hw}, dy[4] = {-hh, -hh, hh, hh};
        for (const auto& [x, y] : centres) {
          // The corners as a turned drawing places them, and the area of the
          // quad within the clip rectangle.
          SDL_Vertex v[4]{};
          for (int i = 0; i < 4; ++i)
            v[i].position = {static_cast<float>(x + dx[i] * cs - dy[i] * sn) + kOffsetX,
                             static_cast<float>(y + dx[i] * sn + dy[i] * cs) + kOffsetY};
          const double area = QuadAreaWithin(v, view);
          const uint64_t textured = g.Counts().textured;
          const double pixels = g.Counts().pixels;
          g.DrawRotatedColored(*image, x, y, angle, scale, 0xFFFFFFFFu, 0, 0);
          ++drawings;
          reaching += area > 0;
          EXPECT_EQ(g.Counts().textured - textured, 1u);
          EXPECT_NEAR(g.Counts().pixels - pixels, area, 1e-9)
              << "centre " << x << "," << y << " angle " << angle << " scale " << scale;
        }
      }
    }
  // Both kinds were met: quads that reach in and quads that do not.
  EXPECT_GT(reaching, drawings / 4);
  EXPECT_LT(reaching, drawings * 3 / 4);
  thin.Finalize(g);
}

TEST(NullGraph, CountsEveryCallAndDrawsNothing) {
  TPowerGraph g;
  ASSERT_TRUE(g.Initialize(VideoBackend::Null));
  PowerImage img;
  ASSERT_EQ(img.Initialize(g, 16, 16, 2, 8, 8), 0);
  g.Clear(0);
  g.BeginScene();
  g.Draw(img, 0, 0, 0, 0);
  g.DrawRotatedColored(img, 1, 1, 3, 256, 0xFFFFFFFFu, 5, 0x102);
  g.TexQuad(img, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0);
  g.FillRect(0, 0, 1, 1, 0, 0);
  g.FillFrameRect(0, 0, 4, 4, 0, 0, 4);
  g.FillQuadGradient(0, 0, 1, 0, 1, 1, 0, 1, 1, 2, 3, 4, 2);
  g.Line(0, 0, 5, 5, 0, 2);
  g.SmoothLine(0, 0, 5, 5, 0);
  g.EndScene();
  g.Present();
  const auto& c = g.Counts();
  EXPECT_EQ(c.clears, 1u);
  EXPECT_EQ(c.begin_scenes, 1u);
  EXPECT_EQ(c.end_scenes, 1u);
  EXPECT_EQ(c.presents, 1u);
  EXPECT_EQ(c.textured, 3u);
  EXPECT_EQ(c.fills, 3u);
  EXPECT_EQ(c.lines, 2u);
  EXPECT_EQ(c.textures_created, 2u);
  std::vector<uint8_t> rgb;
  int w, h;
  EXPECT_FALSE(g.ReadFrame(rgb, w, h));
}

TEST(PowerImage, GridAndCoordinates) {
  TPowerGraph g;
  ASSERT_TRUE(g.Initialize(VideoBackend::Null));
  PowerImage img;
  ASSERT_EQ(img.Initialize(g, 256, 256, 1, 32, 16), 0);
  EXPECT_EQ(img.pattern_count, 128);
  EXPECT_EQ(img.Initialize(g, 256, 256, 1, 32, 16), -3);  // already initialised
  int tex;
  float ul, vt, ur, vb;
  ASSERT_TRUE(img.PatternCoords(9, false, false, tex, ul, vt, ur, vb));
  EXPECT_FLOAT_EQ(ul, 32.0f / 256);
  EXPECT_FLOAT_EQ(ur, 64.0f / 256);
  EXPECT_FLOAT_EQ(vt, 16.0f / 256);
  EXPECT_FLOAT_EQ(vb, 32.0f / 256);
  ASSERT_TRUE(img.PatternCoords(9, true, true, tex, ul, vt, ur, vb));
  EXPECT_FLOAT_EQ(ul, 64.0f / 256);
  EXPECT_FLOAT_EQ(vb, 16.0f / 256);
  // Out-of-range patterns clamp to the first and last.
  ASSERT_TRUE(img.PatternCoords(-5, false, false, tex, ul, vt, ur, vb));
  EXPECT_FLOAT_EQ(ul, 0.0f);
  EXPECT_FLOAT_EQ(vt, 0.0f);
  ASSERT_TRUE(img.PatternCoords(img.pattern_count + 3, false, false, tex, ul, vt, ur, vb));
  EXPECT_FLOAT_EQ(ur, 1.0f);
  EXPECT_FLOAT_EQ(vb, 1.0f);
  img.Finalize(g);
  EXPECT_FALSE(img.PatternCoords(0, false, false, tex, ul, vt, ur, vb));
  EXPECT_EQ(img.Finalize(g), -1);
  // Pattern size 0 takes the texture size; bad sizes are refused.
  ASSERT_EQ(img.Initialize(g, 64, 32, 2, 0, 0), 0);
  EXPECT_EQ(img.pattern_count, 2);
  PowerImage bad;
  EXPECT_EQ(bad.Initialize(g, 64, 32, 0, 8, 8), -3);
  EXPECT_EQ(bad.Initialize(g, 64, 32, 1, 65, 8), -3);
  EXPECT_EQ(bad.Initialize(g, 64, 32, 1, -1, 8), -3);
}

// Patterns laid over several textures: the first of each texture is its
// top-left, the others go along the rows, each on its own texture.
TEST(PowerImage, PatternsOverSeveralTextures) {
  TPowerGraph g;
  ASSERT_TRUE(g.Initialize(VideoBackend::Null));
  PowerImage img;
  ASSERT_EQ(img.Initialize(g, 64, 32, 3, 16, 16), 0);  // 4 x 2 patterns a texture
  ASSERT_EQ(img.pattern_count, 24);
  const struct {
    int pattern, texture_index;
    float ul, vt, ur, vb;
  } cases[] = {
      {0, 0, 0, 0, 0.25f, 0.5f},  {8, 1, 0, 0, 0.25f, 0.5f}, {16, 2, 0, 0, 0.25f, 0.5f}, {13, 1, 0.25f, 0.5f, 0.5f, 1},
      {23, 2, 0.75f, 0.5f, 1, 1}, {3, 0, 0.75f, 0, 1, 0.5f}, {-1, 0, 0, 0, 0.25f, 0.5f}, {24, 2, 0.75f, 0.5f, 1, 1},
  };
  for (const auto& c : cases) {
    int texture = -1;
    float ul, vt, ur, vb;
    ASSERT_TRUE(img.PatternCoords(c.pattern, false, false, texture, ul, vt, ur, vb)) << c.pattern;
    EXPECT_EQ(texture, img.textures[static_cast<size_t>(c.texture_index)]) << c.pattern;
    EXPECT_EQ(ul, c.ul) << c.pattern;
    EXPECT_EQ(vt, c.vt) << c.pattern;
    EXPECT_EQ(ur, c.ur) << c.pattern;
    EXPECT_EQ(vb, c.vb) << c.pattern;
  }
  img.Finalize(g);
}

}  // namespace
