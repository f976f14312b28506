/*
 * Draws a rail shot's trail between an object's two ends, fading with its age. DrawRailTrail works
 * out colour and alpha, moves both ends to screen coordinates, then takes one of two routes: a
 * textured band, or lines whose style is a straight line, a sine wave or both. The object is only
 * read, so the fade depends on its age being advanced elsewhere.
 */
#include "game/frame/rail_trail.h"

#include <algorithm>
#include <cmath>

#include "common/game_math.h"
#include "game/frame/camera.h"
#include "game/frame/color_text.h"
#include "game/frame/frame_state.h"
#include "game/frame/texture_upload.h"
#include "game/world/objects/game_objects.h"
#include "game/world/state/game_vars.h"
#include "game/world/weapons/damage.h"

namespace vrl {

namespace {

constexpr int kMaxSinePieces = 1100;
constexpr uint32_t kBandEffect = 0x102;  // alpha blend, colour alpha scales the texture
constexpr uint32_t kLineEffect = 2;

void StraightLine(int x1, int y1, int x2, int y2, uint32_t colour) {
  auto& g = Frame().PowerGraph;
  if (Vars().r_railsmooth) g.SmoothLine(x1, y1, x2, y2, colour);
  else g.Line(x1, y1, x2, y2, colour, kLineEffect);
}

}  // namespace

uint32_t RailTrailColour(int rail_colour) {
  // Out-of-range colours take the nearest end of the table: 0 is read as 1, and 12 as 8.
  const int c = std::clamp(rail_colour, 1, 8);
  return TextColorTable[c - 1];
}

uint8_t RailTrailAlpha(int age, int trail_time, bool progressive) {
  // Progressive fading spreads over the trail time: time 20 gives a step of 12, so age 10 leaves
  // 255 - 120 = 135. The fixed step of 15 reaches 0 at age 17. A time of 0 counts as 1 to avoid
  // dividing by zero.
  const int step = progressive ? 255 / std::max(trail_time, 1) : 15;
  return static_cast<uint8_t>(std::clamp(255 - age * step, 0, 255));
}

float SegmentLength(float x1, float y1, float x2, float y2) {
  return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

void DrawSineLine(uint32_t colour, float amplitude, float frequency, float x1, float y1, float x2, float y2) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  x1 = std::nearbyint(x1);
  y1 = std::nearbyint(y1);
  x2 = std::nearbyint(x2);
  y2 = std::nearbyint(y2);
  if (x1 == x2 && y1 == y2) return;
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const float length = SegmentLength(x1, y1, x2, y2);
  float theta;
  if (y1 == y2) theta = 0;
  else if (x1 == x2) theta = y2 > y1 ? -1.568f : 1.568f;
  else theta = std::atan2(y2 - y1, x2 - x1);
  const float cs = std::cos(theta), sn = std::sin(theta);
  // Pieces are kept only when both ends lie strictly inside the surface
  // the frame is drawn on, whatever its size.
  auto& g = Frame().PowerGraph;
  const float w = static_cast<float>(g.Width), h = static_cast<float>(g.Height);
  auto inside = [&](float px, float py) { return px > 0 && px < w && py > 0 && py < h; };
  float t = 0, u = x1, qx = x1, qy = y1;
  // Each step is at least 1 pixel, so the cap allows about 1100 pixels of length before a longer
  // line is cut off.
  for (int count = 0; t <= length && count < kMaxSinePieces; ++count) {
    const float wave = std::sin(frequency * t) * amplitude;
    // The wave's height as a share of its amplitude, 0 to 1; the small addend keeps an amplitude
    // of 0 from dividing by zero.
    const float r = std::fabs(wave / (amplitude + 0.0001f));
    // Pieces are longer near the crests, where the wave is flatter: r 0.5 gives a step of 1.5, r
    // 0.9 gives 2.7.
    const float step = r < 0.6f ? r + 1 : 3 * r;
    const float px = x1 + (u - x1) * cs + wave * sn;
    const float py = y1 + (u - x1) * sn - wave * cs;
    // The first pass has both ends at the start point, so the inequality test skips that empty
    // piece.
    if (inside(qx, qy) && inside(px, py) && (qx != px || qy != py))
      g.Line(Round32(qx), Round32(qy), Round32(px), Round32(py), colour, kBandEffect);
    qx = px;
    qy = py;
    u = x1 < x2 ? u + step : u - step;
    t += step;
  }
}

void DrawRailTrail(TMonoSprite& obj) {
  const auto& v = Vars();
  const uint8_t alpha = RailTrailAlpha(obj.age, v.railtrailtime, v.r_railprogressivealpha != 0);
  const uint32_t colour = RailTrailColour(obj.kindflag) | uint32_t{alpha} << 24;
  const auto& cam = Camera();
  const int ex = Trunc32(obj.endx) + cam.ViewOffsetX, ey = Trunc32(obj.endy) + cam.ViewOffsetY;
  const int sx = Trunc32(obj.x) + cam.ViewOffsetX, sy = Trunc32(obj.y) + cam.ViewOffsetY;
  auto& g = Frame().PowerGraph;
  if (v.r_fx_rail) {
    const int n = PointDistance(static_cast<float>(obj.endx), static_cast<float>(obj.endy), static_cast<float>(obj.x),
                                static_cast<float>(obj.y));
    const int pw = Img(IMG_RAILTRACE1).pattern_width;
    // A band image without patterns (not loaded) draws nothing.
    if (pw <= 0) return;
    // A wider setting gives a smaller divisor and so a thicker band: width 4 gives 12, and 12 or
    // more gives 4.
    const int narrow = 16 - std::min<int>(v.r_railwidth, 12);
    // Scrolls the texture one unit for every 32 of frame time: at 6400 with a width of 64, 200 %
    // 64 = 8.
    const int shift = static_cast<int>((Frame().FrameTime >> 5) % static_cast<uint32_t>(pw));
    // The style is added to the first image's number, so the four band images must be numbered in
    // a row; the first one's width serves for all.
    g.DrawAlongLine(Img(IMG_RAILTRACE1 + std::min<int>(v.r_railstyle, 3)), ex, ey, sx, sy, pw / narrow, 0, shift, pw,
                    narrow * n / 2, colour, 0, kBandEffect);
    return;
  }
  const float fex = static_cast<float>(ex), fey = static_cast<float>(ey);
  const float fsx = static_cast<float>(sx), fsy = static_cast<float>(sy);
  switch (v.r_railstyle) {
    case 0:
      StraightLine(ex, ey, sx, sy, colour);
      break;
    case 1:
      DrawSineLine(colour, 2, 0.2f, fex, fey, fsx, fsy);
      break;
    case 2:
      DrawSineLine(colour, 2.5f, 0.2f, fex, fey, fsx, fsy);
      StraightLine(ex, ey, sx, sy, colour);
      break;
    default:
      DrawSineLine(colour, 3, 3, fex, fey, fsx, fsy);
      break;
  }
}

}  // namespace vrl
