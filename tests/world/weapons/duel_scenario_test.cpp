// Two local players in a corridor, driven only through FireWeapon and the
// object pass of each frame, as the game frame does it.
#include <cmath>

#include "game/protocol/sounds.h"
#include "game/world/weapons/damage.h"
#include "game/world/weapons/weapons.h"
#include "tests/world/fixtures/combat_fixture.h"

namespace combattest {
namespace {

using vrl::TMonoSprite;
using vrl::Tplayer;

class DuelTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    // A corridor: ceiling row 3, floor row 13, walls at columns 0 and 19.
    for (int x = 0; x < 20; ++x) {
      SetCell(x, 3, 54, 1);
      SetCell(x, 13, 54, 1);
    }
    one = &AddPlayer("^4One", 100, 180, 1);
    two = &AddPlayer("^1Two", 500, 180, 2);
    two->dir = 2;
    for (Tplayer* p : {one, two}) {
      p->has_rg = p->has_rl = p->has_gl = 1;
      p->ammo[6] = p->ammo[4] = p->ammo[3] = 10;
    }
  }
  // One frame: each player's refire counts down, the trigger is pulled,
  // then the object passes run.
  void Frame(bool one_fires) {
    for (Tplayer* p : {one, two})
      if (p->refire > 0) --p->refire;
    if (one_fires && one->refire == 0) vrl::FireWeapon(*one);
    for (int layer = 0; layer < 3; ++layer) vrl::ObjectSweep(layer);
  }
  Tplayer* one = nullptr;
  Tplayer* two = nullptr;
};

TEST_F(DuelTest, RailAcrossTheCorridorTwiceKills) {
  one->weapon = 6;
  Frame(true);
  EXPECT_EQ(two->health, 25);  // 75: armour none, 100 - 50 - 24.75
  EXPECT_EQ(one->refire, 85);
  for (int i = 0; i < 84; ++i) Frame(true);
  EXPECT_EQ(one->ammo[6], 9);
  Frame(true);
  EXPECT_EQ(one->ammo[6], 8);
  EXPECT_EQ(two->health, -50);  // 25 - 50 - 24.75 = -49.75: gibbed, no corpse
  EXPECT_EQ(CountObjects("corpse"), 0);
  EXPECT_EQ(one->frags, 1);
  EXPECT_EQ(one->rg_shots, 2);
  EXPECT_EQ(one->rg_hits, 2);
  EXPECT_EQ(LastLine(), "^1Two ^7^nwas railed by ^4One");
}

TEST_F(DuelTest, RocketAgainstTheWallNearAPlayer) {
  two->x = 590;
  two->y = 200;  // below the rocket's path, beside the right wall
  one->weapon = 4;
  Frame(true);
  TMonoSprite* r = FirstObject("rocket");
  ASSERT_NE(r, nullptr);
  EXPECT_DOUBLE_EQ(r->y, 175);
  int frames = 1;
  while (r->dead != vrl::kObjFree && frames < 200) {
    Frame(false);
    ++frames;
  }
  ASSERT_EQ(r->dead, vrl::kObjFree);  // exploded, burned 32 frames, gone
  // The rocket moved 6 a frame from x 100 and burst where its box met x 608.
  const double boom_x = 100 + 6.0 * std::ceil((608 - 3 - 100) / 6.0);
  const double h = std::hypot(two->x - boom_x, two->y - 175);
  const int damage = static_cast<int>(std::trunc(std::min(100.0, 100 * 60 / h / 3.5)));
  EXPECT_EQ(two->damagetaken, h < 60 ? damage : 0);
  const int armour_part = static_cast<int>(vrl::Round(0.67 * damage));
  EXPECT_EQ(two->health, vrl::Round(100 - armour_part - 0.33 * damage));
  EXPECT_EQ(CountSound(vrl::SND_EXPL), 1);
}

TEST_F(DuelTest, GrenadeBouncesOffTheFloor) {
  one->weapon = 3;
  two->x = 2000;  // out of the way
  Frame(true);
  TMonoSprite* g = FirstObject("grenade");
  ASSERT_NE(g, nullptr);
  // Thrown level at 3 across, then one frame of flight in the same frame.
  EXPECT_DOUBLE_EQ(g->dx, 3 / 1.003);
  EXPECT_DOUBLE_EQ(g->dy, 0.05);
  bool bounced = false;
  double last_dy = 0;
  for (int i = 0; i < 60 && !bounced; ++i) {
    last_dy = g->dy;
    Frame(false);
    if (g->dy < 0) bounced = true;
  }
  ASSERT_TRUE(bounced);
  EXPECT_NEAR(g->dy, -(last_dy + 0.05), 1e-9);  // reversed, no loss on dy
  EXPECT_LT(g->y + g->halfsize, 13 * 16 + 4);
  EXPECT_EQ(CountSound(vrl::SND_BOUNCE), 1);
  while (g->objname == "grenade" && g->dead == 0) Frame(false);
  EXPECT_EQ(g->subkind, 1);  // exploded as a grenade
}

}  // namespace
}  // namespace combattest
