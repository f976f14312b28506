// system/graph2.d: weapons, projectiles, flags, HUD numbers, powerups,
// liquids, trails and wall marks.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/mkbase/sheet.h"

namespace mkbase {

namespace {

// Draws frame f of a waving flag. The phase advances by 1/frames of a full turn per frame, so
// frame `frames` would equal frame 0 and the animation loops without a jump.
void FlagFrame(Canvas& c, Col col, int f, int frames, bool pole) {
  float ph = f * 2 * kPi / frames;
  if (pole) {
    c.Rect(3, 2, 6, 40, Hex(0xB8BCC0));
    c.Rect(3, 2, 4, 40, Hex(0xFFFFFF));
  }
  // Repaints only pixels inside the cloth and hands back the old colour elsewhere, which keeps the
  // pole drawn above it.
  c.Map([&](float x, float y, Col o) {
    if (x < 6 || x > 31) return o;
    // k runs from 0 at the pole to 1 at the free edge and scales the wave, so the cloth stays
    // fixed at x = 6 and swings up to 3 pixels at x = 31.
    float k = (x - 6) / 25;
    float wave = 3.0f * std::sin(x * 0.3f - ph) * k;
    float top = 3 + wave, bottom = 21 + wave * 0.7f - 2 * k;
    if (y < top || y > bottom) return o;
    // The cosine is the slope of the sine that bends the cloth, so light and dark bands travel
    // with the folds. The factor stays within 0.55 to 1.05.
    float shade = 0.8f + 0.25f * std::cos(x * 0.3f - ph);
    return Shade(col, shade);
  });
}

// Fills the canvas with one still liquid texture; both liquids share the same wave pattern and
// differ only in palette and glint tint. It joins left to right only, because the y terms do not
// complete whole turns over the 32 rows.
void Lava(Canvas& c, bool water) {
  c.Map([water](float x, float y, Col) {
    // Periodic in x over 256 so that wrapped source columns join.
    float u = x / 256 * 2 * kPi;
    // The multipliers of u must stay whole numbers, or the pattern would break at x = 256. The two
    // amplitudes of 0.25 around 0.5 keep w within 0 to 1 for Mix.
    float w = 0.5f + 0.25f * std::sin(u * 3 + y * 0.25f) + 0.25f * std::sin(u * 7 - y * 0.4f + 1.3f);
    // The 16th power narrows each crest to a thin streak. Negative values are cut to 0 first,
    // since an even power would turn the troughs into streaks as well.
    float glint = std::pow(std::max(0.0f, std::sin(u * 11 + y * 0.5f)), 16.0f);
    if (water) {
      Col base = Mix(Hex(0x10407A), Hex(0x3A90D8), w);
      return Col{base.r + glint * 0.4f, base.g + glint * 0.4f, base.b + glint * 0.3f, 1};
    }
    Col base = Mix(Hex(0xA01800), Hex(0xFF8A10), w);
    return Col{base.r + glint * 0.3f, base.g + glint * 0.5f, base.b + glint * 0.2f, 1};
  });
}

}  // namespace

// Each block builds its own sheet (texture size, then cell size), paints cells by pattern number
// and adds the result to out under a fixed name. The blocks do not depend on each other, but the
// cell numbers and names are what a picture is found by, so keep them when editing.
void BuildGraph2(RecordList& out) {
  // gauntlet: spinning blade frames (even patterns drawn, all filled).
  {
    Sheet s(256, 256, 32, 16);
    for (int f = 0; f < 8; ++f) {
      Canvas& c = s.Cell(f);
      c.Rect(2, 5, 16, 12, Hex(0x4A5058), 2);
      c.Rect(4, 4, 14, 6, Hex(0x8A929C), 1);
      // Eight steps of 22.5 degrees make 180, three times the 60 degree tooth spacing, so the spin
      // closes after frame 7. It also closes when only the even frames are shown.
      float rot = f * kPi / 8;
      c.Circle(23, 8, 7, Hex(kWeaponColour[0]));
      for (int i = 0; i < 6; ++i) {
        float a = rot + i * kPi / 3;
        // One tooth: its base spans 0.5 radians at radius 6, inside the disc of radius 7, and its
        // tip leans forward at radius 8.5. The teeth go over the disc and the hub goes over both.
        c.Poly({23 + 6 * std::cos(a), 8 + 6 * std::sin(a), 23 + 8.5f * std::cos(a + 0.3f),
                8 + 8.5f * std::sin(a + 0.3f), 23 + 6 * std::cos(a + 0.5f), 8 + 6 * std::sin(a + 0.5f)},
               Hex(0xE8ECEF));
      }
      c.Circle(23, 8, 2.5f, Hex(0x2A2E34));
    }
    out.Add("gauntlet", s);
  }
  // weapons: machine gun .. BFG in the hand.
  {
    Sheet s(256, 256, 48, 16);
    // Weapon numbers start at 1 here, so weapon w lands in cell w - 1; icons2 below includes
    // weapon 0 and uses cell w directly.
    for (int w = 1; w <= 8; ++w) DrawWeapon(s.Cell(w - 1), w, 0, 0, 48, 16);
    out.Add("weapons", s);
  }
  // 16x16: impacts, projectiles and folders (4-bit alpha).
  {
    Sheet s(64, 64, 16, 16);
    for (int k = 0; k < 3; ++k) {
      Canvas& c = s.Cell(k);
      // From k = 0 to 2 the impact fades as it spreads: the glow radius shrinks 7, 5.5, 4 and its
      // alpha drops 1, 0.75, 0.5, while the four spokes grow 3, 5, 7 and turn by 0.4 radians a
      // step.
      c.Glow(8, 8, 7 - k * 1.5f, WithAlpha(Hex(0xFFE090), 1 - k * 0.25f), 1.2f);
      for (int i = 0; i < 4; ++i) {
        float a = i * kPi / 2 + k * 0.4f;
        c.Line(8, 8, 8 + (3 + k * 2) * std::cos(a), 8 + (3 + k * 2) * std::sin(a), 1, Hex(0xFFF0C0, 0.9f));
      }
    }
    Canvas& rocket = s.Cell(5);
    rocket.Rect(2, 6, 12, 10, Hex(0xC8CCD0), 2);
    rocket.Poly({12, 6, 15, 8, 12, 10}, Hex(0xE04030));
    rocket.Poly({2, 5, 5, 6, 5, 10, 2, 11}, Hex(0x606870));
    Canvas& gren = s.Cell(6);
    gren.Circle(8, 8, 4.5f, Hex(0x4A7A3A));
    gren.Rect(6.5f, 2, 9.5f, 4.5f, Hex(0x8A929C));
    gren.Circle(6.5f, 6.5f, 1.2f, Hex(0xA0D090));
    Canvas& plasma = s.Cell(7);
    plasma.Glow(8, 8, 8, WithAlpha(Hex(kWeaponColour[7]), 0.9f));
    plasma.Circle(8, 8, 3.5f, Hex(0xE8D0FF));
    Canvas& bfg = s.Cell(8);
    bfg.Glow(8, 8, 8, WithAlpha(Hex(kWeaponColour[8]), 1.0f), 1.0f);
    bfg.Circle(8, 8, 4, Hex(0xF0FFE0));
    // Paints back to front: the darker tab, the body over its lower part, then a light strip along
    // the body's top. Marks such as the triangle in cell 10 must be added after this call or the
    // body would cover them.
    auto folder = [&](Canvas& c, Col col) {
      c.Rect(1, 4, 7, 6, Shade(col, 0.8f), 1);
      c.Rect(1, 5, 15, 14, col, 1.5f);
      c.Rect(1, 7, 15, 8, Shade(col, 1.25f));
    };
    folder(s.Cell(9), Hex(0xE0B040));
    folder(s.Cell(10), Hex(0xE0B040));
    s.Cell(10).Poly({8, 7, 12, 11, 4, 11}, Hex(0x403010));
    folder(s.Cell(11), Hex(0xFFE070));
    s.Cell(11).Frame(0.5f, 3.5f, 15.5f, 14.5f, 1, Hex(0xFFFFFF));
    Canvas& alt = s.Cell(15);
    alt.Circle(8, 8, 4.5f, Hex(0x3A4A7A));
    alt.Ring(8, 8, 4.5f, 1, Hex(0x90A0E0));
    out.Add("16x16", s);
  }
  // 8x8: blood drops and bullet impacts.
  {
    Sheet s(64, 64, 8, 8);
    Col blood = Hex(0xB01010);
    s.Cell(0).Circle(4, 4.5f, 2.5f, blood), s.Cell(0).Poly({4, 0.5f, 6, 4, 2, 4}, blood);
    s.Cell(1).Ellipse(4, 6, 3.5f, 1.5f, blood);
    s.Cell(2).Ellipse(4, 6.5f, 2.5f, 1.2f, Shade(blood, 0.8f));
    for (int k = 0; k < 3; ++k) {
      Canvas& c = s.Cell(3 + k);
      // Cells 3 to 5 hold the shrinking flash: glow radius 4, 3, 2 with a white core of 1.2, 0.9,
      // 0.6.
      c.Glow(4, 4, 4 - k, WithAlpha(Hex(0xFFE8A0), 1 - k * 0.3f), 1.0f);
      c.Circle(4, 4, 1.2f - k * 0.3f, Hex(0xFFFFFF));
    }
    out.Add("8x8", s);
  }
  // flag: blue frames 0..13, red frames 14..27.
  {
    Sheet s(256, 256, 32, 40);
    for (int f = 0; f < 14; ++f) {
      // Both teams use the same f, so blue cell f and red cell 14 + f show the same pose. The 14
      // passed as the frame count must match the loop bound for the wave to close.
      FlagFrame(s.Cell(f), Hex(kBlueTeam), f, 14, true);
      FlagFrame(s.Cell(14 + f), Hex(kRedTeam), f, 14, true);
    }
    out.Add("flag", s);
  }
  // gui: panel pieces with 1-bit alpha.
  {
    Sheet s(256, 256, 24, 24);
    Col edge = Hex(0x8CA0C0), fill = Hex(0x1C2430), fill2 = Hex(0x26303E);
    // The flags l, t, r, b choose which sides get a 3 pixel border. The fill covers the whole cell
    // first, so pieces without a border on a side butt together with no visible line.
    auto piece = [&](int i, bool l, bool t, bool r, bool b, Col f) {
      Canvas& c = s.Cell(i);
      c.Rect(0, 0, 24, 24, f);
      if (l) c.Rect(0, 0, 3, 24, edge);
      if (t) c.Rect(0, 0, 24, 3, edge);
      if (r) c.Rect(21, 0, 24, 24, edge);
      if (b) c.Rect(0, 21, 24, 24, edge);
    };
    piece(0, true, true, false, false, fill);
    piece(1, false, true, false, false, fill);
    piece(2, false, true, true, false, fill);
    piece(3, false, true, true, false, fill2);
    piece(4, true, false, false, false, fill);
    piece(6, false, false, true, false, fill);
    piece(7, false, false, true, false, fill2);
    piece(8, true, false, false, true, fill);
    piece(9, false, false, false, true, fill);
    piece(10, false, false, true, true, fill);
    piece(11, false, false, false, false, fill);
    piece(15, false, false, false, false, fill2);
    Canvas& thumb = s.Cell(5);
    thumb.Rect(4, 1, 20, 23, Hex(0x9CB0D0), 3);
    thumb.Rect(7, 10, 17, 11, Hex(0x405070)), thumb.Rect(7, 13, 17, 14, Hex(0x405070));
    // Cells 12 to 14 form a horizontal bar: left cap, repeatable middle, right cap. Only the caps
    // get a vertical edge.
    for (int k = 0; k < 3; ++k) {
      Canvas& c = s.Cell(12 + k);
      c.Rect(0, 2, 24, 22, Hex(0x3A4A62));
      c.Rect(0, 2, 24, 4, edge), c.Rect(0, 20, 24, 22, edge);
      if (k == 0) c.Rect(0, 2, 3, 22, edge);
      if (k == 2) c.Rect(21, 2, 24, 22, edge);
    }
    s.Cell(16).Poly({12, 5, 20, 18, 4, 18}, Hex(0xE0E8F0));
    s.Cell(17).Poly({12, 19, 20, 6, 4, 6}, Hex(0xE0E8F0));
    out.Add("gui", s);
  }
  // env_lava and env_water: 256 x 32, seamless across.
  {
    Sheet s(256, 32, 256, 32);
    Lava(s.Cell(0), false);
    out.Add("env_lava", s);
    Sheet w(256, 32, 256, 32);
    Lava(w.Cell(0), true);
    out.Add("env_water", w);
  }
  // gibs: eight chunks; the texture holds exactly eight patterns.
  {
    Sheet s(128, 64, 32, 32);
    for (int g = 0; g < 8; ++g) {
      Canvas& c = s.Cell(g);
      // The seed depends only on g, so changing one chunk's drawing does not disturb the others.
      // Within a chunk the radii are drawn before the highlight position, so changing n also moves
      // the highlight.
      Rng r(500 + g);
      std::vector<float> p;
      int n = 7;
      for (int i = 0; i < n; ++i) {
        float a = i * 2 * kPi / n, rad = r.Range(6, 11);
        p.push_back(16 + rad * std::cos(a));
        p.push_back(16 + rad * 0.8f * std::sin(a));
      }
      c.Poly(p, Hex(0x7A0A0A));
      // Shrinks the same outline to 70% about the centre (16, 16), leaving the first, darker
      // polygon visible as a rim.
      for (float& v : p) v = 16 + (v - 16) * 0.7f;
      c.Poly(p, Hex(0xB02020));
      c.Circle(r.Range(12, 20), r.Range(12, 18), 2.5f, Hex(0xE06060));
      if (g % 3 == 0) c.Line(8, 20, 24, 12, 2.5f, Hex(0xE8E0D0));
    }
    out.Add("gibs", s);
  }
  // labels: multiplayer page titles, upright in 256 x 32 strips.
  {
    Sheet s(256, 256, 256, 32);
    s.Cell(0).Draw(MenuWord("SERVER LIST"), 0, 0);
    s.Cell(1).Draw(MenuWord("LAN GAMES"), 0, 0);
    out.Add("labels", s);
  }
  // numbers: large HUD digits, drawn 32 x 40 and stretched to the tall
  // 32 x 64 cell (the HUD draws them 16 x 32).
  {
    Sheet s(256, 256, 32, 64);
    FontFace& f = BoldFace(40);
    for (int d = 0; d < 10; ++d) {
      // The digit is drawn at its natural proportions on a temporary canvas, since the stretch to
      // 64 rows happens in the Map call below.
      Canvas small(32, 40);
      small.FullCell();
      std::string t(1, static_cast<char>('0' + d));
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          if (dx * dx + dy * dy <= 5 && (dx || dy)) f.TextCentered(small, t, 16 + dx, 35 + dy, Hex(0x000000, 0.8f));
      f.TextCentered(small, t, 16, 35, Hex(0xFFFFFF));
      s.Cell(d).Map([&small](float x, float y, Col) {
        // Bilinear sample of the small picture, stretched 1.6 times tall.
        float sy = y / 1.6f - 0.5f;
        // Near the top sy is negative: y = 0 gives -0.5, so floor yields row -1 with fy = 0.5, and
        // both rows clamp to 0. A plain cast would yield row 0 and a negative weight.
        int y0 = static_cast<int>(std::floor(sy));
        float fy = sy - y0;
        int ix = static_cast<int>(x);
        Col a = small.Get(ix, std::clamp(y0, 0, 39)), b = small.Get(ix, std::clamp(y0 + 1, 0, 39));
        float alpha = a.a + (b.a - a.a) * fy;
        // Also guards the divisions below, because w equals this alpha and would be 0 where both
        // rows are empty.
        if (alpha <= 0) return Col{0, 0, 0, 0};
        // Colours weighted by alpha so edges do not darken.
        float wa = a.a * (1 - fy), wb = b.a * fy, w = wa + wb;
        return Col{(a.r * wa + b.r * wb) / w, (a.g * wa + b.g * wb) / w, (a.b * wa + b.b * wb) / w, alpha};
      });
    }
    out.Add("numbers", s);
  }
  // armors: yellow 0..19 and red 20..39, a shine sweeping over the vest.
  {
    Sheet s(256, 256, 32, 24);
    for (int k = 0; k < 2; ++k)
      for (int f = 0; f < 20; ++f) {
        Canvas& c = s.Cell(k * 20 + f);
        Col col = Hex(k == 0 ? 0xFFD23C : 0xF0453A);
        std::vector<float> p = {4, 5, 11, 2, 16, 5, 21, 2, 28, 5, 26, 14, 16, 22, 6, 14};
        c.Poly(p, Shade(col, 0.5f));
        // p holds x, y pairs. Scaling about (16, 12) leaves the half-bright polygon as a border; x
        // = 4, for instance, becomes 6.16.
        for (size_t i = 0; i < p.size(); i += 2)
          p[i] = 16 + (p[i] - 16) * 0.82f, p[i + 1] = 12 + (p[i + 1] - 12) * 0.82f;
        c.Poly(p, col);
        // The shine centre moves from -8 to 37.6. With its slant and half width of 2.5 it lies
        // wholly off the vest in the first and last frames, so the loop restarts unseen.
        float sx = -8 + f * 2.4f;
        c.Map([&](float x, float y, Col o) {
          if (o.a <= 0) return o;
          float d = std::fabs((x - sx) - (y - 12) * 0.5f);
          // The white takes the pixel's own alpha so that the shine does not harden soft edges.
          // Its strength falls from 0.6 at the centre line to 0 at 2.5 pixels.
          return d < 2.5f ? Mix(o, Hex(0xFFFFFF, o.a), 0.6f * (1 - d / 2.5f)) : o;
        });
      }
    out.Add("armors", s);
  }
  // icons2: weapons, health and armour HUD icons.
  {
    Sheet s(256, 256, 32, 32);
    for (int w = 0; w < 9; ++w) DrawWeaponIcon(s.Cell(w), w, 0, 0, 32);
    Canvas& h = s.Cell(10);
    h.Rect(3, 3, 29, 29, Hex(0xF2F2F2), 5);
    h.Rect(13, 7, 19, 25, Hex(0xE03030)), h.Rect(7, 13, 25, 19, Hex(0xE03030));
    Canvas& a = s.Cell(11);
    std::vector<float> p = {3, 7, 11, 3, 16, 7, 21, 3, 29, 7, 27, 19, 16, 29, 5, 19};
    a.Poly(p, Hex(0x8A6A10));
    for (size_t i = 0; i < p.size(); i += 2) p[i] = 16 + (p[i] - 16) * 0.8f, p[i + 1] = 16 + (p[i + 1] - 16) * 0.8f;
    a.Poly(p, Hex(0xFFD23C));
    out.Add("icons2", s);
  }
  // shaft (graph2.d): beam band, seamless along u.
  {
    Sheet s(32, 32, 32, 32);
    s.Cell(0).Map([](float x, float y, Col) {
      float u = x / 32 * 2 * kPi;
      // Whole multiples of u make the beam meet itself at x = 32. The two swings add to at most 8,
      // so the centre stays between rows 8 and 24.
      float centre = 16 + 5 * std::sin(u * 2) + 3 * std::sin(u * 3 + 1);
      float d = std::fabs(y - centre);
      // The core follows the wavy centre, full within half a pixel and gone at 1.5. The halo is
      // measured from the fixed middle row 16 instead, so it stays straight while the core
      // wriggles.
      float core = std::clamp(1.5f - d, 0.0f, 1.0f), halo = std::clamp(1 - std::fabs(y - 16) / 16, 0.0f, 1.0f);
      return Col{0.6f + 0.4f * core, 0.8f + 0.2f * core, 1, std::clamp(core + 0.35f * halo * halo, 0.0f, 1.0f)};
    });
    out.Add("shaft", s);
  }
  // railtrace1..4: white bands tinted by the rail colour.
  for (int k = 1; k <= 4; ++k) {
    Sheet s(64, 16, 64, 16);
    s.Cell(0).Map([k](float x, float y, Col) {
      float d = std::fabs(y - 8) / 8;
      float a = 0;
      switch (k) {
        case 1:
          // Solid near the middle row, fading to nothing at d = 0.8, which is 6.4 pixels out.
          a = std::clamp(1.2f - d * 1.5f, 0.0f, 1.0f);
          break;
        case 2:
          // A thin line making exactly two sine cycles over 64 pixels, so it joins itself end to
          // end.
          a = std::clamp(1 - std::fabs(y - 8 - 6 * std::sin(x / 64 * 2 * kPi * 2)) / 2, 0.0f, 1.0f);
          break;
        case 3:
          // Dashes 4 pixels bright and 4 dim; the period of 8 divides 64, so the pattern repeats
          // cleanly.
          a = (std::fmod(x, 8.0f) < 4 ? 1.0f : 0.2f) * std::clamp(1 - d * 1.3f, 0.0f, 1.0f);
          break;
        case 4:
          a = std::pow(std::clamp(1 - d, 0.0f, 1.0f), 2.0f) * 0.7f;
          break;
      }
      return Col{1, 1, 1, a};
    });
    out.Add("railtrace" + std::to_string(k), s);
  }
  // mgun_ex: machine gun body and seven barrel frames.
  {
    Sheet s(256, 256, 48, 16);
    DrawWeapon(s.Cell(0), 1, 0, 0, 48, 16);
    for (int f = 1; f <= 7; ++f) {
      Canvas& c = s.Cell(f);
      c.Rect(28, 4, 46, 12, Hex(0x3A3E44), 2);
      for (int b = 0; b < 3; ++b) {
        // Three bars 2 units apart wrap within a range of 6, so one leaving at the bottom
        // reappears at the top. For b = 2, f = 3 the sum 6.1 wraps to 0.1 and y is 5.6.
        float y = 5.5f + std::fmod(b * 2.0f + f * 0.7f, 6.0f);
        c.Rect(28, y, 47, y + 1.2f, Hex(0xA8B0B8));
      }
    }
    out.Add("mgun_ex", s);
  }
  // fine_*: powerup item animations (20 frames, bobbing orb).
  {
    // The order must match the symbol index p that DrawPowerupSymbol receives, or pictures would
    // be stored under the wrong names.
    const char* names[6] = {"fine_regen", "fine_battle", "fine_haste", "fine_quad", "fine_fly", "fine_invis"};
    for (int p = 0; p < 6; ++p) {
      Sheet s(256, 256, 32, 28);
      for (int f = 0; f < 20; ++f) {
        Canvas& c = s.Cell(f);
        float bob = 2 * std::sin(f * 2 * kPi / 20);
        c.Ellipse(16, 26, 8, 2, Hex(0x000000, 0.35f));
        // Only the symbol bobs, by 2 pixels either way in one full cycle over 20 frames; the
        // shadow stays at y = 26, which makes the symbol appear to float.
        DrawPowerupSymbol(c, p, 16, 13 + bob, 8.5f);
      }
      out.Add(names[p], s);
    }
  }
  // vorud4uzov: the help picture (keys and mouse).
  {
    Sheet s(128, 128, 128, 128);
    Canvas& c = s.Cell(0);
    c.RectFn(0, 0, 128, 128, [](float, float y) { return Mix(Hex(0x223044), Hex(0x101820), y / 128); });
    auto key = [&](float x, float y, const char* t) {
      c.Rect(x, y, x + 18, y + 18, Hex(0xD8DCE0), 3);
      // The lighter face stops 3 pixels above the bottom of the key but only 1 pixel from the
      // other sides, leaving a lip that gives the key depth.
      c.Rect(x + 1, y + 1, x + 17, y + 15, Hex(0xF4F6F8), 3);
      BoldFace(10).TextCentered(c, t, x + 9, y + 12, Hex(0x202428));
    };
    key(25, 14, "W");
    key(5, 34, "A");
    key(25, 34, "S");
    key(45, 34, "D");
    c.Rect(80, 12, 112, 56, Hex(0xD8DCE0), 14);
    c.Rect(82, 14, 95, 30, Hex(0xFF8A40), 6);
    c.Rect(96, 14, 97, 30, Hex(0x808890));
    c.Line(96, 12, 96, 4, 2, Hex(0xD8DCE0));
    out.Add("vorud4uzov", s);
  }
  // fine_mega: megahealth, 15 pulsing frames.
  {
    Sheet s(256, 256, 36, 32);
    for (int f = 0; f < 15; ++f) {
      Canvas& c = s.Cell(f);
      // One full sine cycle over 15 frames, shifted into 0 to 1, so the glow radius breathes
      // between 15 and 17 and loops smoothly.
      float pulse = 0.5f + 0.5f * std::sin(f * 2 * kPi / 15);
      c.Glow(18, 16, 15 + 2 * pulse, WithAlpha(Hex(0x5090FF), 0.8f));
      c.Circle(18, 16, 10, Hex(0x3A70E0));
      c.Circle(15, 13, 4, Hex(0xA0C8FF, 0.8f));
      c.Rect(16, 9, 20, 23, Hex(0xFFFFFF)), c.Rect(11, 14, 25, 18, Hex(0xFFFFFF));
    }
    out.Add("fine_mega", s);
  }
  // Wall marks: rail hit ring, bullet hole, scorch.
  {
    Sheet s(64, 64, 64, 64);
    s.Cell(0).Glow(32, 32, 30, Hex(0xFFFFFF, 0.5f), 1.5f);
    s.Cell(0).Ring(32, 32, 14, 5, Hex(0xFFFFFF, 0.9f));
    out.Add("railhit", s);
    Sheet b(8, 8, 8, 8);
    b.Cell(0).Circle(4, 4, 3, Hex(0x404040, 0.7f));
    b.Cell(0).Circle(4, 4, 1.6f, Hex(0x000000));
    out.Add("bullet_mrk", b);
    Sheet m(64, 64, 64, 64);
    m.Cell(0).Map([](float x, float y, Col) {
      float d = std::hypot(x - 32, y - 32) / 30;
      float n = ValueNoise(x / 5, y / 5, 404);
      // Noise is subtracted from the radial falloff to make the rim ragged. Where n is 0 the mark
      // ends at d = 1.1, and where n is 0.5 it ends at 0.9, or 27 pixels from the centre.
      float a = std::clamp(1.1f - d - 0.4f * n, 0.0f, 1.0f);
      return Col{0.05f, 0.04f, 0.03f, a * 0.9f};
    });
    out.Add("burn_med_mrk", m);
  }
}

}  // namespace mkbase
