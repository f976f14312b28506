// A small anti-aliased 2D rasteriser for the base data builder: shapes are
// signed distance functions filled with a colour or a colour function;
// text comes from FreeType. Pixels are 0xAARRGGBB, not premultiplied.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mkbase {

struct Col {
  float r = 0, g = 0, b = 0, a = 1;
};
// 0xRRGGBB with an alpha of 0..1.
Col Hex(uint32_t rgb, float a = 1.0f);
Col Mix(Col a, Col b, float t);
Col Shade(Col c, float f);  // f < 1 darker, > 1 lighter
Col WithAlpha(Col c, float a);

using Sdf = std::function<float(float, float)>;
using ColFn = std::function<Col(float, float)>;

class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, 0) {}
  int W() const { return w_; }
  int H() const { return h_; }
  std::vector<uint32_t>& Pixels() { return px_; }
  const std::vector<uint32_t>& Pixels() const { return px_; }

  // Drawing origin and clip (a pattern cell); shapes are in cell coordinates.
  void SetCell(int x, int y, int w, int h) { ox_ = x, oy_ = y, cw_ = w, ch_ = h; }
  void FullCell() { SetCell(0, 0, w_, h_); }

  void Blend(int x, int y, Col c, float coverage);  // canvas coordinates, clipped to the cell
  void BlendCell(int x, int y, Col c, float coverage) { Blend(ox_ + x, oy_ + y, c, coverage); }
  // Fills where sdf < 0 (anti-aliased over one pixel) within a box.
  void Fill(const Sdf& sdf, float x0, float y0, float x1, float y1, const ColFn& col);
  void Fill(const Sdf& sdf, float x0, float y0, float x1, float y1, Col c);

  void Rect(float x0, float y0, float x1, float y1, Col c, float radius = 0);
  void RectFn(float x0, float y0, float x1, float y1, const ColFn& f, float radius = 0);
  void Circle(float cx, float cy, float r, Col c);
  void Ring(float cx, float cy, float r, float width, Col c);
  void Ellipse(float cx, float cy, float rx, float ry, Col c);
  void Line(float x0, float y0, float x1, float y1, float width, Col c);
  void Poly(const std::vector<float>& xy, Col c);
  // Soft radial spot: alpha falls from centre to radius.
  void Glow(float cx, float cy, float r, Col c, float power = 2.0f);
  // Rectangle outline.
  void Frame(float x0, float y0, float x1, float y1, float width, Col c, float radius = 0);
  // Every pixel of the cell through a function of (x, y, old colour).
  void Map(const std::function<Col(float, float, Col)>& f);
  Col Get(int x, int y) const;  // cell coordinates
  // Copies a canvas into the cell at (x, y).
  void Draw(const Canvas& src, int x, int y, float alpha = 1);

 private:
  int w_, h_;
  std::vector<uint32_t> px_;
  int ox_ = 0, oy_ = 0, cw_ = 0, ch_ = 0;
};

// Distance helpers.
float SdBox(float x, float y, float cx, float cy, float hw, float hh, float r = 0);
float SdSegment(float x, float y, float ax, float ay, float bx, float by);
float SdPoly(float x, float y, const std::vector<float>& xy);

// Deterministic noise and random numbers.
float Hash2(int x, int y, int seed = 0);  // 0..1
float ValueNoise(float x, float y, int seed = 0);
class Rng {
 public:
  explicit Rng(uint32_t seed) : s_(seed * 2654435761u + 1) {}
  uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  float Unit() { return (Next() & 0xFFFFFF) / 16777216.0f; }
  float Range(float a, float b) { return a + (b - a) * Unit(); }

 private:
  uint32_t s_;
};

// Text through FreeType.
class FontFace {
 public:
  FontFace(const std::string& path, int pixel_size);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;
  bool Ok() const { return face_ != nullptr; }
  int Ascender() const { return ascender_; }
  int Descender() const { return descender_; }  // positive, below the baseline
  int Advance(uint32_t codepoint);
  int TextWidth(const std::string& text);
  // Glyph coverage bitmap; left/top relative to the pen and baseline.
  struct Glyph {
    int width = 0, height = 0, left = 0, top = 0, advance = 0;
    std::vector<uint8_t> coverage;
  };
  Glyph Render(uint32_t codepoint);
  // Draws Latin-1 text with its baseline at y.
  void Text(Canvas& c, const std::string& text, float x, float y, Col col);
  void TextCentered(Canvas& c, const std::string& text, float cx, float baseline, Col col);

 private:
  void* face_ = nullptr;
  int ascender_ = 0, descender_ = 0;
};

// The fonts of the system's DejaVu package.
std::string DejaVuPath(const char* file);

// Windows-1252 code to Unicode (0 for the undefined codes).
uint32_t Cp1252ToUnicode(uint8_t c);

}  // namespace mkbase
