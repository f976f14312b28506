/*
 * Puts players on the map: picks a spawn cell, places and equips the player there, resets the
 * fields of a life and turns the aim into an aim point. ChooseSpawnPoint leaves its result in the
 * shared SpawnState, from which RespawnPlayer takes the position. ResetPlayerForSpawn, which
 * BeginNewLife calls, has to run before RespawnPlayer, or it would wipe the weapons and armour
 * just given. StandAfterSpawn reads the new position and so comes last.
 */
#include "game/world/players/spawning.h"

#include <algorithm>
#include <cmath>

#include "common/game_math.h"
#include "game/protocol/game_type.h"
#include "game/protocol/sounds.h"
#include "game/world/map/map_grid.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/player_state_bits.h"
#include "game/world/players/players.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {
namespace {

// Frames a player fresh from a respawn is guarded.
constexpr uint8_t kRespawnGuard = 150;

// The low 16 bits of a rounded coordinate, as a record's pixel word.
int16_t RecordPixelWord(int64_t v) { return static_cast<int16_t>(v); }

// On a map 20 bricks wide, columns 1 to 18 pass.
bool InsideBorder(int x, int y) {
  const auto& g = Grid();
  return x > 0 && y > 0 && x < g.bricks_x - 1 && y < g.bricks_y - 1;
}

// Whether a cell counts as a spawn point for this choice: the team's
// respawn code in Capture The Flag (either for team 2), else a neutral
// point (countdown -1). Cells of the border ring never count.
bool Qualifies(const TMapCell& c, bool ctf, uint8_t team, int x, int y) {
  if (!InsideBorder(x, y)) return false;
  if (!ctf) return c.countdown == -1;
  if (team == 1) return c.code == BRICK_RESPAWN_RED;
  if (team == 0) return c.code == BRICK_RESPAWN_BLUE;
  return c.code == BRICK_RESPAWN_RED || c.code == BRICK_RESPAWN_BLUE;
}

bool CellOccupied(int col, int row) {
  for (int s = 0; s < kMaxPlayers; ++s)
    if (const Tplayer* p = Player(s); p != nullptr && PlayerOverlapsCell(*p, col, row)) return true;
  return false;
}

void SetSpawnCell(int x, int y) {
  Spawns().SpawnCellX = static_cast<uint8_t>(x);
  Spawns().SpawnCellY = static_cast<uint8_t>(y);
}

// The fallback spawn cell (10, 5), kept inside the border of small maps
// and one row below the top border, so the position half a cell above the
// cell stays inside the map too.
void SetFallbackCell() {
  const auto& g = Grid();
  // On a map 8 bricks wide the limits are 1 and 6, so the column becomes 6. The inner max keeps
  // the upper limit from dropping below the lower one, which std::clamp does not allow.
  const int x = std::clamp(10, 1, std::max(1, g.bricks_x - 2));
  const int y = std::clamp(5, 2, std::max(2, g.bricks_y - 2));
  SetSpawnCell(x, y);
}

}  // namespace

SpawnState& Spawns() {
  static SpawnState state;
  return state;
}

void ResetSpawns() {
  auto& s = Spawns();
  s.LastSpawnNeutral = s.LastSpawnRed = s.LastSpawnBlue = 0;
}

bool PlayerOverlapsCell(const Tplayer& p, int col, int row) {
  const double left = col * 32.0, right = col * 32.0 + 32, top = row * 16.0, bottom = row * 16.0 + 16;
  // Both ends count, so a box that just touches the cell overlaps it. Column 2 spans 64 to 96 and
  // is hit by p.x from 55 to 104.
  return left <= p.x + 9 && right >= p.x - 8 && top <= p.y + 23 && bottom >= p.y - 23;
}

void ChooseSpawnPoint(Tplayer& player) {
  const auto& g = Grid();
  const auto& counts = MapInfo().RespawnCounts;
  const bool ctf = Vars().gametype == GT_CTF;
  int32_t a = counts[RESPAWN_NEUTRAL];
  if (ctf) {
    const int team = player.team == 2 ? Random(2) : player.team;
    a = team == 1 ? counts[RESPAWN_RED] : counts[RESPAWN_BLUE];
  }
  // A team with one point spawns there.
  if (ctf && a == 1 && player.team <= 1) {
    // This path skips the occupancy and last-used tests, since there is no other point to turn to.
    // If the scan finds no such cell inside the border, the draws below still run.
    const uint8_t code = player.team == 1 ? BRICK_RESPAWN_RED : BRICK_RESPAWN_BLUE;
    for (int x = 0; x < g.bricks_x; ++x)
      for (int y = 0; y < g.bricks_y; ++y)
        if (g.MapCells[x][y].code == code && InsideBorder(x, y)) {
          SetSpawnCell(x, y);
          return;
        }
  }
  // Stored before the draws, so a cell inside the map is set even when every attempt fails; a
  // successful draw overwrites it.
  SetFallbackCell();

  auto& s = Spawns();
  for (int attempt = 0; attempt <= 50; ++attempt) {
    const int32_t n = 1 + Random(a);
    int32_t number = 0;
    bool done = false;
    for (int x = 0; x < g.bricks_x && !done; ++x) {
      for (int y = 0; y < g.bricks_y; ++y) {
        if (!Qualifies(g.MapCells[x][y], ctf, player.team, x, y)) continue;
        // Cells are numbered from 1, column by column. If n is larger than the number of
        // qualifying cells, the scan ends without a choice and the attempt is spent.
        if (++number != n) continue;
        // The n-th qualifying cell decides this attempt.
        int32_t* last = &s.LastSpawnNeutral;
        if (ctf && player.team == 1) last = &s.LastSpawnRed;
        if (ctf && player.team == 0) last = &s.LastSpawnBlue;
        // Team 2 in Capture The Flag numbers both sides' points together, so its numbers cannot be
        // compared with those of a single side and the repeat test is off.
        const bool checked = !(ctf && player.team == 2);
        // Attempts 0 to 49 may refuse the cell; attempt 50 takes it even if it was used last or a
        // player stands there.
        bool take = attempt == 50;
        if (!take) take = !(checked && number == *last) && !CellOccupied(x, y);
        if (take) {
          SetSpawnCell(x, y);
          *last = number;
          return;
        }
        // The break leaves just the inner loop; this flag ends the outer one, so a refused cell
        // leads to a fresh draw.
        done = true;
        break;
      }
    }
  }
}

void RespawnPlayer(Tplayer& p, bool keep) {
  if (!keep) ChooseSpawnPoint(p);
  const auto& s = Spawns();
  // Cell (3, 5) gives x = 112, the middle of the column, and y = 72. The box reaches 23 pixels
  // down to 95, just inside the cell's bottom edge at 96.
  p.x = 32.0 * s.SpawnCellX + 16;
  p.y = 16.0 * s.SpawnCellY - 8;
  p.has_mg = 1;
  p.weapon = p.nextweapon = 1;
  p.refire = 15;
  p.ammo[1] = 100;

  if (DemoRecordingNow()) {
    WriteDemoRecord(PlayerStateRecordOf(p));
    WriteDemoRecord(RespawnRecord{.x = RecordPixelWord(Round(p.x)), .y = RecordPixelWord(Round(p.y))});
  }

  const uint8_t gt = Vars().gametype;
  const auto& weapons = MapInfo().MapWeapons;
  // Practice gets the map's weapons whatever the warm-up count; the armour set here is replaced by
  // 200 further down.
  if (gt != GT_RAILARENA && (Match().warmupleft > 1 || gt == GT_PRACTICE)) {
    p.armor = Vars().warmuparmor;
    p.has_mg = 1;
    // Map weapon k (brick code k) is weapon number k + 1.
    struct Start {
      uint8_t Tplayer::*owned;
      uint8_t ammo;
    };
    // Entry 0 keeps the index equal to the brick code; its null member pointer is never used, as
    // the loop starts at 1. Code 5, for example, sets has_rg and ammo[6] = 50.
    static constexpr Start kStart[8] = {{nullptr, 0},
                                        {&Tplayer::has_sg, 50},
                                        {&Tplayer::has_gl, 25},
                                        {&Tplayer::has_rl, 50},
                                        {&Tplayer::has_sh, 200},
                                        {&Tplayer::has_rg, 50},
                                        {&Tplayer::has_pg, 100},
                                        {&Tplayer::has_bfg, 30}};
    for (int k = 1; k <= 7; ++k) {
      if (weapons[k] == 0) continue;
      p.*kStart[k].owned = 1;
      p.ammo[k + 1] = kStart[k].ammo;
    }
  }
  // Has to follow the common equipment above, because it takes the machine gun back.
  if (gt == GT_RAILARENA) {
    p.has_mg = 0;
    p.ammo[1] = 0;
    p.has_rg = 1;
    p.ammo[6] = 100;
    p.armor = 100;
    p.weapon = p.nextweapon = 6;
  }
  if (gt == GT_PRACTICE) {
    p.armor = 200;
    p.health = 200;
    // The same k + 1 rule: map weapon 3 puts weapon 4 in hand, otherwise map weapon 5 puts weapon
    // 6, otherwise the machine gun stays.
    const uint8_t w = weapons[3] ? 4 : (weapons[5] ? 6 : 1);
    p.weapon = p.nextweapon = w;
  }
  if (keep) return;

  p.dir = p.x >= 320 ? 2 : 3;
  // Wider maps use half their width in place of 320: with 30 columns the middle is 480, so a
  // player at x = 400 faces right (3).
  if (Grid().bricks_x > 20) p.dir = 16.0 * Grid().bricks_x > p.x ? 3 : 2;
  WorldToFrame().CenterCamera();
  SpawnFlash(32.0 * s.SpawnCellX, 16.0 * s.SpawnCellY);
  if (p.remote == 0) PlaySoundAt(SND_RESPAWN, p.x, p.y);
}

void SpawnFlash(double x, double y) {
  WorldToFrame().SpawnPuffs(x, y);
  TMonoSprite* o = NewLiveObject("flash");
  // When no object is to be had, the puffs have already been made, but the flash and its demo
  // record are both left out.
  if (o == nullptr) return;
  o->x = x;
  o->y = y - 32;
  o->age = 0;
  o->layer = 2;
  o->dxid = 0;
  WriteDemoRecord(RespawnFlashRecord{.x = RecordPixelWord(Round(x)), .y = RecordPixelWord(Round(y))});
}

// Leaves weapon, nextweapon, has_mg and ammo[1] alone, which RespawnPlayer sets, and keeps the
// frags and match statistics.
void ResetPlayerForSpawn(Tplayer& p) {
  p.excellenttimer = p.gauntletframe = p.railstreak = p.rewardtimer = 0;
  p.health = 125;
  p.armor = 0;
  p.dead = 0;
  p.air = kAirSupply;
  p.has_rl = p.has_gl = p.has_rg = p.has_bfg = p.has_sg = p.has_sh = p.has_pg = 0;
  p.dx = p.dy = 0;
  p.jumptimer = p.refire = 0;
  p.flagcarrier = 0;
  p.quad = p.regen = p.battle = p.fly = p.haste = p.invis = 0;
  for (int w = 2; w <= 8; ++w) p.ammo[w] = 0;
  p.aim = 0;
  p.keys = 0;
  p.shafting = 0;
  p.mgspin = 0;
  p.mgnextframe = p.mgfiringuntil = 0;
  p.groundframes = p.jumpchain = p.drawangle = 0;
  p.drawanglesnap = 1;
  ResetAimAngle(p);
}

// Frags are not cleared here, so the score outlasts this call.
void ClearPlayerStats(Tplayer& p) {
  p.excellenttimer = p.railstreak = p.rewardtimer = 0;
  p.impressive = p.excellent = p.humiliation = 0;
  p.suicides = p.kills = p.deaths = 0;
  p.damagegiven = p.damagetaken = 0;
  p.gauntlet_hits = 0;
  p.mg_hits = p.mg_shots = p.sg_hits = p.sg_shots = p.gl_shots = p.gl_hits = 0;
  p.rl_shots = p.rl_hits = p.sh_shots = p.sh_hits = p.pg_shots = p.pg_hits = 0;
  p.rg_hits = p.rg_shots = p.bfg_shots = p.bfg_hits = 0;
}

// Depends on the facing at the time of the call; a later change of dir does not update the angle.
void ResetAimAngle(Tplayer& p) { p.fangle = (p.dir == 1 || p.dir == 3) ? 64 : 180; }

// The position is passed as y, then x; swapped arguments would compile unnoticed.
void UpdateAimPoint(Tplayer& p, double aim, double y, double x) {
  if (p.dead || Match().DemoPlaying) return;
  const double limit = kAimRadius + kAimLimitExtra;
  // The limit of 100 is 1.5625 radians, just under a quarter turn, so the cosine stays positive
  // and the aim point cannot swing behind the player.
  aim = std::clamp(aim, -limit, limit);
  const double a = aim / 64;
  // With aim 0 at (100, 200), facing right, the point is (180, 195), or (180, 203) while
  // crouching.
  const double ay = kAimRadius * std::sin(a) + y + (p.crouch ? 3 : -5);
  const bool right = p.dir == 1 || p.dir == 3;
  const double ax = right ? x + kAimRadius * std::cos(a) : x - kAimRadius * std::cos(a);
  p.aimx = static_cast<double>(Round(ax));
  p.aimy = static_cast<double>(Round(ay));
}

void CallUpdateAimPoint(Tplayer& p) {
  UpdateAimPoint(p, p.aim, static_cast<double>(Round(p.y)), static_cast<double>(Round(p.x)));
}

void BeginNewLife(Tplayer& p) {
  // The player must be in an occupied slot, as any other record yields an empty handle here.
  const PlayerHandle me = PlayerHandle::Of(&p);
  for (int i = 0; i < kMaxObjects; ++i) {
    TMonoSprite* o = GameObject(i);
    if (o->dead == kObjLive && o->objname == "corpse" && o->owner == me) o->subkind = 1;
  }
  MarkHeard(p);
  p.respawnguard = kRespawnGuard;
  ResetPlayerForSpawn(p);
}

void StandAfterSpawn(Tplayer& p) {
  p.dir = p.x >= 320 ? 2 : 3;
  const int columns = Grid().bricks_x;
  // Same facing rule as at the end of RespawnPlayer, which its keep path skips; the two should
  // change together.
  if (columns >= 21) p.dir = columns * 16.0 > p.x ? 3 : 2;
  // Without this the smoothed draw position would still be the one from before the respawn.
  p.drawx = p.x;
  p.drawy = p.y;
}

}  // namespace vrl
