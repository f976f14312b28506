// The weapon and shot messages: a server fires a client's request from its
// own state of that client's player (owned weapon, ammunition, reload,
// origin near the player, angle brought into 0..360); a client copies the
// server's projectiles once each, ends them on the server's word, and
// shows trails, beams and impacts.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "game/protocol/sounds.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/combat.h"
#include "game/world/weapons/launch_values.h"
#include "game/world/weapons/weapons.h"
#include "tests/net/event_test_support.h"

namespace vrltest {
namespace {

using openmap::CountObjects;
using openmap::FirstObject;

// Builds the request as the client would word it. The ammunition of 50 is only the client's claim,
// so a test can tell it apart from the 3 rounds the server holds. In the rail test the weapon
// field carries the beam's colour instead.
vrl::FireMsg Request(uint8_t weapon, uint16_t id, float x, float y, float angle) {
  return vrl::FireMsg{.weapon = weapon, .ammo = 50, .player = id, .aim = 0, .x = x, .y = y, .angle = angle};
}

// Puts the machine in the server's role, with a first player who owns a rocket launcher and a
// railgun, 3 rounds each. Player, clock, object list and outgoing queue are global state, so a
// test that loops over cases has to restore by hand whatever an earlier case changed.
class ShotServer : public EventTest {
 protected:
  void SetUp() override {
    EventTest::SetUp();
    BeServer();
    vrl::Tplayer& p = First();
    p.has_rl = p.has_rg = 1;
    p.ammo[vrl::WPN_ROCKET] = 3;
    p.ammo[vrl::WPN_RAILGUN] = 3;
  }
  static vrl::Tplayer& First() { return ById(kFirstId); }
  // The first player's launch point.
  static float LaunchX() { return static_cast<float>(First().x); }
  // Includes the server's own launch offset, so a request made from LaunchX() and LaunchY() names
  // exactly the point the server would choose itself.
  static float LaunchY() { return static_cast<float>(First().y + vrl::LaunchOffset(First())); }
  // Moves the clock without running a frame, so rockets fired earlier are still there to be
  // counted afterwards.
  void Later(uint32_t ms) { vrl::Frame().FrameTime += ms; }
};

// The first row is the control that fires. The refused rows start from the same state and depart
// from it in the sender, the weapon or what setup changes, so a refusal can be put down to that.
TEST_F(ShotServer, AFireRequestFiresOnlyAnOwnedLoadedWeaponOfTheSendersLivingPlayer) {
  const struct {
    const char* name;
    uint8_t weapon;
    const char* from;
    // Runs after the common reset, so its change is what the request meets. It is a plain function
    // pointer, so the lambdas in the table can't capture anything.
    void (*setup)(vrl::Tplayer& p);
    // Serves both as the number of rockets expected and as the number of rounds spent.
    int rockets;
  } cases[] = {
      {"owned rocket launcher", vrl::WPN_ROCKET, kFirstIp, [](vrl::Tplayer&) {}, 1},
      {"from another player", vrl::WPN_ROCKET, kSecondIp, [](vrl::Tplayer&) {}, 0},
      {"from a stranger", vrl::WPN_ROCKET, kStrangerIp, [](vrl::Tplayer&) {}, 0},
      {"not owned", vrl::WPN_ROCKET, kFirstIp, [](vrl::Tplayer& p) { p.has_rl = 0; }, 0},
      {"empty", vrl::WPN_ROCKET, kFirstIp, [](vrl::Tplayer& p) { p.ammo[vrl::WPN_ROCKET] = 0; }, 0},
      {"dead", vrl::WPN_ROCKET, kFirstIp, [](vrl::Tplayer& p) { p.health = 0; }, 0},
      {"no such weapon", 200, kFirstIp, [](vrl::Tplayer&) {}, 0},
      {"the shaft", vrl::WPN_SHAFT, kFirstIp, [](vrl::Tplayer& p) { p.has_sh = 1, p.ammo[5] = 9; }, 0},
      {"the match is over", vrl::WPN_ROCKET, kFirstIp, [](vrl::Tplayer&) { vrl::MatchFlow().MatchOver = 1; }, 0},
      {"the warm-up ends", vrl::WPN_ROCKET, kFirstIp, [](vrl::Tplayer&) { vrl::Match().warmupleft = 100; }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vrl::ResetGameObjects();
    // The clock stands still between rows, so traces of the first row's shot must go, or a later
    // refusal might come from the reload and not from the row's own condition.
    vrl::ResetFireRequests();
    vrl::OutgoingQueue().clear();
    PlayedSounds().clear();
    vrl::MatchFlow().MatchOver = 0;
    vrl::Match().warmupleft = 0;
    vrl::Tplayer& p = First();
    p.health = 100;
    p.has_rl = 1;
    p.ammo[vrl::WPN_ROCKET] = 3;
    c.setup(p);
    // Read after setup, because the "empty" row sets the count to 0. The control row goes from 3
    // to 2, and the others must keep what setup left.
    const uint8_t ammo_before = p.ammo[vrl::WPN_ROCKET];
    const std::vector<std::string> lines =
        From(c.from, EncodeEvent(Request(c.weapon, kFirstId, LaunchX(), LaunchY(), 90)));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(CountObjects("rocket"), c.rockets);
    EXPECT_EQ(p.ammo[vrl::WPN_ROCKET], ammo_before - c.rockets);
    // Refused requests make no sound (not even the empty click) and tell
    // no one.
    if (c.rockets == 0) {
      EXPECT_TRUE(PlayedSounds().empty());
      EXPECT_TRUE(vrl::OutgoingQueue().empty());
    } else {
      // The queue holds an entry for each recipient: one shot gives two, as the shooter's own
      // machine is told as well.
      EXPECT_EQ(QueuedKinds(), (std::vector<int>{vrl::MMP_SPAWNROCKET, vrl::MMP_SPAWNROCKET}));
    }
  }
}

TEST_F(ShotServer, TheServersAmmunitionCountsNotTheRequests) {
  First().ammo[vrl::WPN_ROCKET] = 1;
  vrl::FireMsg m = Request(vrl::WPN_ROCKET, kFirstId, LaunchX(), LaunchY(), 90);
  m.ammo = 200;
  From(kFirstIp, EncodeEvent(m));
  EXPECT_EQ(First().ammo[vrl::WPN_ROCKET], 0);
  // Well past the 800 ms reload, so only the empty launcher can refuse the second request,
  // although that one still claims 200 rounds.
  Later(2000);
  From(kFirstIp, EncodeEvent(m));
  EXPECT_EQ(CountObjects("rocket"), 1);
  EXPECT_EQ(First().ammo[vrl::WPN_ROCKET], 0);
}

TEST_F(ShotServer, ShotsComeNoFasterThanTheWeaponReloads) {
  // The rocket launcher reloads in 40 frames (800 ms); a shot may come up
  // to kReloadSlackMs early.
  const vrl::FireMsg m = Request(vrl::WPN_ROCKET, kFirstId, LaunchX(), LaunchY(), 90);
  // The earliest moment, counted from the previous shot, at which the next one is accepted.
  constexpr uint32_t kDue = 800 - vrl::kReloadSlackMs;
  const struct {
    uint32_t after_ms;
    // A running total, since objects are not reset between steps. The waits add up to 0, 100, 500,
    // kDue - 1 and kDue: the fourth request is 1 ms early and the fifth fires. Refused requests
    // therefore don't push the due time back. The last step, with no wait, shows that the second
    // shot starts a new reload; one round is still left then, so ammunition is not what stops it.
    int rockets;
  } steps[] = {{0, 1}, {100, 1}, {400, 1}, {kDue - 501, 1}, {1, 2}, {0, 2}};
  for (const auto& s : steps) {
    Later(s.after_ms);
    From(kFirstIp, EncodeEvent(m));
    EXPECT_EQ(CountObjects("rocket"), s.rockets) << s.after_ms;
  }
}

TEST_F(ShotServer, TheOriginMustLieNearThePlayerAndTheAngleIsBroughtInto0To360) {
  // An offset of 64 on both axes is accepted though the straight distance is about 90, so the axes
  // are judged separately; 65 on one axis is too far. A refused origin doesn't refuse the shot,
  // which then leaves from the server's own launch point. Angles wrap by whole turns: 450 - 360 =
  // 90, -30 + 360 = 330, -725 + 1080 = 355, and 720 becomes 0, not 360.
  const struct {
    float dx, dy, angle;
    bool origin_taken;
    double angle_after;
  } cases[] = {
      {10, -10, 90, true, 90}, {-64, 64, 450, true, 90},     {65, 0, -30, false, 330},
      {0, 500, 720, false, 0}, {-3000, 0, -725, false, 355},
  };
  for (const auto& c : cases) {
    vrl::ResetGameObjects();
    // Five shots are fired in all, more than the 3 rounds from SetUp, so each case refills and
    // then waits out the reload.
    First().ammo[vrl::WPN_ROCKET] = 3;
    Later(2000);
    From(kFirstIp, EncodeEvent(Request(vrl::WPN_ROCKET, kFirstId, LaunchX() + c.dx, LaunchY() + c.dy, c.angle)));
    const vrl::TMonoSprite* rocket = FirstObject("rocket");
    ASSERT_NE(rocket, nullptr) << c.dx;
    EXPECT_FLOAT_EQ(static_cast<float>(rocket->x), c.origin_taken ? LaunchX() + c.dx : LaunchX());
    EXPECT_FLOAT_EQ(static_cast<float>(rocket->y), c.origin_taken ? LaunchY() + c.dy : LaunchY());
    EXPECT_DOUBLE_EQ(rocket->fangle, c.angle_after) << c.angle;
  }
}

TEST_F(ShotServer, ARailRequestNeedsAColourOfTheTable) {
  for (uint8_t colour : {0, 9, 255}) {
    From(kFirstIp, EncodeEvent(vrl::FireRailMsg{Request(colour, kFirstId, LaunchX(), LaunchY(), 90)}));
    EXPECT_EQ(CountObjects("rail"), 0) << int{colour};
  }
  // Sent with no wait after the refusals. That it fires, and leaves 2 of 3 rounds, shows that
  // refused colours cost neither ammunition nor reload time.
  From(kFirstIp, EncodeEvent(vrl::FireRailMsg{Request(3, kFirstId, LaunchX(), LaunchY(), 90)}));
  const vrl::TMonoSprite* rail = FirstObject("rail");
  ASSERT_NE(rail, nullptr);
  EXPECT_EQ(rail->kindflag, 3);
  EXPECT_EQ(First().ammo[vrl::WPN_RAILGUN], 2);
  // SetUp never selects a weapon; the accepted request itself puts the railgun in the player's
  // hands.
  EXPECT_EQ(First().weapon, vrl::WPN_RAILGUN);
}

TEST_F(ShotServer, ContinuousWeaponsAreTakenAndPassedOnOnlyFromTheShootersMachine) {
  First().has_sh = 1;
  First().ammo[vrl::WPN_SHAFT] = 20;
  const struct {
    const char* name;
    Bytes message;
    // Reads from the shooter's state whether the weapon is running.
    bool (*on)(const vrl::Tplayer& p);
    std::vector<int> passed_on;  // kinds queued when the shooter sends it
  } cases[] = {
      {"gauntlet",
       EncodeEvent(vrl::GauntletMsg{.player = kFirstId, .aim = 0}),
       [](const vrl::Tplayer& p) { return p.gauntletframe != 0; },
       {vrl::MMP_GAUNTLET}},
      {"shaft",
       EncodeEvent(vrl::ShaftStartMsg{.ammo = 250, .player = kFirstId}),
       [](const vrl::Tplayer& p) { return p.shafting == 1; },
       // to every machine, the sender too; then the server's own start
       {vrl::MMP_SHAFTSTART, vrl::MMP_SHAFTSTART, vrl::MMP_SHAFTSTART, vrl::MMP_SHAFTSTART}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vrl::OutgoingQueue().clear();
    // The other machine goes first, while the weapon is still off; after the shooter's own message
    // the check for "off" could no longer succeed.
    From(kSecondIp, c.message);
    EXPECT_FALSE(c.on(First()));
    EXPECT_TRUE(vrl::OutgoingQueue().empty());
    From(kFirstIp, c.message);
    EXPECT_TRUE(c.on(First()));
    EXPECT_EQ(QueuedKinds(), c.passed_on);
  }
  // The shaft spent the server's ammunition, and told its count, not the
  // request's.
  EXPECT_EQ(First().ammo[vrl::WPN_SHAFT], 19);
  vrl::ShaftStartMsg told;
  // The loop's last row is the shaft, so the queue still holds its messages and the front one is
  // the relayed start. It carries 21, one more than the 20 rounds held before the start, and not
  // the 250 claimed.
  const vrl::TOutgoingMessage& relayed = vrl::OutgoingQueue().front();
  ASSERT_TRUE(vrl::DecodeMessage(relayed.data, relayed.length, told));
  EXPECT_EQ(told.ammo, 21);
  // The stop: only from the shooter's machine.
  vrl::OutgoingQueue().clear();
  From(kSecondIp, EncodeEvent(vrl::CeaseFireMsg{.player = kFirstId}));
  EXPECT_EQ(First().shafting, 1);
  From(kFirstIp, EncodeEvent(vrl::CeaseFireMsg{.player = kFirstId}));
  EXPECT_EQ(First().shafting, 0);
  // The queue was cleared before both stops, so a single entry also proves that the refused one
  // was not passed on.
  EXPECT_EQ(QueuedKinds(), std::vector<int>{vrl::MMP_CEASEFIRE});
}

class ShotClient : public EventTest {
 protected:
  void SetUp() override {
    EventTest::SetUp();
    BeClient();
  }
  std::vector<std::string> FromServer(const Bytes& m) { return From(kEventServerIp, m); }
};

// Sending the same message twice must leave one object and one sound, so a repeat is recognised
// rather than spawned again.
TEST_F(ShotClient, EachAnnouncedProjectileIsCopiedOnce) {
  const struct {
    const char* name;
    Bytes message;
    const char* kind;
    int sound;
  } cases[] = {
      {"rocket",
       EncodeEvent(vrl::SpawnRocketMsg{.bfg = 0, .owner = kFirstId, .object = 77, .angle = 90, .x = 300, .y = 100}),
       "rocket", vrl::SND_ROCKET},
      {"bfg",
       EncodeEvent(vrl::SpawnRocketMsg{.bfg = 1, .owner = kFirstId, .object = 78, .angle = 90, .x = 300, .y = 100}),
       "rocket", vrl::SND_BFG_FIRE},
      {"plasma", EncodeEvent(vrl::SpawnPlasmaMsg{.owner = kFirstId, .object = 79, .angle = -90, .x = 300, .y = 100}),
       "plasma", vrl::SND_PLASMA},
      {"grenade",
       EncodeEvent(vrl::SpawnGrenadeMsg{
           .life = 5, .owner = kFirstId, .object = 80, .angle = 45, .x = 300, .y = 100, .dx = 1, .dy = -2}),
       "grenade", vrl::SND_GRENADE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vrl::ResetGameObjects();
    PlayedSounds().clear();
    FromServer(c.message);
    FromServer(c.message);  // a resent bundle
    EXPECT_EQ(CountObjects(c.kind), 1);
    EXPECT_EQ(CountSound(c.sound), 1);
    const vrl::TMonoSprite* o = FirstObject(c.kind);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->remotecopy, 1);
    EXPECT_EQ(o->x, 300);
    // Matters for the plasma row, whose angle is sent as -90 and must not be stored negative.
    EXPECT_GE(o->fangle, 0);
  }
  // An owner the client does not know, or a place that is no number: none.
  vrl::ResetGameObjects();
  Bytes nan_place = EncodeEvent(vrl::SpawnPlasmaMsg{.owner = kFirstId, .object = 5, .angle = 0, .x = 1, .y = 1});
  // Patches infinity into the encoded bytes, so the message keeps its proper length and kind and
  // only the place is unusable.
  PutFloat(nan_place, 7, std::numeric_limits<float>::infinity());
  FromServer(EncodeEvent(vrl::SpawnRocketMsg{.bfg = 0, .owner = 99, .object = 5, .angle = 0, .x = 1, .y = 1}));
  FromServer(nan_place);
  EXPECT_EQ(CountObjects("rocket") + CountObjects("plasma"), 0);
}

TEST_F(ShotClient, TheServersWordEndsProjectiles) {
  FromServer(EncodeEvent(vrl::SpawnGrenadeMsg{
      .life = 5, .owner = kFirstId, .object = 80, .angle = 45, .x = 300, .y = 100, .dx = 1, .dy = -2}));
  FromServer(EncodeEvent(vrl::SpawnPlasmaMsg{.owner = kFirstId, .object = 81, .angle = 0, .x = 300, .y = 100}));
  FromServer(EncodeEvent(vrl::ObjDestroyMsg{.zero = {}, .object = 80, .x = 310, .y = 120}));
  // The grenade explodes as a rocket does, where the server says.
  ASSERT_EQ(CountObjects("grenade"), 0);
  // No rocket was announced in this test, so an object of that kind can only be the grenade's
  // blast. Its place is the 310, 120 of the end message, not the 300, 100 where the grenade was
  // spawned.
  const vrl::TMonoSprite* blast = FirstObject("rocket");
  ASSERT_NE(blast, nullptr);
  EXPECT_EQ(blast->dead, vrl::kObjDying);
  EXPECT_EQ(blast->subkind, 1);
  EXPECT_EQ(blast->x, 310);
  EXPECT_EQ(blast->y, 120);
  FromServer(EncodeEvent(vrl::ObjDestroyMsg{.zero = {}, .object = 81, .x = 0, .y = 0}));
  EXPECT_EQ(CountObjects("plasma"), 0);
  EXPECT_EQ(FromServer(EncodeEvent(vrl::ObjDestroyMsg{.zero = {}, .object = 0, .x = 0, .y = 0})),
            Lines{"neterror: null TMP_cl_ObjDestroy..."});
  // An unknown object number is ignored without a word, unlike number 0, which prints an error.
  // The object may simply have ended here already.
  EXPECT_TRUE(FromServer(EncodeEvent(vrl::ObjDestroyMsg{.zero = {}, .object = 4444, .x = 0, .y = 0})).empty());
}

TEST_F(ShotClient, TrailsBeamsAndImpactsShowWithoutAShot) {
  FromServer(EncodeEvent(vrl::RailTrailMsg{
      .colour = 4, .start_x = 10, .shooter_x = 12, .shooter_y = 14, .start_y = 20, .end_x = 500, .end_y = 40}));
  const vrl::TMonoSprite* rail = FirstObject("rail");
  ASSERT_NE(rail, nullptr);
  // The trail is created already dying: it is there to be seen, not to act as a shot.
  EXPECT_EQ(rail->dead, vrl::kObjDying);
  EXPECT_EQ(rail->endx, 500);
  EXPECT_EQ(CountSound(vrl::SND_RAIL), 1);
  // A beam of a player nobody knows.
  EXPECT_EQ(FromServer(EncodeEvent(vrl::ShaftStreemMsg{.length = 9, .reserved = {}, .angle = 90, .owner = 99})),
            Lines{"neterror: MMP_SHAFTSTREEM: dxid owner not found"});
  EXPECT_EQ(CountObjects("shaft"), 0);
  FromServer(EncodeEvent(vrl::ShaftStreemMsg{.length = 9, .reserved = {}, .angle = 90, .owner = kFirstId}));
  FromServer(EncodeEvent(vrl::ShaftStreemMsg{.length = 9, .reserved = {}, .angle = 90, .owner = kFirstId}));
  // Two messages for the same owner leave one beam, so a repeated message doesn't pile up objects.
  EXPECT_EQ(CountObjects("shaft"), 1);
  // An impact whose shooter is unknown still puffs, silently.
  PlayedSounds().clear();
  FromServer(EncodeEvent(vrl::BulletImpactExMsg{.weapon = 1, .x = 100, .y = 100, .shooter = 99}));
  EXPECT_EQ(CountObjects("shots2"), 1);
  EXPECT_TRUE(PlayedSounds().empty());
  FromServer(EncodeEvent(vrl::BulletImpactExMsg{.weapon = 1, .x = 100, .y = 100, .shooter = kFirstId}));
  EXPECT_EQ(CountSound(vrl::SND_MACHINE), 1);
}

}  // namespace
}  // namespace vrltest
