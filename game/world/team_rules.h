// Rules of the team modes (capture the flag, domination) that the item step
// and the lying flag object call. The match rules own them; until those are
// built, team_rules_pending.cpp gives each an empty body.
#pragma once
#include <cstdint>

namespace vrl {

struct Tplayer;
struct TMonoSprite;

// A player touching the cell (column, row) during the item step: takes or
// captures a flag at a flag base, captures a domination point.
void PickupTeamCell(Tplayer& player, int column, int row);
// The flag of a team is back at its base.
void ReturnFlagHome(uint8_t team);
// The capture-the-flag message line: `who` is a player's dxid for "taken"
// and "captu", a team number for "retur".
void PrintCtfMessage(uint16_t who, const char* what);
// Announcements of a lying flag object: taken by a player, returned, at rest.
void BroadcastFlagPickup(const TMonoSprite& flag, const Tplayer& player);
void BroadcastFlagReturn(uint16_t flag_dxid, uint8_t team);
void BroadcastFlagMove(const TMonoSprite& flag);

}  // namespace vrl
