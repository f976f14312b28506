/*
 * Draws shapes and text into a 32-bit pixel buffer and supplies repeatable noise. A shape method
 * builds a distance function and a bounding box for Fill, which turns distance into edge coverage
 * and passes the touched pixels to Blend. Text ends the same way: FontFace renders a glyph through
 * FreeType and blends its coverage bitmap pixel by pixel. Shapes, text and Draw work relative to
 * the current cell, and a new Canvas has a cell of zero size, so SetCell or FullCell must come
 * first or nothing shows.
 */
#include "tools/mkbase/canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mkbase {

Col Hex(uint32_t rgb, float a) {
  return Col{((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, a};
}
// t is not clamped, so values outside 0..1 extrapolate; Pack clamps the result when it is stored.
// Alpha is mixed as well.
Col Mix(Col a, Col b, float t) {
  return Col{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Col Shade(Col c, float f) {
  if (f <= 1) return Col{c.r * f, c.g * f, c.b * f, c.a};
  // Above 1 the excess is the share of the way to white: 1.25 moves each channel a quarter of the
  // way, and 2 or more gives plain white.
  float t = std::min(1.0f, f - 1);
  return Col{c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}
Col WithAlpha(Col c, float a) { return Col{c.r, c.g, c.b, a}; }

namespace {
inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline Col Unpack(uint32_t p) {
  return Col{((p >> 16) & 0xFF) / 255.0f, ((p >> 8) & 0xFF) / 255.0f, (p & 0xFF) / 255.0f, (p >> 24) / 255.0f};
}
inline uint32_t Pack(Col c) {
  // Rounds to nearest, so a pixel that is unpacked and packed unchanged keeps its exact bytes.
  auto q = [](float v) { return static_cast<uint32_t>(std::lround(Clamp01(v) * 255.0f)); };
  return q(c.a) << 24 | q(c.r) << 16 | q(c.g) << 8 | q(c.b);
}
}  // namespace

void Canvas::Blend(int x, int y, Col c, float coverage) {
  // Both the cell and the canvas are tested because SetCell accepts a cell that reaches past the
  // canvas.
  if (x < ox_ || y < oy_ || x >= ox_ + cw_ || y >= oy_ + ch_ || x < 0 || y < 0 || x >= w_ || y >= h_) return;
  float sa = Clamp01(c.a * coverage);
  if (sa <= 0) return;
  uint32_t& p = px_[static_cast<size_t>(y) * w_ + x];
  Col d = Unpack(p);
  float oa = sa + d.a * (1 - sa);
  if (oa <= 0) return;
  // Source-over for colours that are not premultiplied, hence the division by the result alpha.
  // Half-covered red on an empty pixel gives oa = 0.5 and r = 1 * 0.5 / 0.5 = 1: full red at half
  // alpha, with no dark fringe.
  Col o{(c.r * sa + d.r * d.a * (1 - sa)) / oa, (c.g * sa + d.g * d.a * (1 - sa)) / oa,
        (c.b * sa + d.b * d.a * (1 - sa)) / oa, oa};
  p = Pack(o);
}

void Canvas::Fill(const Sdf& sdf, float x0, float y0, float x1, float y1, const ColFn& col) {
  // The box grows by a pixel on each side because the soft edge reaches half a pixel outside the
  // shape.
  int ix0 = static_cast<int>(std::floor(x0 - 1)), iy0 = static_cast<int>(std::floor(y0 - 1));
  int ix1 = static_cast<int>(std::ceil(x1 + 1)), iy1 = static_cast<int>(std::ceil(y1 + 1));
  ix0 = std::max(ix0, 0), iy0 = std::max(iy0, 0);
  ix1 = std::min(ix1, cw_), iy1 = std::min(iy1, ch_);
  for (int y = iy0; y < iy1; ++y)
    for (int x = ix0; x < ix1; ++x) {
      // Samples at the pixel centre, in cell coordinates; the origin is added only for Blend.
      float px = x + 0.5f, py = y + 0.5f;
      float d = sdf(px, py);
      // The edge ramp is one pixel wide: d = -0.5 is fully covered, d = 0 half covered and d = 0.5
      // empty.
      float cov = Clamp01(0.5f - d);
      if (cov <= 0) continue;
      Blend(ox_ + x, oy_ + y, col(px, py), cov);
    }
}

void Canvas::Fill(const Sdf& sdf, float x0, float y0, float x1, float y1, Col c) {
  Fill(sdf, x0, y0, x1, y1, [c](float, float) { return c; });
}

float SdBox(float x, float y, float cx, float cy, float hw, float hh, float r) {
  // The box is shrunk by r and the distance reduced by r at the end, which rounds the corners
  // without growing the shape. With hw = 10 and r = 3, a point 10 right of the centre has dx = 3,
  // and 3 - 3 = 0 puts it on the edge.
  float dx = std::fabs(x - cx) - (hw - r), dy = std::fabs(y - cy) - (hh - r);
  float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.0f) - r;
}

float SdSegment(float x, float y, float ax, float ay, float bx, float by) {
  float pax = x - ax, pay = y - ay, bax = bx - ax, bay = by - ay;
  float l = bax * bax + bay * bay;
  // Clamping the projection to the segment gives Line its round ends. A segment of zero length
  // falls back to the distance from its single point.
  float h = l > 0 ? Clamp01((pax * bax + pay * bay) / l) : 0;
  float dx = pax - bax * h, dy = pay - bay * h;
  return std::sqrt(dx * dx + dy * dy);
}

float SdPoly(float x, float y, const std::vector<float>& v) {
  size_t n = v.size() / 2;
  float d = 1e9f;
  bool inside = false;
  // j trails i and starts at the last vertex, so the outline closes itself. With no vertices the
  // loop is skipped and the distance stays huge.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    float xi = v[2 * i], yi = v[2 * i + 1], xj = v[2 * j], yj = v[2 * j + 1];
    d = std::min(d, SdSegment(x, y, xi, yi, xj, yj));
    // Even-odd crossing test. The two y comparisons must differ, which skips horizontal edges and
    // so keeps yj - yi from being zero.
    if (((yi > y) != (yj > y)) && (x < (xj - xi) * (y - yi) / (yj - yi) + xi)) inside = !inside;
  }
  return inside ? -d : d;
}

void Canvas::Rect(float x0, float y0, float x1, float y1, Col c, float r) {
  RectFn(
      x0, y0, x1, y1, [c](float, float) { return c; }, r);
}

void Canvas::RectFn(float x0, float y0, float x1, float y1, const ColFn& f, float r) {
  float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
  Fill([=](float x, float y) { return SdBox(x, y, cx, cy, hw, hh, r); }, x0, y0, x1, y1, f);
}

void Canvas::Circle(float cx, float cy, float r, Col c) {
  Fill([=](float x, float y) { return std::hypot(x - cx, y - cy) - r; }, cx - r, cy - r, cx + r, cy + r, c);
}

void Canvas::Ring(float cx, float cy, float r, float w, Col c) {
  Fill([=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - w / 2; }, cx - r - w, cy - r - w,
       cx + r + w, cy + r + w, c);
}

void Canvas::Ellipse(float cx, float cy, float rx, float ry, Col c) {
  float k = std::min(rx, ry);
  Fill(
      [=](float x, float y) {
        float nx = (x - cx) / rx, ny = (y - cy) / ry;
        // Not a true distance, except for a circle. Scaled by the smaller radius, the edge is
        // softer at the ends of the long axis: with radii 20 and 10, one pixel beyond the long end
        // gives 0.5, not 1.
        return (std::sqrt(nx * nx + ny * ny) - 1) * k;
      },
      cx - rx, cy - ry, cx + rx, cy + ry, c);
}

void Canvas::Line(float x0, float y0, float x1, float y1, float w, Col c) {
  float h = w / 2;
  Fill([=](float x, float y) { return SdSegment(x, y, x0, y0, x1, y1) - h; }, std::min(x0, x1) - h,
       std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h, c);
}

void Canvas::Poly(const std::vector<float>& v, Col c) {
  // Starts as an inverted box, so an empty list leaves Fill nothing to visit.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (size_t i = 0; i + 1 < v.size(); i += 2) {
    x0 = std::min(x0, v[i]), x1 = std::max(x1, v[i]);
    y0 = std::min(y0, v[i + 1]), y1 = std::max(y1, v[i + 1]);
  }
  Fill([&v](float x, float y) { return SdPoly(x, y, v); }, x0, y0, x1, y1, c);
}

void Canvas::Glow(float cx, float cy, float r, Col c, float power) {
  Fill([=](float x, float y) { return std::hypot(x - cx, y - cy) - r; }, cx - r, cy - r, cx + r, cy + r,
       [=](float x, float y) {
         float t = Clamp01(1 - std::hypot(x - cx, y - cy) / r);
         // With power 2, a point halfway to the radius has t = 0.5 and gets a quarter of the
         // alpha.
         return WithAlpha(c, c.a * std::pow(t, power));
       });
}

void Canvas::Frame(float x0, float y0, float x1, float y1, float w, Col c, float r) {
  float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
  // The centre line is inset by w / 2, so the outer edge of the outline lies on the given
  // rectangle.
  Fill([=](float x, float y) { return std::fabs(SdBox(x, y, cx, cy, hw - w / 2, hh - w / 2, r)) - w / 2; }, x0, y0, x1,
       y1, c);
}

Col Canvas::Get(int x, int y) const {
  // Only the canvas bounds are checked, so coordinates past the cell read its neighbours.
  x += ox_, y += oy_;
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return Col{0, 0, 0, 0};
  return Unpack(px_[static_cast<size_t>(y) * w_ + x]);
}

void Canvas::Map(const std::function<Col(float, float, Col)>& f) {
  for (int y = 0; y < ch_; ++y)
    for (int x = 0; x < cw_; ++x) {
      int X = ox_ + x, Y = oy_ + y;
      if (X < 0 || Y < 0 || X >= w_ || Y >= h_) continue;
      uint32_t& p = px_[static_cast<size_t>(Y) * w_ + X];
      // Replaces the pixel, alpha included, so f can also erase or recolour; it receives cell
      // coordinates at the pixel centre.
      p = Pack(f(x + 0.5f, y + 0.5f, Unpack(p)));
    }
}

void Canvas::Draw(const Canvas& src, int x, int y, float alpha) {
  for (int sy = 0; sy < src.h_; ++sy)
    for (int sx = 0; sx < src.w_; ++sx) {
      Col c = Unpack(src.px_[static_cast<size_t>(sy) * src.w_ + sx]);
      if (c.a <= 0) continue;
      // Blends over what is there, clipped to this canvas's cell; the source is read whole,
      // whatever its own cell.
      Blend(ox_ + x + sx, oy_ + y + sy, c, alpha);
    }
}

float Hash2(int x, int y, int seed) {
  // Unsigned arithmetic makes the overflow wrap in a defined way, also for negative coordinates.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // 24 bits fit a float exactly, so the result stays below 1.
  return (h & 0xFFFFFF) / 16777216.0f;
}

float ValueNoise(float x, float y, int seed) {
  // floor, not a plain cast, keeps cells even below zero: -0.25 lies in cell -1 with fraction
  // 0.75.
  int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float fx = x - ix, fy = y - iy;
  // Smoothstep flattens the slope at lattice points, so no creases show between cells.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  float a = Hash2(ix, iy, seed), b = Hash2(ix + 1, iy, seed), c = Hash2(ix, iy + 1, seed),
        d = Hash2(ix + 1, iy + 1, seed);
  return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

namespace {
FT_Library Library() {
  // Set up once, on first use, and shared by the faces; null if FreeType fails to start.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}
}  // namespace

std::string DejaVuPath(const char* file) { return std::string("/usr/share/fonts/truetype/dejavu/") + file; }

FontFace::FontFace(const std::string& path, int pixel_size) {
  FT_Face f = nullptr;
  if (!Library() || FT_New_Face(Library(), path.c_str(), 0, &f) != 0) {
    std::fprintf(stderr, "mkbase: cannot open font %s\n", path.c_str());
    // face_ stays null, so Ok() is false and Render returns empty glyphs.
    return;
  }
  FT_Set_Pixel_Sizes(f, 0, pixel_size);
  face_ = f;
  // FreeType metrics are in 1/64 pixel; adding 63 rounds up, so 800 units (12.5 pixels) become 13.
  // The descender is negative and is negated first.
  ascender_ = static_cast<int>((f->size->metrics.ascender + 63) >> 6);
  descender_ = static_cast<int>((-f->size->metrics.descender + 63) >> 6);
}

FontFace::~FontFace() {
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

FontFace::Glyph FontFace::Render(uint32_t cp) {
  Glyph g;
  if (!face_) return g;
  FT_Face f = static_cast<FT_Face>(face_);
  if (FT_Load_Char(f, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return g;
  FT_Bitmap& bm = f->glyph->bitmap;
  g.width = static_cast<int>(bm.width);
  g.height = static_cast<int>(bm.rows);
  g.left = f->glyph->bitmap_left;
  g.top = f->glyph->bitmap_top;
  g.advance = static_cast<int>((f->glyph->advance.x + 32) >> 6);
  g.coverage.resize(static_cast<size_t>(g.width) * g.height);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) g.coverage[y * g.width + x] = bm.buffer[y * bm.pitch + x];
  return g;
}

// Renders the whole glyph just for its advance, so TextCentered renders its text twice.
int FontFace::Advance(uint32_t cp) { return Render(cp).advance; }

int FontFace::TextWidth(const std::string& text) {
  int w = 0;
  for (unsigned char c : text) w += Advance(Cp1252ToUnicode(c));
  return w;
}

void FontFace::Text(Canvas& c, const std::string& text, float x, float y, Col col) {
  // The pen is rounded once and then moves by whole advances, which keeps the drawn width equal to
  // TextWidth.
  int pen = static_cast<int>(std::lround(x)), base = static_cast<int>(std::lround(y));
  for (unsigned char ch : text) {
    Glyph g = Render(Cp1252ToUnicode(ch));
    for (int gy = 0; gy < g.height; ++gy)
      for (int gx = 0; gx < g.width; ++gx) {
        uint8_t cov = g.coverage[gy * g.width + gx];
        if (cov) c.BlendCell(pen + g.left + gx, base - g.top + gy, col, cov / 255.0f);
      }
    pen += g.advance;
  }
}

void FontFace::TextCentered(Canvas& c, const std::string& text, float cx, float baseline, Col col) {
  Text(c, text, cx - TextWidth(text) / 2.0f, baseline, col);
}

uint32_t Cp1252ToUnicode(uint8_t c) {
  static const uint16_t k80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  // Only 0x80..0x9F differ from Unicode: 0x80 becomes 0x20AC, while 0xE9 passes unchanged.
  if (c >= 0x80 && c < 0xA0) return k80[c - 0x80];
  return c;
}

}  // namespace mkbase
