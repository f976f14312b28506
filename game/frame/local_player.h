// Questions about the game type and about the player at this machine. While
// a demo plays, the "local" player is the one the view follows.
#pragma once
#include <cstdint>
#include <string>

#include "game/world/players/players.h"

namespace vrl {

// IsTeamGame (Teamplay, Capture The Flag, Domination) is the world's
// (game/world/objects/combat.h), and so are LocalPlayerId and LocalPlayerTeam
// (game/world/players/players.h), which the flag messages need.
std::string LocalPlayerName();  // empty when there is none
uint16_t LocalPlayerPing();     // of the first locally steered player; 0 when none
// Some occupied slot holds a player at that address and port (players at
// 0.0.0.0 and 127.0.0.1 are passed over).
bool IsPlayerAddress(const std::string& address, uint16_t port);

}  // namespace vrl
