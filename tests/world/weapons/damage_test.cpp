/*
 * Checks what one hit does: how it is split between armour and health, what it scores, and which
 * sounds, corpses, messages, demo records and match endings follow. Tests place players and a shot
 * through the fixture, call DamagePlayer directly or reach it through splash and shot contact,
 * then read the players' fields and what Rec() collected. Role, game type, limits and match state
 * are globals read during the hit, so they are set before the call. Two tables drive the armour
 * arithmetic and the frag limit; the other tests each arrange their own scene.
 */
#include "game/world/weapons/damage.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "game/protocol/game_type.h"
#include "game/protocol/protocol.h"
#include "game/protocol/sounds.h"
#include "game/world/weapons/obituaries.h"
#include "tests/world/fixtures/combat_fixture.h"

namespace combattest {
namespace {

using vrl::TMonoSprite;
using vrl::Tplayer;

// One row of the armour table. The shot's kind and subkind select the rule together: "rocket" is a
// rocket with subkind 0, a grenade with 1 and a BFG ball with 2. With self set, the victim is also
// the shooter.
struct DamageCase {
  const char* name;
  const char* kind;
  uint8_t subkind;
  bool self;
  bool attacker_quad;
  bool victim_battle;
  int32_t damage;
  int32_t armor;
  int32_t expect_health;
  int32_t expect_armor;
};

// Health 100 before every hit.
const DamageCase kDamageCases[] = {
    {"full armour", "rail", 0, false, false, false, 100, 100, 67, 33},
    {"armour exhausted mid-hit", "rail", 0, false, false, false, 100, 10, 10, 0},
    // 67 % of 50 is 33.5 and 33 % of 50 is 16.5: both ties go to the even side.
    {"half ties with armour", "shotgun", 0, false, false, false, 50, 100, 84, 66},
    {"half ties without armour", "shotgun", 0, false, false, false, 50, 0, 50, 0},
    {"own rocket halves", "rocket", 0, true, false, false, 100, 0, 50, 0},
    {"own BFG ball halves", "rocket", 2, true, false, false, 100, 0, 50, 0},
    {"own rocket, quad, then battle suit", "rocket", 0, true, true, true, 100, 0, 25, 0},
    {"grenade capped at 65", "rocket", 1, false, false, false, 100, 0, 35, 0},
    {"capped grenade tripled by quad", "rocket", 1, false, true, false, 100, 0, -95, 0},
    {"battle suit halves a bullet", "machine", 0, false, false, true, 5, 0, 98, 0},
    {"quad triples a bullet", "machine", 0, false, true, false, 5, 0, 85, 0},
    {"zero damage", "machine", 0, false, false, false, 0, 50, 100, 50},
};

class DamageTable : public CombatTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamageTable, ArmourQuadAndBattleSuit) {
  const DamageCase& c = GetParam();
  Tplayer& victim = AddPlayer("victim", 300, 100, 11);
  Tplayer& other = AddPlayer("shooter", 100, 100, 12);
  // For a self hit both names refer to one player, so the quad and the battle suit set below end
  // up on the same man.
  Tplayer& attacker = c.self ? victim : other;
  victim.armor = c.armor;
  if (c.attacker_quad) attacker.quad = 30;
  if (c.victim_battle) victim.battle = 30;
  TMonoSprite& shot = Shot(c.kind, &attacker, 300, 100, c.subkind);
  // 67 % goes to armour and 33 % to health, and what the armour cannot hold falls through to
  // health: 100 damage on 10 armour takes 10 + 57 + 33, leaving health 10. The grenade's cap comes
  // before the quad: 65 * 3 = 195, so 100 becomes -95. Own rocket with quad and battle suit: 100 *
  // 3 / 2 / 2 = 75, leaving 25.
  vrl::DamagePlayer(victim, c.damage, shot, vrl::DIE_WEAPON);
  EXPECT_EQ(victim.health, c.expect_health) << c.name;
  EXPECT_EQ(victim.armor, c.expect_armor) << c.name;
  EXPECT_EQ(CountSound(vrl::SND_PROTECT3), c.victim_battle ? 1 : 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Rules, DamageTable, ::testing::ValuesIn(kDamageCases));

TEST_F(CombatTest, TeamMateRocketWithoutTeamDamageHurtsNothingButIsReported) {
  vrl::Vars().gametype = 2;
  vrl::Vars().sv_teamdamage = 0;
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  Tplayer& a = AddPlayer("a", 100, 100, 1);
  Tplayer& b = AddPlayer("b", 300, 100, 2);
  a.team = b.team = 0;
  // Entry 0 is the sound for health above 75; it is the one to expect because the blocked hit
  // leaves health at 100.
  b.painsounds[0] = 300;
  TMonoSprite& rocket = Shot("rocket", &a, 300, 100);
  vrl::DamagePlayer(b, 100, rocket, vrl::DIE_WEAPON);
  EXPECT_EQ(b.health, 100);
  EXPECT_EQ(CountSound(300), 1);  // the pain sound still plays
  const Bytes* m = FindMessage(Rec().to_all, vrl::MMP_DAMAGE);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->data.size(), 18u);
  EXPECT_EQ(m->data[1], 4);          // rocket launcher
  EXPECT_EQ(Word(m->data, 4), 2);    // victim
  EXPECT_EQ(Word(m->data, 6), 1);    // attacker
  EXPECT_EQ(Word(m->data, 8), 100);  // health
  EXPECT_FLOAT_EQ(Real(m->data, 10), 300.0f);
}

TEST_F(CombatTest, NothingHappensOnClientInDemoAfterMatchOrWithGod) {
  Tplayer& a = AddPlayer("a", 100, 100, 1);
  Tplayer& b = AddPlayer("b", 300, 100, 2);
  TMonoSprite& rail = Shot("rail", &a);
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  vrl::DamagePlayer(b, 50, rail, 0);
  // Each block is lifted before the next one is set, so every hit meets exactly one of them. The
  // single health check after the fourth hit covers all four.
  vrl::SetNetworkRole(vrl::NetRole::kLocal);
  vrl::Match().DemoPlaying = 1;
  vrl::DamagePlayer(b, 50, rail, 0);
  vrl::Match().DemoPlaying = 0;
  vrl::MatchFlow().MatchOver = 1;
  vrl::DamagePlayer(b, 50, rail, 0);
  vrl::MatchFlow().MatchOver = 0;
  vrl::MatchFlow().FunModes.god = 1;
  vrl::DamagePlayer(b, 50, rail, 0);
  EXPECT_EQ(b.health, 100);
  b.control = 2;  // god mode does not shield bots
  vrl::DamagePlayer(b, 50, rail, 0);
  EXPECT_LT(b.health, 100);
}

TEST_F(CombatTest, KillScoresFragPrintsObituaryAndLeavesCorpse) {
  Tplayer& a = AddPlayer("^1Killer", 100, 100, 1);
  Tplayer& b = AddPlayer("Victim", 300, 100, 2);
  b.health = 50;
  TMonoSprite& rail = Shot("rail", &a, 300, 100);
  vrl::DamagePlayer(b, 75, rail, vrl::DIE_WEAPON);
  EXPECT_EQ(b.health, 50 - 75);
  EXPECT_EQ(a.frags, 1);
  EXPECT_EQ(a.kills, 1);
  EXPECT_EQ(b.deaths, 1);
  EXPECT_EQ(a.rg_hits, 1);
  // The kill starts the window in which another kill counts as excellent;
  // ExcellentAndImpressiveRewards relies on it still running.
  EXPECT_EQ(a.excellenttimer, 250);
  EXPECT_EQ(LastLine(), "Victim ^7^nwas railed by ^1Killer");
  EXPECT_EQ(CountObjects("corpse"), 1);
  EXPECT_EQ(b.damagetaken, 75 - 25);  // the part beyond death does not count
  EXPECT_EQ(a.damagegiven, 75 - 25);
}

TEST_F(CombatTest, CorpseOrGibsByHealthAfterDeath) {
  Tplayer& a = AddPlayer("a", 100, 100, 1);
  Tplayer& b = AddPlayer("b", 300, 100, 2);
  Tplayer& c = AddPlayer("c", 400, 100, 3);
  // Without recording there would be no corpse record in any case, and the null check after the
  // gibbed player would prove nothing.
  Rec().recording = true;
  b.health = 1;
  c.health = 1;
  TMonoSprite& rocket = Shot("rocket", &a, 300, 100);
  // 59 damage: 40 to armour-less health... health 1 - 40 - 19.47 -> -58: gibbed.
  vrl::DamagePlayer(c, 59, rocket, 0);
  EXPECT_LT(c.health, -39);
  EXPECT_EQ(CountObjects("corpse"), 0);
  EXPECT_EQ(FindRecord(vrl::DDEMO_CORPSE), nullptr);
  vrl::DamagePlayer(b, 60, rocket, 0);  // 1 - 40 - 19.8 = -58.8 -> -59: gibbed too
  EXPECT_EQ(CountObjects("corpse"), 0);
  Tplayer& d = AddPlayer("d", 500, 100, 4);
  d.health = 1;
  vrl::DamagePlayer(d, 60 - 30, rocket, 0);  // 1 - 20 - 9.9 = -28.9 -> -29: corpse
  EXPECT_EQ(d.health, -29);
  // Exactly one: the two players gibbed before him left none, so the object found below must be
  // his.
  EXPECT_EQ(CountObjects("corpse"), 1);
  ASSERT_NE(FindRecord(vrl::DDEMO_CORPSE), nullptr);
  EXPECT_EQ(Word(FindRecord(vrl::DDEMO_CORPSE)->data, 0), 4);
  const TMonoSprite* corpse = FirstObject("corpse");
  EXPECT_EQ(corpse->counter, 40);
  EXPECT_DOUBLE_EQ(corpse->endx, 500.0);
  EXPECT_EQ(corpse->owner.Get(), &d);
}

TEST_F(CombatTest, DeathAtExactlyMinus39LeavesCorpse) {
  Tplayer& a = AddPlayer("a", 100, 100, 1);
  Tplayer& b = AddPlayer("b", 300, 100, 2);
  b.health = 100;
  TMonoSprite& rail = Shot("rail", &a);
  // 139 damage: 100 - 93 - 45.87 = -38.87 -> -39.
  vrl::DamagePlayer(b, 139, rail, 0);
  // The armour share is rounded on its own, 67 % of 139 = 93.13 to 93, while the 33 % share keeps
  // its fraction until the final health is rounded. Gibbing needs health below -39, so this is the
  // last value that leaves a corpse.
  EXPECT_EQ(b.health, -39);
  EXPECT_EQ(CountObjects("corpse"), 1);
}

TEST_F(CombatTest, SelfKillAndWorldDeathsCostAFrag) {
  Tplayer& a = AddPlayer("Me", 100, 100, 1);
  a.health = 10;
  TMonoSprite& own = Shot("rocket", &a, 100, 100, 2);
  // Subkind 2 makes it his own BFG ball, halved to 50, which is still enough to kill from health
  // 10.
  vrl::DamagePlayer(a, 100, own, 0);
  EXPECT_EQ(a.frags, -1);
  EXPECT_EQ(a.suicides, 1);
  EXPECT_EQ(LastLine(), "Me ^7^nblew himself up.");

  Tplayer& b = AddPlayer("Swimmer", 300, 100, 2);
  b.health = 5;
  // Lava has no shot of its own. An entry of the object table fills the parameter, and DIE_LAVA
  // names the cause.
  vrl::DamagePlayer(b, 50, *vrl::GameObject(0), vrl::DIE_LAVA);
  EXPECT_EQ(b.frags, -1);
  EXPECT_EQ(b.suicides, 1);
  EXPECT_EQ(b.deaths, 1);
  EXPECT_EQ(LastLine(), "Swimmer ^7^ndoes flip in lava.");
}

TEST_F(CombatTest, WarmUpKeepsFragsButHumiliationCounts) {
  // While warm-up time is left, a kill changes neither frags, kills nor deaths, but the gauntlet
  // reward is still given.
  vrl::Match().warmupleft = 100;
  Tplayer& a = AddPlayer("a", 100, 100, 1);
  Tplayer& b = AddPlayer("b", 110, 100, 2);
  b.health = 10;
  TMonoSprite& g = Shot("gauntlet", &a, 110, 100);
  vrl::DamagePlayer(b, 35, g, 0);
  EXPECT_EQ(a.frags, 0);
  EXPECT_EQ(a.kills, 0);
  EXPECT_EQ(b.deaths, 0);
  EXPECT_EQ(a.humiliation, 1);
  EXPECT_EQ(a.rewardkind, 3);
  EXPECT_EQ(CountSound(vrl::SND_HUMILIATION), 1);
}

TEST_F(CombatTest, ExcellentAndImpressiveRewards) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  Tplayer& a = AddPlayer("a", 100, 100, 1);
  Tplayer& b = AddPlayer("b", 300, 100, 2);
  a.excellenttimer = 10;
  // Two rail hits already stand, so this one is the third and earns impressive. It also kills
  // while excellenttimer runs, which earns excellent in the same call.
  a.railstreak = 2;
  b.health = 10;
  TMonoSprite& rail = Shot("rail", &a, 300, 100);
  vrl::DamagePlayer(b, 75, rail, 0);
  EXPECT_EQ(a.impressive, 1);
  EXPECT_EQ(a.railstreak, 0);
  EXPECT_EQ(a.excellent, 1);
  EXPECT_EQ(a.rewardkind, 2);  // excellent came last
  int pains = 0;
  // Despite the name of the message, these carry rewards: one is sent for each of the two, with
  // the id of the rewarded player in the word at offset 2.
  for (const auto& m : Rec().to_all)
    if (m.kind == vrl::MMP_PAIN) {
      ++pains;
      EXPECT_EQ(m.data.size(), 4u);
      EXPECT_EQ(Word(m.data, 2), 1);
    }
  EXPECT_EQ(pains, 2);
  // Only one reward sound: the timer set by the first silences the second.
  EXPECT_EQ(CountSound(vrl::SND_IMPRESSIVE) + CountSound(vrl::SND_EXCELLENT), 1);
}

// A reward as a client or a playback shows it: any kind is kept and shown
// for 200 frames; only kinds 1..3 sound, and only when the last reward is
// no longer fresh.
TEST_F(CombatTest, AnAppliedRewardIsKeptAndSoundsOnlyForItsKinds) {
  // 170 and 171 are the two sides of "fresh": a reward sets the timer to 200, so another one stays
  // silent until 30 has been counted off. Kinds 0, 4 and 200 lie outside the sounding range and
  // must still be stored.
  const struct {
    uint8_t timer_before, kind;
    int sound;  // 0: none
  } cases[] = {
      {0, 1, vrl::SND_IMPRESSIVE},
      {170, 2, vrl::SND_EXCELLENT},
      {0, 3, vrl::SND_HUMILIATION},
      {171, 1, 0},
      {0, 0, 0},
      {0, 4, 0},
      {0, 200, 0},
  };
  for (const auto& c : cases) {
    Tplayer& a = AddPlayer("a", 100, 100, 1);
    // A kind that no case uses, so the check below cannot pass on a value that was already there.
    a.rewardkind = 9;
    a.rewardtimer = c.timer_before;
    Rec().sounds.clear();
    vrl::ApplyReward(a, c.kind);
    EXPECT_EQ(a.rewardkind, c.kind);
    EXPECT_EQ(a.rewardtimer, 200);
    // Comparing the whole list also catches an extra sound. The int{} casts make the uint8_t
    // values print as numbers, not characters.
    EXPECT_EQ(Rec().sounds, c.sound ? std::vector<int>{c.sound} : std::vector<int>{})
        << int{c.kind} << " after " << int{c.timer_before};
    vrl::ResetPlayers();
  }
}

TEST_F(CombatTest, RailStreakGrowsOnHits) {
  Tplayer& a = AddPlayer("a", 100, 100, 1);
  Tplayer& b = AddPlayer("b", 300, 100, 2);
  // Enough health that no hit here kills, which keeps kill rewards out of the count.
  b.health = 500;
  TMonoSprite& rail = Shot("rail", &a);
  vrl::DamagePlayer(b, 1, rail, 0);
  vrl::DamagePlayer(b, 1, rail, 0);
  EXPECT_EQ(a.railstreak, 2);
  vrl::DamagePlayer(b, 1, rail, 0);
  EXPECT_EQ(a.railstreak, 0);
  EXPECT_EQ(a.impressive, 1);
}

// One kill at a given score. A flag carrier is worth two frags instead of one, so the score can
// step over the limit without ever being equal to it.
struct FragLimitCase {
  const char* name;
  int32_t fraglimit;
  int32_t frags_before;
  bool ctf_flag_carrier;
  bool tied;
  bool ends;
};

const FragLimitCase kFragLimitCases[] = {
    {"one below reaches it", 3, 2, false, false, true},
    {"two below does not", 3, 1, false, false, false},
    {"a two-frag kill jumps past it", 3, 2, true, false, true},
    {"a two-frag kill from two below reaches it", 4, 2, true, false, true},
    {"tied scores end nothing", 3, 2, false, true, false},
    {"no limit", 0, 50, false, false, false},
};

class FragLimit : public CombatTest, public ::testing::WithParamInterface<FragLimitCase> {};

TEST_P(FragLimit, ReachedOrPassedEndsMatch) {
  const auto& c = GetParam();
  vrl::Vars().fraglimit = c.fraglimit;
  if (c.ctf_flag_carrier) vrl::Vars().gametype = vrl::GT_CTF;
  Tplayer& a = AddPlayer("a", 100, 100, 1);
  Tplayer& b = AddPlayer("b", 300, 100, 2);
  a.team = 0;
  b.team = 1;
  a.frags = c.frags_before;
  // Tied: the victim already has the frags the kill gives the attacker.
  b.frags = c.tied ? c.frags_before + 1 : 0;
  b.flagcarrier = c.ctf_flag_carrier ? 1 : 0;
  b.health = 10;
  TMonoSprite& rail = Shot("rail", &a);
  // With limit 3 and 2 frags, a flag carrier's death gives 4, past the limit, and the match must
  // still end. In the tied row both stand at 3 after the kill, so it goes on.
  vrl::DamagePlayer(b, 75, rail, 0);
  EXPECT_EQ(a.frags, c.frags_before + (c.ctf_flag_carrier ? 2 : 1)) << c.name;
  if (c.ends) {
    // Exactly one reason: the match must not be ended twice by the same kill.
    ASSERT_EQ(Rec().end_reasons.size(), 1u) << c.name;
    EXPECT_EQ(Rec().end_reasons[0], vrl::END_FRAGLIMIT);
    EXPECT_TRUE(Printed("fraglimit hit."));
  } else {
    EXPECT_TRUE(Rec().end_reasons.empty()) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, FragLimit, ::testing::ValuesIn(kFragLimitCases));

TEST_F(CombatTest, TeamKillCostsAFrag) {
  vrl::Vars().gametype = 2;
  Tplayer& a = AddPlayer("a", 100, 100, 1);
  Tplayer& b = AddPlayer("b", 300, 100, 2);
  a.team = b.team = 1;
  b.health = 5;
  TMonoSprite& rail = Shot("rail", &a);
  // Team damage is not switched off here, so the hit lands and kills. The frag is taken away, and
  // the kill counter, kept for opponents, stays at 0.
  vrl::DamagePlayer(b, 75, rail, 0);
  EXPECT_EQ(a.frags, -1);
  EXPECT_EQ(a.kills, 0);  // not opponents
}

TEST_F(CombatTest, SuddenDeathEndsAtAnyKill) {
  vrl::MatchFlow().SuddenDeath = 1;
  Tplayer& a = AddPlayer("a", 100, 100, 1);
  Tplayer& b = AddPlayer("b", 300, 100, 2);
  b.health = 5;
  vrl::DamagePlayer(b, 75, Shot("rail", &a), 0);
  // No frag limit is set in this test; the kill ends the match through SuddenDeath and reports
  // that as its own reason.
  ASSERT_EQ(Rec().end_reasons.size(), 1u);
  EXPECT_EQ(Rec().end_reasons[0], vrl::END_SUDDENDEATH);
  EXPECT_TRUE(Printed("sudden death hit."));
}

TEST_F(CombatTest, ShooterWhoLeftScoresNothingButTheDeathIsTold) {
  Tplayer& a = AddPlayer("Gone", 100, 100, 1);
  Tplayer& b = AddPlayer("Victim", 300, 100, 2);
  TMonoSprite& rocket = Shot("rocket", &a, 300, 100);
  // The shot outlives its shooter and must stay usable without him. Nothing reads a after this
  // point, and the obituary below has an empty place where his name would stand.
  vrl::RemovePlayer(vrl::PlayerSlot(&a));
  b.health = 10;
  vrl::DamagePlayer(b, 100, rocket, 0);
  EXPECT_LE(b.health, 0);
  EXPECT_EQ(b.deaths, 1);
  EXPECT_EQ(LastLine(), "Victim ^7^nate ^7^n's rocket");
}

TEST_F(CombatTest, DamageRecordLayout) {
  Rec().recording = true;
  // The two bytes of this id differ, so a swapped byte order in the record would be noticed.
  Tplayer& a = AddPlayer("a", 100, 100, 0x0102);
  a.health = 100;
  TMonoSprite& plasma = Shot("plasma", &a, 100, 100);
  vrl::DamagePlayer(a, 20, plasma, 0);
  const Bytes* r = FindRecord(vrl::DDEMO_DAMAGE);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->data.size(), 13u);
  EXPECT_EQ(Word(r->data, 0), 0x0102);
  EXPECT_EQ(Word(r->data, 2), 0x0102);  // self-damage names the victim
  EXPECT_EQ(r->data[4], 7);             // plasma gun
  // The record holds the health after the hit, not before it.
  EXPECT_EQ(Word(r->data, 6), static_cast<uint16_t>(a.health));
  // The call passes 0 as the cause; DamagePlayer itself works out that the plasma was the victim's
  // own.
  EXPECT_EQ(r->data[8], vrl::DIE_OWNPLASMA);
  for (int i = 9; i < 13; ++i) EXPECT_EQ(r->data[i], 0);
}

TEST_F(CombatTest, MachineGunHitsOnOddFramesAreNotSentWithSync3) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  Tplayer& a = AddPlayer("a", 100, 100, 1);
  Tplayer& b = AddPlayer("b", 300, 100, 2);
  TMonoSprite& mg = Shot("machine", &a);
  // The odd frame comes first because Rec() keeps what was sent: a message from frame 4 would hide
  // the silence of frame 3.
  vrl::MatchFlow().GameFrames = 3;
  vrl::DamagePlayer(b, 5, mg, 0);
  EXPECT_EQ(FindMessage(Rec().to_all, vrl::MMP_DAMAGE), nullptr);
  vrl::MatchFlow().GameFrames = 4;
  vrl::DamagePlayer(b, 5, mg, 0);
  EXPECT_NE(FindMessage(Rec().to_all, vrl::MMP_DAMAGE), nullptr);
}

TEST_F(CombatTest, SplashDamageByDistance) {
  Tplayer& a = AddPlayer("a", 100, 100, 1);
  Tplayer& near = AddPlayer("near", 310, 100, 2);  // h = 10 < 60/3.5: full damage
  Tplayer& mid = AddPlayer("mid", 300, 140, 3);    // h = 40
  Tplayer& far = AddPlayer("far", 300, 161, 4);    // h = 61: outside
  // More armour than any of these hits can use up, so the 67 % share can be read straight from
  // what is missing.
  near.armor = mid.armor = far.armor = 200;
  TMonoSprite& boom = Shot("rocket", &a, 300, 100);
  vrl::SplashDamage(boom, 100, 60, 100, 300);
  // The formula gives 100 * 60 / 10 / 3.5 = 171 at this distance, cut to the full damage of 100.
  EXPECT_EQ(near.armor, 200 - 67);  // 100 damage
  // 100 * 60 / 40 / 3.5 = 42.857 -> 42: armour 28, health 100 - 13.86 -> 86.
  EXPECT_EQ(mid.armor, 200 - 28);
  EXPECT_EQ(mid.health, 86);
  EXPECT_EQ(far.armor, 200);
  EXPECT_EQ(CountObjects("blood"), 8);
  EXPECT_GT(near.dx, 0);  // pushed away, to the right
}

// Splash reaches a player exactly while his distance from the blast is
// below the radius: on both sides of its edge along each axis, across the
// diagonals, and never at a broken place.
TEST_F(CombatTest, SplashReachesExactlyWithinItsRadius) {
  Tplayer& a = AddPlayer("a", 100, 100, 1);
  Tplayer& v = AddPlayer("v", 0, 0, 2);
  TMonoSprite& boom = Shot("rocket", &a, 300, 100);
  // The values crowd around the radius of 60. 42.4 and 42.43 do the same for the diagonal: with
  // equal legs they give 59.96 and 60.005, one on each side of the edge.
  std::vector<double> legs = {0.0,    0.5,  3.0,    42.4, 42.43, 42.5, 59.0, 59.9,
                              59.999, 60.0, 60.001, 60.5, 60.99, 61.0, 61.5};
  // The size is taken once, before the loop; compared with the growing vector, the index would
  // never catch up.
  for (size_t i = 0, n = legs.size(); i < n; ++i) legs.push_back(-legs[i]);
  legs.push_back(NAN);
  legs.push_back(INFINITY);
  int reached = 0, missed = 0;
  for (double lx : legs)
    for (double ly : legs) {
      v.x = 300 + lx;
      v.y = 100 + ly;
      // The previous splash may have hurt or killed him, so he is restored before each blast.
      v.armor = 200;
      v.health = 100;
      v.dead = 0;
      vrl::SplashDamage(boom, 100, 60, 100, 300);
      // Worked out from the stored position, not from lx and ly, so any rounding in 300 + lx is
      // the same for both sides. With NAN or INFINITY the comparison is false, which means not
      // reached.
      const bool expected = std::hypot(v.x - 300, v.y - 100) < 60;
      ASSERT_EQ(v.armor != 200 || v.health != 100, expected) << lx << "," << ly;
      (expected ? reached : missed)++;
      // Each hit leaves blood objects behind. Over the 32 * 32 positions they would pile up in the
      // fixed object table, so they are freed after every blast.
      for (int i = 0; i < vrl::kMaxObjects; ++i)
        if (vrl::GameObject(i)->objname == "blood") vrl::GameObject(i)->dead = vrl::kObjFree;
    }
  // Guards against a run in which nearly all positions fall on one side and the comparison above
  // tests little.
  EXPECT_GT(reached, 100);
  EXPECT_GT(missed, 100);
}

TEST_F(CombatTest, SplashBurstsNearCorpse) {
  Tplayer& a = AddPlayer("a", 100, 100, 1);
  vrl::Vars().corpsetime = 10;
  TMonoSprite& corpse = Shot("corpse", &a, 300, 88);
  corpse.counter = 40;
  corpse.endx = 400;  // older than 10 frames
  corpse.layer = 0;
  TMonoSprite& boom = Shot("rocket", &a, 300, 100);
  vrl::SplashCorpses(boom, 30, 60);
  // The first blast takes 30 from 40. The second takes the remaining 10 below zero, and that frees
  // the corpse and throws the gibs.
  EXPECT_EQ(corpse.counter, 10);
  EXPECT_EQ(corpse.dead, 0);
  vrl::SplashCorpses(boom, 30, 60);
  EXPECT_EQ(corpse.dead, vrl::kObjFree);
  EXPECT_EQ(Rec().corpse_gibs, 3);
  EXPECT_EQ(Rec().particles, 7);
}

TEST_F(CombatTest, PlasmaSelfSplashHurtsOwnerNextToWall) {
  Tplayer& a = AddPlayer("a", 40, 100, 1);
  TMonoSprite& ball = Shot("plasma", &a, 20, 100);  // column 0: wall
  a.armor = 0;
  vrl::PlasmaSelfSplash(ball);
  // h = 20: 270 / 20 / 3.5 = 3.857 -> 3.
  EXPECT_EQ(a.health, 97);
  // This ball is also 20 away from its owner, but on the other side, in column 1. Distance being
  // equal, the missing wall is what spares him.
  TMonoSprite& open = Shot("plasma", &a, 60, 100);
  vrl::PlasmaSelfSplash(open);
  EXPECT_EQ(a.health, 97);
}

TEST_F(CombatTest, PointDistanceRoundsHalfToEven) {
  EXPECT_EQ(vrl::PointDistance(0, 0, 3, 4), 5);
  // Both ties are needed: rounding half up would give 3 for the first, and cutting the fraction
  // would give 3 for the second.
  EXPECT_EQ(vrl::PointDistance(0, 0, 2.5f, 0), 2);
  EXPECT_EQ(vrl::PointDistance(0, 0, 3.5f, 0), 4);
}

TEST_F(CombatTest, PainSoundsByHealth) {
  Tplayer& p = AddPlayer("p", 100, 100, 1);
  for (int i = 0; i < 4; ++i) p.painsounds[i] = static_cast<uint16_t>(200 + i);
  // All three death sounds share one id, so the check holds whichever of them is played.
  p.deathsounds[0] = p.deathsounds[1] = p.deathsounds[2] = 250;
  // The cases sit on the edges of the bands: 75, 50 and 25 already belong to the lower one, and
  // from 0 down a death sound replaces the pain sound.
  const struct {
    int32_t health;
    int sound;
  } cases[] = {{100, 200}, {76, 200}, {75, 201}, {50, 202}, {25, 203}, {1, 203}, {0, 250}, {-39, 250}};
  for (const auto& c : cases) {
    Rec().sounds.clear();
    // A running paintimer mutes the sound, as the end of this test shows, so it is cleared for
    // every case.
    p.paintimer = 0;
    p.health = c.health;
    vrl::PlayPainSound(p);
    ASSERT_EQ(Rec().sounds.size(), 1u) << c.health;
    EXPECT_EQ(Rec().sounds[0], c.sound) << c.health;
  }
  p.health = 50;
  p.paintimer = 3;
  Rec().sounds.clear();
  vrl::PlayPainSound(p);
  EXPECT_TRUE(Rec().sounds.empty());
}

TEST_F(CombatTest, ShotHitDamageHitsFirstPlayerInBox) {
  Tplayer& a = AddPlayer("a", 100, 100, 1);
  Tplayer& b = AddPlayer("b", 300, 100, 2);
  // 11 to the side of the victim is still inside his box, and 12, tried below, is outside.
  // ShotHitsPlayer just answers the question; ShotHitDamage then applies the hit and frees the
  // ball.
  TMonoSprite& ball = Shot("plasma", &a, 311, 100);
  EXPECT_TRUE(vrl::ShotHitsPlayer(ball));
  EXPECT_TRUE(vrl::ShotHitDamage(ball));
  EXPECT_EQ(ball.dead, vrl::kObjFree);
  EXPECT_LT(b.health, 100);
  TMonoSprite& miss = Shot("plasma", &a, 312, 100);
  EXPECT_FALSE(vrl::ShotHitsPlayer(miss));
  TMonoSprite& own = Shot("plasma", &a, 100, 100);
  EXPECT_FALSE(vrl::ShotHitsPlayer(own));  // never its own shooter
}

}  // namespace
}  // namespace combattest
