// Blood particles: flight, opacity over their life, landing snapped to the
// brick row, removal in the update that ends them, the pool cap.
#include "tests/frame/hud_fixture.h"

namespace vrltest {
namespace {

using vrl::ParticleEngine;
using vrl::TParticle;
using vrl::TParticleEngine;

class Particles : public HudTest {};

// Builds a particle outside the engine's pool, for tests that step it with the static UpdateOne.
// Its speed stays zero unless the test sets one.
TParticle Flying(uint8_t life, double x = 100, double y = 100) {
  TParticle p;
  p.x = x;
  p.y = y;
  p.life = life;
  return p;
}

TEST_F(Particles, AddSetsLifeByKindAndLinksAtTheHead) {
  ParticleEngine().Add(1, 1, 2, 3, 4);
  // The particle added last becomes the head, so this one is read first and its next leads to the
  // earlier one. The first argument is the kind: kind 0 lives 30 to 39 updates and kind 1 lives 30
  // to 54.
  ParticleEngine().Add(0, 5, 6, 7, 8);
  ASSERT_EQ(ParticleEngine().Count(), 2);
  const TParticle& first = ParticleEngine().Node(ParticleEngine().Head());
  EXPECT_EQ(first.x, 5);
  EXPECT_GE(first.life, 30);
  EXPECT_LE(first.life, 39);
  EXPECT_EQ(first.alpha, 255);
  const TParticle& second = ParticleEngine().Node(first.next);
  EXPECT_EQ(second.x, 1);
  EXPECT_GE(second.life, 30);
  EXPECT_LE(second.life, 54);
  EXPECT_EQ(second.next, -1);
  // Trail and start angle are random, so many particles are drawn to test their upper bounds. Each
  // pass reads the head, which is the node just added.
  for (int i = 0; i < 200; ++i) {
    ParticleEngine().Add(1, 0, 0, 0, 0);
    const TParticle& p = ParticleEngine().Node(ParticleEngine().Head());
    EXPECT_LE(p.trail, 1);
    EXPECT_LE(p.startangle, 254);
  }
}

TEST_F(Particles, LifeThirtyHolds240ForSixteenUpdatesThenFadesAndEndsOnTheThirtieth) {
  TParticle p = Flying(30, 100, -10000);  // high above the map: never lands
  // Without a trail the particle feeds no drips, so only its own ageing is at work.
  p.trail = 0;
  for (int update = 1; update <= 30; ++update) {
    const bool lives = TParticleEngine::UpdateOne(p);
    if (update <= 16) EXPECT_EQ(p.alpha, 240) << update;
    else EXPECT_LT(p.alpha, 240) << update;
    EXPECT_EQ(lives, update < 30) << update;
  }
  EXPECT_EQ(p.alpha, 17);  // Trunc(255 - 17 x 14)
}

TEST_F(Particles, MotionIsGravityAndDrag) {
  TParticle p = Flying(50, 10, 10);
  p.vx = 2;
  p.vy = -1;
  TParticleEngine::UpdateOne(p);
  // The position moves by the old speed, 10 + 2 and 10 - 1, and only then does the speed change.
  // Drag takes a hundredth of vx, 2 to 1.98; drag and gravity together raise vy by 0.035.
  EXPECT_DOUBLE_EQ(p.x, 12);
  EXPECT_DOUBLE_EQ(p.y, 9);
  EXPECT_DOUBLE_EQ(p.vx, 1.98);
  EXPECT_DOUBLE_EQ(p.vy, -0.965);
}

TEST_F(Particles, LandingSnapsToTheNearestBrickEdge) {
  MakeGrid(10, 10, {5});  // solid row: y 80..95
  const struct {
    double y;      // before the step (velocity 0)
    double lands;  // -1: still flying
  } cases[] = {{70, -1}, {76.9, -1}, {77.0, 80}, {86, 80}, {88.5, 96}, {92, 96}, {93, -1}};
  // The results fit a probe three pixels below the particle: 76.9 reaches 79.9 and misses the row,
  // 77 reaches 80 and lands, 93 reaches 96 and is past it. A landing goes to the nearest multiple
  // of 16, so 86 rises to 80 and 88.5 drops to 96.
  for (const auto& c : cases) {
    TParticle p = Flying(50, 40, c.y);
    TParticleEngine::UpdateOne(p);
    if (c.lands < 0) {
      // The step began with zero speed, so any vy now is gravity's work and shows that the
      // particle did not land, where both speeds are zeroed.
      EXPECT_NE(p.vy, 0) << c.y;
    } else {
      EXPECT_EQ(p.y, c.lands) << c.y;
      EXPECT_EQ(p.vx, 0);
      EXPECT_EQ(p.vy, 0);
    }
  }
  // Resting on the top edge: drawn on a lying pattern 4 pixels lower.
  TParticle top = Flying(50, 40, 80);
  EXPECT_TRUE(TParticleEngine::Resting(top));
  EXPECT_FALSE(TParticleEngine::Resting(Flying(50, 40, 96)));
  EXPECT_FALSE(TParticleEngine::Resting(Flying(50, 40, 70)));
}

TEST_F(Particles, RestingParticleAgesAtHalfSpeedOnAverage) {
  MakeGrid(10, 10, {5});
  int total = 0;
  // Each fresh particle gets one update and ages by 0 or 1 at random, so the total is near 100.
  // The bounds lie 40 away, between five and six standard deviations, so chance hardly ever fails
  // the test.
  for (int k = 0; k < 200; ++k) {
    TParticle p = Flying(50, 40, 80);
    TParticleEngine::UpdateOne(p);
    total += p.age;
  }
  EXPECT_GT(total, 60);
  EXPECT_LT(total, 140);
}

TEST_F(Particles, BloodRainFallsThroughBricks) {
  MakeGrid(10, 10, {5});
  vrl::MatchFlow().FunModes.bloodrain = 1;
  // Height 85 is inside the solid row and would snap to 80 in a normal match. With bloodrain on,
  // the particle just moves by its speed to 86.
  TParticle p = Flying(50, 40, 85);
  p.vy = 1;
  TParticleEngine::UpdateOne(p);
  EXPECT_DOUBLE_EQ(p.y, 86);
  EXPECT_NE(p.vy, 0);
}

TEST_F(Particles, OutsideTheGridNothingLandsOrIsRead) {
  // All four rows are solid, so a position clamped into the grid instead of rejected would land
  // and zero vy. The points at 1e9 also try coordinates far beyond any cell index.
  MakeGrid(4, 4, {0, 1, 2, 3});
  const double points[][2] = {{200, 30}, {-40, 30}, {30, -40}, {30, 500}, {1e9, 1e9}, {-1e9, -1e9}};
  for (const auto& pt : points) {
    TParticle p = Flying(50, pt[0], pt[1]);
    TParticleEngine::UpdateOne(p);
    EXPECT_NE(p.vy, 0) << pt[0] << "," << pt[1];
  }
}

TEST_F(Particles, TwoNeighboursDyingTogetherAreBothRemovedAndTheRestUpdatedOnce) {
  for (int i = 0; i < 5; ++i) ParticleEngine().Add(1, 100 + i, -10000, 0, 0);
  // List from the head: particles 4, 3, 2, 1, 0; 3 and 2 die this update.
  int index = ParticleEngine().Head();
  int order = 0;
  std::vector<int> nodes;
  for (; index >= 0; index = ParticleEngine().Node(index).next, ++order) {
    TParticle& p = ParticleEngine().Node(index);
    p.life = 40;
    // Age 39 of life 40 ends in the next update. The two dying nodes are neighbours, so the
    // survivor before them must be linked past both; the others go from 5 to 6, which shows that
    // none was skipped or updated twice.
    p.age = (order == 1 || order == 2) ? 39 : 5;
    p.trail = 0;
    nodes.push_back(index);
  }
  ParticleEngine().Update();
  ASSERT_EQ(ParticleEngine().Count(), 3);
  std::vector<int> left;
  for (int i = ParticleEngine().Head(); i >= 0; i = ParticleEngine().Node(i).next) {
    left.push_back(i);
    EXPECT_EQ(ParticleEngine().Node(i).age, 6);
  }
  EXPECT_EQ(left, (std::vector<int>{nodes[0], nodes[3], nodes[4]}));
}

TEST_F(Particles, TrailParticlesFeedTheDripEngineInTheirLastUpdateToo) {
  TParticle p = Flying(30, 100, -10000);
  p.trail = 1;
  // One update short of its life of 30, so UpdateOne reports the end, and the drip must be added
  // in that same call.
  p.age = 29;
  EXPECT_FALSE(TParticleEngine::UpdateOne(p));
  EXPECT_EQ(vrl::ElementEngine().Count(), 1);
}

// On a back end that draws and on one that only counts.
TEST_F(Particles, DrawnOnlyWithin24PixelsOfTheScreen) {
  for (const auto backend : {vrl::VideoBackend::Null, vrl::VideoBackend::Soft}) {
    StartGraph(backend);
    MakeImage(vrl::IMG_8X8, 8, 8, 3, {0xFFFF0000u, 0xFF00FF00u, 0xFF00FF00u});
    // Clears the particles of the previous back end, which would otherwise be counted again.
    vrl::ResetEffectEngines();
    ParticleEngine().Add(1, 320, 240, 0, 0);
    // 30 pixels left of the screen is beyond the margin and is skipped; 23 pixels past the right
    // edge is within it. That leaves two of the three to draw.
    ParticleEngine().Add(1, -30, 240, 0, 0);
    ParticleEngine().Add(1, 640 + 23, 240, 0, 0);
    const uint64_t before = Textured();
    ParticleEngine().Draw();
    EXPECT_EQ(Textured() - before, 2u) << (backend == vrl::VideoBackend::Soft ? "soft" : "null");
    EXPECT_FALSE(vrl::Frame().PowerGraph.Antialias);
  }
}

TEST_F(Particles, PoolCapHoldsWithoutAllocationAndFreesNodesForReuse) {
  const auto* storage = ParticleEngine().Storage();
  // The 100 additions beyond the cap are dropped: the count stops there and the storage keeps its
  // address, so the pool never grew.
  for (int i = 0; i < vrl::kParticleCap + 100; ++i) ParticleEngine().Add(1, 0, -10000, 0, 0);
  EXPECT_EQ(ParticleEngine().Count(), vrl::kParticleCap);
  EXPECT_EQ(ParticleEngine().Storage(), storage);
  EXPECT_EQ(ParticleEngine().Capacity(), vrl::kParticleCap);
  // 60 updates outlast the longest life of kind 1, which is 54. High above the map nothing rests,
  // so no particle ages more slowly.
  for (int i = 0; i < 60; ++i) ParticleEngine().Update();
  EXPECT_EQ(ParticleEngine().Count(), 0);
  ParticleEngine().Add(1, 0, 0, 0, 0);
  EXPECT_EQ(ParticleEngine().Count(), 1);
}

TEST_F(Particles, RestingAndFlyingDropsOnTheSoftBackEnd) {
  StartGraph(vrl::VideoBackend::Soft, 64, 48);
  // "8x8": pattern 0 red (flying), 1 and 2 green (lying).
  MakeImage(vrl::IMG_8X8, 8, 8, 3, {0xFFFF0000u, 0xFF00FF00u, 0xFF00FF00u});
  MakeGrid(4, 4, {2});  // solid row 2: y 32..47
  auto& g = vrl::Frame().PowerGraph;
  g.Clear(0xFF000000u);
  // At y 10 the drop is well above the brick row and takes the red flying pattern. The one at y 32
  // rests and takes a green one, so the colour alone tells which pattern was drawn.
  ParticleEngine().Add(1, 10, 10, 0, 0);
  ParticleEngine().Add(1, 50, 32, 0, 0);  // on the top edge of the brick row
  ParticleEngine().Draw();
  EXPECT_GT(Pixel(10, 10) >> 16, 150u);
  EXPECT_EQ(Pixel(10, 10) & 0xFF00, 0u);
  EXPECT_GT((Pixel(50, 36) >> 8) & 0xFF, 150u) << "lying pattern, 4 pixels lower";
  EXPECT_EQ(Pixel(50, 36) >> 16, 0u);
}

}  // namespace
}  // namespace vrltest
