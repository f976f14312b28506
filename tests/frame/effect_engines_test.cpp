// The sprite engine and the blood drip engine: spawners, ageing, fades,
// spin, removal, pool caps, and a pixel check on the soft back end.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "game/frame/hud.h"
#include "game/frame/world_draw.h"
#include "game/world/objects/effects.h"
#include "tests/common/allocation_counter.h"
#include "tests/frame/hud_fixture.h"
#include "tests/frame/world_to_frame.h"

namespace vrltest {
namespace {

using vrl::ElementEngine;
using vrl::PartEngine;
using vrl::TPartEngine;

class SpriteEngine : public HudTest {};

TEST_F(SpriteEngine, SpriteOfNoLifeIsNeverDrawnAndGoesAtTheNextUpdate) {
  PartEngine().AddSprite(vrl::IMG_BULLET_MRK, 0, 100, 100, 87, 0, 0);
  EXPECT_EQ(PartEngine().Count(), 1);
  PartEngine().Draw(0);
  EXPECT_EQ(Textured(), 0u);
  PartEngine().Update();
  EXPECT_EQ(PartEngine().Count(), 0);
}

TEST_F(SpriteEngine, PuffsSleepInTurnButCountAtOnce) {
  SetTime(5000);
  PartEngine().AddPuffs(100, 200);
  ASSERT_EQ(PartEngine().Count(), 4);
  for (int i = 0; i < 4; ++i) {
    const auto& s = PartEngine().At(i);
    EXPECT_EQ(s.delay, 5000u + 100u * static_cast<uint32_t>(i));
    EXPECT_EQ(s.ends, 300u - 30u * static_cast<uint32_t>(i)) << "lifetime held while asleep";
    EXPECT_EQ(s.image, vrl::kPuffSlot);
    EXPECT_EQ(s.flags, 0x3A);
    EXPECT_EQ(s.spin, 16);
    EXPECT_EQ(s.layer, 1);
    EXPECT_EQ(s.x, PartEngine().At(0).x) << "one random offset for all four";
    EXPECT_EQ(s.y, 216.f);
  }
  PartEngine().Update();  // the first wakes now
  EXPECT_EQ(PartEngine().At(0).delay, 0u);
  EXPECT_EQ(PartEngine().At(0).ends, 5300u);
  EXPECT_NE(PartEngine().At(1).delay, 0u);
  PartEngine().Draw(1);
  EXPECT_EQ(Textured(), 1u) << "sleeping puffs are not drawn";
  SetTime(5200);
  PartEngine().Update();
  EXPECT_EQ(PartEngine().At(2).delay, 0u);
  EXPECT_EQ(PartEngine().At(2).ends, 5200u + 240u);
  EXPECT_NE(PartEngine().At(3).delay, 0u);
  SetTime(5300);
  PartEngine().Update();  // the first has run out
  EXPECT_EQ(PartEngine().Count(), 3);
}

TEST_F(SpriteEngine, FadesByTheirFlags) {
  struct Case {
    uint16_t flags;
    uint8_t alpha;
    uint32_t elapsed;  // of a 1000 ms life
    int drawn;
  };
  const Case cases[] = {
      {0x00, 200, 500, 200}, {0x01, 200, 0, 200},   {0x01, 200, 500, 100}, {0x01, 200, 999, 0},   {0x10, 255, 0, 255},
      {0x10, 255, 400, 255}, {0x10, 255, 500, 255}, {0x10, 255, 750, 128}, {0x11, 100, 500, 100}, {0x10, 255, 999, 0},
  };
  for (const Case& c : cases) {
    vrl::TPartSprite s;
    s.flags = c.flags;
    s.alpha = c.alpha;
    s.start = 1000;
    s.ends = 2000;
    EXPECT_EQ(TPartEngine::DrawnAlpha(s, 1000 + c.elapsed), c.drawn) << c.flags << " at " << c.elapsed;
  }
}

TEST_F(SpriteEngine, SpinStepsThrough255AnglesAndBack) {
  const struct {
    uint16_t flags;
    uint32_t now;
    int angle;
  } cases[] = {
      {0x20, 254 * 8, 254}, {0x20, 255 * 8, 0},   {0x20, 256 * 8, 1},
      {0x40, 254 * 8, 1},   {0x40, 255 * 8, 255}, {0x60, 255 * 8, 0},
  };
  for (const auto& c : cases) {
    PartEngine().Clear();
    SetTime(1);
    PartEngine().Add(55, c.flags, 0, 0, 0, 0, 8, 32, 256, 1e6, 0, 255, 0, 0, 1, 0x103, 0);
    SetTime(c.now);
    PartEngine().Update();
    ASSERT_EQ(PartEngine().Count(), 1);
    EXPECT_EQ(PartEngine().At(0).angle, c.angle) << c.flags << " at " << c.now;
  }
  // A spin period of 0 is raised to 1.
  PartEngine().Clear();
  PartEngine().Add(55, 0x20, 0, 0, 0, 0, 0, 32, 256, 100, 0, 255, 0, 0, 1, 0x103, 0);
  EXPECT_EQ(PartEngine().At(0).spin, 1);
}

// Sprites of many step lengths and both ways, side by side and mixed with
// moving and still ones, each turn by their own step length at every
// update (an update works out a step count once per run of one length).
TEST_F(SpriteEngine, SpinningSpritesOfMixedStepLengthsEachTurnByTheirOwn) {
  struct Spinner {
    uint16_t flags;
    double angle;  // the step length in milliseconds (0 counts as 1)
  };
  const Spinner spinners[] = {{0x20, 8},  {0x40, 16},  {0x20, 16}, {0x40, 8},  {0x20, 3}, {0x60, 3},
                              {0x02, 5},  {0x20, 0},   {0x40, 1},  {0x20, 7},  {0x20, 7}, {0x40, 7},
                              {0x01, 40}, {0x20, 255}, {0x22, 16}, {0x40, 255}};
  PartEngine().Clear();
  SetTime(1);
  for (const Spinner& p : spinners)
    PartEngine().Add(55, p.flags, 10, 10, 0.5, 0, p.angle, 32, 256, 1e7, 0, 255, 0, 0, 1, 0x103, 0);
  ASSERT_EQ(PartEngine().Count(), static_cast<int>(std::size(spinners)));
  int checked = 0;
  for (const uint32_t now : {2u, 100u, 2039u, 2040u, 4079u, 65280u, 1000003u}) {
    SetTime(now);
    PartEngine().Update();
    for (int i = 0; i < PartEngine().Count(); ++i) {
      const vrl::TPartSprite s = PartEngine().At(i);
      const Spinner& p = spinners[i];
      const uint32_t step = now / std::max<uint32_t>(static_cast<uint32_t>(p.angle), 1u) % 255;
      int expected = static_cast<int>(p.angle);  // not spinning: as made
      if (p.flags & vrl::kSpriteSpin) expected = static_cast<int>(step);
      else if (p.flags & vrl::kSpriteSpinBack) expected = static_cast<int>(255 - step);
      EXPECT_EQ(s.angle, expected) << "sprite " << i << " at " << now;
      checked += (p.flags & (vrl::kSpriteSpin | vrl::kSpriteSpinBack)) != 0;
    }
  }
  EXPECT_EQ(checked, 7 * 14);
}

TEST_F(SpriteEngine, MoveAndGrowPerFrame) {
  PartEngine().AddRisingSmoke(50, 60);
  const auto before = PartEngine().At(0);
  EXPECT_EQ(before.alpha, 153);
  EXPECT_LT(before.vy, -25.f / 75.f + 1e-6f);
  EXPECT_GT(before.vy, -50.f / 75.f - 1e-6f);
  PartEngine().Update();
  PartEngine().Update();
  const auto& after = PartEngine().At(0);
  EXPECT_FLOAT_EQ(after.y, before.y + 2 * before.vy);
  EXPECT_FLOAT_EQ(after.scale, 64 - 2 * 0.33f);
  EXPECT_EQ(after.x, 50.f);
}

TEST_F(SpriteEngine, RingsNeedThePlasmaEffectAndAPointOtherThanTheOrigin) {
  PartEngine().AddRings(0, 0);
  EXPECT_EQ(PartEngine().Count(), 0);
  PartEngine().AddRings(0, 5);
  ASSERT_EQ(PartEngine().Count(), 2);
  EXPECT_EQ(PartEngine().At(0).flags, 0x29);
  EXPECT_EQ(PartEngine().At(0).ends, 10400u);
  EXPECT_EQ(PartEngine().At(1).flags, 0x49);
  EXPECT_EQ(PartEngine().At(1).delay, 10100u);
  EXPECT_EQ(PartEngine().At(1).colour, 0xFFFFFF00u);
  vrl::Vars().r_fx_plasma = 0;
  PartEngine().AddRings(3, 5);
  EXPECT_EQ(PartEngine().Count(), 2);
}

TEST_F(SpriteEngine, WallMarkAlphaWrapAndLifetime) {
  vrl::Vars().r_markstime = 30;
  vrl::Vars().r_railwidth = 7;
  PartEngine().AddWallMark(0x00FFFFFFu, 10, 20);
  const auto& s = PartEngine().At(0);
  EXPECT_EQ(s.ends - s.start, 30000u);
  EXPECT_EQ(s.scale, 48.f);  // (7 div 2) x 16
  EXPECT_EQ(s.layer, 0);
  EXPECT_EQ(s.colour, 0xFFFFFFFFu);
  // Computed alpha 221 on a tint whose alpha byte is 255 comes out at 220.
  EXPECT_EQ(TPartEngine::DrawnAlpha(s, s.start), 221);
  EXPECT_EQ(TPartEngine::TintWord(s.colour, 221) >> 24, 220u);
  EXPECT_EQ(TPartEngine::TintWord(0x00FFFFFFu, 221) >> 24, 221u);
  SetTime(s.start + 29999);
  PartEngine().Update();
  EXPECT_EQ(PartEngine().Count(), 1);
  SetTime(s.start + 30000);
  PartEngine().Update();
  EXPECT_EQ(PartEngine().Count(), 0);
}

TEST_F(SpriteEngine, RemovalKeepsTheOrderAndDrawingVisitsNewestFirst) {
  for (int i = 0; i < 6; ++i) PartEngine().AddSprite(79, (i % 2) ? 100 : 1000, i * 10, 0, 87, 0, 0);
  SetTime(10100);
  PartEngine().Update();
  ASSERT_EQ(PartEngine().Count(), 3);
  EXPECT_EQ(PartEngine().At(0).x, 0.f);
  EXPECT_EQ(PartEngine().At(1).x, 20.f);
  EXPECT_EQ(PartEngine().At(2).x, 40.f);
}

TEST_F(SpriteEngine, OnlySpritesOnScreenOrWithinTheirRadiusAreDrawn) {
  vrl::Camera().ViewOffsetX = -1000;
  PartEngine().AddSprite(79, 1000, 1000 - 128, 10, 87, 0, 0);  // radius 128: just in
  PartEngine().AddSprite(79, 1000, 1000 - 129, 10, 87, 0, 0);  // just out
  PartEngine().AddSprite(79, 1000, 1500, 10, 87, 1, 0);        // other layer
  PartEngine().Draw(0);
  EXPECT_EQ(Textured(), 1u);
  EXPECT_TRUE(vrl::IsOnScreen(1640, 480, 0));
  EXPECT_FALSE(vrl::IsOnScreen(1641, 480, 0));
}

// Marks and what moves each fill their own ceiling; past it the oldest of
// the same kind makes room (a flood of smoke never takes a mark's place),
// and nothing is allocated on the way.
TEST_F(SpriteEngine, EachKindAtItsCeilingDropsItsOwnOldestAndAllocatesNothing) {
  const auto* storage = PartEngine().Storage();
  const int capacity = PartEngine().Capacity();
  {
    // The counter sees an allocation when there is one.
    vrltest::AllocationCounter probe_count;
    int* volatile probe = new int(1);
    delete probe;
    ASSERT_EQ(probe_count.Count(), 1u);
  }
  constexpr int kMovers = vrl::kMovingSpriteCap, kMarks = vrl::kMarkCap;
  constexpr double kMoverX = 1e6;
  {
    vrltest::AllocationCounter allocations;
    for (int i = 0; i < kMarks + 10; ++i) PartEngine().AddSprite(79, 1000, i, 0, 87, 0, 0);
    for (int i = 0; i < kMovers + 10; ++i) PartEngine().AddSprite(79, 1000, kMoverX + i, 0, 87, 1, 0);
    // A mover of layer 0 is of the moving kind too.
    PartEngine().Add(79, vrl::kSpriteMove, kMoverX + kMovers + 10, 0, 0, 0, 0, 256, 16, 1000, 0, 87, 0, 0, 0, 0x102, 0);
    PartEngine().Update();
    PartEngine().Draw(0);
    PartEngine().Draw(1);
    EXPECT_EQ(allocations.Count(), 0u);
  }
  ASSERT_EQ(PartEngine().Count(), kMarks + kMovers);
  EXPECT_EQ(PartEngine().At(0).x, 10.f) << "the ten oldest marks made room";
  EXPECT_EQ(PartEngine().At(kMarks - 1).x, static_cast<float>(kMarks + 9));
  EXPECT_EQ(PartEngine().At(kMarks).x, static_cast<float>(kMoverX + 11)) << "the eleven oldest movers made room";
  EXPECT_EQ(PartEngine().At(kMarks + kMovers - 1).x, static_cast<float>(kMoverX + kMovers + 10));
  EXPECT_EQ(PartEngine().Storage(), storage);
  EXPECT_EQ(PartEngine().Capacity(), capacity);
}

// A busy match's marks: rail and bullet marks at the longest r_markstime,
// twenty a frame for 45 s (far more than the pool of what moves holds),
// smoke coming and going among them: each mark stays until its own end, in
// the order they came.
TEST_F(SpriteEngine, MarksBeyondTheMovingCeilingEachStayTheirWholeLifeInOrder) {
  vrl::Vars().r_markstime = 45;
  constexpr uint32_t kStart = 1000, kFrame = 20, kLife = 45000;
  constexpr int kPerFrame = 20, kFrames = kLife / kFrame;
  constexpr int kMarks = kPerFrame * kFrames;
  static_assert(kMarks > 2 * vrl::kMovingSpriteCap);
  // Mark n comes in frame n / kPerFrame at x = n, and ends kLife later.
  auto ends = [&](int n) { return kStart + static_cast<uint32_t>(n / kPerFrame) * kFrame + kLife; };
  // Every 97th running mark and the newest, in their places of the list.
  auto check = [&](uint32_t now) {
    int first = 0;
    while (first < kMarks && ends(first) <= now) ++first;
    ASSERT_EQ(PartEngine().Count(), kMarks - first) << "at " << now;
    for (int i = 0; i < kMarks - first; i += 97)
      ASSERT_EQ(PartEngine().At(i).x, static_cast<float>(first + i)) << "at " << now;
    if (first < kMarks) {
      EXPECT_EQ(PartEngine().At(kMarks - first - 1).x, static_cast<float>(kMarks - 1));
    }
  };
  int added = 0;
  uint32_t now = kStart;
  for (int f = 0; f < kFrames; ++f, now += kFrame) {
    SetTime(now);
    PartEngine().Update();
    for (int k = 0; k < kPerFrame; ++k, ++added) {
      if (added % 2 == 0) PartEngine().AddWallMark(0x0000FFu, added, 100 + k);
      else PartEngine().AddSprite(vrl::IMG_BULLET_MRK, kLife, added, 100 + k, 87, 0, 0);
    }
    PartEngine().AddSmokePuff(300, 200);
    ASSERT_EQ(PartEngine().Count(), added + std::min(f + 1, 30)) << "every mark, and 600 ms of smoke";
  }
  // Through the marks' ends, past the last smoke.
  for (; now <= ends(kMarks - 1) + kFrame; now += kFrame) {
    SetTime(now);
    PartEngine().Update();
    if (now >= kStart + kLife && now % 10000 == 0) check(now);
  }
  check(now);
  EXPECT_EQ(PartEngine().Count(), 0);
}

// Marks that come while the older ones leave take their positions round
// and round; when more come than ever ran, the marks' room grows while they
// wrap round it, and every mark keeps its place in the order.
TEST_F(SpriteEngine, MarksKeepTheirOrderAsTheirRoomGrowsWhileTheyWrapRound) {
  // A first wave that ends while a few later marks run, so the marks after
  // them wrap round the start of their room, which then fills up twice.
  constexpr int kFirst = 15000, kEarly = 5000, kMarks = 3 * vrl::kMovingSpriteCap;
  SetTime(1000);
  for (int i = 0; i < kFirst; ++i) PartEngine().AddSprite(vrl::IMG_BULLET_MRK, 1000, -1 - i, 0, 87, 0, 0);
  SetTime(1500);
  for (int i = 0; i < kEarly; ++i) PartEngine().AddSprite(vrl::IMG_BULLET_MRK, 9000, i, 0, 87, 0, 0);
  SetTime(2000);
  PartEngine().Update();
  ASSERT_EQ(PartEngine().Count(), kEarly);
  for (int i = kEarly; i < kMarks; ++i) PartEngine().AddSprite(vrl::IMG_BULLET_MRK, 9000, i, 0, 87, 0, 0);
  ASSERT_EQ(PartEngine().Count(), kMarks);
  for (int i = 0; i < kMarks; i += 89) ASSERT_EQ(PartEngine().At(i).x, static_cast<float>(i));
  EXPECT_EQ(PartEngine().At(kMarks - 1).x, static_cast<float>(kMarks - 1));
  // Each is drawn where it is, and each ends at its time.
  vrl::Camera().ViewOffsetX = 0;
  PartEngine().Draw(0);
  EXPECT_EQ(Textured(), 640u + 128u + 1u) << "x 0 to 768: on screen or within the radius";
  SetTime(10499);
  PartEngine().Update();
  EXPECT_EQ(PartEngine().Count(), kMarks);
  SetTime(10500);
  PartEngine().Update();
  EXPECT_EQ(PartEngine().Count(), kMarks - kEarly);
  EXPECT_EQ(PartEngine().At(0).x, static_cast<float>(kEarly));
  SetTime(11000);
  PartEngine().Update();
  EXPECT_EQ(PartEngine().Count(), 0);
}

// A few sprites finishing amid a full list of what moves (the sprites of
// layer 1): the others keep their order and list positions, the rest are
// drawn as before, and new sprites take the places of the finished ones
// before the oldest is dropped.
TEST_F(SpriteEngine, SpritesFinishingAmidAFullListMakeRoomBeforeTheOldestGoes) {
  SetTime(1000);
  constexpr int kCap = vrl::kMovingSpriteCap;
  for (int i = 0; i < kCap; ++i) PartEngine().AddSprite(79, i % 1000 == 500 ? 100 : 5000, i, 0, 87, 1, 0);
  SetTime(1200);
  PartEngine().Update();
  const int finished = (kCap + 499) / 1000;
  ASSERT_EQ(PartEngine().Count(), kCap - finished);
  EXPECT_EQ(PartEngine().At(499).x, 499.f);
  EXPECT_EQ(PartEngine().At(500).x, 501.f) << "the finished sprite's place is skipped";
  EXPECT_EQ(PartEngine().At(kCap - finished - 1).x, static_cast<float>(kCap - 1));
  vrl::Camera().ViewOffsetX = -400;
  PartEngine().Draw(1);
  EXPECT_EQ(Textured(), 640u + 2 * 128u) << "every running sprite within the surface and its radius, once";
  for (int i = 0; i < finished; ++i) PartEngine().AddSprite(79, 5000, 100000 + i, 0, 87, 1, 0);
  ASSERT_EQ(PartEngine().Count(), kCap);
  EXPECT_EQ(PartEngine().At(0).x, 0.f) << "the finished places made the room";
  EXPECT_EQ(PartEngine().At(kCap - 1).x, static_cast<float>(100000 + finished - 1));
  PartEngine().AddSprite(79, 5000, 200000, 0, 87, 1, 0);
  EXPECT_EQ(PartEngine().Count(), kCap);
  EXPECT_EQ(PartEngine().At(0).x, 1.f) << "now the oldest made room";
  EXPECT_EQ(PartEngine().At(kCap - 1).x, 200000.f);
}

// Each layer's pass draws exactly that layer's running sprites on screen,
// once each, while sprites finish at either end or amid the list, places
// at the back are taken again, gaps are closed and a full pool drops its
// oldest sprites.
TEST_F(SpriteEngine, EachPassDrawsItsLayersRunningSpritesOnceAsTheListChanges) {
  auto drawn = [](int layer) {
    const uint64_t before = Textured();
    PartEngine().Draw(layer);
    return static_cast<int>(Textured() - before);
  };
  // The sprites added below to fill the pool of what moves (layer 1) past
  // its ceiling, half of them marks (layer 0).
  constexpr int kAdded = 2 * vrl::kMovingSpriteCap + 100;
  auto layer_of = [](int i) { return (i / 7) % 2; };
  int movers = 0;
  for (int i = 0; i < kAdded; ++i) movers += layer_of(i);
  const int dropped = movers - vrl::kMovingSpriteCap;
  ASSERT_GT(dropped, 0);
  // Those that run at the time, by layer: the oldest movers were dropped,
  // no mark, and at the second time every third has finished.
  auto running = [&](int layer, bool third_finished) {
    int n = 0, mover = 0;
    for (int i = 0; i < kAdded; ++i) {
      if (layer_of(i) != layer) continue;
      if (layer == 1 && mover++ < dropped) continue;
      n += !(third_finished && i % 3 == 0);
    }
    return n;
  };
  SetTime(1000);
  // Sprites finishing at the back leave their places to new ones of either
  // layer.
  PartEngine().AddSprite(79, 5000, 10, 10, 87, 0, 0);
  PartEngine().AddSprite(79, 5000, 20, 10, 87, 1, 0);
  PartEngine().AddSprite(79, 100, 30, 10, 87, 0, 0);
  PartEngine().AddSprite(79, 100, 40, 10, 87, 1, 0);
  SetTime(1200);
  PartEngine().Update();
  ASSERT_EQ(PartEngine().Count(), 2);
  PartEngine().AddSprite(79, 5000, 50, 10, 87, 0, 0);
  PartEngine().AddSprite(79, 5000, 60, 10, 87, 0, 0);
  PartEngine().AddSprite(79, 5000, 70, 10, 87, 2, 0);  // a layer no pass of the frame draws
  EXPECT_EQ(drawn(0), 3);
  EXPECT_EQ(drawn(1), 1);
  EXPECT_EQ(drawn(2), 1);
  // Mixed layers past the movers' ceiling, the oldest movers dropped for
  // room, then many finishing amid the list so the gaps are closed.
  PartEngine().Clear();
  SetTime(2000);
  for (int i = 0; i < kAdded; ++i)
    PartEngine().AddSprite(79, i % 3 == 0 ? 100 : 5000, i % 600, 10, 87, static_cast<uint8_t>(layer_of(i)), 0);
  const int full = running(0, false) + running(1, false);
  ASSERT_EQ(PartEngine().Count(), full);
  ASSERT_EQ(running(1, false), vrl::kMovingSpriteCap);
  EXPECT_EQ(PartEngine().At(0).x, 0.f) << "no mark made room";
  for (int layer = 0; layer < 2; ++layer) EXPECT_EQ(drawn(layer), running(layer, false)) << "full, layer " << layer;
  SetTime(2150);
  PartEngine().Update();
  ASSERT_LT(PartEngine().Count(), full * 3 / 4);
  for (int i = 0; i < 100; ++i) PartEngine().AddSprite(79, 5000, i, 20, 87, static_cast<uint8_t>(i % 2), 0);
  for (int layer = 0; layer < 2; ++layer)
    EXPECT_EQ(drawn(layer), running(layer, true) + 50) << "after the gaps closed, layer " << layer;
  EXPECT_EQ(PartEngine().Count(), running(0, true) + running(1, true) + 100);
}

TEST_F(SpriteEngine, ServicesFeedTheEngines) {
  vrltest::InstallWorldToFrame();
  vrl::WorldToFrame().FxSprite(79, 500, 1, 2, 87, 0, 0);
  vrl::WorldToFrame().FxSmokePuff(3, 4);
  vrl::WorldToFrame().FxRings(5, 6);
  vrl::WorldToFrame().FxWallMark(0xFF0000FFu, 7, 8);
  vrl::WorldToFrame().SpawnPuffs(9, 10);
  EXPECT_EQ(PartEngine().Count(), 1 + 1 + 2 + 1 + 4);
  vrl::WorldToFrame().FxParticle(1, 5, 5, 0, 0);
  EXPECT_EQ(vrl::ParticleEngine().Count(), 1);
  vrl::WorldToFrame().ClearEffects();
  EXPECT_EQ(PartEngine().Count(), 0);
  vrl::Hud().ShowStats = 1;
  vrl::WorldToFrame().HideStatsPage();
  EXPECT_EQ(vrl::Hud().ShowStats, 0);
}

TEST_F(SpriteEngine, SparkTakesTheLowestFreeObjectSlot) {
  vrl::SpawnSpark(100, 200);
  const vrl::TMonoSprite* o = vrl::GameObject(0);
  EXPECT_EQ(o->dead, vrl::kObjLive);
  EXPECT_EQ(o->objname, "spark");
  EXPECT_EQ(o->layer, 2);
  EXPECT_EQ(o->remotecopy, 1);
  EXPECT_GE(o->counter, 256);
  EXPECT_LT(o->counter, 768);
  EXPECT_EQ(o->x, 100);
  for (int i = 0; i < vrl::kMaxObjects; ++i) vrl::GameObject(i)->dead = vrl::kObjLive;
  vrl::GameObject(0)->objname = "rocket";
  vrl::SpawnSpark(1, 1);
  EXPECT_EQ(vrl::GameObject(0)->objname, "rocket") << "a full pool makes nothing";
}

TEST_F(SpriteEngine, RailMarkIsDrawnThenGoneAfterItsLifetime) {
  StartGraph(vrl::VideoBackend::Soft, 64, 48);
  MakeImage(vrl::IMG_RAILHIT, 16, 16, 1, {0xFFFFFFFFu});
  vrl::Vars().r_markstime = 2;
  vrl::Vars().r_railwidth = 8;                  // scale 64: a 4 x 4 mark
  PartEngine().AddWallMark(0x0000FFu, 30, 20);  // red
  auto& g = vrl::Frame().PowerGraph;
  g.Clear(0xFF000000u);
  PartEngine().Update();
  PartEngine().Draw(0);
  const uint32_t p = Pixel(30, 20);
  EXPECT_GT(p >> 16, 150u) << std::hex << p;
  EXPECT_EQ(p & 0xFFFF, 0u) << std::hex << p;
  EXPECT_EQ(Pixel(40, 20), 0u);
  SetTime(10000 + 2000);
  PartEngine().Update();
  g.Clear(0xFF000000u);
  PartEngine().Draw(0);
  EXPECT_EQ(Pixel(30, 20), 0u);
  EXPECT_EQ(PartEngine().Count(), 0);
}

TEST_F(SpriteEngine, ExplosionBurnMarkFromTheWorldDarkensTheWallUntilItsTimeIsUp) {
  StartGraph(vrl::VideoBackend::Soft, 64, 48);
  MakeImage(vrl::IMG_BURN_MED_MRK, 16, 16, 1, {0xFFFFFFFFu});
  vrltest::InstallWorldToFrame();
  vrl::Vars().r_markstime = 1;
  vrl::AddExplosionMark(30, 20);  // a rocket's burn mark: black at alpha 87
  ASSERT_EQ(PartEngine().Count(), 1);
  auto& g = vrl::Frame().PowerGraph;
  g.Clear(0xFF808080u);
  PartEngine().Update();
  PartEngine().Draw(0);
  const uint32_t p = Pixel(30, 20);
  EXPECT_LT(p & 0xFF, 0x70u) << std::hex << p;
  EXPECT_GT(p & 0xFF, 0x30u) << std::hex << p;
  EXPECT_EQ(Pixel(2, 2), 0x808080u);
  SetTime(10000 + 1000);
  PartEngine().Update();
  g.Clear(0xFF808080u);
  PartEngine().Draw(0);
  EXPECT_EQ(Pixel(30, 20), 0x808080u);
}

// Sleeping puffs are not drawn, though early in the clock their fade does
// not yet hide them, on a back end that draws and on one that only counts.
TEST_F(SpriteEngine, SleepingPuffsAreHiddenFromTheFirstMillisecond) {
  for (const auto backend : {vrl::VideoBackend::Null, vrl::VideoBackend::Soft}) {
    StartGraph(backend, 640, 480);
    MakeImage(vrl::kPuffSlot, 16, 16, 1, {0xFFFFFFFFu});
    PartEngine().Clear();
    SetTime(10);
    // Waking at 10, 110, 210 and 310; the first, living 300 ms, has gone
    // when the last wakes.
    PartEngine().AddPuffs(100, 200);
    const int expected[] = {1, 2, 3, 3};
    for (int i = 0; i < 4; ++i) {
      SetTime(10 + 100u * static_cast<uint32_t>(i));
      PartEngine().Update();
      const uint64_t before = Textured();
      PartEngine().Draw(1);
      EXPECT_EQ(Textured() - before, static_cast<uint64_t>(expected[i]))
          << "at " << 10 + 100 * i << (backend == vrl::VideoBackend::Soft ? " on soft" : " on null");
    }
  }
}

// A pass hands over a sprite exactly while its faded alpha is above 0, on
// a back end that draws and on one that only counts, to the millisecond.
TEST_F(SpriteEngine, ASpriteIsDrawnExactlyWhileItsFadedAlphaIsAboveZero) {
  struct Case {
    uint16_t flags;
    uint8_t alpha;
    uint32_t life;
  };
  const Case cases[] = {
      {0x01, 221, 3000}, {0x01, 1, 1000}, {0x01, 255, 1}, {0x01, 3, 7},  {0x10, 255, 600},
      {0x11, 100, 999},  {0x10, 1, 500},  {0x00, 87, 50}, {0x01, 0, 50}, {0x00, 0, 50},
  };
  for (const auto backend : {vrl::VideoBackend::Null, vrl::VideoBackend::Soft}) {
    StartGraph(backend, 64, 48);
    MakeImage(vrl::IMG_RAILHIT, 16, 16, 1, {0xFFFFFFFFu});
    for (const Case& c : cases) {
      PartEngine().Clear();
      SetTime(20000);
      PartEngine().Add(vrl::IMG_RAILHIT, c.flags, 30, 20, 0, 0, 0, 64, 16, c.life, 0, c.alpha, 0, 0xFFFFFFu, 0, 0x102,
                       0);
      const vrl::TPartSprite s = PartEngine().At(0);
      int mismatches = 0;
      for (uint32_t now = 20000; now <= 20000 + c.life + 1; ++now) {
        SetTime(now);
        const uint64_t before = Textured();
        PartEngine().Draw(0);
        const bool expected = now < s.ends && TPartEngine::DrawnAlpha(s, now) != 0;
        mismatches += (Textured() - before == 1) != expected;
      }
      EXPECT_EQ(mismatches, 0) << "flags " << c.flags << ", alpha " << int{c.alpha} << ", life " << c.life
                               << (backend == vrl::VideoBackend::Soft ? " on soft" : " on null");
    }
  }
}

// A pass counts the sprites of a steady ring that are still shown by
// their fades, whether the ticks at which they fade out come in order
// (then the pass reads only the front's) or not, with gaps amid the ring
// and with sprites off the screen.
TEST_F(SpriteEngine, APassCountsTheSpritesStillShownWhateverOrderTheirFadesEndIn) {
  StartGraph(vrl::VideoBackend::Null, 64, 48);
  vrl::Camera().ViewOffsetX = vrl::Camera().ViewOffsetY = 0;
  struct Mark {
    uint16_t flags;
    uint8_t alpha;
    uint32_t life;
    double x;
  };
  // In order: steady lifetimes and fades, one off the screen.
  const std::vector<Mark> in_order = {{0x01, 221, 300, 10},  {0x01, 221, 300, 20}, {0x00, 87, 310, 30},
                                      {0x01, 221, 320, 500}, {0x10, 255, 330, 40}, {0x01, 221, 340, 50}};
  // Out of order: a short one between longer ones (later than the first
  // to fade out, earlier than the one before it).
  const std::vector<Mark> between = {{0x01, 221, 100, 10}, {0x01, 221, 500, 15}, {0x01, 221, 200, 20}};
  // Out of order: a short one after long ones, and a sprite that is never
  // shown.
  const std::vector<Mark> mixed = {{0x01, 221, 400, 10}, {0x01, 221, 50, 20},  {0x01, 0, 200, 30},  {0x00, 87, 250, 40},
                                   {0x01, 3, 1000, 50},  {0x01, 221, 120, 60}, {0x01, 221, 330, 45}};
  // In order, but one stays shown for longer than the ticks' span.
  const std::vector<Mark> long_lived = {
      {0x01, 221, 300, 10}, {0x01, 255, (1u << 30) + 5, 35}, {0x01, 221, 1u << 31, 45}};
  const struct {
    const char* name;
    const std::vector<Mark>* marks;
  } sets[] = {{"in order", &in_order}, {"between", &between}, {"mixed", &mixed}, {"long lived", &long_lived}};
  for (const auto& [name, marks] : sets) {
    for (const bool with_gaps : {false, true}) {
      PartEngine().Clear();
      uint32_t now = 50000;
      SetTime(now);
      for (const Mark& m : *marks) {
        PartEngine().Add(vrl::IMG_RAILHIT, m.flags, m.x, 20, 0, 0, 0, 64, 16, m.life, 0, m.alpha, 0, 0xFFFFFFu, 0,
                         0x102, 0);
        SetTime(now += 7);
      }
      int mismatches = 0, shown = 0;
      for (uint32_t t = 0; t <= 1100; t += 3) {
        SetTime(now + t);
        // Updates let ended sprites go, leaving gaps amid an unordered ring.
        if (with_gaps) PartEngine().Update();
        int expected = 0;
        for (int i = 0; i < PartEngine().Count(); ++i) {
          const vrl::TPartSprite s = PartEngine().At(i);
          expected += vrl::TickAfter(s.ends, now + t) && TPartEngine::DrawnAlpha(s, now + t) != 0 &&
                      vrl::IsOnScreen(s.x, s.y, 16);
        }
        const uint64_t before = Textured();
        PartEngine().Draw(0);
        shown += expected;
        mismatches += static_cast<int>(Textured() - before) != expected;
      }
      EXPECT_EQ(mismatches, 0) << name << (with_gaps ? ", with gaps" : "");
      EXPECT_GT(shown, 50);
    }
  }
}

// Sprites whose ticks lie far apart are counted by their own ticks, as
// the ticks compare (each against now, a half turn of the clock either
// way), even where those comparisons do not keep the sprites' order.
TEST_F(SpriteEngine, APassCountsSpritesWithTicksFarApartEachByItsOwnTick) {
  StartGraph(vrl::VideoBackend::Null, 64, 48);
  vrl::Camera().ViewOffsetX = vrl::Camera().ViewOffsetY = 0;
  constexpr uint32_t kStart = 50000, kQuarter = 1u << 30, kHalf = 1u << 31;
  const struct {
    uint32_t lives[2];  // added 7 ms apart, never fading
    uint32_t nows[4];
  } cases[] = {
      // The second ends less than a half turn after the first, but more
      // than a half turn after now while the first does not.
      {{kQuarter, kHalf + kQuarter - 100}, {kStart + 14, kStart + 1000, kStart + kQuarter - 1, kStart + kQuarter + 9}},
      // Both end a quarter turn on, 5 ms apart: now a half turn before
      // the first, or 1 to 4 ms less.
      {{kQuarter - 10, kQuarter - 12},
       {kStart + kQuarter - 10 - kHalf + 3, kStart + kQuarter - 10 - kHalf + 1, kStart + kQuarter - 10 - kHalf,
        kStart + kQuarter - 8}},
  };
  int counted = 0;
  for (const auto& c : cases) {
    PartEngine().Clear();
    SetTime(kStart);
    PartEngine().Add(vrl::IMG_RAILHIT, 0, 10, 20, 0, 0, 0, 64, 16, c.lives[0], 0, 87, 0, 0xFFFFFFu, 0, 0x102, 0);
    SetTime(kStart + 7);
    PartEngine().Add(vrl::IMG_RAILHIT, 0, 20, 20, 0, 0, 0, 64, 16, c.lives[1], 0, 87, 0, 0xFFFFFFu, 0, 0x102, 0);
    for (const uint32_t now : c.nows) {
      SetTime(now);
      int expected = 0;
      for (int i = 0; i < PartEngine().Count(); ++i) expected += vrl::TickAfter(PartEngine().At(i).ends, now);
      const uint64_t before = Textured();
      PartEngine().Draw(0);
      EXPECT_EQ(static_cast<int>(Textured() - before), expected)
          << "lives " << c.lives[0] << ", " << c.lives[1] << " at " << now;
      counted += expected;
    }
  }
  EXPECT_GT(counted, 6);
}

// The on-screen test of a pass agrees with IsOnScreen for places on and
// just beyond the edges (whole and fractional), for view offsets near and
// far beyond any map, and after the surface changes its size.
TEST_F(SpriteEngine, APassDrawsASpriteExactlyWhenItsPlaceIsOnScreen) {
  struct View {
    int32_t ox, oy, w, h;
  };
  const View views[] = {{0, 0, 64, 48},          {-1000, 37, 64, 48},     {-1000, 37, 100, 30},
                        {40000, -50000, 64, 48}, {-32767, 32766, 64, 48}, {-32768, 32767, 64, 48}};
  const double offsets[] = {-16.5,  -16,  -15.75, -3.9e-6, -0.25, 0,  1e-7,    0.1, 0.5,
                            31.999, 47.5, 48,     48.25,   63.75, 64, 80.0001, 80,  81};
  for (const auto backend : {vrl::VideoBackend::Null, vrl::VideoBackend::Soft}) {
    for (const View& v : views) {
      StartGraph(backend, v.w, v.h);
      MakeImage(vrl::IMG_RAILHIT, 16, 16, 1, {0xFFFFFFFFu});
      PartEngine().Clear();
      vrl::Camera().ViewOffsetX = v.ox;
      vrl::Camera().ViewOffsetY = v.oy;
      // Radius 16; one sprite at a time, each on both axes.
      int mismatches = 0;
      for (const double dx : offsets)
        for (const double dy : offsets) {
          PartEngine().Clear();
          const double x = dx - v.ox, y = dy - v.oy;
          PartEngine().Add(vrl::IMG_RAILHIT, 0, x, y, 0, 0, 0, 64, 16, 1000, 0, 200, 0, 0xFFFFFFu, 0, 0x102, 0);
          const uint64_t before = Textured();
          PartEngine().Draw(0);
          const vrl::TPartSprite s = PartEngine().At(0);
          mismatches += (Textured() - before == 1) != vrl::IsOnScreen(s.x, s.y, 16);
        }
      EXPECT_EQ(mismatches, 0) << "view " << v.ox << ", " << v.oy << " on " << v.w << " x " << v.h
                               << (backend == vrl::VideoBackend::Soft ? " (soft)" : " (null)");
    }
  }
  // A sprite stays put while the view moves across both edges, a step at
  // a time: the pass agrees with IsOnScreen at every step.
  StartGraph(vrl::VideoBackend::Null, 64, 48);
  // Places a 2^-20 step off a whole pixel, either way, meet the edges
  // one step apart.
  constexpr double kStep = 1.0 / (1 << 20);
  for (const double x :
       {0.1, 1e-7, -7.3, 100.25, 33.5, 250000.75, -3.0e-5, 3 + kStep, 7 - kStep, -3 - kStep, -7 + kStep}) {
    PartEngine().Clear();
    vrl::Camera().ViewOffsetX = vrl::Camera().ViewOffsetY = 0;
    PartEngine().Add(vrl::IMG_RAILHIT, 0, x, 20, 0, 0, 0, 64, 16, 1000, 0, 200, 0, 0xFFFFFFu, 0, 0x102, 0);
    const vrl::TPartSprite s = PartEngine().At(0);
    int mismatches = 0, shown = 0;
    const int32_t from = -static_cast<int32_t>(x) - 20;
    for (int32_t ox = from; ox <= from + 64 + 40; ++ox) {
      vrl::Camera().ViewOffsetX = ox;
      const uint64_t before = Textured();
      PartEngine().Draw(0);
      const bool on = vrl::IsOnScreen(s.x, s.y, 16);
      shown += on;
      mismatches += (Textured() - before == 1) != on;
    }
    EXPECT_EQ(mismatches, 0) << "sprite at " << x;
    EXPECT_GT(shown, 64) << "the sweep crosses both edges";
  }
  // Sprites added for one surface size are tested for the next.
  StartGraph(vrl::VideoBackend::Null, 64, 48);
  vrl::Camera().ViewOffsetX = vrl::Camera().ViewOffsetY = 0;
  PartEngine().Clear();
  PartEngine().Add(vrl::IMG_RAILHIT, 0, 100, 10, 0, 0, 0, 64, 16, 1000, 0, 200, 0, 0xFFFFFFu, 0, 0x102, 0);
  uint64_t before = Textured();
  PartEngine().Draw(0);
  EXPECT_EQ(Textured() - before, 0u);
  StartGraph(vrl::VideoBackend::Null, 90, 48);
  before = Textured();
  PartEngine().Draw(0);
  EXPECT_EQ(Textured() - before, 1u) << "100 is within 16 of a surface 90 wide";
}

// The smoke puff is the general spawner with the puff's values, its own
// code folded for them: every field of the sprite, the random draws and
// the passes that show it are those of the general spawner, for whole and
// fractional places, and places far off the map or not finite.
TEST_F(SpriteEngine, SmokePuffIsTheGeneralSpawnerWithThePuffsValues) {
  StartGraph(vrl::VideoBackend::Null, 64, 48);
  const double places[][2] = {{100, 200},     {0, 0},        {-300, 17},        {0.5, -0.25},    {1e-7, 33.3},
                              {250000.75, 5}, {-7, 3.0e9},   {3e9, -4e9},       {1e20, 1},       {NAN, 40},
                              {5, INFINITY},  {-16385, 700}, {33000.5, -33000}, {8388609, 12.5}, {-1e-30, 2}};
  struct Drawn {
    vrl::TPartSprite s;
    uint32_t seed;
    std::vector<int> shown;
  };
  // 0: the general spawner, 1: the engine's puff, 2: the world's way in.
  auto run = [&](int way, double x, double y, uint32_t seed, uint32_t now) {
    PartEngine().Clear();
    SetTime(now);
    vrl::SetRandomSeed(seed);
    if (way == 2) vrl::AddSmokePuffToPartEngine(x, y);
    else if (way == 1) PartEngine().AddSmokePuff(x, y);
    else
      PartEngine().Add(vrl::IMG_SMOKE32B, 0x09, x, y, 0, 0, vrl::Random(255), 48, 256, 600, -0.33, 255, 0, 0x00FFFFFFu,
                       1, 0x103, 0);
    Drawn d{PartEngine().At(0), vrl::GetRandomSeed(), {}};
    // The view swept across both edges of both axes, and times within
    // and after the fade.
    for (const uint32_t t : {now, now + 300, now + 598, now + 599, now + 600})
      for (const int32_t o : {-400, -320, -300, -290, -257, -256, -255, -200, -100, -50, -1, 0, 1, 60, 256, 257}) {
        SetTime(t);
        const int32_t ox = std::isfinite(x) && std::fabs(x) < 1e6 ? static_cast<int32_t>(-x) + o : o;
        const int32_t oy = std::isfinite(y) && std::fabs(y) < 1e6 ? static_cast<int32_t>(-y) - o / 2 : o;
        vrl::Camera().ViewOffsetX = ox;
        vrl::Camera().ViewOffsetY = oy;
        const uint64_t before = Textured();
        PartEngine().Draw(1);
        d.shown.push_back(static_cast<int>(Textured() - before));
      }
    return d;
  };
  for (const auto& p : places)
    for (const uint32_t seed : {1u, 77u, 123456789u, 4000000000u})
      for (const uint32_t now : {0u, 5000u, 0xFFFFFF00u}) {
        const Drawn b = run(0, p[0], p[1], seed, now);
        for (const int way : {1, 2}) {
          const Drawn a = run(way, p[0], p[1], seed, now);
          const vrl::TPartSprite &s = a.s, &t = b.s;
          const auto same_bits = [](float u, float v) { return std::memcmp(&u, &v, sizeof u) == 0; };
          const bool same = s.image == t.image && s.layer == t.layer && s.done == t.done && s.angle == t.angle &&
                            s.spin == t.spin && s.colour == t.colour && same_bits(s.scale, t.scale) &&
                            same_bits(s.x, t.x) && same_bits(s.y, t.y) && same_bits(s.vx, t.vx) &&
                            same_bits(s.vy, t.vy) && s.effect == t.effect && s.radius == t.radius &&
                            s.pattern == t.pattern && s.start == t.start && s.ends == t.ends && s.flags == t.flags &&
                            s.alpha == t.alpha && same_bits(s.growth, t.growth) && s.delay == t.delay;
          EXPECT_TRUE(same) << "at " << p[0] << ", " << p[1] << " seed " << seed << " time " << now;
          EXPECT_EQ(a.seed, b.seed);
          EXPECT_EQ(a.shown, b.shown) << "at " << p[0] << ", " << p[1] << " seed " << seed << " time " << now;
        }
      }
  // Some sweep shows the puff and some does not, so the comparison above
  // compares something.
  const Drawn d = run(2, 100, 200, 1, 5000);
  EXPECT_NE(std::count(d.shown.begin(), d.shown.end(), 1), 0);
  EXPECT_NE(std::count(d.shown.begin(), d.shown.end(), 0), 0);
}

// Sprites that move or spin are kept apart from those that do not, and
// growth is added late for the latter: a pass still draws newest first
// across both, so the oldest lies on top, and a grown sprite has grown by
// every update; a full pool drops the oldest of either kind.
TEST_F(SpriteEngine, TheOldestSpriteLiesOnTopWhateverItDoesAndGrowthIsNeverLost) {
  StartGraph(vrl::VideoBackend::Soft, 64, 48);
  MakeImage(vrl::IMG_RAILHIT, 16, 16, 1, {0xFFFFFFFFu});
  auto& g = vrl::Frame().PowerGraph;
  auto add = [](uint16_t flags, uint32_t life, uint32_t colour, double growth) {
    PartEngine().Add(vrl::IMG_RAILHIT, flags, 30, 20, 0, 0, 64, 256, 16, life, growth, 255, 0, colour, 1, 0x102, 0);
  };
  SetTime(1000);
  add(0, 2000, 0x0000FFu, 0);                    // red, still
  add(vrl::kSpriteSpin, 3000, 0x00FF00u, 0);     // green, spinning
  add(vrl::kSpriteGrow, 5000, 0xFF0000u, 0.33);  // blue, growing
  struct Step {
    uint32_t now;
    int top;  // 16: red, 8: green, 0: blue (shift of the pixel's byte)
  };
  const Step steps[] = {{1020, 16}, {2500, 16}, {3000, 8}, {4000, 0}};
  float expected = 256;
  int updates = 0;
  for (const Step& step : steps) {
    // One update per 20 ms, as the frame loop runs it.
    for (uint32_t t = 1000 + 20 * (updates + 1); t <= step.now; t += 20) {
      SetTime(t);
      PartEngine().Update();
      expected += 0.33f;
      ++updates;
    }
    g.Clear(0xFF000000u);
    PartEngine().Draw(1);
    EXPECT_GT((Pixel(30, 20) >> step.top) & 0xFF, 200u) << "at " << step.now << std::hex << " " << Pixel(30, 20);
    EXPECT_EQ(PartEngine().At(PartEngine().Count() - 1).scale, expected) << "at " << step.now;
  }
  // A full pool of what moves, still and spinning sprites in both layers
  // (all but the still ones of layer 0, the marks), drops the oldest.
  PartEngine().Clear();
  for (int i = 0; i < vrl::kMovingSpriteCap + 3; ++i) {
    const bool spins = (i / 3) % 2 != 0;
    PartEngine().Add(vrl::IMG_RAILHIT, spins ? vrl::kSpriteSpin : 0, i, 0, 0, 0, 64, 256, 16, 5000, 0, 255, 0, 0,
                     static_cast<uint8_t>(spins ? (i / 5) % 2 : 1), 0x102, 0);
  }
  ASSERT_EQ(PartEngine().Count(), vrl::kMovingSpriteCap);
  EXPECT_EQ(PartEngine().At(0).x, 3.f);
  EXPECT_EQ(PartEngine().At(vrl::kMovingSpriteCap - 1).x, static_cast<float>(vrl::kMovingSpriteCap + 2));
}

// Once the oldest sprites of a ring have gone, the new ones take the
// positions round the end of its room and on from its start: a pass on a
// surface draws every shown sprite of both stretches once, newest first
// across the wrap and within each stretch, so the oldest lies on top.
TEST_F(SpriteEngine, SpritesWrappingRoundTheirRoomAreDrawnOnceNewestFirst) {
  StartGraph(vrl::VideoBackend::Soft, 64, 48);
  MakeImage(vrl::IMG_RAILHIT, 16, 16, 1, {0xFFFFFFFFu});
  auto& g = vrl::Frame().PowerGraph;
  auto add = [](double x, double y, uint32_t life, uint32_t colour) {
    PartEngine().Add(vrl::IMG_RAILHIT, 0, x, y, 0, 0, 64, 256, 16, life, 0, 255, 0, colour, 1, 0x102, 0);
  };
  // Sprites that end first take most of the room (of what moves, a quarter
  // more than its ceiling): those after them wrap round its end.
  constexpr int kEnding = vrl::kMovingSpriteCap - 1000, kLater = 6000;
  SetTime(1000);
  for (int i = 0; i < kEnding; ++i) add(8 + i % 48, 40, 100, 0);
  // At (30, 20), red the oldest, blue after it, green far on, past the wrap.
  add(30, 20, 5000, 0x0000FFu);
  add(30, 20, 5000, 0xFF0000u);
  int shown = 2;
  for (int i = 0; i < kLater; ++i) {
    // Every 97th on screen, off its top row band, the others off screen.
    const bool on = i % 97 == 0;
    add(on ? 8 + i % 48 : -1000, 40, 5000, 0x808080u);
    shown += on;
    if (i == kLater - 10) add(30, 20, 5000, 0x00FF00u);
  }
  ++shown;
  SetTime(1200);
  PartEngine().Update();
  ASSERT_EQ(PartEngine().Count(), kLater + 3);
  g.Clear(0xFF000000u);
  g.ResetCounts();
  PartEngine().Draw(1);
  EXPECT_EQ(Textured(), static_cast<uint64_t>(shown));
  EXPECT_GT((Pixel(30, 20) >> 16) & 0xFF, 200u) << std::hex << Pixel(30, 20);
  EXPECT_LT(Pixel(30, 20) & 0xFFFFu, 0x1010u) << std::hex << Pixel(30, 20);
  EXPECT_EQ(PartEngine().At(0).colour, 0x0000FFu);
}

// Marks whose lifetime changes while others run (r_markstime set anew in
// a match), and marks among moving sprites of their own layer: each ends
// at its own time, and the others stay in their order.
TEST_F(SpriteEngine, MarksOfChangedLifetimesEachEndOnTime) {
  SetTime(1000);
  PartEngine().AddSprite(79, 5000, 1, 0, 87, 0, 0);  // ends 6000
  PartEngine().AddSprite(79, 5000, 2, 0, 87, 0, 0);  // ends 6000
  PartEngine().AddSprite(79, 1000, 3, 0, 87, 0, 0);  // ends 2000, amid the list
  SetTime(1500);
  PartEngine().AddSprite(79, 200, 4, 0, 87, 0, 0);  // ends 1700
  PartEngine().Add(79, static_cast<uint16_t>(vrl::kSpriteMove | vrl::kSpriteFade), 5, 0, 1, 0, 0, 64, 16, 2000, 0, 87,
                   0, 0, 0, 0x102, 0);
  PartEngine().AddSprite(79, 3000, 6, 0, 87, 0, 0);  // ends 4500
  struct Step {
    uint32_t now;
    std::vector<float> running;  // x of each, oldest first
  };
  const Step steps[] = {
      {1699, {1, 2, 3, 4, 6, 6}},  // the mover has moved one pixel per update
      {1700, {1, 2, 3, 7, 6}},    {2000, {1, 2, 8, 6}}, {3500, {1, 2, 6}}, {4500, {1, 2}}, {5999, {1, 2}}, {6000, {}},
  };
  for (const Step& step : steps) {
    SetTime(step.now);
    PartEngine().Update();
    std::vector<float> xs;
    for (int i = 0; i < PartEngine().Count(); ++i) xs.push_back(PartEngine().At(i).x);
    EXPECT_EQ(xs, step.running) << "at " << step.now;
  }
}

// ---- Blood drips ----

class DripEngine : public HudTest {};

TEST_F(DripEngine, SkipCounterThinsAdditionsByMassacre) {
  const struct {
    uint8_t massacre;
    int every;
    uint16_t life;
  } cases[] = {{0, 8, 500}, {1, 8, 750}, {2, 7, 1000}, {3, 7, 1250}, {4, 6, 1500}, {5, 6, 1750}};
  for (const auto& c : cases) {
    vrl::ResetEffectEngines();
    vrl::Vars().r_massacre = c.massacre;
    for (int i = 0; i < 3 * c.every; ++i) ElementEngine().Add(1, 2);
    EXPECT_EQ(ElementEngine().Count(), 3) << int{c.massacre};
    EXPECT_EQ(ElementEngine().At(0).life, c.life);
    const auto& e = ElementEngine().At(0);
    EXPECT_TRUE(e.mirror == 0x200 || e.mirror == 0x400 || e.mirror == 0x600);
    EXPECT_GE(e.speed, 0.1f);
    EXPECT_LE(e.speed, 1.0f);
  }
}

TEST_F(DripEngine, CapOf1500HoldsWithoutAllocation) {
  const auto* storage = ElementEngine().Storage();
  {
    vrltest::AllocationCounter allocations;
    for (int i = 0; i < 8 * 2000; ++i) ElementEngine().Add(i, 0);
    EXPECT_EQ(allocations.Count(), 0u);
  }
  EXPECT_EQ(ElementEngine().Count(), vrl::kElementCap);
  EXPECT_EQ(ElementEngine().Storage(), storage);
}

// Drips that end early (in a brick) leave the others running in the order
// they came; the room they leave is taken again up to the cap, and
// nothing is allocated.
TEST_F(DripEngine, DripsEndingAmidTheListKeepTheOthersInOrderAndMakeRoom) {
  MakeGrid(80, 20, {10});  // row 10 covers y 160..175
  vrl::Vars().r_massacre = 0;
  auto add = [](double x, double y) {
    ElementEngine().ResetSkipCounter();
    ElementEngine().Add(x, y);
  };
  vrltest::AllocationCounter allocations;
  // Every third drip starts just above the brick and ends within 80
  // frames; the others start higher and cannot reach it by then.
  for (int i = 0; i < vrl::kElementCap; ++i) add(i, i % 3 == 0 ? 158 : 2);
  for (int f = 0; f < 80; ++f) ElementEngine().Draw();
  ASSERT_EQ(ElementEngine().Count(), 1000);
  int mismatches = 0, in_view = 0;
  for (int i = 0, n = 0; i < vrl::kElementCap; ++i) {
    if (i % 3 == 0) continue;
    mismatches += ElementEngine().At(n++).bottomx != static_cast<float>(i);
    in_view += i - 4 <= vrl::Frame().PowerGraph.Width;
  }
  EXPECT_EQ(mismatches, 0);
  // Drawn: exactly the running ones in view.
  vrl::Vars().r_massacre = 1;
  const uint64_t before = Textured();
  ElementEngine().Draw();
  EXPECT_EQ(Textured() - before, static_cast<uint64_t>(in_view));
  vrl::Vars().r_massacre = 0;
  // The room is taken again up to the cap, after the older drips.
  for (int j = 0; j < 600; ++j) add(2000 + j, 2);
  ASSERT_EQ(ElementEngine().Count(), vrl::kElementCap);
  EXPECT_EQ(ElementEngine().At(0).bottomx, 1.f);
  EXPECT_EQ(ElementEngine().At(999).bottomx, 1499.f);
  EXPECT_EQ(ElementEngine().At(1000).bottomx, 2000.f);
  EXPECT_EQ(ElementEngine().At(vrl::kElementCap - 1).bottomx, 2499.f);
  EXPECT_EQ(allocations.Count(), 0u);
}

// Drips come and go for many lifetimes, so the list runs through its
// storage again and again: the running ones stay the newest, in order.
TEST_F(DripEngine, DripsKeepTheirOrderAcrossManyLifetimes) {
  vrl::Vars().r_massacre = 0;
  int added = 0;
  for (int frame = 0; frame < 2000; ++frame) {
    for (int k = 0; k < 2; ++k) {
      ElementEngine().ResetSkipCounter();
      ElementEngine().Add(added++, 0);
    }
    ElementEngine().Draw();
  }
  const int n = ElementEngine().Count();
  ASSERT_GT(n, 900);
  int out_of_order = 0;
  for (int i = 0; i < n; ++i) out_of_order += ElementEngine().At(i).bottomx != static_cast<float>(added - n + i);
  EXPECT_EQ(out_of_order, 0);
}

TEST_F(DripEngine, MassacreZeroAgesAndRemovesButDrawsNothing) {
  ElementEngine().Add(10, 10);
  ElementEngine().Draw();
  EXPECT_EQ(Textured(), 0u);
  EXPECT_EQ(ElementEngine().At(0).life, 499);
  for (int i = 0; i < 499; ++i) ElementEngine().Draw();
  EXPECT_EQ(ElementEngine().Count(), 0);
  vrl::Vars().r_massacre = 1;
  ElementEngine().ResetSkipCounter();
  ElementEngine().Add(10, 10);
  ElementEngine().Draw();
  EXPECT_EQ(Textured(), 1u);
  EXPECT_FALSE(vrl::Frame().PowerGraph.Antialias);
}

TEST_F(DripEngine, DripEnteringABrickFadesWithin50Frames) {
  MakeGrid(10, 10, {5});  // row 5 covers y 80..95
  vrl::Vars().r_massacre = 0;
  ElementEngine().Add(40, 78);
  // Let it run until the lower end is in the brick.
  int frames = 0;
  while (ElementEngine().At(0).bottomy < 80 && frames < 100) {
    ElementEngine().Draw();
    ++frames;
  }
  ASSERT_LT(frames, 100);
  EXPECT_EQ(ElementEngine().At(0).life, 50);
  for (int i = 0; i < 49; ++i) ElementEngine().Draw();
  ASSERT_EQ(ElementEngine().Count(), 1);
  EXPECT_EQ(ElementEngine().At(0).alpha, 10);
  ElementEngine().Draw();
  EXPECT_EQ(ElementEngine().Count(), 0);
}

// Drips beside the grid, or so far off that their column has no cell,
// run their whole life over a grid whose every cell is solid; a drip
// inside it stops at once.
TEST_F(DripEngine, DripsOutsideTheGridRunTheirWholeLife) {
  MakeGrid(10, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  vrl::Vars().r_massacre = 0;
  const double places[][2] = {{-40, 40},           {320, 40},  {40, -200}, {(65536 + 5) * 32.0, 40},
                              {-65531 * 32.0, 40}, {1e12, 40}, {-1e12, 40}};
  for (const auto& p : places) {
    ElementEngine().Clear();
    ElementEngine().ResetSkipCounter();
    ElementEngine().Add(p[0], p[1]);
    ElementEngine().Draw();
    EXPECT_EQ(ElementEngine().At(0).life, 499) << p[0] << ", " << p[1];
  }
  ElementEngine().Clear();
  ElementEngine().ResetSkipCounter();
  ElementEngine().Add(40, 40);
  ElementEngine().Draw();
  EXPECT_EQ(ElementEngine().At(0).life, 50);
}

// Drips keep the cell of their lower end from one frame to the next; what
// they do must stay what the rule gives when it looks the cell up every
// frame: across row edges, above the map, beside it, while doors open and
// close, and while the map changes its size.
TEST_F(DripEngine, DripsMeetBricksAsTheRuleLooksThemUpEveryFrame) {
  MakeGrid(12, 12, {});
  auto& grid = vrl::Grid();
  auto set = [&grid](int column, int row, bool solid) { grid.MapCells[column][row].solid = solid ? 1 : 0; };
  for (int column = 0; column < 12; ++column) set(column, 11, true);
  set(2, 4, true);
  set(5, 6, true);
  set(7, 2, true);
  // Solid cells beside the map, which count only once it grows over them.
  for (int row = 0; row < 12; ++row) set(13, row, true);
  vrl::Vars().r_massacre = 0;
  const double places[][2] = {{70, -40},  {70, -16.5}, {70, -15.5}, {70, -0.25}, {70, 15.75}, {70, 16},   {166, 31.9},
                              {166, 80},  {230, 0},    {230, 20},   {-5, 40},    {380, 40},   {100, 1e7}, {100, 3e9},
                              {100, NAN}, {250, 170},  {40, 60},    {200, 100},  {420, 40}};
  for (const auto& p : places) {
    ElementEngine().ResetSkipCounter();
    ElementEngine().Add(p[0], p[1]);
  }
  ASSERT_EQ(ElementEngine().Count(), static_cast<int>(std::size(places)));
  // The rule, a frame at a time, on copies.
  std::vector<vrl::TTrailElement> expected;
  for (int i = 0; i < ElementEngine().Count(); ++i) expected.push_back(ElementEngine().At(i));
  int bricked = 0;
  for (int frame = 0; frame < 520; ++frame) {
    // Doors: cells turn solid and open again amid a drip's row.
    if (frame == 30) set(2, 5, true);
    if (frame == 31) set(2, 5, false);
    if (frame == 60) set(7, 4, true);
    if (frame == 100) set(5, 7, true);
    // A door closes on a drip amid the row it stays in this frame.
    if (frame == 40 || frame == 90 || frame == 130) {
      int closed = 0;
      for (const vrl::TTrailElement& e : expected) {
        const float below = e.bottomy + e.speed;
        const int32_t row = vrl::Div(vrl::Trunc32(e.bottomy), vrl::kCellHeight);
        if (e.life <= 52 || e.column < 0 || e.column >= 12 || row < 0 || row >= 11 ||
            vrl::Div(vrl::Trunc32(below), vrl::kCellHeight) != row || vrl::EffectCellSolid(e.column, row))
          continue;
        set(e.column, row, true);
        ++closed;
        break;
      }
      EXPECT_EQ(closed, 1) << "frame " << frame;
    }
    // The map grows over a drip beside it, then shrinks under the drips
    // and grows back.
    if (frame == 5) grid.bricks_x = 14;
    if (frame == 150) grid.bricks_y = 5;
    if (frame == 151) grid.bricks_x = 3;
    if (frame == 200) grid.bricks_y = 12;
    if (frame == 260) grid.bricks_x = 12;
    for (vrl::TTrailElement& e : expected) {
      if (e.life == 0) continue;
      if (e.life < 50) e.alpha = e.life * 5;
      --e.life;
      e.topy += e.speed / 4;
      e.bottomy += e.speed;
      if (e.life > 50 && vrl::EffectCellSolid(e.column, vrl::Div(vrl::Trunc32(e.bottomy), vrl::kCellHeight))) {
        e.life = 50;
        ++bricked;
      }
    }
    ElementEngine().Draw();
    int i = 0;
    for (const vrl::TTrailElement& e : expected) {
      if (e.life == 0) continue;
      const vrl::TTrailElement& got = ElementEngine().At(i++);
      EXPECT_EQ(got.life, e.life) << "frame " << frame << " drip at " << e.bottomx;
      EXPECT_EQ(got.alpha, e.alpha) << "frame " << frame << " drip at " << e.bottomx;
    }
    ASSERT_EQ(i, ElementEngine().Count()) << "frame " << frame;
  }
  EXPECT_EQ(ElementEngine().Count(), 0);
  EXPECT_GE(bricked, 6) << "the drips met bricks";
  for (int column = 0; column < 14; ++column)
    for (int row = 0; row < 12; ++row) set(column, row, false);
}

TEST_F(DripEngine, CellsOutsideTheGridAreNotSolid) {
  MakeGrid(4, 4, {0, 1, 2, 3});
  EXPECT_TRUE(vrl::EffectCellSolid(0, 0));
  EXPECT_FALSE(vrl::EffectCellSolid(4, 0));
  EXPECT_FALSE(vrl::EffectCellSolid(-1, 0));
  EXPECT_FALSE(vrl::EffectCellSolid(0, 300));
  EXPECT_FALSE(vrl::EffectCellSolid(1000000, -1000000));
}

}  // namespace
}  // namespace vrltest
