// Player models: two folders with the skins default, red and blue. Sprites
// face right; walk frames are 48 x 48 (0 standing, 1..10 the cycle), crouch
// frames 48 x 32, death frames 52 x 48; the power sheets hold a glowing
// outline of the same poses. "kestrel+default" uses BMP sheets with colour
// keys (white for the body sheets, black for the glow sheets).
#include <cmath>
#include <string>

#include "game/assets/bitmap_ex.h"
#include "tools/mkbase/mkbase.h"
#include "tools/mkbase/sheet.h"

namespace mkbase {

namespace {

constexpr int kWalkFrames = 10, kCrouchFrames = 6, kDieFrames = 8;

struct Look {
  Col body, trim, visor;
  bool slim;  // kestrel: slimmer with a crest
};

// One pose of a player. (cx, feet) is the centre of the feet; `h` the
// standing height (46 for walking, shorter for crouching).
void DrawPerson(Canvas& c, const Look& k, float cx, float feet, float h, float phase, bool moving) {
  const float s = h / 46.0f;
  const float hip_y = feet - 19 * s, shoulder_y = feet - 33 * s, head_y = feet - 39.5f * s;
  const float leg_w = k.slim ? 4.2f : 5.0f;
  Col dark = Shade(k.body, 0.6f);
  // Legs: back leg darker, swinging opposite to the front one.
  float swing = moving ? std::sin(phase) : 0.0f;
  for (int leg = 0; leg < 2; ++leg) {
    float sw = leg == 0 ? -swing : swing;
    float knee_x = cx + sw * 5 * s + 2 * s, knee_y = hip_y + 9 * s;
    float foot_x = cx + sw * 8 * s, foot_y = feet - 2 * s - (moving ? std::max(0.0f, -sw) * 3 * s : 0);
    Col col = leg == 0 ? dark : k.body;
    c.Line(cx, hip_y, knee_x, knee_y, leg_w * s, col);
    c.Line(knee_x, knee_y, foot_x, foot_y, leg_w * s, col);
    c.Rect(foot_x - 2.5f * s, foot_y - 1.5f * s, foot_x + 5 * s, foot_y + 2 * s, Shade(k.trim, 0.5f), 1);
  }
  // Torso and belt.
  c.Rect(cx - (k.slim ? 6 : 7.5f) * s, shoulder_y - 2 * s, cx + (k.slim ? 6 : 7.5f) * s, hip_y + 2 * s, k.body, 3 * s);
  c.Rect(cx - 7 * s, hip_y - 1.5f * s, cx + 7 * s, hip_y + 1 * s, k.trim);
  c.Rect(cx - 5 * s, shoulder_y, cx + 5 * s, shoulder_y + 5 * s, Shade(k.body, 1.25f), 2 * s);
  // Arm reaching forward (the weapon is drawn by the game).
  float arm_sw = moving ? std::sin(phase + kPi) * 1.5f : 0;
  c.Line(cx, shoulder_y + 2 * s, cx + 6 * s, shoulder_y + 8 * s + arm_sw, 4 * s, dark);
  c.Line(cx + 6 * s, shoulder_y + 8 * s + arm_sw, cx + 12 * s, shoulder_y + 6 * s + arm_sw, 3.5f * s, k.body);
  // Head with a visor.
  c.Circle(cx + 0.5f * s, head_y, 6 * s, k.body);
  c.Rect(cx + 1 * s, head_y - 2.5f * s, cx + 7 * s, head_y + 1.5f * s, k.visor, 1.5f * s);
  if (k.slim) c.Poly({cx - 6 * s, head_y - 3 * s, cx + 1 * s, head_y - 8 * s, cx - 1 * s, head_y - 3 * s}, k.trim);
  else c.Rect(cx - 5 * s, head_y - 6.5f * s, cx + 3 * s, head_y - 4.5f * s, k.trim, 1);
}

// Samples `src` rotated by `angle` about (px, py) into the current cell.
void Rotated(Canvas& dst, const Canvas& src, float angle, float px, float py, float dx, float dy) {
  const float ca = std::cos(angle), sa = std::sin(angle);
  dst.Map([&](float x, float y, Col o) {
    float rx = x - px - dx, ry = y - py - dy;
    float sx = ca * rx + sa * ry + px, sy = -sa * rx + ca * ry + py;
    int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
    if (ix < 0 || iy < 0 || ix >= src.W() || iy >= src.H()) return o;
    uint32_t p = src.Pixels()[iy * src.W() + ix];
    Col c{((p >> 16) & 255) / 255.f, ((p >> 8) & 255) / 255.f, (p & 255) / 255.f, (p >> 24) / 255.f};
    if (c.a <= 0) return o;
    return c;
  });
}

// A glowing outline of whatever is drawn in `body`.
void GlowOutline(Canvas& dst, const Canvas& body, Col col) {
  const int w = body.W(), h = body.H();
  dst.Map([&](float x, float y, Col) {
    int ix = static_cast<int>(x), iy = static_cast<int>(y);
    float best = 0;
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) {
        int sx = ix + dx, sy = iy + dy;
        if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
        float a = (body.Pixels()[sy * w + sx] >> 24) / 255.0f;
        float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
        best = std::max(best, a * std::max(0.0f, 1 - d / 3.5f));
      }
    return WithAlpha(col, best * 0.9f);
  });
}

struct SheetSet {
  Canvas walk{48 * (kWalkFrames + 1), 48}, crouch{48 * (kCrouchFrames + 1), 32}, die{52 * kDieFrames, 48};
  Canvas walkp{48 * (kWalkFrames + 1), 48}, crouchp{48 * (kCrouchFrames + 1), 32};
};

SheetSet DrawSheets(const Look& k) {
  SheetSet s;
  // Walk (48 high) and crouch (32 high) poses with their glow outlines.
  auto poses = [&k](Canvas& sheet, Canvas& glow, int frames, int h) {
    for (int f = 0; f <= frames; ++f) {
      Canvas one(48, h);
      one.FullCell();
      DrawPerson(one, k, 24, h - 1.0f, h - 2.0f, (f - 1) * 2 * kPi / frames, f > 0);
      sheet.SetCell(f * 48, 0, 48, h);
      sheet.Draw(one, 0, 0);
      glow.SetCell(f * 48, 0, 48, h);
      GlowOutline(glow, one, Hex(0xFFFFFF));
    }
  };
  poses(s.walk, s.walkp, kWalkFrames, 48);
  poses(s.crouch, s.crouchp, kCrouchFrames, 32);
  Canvas stand(52, 48);
  stand.FullCell();
  DrawPerson(stand, k, 26, 47, 46, 0, false);
  for (int f = 0; f < kDieFrames; ++f) {
    s.die.SetCell(f * 52, 0, 52, 48);
    float t = std::min(1.0f, f / 5.0f);
    // Falls backwards about the feet, then lies still.
    Rotated(s.die, stand, -t * kPi / 2, 26, 46, 22 * t, -2 * t);
    if (f >= 5) s.die.Ellipse(26, 45, 14 + f, 2.5f, Hex(0x8A0A0A, 0.8f));
  }
  return s;
}

std::string VmdlText(const std::string& skin, const std::string& ext) {
  std::string t = "[main]\r\nname=" + skin +
                  "\r\nversion=2\r\nwalkframes=10\r\ncrouchframes=6\r\ndieframes=8\r\nmodelsizex=48\r\n"
                  "crouchsizex=48\r\ncrouchsizey=32\r\ndiesizey=48\r\nwalkstartframe=0\r\ncrouchstartframe=0\r\n"
                  "framerefreshtime=3\r\ncrouchrefreshtime=4\r\ndieframerefreshtime=3\r\n";
  t += "walkbmp=" + skin + "_walk" + ext + "\r\n";
  t += "diebmp=" + skin + "_die" + ext + "\r\n";
  t += "crouchbmp=" + skin + "_crouch" + ext + "\r\n";
  t += "walkpowerbmp=" + skin + "_walkp" + ext + "\r\n";
  t += "crouchpowerupbmp=" + skin + "_crouchp" + ext + "\r\n";
  return t;
}

// Flattens a sheet onto a key colour for the BMP skins.
std::vector<uint32_t> OnKey(const Canvas& c, uint32_t key) {
  std::vector<uint32_t> out(c.Pixels().size());
  for (size_t i = 0; i < out.size(); ++i) {
    uint32_t p = c.Pixels()[i];
    out[i] = (p >> 24) >= 128 ? (0xFF000000u | (p & 0xFFFFFF)) : (0xFF000000u | key);
    // A body pixel that happens to equal the key would turn transparent.
    if ((p >> 24) >= 128 && (p & 0xF8F8F8) == (key & 0xF8F8F8)) out[i] ^= 0x080808;
  }
  return out;
}

}  // namespace

std::vector<NamedFile> BuildModels() {
  std::vector<NamedFile> out;
  struct Model {
    const char* dir;
    bool slim;
    uint32_t def, trim;
    int voice;
  };
  const Model models[2] = {{"dovav", false, 0x6F8A55, 0x2E3A28, 0}, {"kestrel", true, 0xD08A3A, 0x3A2A1A, 1}};
  for (const Model& m : models) {
    for (int skin = 0; skin < 3; ++skin) {
      const char* name = skin == 0 ? "default" : skin == 1 ? "red" : "blue";
      Look k{Hex(skin == 0 ? m.def : skin == 1 ? 0xC8402F : 0x3A6ADF), Hex(m.trim), Hex(0x9FE8FF), m.slim};
      SheetSet s = DrawSheets(k);
      const bool bmp = m.slim && skin == 0;
      const std::string dir = std::string(m.dir) + "/";
      const std::string ext = bmp ? ".bmp" : ".tga";
      out.push_back({dir + name + ".vmdl", [&] {
                       std::string t = VmdlText(name, ext);
                       return std::vector<uint8_t>(t.begin(), t.end());
                     }()});
      auto put = [&](const char* part, const Canvas& c, uint32_t key) {
        std::vector<uint8_t> data = bmp ? vrl::EncodeBmp24(OnKey(c, key), c.W(), c.H())
                                        : vrl::EncodeTga(c.Pixels(), c.W(), c.H(), true, true, true);
        out.push_back({dir + name + "_" + part + ext, std::move(data)});
      };
      put("walk", s.walk, 0xFFFFFF);
      put("die", s.die, 0xFFFFFF);
      put("crouch", s.crouch, 0xFFFFFF);
      put("walkp", s.walkp, 0x000000);
      put("crouchp", s.crouchp, 0x000000);
    }
    for (NamedFile& f : BuildModelSounds(m.voice))
      out.push_back({std::string(m.dir) + "/" + f.name, std::move(f.data)});
  }
  return out;
}

}  // namespace mkbase
