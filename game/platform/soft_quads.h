// Textured quads drawn straight into the soft back end's 32-bit ARGB
// surface. SDL's software renderer rasterises such quads pixel by pixel
// with two 64-bit divisions and a generic per-pixel blend for every pixel
// of each triangle's bounding box; the busy frame's rotated sprites (wall
// marks, smoke, drips) spend most of a frame there. This path keeps SDL's
// rules to the pixel (integer corner positions, pixel-centre sampling, the
// top-left fill rule, the texel chosen by truncating the barycentric
// interpolation, the blend arithmetic) but walks each row's covered span
// only, steps the texel coordinates without dividing, and passes over
// texels that leave the pixel as it is.
//
// Quads SDL takes for axis-aligned rectangles it copies as rectangles;
// so does this path for the two kinds a frame is mostly made of (opaque
// map cells, colour-modulated text and icons), with SDL's clipping and
// blend arithmetic.
//
// It takes only what it draws exactly as SDL would; anything else (other
// rectangle copies, where SDL picks blitters of their own arithmetic or
// scales; colour gradients; positions or sizes whose arithmetic would
// overflow SDL's own integers) is refused and the caller hands the quad
// to SDL.
#pragma once
#include <cstdint>

namespace vrl {

// The target: ARGB8888 pixels, `pitch` pixels a row, the surface's size,
// and the clip rectangle already intersected with the surface (x0, y0
// inclusive; x1, y1 exclusive).
struct SoftTarget {
  uint32_t* pixels = nullptr;
  int pitch = 0;
  int width = 0, height = 0;
  int clip_x0 = 0, clip_y0 = 0, clip_x1 = 0, clip_y1 = 0;
};

// A texture's ARGB8888 pixels: w x h, rows `pitch` pixels apart.
struct SoftTexture {
  const uint32_t* pixels = nullptr;
  int pitch = 0;
  int w = 0, h = 0;
};

// The blend modes of SDL's software renderer the path draws itself.
enum class SoftBlend { None, Blend, Add, Mod };

// One corner: position on the surface, texture coordinates in 0..1 and the
// modulating colour (red, green, blue, alpha).
struct SoftCorner {
  float x = 0, y = 0, u = 0, v = 0;
  uint8_t r = 255, g = 255, b = 255, a = 255;
};

// Draws the quad as the triangles 0-1-2 and 0-2-3. False, with nothing
// drawn, when the quad is not one this path draws exactly as SDL does.
bool DrawSoftQuad(const SoftTarget& target, const SoftTexture& texture, SoftBlend blend, const SoftCorner corner[4]);

}  // namespace vrl
