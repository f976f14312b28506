// The player and combat messages as they meet a server (a client's
// requests, taken only for the client's own player) and a client (the
// server's word on damage, deaths, vitals, pushes, rewards and respawns,
// held to its tables and to real numbers).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/frame/frame_state.h"
#include "game/protocol/sounds.h"
#include "game/world/objects/combat.h"
#include "game/world/players/spawning.h"
#include "game/world/state/game_vars.h"
#include "game/world/weapons/obituaries.h"
#include "tests/net/event_test_support.h"

namespace vrltest {
namespace {

using openmap::CountObjects;

std::string Obituary(const std::string& victim, const std::string& killer, uint8_t weapon, uint8_t cause) {
  char line[256];
  const size_t n = vrl::FormatObituary(line, sizeof line, victim, killer, weapon, cause);
  return std::string(line, n);
}

vrl::RenameMsg Named(uint16_t id, const char* text) {
  vrl::RenameMsg m;
  m.player = id;
  m.text.Assign(text);
  return m;
}

// A player who died long enough ago to come back.
void KillLongAgo(vrl::Tplayer& p) {
  p.health = -10;
  p.dead = 1;
  p.respawntimer = 0;
}

class CombatServer : public EventTest {
 protected:
  void SetUp() override {
    EventTest::SetUp();
    BeServer();
  }
};

TEST_F(CombatServer, RequestsForAPlayerAreTakenOnlyFromThatPlayersMachine) {
  vrl::ModelChangeMsg model;
  model.player = kFirstId;
  model.text.Assign("sarge+red");
  const struct {
    const char* name;
    Bytes message;
    bool (*changed)(const vrl::Tplayer& first);
    bool relayed;  // passed on to the others when taken
  } cases[] = {
      {"respawn", EncodeEvent(vrl::RespawnRequestMsg{.player = kFirstId}),
       [](const vrl::Tplayer& p) { return p.dead == 0 && p.health > 0; }, false},
      {"rename", EncodeEvent(Named(kFirstId, "forged")),
       [](const vrl::Tplayer& p) { return p.name.View() == "forged"; }, true},
      {"model", EncodeEvent(model), [](const vrl::Tplayer& p) { return p.model.View() == "sarge+red"; }, true},
      {"team", EncodeEvent(vrl::TeamChangeMsg{.team = 1, .player = kFirstId}),
       [](const vrl::Tplayer& p) { return p.team == 1; }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vrl::Tplayer& first = ById(kFirstId);
    KillLongAgo(first);
    first.team = 0;
    vrl::OutgoingQueue().clear();
    // Another player's machine, and a host that is no player at all.
    for (const char* forger : {kSecondIp, kStrangerIp}) {
      EXPECT_TRUE(From(forger, c.message).empty());
      EXPECT_FALSE(c.changed(first)) << forger;
      EXPECT_TRUE(vrl::OutgoingQueue().empty()) << forger;
    }
    From(kFirstIp, c.message);
    EXPECT_TRUE(c.changed(first));
    const std::vector<int> queued = QueuedKinds();
    if (c.relayed) {
      // To the other remote player, not back to the sender.
      ASSERT_EQ(queued.size(), 1u);
      EXPECT_EQ(queued[0], c.message[0]);
      EXPECT_EQ(vrl::OutgoingQueue().front().address, kSecondIp);
    } else {
      EXPECT_EQ(queued, (std::vector<int>{vrl::MMP_RESPAWN, vrl::MMP_RESPAWN}));
    }
  }
}

TEST_F(CombatServer, ARespawnComesOnlyForADeadPlayerWhoseWaitHasRun) {
  const int wait = vrl::Vars().forcerespawn * 50;
  const struct {
    const char* name;
    int32_t health;
    uint8_t dead;
    int waited;  // frames of the wait that have run
    bool respawns;
  } cases[] = {
      {"alive", 100, 0, wait, false},
      {"dead a moment", -5, 1, 10, false},
      {"dead almost a second", -5, 1, 49, false},
      {"dead a second", -5, 1, 50, true},
      {"wait over", -5, 1, wait, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vrl::Tplayer& first = ById(kFirstId);
    first.health = c.health;
    first.dead = c.dead;
    first.respawntimer = static_cast<uint16_t>(wait - c.waited);
    first.silentframes = 300;
    vrl::OutgoingQueue().clear();
    From(kFirstIp, EncodeEvent(vrl::RespawnRequestMsg{.player = kFirstId}));
    EXPECT_EQ(first.dead == 0 && first.health > 0 && c.dead != 0, c.respawns);
    // Only a proof of receiving restarts a player's silence.
    EXPECT_EQ(first.silentframes, 300);
    if (!c.respawns) {
      EXPECT_TRUE(vrl::OutgoingQueue().empty());
      continue;
    }
    // Every client hears of the cell the server chose, and the player
    // stands on it.
    ASSERT_FALSE(vrl::OutgoingQueue().empty());
    const vrl::TOutgoingMessage& sent = vrl::OutgoingQueue().front();
    vrl::RespawnMsg told;
    ASSERT_TRUE(vrl::DecodeMessage(sent.data, sent.length, told));
    EXPECT_EQ(told.player, kFirstId);
    EXPECT_EQ(first.x, told.column * 32 + 16);
    EXPECT_EQ(first.y, told.row * 16 - 8);
    EXPECT_EQ(first.respawnguard, 150);
    // A second request (the reliable layer's resend) finds it alive.
    vrl::OutgoingQueue().clear();
    From(kFirstIp, EncodeEvent(vrl::RespawnRequestMsg{.player = kFirstId}));
    EXPECT_TRUE(vrl::OutgoingQueue().empty());
  }
}

class CombatClient : public EventTest {
 protected:
  void SetUp() override {
    EventTest::SetUp();
    BeClient();
    vrl::Vars().corpsetime = 10;
  }
  std::vector<std::string> FromServer(const Bytes& m) { return From(kEventServerIp, m); }
};

TEST_F(CombatClient, DamageShowsBloodCorpseAndObituaryByCauseWeaponAndHealth) {
  const struct {
    const char* name;
    uint8_t cause, weapon;
    int16_t health;
    int blood, corpses;
    bool obituary;
    int sound;  // a sound the hit plays besides the pain
  } cases[] = {
      {"shotgun wound", vrl::DIE_WEAPON, 2, 10, 4, 0, false, 0},
      {"shotgun gib", vrl::DIE_WEAPON, 2, -45, 4, 0, true, 0},
      {"rail kill", vrl::DIE_WEAPON, 6, -5, 4, 1, true, 0},
      {"rocket kill", vrl::DIE_WEAPON, 4, -20, 3, 1, true, 0},
      {"gauntlet", vrl::DIE_WEAPON, 0, 50, 4, 0, false, vrl::SND_GAUNTL_A},
      {"bfg kill", vrl::DIE_WEAPON, 8, -1, 0, 1, true, 0},
      {"lava death", vrl::DIE_LAVA, 0, -5, 1, 1, true, vrl::SND_LAVA},
      {"death area", vrl::DIE_DEATHAREA, 0, -100, 6, 0, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vrl::ResetGameObjects();
    PlayedSounds().clear();
    vrl::Tplayer& victim = ById(kFirstId);
    victim.health = 100;
    const Bytes m = EncodeEvent(vrl::DamageMsg{.weapon = c.weapon,
                                               .cause = c.cause,
                                               .armor = 7,
                                               .victim = kFirstId,
                                               .attacker = c.cause == vrl::DIE_WEAPON ? kSecondId : uint16_t{0},
                                               .health = c.health,
                                               .x = 1,
                                               .y = 2});
    const std::vector<std::string> lines = FromServer(m);
    EXPECT_EQ(victim.health, c.health);
    EXPECT_EQ(victim.armor, 7);
    EXPECT_EQ(CountObjects("blood"), c.blood);
    EXPECT_EQ(CountObjects("corpse"), c.corpses);
    if (c.sound != 0) {
      EXPECT_EQ(CountSound(c.sound), 1);
    }
    const std::string obituary =
        c.cause == vrl::DIE_WEAPON ? Obituary("first", "second", c.weapon, 0) : Obituary("first", "", 0, c.cause);
    ASSERT_FALSE(obituary.empty());
    EXPECT_EQ(lines, c.obituary ? Lines{obituary} : Lines{});
  }
}

TEST_F(CombatClient, DamageNamingNoPlayerOrOutsideItsTablesChangesNothing) {
  vrl::DamageMsg fine{.weapon = 6, .cause = 0, .armor = 0, .victim = kFirstId, .attacker = kSecondId, .health = -5};
  vrl::DamageMsg nobody = fine;
  nobody.victim = 99;
  Bytes weapon = EncodeEvent(fine), cause = EncodeEvent(fine), place = EncodeEvent(fine);
  weapon[1] = 200;
  cause[2] = 8;
  PutFloat(place, 10, std::numeric_limits<float>::quiet_NaN());
  for (const Bytes& m : {EncodeEvent(nobody), weapon, cause, place}) {
    EXPECT_TRUE(FromServer(m).empty());
    EXPECT_EQ(ById(kFirstId).health, 100);
    EXPECT_EQ(CountObjects("blood") + CountObjects("corpse"), 0);
  }
  // The same damage from another address than the server's is not taken.
  EXPECT_TRUE(From(kSecondIp, EncodeEvent(fine)).empty());
  EXPECT_EQ(ById(kFirstId).health, 100);
}

// With the sender filter off, the menu still holds these back.
TEST_F(CombatClient, WhileTheMenuIsShownTheServersEventsChangeNothing) {
  vrl::Net().pr = 0;
  vrl::Frame().InMenu = 1;
  vrl::Tplayer& p = ById(kFirstId);
  KillLongAgo(p);
  FromServer(EncodeEvent(vrl::DamageMsg{.weapon = 6, .cause = 0, .armor = 0, .victim = kFirstId, .health = 50}));
  FromServer(EncodeEvent(vrl::PlayerVitalsMsg{.armor = 1, .ammo = 1, .player = kFirstId, .health = 60, .frags = 3}));
  FromServer(EncodeEvent(vrl::RespawnMsg{.column = 5, .row = 5, .player = kFirstId}));
  EXPECT_EQ(p.health, -10);
  EXPECT_EQ(p.dead, 1);
  EXPECT_EQ(p.frags, 0);
  vrl::Frame().InMenu = 0;
  FromServer(EncodeEvent(vrl::RespawnMsg{.column = 5, .row = 5, .player = kFirstId}));
  EXPECT_EQ(p.dead, 0);
}

TEST_F(CombatClient, VitalsNeverBringThisMachinesDeadPlayerBack) {
  const struct {
    uint16_t id;
    int16_t health;
    int32_t health_after;
    int32_t armor_after;
    uint8_t ammo_after;  // of weapon 4
  } cases[] = {
      {kOwnId, 0, 100, 0, 0},    // frags only
      {kOwnId, 55, 55, 33, 0},   // own ammunition is this machine's
      {kFirstId, 0, 0, 33, 12},  // a remote player takes all
      {kFirstId, 80, 80, 33, 12},
  };
  for (const auto& c : cases) {
    vrl::Tplayer& p = ById(c.id);
    p.health = 100;
    p.armor = 0;
    p.ammo[4] = 0;
    FromServer(
        EncodeEvent(vrl::PlayerVitalsMsg{.armor = 33, .ammo = 12, .player = c.id, .health = c.health, .frags = 9}));
    EXPECT_EQ(p.frags, 9) << c.id;
    EXPECT_EQ(p.health, c.health_after) << c.id;
    EXPECT_EQ(p.armor, c.armor_after) << c.id;
    EXPECT_EQ(p.ammo[4], c.ammo_after) << c.id;
  }
}

TEST_F(CombatClient, APushMovesOnlyThisMachinesLivingPlayerByRealNumbers) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    uint16_t id;
    double field_x, field_y;
    double dx_after, dy_after;  // from dx = dy = 1
  } cases[] = {
      {"about nothing", kOwnId, 32767, 32767, 1 + 32767 / 6553.5 - 5, 1 + 32767 / 6553.5 - 5},
      {"most, clamped", kOwnId, 65535, 0, 5, -4},
      {"not a number", kOwnId, nan, 32767, 1, 1},
      {"infinite", kOwnId, 32767, inf, 1, 1},
      {"negative field", kOwnId, -1, 32767, 1, 1},
      {"a remote player", kFirstId, 65535, 65535, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vrl::Tplayer& p = ById(c.id);
    p.dx = p.dy = 1;
    Bytes m = EncodeEvent(vrl::KnockbackMsg{.player = c.id, .push_y = 0, .push_x = 0});
    PutDouble(m, 3, c.field_y);
    PutDouble(m, 11, c.field_x);
    FromServer(m);
    EXPECT_DOUBLE_EQ(p.dx, c.dx_after);
    EXPECT_DOUBLE_EQ(p.dy, c.dy_after);
  }
  // A dead player is not pushed.
  vrl::Tplayer& own = ById(kOwnId);
  own.health = 0;
  own.dx = 0;
  FromServer(EncodeEvent(vrl::KnockbackMsg{.player = kOwnId, .push_y = 65535, .push_x = 65535}));
  EXPECT_EQ(own.dx, 0);
}

TEST_F(CombatClient, ARewardSoundsOnceWhileShownAndOtherKindsAreShownSilently) {
  vrl::Tplayer& p = ById(kSecondId);
  FromServer(EncodeEvent(vrl::RewardMsg{.reward = 1, .player = kSecondId}));
  FromServer(EncodeEvent(vrl::RewardMsg{.reward = 2, .player = kSecondId}));
  EXPECT_EQ(p.rewardkind, 2);
  EXPECT_EQ(p.rewardtimer, 200);
  EXPECT_EQ(CountSound(vrl::SND_IMPRESSIVE), 1);
  EXPECT_EQ(CountSound(vrl::SND_EXCELLENT), 0);
  // Kinds other than 1..3 take the kind and the display time and play
  // nothing.
  const auto reward_sounds = [] {
    return CountSound(vrl::SND_IMPRESSIVE) + CountSound(vrl::SND_EXCELLENT) + CountSound(vrl::SND_HUMILIATION);
  };
  for (uint8_t reward : {0, 4, 200}) {
    p.rewardtimer = 0;
    const int before = reward_sounds();
    FromServer(EncodeEvent(vrl::RewardMsg{.reward = reward, .player = kSecondId}));
    EXPECT_EQ(p.rewardkind, reward);
    EXPECT_EQ(p.rewardtimer, 200) << int{reward};
    EXPECT_EQ(reward_sounds(), before) << int{reward};
  }
  // A reward shown silently still holds back the sound of the next one.
  FromServer(EncodeEvent(vrl::RewardMsg{.reward = 3, .player = kSecondId}));
  EXPECT_EQ(p.rewardkind, 3);
  EXPECT_EQ(CountSound(vrl::SND_HUMILIATION), 0);
}

TEST_F(CombatClient, ARespawnStandsThePlayerOnTheServersCellFacingTheMiddle) {
  const struct {
    int columns;
    uint8_t column;
    uint8_t facing;
  } cases[] = {
      {20, 12, 2},  // a narrow map: by x alone (x >= 320 faces left)
      {20, 5, 3},
      {40, 12, 3},  // a wide map: toward its middle
      {40, 30, 2},
  };
  for (const auto& c : cases) {
    OpenMap(c.columns, 30);
    vrl::Tplayer& p = ById(kFirstId);
    KillLongAgo(p);
    FromServer(EncodeEvent(vrl::RespawnMsg{.column = c.column, .row = 10, .player = kFirstId}));
    EXPECT_EQ(p.dead, 0);
    EXPECT_EQ(p.x, c.column * 32 + 16);
    EXPECT_EQ(p.y, 10 * 16 - 8);
    EXPECT_EQ(p.drawx, p.x);
    EXPECT_EQ(p.dir, c.facing) << c.columns << " " << int{c.column};
  }
  // A cell outside the map is refused whole.
  OpenMap(20, 30);
  vrl::Tplayer& p = ById(kFirstId);
  KillLongAgo(p);
  FromServer(EncodeEvent(vrl::RespawnMsg{.column = 20, .row = 10, .player = kFirstId}));
  EXPECT_EQ(p.dead, 1);
}

TEST_F(CombatClient, NamesModelsAndTeamsFollowTheServer) {
  FromServer(EncodeEvent(Named(kSecondId, "newname")));
  EXPECT_EQ(ById(kSecondId).name.View(), "newname");
  const std::vector<std::string> lines = FromServer(EncodeEvent(vrl::TeamChangeMsg{.team = 1, .player = kSecondId}));
  EXPECT_EQ(ById(kSecondId).team, 1);
  // (The model is then resolved again; this test loads none.)
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "newname ^7^njoined ^1RED ^7team");
  // A client passes nothing on.
  EXPECT_TRUE(vrl::OutgoingQueue().empty());
}

// A local game has no peers: with the sender filter off, what either side
// of a network game may send still changes none of its players.
TEST_F(EventTest, ALocalGameTakesNoPeersWordForItsPlayers) {
  vrl::SetNetworkRole(vrl::NetRole::kLocal);
  AddPlayers();
  vrl::Net().pr = 0;
  From(kFirstIp, EncodeEvent(Named(kFirstId, "forged")));
  From(kFirstIp, EncodeEvent(vrl::TeamChangeMsg{.team = 1, .player = kFirstId}));
  From(kFirstIp, EncodeEvent(vrl::GauntletMsg{.player = kFirstId, .aim = 0}));
  EXPECT_EQ(ById(kFirstId).name.View(), "first");
  EXPECT_EQ(ById(kFirstId).team, 0);
  EXPECT_EQ(ById(kFirstId).gauntletframe, 0);
}

}  // namespace
}  // namespace vrltest
