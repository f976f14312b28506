/*
 * Places trace objects in a small map, runs one think call on each and reads back what the shot
 * did. The trace moves along its angle until it meets a player, a wall or the end of its reach,
 * and leaves its last point in endx and endy. Harm shows in the players' damagetaken or health,
 * while messages, demo records, marks and draws are collected behind Rec(). Network role, game
 * type and demo playback are shared state, so a test sets them before the think call that should
 * obey them. Cells are 32 by 16 pixels and angle 90 points right.
 */
#include "game/world/weapons/hitscan.h"

#include <cmath>
#include <limits>

#include "game/protocol/game_type.h"
#include "game/protocol/protocol.h"
#include "game/protocol/sounds.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/shootables.h"
#include "game/world/objects/object_kinds.h"
#include "game/world/players/players.h"
#include "game/world/weapons/damage.h"
#include "tests/world/fixtures/combat_fixture.h"

namespace combattest {
namespace {

using vrl::TMonoSprite;
using vrl::Tplayer;

// Adds an angle to the shots of the combat fixture. The objects live in the shared pool, so a test
// can keep the returned reference and read the end point, the flags and the dead state after the
// think call.
class HitscanTest : public CombatTest {
 protected:
  // A trace object of the kind at (x, y) along the angle.
  static TMonoSprite& Trace(const char* kind, Tplayer* owner, double x, double y, double angle) {
    TMonoSprite& o = Shot(kind, owner, x, y);
    o.fangle = angle;
    return o;
  }
};

// A rail goes through bodies, so it needs a mark per player already hit; without one, the later
// steps inside the same box would take 75 again and health would fall far below 25. The shooter is
// added first, which puts the three victims at indexes 1 to 3 of hitflags.
TEST_F(HitscanTest, RailPassesThroughThreePlayersAndStopsAtWall) {
  Tplayer& shooter = AddPlayer("s", 40, 100, 1);
  Tplayer* v[3] = {&AddPlayer("a", 150, 100, 2), &AddPlayer("b", 250, 100, 3), &AddPlayer("c", 350, 100, 4)};
  TMonoSprite& rail = Trace("rail", &shooter, 50, 100, 90);
  rail.halfsize = 17;
  rail.kindflag = 1;
  vrl::RailThink(rail);
  for (Tplayer* p : v) EXPECT_EQ(p->health, 25);  // 75 each, once
  for (int s = 1; s <= 3; ++s) EXPECT_EQ(rail.hitflags[s], 1);
  EXPECT_DOUBLE_EQ(rail.endx, 608);  // first pixel of the right border column
  EXPECT_DOUBLE_EQ(rail.endy, 100);
  EXPECT_DOUBLE_EQ(rail.x, 66);  // the drawn trail starts 16 pixels out
  // The rail stays in the pool as dying instead of being freed, because its trail is still to be
  // drawn while it fades.
  EXPECT_EQ(rail.dead, vrl::kObjDying);
  EXPECT_EQ(Rec().wall_marks, 1);
}

// With no other player on the map the rail can hit no one, so the streak of 2 must fall to 0
// within the same think call.
TEST_F(HitscanTest, RailThatMissesClearsStreak) {
  Tplayer& shooter = AddPlayer("s", 40, 100, 1);
  shooter.railstreak = 2;
  TMonoSprite& rail = Trace("rail", &shooter, 50, 100, 90);
  vrl::RailThink(rail);
  EXPECT_EQ(shooter.railstreak, 0);
}

// An ordinary rail takes 75 and would leave even an unarmoured player at 25. A victim with 200
// armour that still ends at 0 or below shows that the game type overrides both the damage and the
// armour. The type must be set before the rail thinks.
TEST_F(HitscanTest, RailInstagibInRailArena) {
  vrl::Vars().gametype = vrl::GT_RAILARENA;
  Tplayer& shooter = AddPlayer("s", 40, 100, 1);
  Tplayer& v = AddPlayer("v", 150, 100, 2);
  v.armor = 200;
  TMonoSprite& rail = Trace("rail", &shooter, 50, 100, 90);
  vrl::RailThink(rail);
  EXPECT_LE(v.health, 0);
}

// Pins the byte offsets of the demo record and the network message. The server role makes the
// message go out and the recording flag makes the record, so both are set before the shot. Sizes
// are asserted before any offset is read, which keeps the reads inside the data.
TEST_F(HitscanTest, RailRecordAndMessageLayouts) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  Rec().recording = true;
  Tplayer& shooter = AddPlayer("s", 40, 100, 7);
  TMonoSprite& rail = Trace("rail", &shooter, 50, 100, 90);
  rail.kindflag = 4;
  rail.dxid = 0x1234;
  vrl::RailThink(rail);
  const Bytes* r = FindRecord(vrl::DDEMO_FIRERAIL);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->data.size(), 25u);
  EXPECT_EQ(Word(r->data, 0), 0x1234);
  // The record holds the x at which the trace was placed, 50, while the message below holds the
  // shooter's own x, 40. The two layouts are not interchangeable.
  EXPECT_EQ(Word(r->data, 2), 50);
  EXPECT_EQ(Word(r->data, 10), 7);
  EXPECT_FLOAT_EQ(Real(r->data, 12), 608.0f);
  EXPECT_FLOAT_EQ(Real(r->data, 20), 90.0f);
  EXPECT_EQ(r->data[24], 4);
  const Bytes* m = FindMessage(Rec().to_all, vrl::MMP_RAILTRAIL);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->data.size(), 14u);
  EXPECT_TRUE(m->acknowledged);
  // The payload of a message starts at byte 1. A demo record keeps its kind outside the data, so
  // its payload starts at byte 0.
  EXPECT_EQ(m->data[1], 4);
  EXPECT_EQ(Word(m->data, 4), 40);    // owner x
  EXPECT_EQ(Word(m->data, 10), 608);  // end x
}

// The distance is measured from the start of the trace to the victim's centre, not to the edge of
// its box.
struct ShotgunCase {
  int distance;
  int damage;
};

// Joins the trace helper with the parameter, so each distance runs as a test of its own on a fresh
// fixture.
class ShotgunDistance : public HitscanTest, public ::testing::WithParamInterface<ShotgunCase> {};

// The map is widened to 40 columns, 1280 pixels, so that the victim at 1200 and the farthest
// start, 1200 - 999 = 201, both lie inside it. The shooter stands 40 pixels above the line of
// fire. Unlike the rail, a shotgun trace is freed in the call that fires it.
TEST_P(ShotgunDistance, DamageFallsWithDistance) {
  BuildMap(40, 15);
  const auto& c = GetParam();
  Tplayer& shooter = AddPlayer("s", 40, 60, 1);
  Tplayer& v = AddPlayer("v", 1200, 100, 2);
  TMonoSprite& o = Trace("shotgun", &shooter, 1200 - c.distance, 100, 90);
  vrl::TraceShotThink(o);
  EXPECT_EQ(v.damagetaken, c.damage) << c.distance;
  EXPECT_EQ(o.dead, vrl::kObjFree);
}

// Distance 0 starts the trace at the victim's centre and gives the full 75. The fall is not
// linear: the first 99 pixels cost 17 points, while the 699 pixels from 300 to 999 cost 11.
INSTANTIATE_TEST_SUITE_P(Rules, ShotgunDistance,
                         ::testing::Values(ShotgunCase{0, 75}, ShotgunCase{99, 58}, ShotgunCase{300, 24},
                                           ShotgunCase{999, 13}));

// The second player stands 100 pixels behind the first on the same line, so any damage there would
// mean that the trace went on after its first hit.
TEST_F(HitscanTest, MachineGunStopsAtFirstPlayer) {
  Tplayer& shooter = AddPlayer("s", 40, 100, 1);
  Tplayer& first = AddPlayer("a", 150, 100, 2);
  Tplayer& second = AddPlayer("b", 250, 100, 3);
  TMonoSprite& o = Trace("machine", &shooter, 50, 100, 90);
  vrl::TraceShotThink(o);
  EXPECT_EQ(first.damagetaken, 5);
  EXPECT_EQ(second.damagetaken, 0);
  EXPECT_DOUBLE_EQ(o.endx, 142);  // first point inside x - 9 .. x + 9
  EXPECT_GT(first.dx, 0);         // knocked away from the shot
  EXPECT_EQ(CountObjects("shots2"), 1);
  EXPECT_EQ(Rec().sprites, 0);  // no bullet mark in open air
}

// The player scans test the box before whether a slot is taken: an empty
// slot whose stale fields put a living player right at the shot is still
// no one, and a taken one there is hit by every kind of scan.
TEST_F(HitscanTest, EmptySlotAtTheShotIsNoVictim) {
  Tplayer& shooter = AddPlayer("s", 40, 100, 1);
  Tplayer& gone = AddPlayer("g", 300, 100, 2);
  // The slot number is taken while the player is still in it, since the storage has to be reached
  // by number after the removal.
  const int slot = vrl::PlayerSlot(&gone);
  vrl::RemovePlayer(slot);
  Tplayer& stale = vrl::SlotStorage(slot);
  stale.x = 150;
  stale.y = 100;
  stale.health = 100;
  // Writing the fields must not have made the slot taken again, or the refusals below would prove
  // nothing.
  ASSERT_FALSE(vrl::SlotTaken(slot));
  TMonoSprite& rocket = Shot("rocket", &shooter, 150, 100);
  TMonoSprite& bullet = Trace("machine", &shooter, 150, 100, 90);
  EXPECT_FALSE(vrl::ShotHitsPlayer(rocket));
  EXPECT_FALSE(vrl::ObjectHitsPlayer(bullet));
  EXPECT_FALSE(vrl::HitscanHitPlayer(bullet));
  EXPECT_EQ(stale.damagetaken, 0);
  // The counter-check: a real player at the same point is found by all three scans, so the
  // refusals above came from the empty slot and not from a point out of reach.
  Tplayer& there = AddPlayer("t", 150, 100, 3);
  EXPECT_TRUE(vrl::ShotHitsPlayer(rocket));
  EXPECT_TRUE(vrl::ObjectHitsPlayer(bullet));
  EXPECT_TRUE(vrl::HitscanHitPlayer(bullet));
  // Three scans found the player but the damage is one bullet's 5, so ShotHitsPlayer and
  // ObjectHitsPlayer only answer, and HitscanHitPlayer is the one that harms.
  EXPECT_EQ(there.damagetaken, 5);
}

// The shooter's own box may hold the point first in slot order: the scans
// pass over the shooter and find the player behind in a later slot.
TEST_F(HitscanTest, ShooterFirstInSlotOrderIsPassedOver) {
  Tplayer& shooter = AddPlayer("s", 150, 100, 1);
  Tplayer& v = AddPlayer("v", 156, 100, 2);
  // The point x 152 is 2 pixels from the shooter's centre and 4 from the victim's, so it lies in
  // both boxes.
  TMonoSprite& bullet = Trace("machine", &shooter, 152, 100, 90);
  EXPECT_TRUE(vrl::ObjectHitsPlayer(bullet));
  EXPECT_TRUE(vrl::HitscanHitPlayer(bullet));
  EXPECT_EQ(v.damagetaken, 5);
  EXPECT_EQ(shooter.damagetaken, 0);
  // With the victim gone only the shooter is left at the point. A false answer now shows that the
  // earlier hits were not on the shooter.
  vrl::RemovePlayer(vrl::PlayerSlot(&v));
  EXPECT_FALSE(vrl::ObjectHitsPlayer(bullet));
  EXPECT_FALSE(vrl::HitscanHitPlayer(bullet));
  EXPECT_EQ(shooter.damagetaken, 0);
}

// The victim's y is 100. Crouching, a shot 7 pixels above it passes and one 5 above hits;
// standing, one 21 above hits. The damage adds up over the four shots, so the expected values run
// 0, 5, 10, 10, and an unchanged number means a miss.
TEST_F(HitscanTest, CrouchingBoxStartsSixAbove) {
  Tplayer& shooter = AddPlayer("s", 40, 60, 1);
  Tplayer& v = AddPlayer("v", 150, 100, 2);
  v.crouch = 1;
  vrl::TraceShotThink(Trace("machine", &shooter, 50, 93, 90));
  EXPECT_EQ(v.damagetaken, 0);
  vrl::TraceShotThink(Trace("machine", &shooter, 50, 95, 90));
  EXPECT_EQ(v.damagetaken, 5);
  v.crouch = 0;
  vrl::TraceShotThink(Trace("machine", &shooter, 50, 79, 90));
  EXPECT_EQ(v.damagetaken, 10);
  vrl::TraceShotThink(Trace("machine", &shooter, 50, 123, 90));
  EXPECT_EQ(v.damagetaken, 10);  // y + 23 is outside
}

// The victim's box is met at 202, 8 pixels left of its centre, which is 152 from the beam's start.
// Without haste the beam ends after 150 pixels and falls 2 short; with haste it gets there and
// stops. kindflag holds the length actually covered, hence 150 and then 152.
TEST_F(HitscanTest, ShaftReachDependsOnHaste) {
  Tplayer& shooter = AddPlayer("s", 50, 100, 1);
  Tplayer& v = AddPlayer("v", 210, 100, 2);  // 160 pixels away
  TMonoSprite& beam = Trace("shaft2", &shooter, 50, 100, 90);
  vrl::Vars().r_fx_shaft = 0;
  vrl::HitscanThink(beam);
  EXPECT_EQ(v.damagetaken, 0);
  EXPECT_EQ(beam.kindflag, 150);
  shooter.haste = 10;
  // The same object is run again, so its place and angle are put back in case the first call moved
  // them.
  beam.x = 50;
  beam.fangle = 90;
  vrl::HitscanThink(beam);
  EXPECT_GE(v.damagetaken, 2);
  EXPECT_LE(v.damagetaken, 3);
  EXPECT_EQ(beam.kindflag, 152);
  EXPECT_GT(Rec().draws, 0);  // beam sprites
}

TEST_F(HitscanTest, ShaftBandNeedsItsImage) {
  Tplayer& shooter = AddPlayer("s", 50, 100, 1);
  TMonoSprite& beam = Trace("shaft2", &shooter, 50, 100, 90);
  vrl::Vars().r_fx_shaft = 1;
  vrl::HitscanThink(beam);  // no image installed: pattern width 0, nothing drawn
  EXPECT_EQ(Rec().draws, 0);
  // The frame hook now reports an image 64 pixels wide, and the whole band comes out as a single
  // draw.
  vrl::WorldToFrame().ImagePatternSize = [](int, int& w, int& h) { w = 64, h = 16; };
  beam.x = 50;
  vrl::HitscanThink(beam);
  EXPECT_EQ(Rec().draws, 1);
}

// The near face of the box is 8 pixels before the centre. At x 125 that is 17 pixels from the
// stroke and within its 20 steps; at 135 it is 27 and out of reach, so the damage stays at the 35
// of the first stroke.
TEST_F(HitscanTest, GauntletReachAndHitTimer) {
  Tplayer& shooter = AddPlayer("s", 100, 100, 1);
  Tplayer& near = AddPlayer("n", 125, 100, 2);
  TMonoSprite& stroke = Trace("gauntlet", &shooter, 100, 100, 90);
  vrl::TraceShotThink(stroke);
  EXPECT_EQ(near.damagetaken, 35);
  EXPECT_EQ(shooter.gauntlethittimer, 25);
  EXPECT_EQ(CountSound(vrl::SND_GAUNTL_A), 1);
  near.x = 135;  // 35 pixels: beyond the 20 steps
  shooter.gauntlethittimer = 0;
  vrl::TraceShotThink(Trace("gauntlet", &shooter, 100, 100, 90));
  EXPECT_EQ(near.damagetaken, 35);
}

// Code 37 marks a brick that is solid yet does not stop a shot, so a full column of them leaves
// the end at the border, 608. The shot's y of 100 falls in row 6 (100 / 16), so one code 54 cell
// there is enough to stop it at 10 * 32 = 320.
TEST_F(HitscanTest, EmptyBrickLetsTracesPass) {
  for (int y = 1; y < 14; ++y) SetCell(10, y, 37, 1);
  TMonoSprite& o = Trace("machine", nullptr, 50, 100, 90);
  vrl::TraceShotThink(o);
  EXPECT_DOUBLE_EQ(o.endx, 608);
  SetCell(10, 6, 54, 1);  // a real wall in the way
  TMonoSprite& o2 = Trace("machine", nullptr, 50, 100, 90);
  vrl::TraceShotThink(o2);
  EXPECT_DOUBLE_EQ(o2.endx, 320);
}

// Huge, infinite and NaN input must neither hang the trace nor leave a broken end point. The step
// limit bounds the distance covered, with a NaN origin measured from 0.
TEST_F(HitscanTest, TracesFromAnyOriginOrAngleEnd) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double x, y, angle;
  } cases[] = {{-5000, -5000, 135}, {100000, 50, 270}, {100, 100, 1e12}, {100, 100, -1e12},
               {100, 100, nan},     {100, 100, inf},   {nan, 100, 90},   {100, 100, -720.4}};
  for (const auto& c : cases) {
    TMonoSprite& o = Trace("rail", nullptr, c.x, c.y, c.angle);
    vrl::HitscanThink(o);
    EXPECT_TRUE(std::isfinite(o.endx) && std::isfinite(o.endy));
    EXPECT_LT(std::fabs(o.endx - (std::isfinite(c.x) ? c.x : 0)), vrl::kMaxTraceSteps + 1.0);
  }
  // An origin inside the map ends at the border within the map.
  TMonoSprite& o = Trace("rail", nullptr, 100, 100, -720.4 + 360 * 3);
  // The angle is 359.6, almost straight up, and the map is 15 rows of 16 pixels, hence the range 0
  // to 240.
  vrl::HitscanThink(o);
  EXPECT_GE(o.endy, 0);
  EXPECT_LE(o.endy, 240);
}

TEST_F(HitscanTest, ShootablesAreDecidedOnlyByLocalGameAndServer) {
  // A shootable button and a door trigger on the trace's way, and the door
  // the trigger opens.
  auto& so = vrl::SpecialObjs();
  so.NoSpecialObjects = 0;
  // This is the highest slot in use, not the number of objects: slots 0 to 2 are filled.
  so.SpecialObjectMax = 2;
  vrl::TSpecialObject& button = so.SpecialObjects[0];
  vrl::TSpecialObject& trigger = so.SpecialObjects[1];
  vrl::TSpecialObject& door = so.SpecialObjects[2];
  // A shot that decides presses the button and opens the door, so all three records are rebuilt
  // before each case.
  auto reset = [&] {
    button = vrl::TSpecialObject{};
    button.active = 1;
    button.objtype = vrl::SOBJ_BUTTON;
    button.x = 17;
    button.y = 6;
    button.wait = 50;
    button.aux = 1;  // shootable
    trigger = DoorTriggerRecord(18, 6);
    door = ClosedDoorRecord();
  };
  // The role alone is not enough: a local game that plays a demo back must leave the objects alone
  // too, as the last case shows.
  const struct {
    vrl::NetRole role;
    uint8_t playing;
    bool decides;
  } cases[] = {{vrl::NetRole::kLocal, 0, true},
               {vrl::NetRole::kServer, 0, true},
               {vrl::NetRole::kClient, 0, false},
               {vrl::NetRole::kLocal, 1, false}};
  for (const auto& c : cases) {
    reset();
    vrl::SetNetworkRole(c.role);
    vrl::Match().DemoPlaying = c.playing;
    // The trace starts in column 17 (550 / 32), the button's cell, and crosses the trigger's
    // column 18 before the wall at 608.
    vrl::TraceShotThink(Trace("machine", nullptr, 550, 100, 90));
    EXPECT_EQ(button.targetname, c.decides ? 1 : 0) << +vrl::RoleByte(c.role);  // pressed
    EXPECT_EQ(door.target, c.decides ? 0 : 1) << +vrl::RoleByte(c.role);        // opened
  }
}

TEST_F(HitscanTest, ListedShootablesFollowTheTableWhileHeld) {
  // Other types between them, so a list that is off by a slot or stale
  // misses the button or the trigger.
  auto& so = vrl::SpecialObjs();
  so.NoSpecialObjects = 0;
  so.SpecialObjectMax = 4;
  auto put = [&](int slot, uint8_t type, uint16_t x, uint16_t y) -> vrl::TSpecialObject& {
    vrl::TSpecialObject& o = so.SpecialObjects[slot];
    o = vrl::TSpecialObject{};
    o.active = 1;
    o.objtype = type;
    o.x = x;
    o.y = y;
    return o;
  };
  put(0, vrl::SOBJ_TELEPORT, 17, 6);
  vrl::TSpecialObject& button = put(1, vrl::SOBJ_BUTTON, 17, 6);
  button.wait = 50;
  button.aux = 1;  // shootable
  put(2, vrl::SOBJ_AREA_PUSH, 2, 2);
  vrl::TSpecialObject& trigger = put(3, vrl::SOBJ_DOORTRIGGER, 18, 6);
  trigger.lenght = 1;
  // The trigger's target and the door's targetname share the number 7, which links the two.
  trigger.target = 7;
  vrl::TSpecialObject& door = put(4, vrl::SOBJ_DOOR, 5, 10);
  door.lenght = 1;
  door.targetname = 7;
  door.target = 1;  // closed
  door.wait = 100;

  // The lists stay held for as long as this object lives, here to the end of the test. When they
  // are found dropped further down, the load did it and not the end of the scope.
  const vrl::ShootablesHolder held;
  ASSERT_TRUE(vrl::HeldButtonSlots().held);
  vrl::TraceShotThink(Trace("machine", nullptr, 550, 100, 90));
  EXPECT_EQ(button.targetname, 1);  // pressed
  EXPECT_EQ(door.target, 0);        // opened

  // A load rewrites slot 0 as a button while the lists are held: the lists
  // are dropped and the new button is found.
  vrl::TSpecialObject rec;
  rec.objtype = vrl::SOBJ_BUTTON;
  rec.x = 17;
  rec.y = 6;
  rec.wait = 50;
  rec.aux = 1;
  int counter = 0;
  // With the counter at 0 the record goes into slot 0, over the teleport. A list built before the
  // load has no button there, so keeping it would make the next shot miss the new one.
  vrl::LoadSpecialObject(rec, counter);
  EXPECT_FALSE(vrl::HeldButtonSlots().held);
  vrl::TraceShotThink(Trace("machine", nullptr, 550, 100, 90));
  EXPECT_EQ(so.SpecialObjects[0].targetname, 1);
}

// A copy of another machine's shot and a shot played back from a demo still need the right end
// point for drawing, so the player scan runs but the damage is left out.
TEST_F(HitscanTest, CopiesAndPlaybackNeverDamage) {
  Tplayer& v = AddPlayer("v", 150, 100, 2);
  TMonoSprite& copy = Trace("shaft2", nullptr, 50, 100, 90);
  copy.remotecopy = 1;
  vrl::HitscanThink(copy);
  EXPECT_EQ(v.health, 100);
  EXPECT_DOUBLE_EQ(copy.endx, 142);  // still stops at the player
  vrl::Match().DemoPlaying = 1;
  TMonoSprite& played = Trace("rail", nullptr, 50, 100, 90);
  vrl::HitscanThink(played);
  EXPECT_EQ(v.health, 100);
  EXPECT_DOUBLE_EQ(played.endx, 142);
}

// The id 0x0203 has two different bytes, so a swapped byte order would show in both layouts. The
// message and the record carry the point of impact at 608, not the origin of the shot.
TEST_F(HitscanTest, ShotgunImpactAnnouncedByServerAndDemo) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  Rec().recording = true;
  Tplayer& shooter = AddPlayer("s", 40, 100, 0x0203);
  TMonoSprite& o = Trace("shotgun", &shooter, 50, 100, 90);
  vrl::TraceShotThink(o);
  const Bytes* m = FindMessage(Rec().to_all, vrl::MMP_BULLETIMPACTEX);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->data.size(), 8u);
  EXPECT_EQ(m->data[1], 2);
  EXPECT_EQ(Word(m->data, 2), 608);
  EXPECT_EQ(Word(m->data, 4), 100);
  EXPECT_EQ(Word(m->data, 6), 0x0203);
  const Bytes* r = FindRecord(vrl::DDEMO_FIRESHOTGUN);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->data.size(), 25u);
  EXPECT_EQ(Word(r->data, 2), 608);
  EXPECT_EQ(Word(r->data, 10), 0x0203);
  EXPECT_EQ(CountObjects("shots"), 2);
  EXPECT_EQ(Rec().sprites, 4);  // two pellet marks per puff on the wall
}

}  // namespace
}  // namespace combattest
