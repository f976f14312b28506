// Movement physics: one step of PlayerPhysics on small maps, compared with
// values worked out from the per-frame constants (gravity 0.056, rise
// damping 1.11, fall acceleration 1.1, friction 1.14 / 1.025, dead slide
// 1.03, caps 5 and in liquids 1 and 2), and the cell rounding rules.
#include <cmath>
#include <limits>

#include "game/world/objects/object_kinds.h"
#include "game/world/players/player_physics.h"
#include "tests/world/fixtures/motion_fixture.h"

namespace vrltest {
namespace {

using vrl::Tplayer;

// A 20 x 12 room: walls all round, standing height on the floor is
// y = 152 (row 9; the floor is the border row 11).
const std::vector<std::string> kRoom = {"####################", "#..................#", "#..................#",
                                        "#..................#", "#..................#", "#..................#",
                                        "#..................#", "#..................#", "#..................#",
                                        "#..................#", "#..................#", "####################"};

// The room with a block at column 5, row 8: a one-row gap above a crouched
// player standing at row 9 beside it.
const std::vector<std::string> kLowGap = {"####################", "#..................#", "#..................#",
                                          "#..................#", "#..................#", "#..................#",
                                          "#..................#", "#..................#", "#....#.............#",
                                          "#..................#", "#..................#", "####################"};

// The room with water in rows 5..8.
const std::vector<std::string> kPool = {"####################", "#..................#", "#..................#",
                                        "#..................#", "#..................#", "#WWWWWWWWWWWWWWWWWW#",
                                        "#WWWWWWWWWWWWWWWWWW#", "#WWWWWWWWWWWWWWWWWW#", "#WWWWWWWWWWWWWWWWWW#",
                                        "#..................#", "#..................#", "####################"};

// The room with a ledge one cell wide in column 4 (row 10) under a block
// at head height (row 7); column 5 beside it has no floor until row 11.
const std::vector<std::string> kLedge = {"####################", "#..................#", "#..................#",
                                         "#..................#", "#..................#", "#..................#",
                                         "#..................#", "#...#..............#", "#..................#",
                                         "#..................#", "#...#..............#", "####################"};

constexpr double kFloorY = 152;
constexpr double kAirY = 80;
constexpr double kRest = 0.056 * 1.1;  // dy of a resting step before the landing case

struct StepCase {
  const char* name;
  const std::vector<std::string>* map;
  double x, y, dx, dy;
  uint8_t dir, crouch, dead, jumpchain;
  // Expected after one step.
  double ex, ey, edx, edy;
  bool result;
  uint8_t ejumptimer, ejumpchain, egroundframes, ecrouch;
};

class PlayerStepTest : public MotionTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(PlayerStepTest, OneStep) {
  const StepCase& c = GetParam();
  LoadRows(*c.map);
  Tplayer& p = AddPlayer(c.x, c.y);
  p.dx = c.dx;
  p.dy = c.dy;
  p.dir = c.dir;
  p.crouch = c.crouch;
  p.dead = c.dead;
  p.jumpchain = c.jumpchain;
  const bool result = vrl::PlayerPhysics(0);
  EXPECT_EQ(result, c.result);
  EXPECT_DOUBLE_EQ(p.x, c.ex);
  EXPECT_DOUBLE_EQ(p.y, c.ey);
  EXPECT_DOUBLE_EQ(p.dx, c.edx);
  EXPECT_DOUBLE_EQ(p.dy, c.edy);
  EXPECT_EQ(p.jumptimer, c.ejumptimer);
  EXPECT_EQ(p.jumpchain, c.ejumpchain);
  EXPECT_EQ(p.groundframes, c.egroundframes);
  EXPECT_EQ(p.crouch, c.ecrouch);
}

const StepCase kStepCases[] = {
    // At rest on the floor: falls by 0.0616 and is snapped back to the row middle.
    {"rest_on_floor", &kRoom, 100, kFloorY, 0, 0, 3, 0, 0, 0, 100, kFloorY, 0, 0, true, 0, 0, 1, 0},
    // Landing: the step ends below the row middle and snaps up to it.
    {"landing_snap", &kRoom, 100, 150.5, 0, 2.0, 3, 0, 0, 0, 100, kFloorY, 0, 0, true, 0, 0, 1, 0},
    {"dx_0.2_stops", &kRoom, 100, kFloorY, 0.2, 0, 3, 0, 0, 0, 100, kFloorY, 0, 0, true, 0, 0, 1, 0},
    {"dx_-0.2_stops", &kRoom, 100, kFloorY, -0.2, 0, 1, 0, 0, 0, 100, kFloorY, 0, 0, true, 0, 0, 1, 0},
    {"ground_friction", &kRoom, 100, kFloorY, 0.21, 0, 3, 0, 0, 0, 100 + 0.21 / 1.14, kFloorY, 0.21 / 1.14, 0, true, 0,
     0, 1, 0},
    {"air_friction", &kRoom, 100, kAirY, 0.21, 0, 2, 0, 0, 0, 100 + 0.21 / 1.025, kAirY + kRest, 0.21 / 1.025, kRest,
     true, 0, 0, 0, 0},
    // A walking dir (0 or 1) keeps its speed.
    {"walking_no_friction", &kRoom, 100, kAirY, 3, 0, 1, 0, 0, 0, 103, kAirY + kRest, 3, kRest, true, 0, 0, 0, 0},
    {"dead_slide", &kRoom, 100, kFloorY, 1, 0, 3, 0, 1, 0, 100 + 1 / 1.14 / 1.03, kFloorY, 1 / 1.14 / 1.03, 0, true, 0,
     0, 1, 0},
    // Rise damping only strictly between -1 and 0.
    {"rise_-1.056_not_damped", &kRoom, 100, kAirY, 0, -1.056, 3, 0, 0, 0, 100, kAirY - 1.0, 0, -1.0, true, 0, 0, 0, 0},
    {"rise_-1.05_damped", &kRoom, 100, kAirY, 0, -1.05, 3, 0, 0, 0, 100, kAirY + (-1.05 + 0.056) / 1.11, 0,
     (-1.05 + 0.056) / 1.11, true, 0, 0, 0, 0},
    // Fall acceleration below 5, then the cap.
    {"fall_4.9_capped", &kRoom, 100, kAirY, 0, 4.9, 3, 0, 0, 0, 100, kAirY + (4.9 + 0.056) * 1.1, 0, 5, true, 0, 0, 0,
     0},
    {"fall_4.95_only_capped", &kRoom, 100, kAirY, 0, 4.95, 3, 0, 0, 0, 100, kAirY + 4.95 + 0.056, 0, 5, true, 0, 0, 0,
     0},
    // Walls: the column 10 px beside the old position stops the player.
    {"wall_left", &kRoom, 40, kAirY, -2, 0, 0, 0, 0, 3, 41, kAirY + kRest, 0, kRest, false, 0, 0, 0, 0},
    {"wall_right", &kRoom, 600, kAirY, 2, 0, 1, 0, 0, 3, 18 * 32 + 22, kAirY + kRest, 0, kRest, false, 0, 0, 0, 0},
    // Nearest with halves to even: 41.5 - 10 = 31.5 rounds to 32, column 1
    // (free); 41.4 - 10 = 31.4 rounds to 31, column 0 (the wall).
    {"wall_half_rounds_even", &kRoom, 41.5, kAirY, -1, 0, 0, 0, 0, 2, 40.5, kAirY + kRest, -1, kRest, true, 0, 2, 0, 0},
    {"wall_below_half", &kRoom, 41.4, kAirY, -1, 0, 0, 0, 0, 2, 41, kAirY + kRest, 0, kRest, false, 0, 0, 0, 0},
    // Walking left off the ledge's edge into the block: the moved place
    // (x 167) stands on the ledge, but the wall stop puts the player back at
    // x 169, over column 5 alone, where there is no floor: it keeps falling.
    {"wall_stop_off_ledge", &kLedge, 169, 136, -2, 0, 0, 0, 0, 2, 169, 136 + kRest, 0, kRest, false, 0, 0, 0, 0},
    // Sliding down along a wall keeps falling.
    {"wall_slide_falls", &kRoom, 40, kAirY, -2, 1.0, 0, 0, 0, 0, 41, kAirY + 1.056 * 1.1, 0, 1.056 * 1.1, false, 0, 0,
     0, 0},
    // Ceiling bump while rising: dy 0, jumptimer 3, snapped to row 2's middle.
    {"ceiling_bump", &kRoom, 100, 41, 0, -3, 3, 0, 0, 0, 100, 40, 0, 0, true, 3, 0, 0, 0},
    // A crouched player walks under the block; a standing one is stopped by it.
    {"crouch_under_gap", &kLowGap, 200, kFloorY, -1.5, 0, 0, 1, 0, 0, 198.5, kFloorY, -1.5, 0, true, 0, 0, 0, 1},
    {"standing_stopped_by_gap", &kLowGap, 200, kFloorY, -1.5, 0, 0, 0, 0, 0, 6 * 32 + 9, kFloorY, 0, 0, false, 0, 0, 1,
     0},
    // In water: swimming up with dy -1.5 rises 1.444 and leaves dy at -1;
    // speed is capped at 2 sideways.
    {"water_swim_up", &kPool, 100, 104, 0, -1.5, 3, 0, 0, 0, 100, 104 - 1.444, 0, -1, true, 0, 0, 0, 0},
    {"water_dx_cap", &kPool, 100, 104, 3, 0, 1, 0, 0, 0, 103, 104 + kRest, 2, kRest, true, 0, 0, 0, 0},
    // Falling into the pool: the speed is capped once the centre is in water.
    {"enter_water", &kPool, 100, 77, 0, 4, 3, 0, 0, 0, 100, 77 + 4.056 * 1.1, 0, 1, true, 0, 0, 0, 0},
    // Leaving the water upward: above the surface the cap is 5 again.
    {"leave_water", &kPool, 100, 80.5, 3, -1, 1, 0, 0, 0, 103, 80.5 - 0.944 / 1.11, 3, -0.944 / 1.11, true, 0, 0, 0, 0},
    // Below the map: the depth clamp.
    {"depth_clamp", &kRoom, 100, 4000.5, 0, 0, 3, 0, 0, 0, 100, 3984, 0, 0, true, 0, 0, 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, PlayerStepTest, ::testing::ValuesIn(kStepCases), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (ch == '.' || ch == '-') ch = '_';
  return n;
});

TEST_F(MotionTest, RestingPlayerCountsGroundFramesUpTo255) {
  LoadRows(kRoom);
  Tplayer& p = AddPlayer(100, kFloorY);
  for (int i = 0; i < 300; ++i) vrl::PlayerPhysics(0);
  EXPECT_EQ(p.groundframes, 255);
  EXPECT_DOUBLE_EQ(p.y, kFloorY);
  EXPECT_EQ(p.dy, 0);
}

TEST_F(MotionTest, OnGroundGuardMovesPlayerAtZeroTo100) {
  LoadRows(kRoom);
  Tplayer& p = AddPlayer(0, -3);
  vrl::PlayerOnGround(p);
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 100);
}

TEST_F(MotionTest, PlayerFarOutsideTheGridNeverCrashesAndStops) {
  // Positions outside 0..250 cells: the probes count them as wall and the
  // friction step stops the player, nothing else happens.
  LoadRows(kRoom);
  Tplayer& p = AddPlayer(9000, 100);
  p.dx = 4;
  p.dir = 3;
  EXPECT_TRUE(vrl::PlayerPhysics(0));
  EXPECT_EQ(p.dx, 0);
  Tplayer& q = AddPlayer(100, 100);
  q.x = std::numeric_limits<double>::infinity();
  vrl::PlayerPhysics(1);
  EXPECT_FALSE(vrl::PlayerInLiquid(q));
}

struct CellCase {
  double x, y;
  bool nearest_ok;
  int ncol, nrow;
  bool trunc_ok;
  int tcol, trow;
};

TEST(CellRounding, NearestAndTruncatedCells) {
  const CellCase cases[] = {
      {31.5, 8, true, 1, 0, true, 0, 0},     // 31.5 -> 32 (even); truncation keeps 31
      {32.5, 8, true, 1, 0, true, 1, 0},     // 32.5 -> 32 (even)
      {-0.5, 8, true, 0, 0, true, 0, 0},     // -0.5 -> -0, column 0
      {-31.4, 8, true, 0, 0, true, 0, 0},    // division toward zero: column 0
      {-31.9, 8, false, 0, 0, true, 0, 0},   // nearest -32 is column -1; truncated -31 is column 0
      {-32.0, 8, false, 0, 0, false, 0, 0},  // column -1: outside
      {0, 15.5, true, 0, 1, true, 0, 0},     // row: 15.5 -> 16
      {0, 8.5, true, 0, 0, true, 0, 0},      // 8.5 -> 8 (even)
      {8031, 4015, true, 250, 250, true, 250, 250},
      {8032, 0, false, 0, 0, false, 0, 0},  // column 251
  };
  for (const auto& c : cases) {
    int col = -7, row = -7;
    const bool n = vrl::NearestCell(c.x, c.y, col, row);
    EXPECT_EQ(n, c.nearest_ok) << c.x << "," << c.y;
    if (n) {
      EXPECT_EQ(col, c.ncol) << c.x;
      EXPECT_EQ(row, c.nrow) << c.y;
    }
    col = row = -7;
    const bool t = vrl::TruncCell(c.x, c.y, col, row);
    EXPECT_EQ(t, c.trunc_ok) << c.x << "," << c.y;
    if (t) {
      EXPECT_EQ(col, c.tcol) << c.x;
      EXPECT_EQ(row, c.trow) << c.y;
    }
  }
  int col, row;
  EXPECT_FALSE(vrl::NearestCell(std::nan(""), 0, col, row));
  EXPECT_FALSE(vrl::TruncCell(0, std::numeric_limits<double>::infinity(), col, row));
}

TEST_F(MotionTest, ProbesOfTheBody) {
  LoadRows(kLowGap);
  Tplayer& p = AddPlayer(176, kFloorY);  // under the block at column 5
  EXPECT_TRUE(vrl::PlayerOnGround(p));
  EXPECT_TRUE(vrl::PlayerHeadBlocked(p));
  EXPECT_TRUE(vrl::PlayerHitCeiling(p));  // a standing head would be in the block
  p.x = 300;
  EXPECT_FALSE(vrl::PlayerHeadBlocked(p));
  LoadRows(kPool);
  p.x = 100;
  p.y = 136;  // row 8: the lowest water row
  EXPECT_TRUE(vrl::PlayerInLiquid(p));
  EXPECT_FALSE(vrl::PlayerInLiquidFeet(p));  // y + 8 = row 9
  EXPECT_TRUE(vrl::PlayerInLiquidUpper(p));
  EXPECT_TRUE(vrl::PlayerInLiquidHead(p));   // y - 20 = row 7, water
  p.y = 88;                                  // row 5
  EXPECT_FALSE(vrl::PlayerInLiquidHead(p));  // row 4
}

TEST_F(MotionTest, ExtrapolationStepsByPing) {
  LoadRows(kRoom);
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  vrl::Vars().net_predict = 1;
  Tplayer& p = AddPlayer(100, kAirY);
  p.remote = 1;
  p.ping = 200;
  p.dx = 3;
  p.dir = 1;
  vrl::ExtrapolatePlayer(0);
  // 100 div (3 + 20 + 0) = 4 steps, plus one.
  EXPECT_DOUBLE_EQ(p.x, 100 + 5 * 3);
  p.x = 100;
  p.y = kAirY;
  p.dy = 0;
  p.ping = 700;  // latency 350, capped at 300: 300 div 23 = 13 steps + 1
  vrl::ExtrapolatePlayer(0);
  EXPECT_DOUBLE_EQ(p.x, 100 + 14 * 3);
  // A wall ends the steps early.
  p.x = 590;
  p.y = kAirY;
  p.dy = 0;
  p.dx = 3;
  vrl::ExtrapolatePlayer(0);
  EXPECT_DOUBLE_EQ(p.x, 18 * 32 + 22);
  EXPECT_EQ(p.dx, 0);
  // A local game never extrapolates.
  vrl::SetNetworkRole(vrl::NetRole::kLocal);
  p.x = 100;
  p.dx = 3;
  vrl::ExtrapolatePlayer(0);
  EXPECT_EQ(p.x, 100);
}

vrl::TMonoSprite& MakeCorpse(Tplayer& owner, double life) {
  vrl::TMonoSprite* o = vrl::FindFreeObject();
  o->objname = "corpse";
  o->dead = vrl::kObjLive;
  o->owner = vrl::PlayerHandle::Of(&owner);
  o->endx = life;
  o->subkind = 0;
  o->param2 = owner.dir;
  o->x = owner.x;
  o->y = owner.y;
  return *o;
}

TEST_F(MotionTest, CorpseFollowsDeadOwnerThenStays) {
  LoadRows(kRoom);
  Tplayer& owner = AddPlayer(100, kFloorY);
  owner.dead = 1;
  owner.drawx = 120;
  owner.drawy = kFloorY;
  vrl::Vars().corpsetime = 10;
  vrl::TMonoSprite& c = MakeCorpse(owner, 500);
  const int slot = vrl::GameObjectSlot(&c);
  vrl::CorpsePhysics(slot);
  EXPECT_DOUBLE_EQ(c.x, 120);
  EXPECT_DOUBLE_EQ(c.endx, 499);
  // Alive again after 20 frames: the corpse detaches and stays.
  for (int i = 0; i < 25; ++i) vrl::CorpsePhysics(slot);
  owner.dead = 0;
  owner.drawx = 300;
  vrl::CorpsePhysics(slot);
  EXPECT_EQ(c.subkind, 1);
  vrl::CorpsePhysics(slot);
  EXPECT_DOUBLE_EQ(c.x, 120);
  EXPECT_EQ(c.dead, vrl::kObjLive);
}

TEST_F(MotionTest, CorpseIsFreedWithoutOwnerOrLifeOrBelowTheMap) {
  LoadRows(kRoom);
  Tplayer& owner = AddPlayer(100, kFloorY);
  vrl::Vars().corpsetime = 0;
  vrl::TMonoSprite& a = MakeCorpse(owner, 0);  // corpsetime 0: freed in its first step
  vrl::CorpsePhysics(vrl::GameObjectSlot(&a));
  EXPECT_EQ(a.dead, vrl::kObjFree);

  vrl::Vars().corpsetime = 10;
  vrl::TMonoSprite& b = MakeCorpse(owner, 500);
  vrl::RemovePlayer(0);  // the owner leaves
  vrl::CorpsePhysics(vrl::GameObjectSlot(&b));
  EXPECT_EQ(b.dead, vrl::kObjFree);

  Tplayer& owner2 = AddPlayer(100, kFloorY);
  vrl::TMonoSprite& d = MakeCorpse(owner2, 500);
  d.subkind = 1;
  d.y = 4000.5;
  vrl::CorpsePhysics(vrl::GameObjectSlot(&d));
  EXPECT_EQ(d.dead, vrl::kObjFree);
}

TEST_F(MotionTest, CorpseFadesOverItsLastFramesAndIsDrawn) {
  LoadRows(kRoom);
  Tplayer& owner = AddPlayer(100, kFloorY);
  static int last_alpha;
  last_alpha = -1;
  vrl::WorldToFrame().DrawCorpse = [](const vrl::TMonoSprite&, const Tplayer&, int alpha) { last_alpha = alpha; };
  vrl::TMonoSprite& c = MakeCorpse(owner, 20);
  c.subkind = 1;
  vrl::CorpsePhysics(vrl::GameObjectSlot(&c));
  EXPECT_EQ(last_alpha, 200);
  c.endx = 100;
  vrl::CorpsePhysics(vrl::GameObjectSlot(&c));
  EXPECT_EQ(last_alpha, 255);
}

}  // namespace
}  // namespace vrltest
