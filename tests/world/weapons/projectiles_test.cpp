#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "game/protocol/sounds.h"
#include "game/world/map/screen_view.h"
#include "game/world/objects/effects.h"
#include "game/world/objects/object_kinds.h"
#include "game/world/objects/shot_collision.h"
#include "game/world/weapons/damage.h"
#include "game/world/weapons/weapons.h"
#include "tests/world/fixtures/combat_fixture.h"

namespace combattest {
namespace {

using vrl::TMonoSprite;
using vrl::Tplayer;

class ProjectileTest : public CombatTest {
 protected:
  static TMonoSprite& Rocket(Tplayer* owner, double x, double y, double angle, uint8_t kindflag = 0) {
    TMonoSprite& o = Shot("rocket", owner, x, y);
    o.fangle = angle;
    o.speed = kindflag ? 7.0 : 6.0;
    o.halfsize = 3;
    o.counter = 750;
    o.kindflag = kindflag;
    o.subkind = kindflag ? 2 : 0;
    return o;
  }
  // Walls, empty bricks (solid, no wall to a shot) and open cells in a
  // pattern over the whole storage, whatever the map's size, so that a
  // wrong cell shows: of `kinds` (4 or more) kinds per cell, two are open.
  static void FillStorage(int column_step, int row_step, int kinds) {
    for (int c = 0; c < vrl::kMapCellsMax; ++c)
      for (int r = 0; r < vrl::kMapCellsMax; ++r) {
        const int k = (c * column_step + r * row_step) % kinds;
        vrl::Grid().MapCells[c][r].solid = k >= 2;
        vrl::Grid().MapCells[c][r].code = k == 2 ? 37 : 54;
      }
  }
  // Runs the object pass of every layer once (one game frame of objects).
  static void Frame() {
    for (int layer = 0; layer < 3; ++layer) vrl::ObjectSweep(layer);
  }
};

TEST_F(ProjectileTest, RocketFliesSixPixelsAFrameAndDrawsFromThirdFrame) {
  TMonoSprite& r = Rocket(nullptr, 100, 100, 90);
  vrl::RocketThink(r);
  EXPECT_DOUBLE_EQ(r.x, 106);
  EXPECT_DOUBLE_EQ(r.y, 100);
  vrl::RocketThink(r);
  EXPECT_EQ(Rec().draws, 0);  // nothing drawn in the first two frames
  vrl::RocketThink(r);
  EXPECT_GT(Rec().draws, 0);
  EXPECT_EQ(r.counter, 747);
}

// Rockets and plasma balls step their speed along the direction the tables
// give for their angle, whatever the angle (past a turn either way, a
// fraction away from a whole degree, not finite, far out of range).
TEST_F(ProjectileTest, ShotsStepAlongTheirDirectionAtAnyAngle) {
  int steps = 0;
  for (double angle : {0.0,
                       0.5,
                       1.5,
                       44.5,
                       90.0,
                       179.49,
                       270.5,
                       359.5,
                       360.0,
                       361.0,
                       719.5,
                       -0.5,
                       -1.0,
                       -90.0,
                       -359.5,
                       -725.25,
                       1e15,
                       -1e15,
                       1e300,
                       double{NAN},
                       double{INFINITY},
                       -double{INFINITY}})
    for (const char* kind : {"rocket", "plasma"}) {
      TMonoSprite& o = Shot(kind, nullptr, 300, 120);
      o.fangle = angle;
      o.speed = 6.5;
      o.halfsize = 0;
      o.counter = 750;
      const int a = vrl::ShotDirection(angle);
      const double x = 300 + vrl::CosDeg(a) * 6.5, y = 120 + vrl::SinDeg(a) * 6.5;
      if (kind[0] == 'r') vrl::RocketThink(o);
      else vrl::PlasmaThink(o);
      ASSERT_EQ(o.x, x) << kind << " " << angle;
      ASSERT_EQ(o.y, y) << kind << " " << angle;
      o.dead = vrl::kObjFree;
      ++steps;
    }
  EXPECT_EQ(steps, 44);
}

TEST_F(ProjectileTest, RocketExplodesAtWallWithSplashOnce) {
  Tplayer& shooter = AddPlayer("Shooter", 100, 100, 1);
  Tplayer& v = AddPlayer("Victim", 590, 130, 2);  // below the flight path, near the wall
  TMonoSprite& r = Rocket(&shooter, 500, 100, 90);
  int frames = 0;
  while (r.dead == 0 && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(r.dead, vrl::kObjDying);
  EXPECT_EQ(r.layer, 2);
  const double boom_x = r.x;
  EXPECT_GE(boom_x + 3, 608);  // its box touches the right wall
  EXPECT_LT(boom_x, 608 + 6);  // at most one step into it
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_EQ(r.dead, vrl::kObjFree);
  EXPECT_EQ(CountSound(vrl::SND_EXPL), 1);
  const double h = std::hypot(v.x - boom_x, v.y - 100);
  const int dmg = static_cast<int>(std::trunc(std::min(100.0, 100 * 60 / h / 3.5)));
  EXPECT_EQ(v.damagetaken, std::min(dmg, 100));
  EXPECT_EQ(Rec().sprites, 1);  // one scorch mark
}

TEST_F(ProjectileTest, ExplosionLastsThirtyTwoFrames) {
  TMonoSprite& r = Rocket(nullptr, 300, 100, 90);
  r.dead = vrl::kObjDying;
  r.age = 0;
  int frames = 0;
  while (r.dead == vrl::kObjDying) {
    vrl::ExplosionThink(r);
    ++frames;
  }
  EXPECT_EQ(frames, 33);  // 32 drawn frames and the one that frees it
  EXPECT_EQ(CountSound(vrl::SND_EXPL), 1);
}

// A blast draws its glow (when glows are on) where its rounded place is
// within 64 pixels of the view, and its picture where its truncated place
// is within 24: on both sides of every edge of the view, with the view
// asked of the frame and with it held.
TEST_F(ProjectileTest, ExplosionDrawsWhereItsPlacesAreNearTheView) {
  vrl::WorldToFrame().RenderSurfaceSize = [](int& w, int& h) { w = 640, h = 480; };
  vrl::WorldToFrame().GetViewOffset = [](int& x, int& y) { x = -1000, y = -500; };
  const vrl::ViewRect view{640, 480, -1000, -500};
  std::vector<double> near_x, near_y;
  for (double d = -67; d <= 67; d += 0.25) {
    near_x.push_back(1000 + d);
    near_x.push_back(1640 + d);
    near_y.push_back(500 + d);
    near_y.push_back(980 + d);
  }
  std::vector<std::pair<double, double>> places;
  for (double x : near_x)
    for (double y : {300.0, 440.5, 700.0, 1046.5}) places.push_back({x, y});
  for (double y : near_y)
    for (double x : {900.0, 940.5, 1300.0, 1703.5}) places.push_back({x, y});
  TMonoSprite& o = Shot("rocket", nullptr);
  int glows = 0, pictures = 0, neither = 0;
  for (bool held : {false, true}) {
    std::optional<vrl::HeldView> hold;
    if (held) hold.emplace();
    for (uint8_t fx : {0, 1})
      for (auto [x, y] : places) {
        vrl::Vars().r_fx_explo = fx;
        o.x = x;
        o.y = y;
        o.dead = vrl::kObjDying;
        o.age = 5;
        Rec().draws = 0;
        vrl::ExplosionThink(o);
        const bool glow = fx && view.Contains(vrl::Round32(x), vrl::Round32(y), 64);
        const bool picture = view.Contains(vrl::Trunc32(x), vrl::Trunc32(y), 24);
        ASSERT_EQ(Rec().draws, glow + picture) << x << "," << y << " glows " << int{fx} << " held " << held;
        glows += glow;
        pictures += picture;
        neither += !glow && !picture;
      }
  }
  EXPECT_GT(glows - pictures, 500);  // many places take a glow only
  EXPECT_GT(pictures, 1000);
  EXPECT_GT(neither, 1000);
}

TEST_F(ProjectileTest, RocketWhoseLifeEndsAtWallStillExplodes) {
  TMonoSprite& r = Rocket(nullptr, 606, 100, 90);
  r.counter = 0;
  vrl::RocketThink(r);
  EXPECT_EQ(r.dead, vrl::kObjDying);
}

TEST_F(ProjectileTest, RocketHitsPlayerAndCopiesOnlyStopAtWalls) {
  Tplayer& v = AddPlayer("v", 300, 100, 2);
  TMonoSprite& r = Rocket(nullptr, 290, 100, 90);
  vrl::RocketThink(r);
  EXPECT_EQ(r.dead, vrl::kObjDying);
  TMonoSprite& copy = Rocket(nullptr, 290, 100, 90);
  copy.remotecopy = 1;
  vrl::RocketThink(copy);
  EXPECT_EQ(copy.dead, 0);
  EXPECT_EQ(v.health, 100);
}

TEST_F(ProjectileTest, RocketHeldInsideTopLeftCorner) {
  BuildMap(20, 15);
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 15; ++y) SetCell(x, y, 0, 0);  // no walls at all
  TMonoSprite& r = Rocket(nullptr, 26, 14, 315);
  vrl::RocketThink(r);
  EXPECT_GE(r.x, 24);
  EXPECT_GE(r.y, 12);
}

TEST_F(ProjectileTest, OwnerLeavesMidFlight) {
  Tplayer& shooter = AddPlayer("Gone", 100, 100, 1);
  Tplayer& v = AddPlayer("Victim", 400, 100, 2);
  v.health = 20;
  shooter.ammo[4] = 1;
  vrl::FireRocket(shooter, 0, 0, 0);
  TMonoSprite* r = FirstObject("rocket");
  ASSERT_NE(r, nullptr);
  vrl::RemovePlayer(vrl::PlayerSlot(&shooter));
  EXPECT_EQ(r->owner.Get(), nullptr);
  for (int i = 0; i < 120 && r->dead != vrl::kObjFree; ++i) Frame();
  EXPECT_LE(v.health, 0);
  EXPECT_EQ(LastLine(), "Victim ^7^nate ^7^n's rocket");
}

TEST_F(ProjectileTest, PlasmaHitsForFourteen) {
  Tplayer& shooter = AddPlayer("s", 100, 100, 1);
  Tplayer& v = AddPlayer("v", 200, 100, 2);
  TMonoSprite& ball = Shot("plasma", &shooter, 185, 100);
  ball.fangle = 90;
  ball.speed = 7;
  ball.counter = 750;
  vrl::PlasmaThink(ball);
  EXPECT_EQ(ball.dead, vrl::kObjFree);
  EXPECT_EQ(v.damagetaken, 14);
  EXPECT_EQ(Rec().rings, 1);
  EXPECT_EQ(shooter.pg_hits, 1);
}

TEST_F(ProjectileTest, GrenadeBouncesOffFloor) {
  TMonoSprite& g = Shot("grenade", nullptr, 300, 201);
  g.halfsize = 4;
  g.gravity = 2.5;
  g.dx = 1;
  g.dy = 3;
  g.counter = 20;
  // y 201 + 3.05 + 4 reaches row 13, the floor; the centre stays in row 12.
  for (int x = 1; x < 19; ++x) SetCell(x, 13, 54, 1);
  vrl::GrenadePhysics(g);
  EXPECT_NEAR(g.dy, -3.05, 1e-9);
  EXPECT_NEAR(g.dx, 1 / 1.003 / 1.07, 1e-12);
  EXPECT_EQ(CountSound(vrl::SND_BOUNCE), 1);
  EXPECT_EQ(g.counter, 0);
  // A second bounce within 12 frames makes no sound.
  g.dy = 3;
  g.y = 201;
  vrl::GrenadePhysics(g);
  EXPECT_EQ(CountSound(vrl::SND_BOUNCE), 1);
}

// A broken velocity or place (NaN or infinite, in any of the four) stops
// a thrown object where it is, a broken place taking the top-left corner;
// huge finite values are not broken and fly on under the speed caps.
TEST_F(ProjectileTest, GrenadeWithBrokenValuesStops) {
  const double inf = INFINITY, nan = NAN;
  for (int field = 0; field < 4; ++field)
    for (double bad : {nan, inf, -inf, 1e308, -1e308}) {
      TMonoSprite& g = Shot("grenade", nullptr, 300, 100);
      g.halfsize = 4;
      g.gravity = 2.5;
      g.dx = 2;
      g.dy = -1;
      double* fields[4] = {&g.dx, &g.dy, &g.x, &g.y};
      *fields[field] = bad;
      vrl::GrenadePhysics(g);
      if (std::isfinite(bad)) {
        EXPECT_TRUE(std::isfinite(g.dx) && std::isfinite(g.dy)) << field << " " << bad;
        EXPECT_LE(std::fabs(g.dx), 7) << field << " " << bad;
        g.dead = vrl::kObjFree;
        continue;
      }
      EXPECT_EQ(g.dx, 0) << field << " " << bad;
      EXPECT_EQ(g.dy, 0) << field << " " << bad;
      EXPECT_EQ(g.x, field == 2 ? 24 : 300) << field << " " << bad;
      EXPECT_EQ(g.y, field == 3 ? 12 : 100) << field << " " << bad;
      g.dead = vrl::kObjFree;
    }
}

// A grenade whose life ends in a frame that puffs object smoke hands its
// slot to the puff, which then stands 4 pixels up and left; the door
// trigger is asked at the slot's place after the puff, so the puff's place
// in the trigger's strip opens the door though the grenade's own is below.
TEST_F(ProjectileTest, DoorTriggerIsAskedWhereTheSlotIsAfterTheSmoke) {
  auto& so = vrl::SpecialObjs();
  so.NoSpecialObjects = 0;
  so.SpecialObjects[0] = DoorTriggerRecord(18, 6);  // its strip: x 576..608, y 96..104
  vrl::TSpecialObject& door = so.SpecialObjects[1];
  door = ClosedDoorRecord();
  so.SpecialObjectMax = 2;
  vrl::Vars().r_fx_smoke = 2;
  for (double y : {107.0, 111.0}) {  // the puff at 103 (in the strip) or 107 (not)
    door.target = 1;
    TMonoSprite& g = Shot("grenade", nullptr, 590, y);
    ASSERT_EQ(vrl::GameObjectSlot(&g), 0);
    g.param = 0;  // its last frame
    g.age = 10;
    g.fxtimer = 0;
    vrl::GrenadeThink(g);
    EXPECT_EQ(door.target, y == 107.0 ? 0 : 1) << y;
    g.dead = vrl::kObjFree;
  }
}

TEST_F(ProjectileTest, GrenadeSpeedCapsAndRest) {
  TMonoSprite& g = Shot("grenade", nullptr, 300, 100);
  g.halfsize = 4;
  g.gravity = 2.5;
  g.dx = 9;
  g.dy = -8;
  vrl::GrenadePhysics(g);
  EXPECT_DOUBLE_EQ(g.dx, 7);
  EXPECT_DOUBLE_EQ(g.dy, -5);
  // Slow on solid ground: settles and stays.
  TMonoSprite& r = Shot("grenade", nullptr, 300, 220);
  r.halfsize = 4;
  r.gravity = 2.5;
  r.dx = 0.2;
  r.dy = 0.1;
  vrl::GrenadePhysics(r);
  EXPECT_EQ(r.dx, 0);
  EXPECT_DOUBLE_EQ(r.x, 300);
  vrl::GrenadePhysics(r);
  EXPECT_DOUBLE_EQ(r.x, 300);
}

TEST_F(ProjectileTest, GrenadeExplodesAfterHundredFramesAsRocket) {
  Tplayer& shooter = AddPlayer("s", 100, 200, 1);
  shooter.ammo[3] = 1;
  vrl::FireGrenade(shooter, 0, 0, 0);
  TMonoSprite* g = FirstObject("grenade");
  ASSERT_NE(g, nullptr);
  int frames = 0;
  while (g->objname == "grenade" && frames < 200) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 101);
  EXPECT_EQ(g->objname, "rocket");
  EXPECT_EQ(g->subkind, 1);
  EXPECT_EQ(g->kindflag, 0);
}

// The box test answers as its eight probes would, one by one, on every
// side of cell borders, walls and empty bricks (solid, yet no wall to a
// shot), for boxes of any size.
TEST_F(ProjectileTest, BoxTestAgreesWithEveryProbeNearBorders) {
  SetCell(17, 6, 37, 1);  // empty brick
  SetCell(16, 7, 54, 1);  // wall
  auto probes = [](const TMonoSprite& o) {
    const int h = o.halfsize;
    for (int d : {h, h / 2})
      for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
          const int64_t px = vrl::Trunc(o.x + sx * d), py = vrl::Trunc(o.y + sy * d);
          if (px < -100000 || py < -100000 || px > 100000 || py > 100000) return true;
          if (vrl::PointBlocksShot(static_cast<int>(px), static_cast<int>(py))) return true;
        }
    return false;
  };
  int blocked = 0, open = 0;
  for (int16_t h : {0, 1, 3, 5, 8, 16, 24, -4}) {
    for (double x = 500; x < 640; x += 0.75) {
      for (double y = 84; y < 132; y += 0.5) {
        TMonoSprite o;
        o.halfsize = h;
        o.x = x;
        o.y = y;
        const bool expected = probes(o);
        ASSERT_EQ(vrl::ObjectBoxInWall(o), expected) << "h " << h << " at " << x << "," << y;
        (expected ? blocked : open)++;
      }
    }
  }
  EXPECT_GT(blocked, 1000);  // the table met walls and open cells alike
  EXPECT_GT(open, 1000);
}

// The probes that find their cell from the real coordinates answer as the
// integer rule on the truncated (rounded) pixel, for every map size an axis
// can have (none, one cell, more than the storage holds) and for values on
// both sides of each edge, far beyond the grid and not finite at all.
TEST_F(ProjectileTest, RealProbesAnswerAsTheIntegerRule) {
  auto& g = vrl::Grid();
  FillStorage(7, 3, 5);
  const double inf = INFINITY, nan = NAN;
  std::vector<double> xs = {nan, inf, -inf, 1e300, -1e300, 9.3e18, -9.3e18, 3e9, -3e9, 1048577, -1048577};
  std::vector<double> ys = xs;
  for (double edge : {0.0, 32.0, 640.0, 8000.0, 8032.0, 8160.0, 8192.0})
    for (double d : {-32.5,   -32.0, -31.5,  -31.4999, -16.5, -16.0, -15.5, -15.4, -1.0, -0.5, -0.25,
                     -1e-300, 0.0,   1e-300, 0.25,     0.5,   0.75,  1.0,   15.5,  16.0, 31.5, 31.99})
      xs.push_back(edge + d);
  for (double edge : {0.0, 16.0, 320.0, 4000.0, 4016.0, 4080.0, 4096.0})
    for (double d : {-16.5, -16.0, -15.5, -15.4999, -1.0, -0.5, -0.25, 0.0, 0.25, 0.5, 1.0, 7.5, 15.5, 15.99})
      ys.push_back(edge + d);
  auto plain = [](int64_t x, int64_t y) { return vrl::PointBlocksShot(vrl::WholePixel(x), vrl::WholePixel(y)); };
  int checked = 0, blocked = 0;
  for (int bx : {0, 1, 2, 20, 250, 251, 252, 255})
    for (int by : {0, 1, 30, 251, 255}) {
      g.bricks_x = static_cast<uint8_t>(bx);
      g.bricks_y = static_cast<uint8_t>(by);
      const auto grid = vrl::ShotGridSpans::Now();
      for (double x : xs)
        for (double y : ys) {
          const bool t = plain(vrl::Trunc(x), vrl::Trunc(y));
          ASSERT_EQ(grid.TruncBlocks(x, y), t) << bx << "x" << by << " at " << x << "," << y;
          const bool solid = vrl::CellSolid(vrl::Div(vrl::WholePixel(vrl::Trunc(x)), vrl::kCellWidth),
                                            vrl::Div(vrl::WholePixel(vrl::Trunc(y)), vrl::kCellHeight));
          ASSERT_EQ(grid.TruncSolid(x, y), solid) << bx << "x" << by << " at " << x << "," << y;
          const bool r = plain(vrl::Round(x), vrl::Round(y));
          ASSERT_EQ(grid.RoundBlocks(x, y), r) << bx << "x" << by << " at " << x << "," << y;
          TMonoSprite o;
          o.x = x;
          o.y = y;
          ASSERT_EQ(vrl::ObjectInWall(o), r) << bx << "x" << by << " at " << x << "," << y;
          ++checked;
          blocked += t;
        }
    }
  EXPECT_GT(checked, 100000);
  EXPECT_GT(blocked, 1000);  // walls and open cells alike
  EXPECT_GT(checked - blocked, 1000);
}

// A grenade bounces off the cells its four probes find (h pixels left of,
// right of, above and below its new place), each answering as the integer
// rule on its truncated pixel: near cell borders and the far edges of the
// storage and of small maps, for boxes of any size.
TEST_F(ProjectileTest, GrenadeBouncesAsItsFourProbesAnswer) {
  auto& g = vrl::Grid();
  FillStorage(3, 5, 4);
  auto blocks = [](double x, double y) {
    return vrl::PointBlocksShot(vrl::WholePixel(vrl::Trunc(x)), vrl::WholePixel(vrl::Trunc(y)));
  };
  std::vector<double> xs, ys;
  for (double edge : {64.0, 96.0, 640.0, 8000.0, 8032.0})
    for (double d = -9; d <= 9; d += 0.75) xs.push_back(edge + d);
  for (double edge : {32.0, 48.0, 320.0, 4000.0, 4016.0})
    for (double d = -9; d <= 9; d += 0.75) ys.push_back(edge + d);
  int checked = 0, bounced = 0, free = 0;
  for (int size : {3, 20, 251, 255}) {
    g.bricks_x = g.bricks_y = static_cast<uint8_t>(size);
    for (int16_t h : {0, 1, 4, 8, 40, -4})
      for (double x : xs)
        for (double y : ys) {
          TMonoSprite& o = Shot("grenade", nullptr, x, y);
          o.halfsize = h;
          o.gravity = 0;
          o.dx = 0.5;
          o.dy = 0.5;
          o.param2 = 7;
          vrl::GrenadePhysics(o);
          // The step (no fall, no drag upward) and the bounces by the plain
          // probes.
          double dx = 0.5 / 1.003, dy = 0.5;
          const double nx = x + dx, ny = y + dy;
          uint8_t side = 7;
          if (blocks(nx - h, ny)) dx = std::fabs(dx) / 1.07, side = 0;
          else if (blocks(nx + h, ny)) dx = -dx / 1.07, side = 1;
          if (blocks(nx, ny - h)) dx /= 1.07;
          else if (blocks(nx, ny + h)) dy = -dy, dx /= 1.07;
          ASSERT_EQ(o.x, nx);
          ASSERT_EQ(o.y, ny);
          ASSERT_EQ(o.dx, dx) << size << " h " << h << " at " << x << "," << y;
          ASSERT_EQ(o.dy, dy) << size << " h " << h << " at " << x << "," << y;
          ASSERT_EQ(o.param2, side) << size << " h " << h << " at " << x << "," << y;
          (dx == 0.5 / 1.003 && dy == 0.5 ? free : bounced)++;
          ++checked;
          o.dead = vrl::kObjFree;
        }
  }
  EXPECT_EQ(checked, 4 * 6 * 25 * 25 * 5 * 5);
  EXPECT_GT(bounced, 10000);
  EXPECT_GT(free, 10000);
}

// The box test on the same pattern near the far edges of the storage and
// of small maps, against its eight probes one by one.
TEST_F(ProjectileTest, BoxTestAgreesWithEveryProbeAtGridEdges) {
  auto& g = vrl::Grid();
  FillStorage(3, 5, 4);
  auto probes = [](const TMonoSprite& o) {
    const int h = o.halfsize;
    for (int d : {h, h / 2})
      for (int sx : {-1, 1})
        for (int sy : {-1, 1})
          if (vrl::PointBlocksShot(vrl::WholePixel(vrl::Trunc(o.x + sx * d)),
                                   vrl::WholePixel(vrl::Trunc(o.y + sy * d))))
            return true;
    return false;
  };
  int checked = 0;
  for (int size : {0, 3, 251, 255}) {
    g.bricks_x = g.bricks_y = static_cast<uint8_t>(size);
    for (int16_t h : {0, 1, 3, 8, 40, -4})
      for (double x :
           {-40.0, -33.0, -31.0, -1.5, 0.0, 5.0, 31.5, 90.0, 95.9, 96.5, 8000.5, 8030.0, 8033.0, double{NAN}})
        for (double y : {-20.0, -15.0, -0.5, 0.0, 8.5, 47.0, 48.5, 4000.0, 4010.5, 4017.0, double{INFINITY}}) {
          TMonoSprite o;
          o.halfsize = h;
          o.x = x;
          o.y = y;
          ASSERT_EQ(vrl::ObjectBoxInWall(o), probes(o)) << size << " h " << h << " at " << x << "," << y;
          ++checked;
        }
  }
  EXPECT_EQ(checked, 4 * 6 * 14 * 11);
}

TEST_F(ProjectileTest, BoxTestsUseHalfAndQuarterPoints) {
  TMonoSprite o;
  o.halfsize = 5;
  o.x = 598;  // +5 reaches column 18 only; the wall starts at 608
  o.y = 100;
  EXPECT_FALSE(vrl::ObjectBoxInWall(o));
  o.x = 604;
  EXPECT_TRUE(vrl::ObjectBoxInWall(o));
  o.x = 40;
  o.y = 100;
  EXPECT_FALSE(vrl::ObjectInWall(o));
  o.x = 31.4;
  EXPECT_TRUE(vrl::ObjectInWall(o));
  o.x = -1e300;  // far outside: wall
  EXPECT_TRUE(vrl::ObjectInWall(o));
}

TEST_F(ProjectileTest, Shaft2EndsWhenOwnerSwitchesWeapon) {
  Tplayer& p = AddPlayer("p", 100, 100, 1);
  p.has_sh = 1;
  p.ammo[5] = 50;
  p.weapon = 5;
  p.fangle = 64;  // aiming right
  vrl::FireShaft(p, 0);
  TMonoSprite* beam = FirstObject("shaft2");
  ASSERT_NE(beam, nullptr);
  vrl::Shaft2Think(*beam);
  EXPECT_EQ(beam->dead, 0);
  EXPECT_EQ(beam->kindflag, 150);
  p.weapon = 4;
  vrl::Shaft2Think(*beam);
  EXPECT_EQ(beam->dead, vrl::kObjFree);
  EXPECT_EQ(p.shafting, 0);
}

// A beam starts only while its shooter has no live one in the pool. The
// pool is searched by the kinds of the slots' names, so a name written in
// place and a whole object copied in must both count as they read.
TEST_F(ProjectileTest, ShaftStartsOnlyWithoutALiveBeamOfItsShooter) {
  enum Old { kOwnLive, kOwnDying, kOthersLive, kOwnRenamed, kOwnCopiedIn, kOwnCopiedOver };
  struct Case {
    Old old;
    bool starts;
  };
  const Case cases[] = {{kOwnLive, false},   {kOwnDying, true},     {kOthersLive, true},
                        {kOwnRenamed, true}, {kOwnCopiedIn, false}, {kOwnCopiedOver, true}};
  for (const Case& c : cases) {
    vrl::ResetGameObjects();
    vrl::ResetPlayers();
    Tplayer& p = AddPlayer("p", 100, 100, 1);
    Tplayer& q = AddPlayer("q", 300, 100, 2);
    p.has_sh = 1;
    p.ammo[5] = 50;
    p.weapon = 5;
    Shot("grenade", &p);  // a slot before the old beam that is no beam
    TMonoSprite& old = Shot(c.old == kOwnCopiedIn ? "rocket" : "shaft2", c.old == kOthersLive ? &q : &p);
    if (c.old == kOwnDying) old.dead = vrl::kObjDying;
    if (c.old == kOwnRenamed) old.objname = "shaft";
    TMonoSprite copy = old;
    copy.objname = c.old == kOwnCopiedIn ? "shaft2" : "plasma";
    if (c.old == kOwnCopiedIn || c.old == kOwnCopiedOver) old = copy;
    const int before = CountObjects("shaft2");
    vrl::FireShaft(p, 0);
    EXPECT_EQ(CountObjects("shaft2") - before, c.starts ? 1 : 0) << "case " << c.old;
  }
}

TEST_F(ProjectileTest, TwoOldShaftBeamsOfOneOwner) {
  Tplayer& p = AddPlayer("p", 100, 100, 1);
  p.weapon = 5;
  p.ammo[5] = 5;
  TMonoSprite& a = Shot("shaft", &p, 100, 95);
  TMonoSprite& b = Shot("shaft", &p, 100, 95);
  a.age = b.age = 1;
  vrl::ShaftThink(a);
  EXPECT_EQ(a.dead, vrl::kObjFree);
  vrl::ShaftThink(b);
  EXPECT_EQ(b.dead, 0);
}

TEST_F(ProjectileTest, RailTrailFadesAfterItsTime) {
  vrl::Vars().railtrailtime = 3;
  TMonoSprite& rail = Shot("rail", nullptr, 100, 100);
  rail.fangle = 90;
  rail.kindflag = 1;
  vrl::RailThink(rail);
  int frames = 0;
  while (rail.dead == vrl::kObjDying && frames < 50) {
    vrl::RailTrailFadeThink(rail);
    ++frames;
  }
  EXPECT_EQ(frames, 4);
}

}  // namespace
}  // namespace combattest
