// Capture the flag: each team's flag sits on its base cell (code 40 holds
// the blue team's flag, 41 the red team's). A player takes the enemy flag
// from its base and captures it by touching his own base while his own flag
// is at home; a carrier who dies or leaves drops the flag as a lying "flag"
// object. Here: the base states, taking and capturing at a base, the drop of
// a carried flag, the capture score and limit, the console texts, and the
// messages and demo records of these events.
#pragma once
#include <cstdint>

namespace vrl {

struct Tplayer;
struct TMonoSprite;

// Frames a dropped flag lies before it goes home by itself; a copy on a
// client or in a playback lies a little longer (its server or recording
// ends it first).
constexpr int16_t kDroppedFlagFrames = 3000;
constexpr int16_t kDroppedFlagCopyFrames = 3500;
// Frags for a capture.
constexpr int32_t kCaptureBonus = 5;

// Flag states for the HUD and the plug-in: 0 at its base, 1 carried, 2
// lying in the field. `ctfflagstatus_red` reports the blue team's flag (the
// one red players go for), `ctfflagstatus_blue` the red team's flag.
struct CtfState {
  uint8_t ctfflagstatus_red = 0, ctfflagstatus_blue = 0;
};
CtfState& Ctf();

void SetFlag40State(bool at_home);
void SetFlag41State(bool at_home);
bool IsFlag40Home();
bool IsFlag41Home();
// The base of the team's flag holds it again (team 0: the code-40 base,
// team 1: the code-41 base).
void ReturnFlagHome(uint8_t team);

// A player of team 0 or 1 touching the base cell (column, row): takes the
// enemy flag from its base or captures at his own base. Decided by a
// server, outside warm-up, and only while the base's flag is at home. The pick-up pass calls it for each cell it
// examines.
void TouchFlagBase(Tplayer& player, int column, int row);

// The team-mode step of the pick-up pass for one cell it examines:
// domination points first, then flag bases.
void PickupTeamCell(Tplayer& player, int column, int row);

// The carrier loses his flag: it becomes a lying "flag" object below him.
// Null prints an error line and does nothing else; a player who carries
// nothing, or any player outside capture the flag, drops nothing.
void DropCarriedFlag(Tplayer* player);
// Every lying "flag" object of the team goes.
void RemoveLyingFlags(uint8_t team);
// What makes a lying flag: its id, team, facing (1 right), position and
// motion, and the id of the player who dropped it (0: none).
struct LyingFlag {
  uint16_t id = 0;
  uint8_t team = 0, facing = 0;
  double x = 0, y = 0, dx = 0, dy = 0;
  uint16_t dropper = 0;
};
// Makes the slot a live lying flag: the deciding machine's own, or a copy
// of another's (remote, with a copy's life).
void MakeLyingFlag(TMonoSprite& slot, const LyingFlag& flag, bool copy);
// The lying flag of `team` at the player's feet (the object pool's first
// free slot; null when the pool is full). Any lying flag of the same team
// is removed first.
TMonoSprite* CreateDroppedFlag(const Tplayer& dropper, uint8_t team);

// Console line of a flag event: keys "captu", "taken", "lost", "picku" take
// a player id; "retur" takes a team (0 blue, 1 red).
void PrintCtfMessage(uint16_t id, const char* key);

void BroadcastFlagTaken(uint8_t column, uint8_t row, uint16_t player_id);
// Also ends the match when either team's captures reach capturelimit.
void BroadcastFlagCapture(uint16_t player_id);
void BroadcastTeamScores();
void BroadcastFlagDrop(const TMonoSprite& flag);
void BroadcastFlagPickup(const TMonoSprite& flag, const Tplayer& player);
void BroadcastFlagReturn(uint16_t object_id, uint8_t team);
void BroadcastFlagMove(const TMonoSprite& flag);

void ResetCtf();  // tests

}  // namespace vrl
