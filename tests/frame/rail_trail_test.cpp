// The rail trail: its colour and fade, the sine-wave pieces and their
// clipping to the render surface, and the trail's pixels on the soft
// surface in the line styles and as the textured band.
#include "game/frame/rail_trail.h"

#include <cmath>
#include <string>
#include <vector>

#include "game/frame/camera.h"
#include "game/world/objects/game_objects.h"
#include "tests/frame/screen_fixture.h"

using namespace vrl;

namespace {

class RailTrail : public vrltest::ScreenTest {
 protected:
  static uint64_t Lines() { return Frame().PowerGraph.Counts().lines; }
  static TMonoSprite Rail(double x, double y, double endx, double endy, uint8_t colour, uint8_t age) {
    TMonoSprite o;
    o.objname = "rail";
    o.x = x;
    o.y = y;
    o.endx = endx;
    o.endy = endy;
    o.kindflag = colour;
    o.age = age;
    return o;
  }
  static void Cleared() {
    auto& g = Frame().PowerGraph;
    g.Clear(0xFF000000u);
    g.BeginScene();
  }
  // The finished picture, read once; Shown gives a pixel as 0xRRGGBB.
  void Finish() {
    auto& g = Frame().PowerGraph;
    g.EndScene();
    ASSERT_TRUE(g.ReadFrame(rgb_, w_, h_));
  }
  uint32_t Shown(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0xDEADBEEF;
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 3;
    return uint32_t{rgb_[i]} << 16 | uint32_t{rgb_[i + 1]} << 8 | rgb_[i + 2];
  }
  std::vector<uint8_t> rgb_;
  int w_ = 0, h_ = 0;
};

TEST_F(RailTrail, FadeRunsDownOverTheTrailTime) {
  const struct {
    int time;
    bool progressive;
    int age;
    int alpha;
  } cases[] = {
      {10, true, 0, 255},
      {10, true, 1, 230},
      {10, true, 2, 205},
      {10, true, 10, 5},
      {10, false, 0, 255},
      {10, false, 1, 240},
      {10, false, 10, 105},
      {17, false, 17, 0},
      {17, true, 17, 0},
      {1, true, 1, 0},
      // railtrailtime lowered while an older trail still runs: held at 0.
      {1, true, 9, 0},
      {3, false, 17, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RailTrailAlpha(c.age, c.time, c.progressive), c.alpha) << c.time << " " << c.progressive << " " << c.age;
}

TEST_F(RailTrail, ColoursAreTheTextColoursWithBlackAtEightAndOutsideValuesHeld) {
  const struct {
    int colour;
    uint32_t bgr;
  } cases[] = {{1, 0x0000FF}, {2, 0x00FF00}, {3, 0x00FFFF}, {4, 0xFF2525}, {5, 0xFFFF00},   {6, 0xFF00FF},
               {7, 0xFFFFFF}, {8, 0x000000}, {0, 0x0000FF}, {9, 0x000000}, {255, 0x000000}, {-3, 0x0000FF}};
  for (const auto& c : cases) EXPECT_EQ(RailTrailColour(c.colour), c.bgr) << c.colour;
}

TEST_F(RailTrail, SineWavePiecesFollowTheSurfaceNotAFixedScreen) {
  StartGraph(VideoBackend::Null, 1024, 768);
  const struct {
    const char* what;
    float x1, y1, x2, y2;
    bool drawn;
  } cases[] = {
      {"inside 640 x 480", 100, 100, 300, 100, true},   {"beyond 640 but on a 1024 surface", 700, 600, 1000, 700, true},
      {"straight down", 500, 100, 500, 700, true},      {"straight up", 500, 700, 500, 100, true},
      {"off the surface", 1100, 100, 1300, 200, false}, {"above the surface", 100, -50, 400, -20, false},
      {"one point", 200, 200, 200.4f, 199.8f, false},
  };
  for (const auto& c : cases) {
    Frame().PowerGraph.ResetCounts();
    DrawSineLine(0xFF0000FFu, 2, 0.2f, c.x1, c.y1, c.x2, c.y2);
    if (c.drawn) EXPECT_GT(Lines(), 50u) << c.what;
    else EXPECT_EQ(Lines(), 0u) << c.what;
  }
  // A very long segment stops at 1100 pieces.
  Frame().PowerGraph.ResetCounts();
  DrawSineLine(0xFF0000FFu, 3, 3, 1, 1, 1023, 767);
  EXPECT_LE(Lines(), 1100u);
  EXPECT_GT(Lines(), 300u);
}

TEST_F(RailTrail, LineStylesDrawTheTrailInItsColourAndFade) {
  StartGraph(VideoBackend::Soft, 800, 600);
  Camera().ViewOffsetX = 10;
  Camera().ViewOffsetY = 20;
  Vars().r_fx_rail = 0;
  Vars().r_railsmooth = 0;
  // A red trail along world row 280 (screen row 300) from x 50 to 750.
  for (int style = 0; style <= 3; ++style) {
    Vars().r_railstyle = static_cast<uint8_t>(style);
    uint32_t last = 256;
    for (int age : {0, 4, 8}) {
      Cleared();
      TMonoSprite o = Rail(40, 280, 740, 280, 1, static_cast<uint8_t>(age));
      DrawRailTrail(o);
      Finish();
      // The brightest red in the column at screen x 400 (the wave runs a
      // few pixels around the line).
      uint32_t red = 0;
      for (int y = 294; y <= 306; ++y) {
        const uint32_t p = Shown(400, y);
        EXPECT_EQ(p & 0x00FFFF, 0u) << style << " " << age;
        red = std::max(red, p >> 16);
      }
      EXPECT_GT(red, 0u) << "style " << style << " age " << age;
      EXPECT_LT(red, last) << "style " << style << " age " << age;
      last = red;
    }
  }
}

TEST_F(RailTrail, TheBandScrollsItsTextureAlongTheTrail) {
  StartGraph(VideoBackend::Soft, 640, 480);
  // Band pictures of 32 x 16 in stripes four texels wide, white and
  // clear by turns, so the band shows stripes that move with the clock.
  for (int s = 0; s < 4; ++s) {
    MakeSlot(IMG_RAILTRACE1 + s, 32, 16, 1, 1, [](int) { return 0xFFFFFFFFu; });
    auto& tex = Textures().Images[static_cast<size_t>(IMG_RAILTRACE1 + s)].Textures[0];
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x)
        if (x / 4 % 2) tex[static_cast<size_t>(y) * 32 + static_cast<size_t>(x)] = 0;
  }
  Vars().r_fx_rail = 1;
  Vars().r_railwidth = 12;  // half-width 32 div 4 = 8
  auto row = [&](uint32_t frame_time, int age) {
    Frame().FrameTime = frame_time;
    Cleared();
    TMonoSprite o = Rail(600, 240, 40, 240, 2, static_cast<uint8_t>(age));
    DrawRailTrail(o);
    Finish();
    std::string lit;
    for (int x = 44; x < 596; x += 4) lit += (Shown(x, 240) >> 8 & 0xFF) > 40 ? '#' : '.';
    // Beyond the half-width nothing is drawn.
    EXPECT_EQ(Shown(300, 240 - 12), 0u);
    return lit;
  };
  const std::string at0 = row(0, 0);
  EXPECT_NE(at0.find('#'), std::string::npos) << at0;
  EXPECT_NE(at0.find('.'), std::string::npos) << at0;
  // 128 ms later the texture has moved four texel columns: the stripes
  // trade places.
  const std::string at128 = row(128, 0);
  EXPECT_NE(at128, at0);
  EXPECT_EQ(row(256, 0), at0);
  // Green only, and fainter with age.
  Frame().FrameTime = 0;
  Cleared();
  TMonoSprite young = Rail(600, 240, 40, 240, 2, 0), old = Rail(600, 240, 40, 240, 2, 8);
  DrawRailTrail(young);
  Finish();
  uint32_t bright = 0;
  for (int x = 100; x < 200; ++x) bright = std::max(bright, Shown(x, 240));
  Cleared();
  DrawRailTrail(old);
  Finish();
  uint32_t faint = 0;
  for (int x = 100; x < 200; ++x) faint = std::max(faint, Shown(x, 240));
  EXPECT_EQ(bright & 0xFF00FF, 0u);
  EXPECT_GT(bright >> 8, faint >> 8);
  EXPECT_GT(faint, 0u);
}

}  // namespace
