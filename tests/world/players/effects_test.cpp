/*
 * Tests knockback, wall marks, short-lived effect objects and the check for points in view. A test
 * places players and objects in the pool, calls a spawner or think function directly, then reads
 * the changed fields, the objects left in the pool or what the ports recorded in Rec(). No sweep
 * runs here, so an object ages only when its think function is called by the test. The last tests
 * put their own lambdas into the frame port, which gives them control of the view or a copy of the
 * draw call.
 */
#include "game/world/objects/effects.h"

#include <climits>
#include <cmath>

#include "game/protocol/protocol.h"
#include "game/protocol/sounds.h"
#include "game/world/map/screen_view.h"
#include "game/world/objects/object_kinds.h"
#include "game/world/players/player_effects.h"
#include "tests/world/fixtures/combat_fixture.h"

namespace combattest {
namespace {

using vrl::TMonoSprite;
using vrl::Tplayer;

// The push points from the object to the player, and its size follows from the third argument: 75
// / 50 = 1.5 to the right from an object on the left.
TEST_F(CombatTest, KnockbackPushesAwayFromObject) {
  Tplayer& p = AddPlayer("p", 300, 100, 1);
  TMonoSprite& left = Shot("rocket", nullptr, 250, 100);
  vrl::ApplyKnockback(p, left, 75);
  EXPECT_DOUBLE_EQ(p.dx, 1.5);
  EXPECT_DOUBLE_EQ(p.dy, 0);
  // Up is negative y. Here 60 gives a push of 1, where the sideways divisor of 50 would have given
  // 1.2.
  TMonoSprite& below = Shot("rocket", nullptr, 300, 130);
  vrl::ApplyKnockback(p, below, 60);
  EXPECT_DOUBLE_EQ(p.dy, -1);
  p.dx = 6;
  vrl::ApplyKnockback(p, left, 0);  // any call limits the speed
  EXPECT_DOUBLE_EQ(p.dx, 5);
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  vrl::ApplyKnockback(p, left, 75);
  EXPECT_DOUBLE_EQ(p.dx, 5);  // a client pushes nobody
}

TEST_F(CombatTest, KnockbackMessageToRemotePlayer) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  Tplayer& p = AddPlayer("p", 300, 100, 0x0A0B);
  p.remote = 1;
  TMonoSprite& left = Shot("rail", nullptr, 250, 100);
  vrl::ApplyKnockback(p, left, 75);
  EXPECT_DOUBLE_EQ(p.dx, 0);  // a remote player is moved by its own machine
  ASSERT_EQ(Rec().to_player.size(), 1u);
  const auto& d = Rec().to_player[0].data;
  // The 19 bytes are the type byte, the player's two-byte id and two eight-byte doubles, with the
  // vertical speed at 3 ahead of the horizontal one at 11.
  ASSERT_EQ(d.size(), 19u);
  EXPECT_EQ(d[0], vrl::MMP_KNOCKBACK);
  EXPECT_EQ(Word(d, 1), 0x0A0B);
  double ky, kx;
  std::memcpy(&ky, d.data() + 3, 8);
  std::memcpy(&kx, d.data() + 11, 8);
  // Speeds travel with 5 added and scaled by 6553.5, so the range -5 to 5 becomes 0 to 65535. A
  // vertical speed of 0 is sent as 32767, and 1.5 sideways as 6.5 * 6553.5 cut to 42597.
  EXPECT_DOUBLE_EQ(ky, std::trunc(5 * 6553.5));
  EXPECT_DOUBLE_EQ(kx, std::trunc(6.5 * 6553.5));
}

TEST_F(CombatTest, ShaftKnockbackSentEveryOtherFrameOnlyWithSync3) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  Tplayer& p = AddPlayer("p", 300, 100, 1);
  p.remote = 1;
  TMonoSprite& beam = Shot("shaft2", nullptr, 250, 100);
  for (uint8_t frame = 0; frame < 4; ++frame) {
    vrl::MatchFlow().GameFrames = frame;
    vrl::ApplyKnockback(p, beam, 27);
  }
  ASSERT_EQ(Rec().to_player.size(), 2u);
  double kx;
  std::memcpy(&kx, Rec().to_player[0].data.data() + 11, 8);
  // A single push would be 27 / 50 = 0.54. Sent twice as large in half the frames, the total stays
  // the same: 1.08 + 5 = 6.08, which goes out as 39845.
  EXPECT_DOUBLE_EQ(kx, std::trunc((27.0 / 50 * 2 + 5) * 6553.5));  // doubled
  vrl::Vars().sync = 2;
  vrl::MatchFlow().GameFrames = 1;
  vrl::ApplyKnockback(p, beam, 27);
  EXPECT_EQ(Rec().to_player.size(), 2u);
}

TEST_F(CombatTest, WallMarks) {
  vrl::AddBulletMark(300, 100);  // open air
  EXPECT_EQ(Rec().sprites, 0);
  vrl::AddBulletMark(10, 100);  // in the left wall
  EXPECT_EQ(Rec().sprites, 1);
  vrl::AddShotgunMarks(10, 100);
  EXPECT_EQ(Rec().sprites, 3);
  vrl::AddExplosionMark(300, 100);  // always
  EXPECT_EQ(Rec().sprites, 4);
  vrl::AddRailMark(7, 300, 100);
  vrl::AddRailMark(8, 300, 100);  // black
  vrl::AddRailMark(9, 300, 100);  // no such colour: no mark
  vrl::AddRailMark(0, 300, 100);
  EXPECT_EQ(Rec().wall_marks, 2);
  // A mark time of 0 turns off all three kinds, even the explosion mark that otherwise needs no
  // wall.
  vrl::Vars().r_markstime = 0;
  vrl::AddBulletMark(10, 100);
  vrl::AddExplosionMark(300, 100);
  vrl::AddRailMark(1, 300, 100);
  EXPECT_EQ(Rec().sprites, 4);
  EXPECT_EQ(Rec().wall_marks, 2);
  uint32_t w = 0;
  EXPECT_TRUE(vrl::RailColourWord(1, w));
  EXPECT_EQ(w, 0xFF0000FFu);  // red in the low byte
  // Black is the word 0, so only the return value tells it apart from a colour that does not
  // exist.
  EXPECT_TRUE(vrl::RailColourWord(8, w));
  EXPECT_EQ(w, 0u);
  EXPECT_FALSE(vrl::RailColourWord(9, w));
}

TEST_F(CombatTest, BloodSpawners) {
  vrl::SpawnBlood(nullptr);
  EXPECT_EQ(LastLine(), "^1DEBUG: blood not spawned, cuz player is null");
  EXPECT_EQ(CountObjects("blood"), 0);
  Tplayer& p = AddPlayer("p", 300, 100, 1);
  vrl::SpawnHitBlood(p, 295, 90);
  TMonoSprite* b = FirstObject("blood");
  ASSERT_NE(b, nullptr);
  // The blood keeps the hit as an offset, player minus hit point: 300 - 295 = 5 and 100 - 90 = 10.
  EXPECT_DOUBLE_EQ(b->endx, 5);
  EXPECT_DOUBLE_EQ(b->endy, 10);
  EXPECT_EQ(b->layer, 2);
  vrl::BloodThink(*b);  // in view: one particle, and it ends
  EXPECT_EQ(Rec().particles, 1);
  EXPECT_EQ(b->dead, vrl::kObjFree);
  // The first drop must have ended by now, or the search by kind could return it instead of this
  // one.
  vrl::SpawnBloodAt(5000, 5000);  // out of view
  b = FirstObject("blood");
  vrl::BloodThink(*b);
  EXPECT_EQ(Rec().particles, 1);
  EXPECT_EQ(b->dead, vrl::kObjFree);
}

TEST_F(CombatTest, BubbleOutsideLiquidEndsAtOnce) {
  Tplayer& p = AddPlayer("p", 300, 100, 1);
  vrl::SpawnBubble(&p);
  TMonoSprite* b = FirstObject("bubble");
  ASSERT_NE(b, nullptr);
  EXPECT_DOUBLE_EQ(b->y, 75);
  vrl::BubbleThink(*b);
  EXPECT_EQ(b->dead, vrl::kObjFree);
  // The water has to reach the new bubble's position, or the think step would free it as it did
  // the first.
  for (int x = 5; x < 15; ++x)
    for (int y = 2; y < 10; ++y) SetCell(x, y, 32, 0);  // water
  vrl::SpawnBubble(&p);
  b = FirstObject("bubble");
  vrl::BubbleThink(*b);
  EXPECT_EQ(b->dead, 0);
  vrl::Vars().r_drawbubbles = 0;
  vrl::SpawnBubble(&p);
  EXPECT_EQ(CountObjects("bubble"), 1);
}

TEST_F(CombatTest, SmokeAndPuffLifetimes) {
  vrl::Vars().r_fx_smoke = 2;
  vrl::SpawnSmoke(300, 100);
  TMonoSprite* s = FirstObject("smoke");
  ASSERT_NE(s, nullptr);
  int frames = 0;
  // The cap of 100 lets a smoke object that never ends fail the count below instead of hanging the
  // test.
  while (s->dead == 0 && frames < 100) {
    vrl::SmokeThink(*s);
    ++frames;
  }
  EXPECT_EQ(frames, 32);
  vrl::Vars().r_fx_smoke = 1;  // effect-engine puffs instead of objects
  vrl::SpawnSmoke(300, 100);
  EXPECT_EQ(CountObjects("smoke"), 0);

  vrl::SpawnBulletPuff(300, 100);
  TMonoSprite* p = FirstObject("shots2");
  ASSERT_NE(p, nullptr);
  frames = 0;
  while (p->dead == 0 && frames < 100) {
    vrl::ImpactPuffThink(*p);
    ++frames;
  }
  EXPECT_EQ(frames, 31);
}

TEST_F(CombatTest, GibFallsAndBleeds) {
  TMonoSprite& g = Shot("gib", nullptr, 300, 100);
  g.kindflag = 10;
  g.gravity = 5;
  g.halfsize = 4;
  g.dy = 1;
  int frames = 0;
  while (g.dead == 0 && frames < 100) {
    vrl::GibThink(g);
    ++frames;
  }
  EXPECT_EQ(frames, 11);
  EXPECT_GT(g.y, 100);
  // The drops can be counted afterwards because nothing here calls their own think step, which
  // would end them.
  EXPECT_EQ(CountObjects("blood"), 2);  // a drop every sixth frame
  EXPECT_EQ(CountSound(vrl::SND_BOUNCE), 0);
}

TEST_F(CombatTest, SparkShrinksAndFlashLastsEightFrames) {
  TMonoSprite& s = Shot("spark", nullptr, 10, 10);
  s.counter = 20;
  int frames = 0;
  while (s.dead == 0 && frames < 100) {
    vrl::SparkThink(s);
    ++frames;
  }
  EXPECT_EQ(frames, 3);
  TMonoSprite& f = Shot("flash", nullptr, 300, 100);
  frames = 0;
  while (f.dead == 0 && frames < 100) {
    vrl::FlashThink(f);
    ++frames;
  }
  EXPECT_EQ(frames, 8);
}

TEST_F(CombatTest, CorpseFieldsAndFullPool) {
  Tplayer& p = AddPlayer("p", 300, 100, 1);
  p.dir = 2;
  p.animdelay = 4;
  vrl::SpawnCorpse(p);
  TMonoSprite* c = FirstObject("corpse");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->param2, 2);
  EXPECT_EQ(c->kindflag, 4);
  EXPECT_EQ(c->layer, 0);
  EXPECT_NE(c->dxid, 0);
  // With every slot live, each spawner below finds no room and must return without writing through
  // a null object.
  for (int i = 0; i < vrl::kMaxObjects; ++i) vrl::GameObject(i)->dead = 0;
  vrl::SpawnBlood(&p);
  vrl::SpawnBubble(&p);
  vrl::SpawnCorpse(p);
  vrl::SpawnShotgunPuff(10, 10);
  vrl::SpawnBulletPuff(10, 10);
  vrl::SpawnBulletPuffFromObject(*c);
  // With 1 the smoke would be an effect-engine puff, which takes no slot and so would not try the
  // full pool.
  vrl::Vars().r_fx_smoke = 0;
  vrl::SpawnSmoke(10, 10);
  vrl::SpawnBloodAt(1, 1);
  vrl::SpawnHitBlood(p, 1, 1);
  for (int i = 0; i < vrl::kMaxObjects; ++i) EXPECT_NE(vrl::GameObject(i)->dead, vrl::kObjFree);
}

TEST_F(CombatTest, PointInViewUsesSurfaceAndOffset) {
  // The near edge is exclusive and a margin widens it: 0 fails with margin 0 but passes with 1. At
  // the far edge 639 is the last column shown of 640.
  EXPECT_TRUE(vrl::PointInView(0, 0, 1));
  EXPECT_FALSE(vrl::PointInView(0, 0, 0));
  EXPECT_TRUE(vrl::PointInView(639, 479, 0));
  EXPECT_FALSE(vrl::PointInView(640, 100, 0));
  // The offset is added to the point: 1100 - 1000 = 100 lies on the surface, 100 - 1000 = -900
  // does not.
  vrl::WorldToFrame().GetViewOffset = [](int& x, int& y) { x = -1000, y = 0; };
  EXPECT_TRUE(vrl::PointInView(1100, 100, 0));
  EXPECT_FALSE(vrl::PointInView(100, 100, 0));
}

// A held view tests points against bounds it works out once; the answer
// is the view's own test for every view, point and margin, the ends of the
// 32-bit range, empty surfaces and negative margins included.
TEST_F(CombatTest, HeldViewTestsPointsAsTheViewDoes) {
  struct View {
    int w, h, ox, oy;
  };
  // Static, so that the lambdas below can read it without a capture.
  static View view{};
  vrl::WorldToFrame().RenderSurfaceSize = [](int& w, int& h) { w = view.w, h = view.h; };
  vrl::WorldToFrame().GetViewOffset = [](int& x, int& y) { x = view.ox, y = view.oy; };
  constexpr int kMin = INT32_MIN, kMax = INT32_MAX;
  const View views[] = {{640, 480, 0, 0},       {640, 480, -1000, 37}, {0, 0, 5, -5},        {-3, 20, 0, 0},
                        {640, 480, kMax, kMin}, {kMax, kMax, kMin, 0}, {100, 50, kMin, kMax}};
  // The values sit on and beside the edges of the views below, as 639, 640 and 641 do for a width
  // of 640, and at both ends of the range, where adding an offset or margin no longer fits 32
  // bits.
  const int32_t places[] = {kMin, kMin + 1, -70000, -1001, -1000, -999, -65, -64,  -1,   0,        1,
                            37,   479,      480,    639,   640,   641,  999, 1000, 1640, kMax - 1, kMax};
  const int32_t margins[] = {0, 1, 16, 64, -1, -30, kMax, kMin};
  int shown = 0, hidden = 0;
  for (const View& v : views) {
    // Must be set before the hold is made, since the hold reads the size and offset when it
    // begins.
    view = v;
    const vrl::HeldView held;
    const vrl::ViewRect rect = vrl::CurrentView();
    ASSERT_EQ(rect.offset_x, v.ox);
    for (const int32_t x : places)
      for (const int32_t y : places)
        for (const int32_t m : margins) {
          const bool expected = rect.Contains(x, y, m);
          ASSERT_EQ(vrl::PointInView(x, y, m), expected) << "view " << v.w << " x " << v.h << " at " << v.ox << ", "
                                                         << v.oy << "; point " << x << ", " << y << " margin " << m;
          // Tallies both answers, so that the comparison cannot pass on points that are all shown
          // or all hidden.
          ++(expected ? shown : hidden);
        }
  }
  EXPECT_GT(shown, 1000);
  EXPECT_GT(hidden, 1000);
}

// A held view answers the on-screen test with the view taken when it
// began; the frame is not asked again until the world sets the offset and
// takes it anew. Without a hold every test asks.
TEST_F(CombatTest, HeldViewAnswersWithTheViewItTook) {
  static int offset_x = 0, asked = 0;
  // Statics outlive the test body, so a repeated run in the same process needs them set again.
  offset_x = 0;
  asked = 0;
  vrl::WorldToFrame().GetViewOffset = [](int& x, int& y) {
    ++asked;
    x = offset_x, y = 0;
  };
  {
    const vrl::HeldView outer;
    // Changed after the outer hold took offset 0, so the next two answers show which offset is in
    // use.
    offset_x = -1000;
    EXPECT_TRUE(vrl::PointInView(100, 100, 0));
    EXPECT_FALSE(vrl::PointInView(1100, 100, 0));
    {
      const vrl::HeldView inner;
      EXPECT_TRUE(vrl::PointInView(1100, 100, 0));
    }
    EXPECT_TRUE(vrl::PointInView(100, 100, 0)) << "the outer hold keeps its own view";
    // The outer and the inner hold asked once each; the four point tests so far added nothing.
    EXPECT_EQ(asked, 2) << "one question per hold";
    vrl::RefreshHeldView();
    EXPECT_TRUE(vrl::PointInView(1100, 100, 0));
    EXPECT_EQ(vrl::CurrentView().offset_x, -1000);
  }
  offset_x = 0;
  // Compared with a count taken here, so the check does not depend on how often the refresh asked.
  const int before = asked;
  EXPECT_TRUE(vrl::PointInView(100, 100, 0));
  EXPECT_EQ(asked, before + 1);
}

// Objects drawn along their angle: position truncated, degrees turned into
// a byte angle, alpha blend, smoothed.
TEST_F(CombatTest, ObjectDrawnRotatedToItsAngle) {
  static vrl::WorldDrawCall last;
  vrl::WorldToFrame().DrawWorldImage = [](const vrl::WorldDrawCall& c) { last = c; };
  vrl::TMonoSprite o;
  o.x = 100.9;
  o.y = -20.7;
  o.fangle = 90;  // right
  vrl::DrawObjectRotated(o, 35, 6);
  EXPECT_EQ(last.op, vrl::DrawOp::DrawRotated);
  EXPECT_EQ(last.image, 35);
  EXPECT_EQ(last.x, 100);
  // Truncation goes toward zero: -20.7 becomes -20, where rounding down would give -21.
  EXPECT_EQ(last.y, -20);
  // A full turn is 256 steps, so 90 * 256 / 360 = 64.
  EXPECT_EQ(last.angle, 64);
  EXPECT_EQ(last.scale, 256);
  EXPECT_EQ(last.pattern, 6);
  EXPECT_EQ(last.effect, 2u);
  EXPECT_TRUE(last.antialias);
  o.fangle = 359;
  vrl::DrawObjectRotated(o, 59, 3, 140);
  // 359 * 256 / 360 is about 255.3, cut to 255, the highest value a byte angle holds.
  EXPECT_EQ(last.angle, 255);
  EXPECT_EQ(last.scale, 140);
}

}  // namespace
}  // namespace combattest
