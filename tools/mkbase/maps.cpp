// Maps written with the map file writer: a one-screen duel map, a large
// DeathMatch map with every item and map object, Capture The Flag,
// Domination, Rail Arena and a trick arena with its finish area; two of
// them bring their own brick palette (one with a see-through colour).
#include <cstdio>
#include <functional>
#include <string>

#include "common/map_file.h"
#include "game/assets/bitmap_ex.h"
#include "tools/mkbase/mkbase.h"
#include "tools/mkbase/sheet.h"

namespace mkbase {

namespace {

// Wall codes by look (see the wall tile styles of bricks_t).
constexpr uint8_t kFrame = 59;     // concrete
constexpr uint8_t kPlatform = 57;  // metal panel
constexpr uint8_t kStone = 64;     // stone bricks
constexpr uint8_t kTech = 63;      // glowing strip
constexpr uint8_t kWood = 60;      // planks
constexpr uint8_t kTiles = 61;     // floor tiles
constexpr uint8_t kGrate = 190;    // see-through grate (bricks_t2)

class MapBuilder {
 public:
  MapBuilder(int w, int h, const std::string& title, uint8_t background) {
    m_.header.width = static_cast<uint8_t>(w);
    m_.header.height = static_cast<uint8_t>(h);
    m_.header.title = title;
    m_.header.author = "Vorlane team";
    // Map files hold game type 0: the game type is chosen when the map is
    // started, not by the file.
    m_.header.gametype = 0;
    m_.header.background = background;
    m_.grid.assign(static_cast<size_t>(w) * h, 0);
    Frame();
  }
  int W() const { return m_.header.width; }
  int H() const { return m_.header.height; }
  void Set(int x, int y, uint8_t code) {
    if (x >= 0 && y >= 0 && x < W() && y < H()) m_.grid[static_cast<size_t>(y) * W() + x] = code;
  }
  void Box(int x0, int y0, int x1, int y1, uint8_t code) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(x, y, code);
  }
  // A horizontal platform and its mirror across the map's middle.
  void Platform(int x0, int x1, int y, uint8_t code = kPlatform, bool mirror = false) {
    Box(x0, y, x1, y, code);
    if (mirror) Box(W() - 1 - x1, y, W() - 1 - x0, y, code);
  }
  void Item(int x, int y, uint8_t code, bool mirror = false) {
    Set(x, y, code);
    if (mirror) Set(W() - 1 - x, y, code);
  }
  vrl::TSpecialObject& Object(uint8_t type, int x, int y) {
    vrl::TSpecialObject o;
    o.active = 1;
    o.objtype = type;
    o.x = static_cast<uint16_t>(x);
    o.y = static_cast<uint16_t>(y);
    m_.objects.push_back(o);
    return m_.objects.back();
  }
  void Palette(bool transparent) {
    Sheet s(256, 256, 32, 16);
    DrawBricks(s, 128, 54, false, 5);
    // The see-through colour is magenta; the palette uses it in the
    // grate tiles so that the key shows.
    std::vector<uint32_t> px = s.canvas.Pixels();
    for (int t = 0; t < 128; ++t) {
      if ((54 + t) % 8 != 6) continue;
      int tx = (t % 8) * 32, ty = (t / 8) * 16;
      for (int y = 3; y < 13; ++y)
        for (int x = 0; x < 32; ++x)
          if (x % 8 >= 2 && x % 8 < 6) px[static_cast<size_t>(ty + y) * 256 + tx + x] = 0xFFFF00FFu;
    }
    vrl::MapSectionData pal;
    if (vrl::MakePaletteSection(vrl::EncodeBmp24(px, 256, 256), 0x00FF00FF, transparent ? 1 : 0, true, pal))
      m_.sections.push_back(std::move(pal));
  }
  void Locations(const std::vector<std::tuple<int, int, std::string>>& locs) {
    std::vector<vrl::TMapLocation> slots;
    for (auto& [x, y, name] : locs) {
      vrl::TMapLocation l;
      l.used = 1;
      l.x = static_cast<uint8_t>(x);
      l.y = static_cast<uint8_t>(y);
      l.name = name;
      slots.push_back(l);
    }
    vrl::MapSectionData loc;
    if (vrl::MakeLocationSection(slots.data(), slots.size(), loc)) m_.sections.push_back(std::move(loc));
  }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out;
    std::string err;
    if (!vrl::WriteMapFile(m_, out, &err))
      std::fprintf(stderr, "mkbase: map %s: %s\n", m_.header.title.Str().c_str(), err.c_str());
    return out;
  }

 private:
  void Frame() {
    Box(0, 0, W() - 1, 0, kFrame);
    Box(0, H() - 1, W() - 1, H() - 1, kFrame);
    Box(0, 0, 0, H() - 1, kFrame);
    Box(W() - 1, 0, W() - 1, H() - 1, kFrame);
  }
  vrl::MapData m_;
};

// One screen: 20 x 30 cells, 640 x 480 pixels.
std::vector<uint8_t> Duel() {
  MapBuilder b(20, 30, "Foundry Duel", 4);
  b.Platform(1, 5, 24, kPlatform, true);
  b.Platform(7, 12, 20, kStone);
  b.Platform(1, 4, 16, kPlatform, true);
  b.Platform(6, 13, 12, kTech);
  b.Platform(1, 3, 8, kPlatform, true);
  b.Box(9, 25, 10, 28, kStone);
  b.Item(2, 23, vrl::BRICK_RESPAWN, true);
  b.Item(3, 15, vrl::BRICK_RESPAWN, true);
  b.Item(9, 11, vrl::BRICK_RAILGUN);
  b.Item(10, 11, vrl::BRICK_AMMO_MACHINEGUN + 5);
  b.Item(9, 19, vrl::BRICK_ROCKET_LAUNCHER);
  b.Item(10, 19, vrl::BRICK_AMMO_MACHINEGUN + 3);
  b.Item(4, 23, vrl::BRICK_SHOTGUN, true);
  b.Item(2, 7, vrl::BRICK_YELLOW_ARMOR);
  b.Item(17, 7, vrl::BRICK_HEALTH_50);
  b.Item(9, 24, vrl::BRICK_MEGAHEALTH);
  b.Item(2, 28, vrl::BRICK_HEALTH_25, true);
  b.Item(6, 28, vrl::BRICK_SHARD, true);
  b.Item(7, 28, vrl::BRICK_SHARD, true);
  b.Item(5, 28, vrl::BRICK_JUMPPAD, true);
  return b.Bytes();
}

// Large DeathMatch map: every item code 1..30, lava, water, a death pit,
// jump pads, a teleport, a door opened by a button and by a trigger area,
// a door trigger, a push area, a pain area and a water illusion.
std::vector<uint8_t> Arena() {
  MapBuilder b(60, 40, "Crucible", 6);
  // Ground with a lava pool, a water pool and a death pit.
  b.Box(1, 36, 58, 38, kStone);
  b.Box(10, 36, 17, 37, vrl::BRICK_LAVA);
  b.Box(40, 34, 49, 37, vrl::BRICK_WATER);
  b.Box(39, 33, 39, 38, kStone);
  b.Box(50, 33, 50, 38, kStone);
  b.Box(28, 37, 31, 38, vrl::BRICK_DEATH_AREA);
  b.Box(27, 36, 32, 36, 0);
  // Floors of platforms.
  for (int level = 0; level < 4; ++level) {
    int y = 30 - level * 7;
    b.Platform(3, 14, y, level % 2 ? kTech : kPlatform);
    b.Platform(20, 39, y - 3, kTiles);
    b.Platform(45, 56, y, level % 2 ? kWood : kPlatform);
  }
  b.Box(1, 1, 58, 2, kFrame);
  // Items 1..30 along the platforms.
  int code = 1;
  for (int level = 0; level < 4 && code <= 30; ++level) {
    int y = 30 - level * 7 - 1;
    for (int x = 4; x <= 13 && code <= 30; x += 3) b.Item(x, y, static_cast<uint8_t>(code++));
    for (int x = 22; x <= 37 && code <= 30; x += 4) b.Item(x, y - 3, static_cast<uint8_t>(code++));
  }
  for (int x = 46; x <= 55 && code <= 30; x += 2) b.Item(x, 29, static_cast<uint8_t>(code++));
  // Respawns and jump pads.
  for (int x : {5, 24, 35, 53}) b.Item(x, 35, vrl::BRICK_RESPAWN);
  b.Item(8, 16, vrl::BRICK_RESPAWN);
  b.Item(52, 16, vrl::BRICK_RESPAWN);
  b.Item(2, 35, vrl::BRICK_JUMPPAD);
  b.Item(57, 35, vrl::BRICK_STRONG_JUMPPAD);
  b.Item(19, 35, vrl::BRICK_JUMPPAD);
  // Teleport at the bottom left to the top right platform.
  auto& tele = b.Object(vrl::SOBJ_TELEPORT, 7, 35);
  tele.Word(6) = 50;  // goto_x
  tele.Word(8) = 8;   // goto_y
  // A vertical door in the right wall of the middle section, opened by a
  // button and by a trigger area in front of it.
  b.Box(42, 3, 42, 32, kStone);
  b.Box(42, 20, 42, 23, 0);
  auto& door = b.Object(vrl::SOBJ_DOOR, 42, 20);
  door.Word(6) = 4;     // lenght
  door.Word(10) = 150;  // wait
  door.Word(12) = 1;    // targetname
  door.Word(16) = 1;    // orientation: closed, vertical
  auto& button = b.Object(vrl::SOBJ_BUTTON, 38, 22);
  button.Word(10) = 50;  // wait
  button.Word(14) = 1;   // target
  button.Word(16) = 1;   // red
  button.Word(20) = 1;   // shootable
  auto& trig = b.Object(vrl::SOBJ_TRIGGER, 43, 20);
  trig.Word(6) = 3, trig.Word(8) = 4, trig.Word(10) = 25, trig.Word(14) = 1;
  auto& dtrig = b.Object(vrl::SOBJ_DOORTRIGGER, 41, 19);
  dtrig.Word(6) = 1, dtrig.Word(14) = 1, dtrig.Word(16) = 0;
  // A horizontal, normally open door over the death pit.
  auto& lid = b.Object(vrl::SOBJ_DOOR, 27, 36);
  lid.Word(6) = 6, lid.Word(10) = 200, lid.Word(12) = 2, lid.Word(16) = 2;
  auto& lid_button = b.Object(vrl::SOBJ_BUTTON, 33, 35);
  lid_button.Word(10) = 50, lid_button.Word(14) = 2, lid_button.Word(16) = 0;
  // Push area up the left shaft, pain area in the lava cave, water illusion.
  auto& push = b.Object(vrl::SOBJ_AREA_PUSH, 1, 20);
  push.Word(6) = 1, push.Word(8) = 10, push.Word(10) = 2, push.Word(14) = 0, push.Word(16) = 0, push.Word(20) = 8;
  auto& pain = b.Object(vrl::SOBJ_AREA_PAIN, 10, 34);
  pain.Word(6) = 0, pain.Word(8) = 5, pain.Word(12) = 3, pain.Word(16) = 1, pain.Word(18) = 25, pain.Word(20) = 8;
  auto& illusion = b.Object(vrl::SOBJ_AREA_WATERILLUSION, 20, 33);
  illusion.Word(16) = 2, illusion.Word(20) = 4;
  b.Locations({{8, 30, "Lava Cave"}, {30, 20, "Bridge"}, {50, 30, "Pool"}, {50, 8, "Roof"}});
  return b.Bytes();
}

// Capture The Flag: blue base on the left (code 40), red on the right (41).
std::vector<uint8_t> Ctf() {
  MapBuilder b(50, 30, "Twin Forts", 2);
  b.Box(1, 26, 48, 28, kStone);
  b.Platform(1, 10, 20, kPlatform, true);
  b.Platform(14, 20, 15, kTech, true);
  b.Platform(22, 27, 10, kTiles);
  b.Platform(1, 6, 10, kWood, true);
  b.Box(11, 21, 11, 25, kStone);
  b.Box(38, 21, 38, 25, kStone);
  b.Item(3, 19, vrl::BRICK_BLUE_FLAG);
  b.Item(46, 19, vrl::BRICK_RED_FLAG);
  for (int x : {2, 5, 8}) {
    b.Item(x, 25, vrl::BRICK_RESPAWN_BLUE);
    b.Item(49 - x, 25, vrl::BRICK_RESPAWN_RED);
  }
  // Every map needs a neutral respawn point; two in the middle ground.
  b.Item(20, 25, vrl::BRICK_RESPAWN);
  b.Item(29, 25, vrl::BRICK_RESPAWN);
  b.Item(7, 19, vrl::BRICK_ROCKET_LAUNCHER, true);
  b.Item(16, 14, vrl::BRICK_RAILGUN, true);
  b.Item(18, 14, vrl::BRICK_SHAFT, true);
  b.Item(24, 9, vrl::BRICK_QUADDAMAGE);
  b.Item(25, 9, vrl::BRICK_MEGAHEALTH);
  b.Item(3, 9, vrl::BRICK_RED_ARMOR, true);
  b.Item(18, 25, vrl::BRICK_HEALTH_25, true);
  b.Item(14, 25, vrl::BRICK_JUMPPAD, true);
  b.Item(24, 25, vrl::BRICK_STRONG_JUMPPAD);
  return b.Bytes();
}

// Domination: three points (code 42).
std::vector<uint8_t> Dom() {
  MapBuilder b(44, 30, "Three Towers", 5);
  b.Box(1, 26, 42, 28, kStone);
  b.Platform(2, 9, 19, kPlatform, true);
  b.Platform(17, 26, 14, kTech);
  b.Platform(8, 14, 9, kTiles, true);
  b.Item(5, 18, vrl::BRICK_DOMINATION_POINT);
  b.Item(21, 13, vrl::BRICK_DOMINATION_POINT);
  b.Item(38, 18, vrl::BRICK_DOMINATION_POINT);
  for (int x : {3, 12, 31, 40}) b.Item(x, 25, x < 22 ? vrl::BRICK_RESPAWN_BLUE : vrl::BRICK_RESPAWN_RED);
  b.Item(22, 25, vrl::BRICK_RESPAWN);
  b.Item(10, 8, vrl::BRICK_PLASMA, true);
  b.Item(8, 18, vrl::BRICK_GRENADE_LAUNCHER, true);
  b.Item(22, 13, vrl::BRICK_YELLOW_ARMOR);
  b.Item(16, 25, vrl::BRICK_JUMPPAD, true);
  b.Locations({{5, 18, "West Tower"}, {21, 13, "Centre"}, {38, 18, "East Tower"}});
  return b.Bytes();
}

// Rail Arena: open spaces and long sight lines; its own palette (opaque).
std::vector<uint8_t> Rail() {
  MapBuilder b(40, 30, "Long Sights", 3);
  b.Box(1, 27, 38, 28, kStone);
  for (int i = 0; i < 4; ++i) b.Platform(3 + i * 2, 12 + i * 2, 22 - i * 5, kPlatform, true);
  b.Platform(17, 22, 6, kTech);
  for (int x : {3, 12, 27, 36}) b.Item(x, 26, vrl::BRICK_RESPAWN);
  b.Item(19, 5, vrl::BRICK_RESPAWN);
  b.Item(8, 26, vrl::BRICK_JUMPPAD, true);
  b.Palette(false);
  return b.Bytes();
}

// Trick arena: a route of jumps with trix launchers to the finish area;
// its own palette with a see-through colour.
std::vector<uint8_t> Trix() {
  MapBuilder b(64, 30, "Skyline Run", 8);
  b.Box(1, 27, 62, 28, vrl::BRICK_DEATH_AREA);
  b.Box(1, 25, 6, 26, kPlatform);
  b.Item(3, 24, vrl::BRICK_RESPAWN);
  b.Item(5, 24, vrl::BRICK_TRIX_ROCKET_LAUNCHER);
  b.Item(2, 24, vrl::BRICK_TRIX_GRENADE_LAUNCHER);
  int x = 10, y = 23;
  for (int step = 0; step < 8; ++step) {
    b.Platform(x, x + 2, y, step % 2 ? kTech : kGrate);
    if (step % 3 == 1) b.Item(x + 1, y - 1, vrl::BRICK_TRIX_ROCKET_LAUNCHER);
    if (step % 3 == 2) b.Item(x + 1, y - 1, vrl::BRICK_JUMPPAD);
    x += 6;
    y += (step % 2 ? 3 : -4);
  }
  b.Box(56, 15, 62, 16, kTiles);
  auto& finish = b.Object(vrl::SOBJ_AREA_TRICKARENA_END, 57, 12);
  finish.Word(16) = 3;  // lenght_y
  finish.Word(20) = 5;  // lenght_x
  b.Palette(true);
  return b.Bytes();
}

}  // namespace

std::vector<NamedFile> BuildMaps() {
  return {{"dm1.mapa", Duel()}, {"dm2.mapa", Arena()},  {"ctf1.mapa", Ctf()},
          {"dom1.mapa", Dom()}, {"rail1.mapa", Rail()}, {"trix1.mapa", Trix()}};
}

}  // namespace mkbase
