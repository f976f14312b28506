/*
 * Tests how a player is put on the screen: the smoothed position, the walking body and its tints,
 * gibs, the held weapon and a carried flag. The fixture registers a player and gives back its
 * slot; a test changes that player's fields, calls a draw function for the slot and looks at the
 * result. Where the picture matters, the soft back end is used and pixels are read; elsewhere the
 * null back end counts quads. Drawing also changes state, such as the animation frame, the dead
 * stage and the drawn angle, so the number and order of calls are part of what is checked.
 */
#include "game/frame/player_draw.h"

#include "tests/frame/screen_fixture.h"

using namespace vrl;

namespace {

constexpr int kWalkSlot = 100, kPowerSlot = 101;

class PlayerDrawing : public vrltest::ScreenTest {
 protected:
  // The drawn position starts equal to the world position, so a first draw has no distance to
  // smooth. Direction 3 stands still facing right, and four walk frames that change every second
  // draw set the pace WalkAnimation expects.
  static int Add(double x, double y) {
    Tplayer p;
    p.x = p.drawx = x;
    p.y = p.drawy = y;
    p.dir = 3;
    p.team = 2;
    p.heard = 1;
    p.health = 100;
    p.walktex = kWalkSlot;
    p.walkpowertex = kPowerSlot;
    p.modelsizex = 20;
    p.walkframes = 4;
    p.framerefreshtime = 2;
    return RegisterPlayer(p);
  }
  // A sheet of 5 frames of 20 x 48 whose texels are opaque white.
  static void Sheet() {
    MakeSlot(kWalkSlot, 20, 48, 5, 5, [](int) { return 0xFFFFFFFFu; });
  }
};

TEST_F(PlayerDrawing, ByteAngleHelpers) {
  // Byte angles wrap after 255 steps, not 256: 3 - 10 is -7, and adding 255 gives 248. The
  // distance takes the shorter way round, so 10 and 250 are 255 - 240 = 15 apart.
  EXPECT_EQ(AngleDiff(10, 3), 7);
  EXPECT_EQ(AngleDiff(3, 10), 248);
  EXPECT_EQ(AngleDistance(10, 250), 15);
  EXPECT_EQ(AngleDistance(100, 20), 80);
  struct Wrap {
    int64_t n;
    int out;
  } wraps[] = {{256, 1}, {-1, 254}, {255, 255}, {0, 0}, {-255, 0}, {511, 1}, {-300, 210}};
  // 255 itself is kept while 256 becomes 1, and below zero 255 is added until the value fits: -300
  // gives -45 and then 210.
  for (const auto& w : wraps) EXPECT_EQ(WrapAngle(w.n), w.out) << w.n;
  uint8_t a = 2;
  // The turn takes the shorter way through zero: 2 - 5 is -3, which wraps to 252. The step is not
  // cut at the target, so 250 + 10 wraps to 5, past the wanted 2. A step of 0 leaves the angle
  // alone.
  TurnAngleToward(a, 250, 5);
  EXPECT_EQ(a, 252);
  a = 250;
  TurnAngleToward(a, 2, 10);
  EXPECT_EQ(a, 5);
  a = 40;
  TurnAngleToward(a, 10, 0);
  EXPECT_EQ(a, 40);
}

TEST_F(PlayerDrawing, RemotePositionIsSmoothed) {
  Tplayer p;
  p.remote = 1;
  p.x = 120;
  p.drawx = 100;
  p.y = p.drawy = 50;
  Vars().net_coordinterpolate = 0.85f;
  std::vector<double> steps;
  for (int i = 0; i < 6; ++i) {
    const double before = p.drawx;
    SmoothDrawnPosition(p);
    steps.push_back(p.drawx - before);
  }
  // The distance left goes 20, 10, 5, 3, 2, 1, 0. Steps are whole pixels and never less than one
  // here, so the last pixel is covered and the drawn position does reach 120.
  EXPECT_EQ(steps, (std::vector<double>{10, 5, 2, 1, 1, 1}));

  p.drawx = 20;  // 100 pixels away: snaps
  SmoothDrawnPosition(p);
  EXPECT_EQ(p.drawx, 120);
  p.drawy = 0;  // 50 pixels vertically: one step of 28 leaves 22, at least 16: snaps
  SmoothDrawnPosition(p);
  EXPECT_EQ(p.drawy, 50);
  p.drawy = 40;  // 10 pixels: moves by Trunc(2/3 x 0.85 x 10) = 5
  SmoothDrawnPosition(p);
  EXPECT_EQ(p.drawy, 45);

  // A factor of 0 turns smoothing off: the 10 pixels that were eased before are now crossed at
  // once.
  Vars().net_coordinterpolate = 0;
  p.drawx = 110;
  SmoothDrawnPosition(p);
  EXPECT_EQ(p.drawx, 120);
  // For a player that is not remote the drawn position follows the world position directly,
  // however far apart they are.
  p.remote = 0;
  p.drawx = 0;
  SmoothDrawnPosition(p);
  EXPECT_EQ(p.drawx, 120);
}

TEST_F(PlayerDrawing, PlayerStandsWhereTheWorldSays) {
  StartGraph(VideoBackend::Soft, 160, 120);
  Sheet();
  auto& g = Frame().PowerGraph;
  g.Clear(0xFF000000);
  g.BeginScene();
  // The fraction of 50.9 must be dropped. Rounded to 51, the sheet would start at x 61 and leave
  // the pixel at (60, 27) black.
  const int slot = Add(50.9, 40);
  Camera().ViewOffsetX = 20;
  Camera().ViewOffsetY = 10;
  DrawPlayer(slot);
  // Sheet x = 50 + 20 - 10 .. + 19, y = 40 + 10 - 24 .. + 47.
  EXPECT_EQ(Pixel(70, 50), 0xFFFFFFu);
  EXPECT_EQ(Pixel(60, 27), 0xFFFFFFu);
  EXPECT_EQ(Pixel(79, 73), 0xFFFFFFu);
  EXPECT_EQ(Pixel(58, 50), 0u);
  EXPECT_EQ(Pixel(81, 50), 0u);
  EXPECT_EQ(Pixel(70, 24), 0u);
}

TEST_F(PlayerDrawing, InvisibilityTints) {
  StartGraph(VideoBackend::Soft, 80, 80);
  Sheet();
  auto& g = Frame().PowerGraph;
  g.BeginScene();
  const int slot = Add(30, 40);
  Tplayer& p = *Player(slot);
  p.invis = 20;
  struct Case {
    int remote, control, quad, alpha;
  } cases[] = {{0, 0, 0, 51}, {1, 255, 0, 1}, {0, 2, 0, 1}, {1, 255, 10, 255}};
  // White texels over a cleared black screen make the pixel's value equal to the opacity used. An
  // invisible player shows at 51 when local with control 0, at 1 when remote or under control 2,
  // and fully while quad runs. The tolerance of 2 allows for blending.
  for (const auto& c : cases) {
    g.Clear(0xFF000000);
    p.remote = static_cast<uint8_t>(c.remote);
    p.control = static_cast<uint8_t>(c.control);
    p.quad = static_cast<uint8_t>(c.quad);
    DrawPlayer(slot);
    EXPECT_NEAR(static_cast<int>(Pixel(30, 40) & 0xFF), c.alpha, 2) << c.remote << c.control << c.quad;
  }
}

TEST_F(PlayerDrawing, WalkAnimation) {
  StartGraph(VideoBackend::Null, 160, 120);
  const int slot = Add(50, 40);
  Tplayer& p = *Player(slot);
  // Direction 1 walks. The frame moves on with every second draw and wraps after the fourth, so
  // eight draws make one full cycle; the standing direction 3 shows walkstartframe instead.
  p.dir = 1;
  std::vector<int> frames;
  for (int i = 0; i < 8; ++i) {
    DrawPlayer(slot);
    frames.push_back(p.animframe);
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 1, 2, 2, 3, 3, 0, 0}));
  p.dir = 3;
  p.walkstartframe = 2;
  DrawPlayer(slot);
  EXPECT_EQ(p.animframe, 2);
}

TEST_F(PlayerDrawing, GibsByMeatLevel) {
  StartGraph(VideoBackend::Null, 160, 120);
  const int slot = Add(50, 40);
  Tplayer& p = *Player(slot);
  // Counts live objects by name, so slots a test has merely marked as live are not taken for gibs.
  auto count_gibs = [] {
    int n = 0;
    for (int i = 0; i < kMaxObjects; ++i)
      if (GameObject(i)->dead == kObjLive && GameObject(i)->objname == "gib") ++n;
    return n;
  };
  struct Case {
    int meat, gibs;
  } cases[] = {{1, 4}, {2, 7}, {3, 10}};
  for (const auto& c : cases) {
    ResetGameObjects();
    ParticleEngine().Clear();
    Vars().meatlevel = static_cast<uint8_t>(c.meat);
    // Put back to 1 in each round, since drawing a gibbed player moves it to 2 and that stage
    // keeps the next draw from gibbing again. The number of gibs is three times the meat level
    // plus one.
    p.dead = 1;
    p.health = -45;
    DrawPlayer(slot);
    EXPECT_EQ(p.dead, 2);
    EXPECT_EQ(count_gibs(), c.gibs);
    EXPECT_EQ(ParticleEngine().Count(), 4 * c.gibs);  // blood of every gib
    DrawPlayer(slot);                                 // gibbed once only
    EXPECT_EQ(count_gibs(), c.gibs);
  }
  // Meat level 0: never gibbed, and nothing drawn while dead.
  ResetGameObjects();
  Vars().meatlevel = 0;
  p.dead = 1;
  Frame().PowerGraph.ResetCounts();
  DrawPlayer(slot);
  EXPECT_EQ(p.dead, 1);
  EXPECT_EQ(count_gibs(), 0);
  EXPECT_EQ(Quads(), 0u);

  // Only three free object slots: three gibs, the rest skipped.
  ResetGameObjects();
  // Leaves just slots 0 to 2 free. Level 3 asks for ten gibs; three fit, and the player still goes
  // to stage 2, so the missing ones are not tried again on later draws.
  for (int i = 3; i < kMaxObjects; ++i) GameObject(i)->dead = kObjLive;
  Vars().meatlevel = 3;
  DrawPlayer(slot);
  EXPECT_EQ(count_gibs(), 3);
  EXPECT_EQ(p.dead, 2);
}

TEST_F(PlayerDrawing, GibPatternComesFromTheGibPicture) {
  StartGraph(VideoBackend::Null, 160, 120);
  MakeSlot(IMG_GIBS, 8, 8, 3, 3, [](int) { return 0xFFFFFFFFu; });
  // Each call throws one gib with random fields, and fifty of them fill slots 0 to 49 to test the
  // ranges. The picture has three patterns, so param must stay below 3.
  for (int i = 0; i < 50; ++i) SpawnCorpseGibs(10, 20);
  for (int i = 0; i < 50; ++i) {
    const TMonoSprite& o = *GameObject(i);
    EXPECT_LT(o.param, 3);
    EXPECT_GE(o.subkind, 128);
    EXPECT_LT(o.subkind, 166);
    EXPECT_GE(o.kindflag, 125);
    EXPECT_LT(o.kindflag, 200);
    EXPECT_EQ(o.gravity, 5.0);
    EXPECT_LT(o.dy, 0);
  }
}

TEST_F(PlayerDrawing, WeaponPass) {
  StartGraph(VideoBackend::Null, 160, 120);
  MakeSlot(IMG_WEAPONS, 16, 16, 8, 8, [](int) { return 0xFFFFFFFFu; });
  MakeSlot(IMG_MGUN_EX, 16, 16, 4, 4, [](int) { return 0xFFFFFFFFu; });
  const int slot = Add(50, 40);
  Tplayer& p = *Player(slot);
  struct Case {
    int weapon;
    uint64_t quads;
  } cases[] = {{1, 2}, {4, 1}, {8, 1}};
  for (const auto& c : cases) {
    Frame().PowerGraph.ResetCounts();
    p.weapon = static_cast<uint8_t>(c.weapon);
    DrawPlayerWeapon(slot);
    EXPECT_EQ(Quads(), c.quads) << c.weapon;
  }
  // A local player's aim angle is recorded: aiming straight down.
  p.aimx = 50;
  p.aimy = 200;
  DrawPlayerWeapon(slot);
  EXPECT_NEAR(p.fangle, 127.5, 0.01);
  // A remote player's drawn angle turns at most 6 a frame.
  p.remote = 1;
  p.control = 255;
  // The angle received for a remote player is the target and drawangle follows it: from 0 the
  // first draw reaches only 6 of 40. A set drawanglesnap jumps the whole way once and is cleared
  // by the draw that used it.
  p.fangle = 40;
  p.drawangle = 0;
  DrawPlayerWeapon(slot);
  EXPECT_EQ(p.drawangle, 6);
  p.drawanglesnap = 1;
  DrawPlayerWeapon(slot);
  EXPECT_EQ(p.drawangle, 40);
  EXPECT_EQ(p.drawanglesnap, 0);
  p.dead = 1;
  Frame().PowerGraph.ResetCounts();
  DrawPlayerWeapon(slot);
  EXPECT_EQ(Quads(), 0u);
}

// The held weapon picture is stored pointing right and is drawn at the aim's
// byte angle, 64 being level to the right: its muzzle lies along the aim.
TEST_F(PlayerDrawing, HeldWeaponPointsAlongTheAim) {
  StartGraph(VideoBackend::Soft, 160, 120);
  // 48 x 16 weapon pictures: white, with a red muzzle in the right 8 columns.
  MakeSlot(IMG_WEAPONS, 48, 16, 8, 4, [](int) { return 0xFFFFFFFFu; });
  auto& tex = Textures().Images[IMG_WEAPONS].Textures[0];
  // i % 48 is the column within one picture, so the right 8 columns turn red in every pattern held
  // by this texture. Their middle is column 44, 20 from the picture's centre at 24, which is where
  // the table's muzzle points come from.
  for (size_t i = 0; i < tex.size(); ++i)
    if (i % 48 >= 40) tex[i] = 0xFFFF0000u;
  // With no view offset the world coordinates in the table are also screen coordinates.
  Camera().ViewOffsetX = 0;
  Camera().ViewOffsetY = 0;
  const int slot = Add(80, 60);
  Tplayer& p = *Player(slot);
  p.weapon = 4;
  // The weapon is centred on (80, 55) when facing right, (80, 54) when
  // facing left; the muzzle centre lies 20 pixels from there along the aim.
  struct Case {
    const char* what;
    int dir;
    double aimx, aimy;
    int muzzle_x, muzzle_y, tail_x, tail_y;
  } cases[] = {
      {"level right", 3, 150, 52, 100, 55, 60, 55},
      {"level left", 0, 10, 52, 60, 54, 100, 54},
      {"straight up", 3, 80, 0, 80, 35, 80, 75},
      {"straight down", 3, 80, 200, 80, 75, 80, 35},
  };
  auto& g = Frame().PowerGraph;
  // The tail is checked at the point opposite the muzzle, so a weapon drawn back to front fails on
  // both pixels and one that is not drawn cannot pass.
  for (const Case& c : cases) {
    g.Clear(0xFF000000u);
    p.dir = static_cast<uint8_t>(c.dir);
    p.aimx = c.aimx;
    p.aimy = c.aimy;
    DrawPlayerWeapon(slot);
    EXPECT_EQ(Pixel(c.muzzle_x, c.muzzle_y), 0xFF0000u) << c.what;
    EXPECT_EQ(Pixel(c.tail_x, c.tail_y), 0xFFFFFFu) << c.what;
  }
}

TEST_F(PlayerDrawing, CarriedFlag) {
  StartGraph(VideoBackend::Null, 160, 120);
  MakeSlot(IMG_FLAG, 16, 16, 28, 14, [](int) { return 0xFFFFFFFFu; });
  const int slot = Add(50, 40);
  Tplayer& p = *Player(slot);
  // The player from Add carries nothing, so no quad may be drawn. With flagcarrier set and a
  // playing team the same call draws exactly one.
  DrawCarriedFlag(slot, 50, 40);
  EXPECT_EQ(Quads(), 0u);
  p.team = 0;
  p.flagcarrier = 1;
  DrawCarriedFlag(slot, 50, 40);
  EXPECT_EQ(Quads(), 1u);
}

}  // namespace
