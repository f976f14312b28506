/*
 * Packs a finished canvas into an AGFX record and holds the drawing helpers shared by the image
 * builders. DrawWeapon is the base of the weapon art: it paints one weapon into a box of a given
 * size, and DrawWeaponIcon places that box over a coloured underline. Text goes through BoldFace,
 * which keeps its fonts for later calls, then OutlinedText, and MenuWord uses both to make a ready
 * strip. A weapon number picks both the shape and the colour, so the two must stay in the same
 * order.
 */
#include <algorithm>
#include <cmath>

#include "common/byte_io.h"
#include "tools/mkbase/sheet.h"

namespace mkbase {

// Indexed directly by weapon number, with no range check in DrawWeapon or DrawWeaponIcon, so
// callers must pass 0 to 8.
const uint32_t kWeaponColour[9] = {0x90CAF9, 0xFFCA28, 0xFF8A50, 0x66BB6A, 0xEF5350,
                                   0xE1F5FE, 0x26D0E0, 0xB26BE0, 0x9CFF3A};

// The field order is the format: tag, canvas width and height, cell width and height, a constant
// 1, then the pixels in canvas order. A reader depends on it, so fields can't be moved.
std::vector<uint8_t> AgfxRecord(const Canvas& c, int pw, int ph) {
  vrl::ByteWriter w;
  w.Bytes("AGFX", 4);
  w.I32(c.W());
  w.I32(c.H());
  w.I32(pw);
  w.I32(ph);
  w.I32(1);
  for (uint32_t p : c.Pixels()) w.U32(p);
  return w.Take();
}

std::vector<uint8_t> Sheet::Agfx() const { return AgfxRecord(canvas, pw, ph); }

namespace {
const Col kGun = Hex(0x74808C), kGunDark = Hex(0x3C444C), kGunLight = Hex(0xB8C2CC);
}

// Weapons are drawn in a 48 x 16 design box and scaled into the given box.
void DrawWeapon(Canvas& c, int w, float x, float y, float bw, float bh) {
  // The axes scale apart: a 30 x 12 box gives sx 0.625 and sy 0.75. Radii take the smaller of the
  // two, here 0.625, so circles stay round.
  const float sx = bw / 48.0f, sy = bh / 16.0f;
  auto X = [&](float v) { return x + v * sx; };
  auto Y = [&](float v) { return y + v * sy; };
  auto R = [&](float x0, float y0, float x1, float y1, Col col, float r = 0) {
    c.Rect(X(x0), Y(y0), X(x1), Y(y1), col, r * std::min(sx, sy));
  };
  const Col accent = Hex(kWeaponColour[w]);
  // Grip and stock common to the guns.
  if (w != 0) {
    // Painted before the body, so the body shapes in the switch cover the upper ends of grip and
    // stock.
    c.Poly({X(10), Y(8), X(15), Y(8), X(13), Y(15), X(9), Y(15)}, kGunDark);
    c.Poly({X(1), Y(5), X(10), Y(6), X(10), Y(10), X(2), Y(12)}, Hex(0x5D4037));
  }
  switch (w) {
    case 0:  // gauntlet: armoured glove with a saw disc
      R(4, 5, 20, 13, kGun, 2);
      R(6, 4, 18, 6, kGunLight, 1);
      c.Circle(X(30), Y(8), 7 * std::min(sx, sy), accent);
      c.Circle(X(30), Y(8), 3 * std::min(sx, sy), kGunDark);
      // Eight teeth, 45 degrees apart, run from radius 6 to 8.5 and so straddle the disc's edge at
      // 7.
      for (int i = 0; i < 8; ++i) {
        float a = i * 3.14159f / 4;
        c.Line(X(30 + 6 * std::cos(a)), Y(8 + 6 * std::sin(a)), X(30 + 8.5f * std::cos(a)), Y(8 + 8.5f * std::sin(a)),
               1.5f * sx, Hex(0xE0E6EA));
      }
      R(18, 7, 24, 9, kGunLight);
      break;
    case 1:  // machine gun
      R(8, 4, 30, 9, kGun, 1);
      R(30, 5, 45, 7, kGunLight);
      R(30, 7.5f, 44, 8.5f, kGunDark);
      R(16, 9, 22, 14, accent, 1);
      R(10, 4, 28, 5, accent);
      break;
    case 2:  // shotgun: double barrel
      R(8, 5, 24, 10, Hex(0x6D4C41), 1);
      R(22, 4, 46, 6, kGunLight);
      R(22, 6.5f, 46, 8.5f, kGun);
      R(26, 9, 36, 11, accent, 1);
      break;
    case 3:  // grenade launcher: stubby tube with a drum
      R(8, 4, 40, 10, kGun, 2);
      c.Circle(X(22), Y(8), 5 * std::min(sx, sy), accent);
      c.Circle(X(22), Y(8), 2 * std::min(sx, sy), kGunDark);
      R(38, 3, 42, 11, kGunLight, 1);
      break;
    case 4:  // rocket launcher: big tube
      R(6, 2, 44, 10, kGun, 3);
      R(40, 1, 47, 11, accent, 1);
      R(6, 3, 44, 4, kGunLight);
      R(14, 10, 20, 14, kGunDark);
      break;
    case 5:  // shaft: prongs and a glowing coil
      R(8, 4, 28, 11, kGun, 2);
      c.Line(X(28), Y(5), X(44), Y(3), 1.6f * sy, kGunLight);
      c.Line(X(28), Y(10), X(44), Y(12), 1.6f * sy, kGunLight);
      c.Glow(X(40), Y(7.5f), 6 * std::min(sx, sy) + 2, WithAlpha(accent, 0.9f), 1.5f);
      c.Circle(X(36), Y(7.5f), 2.2f * std::min(sx, sy), Hex(0xFFFFFF));
      break;
    case 6:  // railgun: long slim barrel with coils
      R(8, 5, 22, 10, kGun, 1);
      R(20, 6, 47, 8, kGunLight);
      for (int i = 0; i < 5; ++i) R(23 + i * 5, 4.5f, 25 + i * 5, 9.5f, accent, 0.5f);
      break;
    case 7:  // plasma gun: bulbous body with purple cells
      R(8, 3, 38, 11, kGun, 3);
      for (int i = 0; i < 3; ++i) c.Circle(X(17 + i * 7), Y(7), 2.6f * std::min(sx, sy), accent);
      R(38, 5, 45, 9, kGunLight, 1);
      break;
    case 8:  // BFG: heavy block with a green core
      R(6, 1, 42, 13, kGun, 3);
      R(8, 2, 40, 3.5f, kGunLight);
      c.Glow(X(26), Y(7), 7 * std::min(sx, sy) + 2, WithAlpha(accent, 0.9f), 1.2f);
      c.Circle(X(26), Y(7), 3.5f * std::min(sx, sy), Hex(0xE8FFD0));
      R(42, 4, 47, 10, kGunDark, 1);
      break;
  }
}

// A face is built on first request and kept until the program ends, so returned references stay
// valid. Sizes are clamped to the table: 200 shares the face for 127, and slot 0 is never filled.
FontFace& BoldFace(int px) {
  static FontFace* faces[128] = {};
  px = std::clamp(px, 1, 127);
  if (!faces[px]) faces[px] = new FontFace(DejaVuPath("DejaVuSans-Bold.ttf"), px);
  return *faces[px];
}

// Eight copies shifted by one pixel form the outline. The fill must come last, or the copies would
// cover it.
void OutlinedText(Canvas& c, FontFace& f, const std::string& s, float cx, float base, Col fill, Col outline) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx || dy) f.TextCentered(c, s, cx + dx, base + dy, outline);
  f.TextCentered(c, s, cx, base, fill);
}

Canvas MenuWord(const char* text) {
  Canvas word(256, 32);
  word.FullCell();
  OutlinedText(word, BoldFace(22), text, 128, 24, Hex(0xF4F1E8), Hex(0x101010, 0.9f));
  return word;
}

void DrawWeaponIcon(Canvas& c, int w, float x, float y, float s) {
  // Silhouette fitted into the square with a coloured underline.
  DrawWeapon(c, w, x, y + s * 0.2f, s, s * 0.5f);
  // For s = 16 the weapon spans y 3.2 to 11.2 and this bar 12.8 to 14.4, so they don't touch.
  c.Rect(x + s * 0.1f, y + s * 0.8f, x + s * 0.9f, y + s * 0.9f, Hex(kWeaponColour[w]));
}

}  // namespace mkbase
