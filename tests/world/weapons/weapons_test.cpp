/*
 * Fires weapons through FireWeapon and the single-weapon Fire functions, then checks what each
 * shot leaves on the player, in the object pool, and in the recorded sounds, demo records and
 * network messages. FireWeapon adds the ownership, reload, countdown and connection gates, so
 * tests that call FireRocket or FireRail directly pass those by. Launch arguments of zero make the
 * shot start from the player; other values are flown as supplied. Players, objects, network role
 * and the recorder returned by Rec() are shared global state, so a test that fires several cases
 * clears what it counts between them.
 */
#include "game/world/weapons/weapons.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "common/byte_io.h"
#include "game/protocol/sounds.h"
#include "game/world/map/map_grid.h"
#include "game/world/objects/object_kinds.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/net_port.h"
#include "game/world/weapons/launch_values.h"
#include "tests/world/fixtures/combat_fixture.h"

namespace combattest {
namespace {

using vrl::TMonoSprite;
using vrl::Tplayer;

class WeaponsTest : public CombatTest {
 protected:
  // A player standing at (300, 100) facing right, aiming level, owning
  // every weapon with 10 rounds each.
  static Tplayer& Gunner(uint16_t dxid = 5) {
    Tplayer& p = AddPlayer("gunner", 300, 100, dxid);
    p.has_mg = p.has_sg = p.has_gl = p.has_rl = p.has_sh = p.has_rg = p.has_pg = p.has_bfg = 1;
    // Ammunition is indexed by weapon number 1 to 8. Weapon 0, the gauntlet, gets no rounds here.
    for (int w = 1; w <= 8; ++w) p.ammo[w] = 10;
    return p;
  }
};

// One row per weapon whose shot is a single object with a reload time. Weapon 5 is left out
// because its beam keeps refire at 0 and has its own test below.
struct WeaponCase {
  uint8_t weapon;
  const char* object;
  int sound;
  // Expected p.refire right after the shot, without and with haste.
  uint8_t refire, refire_haste;
  double speed;  // 0: not checked
};

const WeaponCase kWeaponCases[] = {
    {1, "machine", vrl::SND_MACHINE, 5, 4, 1.0},  {2, "shotgun", vrl::SND_SHOTGUN, 50, 40, 1.0},
    {3, "grenade", vrl::SND_GRENADE, 45, 30, 0},  {4, "rocket", vrl::SND_ROCKET, 40, 30, 6.0},
    {6, "rail", vrl::SND_RAIL, 85, 50, 1.0},      {7, "plasma", vrl::SND_PLASMA, 5, 5, 7.0},
    {8, "rocket", vrl::SND_BFG_FIRE, 12, 8, 7.0},
};

class FirePerWeapon : public WeaponsTest, public ::testing::WithParamInterface<WeaponCase> {};

TEST_P(FirePerWeapon, AmmoReloadSoundAndLaunch) {
  const auto& c = GetParam();
  for (bool haste : {false, true}) {
    // The haste pass starts from a clean state. Otherwise FirstObject could return the shot of the
    // first pass and CountSound would count two sounds instead of one.
    vrl::ResetGameObjects();
    vrl::ResetPlayers();
    Rec().sounds.clear();
    Tplayer& p = Gunner();
    p.haste = haste ? 10 : 0;
    p.weapon = c.weapon;
    vrl::FireWeapon(p);
    EXPECT_EQ(p.ammo[c.weapon], 9) << c.object;
    EXPECT_EQ(p.refire, haste ? c.refire_haste : c.refire) << c.object << haste;
    EXPECT_EQ(CountSound(c.sound), 1) << c.object;
    TMonoSprite* o = FirstObject(c.object);
    ASSERT_NE(o, nullptr) << c.object;
    EXPECT_EQ(o->owner.Get(), &p);
    EXPECT_EQ(o->dead, 0);
    EXPECT_EQ(o->layer, 1);
    EXPECT_DOUBLE_EQ(o->x, 300);
    EXPECT_DOUBLE_EQ(o->y, 95);  // standing: 5 above the centre
    // Angles run clockwise from straight up, with y growing downward: 0 is up, 90 right, 180 down
    // and 270 left.
    EXPECT_NEAR(o->fangle, 90, 1e-9);
    // Haste raises the plasma's flight speed from 7 to 9 but leaves its reload at 5. This branch
    // comes first, so the speed in the plasma row is not read.
    if (c.weapon == 7) {
      EXPECT_DOUBLE_EQ(o->speed, haste ? 9.0 : 7.0);
    } else if (c.speed > 0) {
      EXPECT_DOUBLE_EQ(o->speed, c.speed);
    }
  }
}

// Runs the test once per table row, so a weapon added to the table is covered without further
// code.
INSTANTIATE_TEST_SUITE_P(Weapons, FirePerWeapon, ::testing::ValuesIn(kWeaponCases));

// Facing left and aiming up, the shots leave up and to the left: every
// weapon takes the facing rule (one pixel toward the back) except the
// grenade launcher, and a negative angle becomes positive. The BFG ball
// flies like a rocket; only its demo record holds the angle with e = 0.
struct FacingCase {
  uint8_t weapon;
  const char* object;
  uint8_t kindflag;  // tells a BFG ball from a rocket
  int e;
};

// The BFG row must stay last: the record check after the loop reads the records and the player
// left by the final pass.
const FacingCase kFacingCases[] = {
    {1, "machine", 0, 1}, {2, "shotgun", 0, 1}, {3, "grenade", 0, 0},
    {4, "rocket", 0, 1},  {7, "plasma", 0, 1},  {8, "rocket", 1, 1},
};

// Repeats the launch formula independently, with e as the one-pixel shift. For the facing test, y
// gives 100 - 57 - 5 = 38 and x gives 300 - 230 - 1 = 69, so atan2 is about 28.84 degrees; less 90
// that is -61.16, returned as 298.84. With e = 0 the x term is 70 and the result about 298.50, a
// gap the 1e-9 tolerance easily tells apart.
double ExpectedAngle(const Tplayer& p, int e) {
  const double a = std::atan2(p.y - p.aimy - 5, p.x - p.aimx - e) * 57.29577951308232 - 90;
  return a < 0 ? a + 360 : a;
}

TEST_F(WeaponsTest, ShotAnglesFollowTheFacingRule) {
  for (const auto& c : kFacingCases) {
    vrl::ResetGameObjects();
    vrl::ResetPlayers();
    Rec().records.clear();
    Rec().recording = true;
    Tplayer& p = Gunner();
    p.dir = 2;
    p.aim = -32;
    p.weapon = c.weapon;
    vrl::FireWeapon(p);
    // Pins the aim point first, so a change in how dir and aim become aimx and aimy fails here and
    // not as a puzzling angle error.
    ASSERT_DOUBLE_EQ(p.aimx, 230) << c.object;
    ASSERT_DOUBLE_EQ(p.aimy, 57) << c.object;
    const TMonoSprite* shot = nullptr;
    for (int i = 0; i < vrl::kMaxObjects && shot == nullptr; ++i) {
      const auto* o = vrl::GameObject(i);
      if (o->dead == 0 && o->objname == c.object && o->kindflag == c.kindflag) shot = o;
    }
    ASSERT_NE(shot, nullptr) << c.object << int(c.weapon);
    EXPECT_NEAR(shot->fangle, ExpectedAngle(p, c.e), 1e-9) << int(c.weapon);
    EXPECT_GT(shot->fangle, 270);  // up and to the left
    EXPECT_LT(shot->fangle, 360);
  }
  // The BFG record: e = 0, no 360 added.
  const Bytes* r = FindRecord(vrl::DDEMO_FIREBFG);
  ASSERT_NE(r, nullptr);
  // The loop's player reference is out of scope, so the shooter is fetched again from slot 0.
  const Tplayer* p = vrl::Player(0);
  ASSERT_NE(p, nullptr);
  // The helper has already added 360 to the negative angle, so it is taken off again: the record
  // holds about -61.50. The tolerance is wider because the record stores the angle as a four-byte
  // float.
  EXPECT_NEAR(Real(r->data, 4), ExpectedAngle(*p, 0) - 360, 1e-4);
}

TEST_F(WeaponsTest, ProjectileLaunchFields) {
  Tplayer& p = Gunner();
  p.crouch = 1;
  vrl::FireRocket(p, 0, 0, 0);
  TMonoSprite* r = FirstObject("rocket");
  ASSERT_NE(r, nullptr);
  EXPECT_DOUBLE_EQ(r->y, 103);  // crouching: 3 below the centre
  EXPECT_EQ(r->halfsize, 3);
  EXPECT_EQ(r->counter, 750);
  EXPECT_EQ(r->kindflag, 0);
  EXPECT_EQ(r->subkind, 0);
  EXPECT_NE(r->dxid, 0);
  EXPECT_EQ(p.rl_shots, 1);
  vrl::FireBfg(p, 0, 0, 0);
  int bfg = 0;
  // The rocket fired above is still live and has the same object name, so the ball is found by its
  // kindflag and the two ids can be compared.
  for (int i = 0; i < vrl::kMaxObjects; ++i) {
    const auto* o = vrl::GameObject(i);
    if (o->dead == 0 && o->objname == "rocket" && o->kindflag == 1) {
      ++bfg;
      EXPECT_EQ(o->subkind, 2);
      EXPECT_NE(o->dxid, r->dxid);
    }
  }
  EXPECT_EQ(bfg, 1);
}

TEST_F(WeaponsTest, SuppliedAngleFliesUnchangedLocalAngleIsPositive) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  Tplayer& p = Gunner();
  vrl::FireRocket(p, 200, 90, -10);
  TMonoSprite* r = FirstObject("rocket");
  ASSERT_NE(r, nullptr);
  EXPECT_DOUBLE_EQ(r->fangle, -10);
  EXPECT_DOUBLE_EQ(r->x, 200);
  const Bytes* m = FindMessage(Rec().to_all, vrl::MMP_SPAWNROCKET);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->data.size(), 16u);
  EXPECT_TRUE(m->acknowledged);
  // The angle travels as a signed 16-bit whole number, so the word must be cast before a negative
  // value such as -10 compares equal.
  EXPECT_EQ(static_cast<int16_t>(Word(m->data, 6)), -10);
  EXPECT_EQ(Word(m->data, 4), r->dxid);

  // Locally, an aim up and to the left gives a negative angle that turns positive.
  vrl::ResetGameObjects();
  p.dir = 2;
  p.aim = -89;
  p.refire = 0;
  vrl::FireRocket(p, 0, 0, 0);
  r = FirstObject("rocket");
  ASSERT_NE(r, nullptr);
  const double raw = vrl::LaunchAngle(p, false, true);
  EXPECT_LT(raw, 0);
  EXPECT_DOUBLE_EQ(r->fangle, raw + 360);
}

TEST_F(WeaponsTest, BfgIdSharedByRecordAndMessage) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  Rec().recording = true;
  // The two bytes of the id differ, so a swapped byte order would show.
  Tplayer& p = Gunner(0x0405);
  vrl::FireBfg(p, 0, 0, 0);
  const Bytes* r = FindRecord(vrl::DDEMO_FIREBFG);
  const Bytes* m = FindMessage(Rec().to_all, vrl::MMP_SPAWNROCKET);
  ASSERT_NE(r, nullptr);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(r->data.size(), 20u);
  // The demo record and the network message must name the same shot: the id is at offset 0 in the
  // record and offset 4 in the message.
  EXPECT_EQ(Word(r->data, 0), Word(m->data, 4));
  EXPECT_EQ(Word(r->data, 2), 0x0405);
  EXPECT_EQ(m->data[1], 1);
  EXPECT_FLOAT_EQ(Real(r->data, 8), 300.0f);  // the shooter's launch point
  EXPECT_FLOAT_EQ(Real(r->data, 12), 95.0f);
}

TEST_F(WeaponsTest, ClientAsksServerAndMakesNoObject) {
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  Tplayer& p = Gunner(0x0708);
  p.weapon = 4;
  vrl::FireWeapon(p);
  EXPECT_EQ(CountObjects("rocket"), 0);
  // The client spends the round and starts the reload at once, without waiting for the server;
  // only the object and the sound are left out.
  EXPECT_EQ(p.ammo[4], 9);
  EXPECT_EQ(p.refire, 40);
  ASSERT_EQ(Rec().to_host.size(), 1u);
  const auto& d = Rec().to_host[0].data;
  ASSERT_EQ(d.size(), 19u);
  EXPECT_EQ(d[0], vrl::MMP_FIRE);
  EXPECT_EQ(d[1], 4);
  EXPECT_EQ(d[2], 10);  // ammunition before the shot
  EXPECT_EQ(Word(d, 3), 0x0708);
  EXPECT_FLOAT_EQ(Real(d, 7), 300.0f);
  EXPECT_FLOAT_EQ(Real(d, 11), 95.0f);
  EXPECT_FLOAT_EQ(Real(d, 15), 90.0f);
  EXPECT_FALSE(Rec().to_host[0].acknowledged);
  EXPECT_TRUE(Rec().sounds.empty());

  p.weapon = 6;
  p.refire = 0;
  vrl::Vars().railcolor = 5;
  vrl::FireWeapon(p);
  ASSERT_EQ(Rec().to_host.size(), 2u);
  EXPECT_EQ(Rec().to_host[1].data[0], vrl::MMP_FIRERAIL);
  // In the rail request byte 1 carries the shooter's rail colour, where the general fire request
  // has the weapon number.
  EXPECT_EQ(Rec().to_host[1].data[1], 5);
  EXPECT_EQ(CountObjects("rail"), 0);
}

// Ammunition is the probe: it drops only when a call gets through. Each step opens the previous
// gate before closing the next, so a refusal points to one cause.
TEST_F(WeaponsTest, FireWeaponGates) {
  Tplayer& p = Gunner();
  p.weapon = 4;
  p.has_rl = 0;
  vrl::FireWeapon(p);
  EXPECT_EQ(p.ammo[4], 10);  // not owned
  p.has_rl = 1;
  p.refire = 3;
  vrl::FireWeapon(p);
  EXPECT_EQ(p.ammo[4], 10);  // reloading
  p.refire = 0;
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  // The server refuses to fire at 150 and allows it again at 151, which fixes the exact edge of
  // the countdown.
  vrl::Match().warmupleft = 150;
  vrl::FireWeapon(p);
  EXPECT_EQ(p.ammo[4], 10);  // server countdown
  vrl::Match().warmupleft = 151;
  vrl::FireWeapon(p);
  EXPECT_EQ(p.ammo[4], 9);
  p.refire = 0;
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  // Static, so that the lambda can read it without a capture and the value outlives the test body
  // if the port keeps the callback.
  static int32_t countdown;
  vrl::NetPort().ServerCountdown = [] { return countdown; };
  for (int32_t c : {3, 2, 1}) {
    countdown = c;
    vrl::FireWeapon(p);
    EXPECT_EQ(p.ammo[4], 9) << c;
  }
  countdown = 4;
  vrl::FireWeapon(p);
  EXPECT_EQ(p.ammo[4], 8);
  p.refire = 0;
  // Zero lies outside the refused values 1 to 3 tried above, leaving the interrupted connection as
  // the gate under test.
  countdown = 0;
  vrl::ControlFrame().ConnectionInterrupted = 1;
  vrl::FireWeapon(p);
  EXPECT_EQ(p.ammo[4], 8);
}

// Every weapon shares the first step: a player dead beyond the dying state
// does not fire, an empty weapon clicks; neither spends ammo or makes a shot.
TEST_F(WeaponsTest, DeadOrEmptyWeaponMakesNoShot) {
  auto live_objects = [] {
    int n = 0;
    for (int i = 0; i < vrl::kMaxObjects; ++i)
      if (vrl::GameObject(i)->dead == vrl::kObjLive) ++n;
    return n;
  };
  for (uint8_t w = 1; w <= 8; ++w) {
    SCOPED_TRACE(static_cast<int>(w));
    for (bool empty : {false, true}) {
      vrl::ResetGameObjects();
      // A new player is needed for each pass, since an empty click starts noammotimer, and while
      // that runs a further call does not click again.
      vrl::ResetPlayers();
      Rec().sounds.clear();
      Tplayer& p = Gunner();
      p.weapon = w;
      if (empty) p.ammo[w] = 0;
      else p.dead = 2;
      vrl::FireWeapon(p);
      EXPECT_EQ(p.ammo[w], empty ? 0 : 10);
      EXPECT_EQ(live_objects(), 0);
      EXPECT_EQ(p.shafting, 0);
      EXPECT_EQ(CountSound(vrl::SND_NOAMMO), empty ? 1 : 0);
    }
  }
}

// A machine's own message goes by its role, acknowledged or plain as its
// kind's row says: a shaft start acknowledged from a server, plain from a
// client; a player sound plain from either.
TEST_F(WeaponsTest, SendFromThisMachineGoesByRoleAndRow) {
  const struct {
    vrl::NetRole role;
    bool shaft;
    bool acknowledged;
    size_t to_all, to_host;
  } cases[] = {{vrl::NetRole::kLocal, true, true, 0, 0},
               {vrl::NetRole::kServer, false, false, 1, 0},
               {vrl::NetRole::kServer, true, true, 1, 0},
               {vrl::NetRole::kClient, false, false, 0, 1},
               {vrl::NetRole::kClient, true, false, 0, 1}};
  for (const auto& c : cases) {
    // The unary plus promotes the byte to int, so the trace prints a number and not a character.
    SCOPED_TRACE(+vrl::RoleByte(c.role));
    SCOPED_TRACE(c.shaft);
    Rec().to_all.clear();
    Rec().to_host.clear();
    vrl::SetNetworkRole(c.role);
    if (c.shaft) vrl::SendFromThisMachine(vrl::ShaftStartMsg{.ammo = 7, .player = 9});
    else vrl::SendFromThisMachine(vrl::PlayerSoundMsg{.sound = 7, .player = 9});
    ASSERT_EQ(Rec().to_all.size(), c.to_all);
    ASSERT_EQ(Rec().to_host.size(), c.to_host);
    // A local game sends nothing, so there is no message to inspect and the acknowledged value in
    // its row is not used.
    if (c.role == vrl::NetRole::kLocal) continue;
    const Bytes& sent = c.role == vrl::NetRole::kServer ? Rec().to_all[0] : Rec().to_host[0];
    // The player id 9 takes two bytes, low byte first, hence 9, 0.
    EXPECT_EQ(sent.data, (std::vector<uint8_t>{c.shaft ? vrl::MMP_SHAFTSTART : vrl::MMP_PLAYERSOUND, 7, 9, 0}));
    EXPECT_EQ(sent.acknowledged, c.acknowledged);
  }
}

// Calling FireRocket directly shows that the check on dead is in the weapon function itself and
// not only in FireWeapon. The value 1 still fires; 2 does not.
TEST_F(WeaponsTest, DeadByteTwoStopsFiring) {
  Tplayer& p = Gunner();
  p.dead = 1;
  vrl::FireRocket(p, 0, 0, 0);
  EXPECT_EQ(p.ammo[4], 9);
  p.dead = 2;
  vrl::FireRocket(p, 0, 0, 0);
  EXPECT_EQ(p.ammo[4], 9);
}

TEST_F(WeaponsTest, EmptyWeaponClicksThenSwitches) {
  Rec().recording = true;
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  Tplayer& p = Gunner();
  p.ammo[4] = 0;
  p.weapon = 4;
  vrl::FireWeapon(p);
  EXPECT_EQ(CountSound(vrl::SND_NOAMMO), 1);
  EXPECT_EQ(p.noammotimer, 30);
  // The click leaves no reload, so the next FireWeapon call passes the reload gate and can reach
  // the switch.
  EXPECT_EQ(p.refire, 0);
  EXPECT_NE(FindRecord(vrl::DDEMO_NOAMMO), nullptr);
  const Bytes* m = FindMessage(Rec().to_all, vrl::MMP_PLAYERSOUND);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->data[1], 4);
  EXPECT_EQ(p.weaponchange, 0);
  vrl::FireWeapon(p);  // still held: switch to the best weapon that cannot hurt its owner
  EXPECT_EQ(p.weaponchange, 10);
  EXPECT_EQ(p.nextweapon, vrl::WPN_PLASMA);
  EXPECT_EQ(p.refire, 20);
  EXPECT_EQ(vrl::ControlFrame().WeaponBarTime1, vrl::Vars().weapbartime);
  EXPECT_EQ(CountSound(vrl::SND_NOAMMO), 1);
  // With the switch off nothing more happens until the click timer ends.
  vrl::Vars().weaponswitch_on_end = 0;
  p.refire = 0;
  p.weaponchange = 0;
  p.nextweapon = 4;
  vrl::FireWeapon(p);
  EXPECT_EQ(p.weaponchange, 0);
  EXPECT_EQ(p.nextweapon, 4);
  EXPECT_EQ(p.refire, 0);
}

// The expected values fit a sideways speed of (100 - |aim|) / 50 * 2.7, capped at 3: aim 80 gives
// 20 / 50 * 2.7 = 1.08, while aim 34 would give 3.564 and stays at 3. The vertical speed follows
// the sign of aim and stops at 4. Directions 0 and 2 throw left with spin 1, directions 1 and 3
// right with spin 2.
TEST_F(WeaponsTest, GrenadeLaunchVelocity) {
  Tplayer& p = Gunner();
  const struct {
    uint8_t dir;
    double aim;
    double dx, dy;
    uint8_t spin;
  } cases[] = {{2, 0, -3, 0, 1},
               {3, 0, 3, 0, 2},
               {3, -100, 0, -4, 2},
               {0, 100, 0, 4, 1},
               {3, 34, 3, 2, 2},
               {3, 80, 1.08, 4, 2},
               {1, 68, (32.0 / 50) * 2.7, 4, 2}};
  for (const auto& c : cases) {
    p.dir = c.dir;
    p.aim = c.aim;
    double dx, dy;
    uint8_t spin;
    vrl::GrenadeLaunchVelocity(p, dx, dy, spin);
    EXPECT_NEAR(dx, c.dx, 1e-9) << c.aim;
    EXPECT_NEAR(dy, c.dy, 1e-9) << c.aim;
    EXPECT_EQ(spin, c.spin);
  }
}

TEST_F(WeaponsTest, GrenadeObjectAndAnnouncement) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  Rec().recording = true;
  Tplayer& p = Gunner();
  p.dir = 2;
  vrl::FireGrenade(p, 0, 0, 0);
  TMonoSprite* g = FirstObject("grenade");
  ASSERT_NE(g, nullptr);
  EXPECT_DOUBLE_EQ(g->dx, -3);
  EXPECT_DOUBLE_EQ(g->dy, 0);
  EXPECT_EQ(g->param, 255);
  EXPECT_EQ(g->halfsize, 4);
  EXPECT_DOUBLE_EQ(g->gravity, 2.5);
  EXPECT_EQ(g->param2, 1);
  const Bytes* r = FindRecord(vrl::DDEMO_FIREGRENADE);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->data.size(), 33u);
  EXPECT_FLOAT_EQ(Real(r->data, 20), -3.0f);
  const Bytes* m = FindMessage(Rec().to_all, vrl::MMP_SPAWNGRENADE);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->data.size(), 24u);
  EXPECT_EQ(m->data[1], 1);
}

TEST_F(WeaponsTest, FunModesKeepAmmunition) {
  Tplayer& p = Gunner();
  vrl::MatchFlow().FunModes.alienblaster = 1;
  vrl::MatchFlow().FunModes.starbloom = 1;
  vrl::FireRail(p, 0, 0, 0, 0);
  EXPECT_EQ(p.refire, 2);
  // With both modes on, a shot leaves three rounds more than before it, 10 to 13, and reloads far
  // faster than usual: 2 instead of 85 for the rail, 10 instead of 45 for the grenade.
  EXPECT_EQ(p.ammo[6], 13);
  p.refire = 0;
  vrl::FireGrenade(p, 0, 0, 0);
  EXPECT_EQ(p.refire, 10);
  EXPECT_EQ(p.ammo[3], 13);
}

TEST_F(WeaponsTest, RailColourByController) {
  vrl::Vars().railcolor = 3;
  vrl::Vars().p2railcolor = 6;
  Tplayer& p = Gunner();
  vrl::FireRail(p, 0, 0, 0, 0);
  EXPECT_EQ(FirstObject("rail")->kindflag, 3);
  EXPECT_EQ(FirstObject("rail")->halfsize, 17);
  // FirstObject would otherwise keep returning the earlier rail. Refire needs no reset, because
  // FireRail is called without FireWeapon's reload gate.
  vrl::ResetGameObjects();
  p.control = 1;
  vrl::FireRail(p, 0, 0, 0, 0);
  EXPECT_EQ(FirstObject("rail")->kindflag, 6);
  vrl::ResetGameObjects();
  p.control = 2;
  p.railcolor = 8;
  p.botangle = 45;
  vrl::FireRail(p, 0, 0, 0, 0);
  EXPECT_EQ(FirstObject("rail")->kindflag, 8);
  EXPECT_DOUBLE_EQ(FirstObject("rail")->fangle, 45);
  vrl::ResetGameObjects();
  // A colour passed in wins over the player's own 8, and the supplied position replaces the
  // player's.
  vrl::FireRail(p, 2.0, 120, 80, 10);  // a server's request
  EXPECT_EQ(FirstObject("rail")->kindflag, 2);
  EXPECT_DOUBLE_EQ(FirstObject("rail")->x, 120);
}

TEST_F(WeaponsTest, ShaftSpendsPerCallAndMakesOneBeam) {
  Tplayer& p = Gunner();
  p.weapon = 5;
  vrl::FireWeapon(p);
  EXPECT_EQ(p.ammo[5], 9);
  EXPECT_EQ(p.shafting, 1);
  TMonoSprite* beam = FirstObject("shaft2");
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ(beam->param, 10);
  EXPECT_EQ(p.refire, 0);
  // Needs no refire reset, since the shaft leaves it at 0. Each call spends a round, but the
  // second adds neither a beam nor another start sound.
  vrl::FireWeapon(p);
  EXPECT_EQ(p.ammo[5], 8);
  EXPECT_EQ(CountObjects("shaft2"), 1);
  EXPECT_EQ(CountSound(vrl::SND_LG_START), 1);
}

TEST_F(WeaponsTest, GauntletStrokes) {
  Tplayer& p = Gunner();
  // No weapon is selected here: the test relies on a new player holding weapon 0.
  vrl::FireWeapon(p);
  EXPECT_EQ(CountObjects("gauntlet"), 1);
  EXPECT_EQ(p.refire, 1);
  EXPECT_EQ(p.gauntletframe, 1);
  EXPECT_EQ(CountSound(vrl::SND_GAUNTL_R1), 1);
  p.gauntlethittimer = 10;
  p.refire = 0;
  // The hit timer holds back only the stroke object; the animation frame still advances, going 1,
  // 2, 3 and back to 1.
  vrl::FireGauntlet(p);
  EXPECT_EQ(CountObjects("gauntlet"), 1);  // no stroke while the hit timer runs
  EXPECT_EQ(p.gauntletframe, 2);
  for (int i = 0; i < 3; ++i) vrl::FireGauntlet(p);
  EXPECT_EQ(p.gauntletframe, 2);  // 3, 1, 2
}

TEST_F(WeaponsTest, FullPoolLosesTheShotSilently) {
  // Fills every slot with a live object under a name no weapon uses, so any shot that got in would
  // show in the counts below.
  for (int i = 0; i < vrl::kMaxObjects; ++i) {
    vrl::GameObject(i)->dead = 0;
    vrl::GameObject(i)->objname = "smoke";
  }
  Tplayer& p = Gunner();
  for (uint8_t w = 1; w <= 8; ++w) {
    p.weapon = w;
    p.refire = 0;
    vrl::FireWeapon(p);
    // The round is spent even though no object could be made.
    EXPECT_EQ(p.ammo[w], 9) << int(w);
  }
  p.weapon = 0;
  p.refire = 0;
  vrl::FireWeapon(p);
  EXPECT_EQ(CountObjects("rocket") + CountObjects("rail") + CountObjects("gauntlet"), 0);
  EXPECT_EQ(p.shafting, 0);
}

}  // namespace
}  // namespace combattest
