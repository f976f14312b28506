// Playback of single records on an open map: players come and go, move as
// recorded, are hurt and die with their obituary; a record for a player
// nobody is, or one whose values are out of range, changes nothing.
#include "game/demo/demo_apply.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/protocol/sounds.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/match/world_reset.h"
#include "game/world/players/players.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/match_state.h"
#include "tests/world/players/open_map_fixture.h"

namespace {

template <class R>
bool Play(const R& rec) {
  uint8_t payload[300];
  const size_t n = vrl::EncodeRecordPayload(rec, payload, sizeof payload);
  EXPECT_GT(n, 0u);
  return vrl::ApplyDemoRecord(R::kKind, payload, n);
}

bool PlayBytes(uint8_t kind, std::vector<uint8_t> payload) {
  return vrl::ApplyDemoRecord(kind, payload.data(), payload.size());
}

vrl::AddPlayerRecord Arrival(uint16_t id, const char* name) {
  vrl::AddPlayerRecord a;
  a.player = id;
  a.x = 100;
  a.y = 80;
  a.dir = 3;
  a.model = "sarge+default";
  a.name = name;
  a.team = 2;
  return a;
}

class DemoPlayback : public openmap::OpenMapFixture {
 protected:
  void SetUp() override {
    vrl::ResetWorld();
    BuildMap(30, 20);
    vrl::Match().DemoPlaying = 1;
  }
  static int Players() {
    int n = 0;
    for (int s = 0; s < vrl::kMaxPlayers; ++s) n += vrl::Player(s) != nullptr;
    return n;
  }
};

TEST_F(DemoPlayback, APlayerArrivesOnceAndLeaves) {
  ASSERT_TRUE(Play(Arrival(12, "Bo")));
  ASSERT_TRUE(Play(Arrival(12, "Bo again")));
  ASSERT_EQ(Players(), 1);
  const vrl::Tplayer* p = vrl::PlayerById(12);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->name.View(), "Bo");
  EXPECT_EQ(p->remote, 1);
  EXPECT_EQ(p->x, 100);
  EXPECT_EQ(p->y, 80);
  EXPECT_EQ(p->health, 125);

  ASSERT_TRUE(Play(vrl::PlayerLeftRecord{.player = 12}));
  EXPECT_EQ(Players(), 0);
  EXPECT_EQ(LastLine(), "Bo ^7^nhas left the game.");
}

TEST_F(DemoPlayback, MovementTakesTheRecordedStateAndMirrorsTheAim) {
  ASSERT_TRUE(Play(Arrival(5, "runner")));
  const struct {
    uint16_t dir_bit;
    uint8_t dir, angle, shown;
  } cases[] = {{0x01, 0, 100, 155}, {0x01, 0, 200, 200}, {0x02, 1, 200, 55}, {0x02, 1, 100, 100},
               {0x08, 2, 127, 128}, {0x10, 3, 128, 127}, {0x10, 3, 127, 127}};
  for (const auto& c : cases) {
    vrl::PlayerStateRecord s;
    s.player = 5;
    s.x = 321.5f;
    s.y = 150;
    s.dx = 1.25f;
    s.dy = -2;
    s.state = static_cast<uint16_t>(c.dir_bit | 0x20 | (0x100u << 4));  // alive, rocket launcher
    s.flags = 0x02;                                                     // crouching
    s.angle = c.angle;
    s.ammo = 17;
    ASSERT_TRUE(Play(s));
    const vrl::Tplayer* p = vrl::PlayerById(5);
    EXPECT_EQ(p->dir, c.dir);
    EXPECT_EQ(p->fangle, c.shown) << int(c.dir) << " " << int(c.angle);
    EXPECT_EQ(p->x, 321.5);
    EXPECT_EQ(p->dx, 1.25);
    EXPECT_EQ(p->weapon, 4);
    EXPECT_EQ(p->crouch, 1);
    EXPECT_EQ(p->ammo[1], 17);
    EXPECT_EQ(p->ammo[8], 17);
  }
  // A position off the map is not taken.
  vrl::PlayerStateRecord off;
  off.player = 5;
  off.x = -4000;
  off.y = 150;
  Play(off);
  EXPECT_EQ(vrl::PlayerById(5)->x, 321.5);
}

TEST_F(DemoPlayback, AKillingHitCountsTheDeathAndTheHit) {
  ASSERT_TRUE(Play(Arrival(1, "shooter")));
  ASSERT_TRUE(Play(Arrival(2, "target")));
  vrl::DamageRecord hit;
  hit.victim = 2;
  hit.attacker = 1;
  hit.weapon = 4;  // rocket launcher
  hit.armor = 0;
  hit.health = -10;
  ASSERT_TRUE(Play(hit));
  const vrl::Tplayer* target = vrl::PlayerById(2);
  const vrl::Tplayer* shooter = vrl::PlayerById(1);
  EXPECT_EQ(target->health, -10);
  EXPECT_EQ(target->deaths, 1);
  EXPECT_EQ(target->suicides, 0);
  EXPECT_EQ(shooter->rl_hits, 1);
  const std::string obituary = LastLine();
  EXPECT_NE(obituary.find("target"), std::string::npos) << obituary;
  EXPECT_NE(obituary.find("shooter"), std::string::npos) << obituary;

  // A death by its own cause is a suicide and counts no one's hit.
  hit.victim = 1;
  hit.attacker = 1;
  hit.cause = 2;
  ASSERT_TRUE(Play(hit));
  EXPECT_EQ(shooter->deaths, 1);
  EXPECT_EQ(shooter->suicides, 1);
  EXPECT_EQ(shooter->rl_hits, 1);
}

TEST_F(DemoPlayback, RecordsForNobodyOrOutOfRangeChangeNothing) {
  ASSERT_TRUE(Play(Arrival(3, "only")));
  const vrl::Tplayer before = *vrl::PlayerById(3);
  // Well-formed, but for an id no player bears.
  Play(vrl::PlayerVitalsRecord{.player = 99, .health = 1, .armor = 1, .frags = 50});
  Play(vrl::PingRecord{.player = 99, .ping = 400});
  Play(vrl::PlayerLeftRecord{.player = 99});
  vrl::DamageRecord nobody;
  nobody.victim = 99;
  nobody.health = -100;
  Play(nobody);
  // Refused by their layouts: weapon 9, team 3, facing 4, a cut payload.
  std::vector<uint8_t> damage = {3, 0, 3, 0, 9, 0, 1, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(PlayBytes(vrl::DDEMO_DAMAGE, damage));
  uint8_t add[72];
  vrl::AddPlayerRecord a = Arrival(4, "late");
  ASSERT_EQ(vrl::EncodeRecordPayload(a, add, sizeof add), 72u);
  add[70] = 3;
  EXPECT_FALSE(vrl::ApplyDemoRecord(vrl::DDEMO_ADDPLAYER, add, sizeof add));
  add[70] = 0;
  add[6] = 4;
  EXPECT_FALSE(vrl::ApplyDemoRecord(vrl::DDEMO_ADDPLAYER, add, sizeof add));
  EXPECT_FALSE(vrl::ApplyDemoRecord(vrl::DDEMO_ADDPLAYER, add, 40));
  EXPECT_FALSE(PlayBytes(77, {}));
  const vrl::Tplayer& after = *vrl::PlayerById(3);
  EXPECT_EQ(Players(), 1);
  EXPECT_EQ(after.health, before.health);
  EXPECT_EQ(after.frags, before.frags);
  EXPECT_EQ(after.ping, before.ping);
  EXPECT_EQ(after.deaths, before.deaths);
}

TEST_F(DemoPlayback, ItemCellsOutsideTheMapAreSkipped) {
  PlainCell(4, 5, vrl::BRICK_RED_ARMOR, 0).itemcell = 1;
  vrl::PickupRecord take;
  take.column = 4;
  take.row = 5;
  take.code = vrl::BRICK_RED_ARMOR;
  ASSERT_TRUE(Play(take));
  EXPECT_EQ(vrl::Grid().MapCells[4][5].countdown, 2);
  ASSERT_TRUE(Play(vrl::ItemRespawnRecord{take}));
  EXPECT_EQ(vrl::Grid().MapCells[4][5].countdown, 0);
  // Column 200 is a cell the layout allows but the map does not have.
  take.column = 200;
  Play(take);
  EXPECT_EQ(vrl::Grid().MapCells[200][5].countdown, 0);
}

TEST_F(DemoPlayback, TheClockAndTheMapResetComeFromTheRestart) {
  ASSERT_TRUE(Play(vrl::MapRestartRecord{.frames = 20, .seconds = 75, .warmup_left = 0}));
  EXPECT_EQ(vrl::MatchFlow().GameFrames, 20);
  EXPECT_EQ(vrl::MatchFlow().GameSeconds, 75);
  // All three 0: a restart of the map frees what was lying on it.
  vrl::TMonoSprite* o = vrl::NewLiveObject("weapon");
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(Play(vrl::MapRestartRecord{.frames = 0, .seconds = 0, .warmup_left = 0}));
  EXPECT_EQ(openmap::CountObjects("weapon"), 0);
}

// A reward record goes the way of the reward message: any kind is shown
// for its time, and only kinds 1..3 sound, while no reward is fresh.
TEST_F(DemoPlayback, ARewardOfAnyKindIsShownAndOnlyTheKnownOnesSound) {
  static std::vector<int> sounds;
  sounds.clear();
  vrl::WorldToSound().PlaySoundAt = [](int id, double, double) { sounds.push_back(id); };
  ASSERT_TRUE(Play(Arrival(7, "ace")));
  vrl::Tplayer* p = vrl::Player(0);
  ASSERT_NE(p, nullptr);
  sounds.clear();  // the arrival's
  ASSERT_TRUE(Play(vrl::RewardRecord{.player = 7, .reward = 7}));
  EXPECT_EQ(p->rewardkind, 7);
  EXPECT_EQ(p->rewardtimer, 200);
  EXPECT_TRUE(sounds.empty());
  ASSERT_TRUE(Play(vrl::RewardRecord{.player = 7, .reward = 1}));
  EXPECT_EQ(p->rewardkind, 1);
  EXPECT_TRUE(sounds.empty()) << "the shown reward is still fresh";
  p->rewardtimer = 170;
  ASSERT_TRUE(Play(vrl::RewardRecord{.player = 7, .reward = 2}));
  EXPECT_EQ(sounds, std::vector<int>{vrl::SND_EXCELLENT});
  vrl::WorldToSound().PlaySoundAt = nullptr;
}

// The match clock a client recorded is its server's: it becomes the
// clock the playback shows, and the playback's own clock runs on.
TEST_F(DemoPlayback, TheRecordedServerClockIsTakenFromTheCountdown) {
  vrl::MatchFlow().GameSeconds = 33;
  ASSERT_TRUE(Play(vrl::CountdownRecord{.value = 754, .on = 0}));
  EXPECT_EQ(vrl::MatchFlow().ServerClock, 754);
  EXPECT_EQ(vrl::MatchFlow().GameSeconds, 33);
  ASSERT_TRUE(Play(vrl::CountdownRecord{.value = 3, .on = 1}));
  EXPECT_EQ(vrl::MatchFlow().ServerClock, 754);
}

}  // namespace
