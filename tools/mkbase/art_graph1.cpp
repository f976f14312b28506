// system/graph.d: menus, HUD, bricks, items and effects.
#include <cmath>
#include <string>

#include "tools/mkbase/sheet.h"

namespace mkbase {

namespace {

// Tileable value noise with a period in lattice cells.
float PNoise(float x, float y, int period, int seed) {
  // Floor rather than a plain cast keeps the fraction within 0 to 1 for negative coordinates too.
  int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float fx = x - ix, fy = y - iy;
  // The smoothstep curve has zero slope at 0 and 1, which hides the lattice lines. A fraction of
  // 0.25 becomes about 0.156.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  // Lattice corners wrap to the period, and this is what makes the noise tile. The second modulo
  // handles negatives: with period 4, corner -1 becomes 3 and corner 4 becomes 0.
  auto h = [&](int a, int b) {
    return Hash2(((a % period) + period) % period, ((b % period) + period) % period, seed);
  };
  float a = h(ix, iy), b = h(ix + 1, iy), c = h(ix, iy + 1), d = h(ix + 1, iy + 1);
  // Bilinear blend in expanded form: at fx = fy = 1 the terms cancel down to d, and at 0, 0 they
  // leave a.
  return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

// Fractal tileable noise over a texture of `size` pixels.
float Fbm(float x, float y, int size, int base_cells, int seed) {
  // Sums four octaves, each with half the weight and twice the cells of the one before. The cell
  // count is also passed as the period, so each octave repeats after exactly `size` pixels: base 4
  // gives 4, 8, 16 and 32 cells. To tile, `size` must match the picture's side.
  float v = 0, amp = 0.5f;
  int cells = base_cells;
  for (int o = 0; o < 4; ++o) {
    v += amp * PNoise(x * cells / size, y * cells / size, cells, seed + o);
    amp *= 0.5f;
    cells *= 2;
  }
  // The weights 0.5, 0.25, 0.125 and 0.0625 add up to 0.9375, so the division restores the range
  // of a single octave.
  return v / 0.9375f;
}

// A soft blur of the alpha channel into a glow of one colour.
Canvas GlowOf(const Canvas& src, Col col, int radius) {
  // Takes only the alpha of the source, so the colours of the text don't matter. The box blur is
  // split into a horizontal and a vertical pass, which costs two short sums per pixel instead of a
  // full square.
  Canvas out(src.W(), src.H());
  out.FullCell();
  std::vector<float> a(src.Pixels().size());
  for (size_t i = 0; i < a.size(); ++i) a[i] = (src.Pixels()[i] >> 24) / 255.0f;
  std::vector<float> t(a.size());
  const int w = src.W(), h = src.H();
  for (int pass = 0; pass < 2; ++pass) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float s = 0;
        int n = 0;
        for (int k = -radius; k <= radius; ++k) {
          int xx = pass == 0 ? x + k : x, yy = pass == 0 ? y : y + k;
          if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
          s += a[yy * w + xx];
          ++n;
        }
        // The divisor stays at the full window, 7 for radius 3, even where samples fall outside.
        // Missing samples thus count as clear and the glow fades towards the border.
        t[y * w + x] = s / (2 * radius + 1);
        (void)n;
      }
    // The swap feeds the first pass into the second and leaves the final result in `a`, which the
    // loop below reads.
    a.swap(t);
  }
  // The blur thins the alpha, so it is raised by 2.2 and capped: 0.2 becomes 0.44, and anything
  // above about 0.45 is solid.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.BlendCell(x, y, col, std::min(1.0f, a[y * w + x] * 2.2f));
  return out;
}

// Edges are painted light first and dark last, so with an opaque base the later edge owns a shared
// corner: the bottom left takes 0.55 and both right corners take 0.7.
void Bevel(Canvas& c, float x0, float y0, float x1, float y1, Col base) {
  c.Rect(x0, y0, x1, y1, base);
  c.Rect(x0, y0, x1, y0 + 1, Shade(base, 1.35f));
  c.Rect(x0, y0, x0 + 1, y1, Shade(base, 1.2f));
  c.Rect(x0, y1 - 1, x1, y1, Shade(base, 0.55f));
  c.Rect(x1 - 1, y0, x1, y1, Shade(base, 0.7f));
}

// ---- walls -------------------------------------------------------------

// Wall tile families: each code picks a style and a colour; all tiles join
// seamlessly with their neighbours of the same family.
const uint32_t kWallColours[16] = {0x7A7F87, 0x8D6E52, 0x5E7D8C, 0x6C6F4F, 0x9B8F7A, 0x55606E, 0x7F5A5A, 0x4F6B5A,
                                   0x8C8C94, 0x6E5B8A, 0xA07A45, 0x4E5966, 0x7A8C99, 0x8A4F3C, 0x5C7A4E, 0x6A6A6A};

void WallTile(Canvas& c, int style, Col base, int seed, bool translucent) {
  // The style is taken modulo 8 and the seed varies the noise between codes of one style.
  // `translucent` matters to the grate alone. Shapes are laid out for a 32 x 16 cell, and details
  // at the borders have to continue in the neighbouring tile.
  const float W = 32, H = 16;
  auto noise = [&](float x, float y) { return Hash2(static_cast<int>(x) + seed * 32, static_cast<int>(y), seed); };
  switch (style % 8) {
    case 0:  // stone bricks, half offset rows
      c.RectFn(0, 0, W, H, [&](float x, float y) { return Shade(base, 0.9f + 0.15f * noise(x, y)); });
      // Joints lie at the foot of both courses. The upright joint is at x 15 in the upper course
      // and x 0 in the lower, which puts the bricks half a tile out of step. Light top edges
      // follow on rows 0 and 8.
      c.Rect(0, 7, W, 8, Shade(base, 0.5f));
      c.Rect(0, 15, W, 16, Shade(base, 0.5f));
      c.Rect(15, 0, 16, 7, Shade(base, 0.5f));
      c.Rect(0, 8, 1, 15, Shade(base, 0.5f));
      c.Rect(0, 0, W, 1, Shade(base, 1.25f));
      c.Rect(0, 8, W, 9, Shade(base, 1.25f));
      break;
    case 1:  // metal panel with rivets
      // Brightness falls from 1.1 at the top to 0.75 at the bottom.
      c.RectFn(0, 0, W, H, [&](float, float y) { return Shade(base, 1.1f - y / H * 0.35f); });
      c.Frame(0, 0, W, H, 1, Shade(base, 0.5f));
      c.Rect(1, 1, W - 1, 2, Shade(base, 1.4f));
      for (float rx : {4.0f, 28.0f}) {
        c.Circle(rx, 4, 1.3f, Shade(base, 1.5f));
        c.Circle(rx, 12, 1.3f, Shade(base, 1.5f));
      }
      break;
    case 2:  // diagonal hazard-free tech plate
      // The stripes repeat every 8 pixels along x + y. Both 32 and 16 are multiples of 8, so they
      // run on unbroken into the next tile.
      c.RectFn(0, 0, W, H, [&](float x, float y) {
        float s = std::fmod(x + y + 64, 8.0f) < 1.2f ? 0.75f : 1.0f;
        return Shade(base, s * (0.95f + 0.1f * noise(x / 2, y / 2)));
      });
      c.Rect(0, 0, W, 1, Shade(base, 1.3f));
      c.Rect(0, 15, W, 16, Shade(base, 0.55f));
      break;
    case 3:  // concrete with noise
      c.RectFn(0, 0, W, H,
               [&](float x, float y) { return Shade(base, 0.85f + 0.25f * ValueNoise(x / 3, y / 3, seed)); });
      c.Rect(0, 15, W, 16, Shade(base, 0.6f));
      break;
    case 4:  // wooden planks
      c.RectFn(0, 0, W, H, [&](float x, float y) {
        // The noise shifts the phase of the sine, which bends the otherwise regular grain.
        float grain = 0.5f + 0.5f * std::sin(x * 0.6f + 3 * ValueNoise(x / 6, y, seed));
        return Shade(base, 0.85f + 0.2f * grain);
      });
      c.Rect(0, 0, W, 1, Shade(base, 1.3f));
      c.Rect(0, 7.5f, W, 8.5f, Shade(base, 0.5f));
      c.Rect(0, 15, W, 16, Shade(base, 0.5f));
      break;
    case 5:  // floor tiles
      c.Rect(0, 0, W, H, base);
      // The tile holds two 16 x 16 slabs, the right one 8 percent brighter so that the pair can be
      // told apart.
      for (int i = 0; i < 2; ++i) Bevel(c, i * 16.0f, 0, i * 16.0f + 16, 16, Shade(base, 1.0f + 0.08f * i));
      break;
    case 6:  // grate: transparent holes in the alpha picture
      c.Rect(0, 0, W, H, base);
      for (int i = 0; i < 4; ++i)
        c.Rect(2 + i * 8.0f, 3, 6 + i * 8.0f, 13, translucent ? Col{0, 0, 0, 0} : Shade(base, 0.3f));
      // Map returns a new colour for each pixel, so the holes become fully clear here. They cover
      // x 2 to 5 of each 8 and y 3 to 12: x 10 gives 2 and is a hole, x 14 gives 6 and stays. The
      // opaque picture shows the same openings as dark patches instead.
      if (translucent)
        c.Map([](float x, float y, Col o) {
          int ix = static_cast<int>(x) % 8, iy = static_cast<int>(y);
          return (ix >= 2 && ix < 6 && iy >= 3 && iy < 13) ? Col{0, 0, 0, 0} : o;
        });
      c.Frame(0, 0, W, H, 1, Shade(base, 0.6f));
      break;
    case 7:  // glowing tech strip
      // The panel is brightest at the top and bottom, factor 1.0, and falls to 0.8 in the middle,
      // where the strip then covers it.
      c.RectFn(0, 0, W, H, [&](float, float y) { return Shade(base, 0.8f + 0.2f * std::fabs(y - 8) / 8); });
      c.Rect(0, 6, W, 10, Hex(0x9EE7FF));
      c.Rect(0, 7, W, 9, Hex(0xFFFFFF));
      c.Rect(0, 0, W, 1, Shade(base, 1.3f));
      c.Rect(0, 15, W, 16, Shade(base, 0.5f));
      break;
  }
}

}  // namespace

// Cell i receives code code_base + i, so the sheet needs at least `count` cells. The code alone
// decides style, colour and noise, and the same code therefore looks alike in different sheets as
// long as the shift and alpha flag agree.
void DrawBricks(Sheet& s, int count, int code_base, bool alpha, int palette_shift) {
  for (int i = 0; i < count; ++i) {
    int code = code_base + i;
    Canvas& c = s.Cell(i);
    // Without code / 16, codes 16 apart would share both style and colour, since 16 * 7 is a
    // multiple of 16. With it, and no shift, code 54 gives family 13 and code 70 gives 14.
    int family = (code * 7 + code / 16 + palette_shift) % 16;
    Col base = Hex(kWallColours[family]);
    // The channels trade places: blue becomes red, red at 90 percent becomes green, and green
    // becomes blue.
    if (palette_shift) base = Col{base.b, base.r * 0.9f, base.g, 1};  // a colder set of the same styles
    WallTile(c, code % 8, base, code + palette_shift, alpha);
  }
}

namespace {

// ---- items -------------------------------------------------------------

void Cross(Canvas& c, float cx, float cy, float size, Col col) {
  // Two bars of full length `size` and 0.36 of it in thickness, crossing at the centre: size 10
  // gives bars of 10 by 3.6.
  c.Rect(cx - size * 0.18f, cy - size * 0.5f, cx + size * 0.18f, cy + size * 0.5f, col, 1);
  c.Rect(cx - size * 0.5f, cy - size * 0.18f, cx + size * 0.5f, cy + size * 0.18f, col, 1);
}

void ArmorShape(Canvas& c, float cx, float cy, float s, Col col) {
  // Outline as x, y pairs, eight points going round from the left shoulder. The loop below walks
  // them two at a time, so the list must keep an even length.
  std::vector<float> p = {
      cx - 0.5f * s, cy - 0.35f * s, cx - 0.2f * s, cy - 0.45f * s, cx, cy - 0.3f * s,  cx + 0.2f * s, cy - 0.45f * s,
      cx + 0.5f * s, cy - 0.35f * s, cx + 0.4f * s, cy + 0.15f * s, cx, cy + 0.45f * s, cx - 0.4f * s, cy + 0.15f * s};
  c.Poly(p, Shade(col, 0.55f));
  std::vector<float> q;
  for (size_t i = 0; i < p.size(); i += 2) {
    // The inner plate is the outline at 80 percent, lifted by 3 percent of s. The dark rim is
    // therefore wider below than above: 0.12 s at the bottom tip against 0.06 s at the shoulder
    // peaks.
    q.push_back(cx + (p[i] - cx) * 0.8f);
    q.push_back(cy + (p[i + 1] - cy) * 0.8f - 0.03f * s);
  }
  c.Poly(q, col);
  c.Line(cx, cy - 0.25f * s, cx, cy + 0.3f * s, 1, Shade(col, 0.7f));
}

}  // namespace

// Powerup symbols shared by the HUD and the item pictures: 0 regeneration,
// 1 battle suit, 2 haste, 3 quad, 4 flight, 5 invisibility.
const uint32_t kPowerupColour[6] = {0xFF4A5A, 0xFFC83A, 0xFF8A2A, 0x4A8CFF, 0xC060FF, 0xB8C8D8};

void DrawPowerupSymbol(Canvas& c, int p, float cx, float cy, float r) {
  // p indexes the colour table unchecked and must be 0 to 5. The layers build up from the back:
  // glow, dark rim, bright face at 80 percent of r, then the symbol. The glow reaches 1.4 r, so r
  // = 6.5 needs about 9 pixels around the centre.
  Col col = Hex(kPowerupColour[p]);
  c.Glow(cx, cy, r * 1.4f, WithAlpha(col, 0.7f), 1.5f);
  c.Circle(cx, cy, r, Shade(col, 0.6f));
  c.Circle(cx, cy, r * 0.8f, col);
  Col ink = Hex(0xFFFFFF);
  switch (p) {
    case 0:
      Cross(c, cx, cy, r * 1.1f, ink);
      break;  // regeneration: cross
    case 1:
      ArmorShape(c, cx, cy, r * 1.4f, Hex(0xFFF3C0));
      break;  // battle suit
    case 2:   // haste: chevrons
      c.Poly({cx - r * 0.6f, cy - r * 0.5f, cx - r * 0.1f, cy, cx - r * 0.6f, cy + r * 0.5f, cx - r * 0.35f, cy}, ink);
      c.Poly({cx, cy - r * 0.5f, cx + r * 0.5f, cy, cx, cy + r * 0.5f, cx + r * 0.25f, cy}, ink);
      break;
    case 3:  // quad: a bold Q ring
      // The ring makes the bowl of the letter and the slanted line its tail.
      c.Ring(cx, cy, r * 0.45f, r * 0.25f, ink);
      c.Line(cx + r * 0.15f, cy + r * 0.15f, cx + r * 0.55f, cy + r * 0.55f, r * 0.25f, ink);
      break;
    case 4:  // flight: wings
      c.Poly({cx, cy, cx - r * 0.8f, cy - r * 0.4f, cx - r * 0.6f, cy + r * 0.2f}, ink);
      c.Poly({cx, cy, cx + r * 0.8f, cy - r * 0.4f, cx + r * 0.6f, cy + r * 0.2f}, ink);
      break;
    case 5:  // invisibility: dashed eye ring
      c.Ellipse(cx, cy, r * 0.7f, r * 0.4f, WithAlpha(ink, 0.8f));
      c.Circle(cx, cy, r * 0.22f, Shade(col, 0.4f));
      break;
  }
}

// The brick code pictures of the map (codes 1..53), drawn in a 32 x 16 cell.
void DrawItemCell(Canvas& c, int code) {
  // Ammo boxes differ by the weapon's colour alone. Codes outside 1 to 42 match no branch below
  // and leave the cell as it was.
  auto ammo = [&](int w) {
    Col col = Hex(kWeaponColour[w]);
    Bevel(c, 8, 5, 24, 16, Hex(0x3C4148));
    c.Rect(8, 9, 24, 12, col);
    c.Rect(11, 3, 21, 6, Shade(col, 0.8f), 1);
  };
  if (code >= 1 && code <= 7) {
    // Codes 1 to 7 show weapons 2 to 8, so the gauntlet and the machine gun have no code in this
    // range.
    DrawWeapon(c, code + 1, 1, 2, 30, 12);
  } else if (code >= 8 && code <= 15) {
    // Codes 8 to 15 map to weapons 1 to 8; the gauntlet has no ammo box.
    ammo(code - 7);
  } else if (code == 16) {  // shard
    c.Glow(16, 9, 8, WithAlpha(Hex(0xFFE070), 0.6f));
    c.Poly({16, 2, 21, 9, 16, 16, 11, 9}, Hex(0xFFD54F));
    c.Poly({16, 4, 19, 9, 16, 13}, Hex(0xFFF3B0));
  } else if (code == 17 || code == 18) {
    ArmorShape(c, 16, 9, 15, Hex(code == 17 ? 0xFFD23C : 0xF0453A));
  } else if (code >= 19 && code <= 22) {
    // The first three colours are for the crosses on codes 19 to 21, picked by code - 19. The
    // fourth is for code 22, which is drawn as a glowing orb instead of a box.
    const uint32_t cols[4] = {0x7CE07C, 0xFFB040, 0xF04848, 0x5090FF};
    if (code == 22) {
      c.Glow(16, 8, 9, WithAlpha(Hex(cols[3]), 0.7f));
      c.Circle(16, 8, 6.5f, Hex(cols[3]));
      Cross(c, 16, 8, 8, Hex(0xFFFFFF));
    } else {
      // Code 19 gets a smaller box, 9 against 13. The top is at 16 - s, so both sizes stand on the
      // floor of the cell.
      float s = code == 19 ? 9 : 13;
      c.Rect(16 - s / 2, 16 - s, 16 + s / 2, 16, Hex(0xF2F2F2), 2);
      Cross(c, 16, 16 - s / 2, s * 0.7f, Hex(cols[code - 19]));
    }
  } else if (code >= 23 && code <= 28) {
    // codes: regen, battle suit, haste, quad, flight, invisibility
    const int sym[6] = {0, 1, 2, 3, 4, 5};
    // Code minus 23 gives the symbol number, and the table keeps that order unchanged.
    DrawPowerupSymbol(c, sym[code - 23], 16, 8, 6.5f);
  } else if (code == 29 || code == 30) {
    // Code 29 is the grenade launcher and 30 the rocket launcher. The white tag with a dark T goes
    // on last, so that it stays readable over the weapon.
    DrawWeapon(c, code == 29 ? 3 : 4, 1, 2, 30, 12);
    c.Rect(1, 0, 9, 5, Hex(0xFFFFFF), 1);
    c.Rect(4, 1, 6, 5, Hex(0x202020));
    c.Rect(2, 1, 8, 2, Hex(0x202020));
  } else if (code == 31 || code == 32) {
    Col a = Hex(code == 31 ? 0xFF5A10 : 0x2A70D0), b = Hex(code == 31 ? 0xFFC040 : 0x60B0FF);
    // The sine is moved into 0 to 1 before mixing. Code 31 uses the orange pair and code 32 the
    // blue pair.
    c.RectFn(0, 0, 32, 16, [&](float x, float y) { return Mix(a, b, 0.5f + 0.5f * std::sin(x * 0.4f + y * 0.3f)); });
    c.Rect(0, 0, 32, 2, Shade(b, 1.3f));
  } else if (code == 33) {  // death area
    c.Rect(0, 0, 32, 16, Hex(0x300808, 0.85f));
    c.Line(11, 3, 21, 13, 2.5f, Hex(0xFF3030));
    c.Line(21, 3, 11, 13, 2.5f, Hex(0xFF3030));
  } else if (code >= 34 && code <= 36) {  // respawn points
    // Grey for 34, red for 35, blue for 36. The flag bases below use the opposite order, with blue
    // at 40 and red at 41.
    Col col = Hex(code == 34 ? 0xE0E0E0 : code == 35 ? kRedTeam : kBlueTeam);
    c.Rect(4, 12, 28, 16, Shade(col, 0.6f), 1);
    c.Poly({16, 1, 23, 9, 19, 9, 19, 12, 13, 12, 13, 9, 9, 9}, col);
  } else if (code == 37) {  // empty brick: stops players, not shots
    c.Frame(0.5f, 0.5f, 31.5f, 15.5f, 1, Hex(0xB0B0B0, 0.8f));
    c.Line(2, 14, 30, 2, 1, Hex(0xB0B0B0, 0.6f));
  } else if (code == 38 || code == 39) {  // jump pads
    Col col = Hex(code == 38 ? 0x50E070 : 0xFFC030);
    c.Rect(1, 12, 31, 16, Hex(0x404850), 1);
    c.Poly({16, 2, 24, 9, 8, 9}, col);
    // The second arrow sets code 39 apart by shape as well as by colour.
    if (code == 39) c.Poly({16, 6, 24, 13, 8, 13}, Shade(col, 0.8f));
  } else if (code == 40 || code == 41) {  // flag bases: blue, red
    Col col = Hex(code == 40 ? kBlueTeam : kRedTeam);
    c.Rect(2, 12, 30, 16, Shade(col, 0.5f), 1);
    c.Rect(9, 1, 11, 12, Hex(0xD0D0D0));
    c.Poly({11, 1, 25, 4, 11, 8}, col);
  } else if (code == 42) {  // domination point
    c.Rect(4, 12, 28, 16, Hex(0x707070), 1);
    c.Poly({16, 0, 23, 6, 16, 12, 9, 6}, Hex(0xF0F0F0));
    c.Poly({16, 3, 20, 6, 16, 9, 12, 6}, Hex(0x909090));
  }
}

namespace {

// bg_menu: dark tech pattern, tileable.
void AddMenuBackground(RecordList& out) {
  Sheet s(256, 256, 256, 256);
  Canvas& c = s.Cell(0);
  // The grid repeats every 32 pixels and the noise every 256, and both fit the 256 pixel side, so
  // the picture tiles. With n = 0.5 the base is 0.09, 0.12, 0.20, and a grid line adds 0.06, or
  // 0.09 in blue.
  c.Map([](float x, float y, Col) {
    float n = Fbm(x, y, 256, 4, 11);
    float grid = (std::fmod(x, 32.0f) < 1 || std::fmod(y, 32.0f) < 1) ? 0.06f : 0;
    return Col{0.05f + 0.08f * n + grid, 0.07f + 0.1f * n + grid, 0.12f + 0.16f * n + grid * 1.5f, 1};
  });
  out.Add("bg_menu", s);
}

// mainmenu and mainmenu_glow: six words, upright in 256 x 32 strips.
void AddMainMenuWords(RecordList& out) {
  const char* items[6] = {"LOCAL GAME", "MULTIPLAYER", "SETUP", "DEMOS", "CREDITS", "QUIT"};
  // Both sheets hold eight strips, of which six are used. A word and its glow share a cell number,
  // so the two line up when one is laid over the other.
  Sheet s(256, 256, 256, 32), g(256, 256, 256, 32);
  for (int i = 0; i < 6; ++i) {
    Canvas word = MenuWord(items[i]);
    s.Cell(i).Draw(word, 0, 0);
    Canvas glow = GlowOf(word, Hex(0xFFA030), 3);
    g.Cell(i).Draw(glow, 0, 0);
  }
  out.Add("mainmenu", s);
  out.Add("mainmenu_glow", g);
}

// combust: a small fireball (loaded, never drawn).
void AddCombust(RecordList& out) {
  Sheet s(64, 64, 64, 64);
  Canvas& c = s.Cell(0);
  c.Glow(32, 32, 30, Hex(0xFF6010), 1.2f);
  // The small bright core goes over the wide orange glow; in the other order the orange would tint
  // it.
  c.Glow(32, 32, 16, Hex(0xFFE080), 1.5f);
  out.Add("combust", s);
}

// 32x32: link-lost icon, air bubble, blood overlay.
void AddIcons32(RecordList& out) {
  Sheet s(64, 64, 32, 32);
  Canvas& c = s.Cell(0);
  c.Circle(16, 16, 13, Hex(0xC02020));
  c.Circle(16, 16, 10, Hex(0x1A1A1A));
  c.Rect(14, 8, 18, 19, Hex(0xFFFFFF), 1);
  c.Circle(16, 23, 2, Hex(0xFFFFFF));
  Canvas& b = s.Cell(1);
  b.Circle(16, 16, 12, Hex(0xB0E0FF, 0.25f));
  b.Ring(16, 16, 12, 1.5f, Hex(0xD8F0FF, 0.9f));
  b.Circle(12, 11, 3, Hex(0xFFFFFF, 0.9f));
  Canvas& m = s.Cell(2);  // multiplied over the screen: white keeps, red stains the edges
  // Distance is measured in half cells. Up to 0.45 the pixel stays white, and from 1.075 on it is
  // fully red, which takes in the corners at about 1.41.
  m.Map([](float x, float y, Col) {
    float d = std::hypot(x - 16, y - 16) / 16;
    float t = std::clamp((d - 0.45f) * 1.6f, 0.0f, 1.0f);
    return Mix(Hex(0xFFFFFF), Hex(0xA01010), t);
  });
  out.Add("32x32", s);
}

// logo: "VORLANE" across two 256 x 128 halves.
void AddLogo(RecordList& out) {
  Sheet s(256, 256, 256, 128);
  // The word is drawn whole on a 512 x 128 canvas and cut afterwards, so the letters continue
  // exactly from one half to the other.
  Canvas full(512, 128);
  full.FullCell();
  FontFace& f = BoldFace(84);
  // The text is repeated at the 29 offsets within radius 3, which gives a round outline rather
  // than the square one a full 7 x 7 grid would make.
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx)
      if (dx * dx + dy * dy <= 9) f.TextCentered(full, "VORLANE", 256 + dx, 96 + dy, Hex(0x0A0A10));
  // The face gets its own canvas because the gradient recolours whatever is on it. Done on `full`,
  // it would recolour the outline too. Keeping o.a preserves the smooth edges of the letters.
  Canvas fill(512, 128);
  fill.FullCell();
  f.TextCentered(fill, "VORLANE", 256, 96, Hex(0xFFFFFF));
  fill.Map([](float, float y, Col o) {
    // The gradient runs from y 30 to y 100, so y 65 is an even mix.
    Col grad = Mix(Hex(0xFFE27A), Hex(0xE0501A), std::clamp((y - 30) / 70, 0.0f, 1.0f));
    return Col{grad.r, grad.g, grad.b, o.a};
  });
  full.Draw(fill, 0, 0);
  full.Rect(40, 106, 472, 110, Hex(0xE0501A));
  for (int half = 0; half < 2; ++half) {
    Canvas& c = s.Cell(half);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 256; ++x) {
        // Rows are 512 pixels long and the second half starts 256 further on: half 1, x 0, y 2
        // reads index 1280. Pixels are unpacked as alpha, red, green and blue from the top byte
        // down.
        uint32_t p = full.Pixels()[y * 512 + half * 256 + x];
        c.BlendCell(x, y,
                    Col{((p >> 16) & 255) / 255.f, ((p >> 8) & 255) / 255.f, (p & 255) / 255.f, (p >> 24) / 255.f}, 1);
      }
  }
  out.Add("logo", s);
}

// A button face and its glow in the next cell.
void ButtonPair(Sheet& s, int face, const char* text) {
  // The glow takes cell face + 1, so faces must be given even numbers or the pairs overwrite each
  // other.
  Canvas& c = s.Cell(face);
  c.RectFn(
      10, 5, 110, 55, [](float, float y) { return Mix(Hex(0x3A4656), Hex(0x1C222C), (y - 5) / 50); }, 6);
  c.Frame(10, 5, 110, 55, 2, Hex(0x8090A8), 6);
  OutlinedText(c, BoldFace(18), text, 60, 37, Hex(0xF0F0F0), Hex(0x000000, 0.8f));
  Canvas& g = s.Cell(face + 1);
  // Both glow frames are drawn around the edge of the face, the wide faint one first and the
  // narrow bright one over it.
  g.Frame(6, 1, 114, 59, 6, Hex(0xFFA030, 0.5f), 9);
  g.Frame(9, 4, 111, 56, 3, Hex(0xFFD080, 0.9f), 7);
}

// buttons and buttons2: faces and glows, hit box 100 x 50 at (10, 5).
void AddButtons(RecordList& out) {
  // A 256 x 256 sheet has eight 128 x 64 cells, which four pairs fill completely. The remaining
  // buttons therefore need a second sheet.
  Sheet s(256, 256, 128, 64);
  ButtonPair(s, 0, "BACK");
  ButtonPair(s, 2, "CREATE");
  ButtonPair(s, 4, "FIGHT");
  ButtonPair(s, 6, "PLAY");
  out.Add("buttons", s);
  Sheet t(256, 256, 128, 64);
  ButtonPair(t, 0, "REFRESH");
  ButtonPair(t, 2, "NEXT");
  out.Add("buttons2", t);
}

// console: translucent dark panel, tiled.
void AddConsolePanel(RecordList& out) {
  Sheet s(128, 128, 128, 128);
  // The noise period equals the 128 pixel side and the scan lines come every 4 pixels, so the
  // panel tiles both ways.
  s.Cell(0).Map([](float x, float y, Col) {
    float n = Fbm(x, y, 128, 4, 5);
    float line = std::fmod(y, 4.0f) < 1 ? 0.03f : 0;
    return Col{0.04f + 0.05f * n + line, 0.06f + 0.06f * n + line, 0.1f + 0.1f * n + line, 0.88f};
  });
  out.Add("console", s);
}

// One of the eight background themes, painted into a 256 x 256 cell.
void PaintBackground(Canvas& c, int theme) {
  // Themes run from 1 to 8; another number paints nothing. Patterns use steps that divide 256,
  // such as 32 or 64, to meet at the borders.
  switch (theme) {
    case 1:  // cold rock
      c.Map([](float x, float y, Col) {
        float n = Fbm(x, y, 256, 4, 21);
        return Col{0.12f + 0.2f * n, 0.14f + 0.22f * n, 0.18f + 0.26f * n, 1};
      });
      break;
    case 2:  // dark bricks far away
      c.Map([](float x, float y, Col) {
        // Bricks are 64 x 32 and odd rows are shifted by 32: at x 40, y 40 the row is 1 and xx is
        // 8. Four bricks and an even number of rows fill the picture, so the bond continues across
        // the seam.
        int row = static_cast<int>(y) / 32;
        float xx = std::fmod(x + (row % 2) * 32, 64.0f), yy = std::fmod(y, 32.0f);
        float mortar = (xx < 2 || yy < 2) ? 0.5f : 1.0f;
        float n = Fbm(x, y, 256, 8, 3);
        return Col{(0.2f + 0.1f * n) * mortar, (0.13f + 0.07f * n) * mortar, (0.1f + 0.05f * n) * mortar, 1};
      });
      break;
    case 3:  // star field
      c.Map([](float x, float y, Col) {
        float n = Fbm(x, y, 256, 2, 9);
        return Col{0.02f + 0.06f * n, 0.02f + 0.03f * n, 0.06f + 0.1f * n, 1};
      });
      {
        // The fixed seed gives the same stars on each build. Values are drawn in sequence, so one
        // extra draw would change the stars after it. The margin of 2 exceeds the largest radius,
        // 1.3, so no star is cut off at the tile border.
        Rng r(33);
        for (int i = 0; i < 90; ++i) {
          float x = r.Range(2, 254), y = r.Range(2, 254), rad = r.Range(0.4f, 1.3f);
          c.Circle(x, y, rad, Hex(0xFFFFFF, r.Range(0.4f, 1.0f)));
        }
      }
      break;
    case 4:  // industrial panels
      c.Map([](float x, float y, Col) {
        float xx = std::fmod(x, 64.0f), yy = std::fmod(y, 64.0f);
        // A dark line on the left and top of each 64 pixel panel and a bright one on the right and
        // bottom. The dark test comes first and wins where both meet.
        float edge = (xx < 1.5f || yy < 1.5f) ? 0.55f : (xx > 62 || yy > 62) ? 1.3f : 1.0f;
        float n = Fbm(x, y, 256, 8, 41);
        float v = (0.22f + 0.06f * n) * edge;
        return Col{v, v * 1.05f, v * 1.1f, 1};
      });
      break;
    case 5:  // circuit lines
      c.Map([](float x, float y, Col) {
        float n = Fbm(x, y, 256, 4, 51);
        return Col{0.03f, 0.09f + 0.05f * n, 0.07f + 0.04f * n, 1};
      });
      {
        Rng r(55);
        for (int i = 0; i < 40; ++i) {
          // Nodes sit at the centres of a 16 pixel grid, 8, 24 and so on, so separate traces can
          // meet. Lengths are whole grid steps and the far end is held at 248, inside the picture.
          float x = std::floor(r.Range(0, 16)) * 16 + 8, y = std::floor(r.Range(0, 16)) * 16 + 8;
          float len = std::floor(r.Range(1, 4)) * 16;
          bool horiz = r.Unit() < 0.5f;
          c.Line(x, y, horiz ? std::min(x + len, 248.f) : x, horiz ? y : std::min(y + len, 248.f), 1.5f,
                 Hex(0x30C090, 0.6f));
          c.Circle(x, y, 2.5f, Hex(0x60FFC0, 0.8f));
        }
      }
      break;
    case 6:  // lava cave
      c.Map([](float x, float y, Col) {
        float n = Fbm(x, y, 256, 4, 61);
        // The ridge term peaks at 1 where the noise is 0.5, and the high power narrows it to thin
        // veins: noise 0.45 gives 0.9 to the power of 12, about 0.28.
        float cracks = std::pow(1 - std::fabs(2 * Fbm(x, y, 256, 8, 62) - 1), 12.0f);
        return Col{0.15f + 0.1f * n + 0.8f * cracks, 0.06f + 0.04f * n + 0.3f * cracks, 0.04f + 0.02f * n, 1};
      });
      break;
    case 7:  // girders
      c.Map([](float x, float y, Col) {
        float n = Fbm(x, y, 256, 4, 71);
        return Col{0.1f + 0.05f * n, 0.1f + 0.05f * n, 0.12f + 0.06f * n, 1};
      });
      // Four girders 64 apart, each with eight braces of 32 pixels, fill the 256 pixel side
      // exactly and so repeat without a break.
      for (int k = 0; k < 4; ++k) {
        float x = k * 64.0f;
        c.Rect(x + 4, 0, x + 12, 256, Hex(0x4A4030));
        for (int j = 0; j < 8; ++j) c.Line(x + 4, j * 32.0f, x + 12, j * 32.0f + 32, 1.5f, Hex(0x6A5A40));
      }
      break;
    case 8:  // clouds at dusk
      c.Map([](float x, float y, Col) {
        float n = Fbm(x, y, 256, 4, 81);
        // The stretch leaves noise below about 0.21 as pure dark sky and above about 0.93 as full
        // cloud.
        return Mix(Hex(0x2A1A3A), Hex(0xC07050), std::clamp(n * 1.4f - 0.3f, 0.0f, 1.0f));
      });
      break;
  }
}

// bg_1 .. bg_8: tileable backgrounds of distinct themes.
void AddBackgrounds(RecordList& out) {
  for (int b = 1; b <= 8; ++b) {
    // Each theme is a sheet and record of its own, with the theme number at the end of the name.
    Sheet s(256, 256, 256, 256);
    PaintBackground(s.Cell(0), b);
    out.Add("bg_" + std::to_string(b), s);
  }
}

// bricks_t and bricks_t2: wall tiles of every family, and the door frames.
void AddWalls(RecordList& out) {
  Sheet s(256, 256, 32, 16);
  // The 128 cells of this sheet take codes 54 to 181, which fills it. The next sheet carries on
  // with 182 to 254 in cells 0 to 72, drawn with the alpha flag set.
  DrawBricks(s, 128, 54, false);
  out.Add("bricks_t", s);
  Sheet t(256, 256, 32, 16);
  DrawBricks(t, 73, 182, true);
  // Door frames 73..85: the door slides up into its frame; frame 0 is shut.
  for (int f = 0; f <= 12; ++f) {
    Canvas& c = t.Cell(73 + f);
    // The opening grows from 0 to 16 pixels over twelve steps: frame 3 opens 4, leaving the door
    // from y 0 to 12. At frame 12 the door is skipped and only the posts remain.
    float open = f / 12.0f * 16;
    if (open < 16) {
      c.RectFn(0, 0, 32, 16 - open, [](float, float y) { return Shade(Hex(0x6A7480), 1.1f - y / 40); });
      for (int i = 0; i < 4; ++i) c.Rect(i * 8.0f + 1, 0, i * 8.0f + 2, 16 - open, Hex(0x3A4048));
      c.Rect(0, 15 - open, 32, 16 - open, Hex(0xFFB020));
    }
    // The posts are drawn after the door, so they cover its ends in each frame.
    c.Rect(0, 0, 2, 16, Hex(0x30343A));
    c.Rect(30, 0, 32, 16, Hex(0x30343A));
  }
  out.Add("bricks_t2", t);
}

// item: map cells of every code below 54.
void AddItemCells(RecordList& out) {
  Sheet s(256, 256, 32, 16);
  // The cell number is the code itself, so cell 0 stays empty. Adding a code means adding a branch
  // to DrawItemCell as well as raising this limit.
  for (int code = 1; code <= 42; ++code) DrawItemCell(s.Cell(code), code);
  out.Add("item", s);
}

// medkit (never drawn).
void AddMedkit(RecordList& out) {
  Sheet s(32, 16, 32, 16);
  // Reuses code 20, the larger box with the orange cross.
  DrawItemCell(s.Cell(0), 20);
  out.Add("medkit", s);
}

// jumppad_anim: 32 x 4 strips with chevrons running up.
void AddJumpPadAnimation(RecordList& out) {
  Sheet s(256, 256, 32, 4);
  for (int f = 0; f < 16; ++f) {
    Canvas& c = s.Cell(f);
    float phase = f / 16.0f;
    c.Map([phase](float x, float, Col) {
      // Two waves span the strip and each frame moves them on by 2 pixels. One wave is 16 pixels
      // long, so the motion closes after 8 frames and the 16 frames loop without a jump.
      float wave = 0.5f + 0.5f * std::sin((x / 32.0f - phase) * 2 * kPi * 2);
      return Mix(Hex(0x1E6030), Hex(0x9CFFB0), wave);
    });
  }
  out.Add("jumppad_anim", s);
}

// crosshair: nine white shapes in 8 x 8 cells (visible about 7 x 7).
void AddCrosshairs(RecordList& out) {
  Sheet s(64, 64, 8, 8);
  Col w = Hex(0xFFFFFF);
  // The shapes are centred on 3.5, the middle of the visible 7 x 7 area, not on the middle of the
  // 8 x 8 cell.
  auto cell = [&](int i) -> Canvas& { return s.Cell(i); };
  cell(0).Circle(3.5f, 3.5f, 2.3f, w);  // the default: a bold dot that reads on any background
  cell(1).Rect(3, 0, 4, 7, w), cell(1).Rect(0, 3, 7, 4, w);
  cell(2).Line(0.5f, 0.5f, 6.5f, 6.5f, 1, w), cell(2).Line(6.5f, 0.5f, 0.5f, 6.5f, 1, w);
  cell(3).Ring(3.5f, 3.5f, 2.8f, 1, w);
  for (auto [x0, y0, x1, y1] : {std::array<float, 4>{3, 0, 4, 2}, {3, 5, 4, 7}, {0, 3, 2, 4}, {5, 3, 7, 4}})
    cell(4).Rect(x0, y0, x1, y1, w);
  cell(5).Frame(0.5f, 0.5f, 6.5f, 6.5f, 1, w);
  cell(6).Poly({3.5f, 0, 7, 3.5f, 3.5f, 7, 0, 3.5f}, w),
      cell(6).Poly({3.5f, 2, 5, 3.5f, 3.5f, 5, 2, 3.5f}, Col{0, 0, 0, 0});
  // Clears the centre by returning an empty colour wherever the diamond distance is under 2. The
  // outer diamond reaches 3.5, so a band of about 1.5 remains.
  cell(6).Map([](float x, float y, Col o) {
    return std::fabs(x - 3.5f) + std::fabs(y - 3.5f) < 2 ? Col{0, 0, 0, 0} : o;
  });
  cell(7).Ring(3.5f, 3.5f, 3, 0.8f, w), cell(7).Circle(3.5f, 3.5f, 0.8f, w);
  cell(8).Poly({3.5f, 0.5f, 6.8f, 6.5f, 0.2f, 6.5f}, w);
  out.Add("crosshair", s);
}

// smoke: 16 puffs growing and fading.
void AddSmoke(RecordList& out) {
  Sheet s(256, 256, 32, 32);
  for (int f = 0; f < 16; ++f) {
    Canvas& c = s.Cell(f);
    // t goes from 0 to 1 over the frames. The radius grows from 5 to 15 while the peak opacity
    // factor falls from 0.75 to 0.15.
    float t = f / 15.0f;
    float r = 5 + 10 * t;
    c.Map([&](float x, float y, Col) {
      float d = std::hypot(x - 16, y - 16) / r;
      // Adding f moves the noise by one lattice cell per frame, so the ragged edge changes as the
      // puff grows.
      float n = ValueNoise(x / 4 + f, y / 4, 7);
      float a = std::clamp(1 - d + 0.3f * (n - 0.5f), 0.0f, 1.0f) * (0.75f - 0.6f * t);
      return Col{0.7f, 0.7f, 0.72f, a};
    });
  }
  out.Add("smoke", s);
}

// shaft (graph.d): jagged lightning segments, 16 variants.
void AddShaft(RecordList& out) {
  Sheet s(256, 256, 32, 16);
  for (int f = 0; f < 16; ++f) {
    Canvas& c = s.Cell(f);
    // Each variant has its own fixed seed, which gives different bolts that are the same on each
    // build.
    Rng r(100 + f);
    float px = 0, py = 8;
    for (int k = 1; k <= 6; ++k) {
      // The bolt starts at y 8 and the last point is forced back to y 8 at x 32. Segments laid end
      // to end therefore join, whichever variants are used.
      float nx = k * 32.0f / 6, ny = k == 6 ? 8 : r.Range(3, 13);
      c.Line(px, py, nx, ny, 4, Hex(0x4080FF, 0.5f));
      c.Line(px, py, nx, ny, 1.6f, Hex(0xE8F4FF));
      px = nx, py = ny;
    }
  }
  out.Add("shaft", s);
}

// portal: teleporter arch, and its swirling inner animation.
void AddPortal(RecordList& out) {
  Sheet s(64, 64, 64, 48);
  Canvas& c = s.Cell(0);
  c.Rect(10, 40, 54, 48, Hex(0x505868), 2);
  c.Ring(32, 28, 17, 5, Hex(0x6A7488));
  c.Ring(32, 28, 17, 2, Hex(0x9FE8FF));
  c.Rect(12, 28, 17, 42, Hex(0x6A7488));
  c.Rect(47, 28, 52, 42, Hex(0x6A7488));
  out.Add("portal", s);
  Sheet a(128, 64, 20, 40);
  for (int f = 0; f < 4; ++f) {
    Canvas& p = a.Cell(f);
    p.Map([f](float x, float y, Col) {
      // Scaling by 10 and 20 turns the 20 x 40 cell into a unit circle, so the swirl is an upright
      // ellipse that fades to nothing at its rim.
      float dx = (x - 10) / 10, dy = (y - 20) / 20;
      float d = std::sqrt(dx * dx + dy * dy);
      // Adding d * 4 bends the arms into spirals. Sin(ang * 3) gives three arms and also hides the
      // jump of atan2, which is a whole number of waves. Four frame steps of a quarter turn close
      // the loop.
      float ang = std::atan2(dy, dx) + f * kPi / 2 + d * 4;
      float swirl = 0.5f + 0.5f * std::sin(ang * 3);
      float a = std::clamp(1 - d, 0.0f, 1.0f);
      return Col{0.4f + 0.5f * swirl, 0.8f, 1.0f, a * (0.5f + 0.5f * swirl)};
    });
  }
  out.Add("portal_anim", a);
}

// flash: spawn flash, a column of light fading over 8 frames.
void AddSpawnFlash(RecordList& out) {
  Sheet s(256, 256, 32, 64);
  for (int f = 0; f < 8; ++f) {
    float t = f / 7.0f;
    s.Cell(f).Map([t](float x, float y, Col) {
      // The half width grows from 6.4 to 16 pixels while the factor 1 - t fades the light, so the
      // last frame is fully clear. Vertically the light is centred on y 40 and ends 24 pixels
      // away.
      float dx = std::fabs(x - 16) / (16 * (0.4f + 0.6f * t));
      float dy = std::fabs(y - 40) / 24;
      float a = std::clamp(1 - dx, 0.0f, 1.0f) * std::clamp(1 - dy * dy, 0.0f, 1.0f) * (1 - t);
      return Col{0.8f, 0.95f, 1.0f, a};
    });
  }
  out.Add("flash", s);
}

// explosion: eight frames of a fireball (4-bit alpha).
void AddExplosion(RecordList& out) {
  Sheet s(256, 256, 64, 64);
  for (int f = 0; f < 8; ++f) {
    float t = f / 7.0f;
    s.Cell(f).Map([t, f](float x, float y, Col) {
      // The radius grows from 12 to 30. The noise seed changes with f, so each frame has its own
      // ragged edge.
      float d = std::hypot(x - 32, y - 32) / (12 + 18 * t);
      float n = ValueNoise(x / 5, y / 5, 90 + f);
      float a = std::clamp(1.2f - d - 0.35f * n, 0.0f, 1.0f) * (1 - 0.8f * t);
      Col hot = Mix(Hex(0xFFF0A0), Hex(0xFF6010), std::clamp(d + t * 0.6f, 0.0f, 1.0f));
      // Smoke colour sets in once t passes one third and reaches 80 percent in the last frame.
      hot = Mix(hot, Hex(0x3A2A20), std::clamp(t * 1.2f - 0.4f, 0.0f, 1.0f));
      return WithAlpha(hot, a);
    });
  }
  out.Add("explosion", s);
}

// 24x24: awards, balloon, link icon and vote buttons.
void AddIcons24(RecordList& out) {
  // Cell numbers are the meaning of each icon. Cell 3 is left empty, cell 6 is the unlit button,
  // and cells 7 to 12 are its lit colours.
  Sheet s(256, 256, 24, 24);
  Canvas& imp = s.Cell(0);
  imp.Circle(12, 12, 11, Hex(0x1A7A4A));
  imp.Circle(12, 12, 8, Hex(kWeaponColour[6]));
  imp.Circle(12, 12, 3, Hex(0xFFFFFF));
  Canvas& exc = s.Cell(1);
  std::vector<float> star;
  // Ten points alternate between radius 11 and 4.5, 36 degrees apart, making a five-pointed star.
  // The start at -kPi / 2 points up because y grows downwards.
  for (int i = 0; i < 10; ++i) {
    float a = -kPi / 2 + i * kPi / 5, r = i % 2 ? 4.5f : 11;
    star.push_back(12 + r * std::cos(a));
    star.push_back(12.5f + r * std::sin(a));
  }
  exc.Poly(star, Hex(0xFFC020));
  Canvas& hum = s.Cell(2);
  hum.Circle(12, 12, 11, Hex(0x7A3A1A));
  DrawWeapon(hum, 0, 1, 6, 22, 12);
  Canvas& typ = s.Cell(4);
  typ.Rect(2, 3, 22, 17, Hex(0xFFFFFF), 4);
  typ.Poly({6, 16, 11, 16, 5, 22}, Hex(0xFFFFFF));
  for (int i = 0; i < 3; ++i) typ.Circle(7 + i * 5.0f, 10, 1.5f, Hex(0x303030));
  Canvas& lost = s.Cell(5);
  lost.Rect(2, 9, 10, 15, Hex(0xE0E0E0), 1);
  lost.Rect(14, 9, 22, 15, Hex(0xE0E0E0), 1);
  lost.Line(9, 4, 15, 20, 2, Hex(0xFF3030));
  const uint32_t lit[6] = {0x30E040, 0xF03030, 0x3070FF, 0x30E0E0, 0xF040F0, 0xA0A030};
  Canvas& idle = s.Cell(6);
  idle.Circle(12, 12, 9, Hex(0x303438));
  idle.Circle(12, 12, 7, Hex(0x60666C));
  for (int k = 0; k < 6; ++k) {
    Canvas& b = s.Cell(7 + k);
    b.Glow(12, 12, 12, WithAlpha(Hex(lit[k]), 0.8f));
    b.Circle(12, 12, 7, Hex(lit[k]));
    b.Circle(10, 10, 2.5f, Hex(0xFFFFFF, 0.7f));
  }
  out.Add("24x24", s);
}

// medkits: health 5, 25, 50 and mega.
void AddMedkits(RecordList& out) {
  Sheet s(128, 64, 32, 16);
  // Cells 0 to 3 are item codes 19 to 22, so these match the pictures on the map.
  for (int i = 0; i < 4; ++i) DrawItemCell(s.Cell(i), 19 + i);
  out.Add("medkits", s);
}

// statusbar: 37 x 53 side panel; patterns 1..5 flash ever brighter.
void AddStatusBar(RecordList& out) {
  Sheet s(256, 256, 37, 53);
  for (int f = 0; f < 6; ++f) {
    Canvas& c = s.Cell(f);
    // Goes from 0 in the plain panel to 1 in pattern 5. The fill takes at most 70 percent of the
    // red, while the frame turns fully orange.
    float flash = f / 5.0f;
    c.RectFn(
        0, 0, 37, 53,
        [flash](float, float y) {
          return WithAlpha(Mix(Mix(Hex(0x202830), Hex(0x101418), y / 53), Hex(0xC03020), flash * 0.7f), 0.8f);
        },
        4);
    c.Frame(0, 0, 37, 53, 1.5f, Mix(Hex(0x6080A0), Hex(0xFFA040), flash), 4);
    c.Rect(4, 26, 33, 27, Hex(0x6080A0, 0.6f));
  }
  out.Add("statusbar", s);
}

// weapbar: weapon icons, selection frame, no-ammo mark.
void AddWeaponBar(RecordList& out) {
  Sheet s(64, 64, 16, 16);
  // Cells 0 to 8 are the weapon numbers, which puts the selection frame at 9 and the no-ammo cross
  // at 10.
  for (int w = 0; w < 9; ++w) DrawWeaponIcon(s.Cell(w), w, 0, 0, 16);
  s.Cell(9).Frame(0.5f, 0.5f, 15.5f, 15.5f, 1.5f, Hex(0xFFE060), 2);
  s.Cell(10).Line(3, 3, 13, 13, 2, Hex(0xFF3030)), s.Cell(10).Line(13, 3, 3, 13, 2, Hex(0xFF3030));
  out.Add("weapbar", s);
}

// powerup: HUD icons with room for seconds at +22.
void AddPowerupIcons(RecordList& out) {
  Sheet s(256, 256, 40, 16);
  // Translates the cell order of this sheet into symbol numbers: cell 1 shows symbol 3, quad. The
  // two orders differ, so a cell number can't be passed to DrawPowerupSymbol directly.
  const int order[6] = {0, 3, 1, 4, 2, 5};  // regen, quad, battle suit, flight, haste, invis
  for (int i = 0; i < 6; ++i) DrawPowerupSymbol(s.Cell(i), order[i], 9, 8, 6.5f);
  out.Add("powerup", s);
}

// stats: end-of-match backdrop.
void AddStatsBackdrop(RecordList& out) {
  Sheet s(256, 512, 256, 512);
  Canvas& c = s.Cell(0);
  c.RectFn(
      0, 0, 256, 512,
      [](float x, float y) {
        // The noise repeats every 256 pixels, so the lower half of this 512 pixel picture shows
        // the same pattern as the upper.
        float n = Fbm(x, y, 256, 4, 77);
        return Col{0.06f + 0.04f * n, 0.08f + 0.05f * n, 0.12f + 0.06f * n, 0.9f};
      },
      10);
  c.Rect(8, 8, 248, 44, Hex(0x2A3A55, 0.9f), 6);
  c.Frame(1, 1, 255, 511, 2, Hex(0x7090B8), 10);
  // Fourteen rules 32 pixels apart, the first at y 60 and the last at y 476, stay inside the
  // frame.
  for (int i = 0; i < 14; ++i) c.Rect(12, 60 + i * 32.0f, 244, 61 + i * 32.0f, Hex(0x40587A, 0.6f));
  out.Add("stats", s);
}

// scrollbar: up and down arrows with glows (boxes 45 x 64).
void AddScrollbar(RecordList& out) {
  Sheet s(256, 256, 64, 64);
  for (int k = 0; k < 2; ++k) {
    bool up = k == 0;
    // The face goes in an even cell and its glow in the next: up uses 0 and 1, down 2 and 3. The
    // glow repeats the same arrow points so that both pictures align.
    Canvas& c = s.Cell(k * 2);
    c.Rect(2, 2, 43, 62, Hex(0x26303C, 0.9f), 6);
    c.Frame(2, 2, 43, 62, 2, Hex(0x8090A8), 6);
    if (up) c.Poly({22.5f, 16, 36, 44, 9, 44}, Hex(0xE8E8E8));
    else c.Poly({22.5f, 48, 36, 20, 9, 20}, Hex(0xE8E8E8));
    Canvas& g = s.Cell(k * 2 + 1);
    g.Frame(0, 0, 45, 64, 5, Hex(0xFFA030, 0.6f), 8);
    if (up) g.Poly({22.5f, 16, 36, 44, 9, 44}, Hex(0xFFC060, 0.7f));
    else g.Poly({22.5f, 48, 36, 20, 9, 20}, Hex(0xFFC060, 0.7f));
  }
  out.Add("scrollbar", s);
}

// cursorz: eleven frames of a pointer with a pulsing ring.
void AddCursor(RecordList& out) {
  Sheet s(256, 256, 32, 32);
  for (int f = 0; f < 11; ++f) {
    Canvas& c = s.Cell(f);
    // One full sine turn is spread over the eleven frames, so the last leads back into the first.
    // The pulse drives both the glow radius, 8 to 12, and the tint of the pointer.
    float pulse = 0.5f + 0.5f * std::sin(f * 2 * kPi / 11);
    c.Glow(6, 6, 8 + 4 * pulse, WithAlpha(Hex(0xFFA030), 0.6f));
    // The larger dark shape goes first and shows as an outline around the light one.
    c.Poly({1, 1, 20, 12, 11, 13, 15, 24, 11, 25, 8, 15, 1, 21}, Hex(0x101010));
    c.Poly({3, 4, 16, 12, 9, 12.5f, 13, 22, 11.5f, 22.5f, 8, 13, 3, 17}, Mix(Hex(0xFFFFFF), Hex(0xFFD080), pulse));
  }
  out.Add("cursorz", s);
}

// loader (never drawn).
void AddLoader(RecordList& out) {
  Sheet s(64, 64, 64, 64);
  s.Cell(0).Ring(32, 32, 20, 6, Hex(0xFFA030));
  out.Add("loader", s);
}

// weapicon: 1-bit alpha weapon icons and a skull.
void AddWeaponIcons(RecordList& out) {
  Sheet s(64, 64, 16, 16);
  // The same icons as cells 0 to 8 of the weapon bar, with the skull in cell 9.
  for (int w = 0; w < 9; ++w) DrawWeaponIcon(s.Cell(w), w, 0, 0, 16);
  Canvas& d = s.Cell(9);
  d.Circle(8, 7, 6, Hex(0xF0F0F0));
  d.Rect(5, 10, 11, 15, Hex(0xF0F0F0));
  d.Circle(5.5f, 7, 1.8f, Hex(0x101010)), d.Circle(10.5f, 7, 1.8f, Hex(0x101010));
  out.Add("weapicon", s);
}

// ctf_icons: flag states, domination point and map kinds (light, for tinting).
void AddCtfIcons(RecordList& out) {
  Sheet s(256, 256, 32, 32);
  Col w = Hex(0xF0F0F0), d = Hex(0x808080);
  // sc scales the size but not the position: at 0.9 the pole is 23.4 pixels high and still starts
  // at x, y.
  auto flag = [&](Canvas& c, float x, float y, float sc) {
    c.Rect(x, y, x + 2 * sc, y + 26 * sc, d);
    c.Poly({x + 2 * sc, y, x + 22 * sc, y + 6 * sc, x + 2 * sc, y + 13 * sc}, w);
  };
  flag(s.Cell(0), 8, 3, 1);
  s.Cell(0).Rect(4, 27, 28, 30, d, 1);
  flag(s.Cell(1), 8, 3, 1);
  s.Cell(1).Circle(22, 24, 6, d), s.Cell(1).Circle(22, 24, 4, w);
  Canvas& dr = s.Cell(2);
  dr.Poly({4, 26, 28, 20, 28, 24, 4, 30}, d);
  dr.Poly({6, 24, 16, 10, 26, 20}, w);
  Canvas& dp = s.Cell(3);
  dp.Poly({16, 2, 29, 15, 16, 28, 3, 15}, w);
  dp.Poly({16, 8, 23, 15, 16, 22, 9, 15}, d);
  Canvas& dm = s.Cell(4);
  for (int i = 0; i < 3; ++i) dm.Poly({6 + i * 10.0f, 12, 10 + i * 10.0f, 16, 6 + i * 10.0f, 20, 2 + i * 10.0f, 16}, w);
  Canvas& cm = s.Cell(5);
  flag(cm, 4, 4, 0.9f);
  cm.Rect(27, 4, 29, 28, d);
  cm.Poly({27, 4, 9, 10, 27, 16}, w);
  Canvas& tm = s.Cell(6);
  tm.Rect(4, 4, 28, 10, w, 1);
  tm.Rect(13, 4, 19, 28, w, 1);
  out.Add("ctf_icons", s);
}

// dom1_2 (red) and dom1_3 (blue and unowned): waving flag and its pole.
void AddDominationFlags(RecordList& out) {
  for (int team = 0; team < 2; ++team) {
    Sheet s(256, 256, 32, 40);
    Col col = team == 0 ? Hex(kRedTeam) : Hex(0x5A8CFF);
    // The 256 x 256 sheet has 8 by 6 cells of 32 x 40, so 47 frames and the pole in cell 47 fill
    // it exactly. One sine turn over the 47 frames makes the waving loop.
    for (int f = 0; f < 47; ++f) {
      float ph = f * 2 * kPi / 47;
      s.Cell(f).Map([&](float x, float y, Col) {
        // The swing grows with x, from nothing at the pole side to 2.5 pixels at x 28, so the
        // cloth looks fastened there.
        float wave = 2.5f * std::sin(x * 0.25f - ph) * (x / 28);
        float top = 4 + wave, bottom = 22 + wave * 0.8f;
        if (x < 2 || x > 29 || y < top || y > bottom) return Col{0, 0, 0, 0};
        float shade = 0.8f + 0.25f * std::cos(x * 0.25f - ph);
        Col c = Shade(col, shade);
        // The white disc is centred halfway between the moving edges, so it rides with the cloth:
        // a wave of 2.5 puts them at 6.5 and 24 and the disc at 15.25.
        if (std::hypot(x - 14, y - (top + bottom) / 2) < 4.5f) c = Shade(Hex(0xFFFFFF), shade);
        return c;
      });
    }
    Canvas& pole = s.Cell(47);
    pole.Rect(13, 0, 19, 40, Hex(0xC0C4C8));
    pole.Rect(13, 0, 15, 40, Hex(0xFFFFFF));
    pole.Circle(16, 3, 4, col);
    out.Add(team == 0 ? "dom1_2" : "dom1_3", s);
  }
}

// glow: soft radial spot; smoke32b: soft puff with a faint ring.
void AddGlowAndSoftSmoke(RecordList& out) {
  Sheet s(32, 32, 32, 32);
  s.Cell(0).Glow(16, 16, 16, Hex(0xFFFFFF), 2.0f);
  out.Add("glow", s);
  Sheet p(128, 128, 128, 128);
  p.Cell(0).Map([](float x, float y, Col) {
    // Dividing by 62 rather than 64 brings the puff to zero just inside the cell, so no hard edge
    // shows.
    float d = std::hypot(x - 64, y - 64) / 62;
    float n = Fbm(x, y, 128, 4, 301);
    float a = std::clamp(1 - d, 0.0f, 1.0f);
    // Squaring softens the falloff and the noise makes it uneven: d = 0.5 and n = 0.5 give 0.25 *
    // 0.85, about 0.21.
    a = a * a * (0.6f + 0.5f * n);
    return Col{0.9f, 0.9f, 0.92f, std::clamp(a, 0.0f, 1.0f)};
  });
  out.Add("smoke32b", p);
}

}  // namespace

// The calls add 44 records, as some builders add two and the backgrounds add eight. Moving a call,
// or an Add inside a builder, changes the order of the records.
void BuildGraph1(RecordList& out) {
  // The records in archive order.
  AddMenuBackground(out);
  AddMainMenuWords(out);
  AddCombust(out);
  AddIcons32(out);
  AddLogo(out);
  AddButtons(out);
  AddConsolePanel(out);
  AddBackgrounds(out);
  AddWalls(out);
  AddItemCells(out);
  AddMedkit(out);
  AddJumpPadAnimation(out);
  AddCrosshairs(out);
  AddSmoke(out);
  AddShaft(out);
  AddPortal(out);
  AddSpawnFlash(out);
  AddExplosion(out);
  AddIcons24(out);
  AddMedkits(out);
  AddStatusBar(out);
  AddWeaponBar(out);
  AddPowerupIcons(out);
  AddStatsBackdrop(out);
  AddScrollbar(out);
  AddCursor(out);
  AddLoader(out);
  AddWeaponIcons(out);
  AddCtfIcons(out);
  AddDominationFlags(out);
  AddGlowAndSoftSmoke(out);
}

}  // namespace mkbase
