// Spawning: the choice of the spawn cell, the respawn's position and start
// equipment by game type, the fallback, the aim point.
#include <set>

#include "game/protocol/sounds.h"
#include "tests/world/fixtures/motion_fixture.h"

namespace vrltest {
namespace {

using vrl::Tplayer;

// Horizontal middle of a 32 px column: column 5 gives 176.
double SpawnX(int col) { return 32.0 * col + 16; }
// Rows are 16 px high and the player's y lies 8 px above the top edge of the spawn row, in the
// middle of the row above: row 3 starts at 48 and gives 40.
double SpawnY(int row) { return 16.0 * row - 8; }

TEST_F(MotionTest, SingleSpawnPointGivesTheSamePositionEveryTime) {
  LoadRows({"##########", "#........#", "#........#", "#....P...#", "#........#", "##########"});
  Tplayer& p = AddPlayer(0, 0);
  // The rule against using the last point twice must give way when there is just one point, so
  // number 1 comes back in every round.
  for (int i = 0; i < 6; ++i) {
    vrl::ResetPlayerForSpawn(p);
    vrl::RespawnPlayer(p, false);
    EXPECT_EQ(p.x, SpawnX(5));
    EXPECT_EQ(p.y, SpawnY(3));
    EXPECT_EQ(vrl::Spawns().LastSpawnNeutral, 1);
  }
}

TEST_F(MotionTest, SpawnAvoidsTheLastPointAndOccupiedPoints) {
  LoadRows({"##########", "#........#", "#.P....P.#", "#........#", "#........#", "##########"});
  Tplayer& p = AddPlayer(0, 0);
  // Cells in scan order: (2,2) is number 1, (7,2) number 2.
  for (int i = 0; i < 10; ++i) {
    const int before = vrl::Spawns().LastSpawnNeutral;
    vrl::ChooseSpawnPoint(p);
    const int now = vrl::Spawns().LastSpawnNeutral;
    // Points are numbered from 1 and 0 means that none was used yet, so a round that starts from 0
    // has nothing to avoid. With two points, the later rounds have to alternate.
    if (before != 0) {
      EXPECT_NE(now, before) << "round " << i;
    }
  }
  // A player standing on point 1: the others spawn on point 2.
  Tplayer& blocker = AddPlayer(SpawnX(2), SpawnY(2) + 16);
  (void)blocker;
  vrl::ResetSpawns();
  for (int i = 0; i < 10; ++i) {
    // Forgetting the last point leaves the blocker as the sole reason to refuse point 1. Otherwise
    // point 2 would be both the last one used and the only free one from the second round on.
    vrl::Spawns().LastSpawnNeutral = 0;
    vrl::ChooseSpawnPoint(p);
    EXPECT_EQ(vrl::Spawns().SpawnCellX, 7);
  }
}

TEST_F(MotionTest, CaptureTheFlagTeamsSpawnOnTheirOwnPoints) {
  LoadRows({"############", "#..........#", "#.R.b..r.B.#", "#.R......B.#", "#..........#", "############"});
  vrl::Vars().gametype = 3;
  Tplayer& red = AddPlayer(0, 0);
  red.team = 1;
  Tplayer& blue = AddPlayer(0, 0);
  blue.team = 0;
  Tplayer& none = AddPlayer(0, 0);
  none.team = 2;
  // Team 2 may use the points of either side. The set collects the columns seen, and the check
  // rejects foreign ones without demanding that both turn up, since the choice may vary.
  std::set<int> none_columns;
  for (int i = 0; i < 20; ++i) {
    vrl::ChooseSpawnPoint(red);
    // Both red points share column 2 and both blue ones column 9, so the column alone tells the
    // team whichever row is chosen. The lower-case cells in columns 4 and 7 must not be picked.
    EXPECT_EQ(vrl::Spawns().SpawnCellX, 2);
    vrl::ChooseSpawnPoint(blue);
    EXPECT_EQ(vrl::Spawns().SpawnCellX, 9);
    vrl::ChooseSpawnPoint(none);
    none_columns.insert(vrl::Spawns().SpawnCellX);
  }
  for (int c : none_columns) EXPECT_TRUE(c == 2 || c == 9) << c;
}

TEST_F(MotionTest, BorderCellsAreNeverTeamSpawns) {
  // A red point in the border column 0 comes first in scan order; the only
  // red point inside the border is taken instead.
  LoadRows({"##########", "R........#", "#.b..r.R.#", "#.B......#", "##########"});
  vrl::Vars().gametype = 3;
  Tplayer& red = AddPlayer(0, 0);
  red.team = 1;
  for (int i = 0; i < 5; ++i) {
    vrl::ChooseSpawnPoint(red);
    EXPECT_EQ(vrl::Spawns().SpawnCellX, 7);
    EXPECT_EQ(vrl::Spawns().SpawnCellY, 2);
  }
}

TEST_F(MotionTest, FallbackSpawnStaysInsideSmallMaps) {
  for (const auto& rows : std::vector<std::vector<std::string>>{
           {"######", "#....#", "#....#", "######"},
           {"###", "#.#", "###"},
           {"####################", "#..................#", "#..................#", "#..................#",
            "#..................#", "#..................#", "#..................#", "####################"}}) {
    LoadRows(rows);
    // Starts at (0, 0), which the strict bounds below reject, so a respawn that did not move the
    // player would fail.
    Tplayer& p = AddPlayer(0, 0);
    vrl::RespawnPlayer(p, false);
    const double w = 32.0 * rows[0].size(), h = 16.0 * rows.size();
    EXPECT_GT(p.x, 0);
    EXPECT_LT(p.x, w);
    EXPECT_GT(p.y, 0);
    EXPECT_LT(p.y, h);
    // Frees slot 0 so the next map starts without a leftover player.
    vrl::RemovePlayer(0);
  }
  // On a large map the fallback is the cell (10, 5).
  LoadTestMap(TestMap::Boxed(30, 20));
  Tplayer& p = AddPlayer(0, 0);
  vrl::ChooseSpawnPoint(p);
  EXPECT_EQ(vrl::Spawns().SpawnCellX, 10);
  EXPECT_EQ(vrl::Spawns().SpawnCellY, 5);
}

TEST_F(MotionTest, RespawnFacesTheMiddleAndFlashes) {
  // 20 columns: x >= 320 faces left.
  LoadRows({"####################", "#........PP........#", "####################"});
  Tplayer& p = AddPlayer(0, 0);
  // Column 10 gives x = 336, right of the middle at 320, where a normal respawn turns the player
  // to dir 2. The dir of 3 surviving below therefore shows that keep left it alone.
  vrl::Spawns().SpawnCellX = 10;
  vrl::Spawns().SpawnCellY = 1;
  p.dir = 3;
  vrl::RespawnPlayer(p, true);  // keep: no facing change
  EXPECT_EQ(p.x, 336);
  EXPECT_EQ(p.dir, 3);
  for (int i = 0; i < 8; ++i) {
    vrl::RespawnPlayer(p, false);
    EXPECT_EQ(p.dir, p.x >= 320 ? 2 : 3);
  }
  // A flash object, a sound for the local player.
  int flashes = 0;
  for (int i = 0; i < vrl::kMaxObjects; ++i)
    if (vrl::GameObject(i)->dead == vrl::kObjLive && vrl::GameObject(i)->objname == "flash") ++flashes;
  // One flash for each of the eight normal respawns and none for the one with keep. No object step
  // runs in between, so none has expired.
  EXPECT_EQ(flashes, 8);
  ASSERT_FALSE(MRec().sounds.empty());
  EXPECT_EQ(MRec().sounds.back().id, vrl::SND_RESPAWN);
}

TEST_F(MotionTest, StartEquipmentByGameType) {
  const std::vector<std::string> rows = {"##########", "#.5..3...#", "#...P....#", "##########"};
  LoadRows(rows);
  Tplayer& p = AddPlayer(0, 0);
  // Warm-up on a map with a railgun and a rocket launcher.
  vrl::Match().warmupleft = 500;
  // An unusual value, so the armor checked below can only have come from this setting.
  vrl::Vars().warmuparmor = 77;
  vrl::ResetPlayerForSpawn(p);
  vrl::RespawnPlayer(p, false);
  EXPECT_EQ(p.has_rg, 1);
  EXPECT_EQ(p.ammo[6], 50);
  EXPECT_EQ(p.has_rl, 1);
  EXPECT_EQ(p.ammo[4], 50);
  // The map has no shotgun: warm-up hands out the weapons found on the map, not the full set.
  EXPECT_EQ(p.has_sg, 0);
  EXPECT_EQ(p.armor, 77);
  EXPECT_EQ(p.weapon, 1);
  EXPECT_EQ(p.ammo[1], 100);
  EXPECT_EQ(p.refire, 15);
  // The match itself: machine gun only.
  vrl::Match().warmupleft = 0;
  vrl::ResetPlayerForSpawn(p);
  vrl::RespawnPlayer(p, false);
  EXPECT_EQ(p.has_rg, 0);
  EXPECT_EQ(p.armor, 0);
  // Rail arena.
  vrl::Vars().gametype = 4;
  // The map was loaded under another gametype, so its weapons are collected again before the
  // respawn.
  vrl::CollectMapWeapons();
  vrl::ResetPlayerForSpawn(p);
  vrl::RespawnPlayer(p, false);
  EXPECT_EQ(p.has_mg, 0);
  EXPECT_EQ(p.ammo[1], 0);
  EXPECT_EQ(p.has_rg, 1);
  EXPECT_EQ(p.ammo[6], 100);
  EXPECT_EQ(p.armor, 100);
  // The weapon number is also the index into ammo: 6 is the railgun, 4 the rocket launcher and 1
  // the machine gun.
  EXPECT_EQ(p.weapon, 6);
  // Practice: the rocket launcher first.
  vrl::Vars().gametype = 6;
  vrl::CollectMapWeapons();
  vrl::ResetPlayerForSpawn(p);
  vrl::RespawnPlayer(p, false);
  EXPECT_EQ(p.health, 200);
  EXPECT_EQ(p.armor, 200);
  EXPECT_EQ(p.weapon, 4);
}

TEST_F(MotionTest, AimPointRoundsHalvesToEven) {
  Tplayer& p = AddPlayer(0, 0);
  p.dir = 3;
  // The height comes before x in the arguments. With aim 0 the point lies 80 px ahead of the
  // player, 5 px above y when standing and 3 px below it when crouched.
  vrl::UpdateAimPoint(p, 0, 100, 100.5);  // 180.5 -> 180
  EXPECT_EQ(p.aimx, 180);
  EXPECT_EQ(p.aimy, 95);
  vrl::UpdateAimPoint(p, 0, 100, 101.5);  // 181.5 -> 182
  EXPECT_EQ(p.aimx, 182);
  p.dir = 0;
  p.crouch = 1;
  vrl::UpdateAimPoint(p, 0, 100.5, 300);  // 103.5 -> 104
  EXPECT_EQ(p.aimx, 220);
  EXPECT_EQ(p.aimy, 104);
  // The aim is limited to -100..100.
  vrl::UpdateAimPoint(p, -500, 100, 300);
  // The aim of -500 counts as -100, and sin(-100 / 64) is almost -1, so the point is about 80 px
  // above 103, at 23.
  EXPECT_EQ(p.aimy, std::nearbyint(80 * std::sin(-100.0 / 64) + 103));
  // Nothing for a dead player.
  const double before = p.aimx;
  p.dead = 1;
  // A live player facing left at x = 0 would get aimx -80, so an unchanged value shows that the
  // call did nothing.
  vrl::UpdateAimPoint(p, 0, 0, 0);
  EXPECT_EQ(p.aimx, before);
}

TEST_F(MotionTest, RespawnWritesDemoRecordsWhileRecording) {
  LoadRows({"##########", "#....P...#", "#........#", "##########"});
  MRec().recording = true;
  Tplayer& p = AddPlayer(0, 0);
  vrl::RespawnPlayer(p, false);
  // Stops the test here if records are missing, because the checks below index the first three.
  ASSERT_GE(MRec().demo.size(), 3u);
  EXPECT_EQ(MRec().demo[0].first, 41);  // player state
  EXPECT_EQ(MRec().demo[0].second.size(), 23u);
  EXPECT_EQ(MRec().demo[1].first, 20);  // respawn [x, y]
  const auto& r = MRec().demo[1].second;
  // Coordinates are stored as 16 bits, low byte first: x = 176 and y = 8 give the bytes 176, 0, 8,
  // 0.
  EXPECT_EQ(r[0] | r[1] << 8, 5 * 32 + 16);
  EXPECT_EQ(r[2] | r[3] << 8, 16 - 8);
  EXPECT_EQ(MRec().demo[2].first, 17);  // flash
}

}  // namespace
}  // namespace vrltest
