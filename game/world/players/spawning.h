// Spawning: the choice of a spawn cell among the map's respawn points, the
// respawn itself (position, start weapons and armour by game type, flash,
// sound, demo records), the resets of a player for a new life and of the
// match statistics, and the aim point that follows the aim.
#pragma once
#include <cstdint>

namespace vrl {

struct Tplayer;

struct SpawnState {
  uint8_t SpawnCellX = 0, SpawnCellY = 0;  // the spawn cell chosen last
  // 1-based number of the spawn cell of each kind chosen last (0: none).
  int32_t LastSpawnNeutral = 0, LastSpawnRed = 0, LastSpawnBlue = 0;
};
SpawnState& Spawns();

constexpr double kAimRadius = 80;      // the aim point's distance from the player
constexpr double kAimLimitExtra = 20;  // aim is limited to +-(radius + extra)
constexpr int kAirSupply = 250;

// Sets SpawnCellX/Y: a random respawn point of the player's kind (neutral,
// or the team's in Capture The Flag), avoiding the last one used and points
// where a player stands unless no other attempt succeeds. Cells of the
// border ring are never chosen. When no cell qualifies the cell stays at a
// fallback inside the map.
void ChooseSpawnPoint(Tplayer& player);
// Places and equips the player for a new life; `keep` uses the spawn cell
// already in SpawnCellX/Y (a client following its server) and skips the
// facing, the flash and the sound.
void RespawnPlayer(Tplayer& player, bool keep);
// The halves of a respawn around the taking of the spawn cell, shared by a
// server that answers a respawn request and a client told of a respawn.
// Before: the old life's corpses no longer stand for the player, who is
// heard, guarded and reset for a new life. After: facing the middle of the
// map (on a map of 20 columns or fewer by x alone), drawn where it stands.
void BeginNewLife(Tplayer& player);
void StandAfterSpawn(Tplayer& player);
// The spawn flash at a point: rising puffs, a "flash" object, a demo record.
void SpawnFlash(double x, double y);
void ResetPlayerForSpawn(Tplayer& player);
void ClearPlayerStats(Tplayer& player);
void ResetAimAngle(Tplayer& player);
// Recomputes aimx, aimy from the aim and the given position; nothing for a
// dead player or during demo playback. The aim is limited to -100..100.
void UpdateAimPoint(Tplayer& player, double aim, double y, double x);
// UpdateAimPoint with the player's aim and rounded position.
void CallUpdateAimPoint(Tplayer& p);

// Whether the player's box (8 px left, 9 right, 23 up and down) overlaps
// the single cell (col, row).
bool PlayerOverlapsCell(const Tplayer& player, int col, int row);

void ResetSpawns();  // tests and ValidateMap: the last used numbers to 0

}  // namespace vrl
